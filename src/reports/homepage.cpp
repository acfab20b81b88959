/*
 * Reads the home page's blocks from the database. Each block pairs a builder that returns its SQL
 * with binds and a reader that runs that statement through the session's database and reads the
 * columns by position, so a changed SELECT list needs its reader changed too. The waiting block's
 * builder and reader both call waitingLists, whose index is the key k the union returns. m_today
 * fixes every date range.
 */
#include "reports/homepage.h"

#include <QSqlRecord>

#include "data/database.h"
#include "data/session.h"
#include "documents/documenttype.h"
#include "reports/documentlists.h"

namespace lanyi {

namespace {

// Asked of the sales figures as the trade documents ask it.
const QString kProfitRight = QStringLiteral("毛利查看");

// Sales documents and counter tickets with their returns, as the sales reports read them.
const char* const kSalesRows = "IOFlag IN (7, 8, 9, 10)";
// Spliced as text into the SUM expressions of the sales and chart statements.
const char* const kTakings = "销售金额 - 退货金额";
// Summed only for a holder of the profit right; otherwise a literal 0 takes its place.
const char* const kProfit = "销售金额 + 入库金额 - 退货金额 - 出库金额";

// The lists the waiting block names, with their types, in list order.
QList<const DocumentListDef*> waitingLists(const Session& session) {
    QList<const DocumentListDef*> out;
    for (const DocumentListDef& d : documentListDefs()) {
        const DocumentType* t = DocumentTypes::find(d.typeName);
        if (t && session.hasRight(t->module)) out << &d;
    }
    return out;
}

}  // namespace

// Sales and chart share one report's right, and receivables and payables share another. The
// waiting block has none here, since waitingLists checks each type's module.
QString homeBlockRight(HomeBlock block) {
    switch (block) {
        case HomeBlock::Sales:
        case HomeBlock::Chart:
            return QStringLiteral("商品销售汇总表");
        case HomeBlock::Shortage:
            return QStringLiteral("短缺物资表");
        case HomeBlock::Receivables:
        case HomeBlock::Payables:
            return QStringLiteral("应收应付款");
        case HomeBlock::Waiting:
            break;
    }
    return {};
}

// 首页 is needed for every block. The waiting block shows only when at least one list survives the
// type rights.
bool mayShowHomeBlock(const Session& session, HomeBlock block) {
    if (!session.hasRight(kHomeRight)) return false;
    if (block == HomeBlock::Waiting) return !waitingLists(session).isEmpty();
    return session.hasRight(homeBlockRight(block));
}

// Without the profit right the profit columns sum a literal 0, so all six columns keep their
// positions. The binds are today three times for the CASE tests, then the first of the month and
// today for the range. On the 17th, days 1 to 17 feed the month figures and day 17 alone the today
// ones. Only flags 7 and 9 add to the counts.
HomeStatement HomePage::salesStatement() const {
    const bool profit = m_session.hasRight(kProfitRight);
    const QString t = QString::fromUtf8(kTakings);
    const QString p = profit ? QString::fromUtf8(kProfit) : QStringLiteral("0");
    const QString sql =
        QStringLiteral(
            "SELECT COALESCE(SUM(CASE WHEN 日期 = ? THEN %1 ELSE 0 END), 0) AS 今日销售, "
            "COALESCE(SUM(CASE WHEN 日期 = ? THEN %2 ELSE 0 END), 0) AS 今日毛利, "
            "COUNT(DISTINCT CASE WHEN 日期 = ? AND IOFlag IN (7, 9) THEN 单号 END) AS 今日单数, "
            "COALESCE(SUM(%1), 0) AS 本月销售, COALESCE(SUM(%2), 0) AS 本月毛利, "
            "COUNT(DISTINCT CASE WHEN IOFlag IN (7, 9) THEN 单号 END) AS 本月单数 "
            "FROM 库存明细表 WHERE %3 AND 日期 >= ? AND 日期 <= ?")
            .arg(t, p, QString::fromUtf8(kSalesRows));
    const QVariant today = sqlDate(m_today);
    return {sql, {today, today, today, sqlDate(QDate(m_today.year(), m_today.month(), 1)), today}};
}

// No row leaves every figure at zero. Without the profit right the profits stay empty, not zero.
HomeSales HomePage::sales() const {
    HomeSales s;
    const HomeStatement st = salesStatement();
    const auto r = m_session.db().row(st.sql, st.binds);
    if (!r) return s;
    s.todaySales = r->value(0).toDouble();
    s.todayTickets = r->value(2).toInt();
    s.monthSales = r->value(3).toDouble();
    s.monthTickets = r->value(5).toInt();
    if (m_session.hasRight(kProfitRight)) {
        s.todayProfit = r->value(1).toDouble();
        s.monthProfit = r->value(4).toDouble();
    }
    return s;
}

// Ties are broken by product and then warehouse, so the limit cuts the same rows each time.
HomeStatement HomePage::shortageStatement(int limit) const {
    return {QStringLiteral("SELECT 货品ID, 仓库ID, 仓库, 货品编号, 货品名称, 单位, 数量, 库存下限, 短缺数量 "
                           "FROM view物资短缺表 ORDER BY 短缺数量 DESC, 货品ID, 仓库ID LIMIT ?"),
            {limit}};
}

QList<HomeShortage> HomePage::shortages(int limit) const {
    QList<HomeShortage> out;
    const HomeStatement st = shortageStatement(limit);
    for (const QSqlRecord& r : m_session.db().rows(st.sql, st.binds)) {
        HomeShortage s;
        s.productID = r.value(0).toInt();
        s.warehouseID = r.value(1).toInt();
        s.warehouse = r.value(2).toString();
        s.number = r.value(3).toString();
        s.name = r.value(4).toString();
        s.unit = r.value(5).toString();
        s.quantity = r.value(6).toDouble();
        s.lowerLimit = r.value(7).toDouble();
        s.shortage = r.value(8).toDouble();
        out << s;
    }
    return out;
}

// The column comes from two literals, never from input. Only positive balances are listed, largest
// first, with ties ordered by partner ID.
HomeStatement HomePage::balanceStatement(bool receivable, int limit) const {
    const QString column = receivable ? QStringLiteral("应收款") : QStringLiteral("应付款");
    return {
        QStringLiteral("SELECT b.单位ID, p.单位名称, b.%1 FROM 当前应收应付表 b JOIN 往来单位表 p ON p.ID = "
                       "b.单位ID WHERE b.%1 > 0 ORDER BY b.%1 DESC, b.单位ID LIMIT ?")
            .arg(column),
        {limit}};
}

QList<HomeBalance> HomePage::balances(bool receivable, int limit) const {
    QList<HomeBalance> out;
    const HomeStatement st = balanceStatement(receivable, limit);
    for (const QSqlRecord& r : m_session.db().rows(st.sql, st.binds))
        out << HomeBalance{r.value(0).toInt(), r.value(1).toString(), r.value(2).toDouble()};
    return out;
}

QList<HomeBalance> HomePage::receivables(int limit) const {
    return balances(true, limit);
}

QList<HomeBalance> HomePage::payables(int limit) const {
    return balances(false, limit);
}

// Builds one SELECT per visible list, tagged with its index. With no visible list the SQL is
// empty, so waiting checks the lists first. find cannot be null here, as waitingLists kept only
// registered types.
HomeStatement HomePage::waitingStatement() const {
    QStringList parts;
    const QList<const DocumentListDef*> lists = waitingLists(m_session);
    for (int i = 0; i < lists.size(); ++i) {
        // Table names come from the type declarations, never from a user.
        parts << QStringLiteral(
                     "SELECT %1 AS k, COUNT(*) AS n, MIN(日期) AS d, MAX(日期) AS e FROM %2 WHERE 审核 = 0")
                     .arg(i)
                     .arg(DocumentTypes::find(lists[i]->typeName)->headerTable);
    }
    return {parts.join(QStringLiteral(" UNION ALL ")), {}};
}

QList<HomeWaiting> HomePage::waiting() const {
    QList<HomeWaiting> out;
    const QList<const DocumentListDef*> lists = waitingLists(m_session);
    if (lists.isEmpty()) return out;
    const HomeStatement st = waitingStatement();
    QList<HomeWaiting> found;
    for (const QSqlRecord& r : m_session.db().rows(st.sql, st.binds)) {
        const int k = r.value(0).toInt();
        const int n = r.value(1).toInt();
        // A table with no unapproved documents still returns its aggregate row, with n at 0; that
        // row is dropped here, as is any k outside the lists.
        if (k < 0 || k >= lists.size() || n == 0) continue;
        found << HomeWaiting{lists[k]->typeName, lists[k]->action, n, toDate(r.value(2)), toDate(r.value(3))};
    }
    // The union's order is the engine's: the lists' own order is kept.
    for (const DocumentListDef* d : lists) {
        for (const HomeWaiting& w : found) {
            if (w.listAction == d->action) out << w;
        }
    }
    return out;
}

// The range is `days` days ending today: with 30, it runs from today minus 29 to today.
HomeStatement HomePage::chartStatement(int days) const {
    return {
        QStringLiteral("SELECT 日期, SUM(%1) AS 销售 FROM 库存明细表 WHERE %2 AND 日期 >= ? AND 日期 <= ? "
                       "GROUP BY 日期 ORDER BY 日期")
            .arg(QString::fromUtf8(kTakings), QString::fromUtf8(kSalesRows)),
        {sqlDate(m_today.addDays(1 - days)), sqlDate(m_today)}};
}

// Every day starts at 0, and each returned date is placed by its distance from the first day. With
// 30 days a row dated today lands at index 29; dates outside the span are ignored.
QList<HomeDay> HomePage::salesByDay(int days) const {
    QList<HomeDay> out;
    const QDate first = m_today.addDays(1 - days);
    for (int i = 0; i < days; ++i) out << HomeDay{first.addDays(i), 0};
    const HomeStatement st = chartStatement(days);
    for (const QSqlRecord& r : m_session.db().rows(st.sql, st.binds)) {
        const qint64 i = first.daysTo(toDate(r.value(0)));
        if (i >= 0 && i < days) out[int(i)].sales = r.value(1).toDouble();
    }
    return out;
}

}  // namespace lanyi
