/*
 * Keeps the designer's template, applies each editing call to it, and translates template texts
 * between stored codes and the Chinese names the designer shows. Every mutating method first
 * checks that something would change, then calls checkpoint() to push the current template onto
 * the undo list before writing. undo() and redo() then only swap whole template copies between
 * m_tpl and the two lists. Placing, moving and resizing keep positions inside the band's left and
 * top edge and the content width, and raise a band's height whenever an object's bottom passes it;
 * nothing here lowers it.
 */
#include "printing/templateeditor.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

#include "printing/printsession.h"

namespace lanyi {

namespace {
// Most undo steps kept; checkpoint() drops the oldest template copy once the list holds more than
// this.
constexpr int kUndoDepth = 200;
}

// The list follows the order of PrintSession::variableNames(); a code with no Chinese name in the
// table gets the code itself as caption.
QList<Placeholder> placeholderCatalogue() {
    static const QHash<QString, QString> names{
        {"COMPANY", "公司名称"}, {"USER", "打印人"},       {"TITLE", "报表标题"}, {"DATE", "日期"},
        {"TIME", "时间"},        {"NOW", "日期时间"},      {"PAGE", "页码"},      {"PAGES", "总页数"},
        {"LINE", "行号"},        {"var1", "变量1"},        {"var2", "变量2"},     {"var3", "变量3"},
        {"var4", "变量4"},       {"bGDHDY", "固定行打印"}, {"iGDHS", "固定行数"}};
    QList<Placeholder> list;
    for (const QString& code : PrintSession::variableNames()) list.append({code, names.value(code, code)});
    return list;
}

// Rebuilds the whole catalogue on each call and compares the trimmed code ignoring case, so " pAge
// " gives 页码; an unknown code comes back as passed, untrimmed.
QString placeholderCaption(const QString& code) {
    for (const Placeholder& p : placeholderCatalogue()) {
        if (p.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0) return p.caption;
    }
    return code;
}

namespace {

// Walks a template text as the printing reads it: "[[" is a bracket of its own,
// "[expression|format]" is a value, everything else is plain text. Each
// expression (without its format) goes through `map`.
template <typename Map>
QString mapExpressions(const QString& text, Map map) {
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // A doubled bracket is copied and not read as an expression, so in "[[x]" only "[[" is
        // consumed and "x]" then follows as plain text.
        if (c == QLatin1Char('[') && i + 1 < n && text.at(i + 1) == QLatin1Char('[')) {
            out += QLatin1String("[[");
            i += 2;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            // A '[' with no closing ']' ends the walk, and the rest of the text is copied
            // unmapped.
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            QString body = text.mid(i + 1, close - i - 1);
            QString format;
            // The format starts at the last '|' and keeps the bar: "[PAGE|000]" gives body "PAGE"
            // and format "|000", and only "PAGE" goes through `map`.
            const qsizetype bar = body.lastIndexOf(QLatin1Char('|'));
            if (bar >= 0) {
                format = body.mid(bar);
                body.truncate(bar);
            }
            out += QLatin1Char('[') + map(body) + format + QLatin1Char(']');
            i = close + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// A placeholder code shows as its caption; any other expression keeps its text but has SUM( (any
// case), master. and detail. replaced where they start a word, e.g. "SUM(detail.数量)" →
// "合计(明细.数量)".
QString displayExpression(const QString& expr) {
    const QString name = placeholderCaption(expr);
    if (name != expr) return name;
    static const QRegularExpression sum(QStringLiteral("\\bSUM\\("),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression master(QStringLiteral("\\bmaster\\."));
    static const QRegularExpression detail(QStringLiteral("\\bdetail\\."));
    QString shown = expr;
    shown.replace(sum, QStringLiteral("合计("));
    shown.replace(master, QStringLiteral("主表."));
    shown.replace(detail, QStringLiteral("明细."));
    return shown;
}

// Reverses displayExpression: an exact caption (after trimming) gives its code, else the Chinese
// set names go back to SUM(, master. and detail.; a typed code such as "PAGE" matches no caption
// and stays as typed.
QString storedExpression(const QString& expr) {
    const QString name = expr.trimmed();
    for (const Placeholder& p : placeholderCatalogue()) {
        if (p.caption == name) return p.code;
    }
    // The Chinese set names count only where an expression or an argument
    // starts: a field may well contain them.
    static const QRegularExpression sum(QStringLiteral("(?<![^\\s(,])合计\\("));
    static const QRegularExpression master(QStringLiteral("(?<![^\\s(,])主表\\."));
    static const QRegularExpression detail(QStringLiteral("(?<![^\\s(,])明细\\."));
    QString stored = expr;
    stored.replace(sum, QStringLiteral("SUM("));
    stored.replace(master, QStringLiteral("master."));
    stored.replace(detail, QStringLiteral("detail."));
    return stored;
}

}  // namespace

QString displayText(const QString& text) {
    return mapExpressions(text, displayExpression);
}

// First records, from `before`, each expression's shown form with the form it was stored as. Then
// each expression of `shown` found in that table gets its stored form back, and only new or edited
// ones go through storedExpression. A stored "[日期]" that is not a code shows as 日期, so the table
// maps 日期 → 日期 and it does not become [DATE]. When two stored expressions show alike, the later
// one in `before` wins.
QString storedText(const QString& shown, const QString& before) {
    QHash<QString, QString> kept;
    // Only the callback's recording is used here; the mapped text is discarded.
    mapExpressions(before, [&kept](const QString& expr) {
        kept.insert(displayExpression(expr), expr);
        return expr;
    });
    return mapExpressions(shown, [&kept](const QString& expr) {
        const auto it = kept.constFind(expr);
        return it != kept.constEnd() ? *it : storedExpression(expr);
    });
}

// m_saved starts equal to the given template, so a new editor reports no modification.
TemplateEditor::TemplateEditor(PrintTemplate tpl) : m_tpl(std::move(tpl)), m_saved(m_tpl) {}

// Called only once a change is certain, so a no-op adds no undo step; every new change empties the
// redo list.
void TemplateEditor::checkpoint() {
    m_undo << m_tpl;
    if (m_undo.size() > kUndoDepth) m_undo.removeFirst();
    m_redo.clear();
}

// Sizes in millimetres; a line has height 0. The return after the switch covers values outside the
// listed kinds.
QSizeF TemplateEditor::defaultSize(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Text:
            return {30, 6};
        case ObjectKind::Line:
            return {40, 0};
        case ObjectKind::Rect:
            return {40, 10};
        case ObjectKind::Image:
            return {20, 20};
        case ObjectKind::Barcode:
            return {38, 14};
    }
    return {30, 6};
}

// The checkpoint comes before ensureBand, so a band created here is undone together with the
// object. x stays between 0 and the content width less the object's width; y only stays
// non-negative and the band grows: a text 6 high at y 8 in a band 10 high makes the band 14 high.
int TemplateEditor::addObject(BandType band, ObjectKind kind, QPointF pos, const QString& text) {
    checkpoint();
    Band& b = m_tpl.ensureBand(band, 10);
    PrintObject o;
    o.id = m_tpl.nextObjectId();
    o.kind = kind;
    const QSizeF size = defaultSize(kind);
    o.w = size.width();
    o.h = size.height();
    if (kind == ObjectKind::Text) o.text = text.isEmpty() ? QStringLiteral("文本") : text;
    if (kind == ObjectKind::Barcode) o.text = text.isEmpty() ? QStringLiteral("[条形码]") : text;
    o.x = std::max(0.0, pos.x());
    o.y = std::max(0.0, pos.y());
    o.x = std::min(o.x, std::max(0.0, m_tpl.contentWidth() - o.w));
    if (o.y + o.h > b.height) b.height = o.y + o.h;
    b.objects << o;
    return o.id;
}

namespace {
// A line has no height; for covering it counts as one step high.
QRectF footprint(const PrintObject& o) {
    return {o.x, o.y, std::max(o.w, TemplateEditor::kStep), std::max(o.h, TemplateEditor::kStep)};
}
// Touching edges do not cover each other.
bool covers(const QRectF& a, const QRectF& b) {
    constexpr double eps = 1e-9;
    return a.left() < b.right() - eps && b.left() < a.right() - eps && a.top() < b.bottom() - eps &&
           b.top() < a.bottom() - eps;
}
}  // namespace

// Rows are tried from the top; within each row the wanted column comes first, then left to right.
// Example: content width 190, a 30×6 text at (0,0), asking for 30×6 from (0,0): rows {0, 6},
// columns {0, 0, 30}. At row 0, column 0 covers the text and column 30 only touches it, so (30, 0)
// is returned.
QPointF TemplateEditor::freeSpot(BandType band, QSizeF size, QPointF from) const {
    const Band* b = m_tpl.band(band);
    const double width = std::max(size.width(), kStep), height = std::max(size.height(), kStep);
    const double maxX = std::max(0.0, m_tpl.contentWidth() - width);
    from = QPointF(std::clamp(from.x(), 0.0, maxX), std::max(0.0, from.y()));
    if (!b) return from;
    QList<QRectF> taken;
    for (const PrintObject& o : b->objects) taken << footprint(o);
    // A free spot, if any, starts on the scan line or right under an object, and
    // at the wanted column, the left margin or right of an object.
    QList<double> ys{from.y()}, xs{0};
    double lowest = from.y();
    for (const QRectF& r : taken) {
        // Only bottoms below the scan line become rows, and only right edges from which the object
        // still fits before the margin become columns.
        if (r.bottom() > from.y()) ys << r.bottom();
        if (r.right() <= maxX) xs << r.right();
        lowest = std::max(lowest, r.bottom());
    }
    std::sort(ys.begin(), ys.end());
    std::sort(xs.begin(), xs.end());
    // Prepended after sorting so the wanted column is tried first in every row.
    xs.prepend(from.x());
    for (double y : ys) {
        for (double x : xs) {
            const QRectF want(x, y, width, height);
            if (std::none_of(taken.begin(), taken.end(), [&](const QRectF& r) { return covers(want, r); }))
                return {x, y};
        }
    }
    return {0, lowest};  // under everything: always free
}

// The spot is searched for the same default size that addObject gives the object, so it lands
// where room was found.
int TemplateEditor::placeObject(BandType band, ObjectKind kind, const QString& text, QPointF from) {
    return addObject(band, kind, freeSpot(band, defaultSize(kind), from), text);
}

// Turns the target position into an offset, so a single move is clamped exactly like a group move;
// an unknown id gives false.
bool TemplateEditor::moveObject(int id, double x, double y) {
    const PrintObject* o = m_tpl.object(id);
    if (!o) return false;
    return moveObjects({id}, x - o->x, y - o->y);
}

// left, top and room are the group's smallest x, y and space to the right margin, so the whole
// group shifts as a block. Example: objects at x 5 and 20, each 10 wide, content width 190: left
// 5, room 160, so dx −8 becomes −5. An unknown id refuses the whole move, and an offset cut to
// zero makes no undo step.
bool TemplateEditor::moveObjects(const QList<int>& ids, double dx, double dy) {
    if (ids.isEmpty()) return false;
    double left = std::numeric_limits<double>::max(), top = left, room = left;
    for (int id : ids) {
        const PrintObject* o = m_tpl.object(id);
        if (!o) return false;
        left = std::min(left, o->x);
        top = std::min(top, o->y);
        room = std::min(room, m_tpl.contentWidth() - o->x - o->w);
    }
    // An object already past the right margin may still go left.
    dx = std::clamp(dx, -left, std::max(0.0, room));
    dy = std::max(dy, -top);
    if (dx == 0 && dy == 0) return false;
    checkpoint();
    for (int id : ids) {
        PrintObject* o = m_tpl.object(id);
        Band* b = m_tpl.bandOf(id);
        o->x += dx;
        o->y += dy;
        if (o->y + o->h > b->height) b->height = o->y + o->h;
    }
    return true;
}

// Works on a copy and hands it to updateObject, which makes the undo step and grows the band.
// Example: left grip of an object spanning x 10..50: dx −20 gives x 0 (not −10) and width 50; dx
// +45 stops x at 49, leaving kMinSize.
bool TemplateEditor::resizeObject(int id, Handle handle, double dx, double dy) {
    const PrintObject* cur = m_tpl.object(id);
    if (!cur) return false;
    PrintObject o = *cur;
    const double minSize = o.kind == ObjectKind::Line ? 0.0 : kMinSize;
    const bool moveLeft = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool moveRight =
        handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool moveTop = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool moveBottom =
        handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    const double right = o.x + o.w, bottom = o.y + o.h;
    if (moveLeft) {
        o.x = std::clamp(o.x + dx, 0.0, std::max(0.0, right - minSize));
        o.w = right - o.x;
    } else if (moveRight) {
        // The right edge may reach the content width, or stay where it already is past it, so a
        // drag never pulls an object back inside.
        const double limit = std::max(m_tpl.contentWidth(), right);
        o.w = std::clamp(right + dx, o.x + minSize, limit) - o.x;
    }
    if (moveTop) {
        o.y = std::clamp(o.y + dy, 0.0, std::max(0.0, bottom - minSize));
        o.h = bottom - o.y;
    } else if (moveBottom) {
        // No lower limit; updateObject grows the band instead.
        o.h = std::max(bottom + dy, o.y + minSize) - o.y;
    }
    return updateObject(o);
}

// An unknown id or an object equal to the current one changes nothing and makes no undo step. A
// negative width or height is stored as 0.
bool TemplateEditor::updateObject(const PrintObject& o) {
    PrintObject* cur = m_tpl.object(o.id);
    if (!cur || *cur == o) return false;
    checkpoint();
    cur = m_tpl.object(o.id);
    *cur = o;
    cur->w = std::max(0.0, cur->w);
    cur->h = std::max(0.0, cur->h);
    Band* b = m_tpl.bandOf(o.id);
    if (cur->y + cur->h > b->height) b->height = cur->y + cur->h;
    return true;
}

// Gives false, with no undo step, only when none of the ids exists; missing ids among existing
// ones are ignored, and bands left empty are kept.
bool TemplateEditor::removeObjects(const QList<int>& ids) {
    bool any = false;
    for (int id : ids) any |= m_tpl.object(id) != nullptr;
    if (!any) return false;
    checkpoint();
    for (Band& b : m_tpl.bands) {
        b.objects.erase(std::remove_if(b.objects.begin(), b.objects.end(),
                                       [&](const PrintObject& o) { return ids.contains(o.id); }),
                        b.objects.end());
    }
    return true;
}

// An unknown band or unchanged settings give false with no undo step; a negative height is stored
// as 0.
bool TemplateEditor::updateBand(BandType type, double height, bool repeat, bool canGrow) {
    Band* b = m_tpl.band(type);
    if (!b) return false;
    if (b->height == height && b->repeat == repeat && b->canGrow == canGrow) return false;
    checkpoint();
    b = m_tpl.band(type);
    b->height = std::max(0.0, height);
    b->repeat = repeat;
    b->canGrow = canGrow;
    return true;
}

// A new band starts 10 high, like one created by addObject.
void TemplateEditor::addBand(BandType type) {
    if (m_tpl.band(type)) return;
    checkpoint();
    m_tpl.ensureBand(type, 10);
}

void TemplateEditor::removeBand(BandType type) {
    if (!m_tpl.band(type)) return;
    checkpoint();
    m_tpl.removeBand(type);
}

void TemplateEditor::setPage(const PageSetup& page) {
    if (page == m_tpl.page) return;
    checkpoint();
    m_tpl.page = page;
}

// The current template goes to the redo list; modified() compares with m_saved, so undoing back to
// the saved state reports no modification.
void TemplateEditor::undo() {
    if (m_undo.isEmpty()) return;
    m_redo << m_tpl;
    m_tpl = m_undo.takeLast();
}

// Redo works only until the next change, since checkpoint() empties the redo list.
void TemplateEditor::redo() {
    if (m_redo.isEmpty()) return;
    m_undo << m_tpl;
    m_tpl = m_redo.takeLast();
}

}  // namespace lanyi
