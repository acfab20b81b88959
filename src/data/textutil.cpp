/*
 * Splits texts and measures how many fixed-pitch cells they take.
 */
#include "data/textutil.h"

namespace lanyi {

QStringList SplitString(const QString& text, QChar delimiter) {
    return text.split(delimiter, Qt::KeepEmptyParts);
}

int displayColumns(const QString& text) {
    int n = 0;
    // U+1100 to U+115F and every code point from U+2E80 up take two cells, and everything else
    // takes one: "ab中" gives 4.
    for (const uint c : text.toUcs4()) n += (c >= 0x1100 && (c <= 0x115F || c >= 0x2E80)) ? 2 : 1;
    return n;
}

}  // namespace lanyi
