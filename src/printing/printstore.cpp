/*
 * Maps the rows of 打印表 to PrintStyle values and back. Every read selects the same columns through
 * kStyleColumns, with 有设计 computed in SQL so that listing styles does not fetch their designs.
 * ensureStyles seeds an empty category from a label template or a generic system design, and
 * listPrintCategory picks the category a list prints under. PrintStyleEditor keeps a copy of a
 * category's rows, an index into it and an edit buffer. add and edit enter an editing state that
 * save, cancel and exit leave, and after each change a fresh read realigns the index by id.
 */
#include "printing/printstore.h"

#include "data/messages.h"
#include "printing/printtemplate.h"
#include "printing/systemtemplates.h"

namespace lanyi {

namespace {

PrintStyle styleFrom(const QSqlRecord& r) {
    PrintStyle s;
    s.id = fieldInt(r, "ID");
    s.category = fieldText(r, "类别");
    s.name = fieldText(r, "样式名称");
    s.system = fieldBool(r, "系统");
    s.fixedRows = fieldBool(r, "固定行打印");
    s.fixedRowCount = fieldInt(r, "固定行数");
    s.hasDesign = fieldBool(r, "有设计");
    return s;
}

// 有设计 is 1 only when 文件 is neither NULL nor of length 0. The text ends in a space so that a WHERE
// clause can be appended.
const char* const kStyleColumns =
    "SELECT ID, 类别, 样式名称, 系统, 固定行打印, 固定行数, "
    "CASE WHEN 文件 IS NULL THEN 0 WHEN LENGTH(文件) = 0 THEN 0 ELSE 1 END AS 有设计 FROM 打印表 ";

}  // namespace

QList<PrintStyle> PrintStore::styles(const QString& category) {
    QList<PrintStyle> out;
    for (const QSqlRecord& r :
         m_db.rows(QString::fromUtf8(kStyleColumns) + "WHERE 类别 = ? ORDER BY ID", {category})) {
        out << styleFrom(r);
    }
    return out;
}

std::optional<PrintStyle> PrintStore::style(int id) {
    const auto r = m_db.row(QString::fromUtf8(kStyleColumns) + "WHERE ID = ?", {id});
    if (!r) return std::nullopt;
    return styleFrom(*r);
}

QByteArray PrintStore::design(int id) {
    return m_db.scalar(QStringLiteral("SELECT 文件 FROM 打印表 WHERE ID = ?"), {id}).toByteArray();
}

bool PrintStore::saveDesign(int id, const QByteArray& bytes) {
    // Exactly one changed row counts as success; 0 means no row with that id exists any more.
    return m_db.execute(QStringLiteral("UPDATE 打印表 SET 文件 = ? WHERE ID = ?"), {bytes, id}) == 1;
}

QByteArray PrintStore::systemDesign(const QString& category) {
    // With several system styles, the one with the lowest ID supplies the design.
    return m_db
        .scalar(QStringLiteral("SELECT 文件 FROM 打印表 WHERE 类别 = ? AND 系统 = 1 ORDER BY ID LIMIT 1"),
                {category})
        .toByteArray();
}

int PrintStore::addStyle(const PrintStyle& s, const QByteArray& design) {
    // Booleans are stored as 1 or 0; the insert's result is narrowed to int and used by callers as
    // the new style's id.
    return int(
        m_db.insert(QStringLiteral("INSERT INTO 打印表 (类别, 样式名称, 文件, 系统, 固定行打印, 固定行数) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {s.category, s.name, design, s.system ? 1 : 0, s.fixedRows ? 1 : 0, s.fixedRowCount}));
}

bool PrintStore::updateStyle(const PrintStyle& s) {
    return m_db.execute(
               QStringLiteral("UPDATE 打印表 SET 样式名称 = ?, 固定行打印 = ?, 固定行数 = ? WHERE ID = ?"),
               {s.name, s.fixedRows ? 1 : 0, s.fixedRowCount, s.id}) == 1;
}

void PrintStore::deleteStyle(int id) {
    m_db.execute(QStringLiteral("DELETE FROM 打印表 WHERE ID = ?"), {id});
}

bool PrintStore::ensureStyles(const QString& category, bool document) {
    // A category that already has any style is left untouched.
    if (!styles(category).isEmpty()) return true;
    std::optional<PrintTemplate> tpl;
    // Labels are no list: a generic list style would print one per line.
    if (category == kProductLabelCategory) tpl = buildLabelTemplate();
    // When no label template was built, the generic design is copied with its title set to the
    // category; without a parseable generic design nothing is added and false is returned.
    if (!tpl) {
        tpl = PrintTemplate::fromJson(systemDesign(document ? kGenericBillCategory : kGenericListCategory));
        if (!tpl) return false;
        tpl->title = category;
    }
    PrintStyle s;
    s.category = category;
    s.name = QStringLiteral("系统样式");
    s.system = true;
    // The new style has fixed rows off and a count of 0, and its design is the template serialised
    // again rather than the generic row's bytes.
    addStyle(s, tpl->toJson());
    return true;
}

QString listPrintCategory(PrintStore& store, const QString& table, const QString& source) {
    // Example: table "A" without styles and source "V" with two styles gives "V"; if "A" has any
    // style, or source is empty, "A" is returned.
    if (store.styles(table).isEmpty() && !source.isEmpty() && !store.styles(source).isEmpty()) return source;
    return table;
}

PrintStyleEditor::PrintStyleEditor(Database& db, QString category)
    : m_db(db), m_store(db), m_category(std::move(category)) {
    reload();
}

void PrintStyleEditor::reload() {
    // The current row is remembered by id, not by index, because the fresh list may differ in
    // order or size; when that id is gone, or nothing was current, the first row becomes current,
    // or -1 on an empty list.
    const int keep = m_current >= 0 && m_current < m_rows.size() ? m_rows.at(m_current).id : 0;
    m_rows = m_store.styles(m_category);
    m_current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == keep) m_current = i;
    }
    loadBuffer();
}

void PrintStyleEditor::setCurrent(int row) {
    // The selection is frozen while adding or changing so that the buffer is not overwritten; an
    // out-of-range row falls back to the first row.
    if (editing()) return;
    m_current = row >= 0 && row < m_rows.size() ? row : (m_rows.isEmpty() ? -1 : 0);
    loadBuffer();
}

void PrintStyleEditor::loadBuffer() {
    // With no current row the buffer is cleared, so the editor shows blank fields.
    if (m_current < 0) {
        name.clear();
        fixedRows = false;
        fixedRowCount = 0;
        return;
    }
    const PrintStyle& s = m_rows.at(m_current);
    name = s.name;
    fixedRows = s.fixedRows;
    fixedRowCount = s.fixedRowCount;
}

void PrintStyleEditor::add() {
    if (editing()) return;
    name.clear();
    fixedRows = false;
    fixedRowCount = 0;
    // With newDesign cleared, save falls back to the category's system design unless the caller
    // sets one after add.
    newDesign.clear();
    m_state = Adding;
}

bool PrintStyleEditor::edit() {
    // Only a non-system current row can be changed; the buffer is reloaded from it so that edits
    // start from the stored values.
    if (editing() || m_current < 0) return false;
    if (m_rows.at(m_current).system) {
        ShowInfo(QStringLiteral("系统样式不能被修改！"));
        return false;
    }
    loadBuffer();
    m_state = Changing;
    return true;
}

bool PrintStyleEditor::remove() {
    if (editing() || m_current < 0) return false;
    const PrintStyle& s = m_rows.at(m_current);
    if (s.system) {
        ShowInfo(QStringLiteral("系统样式不能被删除！"));
        return false;
    }
    // Deletion asks first; a refusal changes nothing.
    if (!AskYesNo(QStringLiteral("确定要删除样式吗？"))) return false;
    try {
        m_store.deleteStyle(s.id);
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("删除出现错误！"));
        return false;
    }
    m_state = Browsing;
    reload();
    return true;
}

bool PrintStyleEditor::save() {
    if (!editing()) return false;
    const QString trimmed = name.trimmed();
    // The print window finds a style by its name: it must be there and unique.
    if (trimmed.isEmpty()) {
        ShowInfo(QStringLiteral("样式名称不能为空！"));
        return false;
    }
    // When changing, the style's own row is skipped, so keeping its name is allowed. The
    // comparison is exact and case-sensitive, against the list as last loaded.
    const int selfId = m_state == Changing ? m_rows.at(m_current).id : 0;
    for (const PrintStyle& s : m_rows) {
        if (s.id != selfId && s.name == trimmed) {
            ShowInfo(QStringLiteral("样式名称已存在！"));
            return false;
        }
    }
    // A count is only required when fixed rows are on; with them off any count, including 0, is
    // stored.
    if (fixedRows && fixedRowCount <= 0) {
        ShowInfo(QStringLiteral("固定行数必须大于0！"));
        return false;
    }
    try {
        PrintStyle s;
        s.category = m_category;
        s.name = trimmed;
        s.fixedRows = fixedRows;
        s.fixedRowCount = fixedRowCount;
        int id = 0;
        {
            Transaction t(m_db);
            // The system design is read inside the transaction for both branches; when adding
            // without newDesign it becomes the new style's design, which may be empty.
            const QByteArray system = m_store.systemDesign(m_category);
            if (m_state == Adding) {
                id = m_store.addStyle(s, newDesign.isEmpty() ? system : newDesign);
            } else {
                s.id = id = selfId;
                // Deleted on another workstation while it was being changed.
                const auto stored = m_store.style(id);
                // A missing row and an update that touches no row both count as deleted; returning
                // here leaves the block before commit().
                if (!stored || !m_store.updateStyle(s)) {
                    ShowInfo(QStringLiteral("该样式已被删除！"));
                    m_state = Browsing;
                    reload();
                    return false;
                }
                // A style that has a design of its own keeps it; only an empty one
                // starts from the system layout.
                if (!stored->hasDesign && !system.isEmpty()) m_store.saveDesign(id, system);
            }
            t.commit();
        }
        m_state = Browsing;
        // The list is re-read and the saved style made current by its id; for a new style that is
        // the id addStyle returned.
        m_rows = m_store.styles(m_category);
        m_current = m_rows.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).id == id) m_current = i;
        }
        loadBuffer();
        return true;
    } catch (const DbError&) {
        ShowInfo(QStringLiteral("保存出现错误！"));
        m_state = Browsing;
        reload();
        return false;
    }
}

void PrintStyleEditor::cancel() {
    if (!editing()) return;
    if (AskYesNo(QStringLiteral("确定要取消保存数据吗？"))) loadBuffer();
    m_state = Browsing;
    loadBuffer();
}

bool PrintStyleEditor::exit() {
    if (!editing()) return true;
    // Unsaved edits block closing unless the user confirms; confirming discards them by reloading
    // the buffer.
    if (!AskYesNo(QStringLiteral("数据未保存确定要退出吗？"))) return false;
    m_state = Browsing;
    loadBuffer();
    return true;
}

}  // namespace lanyi
