#include "data/lookups.h"

#include "data/database.h"

namespace lanyi {

std::optional<Found> Lookups::findFirst(const QString& sql, const QVariantList& binds) {
    auto r = m_db.row(sql + QStringLiteral(" ORDER BY ID LIMIT 1"), binds);
    if (!r) return std::nullopt;
    return Found{r->value(0).toInt(), r->value(1).toString()};
}

std::optional<Found> Lookups::FindWarehouse(const QString& text) {
    return findFirst("SELECT ID, 仓库名称 FROM 仓库表 WHERE " + m_db.likeExpr("仓库名称"),
                     {Database::containsPattern(text)});
}

std::optional<Found> Lookups::FindDepartment(const QString& text) {
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 部门名称 FROM 部门表 WHERE " + m_db.likeExpr("部门代码") + " OR " +
                         m_db.likeExpr("部门名称"),
                     {p, p});
}

std::optional<Found> Lookups::FindEmployee(const QString& text) {
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 员工姓名 FROM 员工表 WHERE " + m_db.likeExpr("员工代码") + " OR " +
                         m_db.likeExpr("员工姓名"),
                     {p, p});
}

std::optional<Found> Lookups::FindPartner(const QString& text) {
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 单位名称 FROM 往来单位表 WHERE " + m_db.likeExpr("单位代码") + " OR " +
                         m_db.likeExpr("单位名称"),
                     {p, p});
}

std::optional<Found> Lookups::FindRole(const QString& text) {
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 角色名称 FROM 角色表 WHERE " + m_db.likeExpr("角色代码") + " OR " +
                         m_db.likeExpr("角色名称"),
                     {p, p});
}

std::optional<Found> Lookups::FindProductCategory(const QString& text) {
    return findFirst("SELECT ID, 类别名称 FROM 货品类别表 WHERE " + m_db.likeExpr("类别名称"),
                     {Database::containsPattern(text)});
}

std::optional<Found> Lookups::FindAccount(const QString& text) {
    return findFirst("SELECT ID, 帐户名称 FROM 帐户表 WHERE 帐户代码 = ? OR " + m_db.likeExpr("帐户名称"),
                     {text, Database::containsPattern(text)});
}

std::optional<Found> Lookups::FindCurrency(const QString& text) {
    return findFirst(
        QStringLiteral("SELECT ID, 货币名称 FROM 币种表 WHERE 货币代码 = ? OR 货币名称 = ? OR 货币符号 = ?"),
        {text, text, text});
}

std::optional<ProductHit> Lookups::FindProduct(const QString& text) {
    const QString cols = QStringLiteral("SELECT ID, 货品编号, 货品名称, 类别, 单位 FROM view货品表 WHERE ");
    std::optional<QSqlRecord> r = m_db.row(cols + "货品编号 = ? ORDER BY ID LIMIT 1", {text});
    if (!r) r = m_db.row(cols + "条形码 = ? ORDER BY ID LIMIT 1", {text});
    if (!r)
        r = m_db.row(cols + m_db.likeExpr("货品名称") + " ORDER BY ID LIMIT 1",
                     {Database::containsPattern(text)});
    if (!r) return std::nullopt;
    return ProductHit{fieldInt(*r, "ID"), fieldText(*r, "货品编号"), fieldText(*r, "货品名称"),
                      fieldText(*r, "类别"), fieldText(*r, "单位")};
}

}  // namespace lanyi
