#include "data/datamodule.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

#include "data/rounding.h"
#include "data/serveradmin.h"
#include "data/session.h"

namespace lanyi {

TDM* DM = nullptr;

TDM::TDM(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

TDM::~TDM() {
    if (m_logExit && m_db) WriteLog(QStringLiteral("系统"), QStringLiteral("退出"));
}

bool TDM::ConnectAccountSet(ServerAdmin& admin, const QString& database) {
    try {
        m_db = admin.openDatabase(database);
        m_lastError.clear();
        return true;
    } catch (const DbError& e) {
        m_db.reset();
        m_lastError = e.message();
        return false;
    }
}

bool TDM::EnsureConnected(ServerAdmin& admin, const QString& database) {
    if (m_db) {
        try {
            m_db->scalar(QStringLiteral("SELECT 1"));
            return true;
        } catch (const DbError&) {
            // Ended from outside: open it again below.
        }
    }
    return ConnectAccountSet(admin, database);
}

Database& TDM::db() {
    if (!m_db) throw DbError(QStringLiteral("没有连接帐套数据库"));
    return *m_db;
}

void TDM::checkTableName(const QString& table) {
    // Table names are code constants; anything else must never reach the SQL text.
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}_]+$"));
    if (!re.match(table).hasMatch()) throw DbError(QStringLiteral("无效的表名：%1").arg(table));
}

// ---- Book state ----

bool TDM::GetCurrentPeriod(int& year, int& period) {
    auto r = db().row(QStringLiteral("SELECT COALESCE(当前年度,0), COALESCE(当前期间,0) FROM 企业信息表 ORDER BY ID"));
    if (!r) return false;
    year = r->value(0).toInt();
    period = r->value(1).toInt();
    return true;
}

bool TDM::IsCurrentPeriod(int year, int period) {
    int y = 0, p = 0;
    if (!GetCurrentPeriod(y, p)) return false;
    return y == year && p == period;
}

bool TDM::IsOnOrAfterPeriodStart(const QDate& date) {
    int y = 0, p = 0;
    GetCurrentPeriod(y, p);
    const QVariant start =
        db().scalar(QStringLiteral("SELECT 起始日期 FROM 帐套信息表 WHERE 年度 = ? AND 期间 = ?"), {y, p});
    const QDate s = toDate(start);
    if (!s.isValid()) return true;  // before go-live every date passes
    return s <= date;
}

bool TDM::IsQcOver() { return db().scalar(QStringLiteral("SELECT 期初 FROM 企业信息表 ORDER BY ID")).toInt() != 0; }

bool TDM::IsStocktaking() {
    return db().scalar(QStringLiteral("SELECT 盘点 FROM 企业信息表 ORDER BY ID")).toInt() != 0;
}

const QStringList& TDM::approvableBillTables() {
    static const QStringList t = {"入库单",     "出库单",     "盘点单",     "组装拆卸单", "调拨单", "采购收货单",
                                  "采购退货单", "销售出货单", "销售退货单", "付款单",     "收款单"};
    return t;
}

bool TDM::NoUnapprovedBills() {
    for (const QString& t : approvableBillTables()) {
        if (db().exists(QStringLiteral("SELECT 1 FROM %1 WHERE 审核 = 0 LIMIT 1").arg(t))) return false;
    }
    return true;
}

// ---- Parameters ----

bool TDM::AllowNegativeStock() {
    return db().scalar(QStringLiteral("SELECT 允许负库存 FROM 参数表 ORDER BY ID")).toInt() != 0;
}

bool TDM::AllowEditOutPrice() {
    return db().scalar(QStringLiteral("SELECT 允许修改出库价 FROM 参数表 ORDER BY ID")).toInt() != 0;
}

int TDM::Decimals() {
    const QVariant v = db().scalar(QStringLiteral("SELECT 小数点位数 FROM 参数表 ORDER BY ID"));
    return v.isValid() && !v.isNull() ? v.toInt() : 2;
}

