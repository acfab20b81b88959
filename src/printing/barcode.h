#pragma once
// Bar codes of the product labels, encoded by libzint:
// - EAN-13 when the data is 13 digits whose last is the check digit of the
//   others;
// - UPC-A when it is 12 digits whose last is the UPC check digit;
// - Code 128 for everything else made of printable ASCII: a shop's own codes
//   (A01, A-07, T-abc/01), short and long numbers, numbers with a wrong check
//   digit. A scanner reads them back character for character.
// Text with any other character (Chinese, accented letters, control
// characters) no symbology here holds; the drawing then says why.
//
// The drawing is in modules (one module: the narrowest bar) and carries the
// quiet zone its symbology needs on either side, which printing keeps free of
// frames, text and other objects: Code 128 10 modules each side, EAN-13 11
// left and 7 right, UPC-A 9 each side.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace lanyi {

// The narrowest module a label prints: 3 dots of a 300 dpi printer (2 of a
// 203 dpi label printer). A code whose box cannot give it this much is not
// drawn: thinner bars blur into each other on such printers and do not scan.
constexpr double kMinModuleMm = 0.254;
// The widest: a short code in a wide box stays within a hand scanner's view
// (GS1's largest EAN-13 magnification, 200 %).
constexpr double kMaxModuleMm = 0.66;

// 13 digits whose last is the EAN check digit of the twelve before it.
bool isValidEan13(const QString& code);
// 12 digits whose last is the UPC check digit of the eleven before it.
bool isValidUpcA(const QString& code);

struct BarcodeDrawing {
    enum class Symbology { None, Ean13, UpcA, Code128 };
    struct Text {
        QPointF baseline;  // where the text stands; x as halign says
        double size = 0;   // font height in modules
        QString text;
        Qt::AlignmentFlag halign = Qt::AlignHCenter;
    };
    Symbology symbology = Symbology::None;
    QString data;                          // trimmed
    QSizeF size;                           // the whole drawing, quiet zones and digits included
    double quietLeft = 0, quietRight = 0;  // modules of quiet zone at either side
    double barsBottom = 0;                 // where the ordinary bars end and the digits begin
    QList<QRectF> bars;
    QList<Text> texts;
    QString error;  // why nothing could be drawn (empty data, characters no symbology holds)
    bool ok() const { return error.isEmpty(); }
};

// Its name as scanners report it: "EAN-13", "UPC-A", "CODE-128".
QString symbologyName(BarcodeDrawing::Symbology s);
// The quiet zone the symbology needs, in modules.
struct QuietZone {
    int left = 0, right = 0;
};
QuietZone quietZoneOf(BarcodeDrawing::Symbology s);

BarcodeDrawing drawBarcode(const QString& data);

// Where a drawing goes in a box (mm): the module as wide as the box allows
// (kMinModuleMm … kMaxModuleMm), the area the drawing takes with its quiet
// zones (the box's height, placed across as align says) and the bars inside
// it. error when the drawing has none, or when even kMinModuleMm does not fit.
struct BarcodePlacement {
    double module = 0;  // mm
    QRectF area;        // quiet zones, bars and digits
    QRectF bars;        // from the first bar to the last
    QString error;
    bool ok() const { return error.isEmpty(); }
};
BarcodePlacement placeBarcode(const BarcodeDrawing& drawing, const QRectF& box,
                              Qt::Alignment align = Qt::AlignHCenter);

}  // namespace lanyi
