#include "printing/gfx_printrender.h"

#include <QFontMetricsF>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "printing/barcode.h"

namespace lanyi {

namespace {

constexpr double kMeasureDpi = 720;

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
    a |= v == VAlign::Top ? Qt::AlignTop : v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

}  // namespace

QFont printFont(const FontStyle& style) {
    QFont f;
    QStringList families{style.family, QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("WenQuanYi Zen Hei"),
                         QStringLiteral("Noto Sans CJK SC")};
    families.removeDuplicates();
    f.setFamilies(families);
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
    for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
    return w * 25.4 / kMeasureDpi;
}

double FontMeasurer::textHeight(const QString& text, const FontStyle& font, double width, bool wrap) const {
    const QFontMetricsF fm(printFont(font), &measureDevice());
    const double px = kMeasureDpi / 25.4;
    if (!wrap) return fm.height() * std::max<qsizetype>(1, text.count('\n') + 1) / px;
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0) * px, 1e7), Qt::TextWordWrap, text);
    return std::max(r.height(), fm.height()) / px;
}

void paintBarcode(QPainter& p, const QRectF& box, const QString& data) {
    if (data.trimmed().isEmpty() || box.width() <= 0 || box.height() <= 0) return;
    const BarcodeDrawing d = drawBarcode(data);
    p.save();
    p.setPen(Qt::black);
    if (!d.ok() || d.size.isEmpty()) {
        p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, data);
        p.restore();
        return;
    }
    const double sx = box.width() / d.size.width(), sy = box.height() / d.size.height();
    for (const QRectF& b : d.bars)
        p.fillRect(QRectF(box.x() + b.x() * sx, box.y() + b.y() * sy, b.width() * sx, b.height() * sy),
                   Qt::black);
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96;
    for (const BarcodeDrawing::Text& t : d.texts) {
        QFont f;
        f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
        // Sized by the narrower scale, so that the digits stay under their bars.
        f.setPointSizeF(std::max(0.5, t.size * std::min(sx, sy) * 72.0 / dpi));
        f.setHintingPreference(QFont::PreferNoHinting);
        p.setFont(f);
        const double w = QFontMetricsF(f, p.device()).horizontalAdvance(t.text);
        double x = box.x() + t.baseline.x() * sx;
        if (t.halign == Qt::AlignHCenter) x -= w / 2;
        if (t.halign == Qt::AlignRight) x -= w;
        p.drawText(QPointF(x, box.y() + t.baseline.y() * sy), t.text);
    }
    p.restore();
}

void paintPage(QPainter& p, const PrintDocument& doc, int page) {
    if (page < 0 || page >= doc.pageCount()) return;
    const double k = p.device()->logicalDpiX() / 25.4;
    auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PlacedItem& it : doc.pages.at(page).items) {
        const QRectF r = px(it.rect);
        QPen pen(Qt::black);
        pen.setWidthF(std::max(it.borderWidth, 0.05) * k);
        pen.setCapStyle(Qt::SquareCap);
        if (!it.fill.isEmpty() && it.kind != ObjectKind::Line) p.fillRect(r, QColor(it.fill));
        switch (it.kind) {
        case ObjectKind::Line:
            p.setPen(pen);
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
                const QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                            img);
            }
            break;
        }
        case ObjectKind::Barcode:
            paintBarcode(p, r, it.text);
            break;
        case ObjectKind::Text:
            if (!it.text.isEmpty()) {
                const double in = textInset(it) * k;
                p.save();
                p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
                p.setFont(printFont(it.font));
                p.setPen(Qt::black);
                int flags = int(alignmentOf(it.align, it.valign));
                if (it.wrap) flags |= Qt::TextWordWrap;
                p.drawText(r.adjusted(in, 0, -in, 0), flags, it.text);
                p.restore();
            }
            break;
        }
        if (it.borders.any() && it.kind != ObjectKind::Line) {
            p.setPen(pen);
            if (it.borders.left) p.drawLine(r.topLeft(), r.bottomLeft());
            if (it.borders.top) p.drawLine(r.topLeft(), r.topRight());
            if (it.borders.right) p.drawLine(r.topRight(), r.bottomRight());
            if (it.borders.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
    p.restore();
}

QPageLayout pageLayoutFor(const PrintDocument& doc) {
    const PageSetup& s = doc.page;
    QPageSize size;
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
    if (list.isEmpty()) {
        for (int i = 0; i < doc.pageCount(); ++i) list << i;
    }
    QPainter p;
    if (!p.begin(&device)) return false;
    bool first = true;
    for (int i : list) {
        if (i < 0 || i >= doc.pageCount()) continue;
        if (!first) device.newPage();
        first = false;
        paintPage(p, doc, i);
    }
    return p.end();
}

bool writePdf(const PrintDocument& doc, const QString& path, const QString& title) {
    QPdfWriter w(path);
    w.setResolution(600);
    w.setCreator(QStringLiteral("岚驿进销存"));
    if (!title.isEmpty()) w.setTitle(title);
    w.setPageLayout(pageLayoutFor(doc));
    return paintDocument(w, doc);
}

QImage renderPageImage(const PrintDocument& doc, int page, double dpi) {
    const double k = dpi / 25.4;
    QImage img(int(std::ceil(doc.page.pageWidth() * k)), int(std::ceil(doc.page.pageHeight() * k)),
               QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page);
    p.end();
    return img;
}

}  // namespace lanyi
