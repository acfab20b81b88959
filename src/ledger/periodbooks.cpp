/*
 * Carries out the period operations on the books as plain SQL inside the caller's transaction.
 * Go-live copies the opening stock into the current stock, the period's summary and its opening
 * journal rows. Its cancellation and a month-end reversal take the documents' effects off the
 * balances and delete the journals, and month-end copies one period's closing figures into the
 * next. Before go-live or month-end writes a figure, the database is asked for the first row with
 * a figure outside the range the books hold, and that row is judged again figure by figure so the
 * Refusal names it. Each step is reported through the optional BookSteps callback.
 */
#include "ledger/periodbooks.h"

#include <QSqlRecord>
#include <cmath>

#include "data/database.h"
#include "data/figures.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "ledger/batch.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// An empty callback means nothing is reported; -1 is passed on when the step gives no percent.
void step(const BookSteps& s, const QString& text, int percent = -1) {
    if (s) s(text, percent);
}

// "e IS NULL OR NOT (e > -limit AND e < limit) OR ..." over the expressions:
// the database finds the rows (NaN sorts above every number on PostgreSQL,
// SQLite keeps it as NULL), each figure of a row found is judged again.
QString outsideLimit(const QStringList& expressions, double limit, QVariantList& binds) {
    // Example: {"a","b"} with limit 100 gives "a IS NULL OR NOT (a > ? AND a < ?) OR b IS NULL OR
    // NOT (b > ? AND b < ?)" and appends -100, 100, -100, 100 to binds.
    QStringList parts;
    for (const QString& e : expressions) {
        parts << QStringLiteral("%1 IS NULL OR NOT (%1 > ? AND %1 < ?)").arg(e);
        // The binds are appended after any the caller already holds, so the placeholders this text
        // adds must come after the caller's own in the statement.
        binds << -limit << limit;
    }
    return parts.join(QStringLiteral(" OR "));
}

void requireStored(const QString& field, const QVariant& value, int decimals) {
    requireFigure(field, value.isNull() ? std::nan("") : value.toDouble(), decimals);
}

// What go-live turns into the opening stock, summary and journal rows and the
// opening balances, each within the range the books hold.
void requireOpeningInRange(Database& db, int decimals) {
    const double limit = figureLimit(decimals);
    QVariantList binds;
    // The opening stock may hold several rows per warehouse and product, so they are judged on the
    // same aggregates openBooks writes: the sums of quantity and amount and the largest cost
    // price.
    const QString having = outsideLimit(
        {QStringLiteral("SUM(数量)"), QStringLiteral("SUM(金额)"), QStringLiteral("MAX(成本价)")}, limit,
        binds);
    // Only the first offending group in warehouse, product order is fetched; its three figures
    // then go through requireStored one by one.
    if (const auto r =
            db.row(QStringLiteral("SELECT 仓库ID, 货品ID, SUM(数量), SUM(金额), MAX(成本价) FROM 期初库存表 "
                                  "GROUP BY 仓库ID, 货品ID HAVING %1 ORDER BY 仓库ID, 货品ID LIMIT 1")
                       .arg(having),
                   binds)) {
        const QString row = stockRowName(db, r->value(0).toLongLong(), r->value(1).toLongLong());
        requireStored(row + QStringLiteral("的期初数量"), r->value(2), decimals);
        requireStored(row + QStringLiteral("的期初金额"), r->value(3), decimals);
        requireStored(row + QStringLiteral("的期初成本价"), r->value(4), decimals);
    }
    // Each query binds only its own limits, so the list is emptied before the next one is built.
    binds.clear();
    // The partner balances are judged as stored, because openBooks copies them unchanged into the
    // opening columns.
    const QString partners = outsideLimit({QStringLiteral("应收款"), QStringLiteral("应付款")}, limit, binds);
    if (const auto r =
            db.row(QStringLiteral(
                       "SELECT 单位ID, 应收款, 应付款 FROM 当前应收应付表 WHERE %1 ORDER BY 单位ID LIMIT 1")
                       .arg(partners),
                   binds)) {
        const QString row = partnerRowName(db, r->value(0).toLongLong());
        requireStored(row + QStringLiteral("的应收款"), r->value(1), decimals);
        requireStored(row + QStringLiteral("的应付款"), r->value(2), decimals);
    }
    binds.clear();
    const QString accounts = outsideLimit({QStringLiteral("金额")}, limit, binds);
    if (const auto r =
            db.row(QStringLiteral("SELECT 帐户ID, 金额 FROM 当前帐户表 WHERE %1 ORDER BY 帐户ID LIMIT 1")
                       .arg(accounts),
                   binds)) {
        requireStored(accountRowName(db, r->value(0).toLongLong()) + QStringLiteral("的金额"), r->value(1),
                      decimals);
    }
}

}  // namespace

