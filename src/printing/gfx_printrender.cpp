/*
 * Turns a PrintDocument's placed items, given in mm, into QPainter calls on any device, and
 * measures text the same way for layout. Measuring uses a fixed 720-dpi image so widths do not
 * depend on the screen, and printFont gives measuring and painting the same font with hinting off.
 * paintPage scales mm by the device's logical DPI, paints every item, then bar codes in a second
 * pass; paintDocument loops pages on a paged device, while writePdf and renderPageImage set up a
 * PDF writer or an image at a chosen resolution and take the same path.
 */
#include "printing/gfx_printrender.h"

#include <QFontMetricsF>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "printing/barcode.h"

namespace lanyi {

namespace {

// Text is measured at this resolution and turned back into mm by dividing by it, so 720 pixels are
// 25.4 mm.
constexpr double kMeasureDpi = 720;

// The tiny image only carries the resolution for QFontMetricsF; it is built once, on first use,
// and 720 / 0.0254 rounds to 28346 dots per metre.
const QImage& measureDevice() {
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_ARGB32);
        i.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return i;
    }();
    return img;
}

double textInset(const PlacedItem& i) { return i.borders.any() ? 1.0 : 0.3; }

Qt::Alignment alignmentOf(HAlign h, VAlign v) {
    Qt::Alignment a = h == HAlign::Center ? Qt::AlignHCenter : h == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    // Any vertical value other than Top or Bottom centres, and any horizontal value other than
    // Center or Right aligns left.
    a |= v == VAlign::Top ? Qt::AlignTop : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

}  // namespace

QFont printFont(const FontStyle& style) {
    QFont f;
    QStringList families{style.family, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                         QStringLiteral("Noto Sans CJK SC")};
    // When the template already names one of the fallback fonts, the repeat is dropped and its
    // first place kept.
    families.removeDuplicates();
    f.setFamilies(families);
    // A size of 0 or less falls back to 10 pt.
    f.setPointSizeF(style.size > 0 ? style.size : 10);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);  // the same widths at every resolution
    return f;
}

double FontMeasurer::textWidth(const QString& text, const FontStyle& font) const {
    const QFontMetricsF fm(printFont(font), &measureDevice());
    double w = 0;
    // The width is that of the widest line, lines split at '\n'; 360 pixels at 720 dpi give 12.7
    // mm.
    for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
    return w * 25.4 / kMeasureDpi;
}

double FontMeasurer::textHeight(const QString& text, const FontStyle& font, double width, bool wrap) const {
    const QFontMetricsF fm(printFont(font), &measureDevice());
    const double px = kMeasureDpi / 25.4;
    // Unwrapped text is one font height per line, at least one line: "a\nb" is two heights.
    if (!wrap) return fm.height() * std::max<qsizetype>(1, text.count('\n') + 1) / px;
    // Wrapped text is laid out in the given width (at least 1 mm) and an unlimited height, and the
    // result is never less than one line.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0) * px, 1e7), Qt::TextWordWrap, text);
    return std::max(r.height(), fm.height()) / px;
}