double TDM::RoundTo(double value, int decimals) { return roundHalfAway(value, decimals); }

double TDM::RoundAmount(double value) { return roundHalfAway(value, Decimals()); }

RetailSettings TDM::GetRetailSettings() {
    RetailSettings s;
    auto r = db().row(QStringLiteral("SELECT * FROM view参数表 ORDER BY ID"));
    if (!r) return s;
    s.warehouseID = fieldInt(*r, "零售仓库ID");
    s.warehouseName = fieldText(*r, "零售仓库");
    s.accountID = fieldInt(*r, "零售帐户ID");
    s.accountName = fieldText(*r, "零售帐户");
    s.roundingLimit = fieldDouble(*r, "抹零限额");
    s.slipHeader = fieldText(*r, "小票头");
    s.slipFooter = fieldText(*r, "小票尾");
    return s;
}

QString TDM::GetCompanyName() {
    return db().scalar(QStringLiteral("SELECT 公司名称 FROM 企业信息表 ORDER BY ID")).toString();
}

// ---- Rights and users ----

bool TDM::HasRight(int roleID, const QString& moduleName) {
    if (roleID == 0) return false;
    if (roleID == 1) return true;
    return db().scalar(QStringLiteral("SELECT 有权限 FROM 权限表 WHERE 角色ID = ? AND 模块名称 = ? ORDER BY ID"),
                       {roleID, moduleName})
               .toInt() != 0;
}

int TDM::GetUserRole(int userID) {
    return db().scalar(QStringLiteral("SELECT 角色ID FROM 用户表 WHERE ID = ?"), {userID}).toInt();
}

// ---- Numbering ----

QString TDM::NewBillNo(const QString& table, const QString& prefix, const QDate& date, const QTime& now) {
    checkTableName(table);
    const QString day = date.toString(QStringLiteral("yyyyMMdd"));
    if (table == QStringLiteral("POS单")) {
        // Two tickets in the same second get a suffix. Parked tickets keep their
        // lines under their number while the header is away, so both tables count.
        const QString base = prefix + day + now.toString(QStringLiteral("HHmmss"));
        QString candidate = base;
        for (int k = 1;; ++k) {
            if (!db().exists(QStringLiteral("SELECT 1 FROM POS单 WHERE 单号 = ?"), {candidate}) &&
                !db().exists(QStringLiteral("SELECT 1 FROM POS单子表 WHERE 单号 = ?"), {candidate})) {
                return candidate;
            }
            candidate = base + QString::number(k).rightJustified(2, '0');
        }
    }
    const int count =
        db().scalar(QStringLiteral("SELECT COUNT(ID) FROM %1 WHERE 日期 = ?").arg(table), {sqlDate(date)}).toInt();
    // At least four digits; past 9,999 a day the sequence widens instead of wrapping.
    for (int k = 1;; ++k) {
        const QString candidate = prefix + day + QString::number(count + k).rightJustified(4, '0');
        if (!db().exists(QStringLiteral("SELECT 1 FROM %1 WHERE 单号 = ?").arg(table), {candidate})) return candidate;
    }
}

QString TDM::SaveWithNewBillNo(const QString& table, const QString& prefix, const QDate& date,
                               const std::function<void(const QString&)>& write, int attempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(db());
            // Workstations drawing numbers for the same table queue here until
            // the one ahead commits (SQLite's BEGIN IMMEDIATE already does this);
            // the retry below stays for writers that bypass the lock.
            if (db().isPostgres()) {
                db().exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {QStringLiteral("单号:") + table});
            }
            const QString no = NewBillNo(table, prefix, date);
            write(no);
            t.commit();
            return no;
        } catch (const DbError& e) {
            if (!e.isUniqueViolation() || attempt >= attempts) throw;
        }
    }
}