// The range check runs before any insert, and the decimals come from the stored parameters. The
// three inserts group 期初库存表 the same way, so the current stock, the summary and the journal hold
// the same figures for each warehouse and product.
void openBooks(Database& db, int year, int period, const BookSteps& steps) {
    requireOpeningInRange(db, Parameters::read(db).decimals);
    step(steps, QStringLiteral("导入当前库存表......"));
    db.exec(QStringLiteral(
        "INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) SELECT 仓库ID, 货品ID, SUM(数量), SUM(金额) "
        "FROM 期初库存表 GROUP BY 仓库ID, 货品ID"));
    step(steps, QStringLiteral("导入库存汇总表......"), 20);
    // The new summary row opens and closes on the same sums, with every in and out figure at 0.
    db.exec(QStringLiteral("INSERT INTO 库存汇总表 (年度, 期间, 货品ID, 仓库ID, 期初数量, 期初金额, "
                           "入库数量, 入库金额, 出库数量, "
                           "出库金额, 结存数量, 结存金额) SELECT ?, ?, 货品ID, 仓库ID, SUM(数量), "
                           "SUM(金额), 0, 0, 0, 0, SUM(数量), "
                           "SUM(金额) FROM 期初库存表 GROUP BY 仓库ID, 货品ID"),
            {year, period});
    step(steps, QStringLiteral("导入库存明细表......"));
    // The opening journal row's unit price is the largest cost price of the group, not its amount
    // divided by its quantity.
    db.exec(
        QStringLiteral("INSERT INTO 库存明细表 (年度, 期间, IOFlag, 货品ID, 仓库ID, 业务类型, 结存数量, "
                       "结存单价, 结存金额) "
                       "SELECT ?, ?, ?, 货品ID, 仓库ID, ?, SUM(数量), MAX(成本价), SUM(金额) FROM 期初库存表 "
                       "GROUP BY 仓库ID, 货品ID"),
        {year, period, ioflag::OpeningMarker, QString::fromUtf8(kOpeningType)});
    step(steps, QStringLiteral("更新企业信息表......"), 60);
    // The balances typed before go-live are the openings the ledger check starts from.
    db.exec(QStringLiteral("UPDATE 当前应收应付表 SET 期初应收 = 应收款, 期初应付 = 应付款"));
    db.exec(QStringLiteral("UPDATE 当前帐户表 SET 期初金额 = 金额"));
}

// Each partner and account that has an effect is read and updated one at a time, the difference
// rounded to the parameters' decimals. Example: 应收款 500 with a receivable effect of 120 becomes
// 380. The effects are read before any journal below is deleted.
void unwindBooks(Database& db, const Parameters& p, const BookSteps& steps) {
    step(steps, QStringLiteral("更新应收应付表......"));
    const QMap<int, PartnerEffect> partners = partnerEffects(db);
    for (auto it = partners.cbegin(); it != partners.cend(); ++it) {
        auto r =
            db.row(QStringLiteral("SELECT 应收款, 应付款 FROM 当前应收应付表 WHERE 单位ID = ?"), {it.key()});
        // A partner with an effect but no current row is skipped, not created.
        if (!r) continue;
        db.exec(QStringLiteral("UPDATE 当前应收应付表 SET 应收款 = ?, 应付款 = ? WHERE 单位ID = ?"),
                {p.round(r->value(0).toDouble() - it->receivable),
                 p.round(r->value(1).toDouble() - it->payable), it.key()});
    }
    step(steps, QStringLiteral("更新帐户余额表......"), 10);
    const QMap<int, double> accounts = accountEffects(db);
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
        auto r = db.row(QStringLiteral("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = ?"), {it.key()});
        if (!r) continue;
        db.exec(QStringLiteral("UPDATE 当前帐户表 SET 金额 = ? WHERE 帐户ID = ?"),
                {p.round(r->value(0).toDouble() - it.value()), it.key()});
    }
    step(steps, QStringLiteral("删除当前库存表......"), 20);
    // Every row of these tables goes, whatever its year and period.
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    step(steps, QStringLiteral("删除库存汇总表......"), 30);
    db.exec(QStringLiteral("DELETE FROM 库存汇总表"));
    step(steps, QStringLiteral("删除库存明细表......"));
    db.exec(QStringLiteral("DELETE FROM 库存明细表"));
    step(steps, QStringLiteral("删除帐户收支明细表......"));
    db.exec(QStringLiteral("DELETE FROM 帐户收支明细表"));
}

