/*
 * Serialises PrintTemplate to and from a compact JSON document tagged with the format
 * "lanyi-print", and provides the lookups used on a template's bands and objects. Enum values
 * travel as short keys from kBands, kKinds and the align helpers. objectJson leaves out values
 * equal to the defaults that objectFrom fills back in, so a round trip keeps them. fromJson
 * rebuilds bands through ensureBand, which keeps the band list in BandType order whatever order
 * the JSON has, and then gives every object a unique positive id.
 */
#include "printing/printtemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace lanyi {

namespace {

// One band type with its JSON key and its caption for display.
struct BandInfo {
    BandType type;
    const char* key;
    const char* caption;
};

// bandTypeKey and bandTypeCaption index this table with int(BandType), so each entry must sit at
// the position of its own enum value; bandTypeFromKey and allBandTypes walk it in this order.
const BandInfo kBands[] = {
    {BandType::ReportTitle, "reportTitle", "报表标题"},  {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::ColumnHeader, "columnHeader", "列标题"}, {BandType::MasterData, "masterData", "主数据"},
    {BandType::DetailHeader, "detailHeader", "明细标题"}, {BandType::DetailData, "detailData", "明细数据"},
    {BandType::DetailFooter, "detailFooter", "明细合计"}, {BandType::MasterFooter, "masterFooter", "主数据合计"},
    {BandType::Summary, "summary", "报表合计"},          {BandType::PageFooter, "pageFooter", "页脚"},
};

// objectKindKey indexes this with int(ObjectKind), and objectFrom turns a matching position back
// into ObjectKind(i), so the order must follow the enum.
const char* const kKinds[] = {"text", "line", "rect", "image", "barcode"};

// Unknown or empty keys read back as Left and Middle, the same values that objectJson leaves
// unwritten.
QString alignKey(HAlign a) { return a == HAlign::Center ? "center" : a == HAlign::Right ? "right" : "left"; }
HAlign alignFrom(const QString& s) { return s == "center" ? HAlign::Center : s == "right" ? HAlign::Right : HAlign::Left; }
QString valignKey(VAlign a) { return a == VAlign::Top ? "top" : a == VAlign::Bottom ? "bottom" : "middle"; }
VAlign valignFrom(const QString& s) { return s == "top" ? VAlign::Top : s == "bottom" ? VAlign::Bottom : VAlign::Middle; }

// Two decimals; a measure too large for that (×100 overflows) is kept as it
// is, or it would be written as infinity, which JSON cannot hold.
double round2(double v) {
    // Example: 3.14159 gives round(314.159) = 314, so 3.14.
    const double r = std::round(v * 100.0) / 100.0;
    return std::isfinite(r) ? r : v;
}

QJsonObject objectJson(const PrintObject& o) {
    // Geometry is always written, rounded to two decimals; id and type are written as they are.
    QJsonObject j{{"id", o.id},
                  {"type", objectKindKey(o.kind)},
                  {"x", round2(o.x)},
                  {"y", round2(o.y)},
                  {"w", round2(o.w)},
                  {"h", round2(o.h)}};
    // Text, font, alignment, wrap and format are written only for text and barcode objects; for
    // other kinds objectFrom reads them back as defaults.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
        j["text"] = o.text;
        const FontStyle def;
        // The size is always written; a missing size would read back as 10.
        QJsonObject f{{"size", o.font.size}};
        // A family equal to FontStyle's default is left out, and objectFrom keeps the default when
        // reading.
        if (o.font.family != def.family) f["family"] = o.font.family;
        if (o.font.bold) f["bold"] = true;
        if (o.font.italic) f["italic"] = true;
        if (o.font.underline) f["underline"] = true;
        j["font"] = f;
        if (o.align != HAlign::Left) j["align"] = alignKey(o.align);
        if (o.valign != VAlign::Middle) j["valign"] = valignKey(o.valign);
        if (o.wrap) j["wrap"] = true;
        if (!o.format.isEmpty()) j["format"] = o.format;
    }
    // Borders go out as letters, for example left and bottom as "LB"; 0.2 is the width objectFrom
    // assumes when borderWidth is missing.
    if (o.borders.any()) j["border"] = o.borders.key();
    if (o.borderWidth != 0.2) j["borderWidth"] = o.borderWidth;
    if (!o.fill.isEmpty()) j["fill"] = o.fill;
    // Image bytes travel as Base64 text, since JSON cannot hold raw bytes.
    if (o.kind == ObjectKind::Image) j["image"] = QString::fromLatin1(o.image.toBase64());
    return j;
}

