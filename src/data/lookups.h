#pragma once
// Look-ups behind the pickers and look-up boxes: the record a typed text
// names, or nothing. An exact code or name (case ignored) wins over a
// partial match; among equals the oldest record wins.

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace lanyi {

// What a header field holds and how a typed text is resolved.
enum class FieldKind {
    Warehouse,   // 仓库表 by name
    Department,  // 部门表
    Partner,     // 往来单位表
    Employee,    // 员工表
    Account,     // 帐户表
    Product,     // 货品表 by number, bar code or name
    Text,        // free text (业务类型 and the like)
    Number       // a figure, stored rounded; its message when the text is not a number
};

class Database;

struct Found {
    int id = 0;
    QString name;
};

struct ProductHit {
    int id = 0;
    QString number;
    QString name;
    QString category;
    QString unit;
};

// A text longer than the columns it is looked up in hold is refused
// (Refusal, requireLookupText) rather than looked up.
class Lookups {
public:
    explicit Lookups(Database& db) : m_db(db) {}

    std::optional<Found> FindWarehouse(const QString& text);
    std::optional<Found> FindDepartment(const QString& text);
    std::optional<Found> FindEmployee(const QString& text);
    std::optional<Found> FindPartner(const QString& text);
    // A partner a purchase, sales or money document can name: never the
    // reserved retail customer (ID 0), which such documents read as "none".
    std::optional<Found> FindTradingPartner(const QString& text);
    std::optional<Found> FindRole(const QString& text);
    std::optional<Found> FindProductCategory(const QString& text);
    std::optional<Found> FindAccount(const QString& text);
    std::optional<Found> FindCurrency(const QString& text);
    // An exact 货品编号 first, then an exact 条形码 (case ignored in both), then a
    // name containing the text.
    std::optional<ProductHit> FindProduct(const QString& text);
    // The product of an ID (a loaded document shows its number and unit).
    std::optional<ProductHit> ProductByID(int id);
    // Which of `ids` a master-data table still holds (another workstation may
    // have deleted a record an open window shows), in one statement.
    QSet<int> existingIDs(const QString& table, const QList<int>& ids);

private:
    std::optional<Found> findFirst(const QString& sql, const QVariantList& binds);
    // `field`: what refusals call the record; `rows`: a condition of the
    // table's own that every match must meet too.
    std::optional<Found> findCodeOrName(const QString& table, const QString& codeColumn,
                                        const QString& nameColumn, const QString& text, const QString& field,
                                        const QString& rows = {});
    Database& m_db;
};

}  // namespace lanyi
