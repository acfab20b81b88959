/*
 * Reads and changes the first row of 企业信息表 by ID, and keeps the list of approvable header tables.
 * Reads are plain or, on PostgreSQL, take a row lock that the caller's transaction holds until it
 * ends. Each Claim method is a conditional UPDATE whose row count tells the caller whether the
 * state it checked still held. The table list is filled by registration and read by
 * NoUnapprovedBills.
 */
#include "data/bookstate.h"

#include <QSqlRecord>

#include "data/database.h"
#include "data/identifiers.h"

namespace lanyi {

namespace {
QStringList& billTables() {
    static QStringList t;
    return t;
}
}  // namespace

void registerBillTable(const QString& headerTable) {
    requireSqlName(headerTable);
    // A duplicate registration is ignored. The name is checked here because NoUnapprovedBills puts
    // it straight into SQL text.
    if (!billTables().contains(headerTable)) billTables() << headerTable;
}

void unregisterBillTable(const QString& headerTable) {
    billTables().removeAll(headerTable);
}

const QStringList& approvableBillTables() {
    return billTables();
}

namespace {

// The state columns from the first four values of a row.
BookStateRow stateOf(const QSqlRecord& r) {
    // Callers must select year, period, 期初 and 盘点 as the first four columns, in that order; any
    // nonzero flag reads as true.
    BookStateRow s;
    s.year = r.value(0).toInt();
    s.period = r.value(1).toInt();
    s.live = r.value(2).toInt() != 0;
    s.counting = r.value(3).toInt() != 0;
    return s;
}

const char* const kStateColumns = "SELECT 当前年度, 当前期间, 期初, 盘点 FROM 企业信息表 ORDER BY ID LIMIT 1";

}  // namespace

BookStateRow BookState::Read() {
    const auto r = m_db.row(QString::fromUtf8(kStateColumns));
    // With no state row the result is the default: year and period 0, not live, not counting.
    return r ? stateOf(*r) : BookStateRow{};
}

BookStateRow BookState::HoldForPosting(Parameters& params) {
    const QString sql =
        QStringLiteral(
            "SELECT e.当前年度, e.当前期间, e.期初, e.盘点, p.允许负库存, p.允许修改出库价, p.小数点位数 "
            "FROM 企业信息表 e CROSS JOIN 参数表 p ORDER BY e.ID, p.ID LIMIT 1") +
        (m_db.isPostgres() ? QStringLiteral(" FOR SHARE OF e") : QString());
    // One row from the first 企业信息表 row crossed with the first 参数表 row. FOR SHARE OF e locks only
    // the state row, not the parameters.
    const auto rows = m_db.runRows(sql);
    if (rows.isEmpty()) return {};
    const QSqlRecord& r = rows[0];
    params.allowNegativeStock = r.value(4).toInt() != 0;
    params.allowEditOutPrice = r.value(5).toInt() != 0;
    // A null 小数点位数 leaves the caller's decimals as they were, while both flags are always
    // overwritten.
    if (!r.value(6).isNull()) params.decimals = r.value(6).toInt();
    return stateOf(r);
}

BookStateRow BookState::HoldForChange() {
    const QString sql =
        QString::fromUtf8(kStateColumns) + (m_db.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString());
    const auto r = m_db.row(sql);
    return r ? stateOf(*r) : BookStateRow{};
}

void BookState::HoldShared() {
    if (m_db.isPostgres())
        m_db.exec(QStringLiteral("SELECT 期初 FROM 企业信息表 ORDER BY ID LIMIT 1 FOR SHARE"));
}

bool BookState::GetCurrentPeriod(int& year, int& period) {
    auto r = m_db.row(QStringLiteral(
        "SELECT COALESCE(当前年度,0), COALESCE(当前期间,0) FROM 企业信息表 ORDER BY ID LIMIT 1"));
    // With no row the outputs are left untouched. Null year or period read as 0.
    if (!r) return false;
    year = r->value(0).toInt();
    period = r->value(1).toInt();
    return true;
}

bool BookState::IsCurrentPeriod(int year, int period) {
    int y = 0, p = 0;
    if (!GetCurrentPeriod(y, p)) return false;
    return y == year && p == period;
}

bool BookState::IsOnOrAfterPeriodStart(const QDate& date) {
    int y = 0, p = 0;
    // The result is ignored: with no state row, y and p stay 0 and the start date is looked up for
    // year 0, period 0.
    GetCurrentPeriod(y, p);
    const QVariant start =
        m_db.scalar(QStringLiteral("SELECT 起始日期 FROM 帐套信息表 WHERE 年度 = ? AND 期间 = ?"), {y, p});
    const QDate s = toDate(start);
    if (!s.isValid()) return true;  // before go-live every date passes
    return s <= date;
}

bool BookState::IsQcOver() {
    return m_db.scalar(QStringLiteral("SELECT 期初 FROM 企业信息表 ORDER BY ID LIMIT 1")).toInt() != 0;
}

bool BookState::IsStocktaking() {
    return m_db.scalar(QStringLiteral("SELECT 盘点 FROM 企业信息表 ORDER BY ID LIMIT 1")).toInt() != 0;
}

bool BookState::NoUnapprovedBills() {
    for (const QString& t : approvableBillTables()) {
        // One unapproved header in any registered table ends the search with false; no tables
        // registered gives true.
        if (m_db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE 审核 = 0 LIMIT 1").arg(t))) return false;
    }
    return true;
}

bool BookState::ClaimGoLive(int year, int period) {
    // Besides marking go-live it sets the period and clears 盘点 in the same statement. A row
    // already live matches nothing and gives false.
    return m_db.execute(
               QStringLiteral(
                   "UPDATE 企业信息表 SET 期初 = 1, 当前年度 = ?, 当前期间 = ?, 盘点 = 0 WHERE 期初 = 0"),
               {year, period}) == 1;
}

bool BookState::ClaimGoLiveCancel() {
    return m_db.execute(QStringLiteral(
               "UPDATE 企业信息表 SET 期初 = 0, 当前年度 = 0, 当前期间 = 0, 盘点 = 0 WHERE 期初 = 1")) == 1;
}

// Moves only from the exact old period the caller saw, and only while live and not counting.
bool BookState::ClaimMonthEnd(int year, int period, int newYear, int newPeriod) {
    return m_db.execute(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = ?, 当前期间 = ? "
                                       "WHERE 当前年度 = ? AND 当前期间 = ? AND 期初 = 1 AND 盘点 = 0"),
                        {newYear, newPeriod, year, period}) == 1;
}

bool BookState::ClaimReopen(int year, int period) {
    return m_db.execute(QStringLiteral("UPDATE 企业信息表 SET 盘点 = 0 "
                                       "WHERE 当前年度 = ? AND 当前期间 = ? AND 期初 = 1 AND 盘点 = 0"),
                        {year, period}) == 1;
}

bool BookState::ClaimStocktakingStart() {
    // Only from "live, not counting": a second start, or one racing a
    // cancelled go-live, changes nothing.
    return m_db.run(QStringLiteral("UPDATE 企业信息表 SET 盘点 = 1 WHERE COALESCE(期初, 0) = 1 "
                                   "AND COALESCE(盘点, 0) = 0"))
               .numRowsAffected() != 0;
}

// Unlike the go-live and month-end claims, any nonzero row count counts as success.
bool BookState::ClaimStocktakingEnd() {
    return m_db.run(QStringLiteral("UPDATE 企业信息表 SET 盘点 = 0 WHERE COALESCE(盘点, 0) = 1"))
               .numRowsAffected() != 0;
}

// Unconditional: it updates every row of 企业信息表 with no check of the state the caller saw.
void BookState::SetCurrentPeriod(int year, int period) {
    m_db.exec(QStringLiteral("UPDATE 企业信息表 SET 当前年度 = ?, 当前期间 = ?"), {year, period});
}

void BookState::Reset() {
    // Also unconditional and over every row: it returns the state to before go-live.
    m_db.exec(QStringLiteral("UPDATE 企业信息表 SET 当前期间 = 0, 当前年度 = 0, 期初 = 0, 盘点 = 0"));
}

}  // namespace lanyi
