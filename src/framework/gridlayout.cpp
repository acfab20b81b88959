/*
 * Keeps a grid's column captions and visibility, its column widths, and picker window geometry in
 * database tables. GridColumnStore seeds its rows the first time a grid name is seen and
 * afterwards filters the stored rows against the grid's fields. GridWidthStore keeps the widths as
 * one pipe-terminated string together with the column count. Both saves that can be lost (widths
 * and placement) try an UPDATE, INSERT only when it changed no row, and drop any DbError.
 */
#include "framework/gridlayout.h"

#include "data/database.h"
#include "data/refusal.h"

namespace lanyi {

QList<StoredColumn> GridColumnStore::load() {
    QList<StoredColumn> out;
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral("SELECT ID, 字段, 显示名称, 显示 FROM 表格显示 WHERE 表名 = ? ORDER BY ID"),
                   {m_name})) {
        out << StoredColumn{fieldInt(r, "ID"), fieldText(r, "字段"), fieldText(r, "显示名称"),
                            fieldInt(r, "显示") != 0};
    }
    return out;
}

QList<ListColumn> GridColumnStore::layoutFor(const QList<ListColumn>& fields) {
    QList<StoredColumn> stored = load();
    // First use of this grid name: one row per field is written in a single transaction, then read
    // back so that every row carries its database ID.
    if (stored.isEmpty()) {
        Transaction t(m_db);
        for (const ListColumn& f : fields) {
            // The ID field, in any letter case, is stored as "ID" with the caption "序号"; every
            // other field keeps its caption and visibility as passed in.
            const bool isID = f.field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0;
            const QString caption = isID ? QStringLiteral("序号") : f.caption;
            m_db.exec(QStringLiteral("INSERT INTO 表格显示 (表名, 字段, 显示名称, 显示) VALUES (?, ?, ?, ?)"),
                      {m_name, isID ? QStringLiteral("ID") : f.field, caption, f.visible ? 1 : 0});
        }
        t.commit();
        stored = load();
    }
    QList<ListColumn> out;
    // The result follows the stored order, and field names compare case-insensitively. Stored
    // fields the grid lacks are dropped, and grid fields with no stored row are left out too,
    // because seeding happens only on an empty table: stored A, B, C against fields B, C, D gives
    // B, C.
    for (const StoredColumn& s : stored) {
        bool known = false;
        for (const ListColumn& f : fields)
            known = known || f.field.compare(s.field, Qt::CaseInsensitive) == 0;
        if (known) out << ListColumn{s.field, s.caption, s.visible};
    }
    return out;
}

void GridColumnStore::change(int rowID, const QString& caption, bool visible) {
    // A rowID that belongs to another grid yields an empty field; it passes the ID check, and the
    // UPDATE then changes nothing because it also filters on 表名.
    const QString field =
        m_db.scalar(QStringLiteral("SELECT 字段 FROM 表格显示 WHERE ID = ? AND 表名 = ?"), {rowID, m_name})
            .toString();
    if (field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0)
        throw Refusal(QStringLiteral("系统字段不允许修改！"));
    // A caption of only spaces is refused, but an accepted caption is stored untrimmed.
    if (caption.trimmed().isEmpty()) throw Refusal(QStringLiteral("显示名称不能为空！"));
    m_db.exec(QStringLiteral("UPDATE 表格显示 SET 显示名称 = ?, 显示 = ? WHERE ID = ? AND 表名 = ?"),
              {caption, visible ? 1 : 0, rowID, m_name});
}

QString GridWidthStore::encode(const QList<int>& widths) {
    QString s;
    // Every width is followed by "|": {30, 120, 80} gives "30|120|80|", and an empty list gives
    // "".
    for (int w : widths) s += QString::number(w) + '|';
    return s;
}

std::optional<QList<int>> GridWidthStore::load(int columnCount) {
    const auto r =
        m_db.row(QStringLiteral("SELECT 列数, 列宽 FROM 表格宽度 WHERE 名称 = ? ORDER BY ID"), {m_name});
    // The first row by ID is used. A missing row, or one stored for a different column count,
    // leaves the grid's own widths.
    if (!r || fieldInt(*r, "列数") != columnCount) return std::nullopt;
    QStringList pieces = fieldText(*r, "列宽").split('|');
    // "30|120|" splits into "30", "120" and "", so dropping the last piece leaves only the
    // numbers.
    pieces.removeLast();  // the text after the last "|"
    if (pieces.size() < columnCount) return std::nullopt;
    QList<int> out;
    for (int i = 0; i < columnCount; ++i) {
        bool ok = false;
        const int w = pieces[i].trimmed().toInt(&ok);
        // A single non-numeric or negative piece rejects the whole set, not just that column.
        if (!ok || w < 0) return std::nullopt;
        out << w;
    }
    return out;
}

void GridWidthStore::save(const QList<int>& widths) {
    // A DbError from either statement is dropped, and the widths are simply not kept.
    try {
        const QString text = encode(widths);
        if (text.size() > 4000) return;  // wider than the column holds: keep the old layout
        if (m_db.execute(QStringLiteral("UPDATE 表格宽度 SET 列数 = ?, 列宽 = ? WHERE 名称 = ?"),
                         {int(widths.size()), text, m_name}) == 0) {
            m_db.exec(QStringLiteral("INSERT INTO 表格宽度 (名称, 列数, 列宽) VALUES (?, ?, ?)"),
                      {m_name, int(widths.size()), text});
        }
    } catch (const DbError&) {
    }
}

std::optional<QRect> FormPlacementStore::load(const QString& formName) {
    // left and top go through quoteName because both are SQL keywords; the form name is matched
    // case-insensitively.
    const QString sql =
        QStringLiteral(
            "SELECT %1, %2, width, height FROM FormInfo WHERE LOWER(formname) = LOWER(?) ORDER BY ID")
            .arg(m_db.quoteName("left"), m_db.quoteName("top"));
    const auto r = m_db.row(sql, {formName});
    if (!r) return std::nullopt;
    const QRect rect(r->value(0).toInt(), r->value(1).toInt(), r->value(2).toInt(), r->value(3).toInt());
    // A stored zero or negative size counts as no placement.
    if (rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    return rect;
}

void FormPlacementStore::save(const QString& formName, const QRect& g) {
    try {
        const QString upd =
            QStringLiteral(
                "UPDATE FormInfo SET %1 = ?, %2 = ?, width = ?, height = ? WHERE LOWER(formname) = LOWER(?)")
                .arg(m_db.quoteName("left"), m_db.quoteName("top"));
        // Update first; only when no row matches the form name is a new row inserted.
        if (m_db.execute(upd, {g.x(), g.y(), g.width(), g.height(), formName}) == 0) {
            const QString ins =
                QStringLiteral(
                    "INSERT INTO FormInfo (formname, %1, %2, width, height) VALUES (?, ?, ?, ?, ?)")
                    .arg(m_db.quoteName("left"), m_db.quoteName("top"));
            m_db.exec(ins, {formName, g.x(), g.y(), g.width(), g.height()});
        }
    } catch (const DbError&) {
    }
}

}  // namespace lanyi