PrintObject objectFrom(const QJsonObject& j) {
    PrintObject o;
    o.id = j.value("id").toInt();
    // A missing type reads as text; a string not in kKinds leaves the kind PrintObject starts
    // with.
    const QString type = j.value("type").toString("text");
    for (int i = 0; i < int(std::size(kKinds)); ++i) {
        if (type == kKinds[i]) o.kind = ObjectKind(i);
    }
    o.x = j.value("x").toDouble();
    o.y = j.value("y").toDouble();
    // A missing width and height default to 30 and 6, a missing x and y to 0.
    o.w = j.value("w").toDouble(30);
    o.h = j.value("h").toDouble(6);
    o.text = j.value("text").toString();
    const QJsonObject f = j.value("font").toObject();
    o.font.family = f.value("family").toString(o.font.family);
    o.font.size = f.value("size").toDouble(10);
    o.font.bold = f.value("bold").toBool();
    o.font.italic = f.value("italic").toBool();
    o.font.underline = f.value("underline").toBool();
    o.align = alignFrom(j.value("align").toString());
    o.valign = valignFrom(j.value("valign").toString());
    o.wrap = j.value("wrap").toBool();
    o.format = j.value("format").toString();
    // Text and font fields are read for every kind, so an object of another kind simply gets empty
    // text and the default font.
    o.borders = Borders::fromKey(j.value("border").toString());
    o.borderWidth = j.value("borderWidth").toDouble(0.2);
    o.fill = j.value("fill").toString();
    o.image = QByteArray::fromBase64(j.value("image").toString().toLatin1());
    return o;
}

}  // namespace

QString bandTypeKey(BandType t) { return QString::fromLatin1(kBands[int(t)].key); }
QString bandTypeCaption(BandType t) { return QString::fromUtf8(kBands[int(t)].caption); }
// Keys are compared exactly; an unknown key gives nullopt, which fromJson uses to drop the band.
std::optional<BandType> bandTypeFromKey(const QString& key) {
    for (const BandInfo& b : kBands) {
        if (key == QLatin1String(b.key)) return b.type;
    }
    return std::nullopt;
}
// In kBands order.
QList<BandType> allBandTypes() {
    QList<BandType> l;
    for (const BandInfo& b : kBands) l << b.type;
    return l;
}
QString objectKindKey(ObjectKind k) { return QString::fromLatin1(kKinds[int(k)]); }

// The letters always come in the order L, T, R, B, so the same borders always give the same key.
QString Borders::key() const {
    QString s;
    if (left) s += 'L';
    if (top) s += 'T';
    if (right) s += 'R';
    if (bottom) s += 'B';
    return s;
}

Borders Borders::fromKey(const QString& k) {
    Borders b;
    // Only presence counts: order and other characters are ignored, so "BL" and "LB" both set left
    // and bottom.
    b.left = k.contains('L');
    b.top = k.contains('T');
    b.right = k.contains('R');
    b.bottom = k.contains('B');
    return b;
}

QStringList PageSetup::paperNames() { return {"A4", "A5", "B5", "Letter", "Custom"}; }

// Known names set both sizes; any other name, "Custom" included, is stored as "Custom" and keeps
// the current width and height.
void PageSetup::setPaper(const QString& name) {
    paper = name;
    if (name == "A4") width = 210, height = 297;
    else if (name == "A5") width = 148, height = 210;
    else if (name == "B5") width = 176, height = 250;
    else if (name == "Letter") width = 215.9, height = 279.4;
    else paper = QStringLiteral("Custom");
}

Band* PrintTemplate::band(BandType t) {
    for (Band& b : bands) {
        if (b.type == t) return &b;
    }
    return nullptr;
}

// Shares the search of the non-const overload, which does not modify the template.
const Band* PrintTemplate::band(BandType t) const { return const_cast<PrintTemplate*>(this)->band(t); }

// An existing band is returned as it is and height is ignored. A new band goes before the first
// band of a higher type, which keeps the list ordered: with [PageHeader, DetailData], MasterData
// is inserted between them.
Band& PrintTemplate::ensureBand(BandType t, double height) {
    if (Band* b = band(t)) return *b;
    Band nb;
    nb.type = t;
    nb.height = height;
    auto pos = std::find_if(bands.begin(), bands.end(), [t](const Band& b) { return int(b.type) > int(t); });
    return *bands.insert(pos, nb);
}

void PrintTemplate::removeBand(BandType t) {
    // Removes every band of that type, not just the first.
    bands.erase(std::remove_if(bands.begin(), bands.end(), [t](const Band& b) { return b.type == t; }), bands.end());
}

// Returns the first match in band order, or null when there is none.
PrintObject* PrintTemplate::object(int id) {
    for (Band& b : bands) {
        for (PrintObject& o : b.objects) {
            if (o.id == id) return &o;
        }
    }
    return nullptr;
}

const PrintObject* PrintTemplate::object(int id) const { return const_cast<PrintTemplate*>(this)->object(id); }

Band* PrintTemplate::bandOf(int objectId) {
    for (Band& b : bands) {
        for (const PrintObject& o : b.objects) {
            if (o.id == objectId) return &b;
        }
    }
    return nullptr;
}

// The largest id plus one; ids at or below 0 are ignored, so an empty template gives 1.
int PrintTemplate::nextObjectId() const {
    int m = 0;
    for (const Band& b : bands) {
        for (const PrintObject& o : b.objects) m = std::max(m, o.id);
    }
    return m + 1;
}

