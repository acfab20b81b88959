#pragma once
// Lays a template out over its data: evaluates the [expressions] of the text
// objects, breaks the bands into pages (headings repeated, fixed rows per page
// padded and broken, page footer at the bottom) and yields positioned items
// that a painter, a PDF writer or the plain-text output turns into pages.
// Runs once per print: every output shows the same pages.

#include <QDateTime>
#include <QVariant>
#include <functional>
#include <optional>

#include "printing/printdata.h"
#include "printing/printtemplate.h"

namespace lanyi {

// How much room a text takes. The painting library measures with the real
// fonts; the estimate here serves headless callers.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const QString& text, const FontStyle& font) const = 0;
    // Height of the text inside a box of the given width.
    virtual double textHeight(const QString& text, const FontStyle& font, double width, bool wrap) const = 0;
};

class EstimateMeasurer : public TextMeasurer {
public:
    double textWidth(const QString& text, const FontStyle& font) const override;
    double textHeight(const QString& text, const FontStyle& font, double width, bool wrap) const override;
};

// Named variables: the caller's value callback (var1 … var4, bGDHDY, iGDHS,
// COMPANY, USER and whatever else a template asks for). nullopt: unknown.
using PrintValueCallback = std::function<std::optional<QVariant>(const QString& name)>;

struct PrintOptions {
    bool onlyCurrentRecord = false;  // "仅打印一笔"
    bool fixedRows = false;          // 固定行打印
    int fixedRowCount = 0;           // 固定行数
    int decimals = 2;                // for the "n" format
    QDateTime now = QDateTime::currentDateTime();
};

struct PlacedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;   // mm on the page
    QString text;  // a bar code's data
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    Borders borders;
    double borderWidth = 0.2;
    QString fill;
    QByteArray image;
};

struct LaidOutPage {
    QList<PlacedItem> items;
};

struct PrintDocument {
    PageSetup page;  // for an endless page, height is the used height
    QList<LaidOutPage> pages;
    int pageCount() const { return int(pages.size()); }
    // The page's texts in reading order (top to bottom, left to right).
    QStringList pageTexts(int page) const;
};

// The value as a template shows it under a format ("0.00", "#,##0.00",
// "n" / "n0"…"n6" (decimals), "yyyy-MM-dd" …); numbers round half away from zero.
QString formatPrintValue(const QVariant& value, const QString& format, int decimals = 2);

// How a bar-code item sits across its box: as the item's alignment says.
Qt::Alignment barcodeAlignment(HAlign align);
// Why bar codes of the document cannot be printed (see placeBarcode): one
// message per code, in the order they first appear.
QStringList barcodeProblems(const PrintDocument& doc);
bool hasBarcodes(const PrintTemplate& tpl);

// Fields a generic list prints when it names none: all but IDs and 排序.
QStringList defaultListFields(const QStringList& fields);

class PrintEngine {
public:
    PrintEngine(const PrintTemplate& tpl, const PrintDataSet* master, const PrintDataSet* detail,
                PrintValueCallback values = {}, PrintOptions options = {},
                const TextMeasurer* measurer = nullptr);
    PrintDocument run();
    // The template as printed: generated columns filled in.
    const PrintTemplate& effectiveTemplate() const { return m_tpl; }

private:
    struct Ctx;
    void expandAutoColumns();
    QString evaluate(const QString& text, const QString& format, const Ctx& ctx) const;
    QVariant evaluateExpr(const QString& expr, const Ctx& ctx) const;
    QVariant fieldValue(const QString& name, const Ctx& ctx, bool* found) const;
    QVariant aggregate(const QString& fn, const QString& arg, const Ctx& ctx) const;
    QList<int> detailRows() const;
    double bandHeight(const Band& band, const Ctx& ctx, bool blank) const;
    void placeBand(const Band* band, Ctx ctx, bool blank = false);
    void emitBand(const Band& band, const Ctx& ctx, double y, double height, bool blank);
    void placeLabels(const Band& band, const QList<int>& rows);
    void newPage();
    void startPage();
    void finishPage();

    PrintTemplate m_tpl;
    const PrintDataSet* m_master;
    const PrintDataSet* m_detail;
    PrintValueCallback m_values;
    PrintOptions m_opt;
    EstimateMeasurer m_estimate;
    const TextMeasurer* m_measurer;

    // layout state
    PrintDocument m_doc;
    double m_y = 0;
    double m_x = 0;  // of the label being placed, from the left margin
    double m_limit = 0;
    int m_rowsOnPage = 0;
    bool m_inMaster = false;
    bool m_inDetail = false;
    bool m_placingHeaders = false;
    int m_curMaster = -1;
    int m_curDetail = -1;
    int m_curLine = 0;
};

}  // namespace lanyi
