#pragma once
// A print template: the page and the bands in layout order, each band holding
// text objects, lines, rectangles and images. Stored as compact JSON bytes in
// 打印表.文件. All measures are millimetres.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanyi {

enum class BandType {
    ReportTitle,   // first page only
    PageHeader,    // top of every page
    ColumnHeader,  // above the master rows (repeatable on every page)
    MasterData,    // once per master record
    DetailHeader,  // above the detail rows of a master record (repeatable)
    DetailData,    // once per detail record
    DetailFooter,  // after the detail rows of a master record
    MasterFooter,  // after all master records
    Summary,       // at the end of the report
    PageFooter,    // bottom of every page
};
constexpr int kBandTypeCount = 10;

QString bandTypeKey(BandType t);        // "masterData"
QString bandTypeCaption(BandType t);    // "主数据"
std::optional<BandType> bandTypeFromKey(const QString& key);
QList<BandType> allBandTypes();

// Barcode: the text's [expressions] give the data, drawn as EAN-13 or UPC-A
// when it is a valid such number, else as Code 128 (see barcode.h); the box
// holds the quiet zones, the bars sit as the alignment says.
enum class ObjectKind { Text, Line, Rect, Image, Barcode };
QString objectKindKey(ObjectKind k);

struct FontStyle {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Which sides of an object carry a frame line.
struct Borders {
    bool left = false, top = false, right = false, bottom = false;
    bool any() const { return left || top || right || bottom; }
    static Borders all() { return {true, true, true, true}; }
    QString key() const;  // "LTRB" subset
    static Borders fromKey(const QString& k);
    bool operator==(const Borders&) const = default;
};

struct PrintObject {
    int id = 0;  // unique inside the template; the designer addresses objects by it
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 30, h = 6;  // relative to the band's top left corner
    // Text: literal text with [expressions] (fields, variables, built-ins, sums).
    QString text;
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    Borders borders;
    double borderWidth = 0.2;  // also the line width of lines and rectangles
    QString format;            // default format of the expressions: "0.00", "#,##0.00", "n", "yyyy-MM-dd"
    QString fill;              // background colour "#rrggbb" or empty
    QByteArray image;          // PNG bytes of an image object
    bool operator==(const PrintObject&) const = default;
    QRectF rect() const { return {x, y, w, h}; }
};

// The generated columns of a list whose fields are known only when it prints.
struct AutoColumns {
    bool enabled = false;
    QStringList fields;   // order and choice; empty: every field but IDs and 排序
    QStringList exclude;  // fields never shown
    bool operator==(const AutoColumns&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    double height = 8;
    bool repeat = false;   // headers and the master band: printed again on each new page
    bool canGrow = false;  // taller when a wrapped text needs it
    AutoColumns autoColumns;  // column header and master band of generic lists
    QList<PrintObject> objects;
    bool operator==(const Band&) const = default;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");  // A4, A5, B5, Letter, Custom
    double width = 210, height = 297;      // portrait size in mm; height 0 = one endless page (tickets)
    bool landscape = false;
    double left = 15, top = 12, right = 15, bottom = 12;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    bool endless() const { return height <= 0; }
    // A sheet of labels: the master band is one label, labelColumns of them
    // across (labelWidth wide, gaps between), rows of them down the page,
    // every record labelCopies times. labelColumns 0: no label sheet.
    int labelColumns = 0;
    double labelWidth = 0;  // 0: the content width shared out between the columns
    double labelGapX = 0, labelGapY = 0;
    int labelCopies = 1;
    bool labels() const { return labelColumns > 0; }
    bool operator==(const PageSetup&) const = default;
    static QStringList paperNames();
    // Sets paper and its standard size (Custom keeps the size).
    void setPaper(const QString& name);
};

struct PrintTemplate {
    QString title;  // shown in the designer; the templates read it through [TITLE]
    PageSetup page;
    QList<Band> bands;  // at most one of each type, kept in layout order

    Band* band(BandType t);
    const Band* band(BandType t) const;
    // Adds the band when missing. Adding moves the other bands in memory: take
    // references to other bands only after every band is in place.
    Band& ensureBand(BandType t, double height = 8);
    void removeBand(BandType t);
    PrintObject* object(int id);
    const PrintObject* object(int id) const;
    // The band an object lives in, or nullptr.
    Band* bandOf(int objectId);
    const Band* bandOf(int objectId) const { return const_cast<PrintTemplate*>(this)->bandOf(objectId); }
    int nextObjectId() const;
    double contentWidth() const { return page.pageWidth() - page.left - page.right; }

    QByteArray toJson() const;
    // nullopt (and the reason) when the bytes are no template of ours.
    static std::optional<PrintTemplate> fromJson(const QByteArray& bytes, QString* error = nullptr);
    bool operator==(const PrintTemplate&) const = default;
};

}  // namespace lanyi
