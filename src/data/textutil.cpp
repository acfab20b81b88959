#include "data/textutil.h"

namespace lanyi {

QStringList SplitString(const QString& text, QChar delimiter) {
    return text.split(delimiter, Qt::KeepEmptyParts);
}

}  // namespace lanyi
