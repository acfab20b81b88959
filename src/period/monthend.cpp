/*
 * Carries out the month-end close and its reversal against the company row (BookState), the period
 * table 帐套信息表 and the ledger helpers. Each public method checks the right, then reads the company
 * row and refuses with stopped() in a fixed order. Inside one transaction, with a larger SQLite
 * page cache, it then claims the company row for the period it read, checks again, writes, logs
 * and commits. A Refusal thrown below becomes stopped() with its own message, and a DbError
 * becomes refused() with the operation's fixed failure text.
 */
#include "period/monthend.h"

#include <QPair>

#include "data/bookstate.h"
#include "data/database.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "data/session.h"
#include "ledger/batch.h"
#include "ledger/periodbooks.h"
#include "ledger/postingplan.h"

namespace lanyi {

namespace {

// Refusal texts shared by the close and the reversal; kModule is the module name that both write
// to the session log.
const QString kNoRight = QStringLiteral("无此项目操作权限！");
const QString kModule = QStringLiteral("库房管理");
const QString kUnapproved = QStringLiteral("有未审核单据，不能进行月终结存！");
const QString kNotLive = QStringLiteral("期初设置尚未完成！");
const QString kMoved = QStringLiteral("当前期间已被其他工作站改变，请重新打开窗口！");

// Reports a step only when a callback was given, so both methods run unchanged with the empty
// default Progress; the default -1 is passed on as is when the caller gives no bar position.
void step(const Progress& p, const QString& text, int percent = -1) {
    if (p) p(text, percent);
}

BookStateRow readCompany(Database& db) {
    return BookState(db).Read();
}

// Why the company row no longer is what the caller checked.
Outcome whyNotClaimed(Database& db, const QString& stocktakingText) {
    // Called after a failed claim, inside the same transaction, so it reads the row as it now
    // stands. The first reason that applies wins: go-live undone, then stocktaking, otherwise the
    // period itself has moved, for example because another workstation closed it first.
    const BookStateRow c = readCompany(db);
    if (!c.live) return Outcome::stopped(kNotLive);
    if (c.counting) return Outcome::stopped(stocktakingText);
    return Outcome::stopped(kMoved);
}

// SQLite: a larger page cache while a whole period's rows are written or
// deleted (each journal row sits in three indexes); the usual size afterwards.
class BigCache {
public:
    // On PostgreSQL nothing changes and m_old stays 0, which the destructor never uses because it
    // returns on the same test. On SQLite a negative cache_size is counted in KiB rather than
    // pages, so the cache becomes 64 MiB after the old value has been kept.
    explicit BigCache(Database& db) : m_db(db) {
        if (m_db.isPostgres()) return;
        m_old = m_db.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
        m_db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    }
    // Runs on every exit from the enclosing scope, including a thrown Refusal or DbError, so the
    // cache is also restored after a failure; the catch keeps the destructor from throwing.
    ~BigCache() {
        if (m_db.isPostgres()) return;
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_old));
        } catch (const DbError&) {
            // Only the cache size stays larger.
        }
    }

private:
    Database& m_db;
    int m_old = 0;
};

}  // namespace

QString monthEndWhileStocktaking() {
    return QStringLiteral("盘点进行状态中！不能进行月结！");
}

QString cancelMonthEndWhileStocktaking() {
    return QStringLiteral("盘点进行状态中！不能进行取消月结！");
}

// Three reads: year, period and live come from the company row, the start date from that period's
// 帐套信息表 row, and periods from the count of all its rows.
OpenPeriodInfo MonthEnd::openPeriod() const {
    Database& db = m_session.db();
    const BookStateRow c = readCompany(db);
    OpenPeriodInfo info;
    info.year = c.year;
    info.period = c.period;
    info.live = c.live;
    info.start = toDate(db.scalar(
        QStringLiteral("SELECT 起始日期 FROM 帐套信息表 WHERE 年度 = ? AND 期间 = ?"), {c.year, c.period}));
    info.periods = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 帐套信息表")).toInt();
    return info;
}