int TDM::GetNextSort(const QString& table) {
    checkTableName(table);
    return db().scalar(QStringLiteral("SELECT COALESCE(MAX(排序), 0) FROM %1").arg(table)).toInt() + 1;
}

// ---- Look-ups ----

std::optional<Found> TDM::findFirst(const QString& sql, const QVariantList& binds) {
    auto r = db().row(sql + QStringLiteral(" ORDER BY ID LIMIT 1"), binds);
    if (!r) return std::nullopt;
    return Found{r->value(0).toInt(), r->value(1).toString()};
}

std::optional<Found> TDM::FindWarehouse(const QString& text) {
    Database& d = db();
    return findFirst("SELECT ID, 仓库名称 FROM 仓库表 WHERE " + d.likeExpr("仓库名称"), {Database::containsPattern(text)});
}

std::optional<Found> TDM::FindDepartment(const QString& text) {
    Database& d = db();
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 部门名称 FROM 部门表 WHERE " + d.likeExpr("部门代码") + " OR " + d.likeExpr("部门名称"),
                     {p, p});
}

std::optional<Found> TDM::FindEmployee(const QString& text) {
    Database& d = db();
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 员工姓名 FROM 员工表 WHERE " + d.likeExpr("员工代码") + " OR " + d.likeExpr("员工姓名"),
                     {p, p});
}

std::optional<Found> TDM::FindPartner(const QString& text) {
    Database& d = db();
    const QString p = Database::containsPattern(text);
    return findFirst(
        "SELECT ID, 单位名称 FROM 往来单位表 WHERE " + d.likeExpr("单位代码") + " OR " + d.likeExpr("单位名称"), {p, p});
}

std::optional<Found> TDM::FindRole(const QString& text) {
    Database& d = db();
    const QString p = Database::containsPattern(text);
    return findFirst("SELECT ID, 角色名称 FROM 角色表 WHERE " + d.likeExpr("角色代码") + " OR " + d.likeExpr("角色名称"),
                     {p, p});
}

std::optional<Found> TDM::FindProductCategory(const QString& text) {
    Database& d = db();
    return findFirst("SELECT ID, 类别名称 FROM 货品类别表 WHERE " + d.likeExpr("类别名称"),
                     {Database::containsPattern(text)});
}

std::optional<Found> TDM::FindAccount(const QString& text) {
    Database& d = db();
    return findFirst("SELECT ID, 帐户名称 FROM 帐户表 WHERE 帐户代码 = ? OR " + d.likeExpr("帐户名称"),
                     {text, Database::containsPattern(text)});
}

std::optional<Found> TDM::FindCurrency(const QString& text) {
    return findFirst(QStringLiteral("SELECT ID, 货币名称 FROM 币种表 WHERE 货币代码 = ? OR 货币名称 = ? OR 货币符号 = ?"),
                     {text, text, text});
}

std::optional<ProductHit> TDM::FindProduct(const QString& text) {
    Database& d = db();
    const QString cols = QStringLiteral("SELECT ID, 货品编号, 货品名称, 类别, 单位 FROM view货品表 WHERE ");
    std::optional<QSqlRecord> r = d.row(cols + "货品编号 = ? ORDER BY ID LIMIT 1", {text});
    if (!r) r = d.row(cols + "条形码 = ? ORDER BY ID LIMIT 1", {text});
    if (!r) r = d.row(cols + d.likeExpr("货品名称") + " ORDER BY ID LIMIT 1", {Database::containsPattern(text)});
    if (!r) return std::nullopt;
    return ProductHit{fieldInt(*r, "ID"), fieldText(*r, "货品编号"), fieldText(*r, "货品名称"), fieldText(*r, "类别"),
                      fieldText(*r, "单位")};
}

// ---- Prices and stock ----

double TDM::firstPrice(const QString& column, int productID) {
    return db().scalar(QStringLiteral("SELECT COALESCE(%1, 0) FROM 货品表 WHERE ID = ?").arg(column), {productID}).toDouble();
}

