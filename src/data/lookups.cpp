/*
 * Resolves a typed text to a master-data record by trying up to three SELECTs in order of
 * preference, each cut to the lowest ID, and returns the first row found. findCodeOrName builds
 * one SELECT per table from its columns and an optional row condition, then hands each step to
 * findFirst. Currency and product build their own queries, and existingIDs checks which IDs of a
 * list a table still holds.
 */
#include "data/lookups.h"

#include "data/database.h"
#include "data/identifiers.h"
#include "data/textlimits.h"

namespace lanyi {

namespace {

// "lower(<column>) = lower(?)": the exact match that ignores case, answered
// by an index on lower(<column>) where the schema has one.
QString sameText(const QString& column) {
    return QStringLiteral("lower(%1) = lower(?)").arg(column);
}

}  // namespace

std::optional<Found> Lookups::findFirst(const QString& sql, const QVariantList& binds) {
    // The order is appended here so that every caller's tie goes to the oldest record. The
    // caller's SQL must end with its WHERE condition and select ID and then the name, which are
    // read as columns 0 and 1.
    auto r = m_db.row(sql + QStringLiteral(" ORDER BY ID LIMIT 1"), binds);
    if (!r) return std::nullopt;
    return Found{r->value(0).toInt(), r->value(1).toString()};
}

std::optional<Found> Lookups::findCodeOrName(const QString& table, const QString& codeColumn,
                                             const QString& nameColumn, const QString& text,
                                             const QString& field, const QString& rows) {
    requireLookupText(table, {codeColumn, nameColumn}, text, field);
    // The caller's row condition is joined with AND ahead of each match condition, so it holds in
    // every step. When it is empty, WHERE is followed directly by the match.
    const QString select = QStringLiteral("SELECT ID, %1 FROM %2 WHERE ").arg(nameColumn, table) +
                           (rows.isEmpty() ? QString() : rows + QStringLiteral(" AND "));
    // An exact code, then an exact name, then the first code or name containing the text.
    if (!codeColumn.isEmpty()) {
        // A table without a code column, passed as an empty string, skips this step, and the
        // partial step below searches only the name.
        if (auto f = findFirst(select + sameText(codeColumn), {text})) return f;
    }
    if (auto f = findFirst(select + sameText(nameColumn), {text})) return f;
    const QString p = Database::containsPattern(text);
    // The partial step binds the same pattern once per LIKE expression: one bind for the name
    // alone, two when code and name are both searched.
    if (codeColumn.isEmpty()) return findFirst(select + m_db.likeExpr(nameColumn), {p});
    return findFirst(select + "(" + m_db.likeExpr(codeColumn) + " OR " + m_db.likeExpr(nameColumn) + ")",
                     {p, p});
}

std::optional<Found> Lookups::FindWarehouse(const QString& text) {
    return findCodeOrName("仓库表", {}, "仓库名称", text, QStringLiteral("仓库"));
}

std::optional<Found> Lookups::FindDepartment(const QString& text) {
    return findCodeOrName("部门表", "部门代码", "部门名称", text, QStringLiteral("部门"));
}

std::optional<Found> Lookups::FindEmployee(const QString& text) {
    return findCodeOrName("员工表", "员工代码", "员工姓名", text, QStringLiteral("员工"));
}

std::optional<Found> Lookups::FindPartner(const QString& text) {
    return findCodeOrName("往来单位表", "单位代码", "单位名称", text, QStringLiteral("往来单位"));
}

std::optional<Found> Lookups::FindTradingPartner(const QString& text) {
    return findCodeOrName("往来单位表", "单位代码", "单位名称", text, QStringLiteral("往来单位"),
                          QStringLiteral("ID <> 0"));
}

std::optional<Found> Lookups::FindRole(const QString& text) {
    return findCodeOrName("角色表", "角色代码", "角色名称", text, QStringLiteral("角色"));
}

std::optional<Found> Lookups::FindProductCategory(const QString& text) {
    return findCodeOrName("货品类别表", {}, "类别名称", text, QStringLiteral("货品类别"));
}

std::optional<Found> Lookups::FindAccount(const QString& text) {
    return findCodeOrName("帐户表", "帐户代码", "帐户名称", text, QStringLiteral("帐户"));
}

std::optional<Found> Lookups::FindCurrency(const QString& text) {
    requireLookupText("币种表", {"货币代码", "货币名称", "货币符号"}, text, QStringLiteral("币种"));
    // Currency has no partial step. An exact code, name or symbol is matched in a single
    // statement, so the lowest ID among all three kinds of match wins, not a code before a name.
    return findFirst(QStringLiteral("SELECT ID, 货币名称 FROM 币种表 WHERE ") + sameText("货币代码") +
                         " OR " + sameText("货币名称") + " OR " + sameText("货币符号"),
                     {text, text, text});
}

std::optional<ProductHit> Lookups::FindProduct(const QString& text) {
    requireLookupText("货品表", {"货品编号", "条形码", "货品名称"}, text, QStringLiteral("货品"));
    const QString cols = QStringLiteral("SELECT ID, 货品编号, 货品名称, 类别, 单位 FROM view货品表 WHERE ");
    // Each step runs only when the one before found no row. Each carries its own ORDER BY ID LIMIT
    // 1, because findFirst reads only two columns.
    std::optional<QSqlRecord> r = m_db.row(cols + sameText("货品编号") + " ORDER BY ID LIMIT 1", {text});
    if (!r) r = m_db.row(cols + sameText("条形码") + " ORDER BY ID LIMIT 1", {text});
    if (!r)
        r = m_db.row(cols + m_db.likeExpr("货品名称") + " ORDER BY ID LIMIT 1",
                     {Database::containsPattern(text)});
    if (!r) return std::nullopt;
    return ProductHit{fieldInt(*r, "ID"), fieldText(*r, "货品编号"), fieldText(*r, "货品名称"),
                      fieldText(*r, "类别"), fieldText(*r, "单位")};
}

// The look-up is by ID, so no requireLookupText check applies. An ID that no row has gives
// nullopt.
std::optional<ProductHit> Lookups::ProductByID(int id) {
    const std::optional<QSqlRecord> r = m_db.row(
        QStringLiteral("SELECT ID, 货品编号, 货品名称, 类别, 单位 FROM view货品表 WHERE ID = ?"), {id});
    if (!r) return std::nullopt;
    return ProductHit{fieldInt(*r, "ID"), fieldText(*r, "货品编号"), fieldText(*r, "货品名称"),
                      fieldText(*r, "类别"), fieldText(*r, "单位")};
}

QSet<int> Lookups::existingIDs(const QString& table, const QList<int>& ids) {
    requireSqlName(table);
    // Duplicates in ids collapse here, so each ID is bound only once.
    QSet<int> wanted(ids.cbegin(), ids.cend());
    QSet<int> found;
    // An empty list returns before any SQL is built, so no IN list without placeholders is ever
    // sent.
    if (wanted.isEmpty()) return found;
    QStringList marks;
    QVariantList binds;
    // There is one placeholder per distinct ID, added in the set's iteration order and matched one
    // to one by binds.
    for (int id : wanted) {
        marks << QStringLiteral("?");
        binds << id;
    }
    // PostgreSQL: held until the caller's transaction ends, so that a delete on
    // another workstation (which locks the row first) waits for what is being
    // written with it and then sees it.
    for (const QSqlRecord& r :
         m_db.rows(QStringLiteral("SELECT ID FROM %1 WHERE ID IN (%2)%3")
                       .arg(table, marks.join(QStringLiteral(", ")),
                            m_db.isPostgres() ? QStringLiteral(" FOR SHARE") : QString()),
                   binds))
        found.insert(r.value(0).toInt());
    // An ID the table no longer holds is simply absent from the returned set.
    return found;
}

}  // namespace lanyi