BarcodePlacement paintBarcode(QPainter& p, const QRectF& box, double pxPerMm, const QString& data,
                              Qt::Alignment align, bool showQuietZone) {
    BarcodePlacement place;
    // Whitespace-only data, an empty box or no scale returns this error and paints nothing.
    if (data.trimmed().isEmpty() || box.width() <= 0 || box.height() <= 0 || pxPerMm <= 0) {
        place.error = QStringLiteral("没有条码");
        return place;
    }
    const BarcodeDrawing d = drawBarcode(data);
    // placeBarcode works in mm, so the pixel box is converted first.
    const QRectF boxMm(box.x() / pxPerMm, box.y() / pxPerMm, box.width() / pxPerMm, box.height() / pxPerMm);
    place = placeBarcode(d, boxMm, align);
    p.save();
    p.setPen(Qt::black);
    // When the code cannot be placed, the designer (showQuietZone) shows the reason in red, and
    // any other output prints the data as text.
    if (!place.ok()) {
        // The code as text: a person can still key it in.
        if (showQuietZone) p.setPen(QColor(0xc0, 0x20, 0x20));
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, showQuietZone ? place.error : d.data);
        p.restore();
        return place;
    }
    const double m = place.module * pxPerMm;  // device pixels a module
    // Across, the area comes from the placement; down, it spans the whole box.
    const QRectF area(place.area.x() * pxPerMm, box.y(), place.area.width() * pxPerMm, box.height());
    // The white ground covers whatever earlier painting lies under the bars and quiet zones.
    p.fillRect(area, Qt::white);
    if (showQuietZone) {
        const QColor shade(0xf4, 0xb0, 0xb0, 110);
        p.fillRect(QRectF(area.x(), area.y(), d.quietLeft * m, area.height()), shade);
        p.fillRect(QRectF(area.right() - d.quietRight * m, area.y(), d.quietRight * m, area.height()), shade);
        p.setPen(QPen(QColor(0xd0, 0x60, 0x60), 0, Qt::DotLine));
        p.drawRect(area);
        p.setPen(Qt::black);
    }
    // Across, a module is m wide; down, the digits keep their size (as far as
    // half the box allows) and the bars take the rest of the height.
    const double digits = std::max(0.0, d.size.height() - d.barsBottom);
    // Example: m = 3 px, digits 10 units high, box 40 px: min(3, 40 / 2 / 10) = 2, so the digits
    // take 20 px and the bars the top 20 px; mapY stretches 0..barsBottom over those 20 px and
    // adds 2 px a unit below.
    const double textScale = digits > 0 ? std::min(m, box.height() / 2 / digits) : m;
    const double barsEnd = box.height() - digits * textScale;
    auto mapY = [&](double y) {
        return box.y() +
               (y <= d.barsBottom ? y * barsEnd / d.barsBottom : barsEnd + (y - d.barsBottom) * textScale);
    };
    for (const QRectF& b : d.bars) {
        const double top = mapY(b.top());
        p.fillRect(QRectF(area.x() + b.x() * m, top, b.width() * m, mapY(b.bottom()) - top), Qt::black);
    }
    // Font sizes are in points, so pixels are converted with the device's DPI, or 96 when the
    // painter has no device.
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    for (const BarcodeDrawing::Text& t : d.texts) {
        QFont f;
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
        // t.size * textScale pixels become points via 72 / dpi, never less than 0.5 pt.
        f.setPointSizeF(std::max(0.5, t.size * textScale * 72.0 / dpi));
        f.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(f);
        const double w = QFontMetricsF(f, p.device()).horizontalAdvance(t.text);
        double x = area.x() + t.baseline.x() * m;
        // The x of a text is its anchor at the baseline: centred text moves left by half its
        // width, right-aligned text by all of it.
        if (t.halign == Qt::AlignHCenter) x -= w / 2;
        if (t.halign == Qt::AlignRight) x -= w;
        p.drawText(QPointF(x, mapY(t.baseline.y())), t.text);
    }
    p.restore();
    return place;
}

