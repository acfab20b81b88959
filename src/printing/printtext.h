#pragma once
// Plain-text output of laid-out pages, for the ticket printer at the point of
// sale and for any printer that takes lines of text: texts go to character
// columns, horizontal lines become dashes, pages are separated by form feeds.

#include "printing/printengine.h"

namespace lanyi {

struct TextGrid {
    double charWidth = 2.0;   // mm per column (a wide character takes two)
    double lineHeight = 4.5;  // mm per line
};

QString renderPlainText(const PrintDocument& doc, const TextGrid& grid = {});

}  // namespace lanyi
