#pragma once
// Paints laid-out pages with QPainter: on a printer or any paged device, into
// a PDF (QPdfWriter) and into page images for the preview. Text uses a
// Simplified Chinese font whose text stays searchable and copyable in a PDF.

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include "printing/barcode.h"
#include "printing/printengine.h"

namespace lanyi {

// Measures with the fonts the painter uses.
class FontMeasurer : public TextMeasurer {
public:
    double textWidth(const QString& text, const FontStyle& font) const override;
    double textHeight(const QString& text, const FontStyle& font, double width, bool wrap) const override;
};

// The font family list for a template font: its own family first, then the
// WenQuanYi fonts (their text extracts cleanly from a PDF).
QFont printFont(const FontStyle& style);

// A bar code (see barcode.h) placed in the box (device pixels; pxPerMm turns
// them into mm for the module width): its quiet zones and bars over a white
// ground, so that nothing painted before shows inside the quiet zone. Data
// that cannot be drawn (no symbology holds it, the box is too narrow) is
// written as text instead; empty data draws nothing. The designer shades the
// quiet zones (showQuietZone). Returns where it went, or why it did not.
BarcodePlacement paintBarcode(QPainter& painter, const QRectF& box, double pxPerMm, const QString& data,
                              Qt::Alignment align = Qt::AlignHCenter, bool showQuietZone = false);

// One page; the painter's device decides the resolution (mm are mapped with
// its logical DPI). Bar codes go on last, so that no frame or text of the
// page lies inside their quiet zones.
void paintPage(QPainter& painter, const PrintDocument& doc, int page);
// The page size and orientation the document needs, margins zero (the
// template places everything itself).
QPageLayout pageLayoutFor(const PrintDocument& doc);
// The given pages (0-based; empty: all) on a paged device that is already
// set up with pageLayoutFor. False when the painter could not start.
bool paintDocument(QPagedPaintDevice& device, const PrintDocument& doc, const QList<int>& pages = {});
bool writePdf(const PrintDocument& doc, const QString& path, const QString& title = {});
QImage renderPageImage(const PrintDocument& doc, int page, double dpi);

}  // namespace lanyi
