// The print design reader: the JSON of `print-style import` and of the
// designer's files. A design it refuses says why; a design it accepts writes
// back to the same design, and lays out over a little data without hanging.

#include <QJsonDocument>
#include <cmath>

#include "fuzzsupport.h"
#include "printing/printengine.h"
#include "printing/printtemplate.h"

using namespace lanyi;
using fuzz::require;

namespace {

bool sameMeasure(double a, double b) {
    // What the writer keeps of a measure: two decimals.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::abs(a - b) <= 0.005 + 1e-9 * std::abs(a);
}

// The design read again from what was written says what the design read said.
void requireSameMeaning(const PrintTemplate& a, const PrintTemplate& b) {
    require(a.title == b.title, "title");
    require(a.page.paper == b.page.paper && a.page.width == b.page.width && a.page.height == b.page.height &&
                a.page.landscape == b.page.landscape && a.page.left == b.page.left &&
                a.page.top == b.page.top && a.page.right == b.page.right && a.page.bottom == b.page.bottom,
            "page");
    // Without label columns there is no label sheet: its other settings mean nothing.
    require(a.page.labelColumns == b.page.labelColumns, "label columns");
    if (a.page.labels()) {
        require(a.page.labelCopies == b.page.labelCopies, "label copies");
        require(sameMeasure(a.page.labelWidth, b.page.labelWidth) &&
                    sameMeasure(a.page.labelGapX, b.page.labelGapX) &&
                    sameMeasure(a.page.labelGapY, b.page.labelGapY),
                "label measures");
    }
    require(a.bands.size() == b.bands.size(), "band count");
    for (qsizetype i = 0; i < a.bands.size(); ++i) {
        const Band& x = a.bands[i];
        const Band& y = b.bands[i];
        require(x.type == y.type && x.repeat == y.repeat && x.canGrow == y.canGrow &&
                    x.autoColumns == y.autoColumns,
                "band", bandTypeKey(x.type));
        require(sameMeasure(x.height, y.height), "band height",
                QStringLiteral("%1 -> %2").arg(x.height).arg(y.height));
        require(x.objects.size() == y.objects.size(), "object count");
        for (qsizetype j = 0; j < x.objects.size(); ++j) {
            const PrintObject& o = x.objects[j];
            const PrintObject& p = y.objects[j];
            require(o.id == p.id && o.kind == p.kind, "object id or kind");
            require(sameMeasure(o.x, p.x) && sameMeasure(o.y, p.y) && sameMeasure(o.w, p.w) &&
                        sameMeasure(o.h, p.h),
                    "object rectangle",
                    QStringLiteral("%1,%2,%3,%4 -> %5,%6,%7,%8")
                        .arg(o.x)
                        .arg(o.y)
                        .arg(o.w)
                        .arg(o.h)
                        .arg(p.x)
                        .arg(p.y)
                        .arg(p.w)
                        .arg(p.h));
            require(o.borders == p.borders && o.borderWidth == p.borderWidth && o.fill == p.fill,
                    "object frame");
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                require(o.text == p.text && o.font == p.font && o.align == p.align && o.valign == p.valign &&
                            o.wrap == p.wrap && o.format == p.format,
                        "text object");
            }
            if (o.kind == ObjectKind::Image) require(o.image == p.image, "image bytes");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto read = PrintTemplate::fromJson(bytes, &error);
    if (!read) {
        require(!error.trimmed().isEmpty(), "a refused design says why");
        return 0;
    }
    const QByteArray written = read->toJson();
    QString again;
    const auto reread = PrintTemplate::fromJson(written, &again);
    require(reread.has_value(), "a written design reads back", again);
    requireSameMeaning(*read, *reread);
    // Once written, a design is a fixed point of writing and reading.
    require(reread->toJson() == written, "written twice the same", QString::fromUtf8(written));

    // Printed over two records of two lines each, as a document prints.
    const QStringList fields{QStringLiteral("单号"), QStringLiteral("金额"), QStringLiteral("日期")};
    RowListDataSet master(fields, {{QStringLiteral("XS-001"), 12.5, QStringLiteral("2026-01-02")},
                                   {QStringLiteral("XS-002"), -3, QVariant()}});
    RowListDataSet detail(fields, {{QStringLiteral("A"), 1.005, QStringLiteral("x")},
                                   {QStringLiteral("B"), 1e9, QStringLiteral("y")}});
    PrintOptions options;
    options.now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    PrintEngine engine(*read, &master, &detail, {}, options);
    const PrintDocument doc = engine.run();
    (void)doc.pageCount();
    return 0;
}
