#pragma once
// Look-ups behind the pickers and look-up boxes: the first match of a typed
// text, or nothing.

#include <QString>
#include <optional>

namespace lanyi {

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

class Lookups {
public:
    explicit Lookups(Database& db) : m_db(db) {}

    std::optional<Found> FindWarehouse(const QString& text);
    std::optional<Found> FindDepartment(const QString& text);
    std::optional<Found> FindEmployee(const QString& text);
    std::optional<Found> FindPartner(const QString& text);
    std::optional<Found> FindRole(const QString& text);
    std::optional<Found> FindProductCategory(const QString& text);
    std::optional<Found> FindAccount(const QString& text);
    std::optional<Found> FindCurrency(const QString& text);
    // An exact 货品编号 first, then an exact 条形码, then a name containing the text.
    std::optional<ProductHit> FindProduct(const QString& text);

private:
    std::optional<Found> findFirst(const QString& sql, const QVariantList& binds);
    Database& m_db;
};

}  // namespace lanyi
