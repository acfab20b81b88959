#pragma once

namespace lanyi {

// Lets `lanyi-cli report --pdf` paint: the layout measured with the fonts of
// the page, written with QPdfWriter (needs a QGuiApplication).
void installCliPdfOutput();

}  // namespace lanyi