void paintPage(QPainter& p, const PrintDocument& doc, int page) {
    // A page outside the document paints nothing.
    if (page < 0 || page >= doc.pageCount()) return;
    // Device pixels per mm: 600 / 25.4, about 23.6, on the 600-dpi PDF writer.
    const double k = p.device()->logicalDpiX() / 25.4;
    auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PlacedItem& it : doc.pages.at(page).items) {
        const QRectF r = px(it.rect);
        QPen pen(Qt::black);
        // The pen is at least 0.05 mm wide, so a zero border width still draws a hairline.
        pen.setWidthF(std::max(it.borderWidth, 0.05) * k);
        pen.setCapStyle(Qt::SquareCap);
        // The fill goes under the item's content and borders; a line has no fill.
        if (!it.fill.isEmpty() && it.kind != ObjectKind::Line) p.fillRect(r, QColor(it.fill));
        switch (it.kind) {
        case ObjectKind::Line:
            p.setPen(pen);
            // A line runs from the top-left to the bottom-right corner of its rect.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            break;
        case ObjectKind::Image: {
            QImage img = QImage::fromData(it.image);
            if (!img.isNull()) {
                // The image is scaled to fit the rect, keeping its aspect, and centred; data that
                // does not decode draws nothing.
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                            img);
            }
            break;
        }
        case ObjectKind::Barcode:
            break;  // below, over everything else
        case ObjectKind::Text:
            if (!it.text.isEmpty()) {
                const double in = textInset(it) * k;
                p.save();
                // Text is clipped to its box, grown by half a device pixel on each side.
                p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
                p.setFont(printFont(it.font));
                p.setPen(Qt::black);
                int flags = int(alignmentOf(it.align, it.valign));
                if (it.wrap) flags |= Qt::TextWordWrap;
                // The inset narrows the text only left and right; vertical alignment uses the full
                // height.
                p.drawText(r.adjusted(in, 0, -in, 0), flags, it.text);
                p.restore();
            }
            break;
        }
        // Borders go after the content, with the item's pen, and are skipped for lines.
        if (it.borders.any() && it.kind != ObjectKind::Line) {
            p.setPen(pen);
            if (it.borders.left) p.drawLine(r.topLeft(), r.bottomLeft());
            if (it.borders.top) p.drawLine(r.topLeft(), r.topRight());
            if (it.borders.right) p.drawLine(r.topRight(), r.bottomRight());
            if (it.borders.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    // Second pass: bar codes go on top of all other items of the page.
    for (const PlacedItem& it : doc.pages.at(page).items) {
        if (it.kind == ObjectKind::Barcode)
            paintBarcode(p, px(it.rect), k, it.text, barcodeAlignment(it.align));
    }
    p.restore();
}

QPageLayout pageLayoutFor(const PrintDocument& doc) {
    const PageSetup& s = doc.page;
    QPageSize size;
    // Named papers take their standard sizes; any other name becomes a custom size in mm, at least
    // 10 mm high.
    if (s.paper == QLatin1String("A4")) size = QPageSize(QPageSize::A4);
    else if (s.paper == QLatin1String("A5")) size = QPageSize(QPageSize::A5);
    else if (s.paper == QLatin1String("B5")) size = QPageSize(QPageSize::B5);
    else if (s.paper == QLatin1String("Letter")) size = QPageSize(QPageSize::Letter);
    else size = QPageSize(QSizeF(s.width, std::max(s.height, 10.0)), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

bool paintDocument(QPagedPaintDevice& device, const PrintDocument& doc, const QList<int>& pages) {
    QList<int> list = pages;
    // An empty list means every page of the document.
    if (list.isEmpty()) {
        for (int i = 0; i < doc.pageCount(); ++i) list << i;
    }
    QPainter p;
    // If the painter cannot start, no page is painted and the result is false.
    if (!p.begin(&device)) return false;
    bool first = true;
    for (int i : list) {
        if (i < 0 || i >= doc.pageCount()) continue;
        // newPage runs between painted pages only; indices skipped as out of range do not start a
        // page.
        if (!first) device.newPage();
        first = false;
        paintPage(p, doc, i);
    }
    // The result is that of QPainter::end.
    return p.end();
}

bool writePdf(const PrintDocument& doc, const QString& path, const QString& title) {
    QPdfWriter w(path);
    // The writer's resolution decides k in paintPage, so at 600 dpi a mm is about 23.6 pixels.
    w.setResolution(600);
    w.setCreator(QStringLiteral("岚驿进销存"));
    if (!title.isEmpty()) w.setTitle(title);
    w.setPageLayout(pageLayoutFor(doc));
    return paintDocument(w, doc);
}

QImage renderPageImage(const PrintDocument& doc, int page, double dpi) {
    const double k = dpi / 25.4;
    // The image is the page size in mm times k, rounded up: a page 210 mm wide at 96 dpi is 793.7,
    // so 794 pixels.
    QImage img(int(std::ceil(doc.page.pageWidth() * k)), int(std::ceil(doc.page.pageHeight() * k)),
               QImage::Format_ARGB32_Premultiplied);
    // Setting the image's dots per metre makes its logical DPI equal dpi, so paintPage's mm scale
    // matches the image size.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page);
    p.end();
    return img;
}

}  // namespace lanyi