// Unlike unwindBooks, this deletes the balance rows whole and leaves the money journal alone. A
// part with a percent reports its text a second time with that percent after its delete; only the
// current stock delete has one, at 20.
void clearBooks(Database& db, const BookSteps& steps) {
    const struct {
        const char* text;
        const char* sql;
        int percent;
    } parts[] = {
        {"删除应收应付表......", "DELETE FROM 当前应收应付表", -1},
        {"删除帐户余额表......", "DELETE FROM 当前帐户表", -1},
        {"删除当前库存表......", "DELETE FROM 当前库存表", 20},
        {"删除库存汇总表......", "DELETE FROM 库存汇总表", -1},
        {"删除库存明细表......", "DELETE FROM 库存明细表", -1},
    };
    for (const auto& s : parts) {
        step(steps, QString::fromUtf8(s.text));
        db.exec(QString::fromUtf8(s.sql));
        if (s.percent >= 0) step(steps, QString::fromUtf8(s.text), s.percent);
    }
}

// A partner ID of 0 or below does not name a partner, so such a row is judged only on its account.
void dropOrphanMoneyRows(Database& db) {
    db.exec(
        QStringLiteral("DELETE FROM 帐户收支明细表 WHERE 帐户ID NOT IN (SELECT ID FROM 帐户表) "
                       "OR (往来单位ID > 0 AND 往来单位ID NOT IN (SELECT ID FROM 往来单位表))"));
}

// The binds start with from's year and period, matching the first two placeholders, so the range
// condition's binds follow them in order.
void carryForward(Database& db, PeriodKey from, PeriodKey to, const BookSteps& steps) {
    // The closing figures become the next period's opening and closing ones.
    {
        const int decimals = Parameters::read(db).decimals;
        QVariantList binds{from.year, from.period};
        const QString outside = outsideLimit({QStringLiteral("结存数量"), QStringLiteral("结存金额")},
                                             figureLimit(decimals), binds);
        // The first offending row is found by ID; its two figures are then judged one by one.
        if (const auto r = db.row(QStringLiteral("SELECT 仓库ID, 货品ID, 结存数量, 结存金额 FROM 库存汇总表 "
                                                 "WHERE 年度 = ? AND 期间 = ? AND (%1) ORDER BY ID LIMIT 1")
                                      .arg(outside),
                                  binds)) {
            const QString row = stockRowName(db, r->value(0).toLongLong(), r->value(1).toLongLong());
            requireStored(row + QStringLiteral("的结存数量"), r->value(2), decimals);
            requireStored(row + QStringLiteral("的结存金额"), r->value(3), decimals);
        }
    }
    step(steps, QStringLiteral("结转库存汇总表......"), 20);
    // The next period's summary opens and closes on from's closing figures, with every in and out
    // figure at 0.
    db.exec(
        QStringLiteral("INSERT INTO 库存汇总表 (年度, 期间, 货品ID, 仓库ID, 期初数量, 期初金额, 入库数量, "
                       "入库金额, 出库数量, 出库金额, 结存数量, 结存金额) "
                       "SELECT ?, ?, 货品ID, 仓库ID, 结存数量, 结存金额, 0, 0, 0, 0, 结存数量, 结存金额 "
                       "FROM 库存汇总表 WHERE 年度 = ? AND 期间 = ?"),
        {to.year, to.period, from.year, from.period});
    step(steps, QStringLiteral("结转库存明细表......"), 60);
    // The opening journal rows are read from from's summary rows, the same figures the insert
    // above copied, and carry no unit price.
    db.exec(
        QStringLiteral("INSERT INTO 库存明细表 (年度, 期间, IOFlag, 业务类型, 货品ID, 仓库ID, 结存数量, "
                       "结存金额) "
                       "SELECT ?, ?, ?, ?, 货品ID, 仓库ID, 结存数量, 结存金额 FROM 库存汇总表 "
                       "WHERE 年度 = ? AND 期间 = ?"),
        {to.year, to.period, ioflag::OpeningMarker, QString::fromUtf8(kOpeningType), from.year, from.period});
}

