#pragma once
// Bar codes of the product labels, encoded by libzint: EAN-13 when the data
// is a valid EAN-13 number (13 digits, the last the check digit of the
// others), else Code 128. The result is a drawing in zint's units (one unit a
// narrow bar) that any painter scales into its box: the bars and the
// human-readable digits under them.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace lanyi {

// 13 digits whose last is the EAN check digit of the twelve before it.
bool isValidEan13(const QString& code);

struct BarcodeDrawing {
    enum class Symbology { None, Ean13, Code128 };
    struct Text {
        QPointF baseline;  // where the text stands; x as halign says
        double size = 0;   // font height in units
        QString text;
        Qt::AlignmentFlag halign = Qt::AlignHCenter;
    };
    Symbology symbology = Symbology::None;
    QSizeF size;  // the whole drawing, quiet zones and digits included
    QList<QRectF> bars;
    QList<Text> texts;
    QString error;  // why nothing could be drawn (empty data, characters Code 128 cannot hold)
    bool ok() const { return error.isEmpty(); }
};

BarcodeDrawing drawBarcode(const QString& data);

}  // namespace lanyi