QByteArray PrintTemplate::toJson() const {
    QJsonObject root;
    // fromJson refuses any document whose format is not this tag; version is written but not
    // checked when reading.
    root["format"] = "lanyi-print";
    root["version"] = 1;
    root["title"] = title;
    // Page measures are written unrounded, unlike band heights, object geometry and label sizes.
    QJsonObject jp{{"paper", page.paper},         {"width", page.width},  {"height", page.height},
                   {"landscape", page.landscape}, {"left", page.left},    {"top", page.top},
                   {"right", page.right},         {"bottom", page.bottom}};
    // Label settings are written only for a label page; when the key is absent, fromJson leaves
    // them at their defaults.
    if (page.labels()) {
        jp["labels"] = QJsonObject{{"columns", page.labelColumns},
                                   {"width", round2(page.labelWidth)},
                                   {"gapX", round2(page.labelGapX)},
                                   {"gapY", round2(page.labelGapY)},
                                   {"copies", page.labelCopies}};
    }
    root["page"] = jp;
    QJsonArray bl;
    for (const Band& b : bands) {
        QJsonObject jb{{"type", bandTypeKey(b.type)}, {"height", round2(b.height)}};
        if (b.repeat) jb["repeat"] = true;
        if (b.canGrow) jb["canGrow"] = true;
        // An empty field list still marks the band, since fromJson enables autoColumns whenever
        // the key is present.
        if (b.autoColumns.enabled) {
            jb["autoColumns"] = QJsonObject{{"fields", QJsonArray::fromStringList(b.autoColumns.fields)},
                                            {"exclude", QJsonArray::fromStringList(b.autoColumns.exclude)}};
        }
        QJsonArray ol;
        for (const PrintObject& o : b.objects) ol.append(objectJson(o));
        jb["objects"] = ol;
        bl.append(jb);
    }
    root["bands"] = bl;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<PrintTemplate> PrintTemplate::fromJson(const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<PrintTemplate> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Each failure sets *error, when given, to a short reason and returns nullopt; a blank or
    // whitespace-only input fails before parsing.
    if (bytes.trimmed().isEmpty()) return fail(QStringLiteral("报表为空"));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return fail(QStringLiteral("报表格式错误"));
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != "lanyi-print") return fail(QStringLiteral("不是本系统的报表"));
    PrintTemplate t;
    t.title = root.value("title").toString();
    const QJsonObject p = root.value("page").toObject();
    // Missing page values fall back to an A4 page with margins 15, 12, 15, 12.
    t.page.paper = p.value("paper").toString("A4");
    t.page.width = p.value("width").toDouble(210);
    t.page.height = p.value("height").toDouble(297);
    t.page.landscape = p.value("landscape").toBool();
    t.page.left = p.value("left").toDouble(15);
    t.page.top = p.value("top").toDouble(12);
    t.page.right = p.value("right").toDouble(15);
    t.page.bottom = p.value("bottom").toDouble(12);
    if (p.contains("labels")) {
        const QJsonObject l = p.value("labels").toObject();
        // Label values are clamped: columns 0 to 50, widths and gaps at least 0, copies 1 to 999,
        // with 1 when missing.
        t.page.labelColumns = std::clamp(l.value("columns").toInt(), 0, 50);
        t.page.labelWidth = std::max(0.0, l.value("width").toDouble());
        t.page.labelGapX = std::max(0.0, l.value("gapX").toDouble());
        t.page.labelGapY = std::max(0.0, l.value("gapY").toDouble());
        t.page.labelCopies = std::clamp(l.value("copies").toInt(1), 1, 999);
    }
    // The page must have a positive width and a positive content width; its height is not checked.
    if (t.page.width <= 0 || t.contentWidth() <= 0) return fail(QStringLiteral("页面尺寸错误"));
    for (const QJsonValue& v : root.value("bands").toArray()) {
        const QJsonObject jb = v.toObject();
        const auto type = bandTypeFromKey(jb.value("type").toString());
        if (!type || t.band(*type)) continue;  // unknown or duplicate bands are dropped
        // A missing height is 8. ensureBand places the band by type, so the JSON's band order is
        // not kept.
        Band& b = t.ensureBand(*type, jb.value("height").toDouble(8));
        b.repeat = jb.value("repeat").toBool();
        b.canGrow = jb.value("canGrow").toBool();
        if (jb.contains("autoColumns")) {
            const QJsonObject a = jb.value("autoColumns").toObject();
            b.autoColumns.enabled = true;
            for (const QJsonValue& f : a.value("fields").toArray()) b.autoColumns.fields << f.toString();
            for (const QJsonValue& f : a.value("exclude").toArray()) b.autoColumns.exclude << f.toString();
        }
        for (const QJsonValue& ov : jb.value("objects").toArray()) b.objects << objectFrom(ov.toObject());
    }
    // Objects without a unique id get one, so that the designer can address each.
    QList<int> seen;
    // Fresh ids start above the largest id read, so they never collide: ids 3, 3, 0 become 3, 4,
    // 5, with the first 3 kept and later duplicates renumbered in band order.
    int next = t.nextObjectId();
    for (Band& b : t.bands) {
        for (PrintObject& o : b.objects) {
            if (o.id <= 0 || seen.contains(o.id)) o.id = next++;
            seen << o.id;
        }
    }
    return t;
}

}  // namespace lanyi