Outcome MonthEnd::CloseMonth(int newYear, int newPeriod, const QDate& closingDate,
                             std::optional<PeriodKey> expected, const Progress& progress) const {
    // The right is checked before the try, so this refusal needs no database read.
    if (!m_session.hasRight(QStringLiteral("月终结存"))) return Outcome::stopped(kNoRight);
    const QString counting = monthEndWhileStocktaking();
    Database& db = m_session.db();
    const QString failed = QStringLiteral("月终结存未完成！");
    try {
        // The main window's check, then the dialog's, in their order, before anything is written.
        const BookStateRow c = readCompany(db);
        if (c.counting) return Outcome::stopped(counting);
        if (!BookState(db).NoUnapprovedBills()) return Outcome::stopped(kUnapproved);
        if (!c.live) return Outcome::stopped(kNotLive);
        if (expected && (expected->year != c.year || expected->period != c.period))
            return Outcome::stopped(kMoved);
        // Years must lie in 1900..3000 and periods in 1..100, and the new key must come after the
        // open one. With open year Y and period 12, (Y, 13) and (Y+1, 1) pass, but (Y, 12) and (Y,
        // 11) do not.
        if (newYear < 1900 || newYear > 3000) return Outcome::stopped(QStringLiteral("年度输入有误！"));
        if (newPeriod < 1 || newPeriod > 100) return Outcome::stopped(QStringLiteral("期间输入有误！"));
        if (newYear < c.year) return Outcome::stopped(QStringLiteral("结存年度不能小于当前年度！"));
        if (newYear == c.year && newPeriod <= c.period) {
            return Outcome::stopped(QStringLiteral("结存期间必须大于当前期间！"));
        }
        if (!closingDate.isValid()) return Outcome::stopped(QStringLiteral("结存日期输入有误！"));
        // The claim and every write below use the period as read here; they do not read it again.
        const int y = c.year, p = c.period;
        faultPoint("month-end-checked");

        // Declared before tx, so it is destroyed after it: the cache size is restored only once
        // the transaction object has gone.
        BigCache cache(db);
        Transaction tx(db);
        step(progress, QStringLiteral("更新企业信息表......"));
        // The claim: postings hold this row shared while they run.
        if (!BookState(db).ClaimMonthEnd(y, p, newYear, newPeriod)) {
            // Returning here skips tx.commit(), so the claim is never committed.
            return whyNotClaimed(db, counting);
        }
        // Another workstation may have saved a document since the first look.
        if (!BookState(db).NoUnapprovedBills()) return Outcome::stopped(kUnapproved);
        step(progress, QStringLiteral("更新帐套信息表......"), 10);
        // The closing date ends the old period and starts the new one, so the two rows meet on the
        // same day.
        db.exec(QStringLiteral("UPDATE 帐套信息表 SET 终止日期 = ? WHERE 年度 = ? AND 期间 = ?"),
                {sqlDate(closingDate), y, p});
        db.exec(QStringLiteral("INSERT INTO 帐套信息表 (年度, 期间, 起始日期) VALUES (?, ?, ?)"),
                {newYear, newPeriod, sqlDate(closingDate)});
        // Carries the balances of (y, p) into the new period inside the same transaction; progress
        // is passed on for its own steps.
        carryForward(db, PeriodKey{y, p}, PeriodKey{newYear, newPeriod}, progress);
        faultPoint("month-end-carried");
        // Written before the commit, so the log entry belongs to the same transaction as the
        // close.
        m_session.log(kModule, QStringLiteral("月终结存"));
        tx.commit();
        // The bar reaches 100 only after a successful commit.
        step(progress, QStringLiteral("月终结存完成"), 100);
    } catch (const Refusal& r) {
        // A Refusal keeps its own message; any DbError, wherever it was raised, becomes the fixed
        // failure text.
        return Outcome::stopped(r.message());
    } catch (const DbError&) {
        return Outcome::refused(failed);
    }
    return Outcome::success();
}