double TDM::GetPurchasePrice(int productID) { return firstPrice(QStringLiteral("采购价"), productID); }
double TDM::GetWholesalePrice(int productID) { return firstPrice(QStringLiteral("批发价"), productID); }
double TDM::GetRetailPrice(int productID) { return firstPrice(QStringLiteral("零售价"), productID); }

StockFigure TDM::GetStock(int warehouseID, int productID) {
    auto r = db().row(QStringLiteral("SELECT 数量, 金额 FROM 当前库存表 WHERE 仓库ID = ? AND 货品ID = ?"),
                      {warehouseID, productID});
    if (!r) return {};
    return StockFigure{r->value(0).toDouble(), r->value(1).toDouble()};
}

double TDM::GetStockUnitCost(int productID, int warehouseID) {
    const StockFigure s = GetStock(warehouseID, productID);
    const int n = Decimals();
    // A quantity that rounds to zero at the account set's decimals is zero:
    // dividing by a remnant like 1e-12 would give an absurd cost.
    if (std::fabs(s.quantity) < 0.5 * std::pow(10.0, -n)) return 0;
    const double cost = roundHalfAway(s.amount / s.quantity, n);
    return cost < 0 ? 0 : cost;
}

QList<StocktakingLine> TDM::FillStocktakingLines(int warehouseID) {
    QList<StocktakingLine> out;
    const int n = Decimals();
    for (const QSqlRecord& r :
         db().rows(QStringLiteral("SELECT * FROM view当前库存表 WHERE 仓库ID = ? ORDER BY ID"), {warehouseID})) {
        StocktakingLine l;
        l.productID = fieldInt(r, "货品ID");
        l.number = fieldText(r, "货品编号");
        l.name = fieldText(r, "货品名称");
        l.unit = fieldText(r, "单位");
        l.bookQuantity = l.quantity = fieldDouble(r, "数量");
        l.bookAmount = l.amount = fieldDouble(r, "金额");
        l.price = l.quantity != 0 ? roundHalfAway(l.amount / l.quantity, n) : 0;
        out.append(l);
    }
    return out;
}

// ---- Code lists ----

QStringList TDM::LoadIOTypes(int direction) {
    QStringList out;
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT 出入库类型 FROM 出入库类型表 WHERE 出入库 = ? ORDER BY 排序, ID"),
                                         {direction == 1 ? QStringLiteral("入库") : QStringLiteral("出库")})) {
        out << r.value(0).toString();
    }
    return out;
}

QStringList TDM::GetSZTypes(int direction) {
    QStringList out;
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT 收支类型 FROM 收支类型表 WHERE 收支 = ? ORDER BY 排序, ID"),
                                         {direction == 1 ? QStringLiteral("收入") : QStringLiteral("支出")})) {
        out << r.value(0).toString();
    }
    return out;
}

// ---- Stock distribution layout ----

bool TDM::StockDistributionHasColumn(const QString& field) {
    return db().exists(QStringLiteral("SELECT 1 FROM 表格显示 WHERE 表名 = '库存分布状况表' AND 字段 = ?"), {field});
}

bool TDM::ClearStockDistributionColumns() {
    try {
        db().exec(QStringLiteral("DELETE FROM 表格显示 WHERE 表名 = '库存分布状况表'"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// ---- Audit log ----

void TDM::WriteLog(const QString& module, const QString& operation) {
    if (!m_db) return;
    try {
        m_db->exec(QStringLiteral("INSERT INTO 系统日志 (时间, 模块, 操作, 用户) VALUES (?, ?, ?, ?)"),
                   {sqlTimestamp(QDateTime::currentDateTime()), module, operation, CurrentUser.UserName});
    } catch (const DbError&) {
        // A failed log entry never stops the operation it records.
    }
}

}  // namespace lanyi