// Only the open period's effects are taken off. Every current balance row is read, those without
// an effect are skipped, and the rest are written in one batched UPDATE over a VALUES list with
// its column types. Example: an account at 1000 with an effect of 250 becomes 750. The current
// stock is left as it is; restoreCurrentStock rebuilds it.
void reverseOpenPeriod(Database& db, PeriodKey open, const Parameters& params, const BookSteps& steps) {
    step(steps, QStringLiteral("更新应收应付表......"), 5);
    const QMap<int, PartnerEffect> partners = partnerEffects(db, open);
    // With no effects the read and the batched UPDATE are skipped altogether.
    if (!partners.isEmpty()) {
        QList<QVariantList> rows;
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT 单位ID, 应收款, 应付款 FROM 当前应收应付表"))) {
            const auto e = partners.constFind(r.value(0).toInt());
            if (e == partners.cend()) continue;
            rows << QVariantList{r.value(0).toInt(), params.round(r.value(1).toDouble() - e->receivable),
                                 params.round(r.value(2).toDouble() - e->payable)};
        }
        batchUpdate(db,
                    QStringLiteral("UPDATE 当前应收应付表 SET 应收款 = v.column2, 应付款 = v.column3 "
                                   "FROM (VALUES "),
                    QStringLiteral(") AS v WHERE 当前应收应付表.单位ID = v.column1"),
                    {QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"),
                     QStringLiteral("DOUBLE PRECISION")},
                    rows);
    }
    step(steps, QStringLiteral("更新帐户余额表......"), 10);
    const QMap<int, double> accounts = accountEffects(db, open);
    if (!accounts.isEmpty()) {
        QList<QVariantList> rows;
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT 帐户ID, 金额 FROM 当前帐户表"))) {
            const auto e = accounts.constFind(r.value(0).toInt());
            if (e == accounts.cend()) continue;
            rows << QVariantList{r.value(0).toInt(), params.round(r.value(1).toDouble() - *e)};
        }
        batchUpdate(db, QStringLiteral("UPDATE 当前帐户表 SET 金额 = v.column2 FROM (VALUES "),
                    QStringLiteral(") AS v WHERE 当前帐户表.帐户ID = v.column1"),
                    {QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION")}, rows);
    }
    step(steps, QStringLiteral("删除库存汇总表......"), 15);
    // Only the open period's rows go; the earlier periods' summary and journal rows stay.
    db.exec(QStringLiteral("DELETE FROM 库存汇总表 WHERE 年度 = ? AND 期间 = ?"), {open.year, open.period});
    step(steps, QStringLiteral("删除库存明细表......"), 30);
    db.exec(QStringLiteral("DELETE FROM 库存明细表 WHERE 年度 = ? AND 期间 = ?"), {open.year, open.period});
    step(steps, QStringLiteral("删除帐户收支明细表......"), 60);
    db.exec(QStringLiteral("DELETE FROM 帐户收支明细表 WHERE 年度 = ? AND 期间 = ?"),
            {open.year, open.period});
}

// The whole current stock is replaced. A warehouse and product with no summary row in the reopened
// period has no current stock afterwards.
void restoreCurrentStock(Database& db, PeriodKey reopened) {
    db.exec(QStringLiteral("DELETE FROM 当前库存表"));
    db.exec(QStringLiteral(
                "INSERT INTO 当前库存表 (仓库ID, 货品ID, 数量, 金额) "
                "SELECT 仓库ID, 货品ID, 结存数量, 结存金额 FROM 库存汇总表 WHERE 年度 = ? AND 期间 = ?"),
            {reopened.year, reopened.period});
}

}  // namespace lanyi
