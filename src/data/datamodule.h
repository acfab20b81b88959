#pragma once
// The data module: the connection to the open account set and the small
// operations every window uses (book state, parameters, rights, numbering,
// look-ups, prices, stock, rounding, audit log).

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>

#include "data/database.h"

namespace lanyi {

class ServerAdmin;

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

struct StockFigure {
    double quantity = 0;
    double amount = 0;
};

struct RetailSettings {
    int warehouseID = 0;
    QString warehouseName;
    int accountID = 0;
    QString accountName;
    double roundingLimit = 0;
    QString slipHeader;
    QString slipFooter;
};

struct StocktakingLine {
    int productID = 0;
    QString number;
    QString name;
    QString unit;
    double bookQuantity = 0;
    double bookAmount = 0;
    double quantity = 0;
    double amount = 0;
    double price = 0;
};

class TDM {
public:
    TDM() = default;
    explicit TDM(std::unique_ptr<Database> db);
    // Writes "退出" when a session was started (see setLogExit).
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Opens the account set's database; false (and the engine's message in
    // lastError) when it cannot be opened.
    bool ConnectAccountSet(ServerAdmin& admin, const QString& database);
    QString lastError() const { return m_lastError; }
    // Opens the connection again when something outside has ended it (a
    // restore ends every session of its database); true when it works.
    bool EnsureConnected(ServerAdmin& admin, const QString& database);
    bool connected() const { return bool(m_db); }
    Database& db();
    void setLogExit(bool on) { m_logExit = on; }

    // Book state
    bool GetCurrentPeriod(int& year, int& period);
    bool IsCurrentPeriod(int year, int period);
    bool IsOnOrAfterPeriodStart(const QDate& date);
    bool IsQcOver();
    bool IsStocktaking();
    bool NoUnapprovedBills();
    static const QStringList& approvableBillTables();

    // Parameters
    bool AllowNegativeStock();
    bool AllowEditOutPrice();
    int Decimals();
    // Rounded to the decimals parameter as it stands now.
    double RoundAmount(double value);
    static double RoundTo(double value, int decimals);
    RetailSettings GetRetailSettings();
    QString GetCompanyName();

    // Rights and users
    bool HasRight(int roleID, const QString& moduleName);
    int GetUserRole(int userID);

    // Numbering and ordering. NewBillNo only proposes a number; a new document
    // is saved through SaveWithNewBillNo, which draws the number inside the
    // save transaction and draws again when another workstation took it.
    QString NewBillNo(const QString& table, const QString& prefix, const QDate& date,
                      const QTime& now = QTime::currentTime());
    QString SaveWithNewBillNo(const QString& table, const QString& prefix, const QDate& date,
                              const std::function<void(const QString& billNo)>& write, int attempts = 8);
    int GetNextSort(const QString& table);

    // Look-ups: first match, or nothing.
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

    // Prices and stock
    double GetPurchasePrice(int productID);
    double GetWholesalePrice(int productID);
    double GetRetailPrice(int productID);
    StockFigure GetStock(int warehouseID, int productID);
    double GetStockUnitCost(int productID, int warehouseID);
    QList<StocktakingLine> FillStocktakingLines(int warehouseID);

    // Code lists
    QStringList LoadIOTypes(int direction);
    QStringList GetSZTypes(int direction);

    // Stock distribution layout
    bool StockDistributionHasColumn(const QString& field);
    bool ClearStockDistributionColumns();

    // Audit log; a failure to write is ignored.
    void WriteLog(const QString& module, const QString& operation);

private:
    std::optional<Found> findFirst(const QString& sql, const QVariantList& binds);
    double firstPrice(const QString& column, int productID);
    static void checkTableName(const QString& table);

    std::unique_ptr<Database> m_db;
    QString m_lastError;
    bool m_logExit = false;
};

// The one data module of the program.
extern TDM* DM;

}  // namespace lanyi