// Undoes only the open period. Going back two periods takes two calls, each reopening the latest
// period before the open one.
Outcome MonthEnd::ReopenMonth(std::optional<PeriodKey> expected, const Progress& progress) const {
    if (!m_session.hasRight(QStringLiteral("取消月终结存"))) return Outcome::stopped(kNoRight);
    const QString counting = cancelMonthEndWhileStocktaking();
    Database& db = m_session.db();
    const QString failed = QStringLiteral("取消月终结存未完成！");
    try {
        const BookStateRow c = readCompany(db);
        if (c.counting) return Outcome::stopped(counting);
        if (!c.live) return Outcome::stopped(kNotLive);
        // A single row means only the first period exists, so there is nothing to reopen.
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM 帐套信息表")).toInt() <= 1) {
            return Outcome::stopped(QStringLiteral("尚未结帐！"));
        }
        if (expected && (expected->year != c.year || expected->period != c.period))
            return Outcome::stopped(kMoved);
        const int y = c.year, p = c.period;
        // Read before the cache and the transaction are set up, then handed to reverseOpenPeriod.
        const Parameters params = Parameters::read(db);

        BigCache cache(db);
        Transaction tx(db);
        step(progress, QStringLiteral("更新企业信息表......"));
        // The claim first (see the header); the period to reopen is read after it.
        if (!BookState(db).ClaimReopen(y, p)) {
            return whyNotClaimed(db, counting);
        }
        // Finds the latest period other than the open one, ordered by year and then period. With
        // rows (Y, 11), (Y, 12) and (Y+1, 1), and (Y+1, 1) open, it yields (Y, 12).
        const auto previous =
            db.row(QStringLiteral("SELECT 年度, 期间 FROM 帐套信息表 WHERE NOT (年度 = ? AND 期间 = ?) "
                                  "ORDER BY 年度 DESC, 期间 DESC LIMIT 1"),
                   {y, p});
        // The count test earlier ran before the claim, so this second test covers a reversal made
        // elsewhere in the meantime.
        if (!previous) return Outcome::stopped(QStringLiteral("尚未结帐！"));
        const int y1 = previous->value(0).toInt(), p1 = previous->value(1).toInt();

        // The open period's ledger effects are reversed first; its documents are deleted after
        // that.
        reverseOpenPeriod(db, PeriodKey{y, p}, params, progress);
        // Documents go with their lines, approved or not.
        for (const auto& [header, detail] : documentTables(db)) {
            step(progress, QStringLiteral("删除%1......").arg(header));
            // Lines are matched through their headers' 单号 for this period, so they must go before
            // the headers do, or they could no longer be found.
            if (!detail.isEmpty()) {
                db.exec(QStringLiteral(
                            "DELETE FROM %1 WHERE 单号 IN (SELECT 单号 FROM %2 WHERE 年度 = ? AND 期间 = ?)")
                            .arg(detail, header),
                        {y, p});
            }
            // Table names from documentTables are put into the SQL text; only the year and period
            // are bound.
            db.exec(QStringLiteral("DELETE FROM %1 WHERE 年度 = ? AND 期间 = ?").arg(header), {y, p});
        }
        step(progress, QStringLiteral("更新帐套信息表......"), 75);
        // Deleting the open period's row and clearing the previous row's 终止日期 makes (y1, p1) the
        // latest and open period again.
        db.exec(QStringLiteral("DELETE FROM 帐套信息表 WHERE 年度 = ? AND 期间 = ?"), {y, p});
        db.exec(QStringLiteral("UPDATE 帐套信息表 SET 终止日期 = NULL WHERE 年度 = ? AND 期间 = ?"),
                {y1, p1});
        // The company row is pointed back to (y1, p1) inside the transaction that holds the claim.
        BookState(db).SetCurrentPeriod(y1, p1);
        step(progress, QStringLiteral("更新当前库存表......"), 80);
        // Current stock is rebuilt for the reopened period only after the reversed period's
        // documents are gone.
        restoreCurrentStock(db, PeriodKey{y1, p1});
        faultPoint("month-end-reversed");
        m_session.log(kModule, QStringLiteral("取消月终结存"));
        tx.commit();
        step(progress, QStringLiteral("取消月终结存完成"), 100);
    } catch (const Refusal& r) {
        return Outcome::stopped(r.message());
    } catch (const DbError&) {
        return Outcome::refused(failed);
    }
    return Outcome::success();
}

}  // namespace lanyi
