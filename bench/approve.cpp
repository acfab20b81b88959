// Approval throughput: lines posted per second for 20-line and 1,000-line
// stock-out slips on an account set with 10,000 products in 5 warehouses,
// beside the same statements run bare (a prepared statement each, one round
// trip per statement, no logic) in the same run, through Qt and through the
// C client libraries themselves (the raw bound), and the ratios.
// PostgreSQL runs when LANYI_TEST_PG names a server ("host=… port=… user=… password=…").

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "app/accountsets.h"
#include "app/booktypes.h"
#include "data/bookstate.h"
#include "data/database.h"
#include "data/serveradmin.h"
#include "data/session.h"
#include "documents/documentservice.h"
#include "inventory/stockslips.h"
#include "ledger/batch.h"
#include "livebooks.h"
#include "period/golive.h"

using namespace lanyi;
using namespace lanyi::bench;

namespace {

// Every slip draws its products from IDs 1 to kProducts and its warehouse from IDs 1 to
// kWarehouses, so these counts must agree with what fill creates.
constexpr int kProducts = 10000;
constexpr int kWarehouses = 5;

// Builds the account set every run shares: kWarehouses warehouses, kProducts products, then
// opening stock and go-live through openAndGoLive; run times this whole step once, before any slip
// exists.
void fill(Database& db, Session& session) {
    QStringList names;
    for (int i = 1; i <= kWarehouses; ++i) names << QStringLiteral("仓库%1").arg(i);
    addWarehouses(db, names);
    addProducts(db, kProducts, 1.0);
    openAndGoLive(db, session, kWarehouses, kProducts, 1000000.0, 1.25);
}

// Saved, unapproved stock-out slips of `lines` random products each.
QStringList makeSlips(Session& session, int count, int lines) {
    // The found type is dereferenced without a check, so the slip type must already be registered;
    // main calls registerBookTypes before any run.
    const DocumentType& t = *DocumentTypes::find("出库单");
    DocumentService svc(session);
    QStringList numbers;
    auto* rnd = QRandomGenerator::global();
    for (int i = 0; i < count; ++i) {
        Document d = svc.create(t);
        // The date matches kToday, the date the bare and raw runs write when they approve, and
        // lies in period 6, the period they read the summary rows for.
        d.date = QDate(2026, 6, 15);
        // Warehouses are dealt out in turn: slip 7 goes to 1 + 7 % 5 = 3, so 200 slips put 40 in
        // each warehouse.
        d.set("仓库ID", 1 + i % kWarehouses);
        d.set("业务类型", QStringLiteral("领用"));
        // Products already on this slip; a repeated draw is thrown away, so every line of a slip
        // names a different product and touches its own summary and current-stock rows.
        QSet<int> used;
        while (d.lines.size() < lines) {
            // bounded(kProducts) gives 0 to 9999, shifted here to product IDs 1 to 10000; even at
            // 1,000 lines out of 10,000 products, repeats stay few.
            const int g = 1 + int(rnd->bounded(kProducts));
            if (used.contains(g)) continue;
            used.insert(g);
            DocumentLine l;
            l.productID = g;
            // Quantity 2 at price 1.25 gives the amount 2.5, which is stored as given; approval
            // adds these figures to the out columns.
            l.quantity = 2;
            l.price = 1.25;
            l.amount = 2.5;
            d.lines << l;
        }
        // Each slip is saved unapproved, and its number is collected for one of the timed runs.
        const Outcome o = svc.save(d);
        if (!o.ok) std::printf("save failed: %s\n", qPrintable(o.message));
        numbers << o.billNo;
    }
    return numbers;
}

// Times the program's own approval of each numbered slip in turn; a failed approval is printed and
// the loop goes on, so the time covers every number.
double approveAll(Session& session, const QStringList& numbers) {
    const DocumentType& t = *DocumentTypes::find("出库单");
    DocumentService svc(session);
    QElapsedTimer timer;
    timer.start();
    for (const QString& no : numbers) {
        const Outcome o = svc.approve(t, no);
        if (!o.ok) std::printf("approve %s failed: %s\n", qPrintable(no), qPrintable(o.message));
    }
    return seconds(timer);
}

// The statements an approval needs, one round trip each: the header, then per
// line the summary row read, its update, the current-stock update and the
// journal insert; no checks, no rounding. The Qt bare run and the raw run
// through the C client libraries send exactly these.
const char* const kWarehouseOf = "SELECT 仓库ID FROM 出库单 WHERE 单号 = ?";
// Binds approver, date, year and period, then the slip number, in the order the bare and raw runs
// bind them.
const char* const kHeader =
    "UPDATE 出库单 SET 审核 = 1, 审核人 = ?, 审核日期 = ?, 年度 = ?, 期间 = ? WHERE 单号 = ?";
// Ordered by ID so that every run walks a slip's lines in the same order.
const char* const kLines = "SELECT ID, 货品ID, 数量, 单价, 金额 FROM 出库单子表 WHERE 单号 = ? ORDER BY ID";
// Column order matters: the runs read ID at index 0, then out quantity, out amount, balance
// quantity and balance amount at indexes 1 to 4.
const char* const kRead =
    "SELECT ID, 出库数量, 出库金额, 结存数量, 结存金额 FROM 库存汇总表 WHERE 仓库ID = ? AND 货品ID = ? "
    "AND 年度 = ? AND 期间 = ?";
// Takes the new out quantity, out amount, balance quantity and balance amount, then the ID of the
// summary row that kRead returned.
const char* const kSummary =
    "UPDATE 库存汇总表 SET 出库数量 = ?, 出库金额 = ?, 结存数量 = ?, 结存金额 = ? WHERE ID = ?";
// The bare and raw runs bind 0 for quantity and amount here, then the warehouse and product.
const char* const kCurrent = "UPDATE 当前库存表 SET 数量 = ?, 金额 = ? WHERE 仓库ID = ? AND 货品ID = ?";
// Nineteen markers in column order; the runs bind year, period, 0, line ID, 0, kIOType, slip
// number, kToday, -1, warehouse, 1, -1, product, three zeros for the in side, then the line's
// quantity, price and amount on the out side.
const char* const kJournal =
    "INSERT INTO 库存明细表 (年度, 期间, 主表ID, 子表ID, IOFlag, 业务类型, 单号, 日期, 部门ID, 仓库ID, "
    "操作员ID, 往来单位ID, 货品ID, 入库数量, 入库单价, 入库金额, 出库数量, 出库单价, 出库金额) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Same name as the session user that run creates, so every run records the same approver.
const char* const kApprover = "管理员";
const char* const kToday = "2026-06-15";
const char* const kIOType = "领用";

// On PostgreSQL the summary read locks its row with FOR UPDATE until commit; SQLite does not
// accept FOR UPDATE, so the plain read is used there.
QString readSql(bool postgres) {
    return QString::fromUtf8(kRead) + (postgres ? QStringLiteral(" FOR UPDATE") : QString());
}

// Runs the approval statements through Qt on the program's own connection; each is prepared once
// before the timer starts, so the time covers binding, execution and reading only.
double bare(Database& db, const QStringList& numbers) {
    QSqlQuery header(db.handle()), read(db.handle()), summary(db.handle()), current(db.handle()),
        journal(db.handle()), lines(db.handle());
    header.prepare(QString::fromUtf8(kHeader));
    lines.prepare(QString::fromUtf8(kLines));
    read.prepare(readSql(db.isPostgres()));
    summary.prepare(QString::fromUtf8(kSummary));
    current.prepare(QString::fromUtf8(kCurrent));
    journal.prepare(QString::fromUtf8(kJournal));
    QElapsedTimer timer;
    timer.start();
    for (const QString& no : numbers) {
        // The warehouse is read before the transaction opens, as the raw runs do too.
        const int w = db.scalar(QString::fromUtf8(kWarehouseOf), {no}).toInt();
        db.begin(true);
        header.addBindValue(QString::fromUtf8(kApprover));
        header.addBindValue(QString::fromUtf8(kToday));
        header.addBindValue(2026);
        header.addBindValue(6);
        header.addBindValue(no);
        header.exec();
        lines.addBindValue(no);
        lines.exec();
        // Lines are copied out first, so the lines query is read to the end before the per-line
        // statements run on the same connection.
        QList<QVariantList> ls;
        while (lines.next())
            ls << QVariantList{lines.value(0), lines.value(1), lines.value(2), lines.value(3),
                               lines.value(4)};
        for (const QVariantList& l : ls) {
            // Reads the summary row for this warehouse and product in period 2026/6; next() moves
            // onto its single matching row.
            read.addBindValue(w);
            read.addBindValue(l[1]);
            read.addBindValue(2026);
            read.addBindValue(6);
            read.exec();
            read.next();
            // Column 2 of a line is its quantity and column 4 its amount. A summary row holding
            // out 0 and 0 and balance 1000 and 1250, hit by a line of 2 at 2.5, is written back as
            // out 2 and 2.5 and balance 998 and 1247.5.
            const double q = l[2].toDouble(), a = l[4].toDouble();
            summary.addBindValue(read.value(1).toDouble() + q);
            summary.addBindValue(read.value(2).toDouble() + a);
            summary.addBindValue(read.value(3).toDouble() - q);
            summary.addBindValue(read.value(4).toDouble() - a);
            summary.addBindValue(read.value(0));
            // Every value from the read has been bound into summary before finish releases the
            // read's result, since the values cannot be read after it.
            read.finish();
            summary.exec();
            current.addBindValue(0.0);
            current.addBindValue(0.0);
            current.addBindValue(w);
            current.addBindValue(l[1]);
            current.exec();
            // The nineteen values that kJournal lists, with l[0] the line ID and l[3] the line's
            // price.
            const QVariantList values{2026, 6,
                                      0,    l[0],
                                      0,    QString::fromUtf8(kIOType),
                                      no,   QString::fromUtf8(kToday),
                                      -1,   w,
                                      1,    -1,
                                      l[1], 0,
                                      0,    0,
                                      q,    l[3],
                                      a};
            for (const QVariant& v : values) journal.addBindValue(v);
            journal.exec();
        }
        // One transaction per slip, so a slip's header and all of its lines are committed
        // together.
        db.commit();
    }
    return seconds(timer);
}

// A line of the document as the raw runs read it.
struct RawLine {
    // id is the line's own row ID, bound as the fourth journal value; productID selects the
    // summary and current-stock rows.
    long long id = 0, productID = 0;
    double quantity = 0, price = 0, amount = 0;
};

// The raw bound on SQLite: a connection of its own to the same file through
// libsqlite3, each statement prepared once and stepped once per use, at the
// program's own journal mode and synchronous setting.
class RawSqlite {
public:
    // Opening read-write without the create flag needs the file to exist; it does, because run
    // builds the account set first.
    RawSqlite(const QString& path, int synchronous) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
        // Waits up to 10,000 ms on a lock held by the program's connection to the same file,
        // instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 10000);
        // WAL mode is stored in the database file and so is shared by both connections;
        // synchronous is set per connection, hence the value read from the program's connection.
        exec("PRAGMA journal_mode=WAL");
        exec(QStringLiteral("PRAGMA synchronous = %1").arg(synchronous).toUtf8().constData());
        // Every statement is prepared once here and reused for each slip; BEGIN IMMEDIATE takes
        // the write lock at the start of each slip's transaction.
        m_warehouseOf = prepare(kWarehouseOf);
        m_begin = prepare("BEGIN IMMEDIATE");
        m_commit = prepare("COMMIT");
        m_header = prepare(kHeader);
        m_lines = prepare(kLines);
        m_read = prepare(kRead);
        m_summary = prepare(kSummary);
        m_current = prepare(kCurrent);
        m_journal = prepare(kJournal);
    }
    // Statements are finalized before the close, since sqlite3_close refuses a connection that
    // still has unfinalized statements.
    ~RawSqlite() {
        for (sqlite3_stmt* s : m_all) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Approves the numbered slips with the same statement sequence as bare, timing only the loop;
    // any unexpected step result ends the process through fail.
    double approve(const QStringList& numbers) {
        QElapsedTimer timer;
        timer.start();
        std::vector<RawLine> ls;
        for (const QString& no : numbers) {
            const QByteArray bill = no.toUtf8();
            // Bindings use SQLITE_STATIC, so bill must outlive every step that uses it; each
            // statement bound to it is stepped within this iteration and rebound before its next
            // step.
            text(m_warehouseOf, 1, bill);
            step(m_warehouseOf, SQLITE_ROW);
            const int w = sqlite3_column_int(m_warehouseOf, 0);
            // The warehouse query stays outside the transaction, as in the Qt bare run; resetting
            // it here ends its read before BEGIN.
            sqlite3_reset(m_warehouseOf);
            step(m_begin, SQLITE_DONE);
            text(m_header, 1, kApprover);
            text(m_header, 2, kToday);
            sqlite3_bind_int(m_header, 3, 2026);
            sqlite3_bind_int(m_header, 4, 6);
            text(m_header, 5, bill);
            step(m_header, SQLITE_DONE);
            text(m_lines, 1, bill);
            // One vector serves every slip; clear keeps its capacity for the next slip.
            ls.clear();
            // The lines are read to the end, and the statement is reset, before the per-line
            // statements start.
            while (sqlite3_step(m_lines) == SQLITE_ROW) {
                ls.push_back(RawLine{sqlite3_column_int64(m_lines, 0), sqlite3_column_int64(m_lines, 1),
                                     sqlite3_column_double(m_lines, 2), sqlite3_column_double(m_lines, 3),
                                     sqlite3_column_double(m_lines, 4)});
            }
            sqlite3_reset(m_lines);
            for (const RawLine& l : ls) {
                sqlite3_bind_int(m_read, 1, w);
                sqlite3_bind_int64(m_read, 2, l.productID);
                sqlite3_bind_int(m_read, 3, 2026);
                sqlite3_bind_int(m_read, 4, 6);
                step(m_read, SQLITE_ROW);
                // Each summary value is taken from the read row before sqlite3_reset discards that
                // row; the arithmetic is the one traced in bare.
                sqlite3_bind_double(m_summary, 1, sqlite3_column_double(m_read, 1) + l.quantity);
                sqlite3_bind_double(m_summary, 2, sqlite3_column_double(m_read, 2) + l.amount);
                sqlite3_bind_double(m_summary, 3, sqlite3_column_double(m_read, 3) - l.quantity);
                sqlite3_bind_double(m_summary, 4, sqlite3_column_double(m_read, 4) - l.amount);
                sqlite3_bind_int64(m_summary, 5, sqlite3_column_int64(m_read, 0));
                sqlite3_reset(m_read);
                step(m_summary, SQLITE_DONE);
                sqlite3_bind_double(m_current, 1, 0.0);
                sqlite3_bind_double(m_current, 2, 0.0);
                sqlite3_bind_int(m_current, 3, w);
                sqlite3_bind_int64(m_current, 4, l.productID);
                step(m_current, SQLITE_DONE);
                // Parameters 1 to 5 are year, period, 0, line ID and 0; 6 to 8 are text; 9 to 13
                // are -1, warehouse, 1, -1 and product; 14 to 19 are the in side's three zeros,
                // then the out quantity, price and amount.
                const long long ints[] = {2026, 6, 0, l.id, 0};
                for (int i = 0; i < 5; ++i) sqlite3_bind_int64(m_journal, i + 1, ints[i]);
                text(m_journal, 6, kIOType);
                text(m_journal, 7, bill);
                text(m_journal, 8, kToday);
                const long long more[] = {-1, w, 1, -1, l.productID};
                for (int i = 0; i < 5; ++i) sqlite3_bind_int64(m_journal, i + 9, more[i]);
                const double figures[] = {0, 0, 0, l.quantity, l.price, l.amount};
                for (int i = 0; i < 6; ++i) sqlite3_bind_double(m_journal, i + 14, figures[i]);
                step(m_journal, SQLITE_DONE);
            }
            // Commits the slip's transaction; step resets COMMIT so it can run again for the next
            // slip.
            step(m_commit, SQLITE_DONE);
        }
        return seconds(timer);
    }

private:
    // Prints what failed (the statement text, when a step fails) with the connection's last error,
    // then exits with status 1, so no error path returns.
    [[noreturn]] void fail(const char* what) {
        std::printf("raw sqlite %s failed: %s\n", what, sqlite3_errmsg(m_db));
        std::exit(1);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused; m_all records
    // it so the destructor can finalize it.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) fail(sql);
        m_all.push_back(s);
        return s;
    }
    // SQLITE_STATIC makes SQLite keep the pointer rather than a copy, so the QByteArray's data
    // must stay alive and unchanged until the statement has been stepped and rebound.
    static void text(sqlite3_stmt* s, int i, const QByteArray& v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_STATIC);
    }
    // A length of -1 makes SQLite read up to the terminating NUL; this overload is used for the
    // string constants, which live for the whole program.
    static void text(sqlite3_stmt* s, int i, const char* v) { sqlite3_bind_text(s, i, v, -1, SQLITE_STATIC); }
    // Steps a statement that ends in `expected`; a statement that has finished is reset.
    void step(sqlite3_stmt* s, int expected) {
        // A step that yields a row is left unreset, so the caller can read the columns and then
        // reset it.
        if (sqlite3_step(s) != expected) fail(sqlite3_sql(s));
        if (expected == SQLITE_DONE) sqlite3_reset(s);
    }

    sqlite3* m_db = nullptr;
    // Owns every prepared statement; the named members below point into it.
    std::vector<sqlite3_stmt*> m_all;
    sqlite3_stmt *m_warehouseOf, *m_begin, *m_commit, *m_header, *m_lines, *m_read, *m_summary, *m_current,
        *m_journal;
};

// "… = ? …" with PostgreSQL's numbered markers.
QByteArray numbered(const char* sql) {
    // Markers are counted in order: "a = ? AND b = ?" becomes "a = $1 AND b = $2". Every '?' is
    // replaced, so a statement must not hold one inside a literal or a name; the statements here
    // hold none.
    QByteArray out;
    int n = 0;
    for (const char* c = sql; *c; ++c) {
        if (*c == '?')
            out += '$' + QByteArray::number(++n);
        else
            out += *c;
    }
    return out;
}

// The raw bound on PostgreSQL: a connection of its own through libpq, each
// statement prepared once on the server and run with PQexecPrepared, one
// round trip per statement, at the server's own settings.
class RawPostgres {
public:
    // Builds a keyword/value connection string from the program's parameters and opens a separate
    // connection; a failed connect exits through fail with the connection's message.
    explicit RawPostgres(const ConnectionParams& p) {
        const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                                    .arg(p.host, QString::number(p.port), p.database, p.user, p.password)
                                    .toUtf8();
        m_conn = PQconnectdb(info.constData());
        if (PQstatus(m_conn) != CONNECTION_OK) fail("connect", nullptr);
        // Notices below warning level are not sent to this client.
        check(PQexec(m_conn, "SET client_min_messages TO warning"), PGRES_COMMAND_OK, "set");
        prepare("warehouse", kWarehouseOf);
        prepare("header", kHeader);
        prepare("lines", kLines);
        // The read carries FOR UPDATE, as readSql gives it for PostgreSQL.
        prepare("read", readSql(true).toUtf8().constData());
        prepare("summary", kSummary);
        prepare("current", kCurrent);
        prepare("journal", kJournal);
    }
    ~RawPostgres() { PQfinish(m_conn); }
    RawPostgres(const RawPostgres&) = delete;
    RawPostgres& operator=(const RawPostgres&) = delete;

    // Follows the same sequence as RawSqlite::approve. Every parameter is sent as text, every
    // result is checked for its expected status, and each result is cleared once it has been read.
    double approve(const QStringList& numbers) {
        QElapsedTimer timer;
        timer.start();
        std::vector<RawLine> ls;
        for (const QString& no : numbers) {
            const QByteArray bill = no.toUtf8();
            // Runs before BEGIN, in autocommit, like the other two runs.
            PGresult* r = run("warehouse", {bill}, PGRES_TUPLES_OK);
            // The warehouse ID is copied as text before PQclear frees the result, then passed back
            // as text to the later statements.
            const QByteArray w = PQgetvalue(r, 0, 0);
            PQclear(r);
            PQclear(check(PQexec(m_conn, "BEGIN"), PGRES_COMMAND_OK, "BEGIN"));
            PQclear(run("header", {kApprover, kToday, "2026", "6", bill}, PGRES_COMMAND_OK));
            r = run("lines", {bill}, PGRES_TUPLES_OK);
            ls.clear();
            for (int i = 0; i < PQntuples(r); ++i) {
                // Values arrive as text and are parsed with atoll and atof.
                ls.push_back(RawLine{std::atoll(PQgetvalue(r, i, 0)), std::atoll(PQgetvalue(r, i, 1)),
                                     std::atof(PQgetvalue(r, i, 2)), std::atof(PQgetvalue(r, i, 3)),
                                     std::atof(PQgetvalue(r, i, 4))});
            }
            PQclear(r);
            for (const RawLine& l : ls) {
                const QByteArray product = QByteArray::number(l.productID);
                // The row stays locked until COMMIT; figure reads from r while r is alive, and r
                // is cleared only after the summary statement has run.
                r = run("read", {w, product, "2026", "6"}, PGRES_TUPLES_OK);
                const auto figure = [r](int column) { return std::atof(PQgetvalue(r, 0, column)); };
                PQclear(run("summary",
                            {number(figure(1) + l.quantity), number(figure(2) + l.amount),
                             number(figure(3) - l.quantity), number(figure(4) - l.amount),
                             QByteArray(PQgetvalue(r, 0, 0))},
                            PGRES_COMMAND_OK));
                PQclear(r);
                PQclear(run("current", {"0", "0", w, product}, PGRES_COMMAND_OK));
                PQclear(
                    run("journal",
                        {"2026", "6", "0", QByteArray::number(l.id), "0", kIOType, bill, kToday, "-1", w, "1",
                         "-1", product, "0", "0", "0", number(l.quantity), number(l.price), number(l.amount)},
                        PGRES_COMMAND_OK));
            }
            PQclear(check(PQexec(m_conn, "COMMIT"), PGRES_COMMAND_OK, "COMMIT"));
        }
        return seconds(timer);
    }

private:
    // Seventeen significant digits turn a double into text and back unchanged: 0.1 becomes
    // 0.10000000000000001.
    static QByteArray number(double v) { return QByteArray::number(v, 'g', 17); }
    [[noreturn]] void fail(const char* what, PGresult* r) {
        std::printf("raw postgres %s failed: %s\n", what,
                    r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
        std::exit(1);
    }
    // Returns the result when it has the expected status, and the caller must clear it; any other
    // status exits through fail.
    PGresult* check(PGresult* r, ExecStatusType expected, const char* what) {
        if (PQresultStatus(r) != expected) fail(what, r);
        return r;
    }
    // The statement is converted to $n markers and prepared under name, with parameter types left
    // to the server to infer.
    void prepare(const char* name, const char* sql) {
        PQclear(
            check(PQprepare(m_conn, name, numbered(sql).constData(), 0, nullptr), PGRES_COMMAND_OK, name));
    }
    // The pointers into values stay valid while values lives, which covers the PQexecPrepared
    // call; null length and format arrays mean every parameter is text.
    PGresult* run(const char* name, const QList<QByteArray>& values, ExecStatusType expected) {
        std::vector<const char*> v;
        v.reserve(values.size());
        for (const QByteArray& b : values) v.push_back(b.constData());
        return check(PQexecPrepared(m_conn, name, int(v.size()), v.data(), nullptr, nullptr, 0), expected,
                     name);
    }

    PGconn* m_conn = nullptr;
};

// The program's synchronous setting on SQLite (2: FULL), which the raw run keeps.
int sqliteSynchronous(Database& db) {
    return db.scalar(QStringLiteral("PRAGMA synchronous")).toInt();
}

// Three runs over the same number of slices of the work each, timed in turns
// program, Qt bare, raw, then raw, Qt bare, program, and so on, so that no
// run gets the quieter moments of a shared machine (its disk syncs above all).
struct ThreeWays {
    double program = 0, qt = 0, raw = 0;
};
// With 10 slices, even slices time program, Qt bare, raw and odd slices raw, Qt bare, program;
// each side's seconds are summed over all its slices.
ThreeWays alternateThirds(int slices, const std::function<double(int slice)>& program,
                          const std::function<double(int slice)>& qt,
                          const std::function<double(int slice)>& raw) {
    ThreeWays t;
    for (int i = 0; i < slices; ++i) {
        if (i % 2 == 0) {
            t.program += program(i);
            t.qt += qt(i);
            t.raw += raw(i);
        } else {
            t.raw += raw(i);
            t.qt += qt(i);
            t.program += program(i);
        }
    }
    return t;
}

void run(const ServerConfig& config, const char* engine) {
    ScratchBooks books(config);
    Database& db = *books.db;
    // The user's name matches kApprover, which the bare and raw runs write as the approver.
    Session session(db, TUser{1, QStringLiteral("管理员"), 1});
    QElapsedTimer t;
    t.start();
    fill(db, session);
    std::printf("%-10s %d products x %d warehouses, opening stock and go-live: %.1f s\n", engine, kProducts,
                kWarehouses, t.elapsed() / 1000.0);
    // Only the raw runner for this engine is made, and the raw lambda calls whichever one exists.
    std::unique_ptr<RawSqlite> rawSqlite;
    std::unique_ptr<RawPostgres> rawPostgres;
    if (db.isPostgres()) {
        // Made after fill, so the raw connection sees the finished account set; the server's
        // commit and fsync settings are printed because they bear on the cost of each commit.
        rawPostgres = std::make_unique<RawPostgres>(db.params());
        std::printf("%-10s server: synchronous_commit %s, fsync %s\n", engine,
                    qPrintable(db.scalar(QStringLiteral("SHOW synchronous_commit")).toString()),
                    qPrintable(db.scalar(QStringLiteral("SHOW fsync")).toString()));
    } else {
        // The raw SQLite connection copies the program connection's synchronous level.
        const int synchronous = sqliteSynchronous(db);
        rawSqlite = std::make_unique<RawSqlite>(db.params().database, synchronous);
        std::printf("%-10s journal_mode %s, synchronous %d (2: FULL) on both connections\n", engine,
                    qPrintable(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString()), synchronous);
    }
    const auto raw = [&](const QStringList& numbers) {
        return rawPostgres ? rawPostgres->approve(numbers) : rawSqlite->approve(numbers);
    };
    // 200 slips of 20 lines and 6 of 1,000, which is 4,000 and 6,000 lines in all.
    for (const auto& [docs, lines] : {std::pair{200, 20}, std::pair{6, 1000}}) {
        // Three separate sets, all made before any timing, so each run approves only its own
        // unapproved slips.
        const QStringList programDocs = makeSlips(session, docs, lines);
        const QStringList qtDocs = makeSlips(session, docs, lines);
        const QStringList rawDocs = makeSlips(session, docs, lines);
        // Slices of 20 documents (two for the long ones).
        const int slices = std::max(2, docs / 20);
        // Integer division spreads any remainder: 6 slips in 2 slices give 0 to 3 and 3 to 6, and
        // 200 slips in 10 slices give runs of 20.
        const auto slice = [slices](const QStringList& l, int i) {
            const int from = int(l.size()) * i / slices, to = int(l.size()) * (i + 1) / slices;
            return l.mid(from, to - from);
        };
        const ThreeWays s = alternateThirds(
            slices, [&](int i) { return approveAll(session, slice(programDocs, i)); },
            [&](int i) { return bare(db, slice(qtDocs, i)); }, [&](int i) { return raw(slice(rawDocs, i)); });
        // Rates are lines over summed seconds; an approve/raw ratio of 0.5 means the program
        // approves at half the raw speed.
        const double total = double(docs) * lines;
        const double program = total / s.program, qt = total / s.qt, bound = total / s.raw;
        std::printf(
            "%-10s %4d-line documents: approve %7.0f lines/s   Qt bare %7.0f   raw bound %7.0f   "
            "approve/raw %.2f   approve/Qt bare %.2f\n",
            engine, lines, program, qt, bound, program / bound, program / qt);
    }
}

}  // namespace

// registerBookTypes runs before onBothEngines, since makeSlips and approveAll look up the slip
// type by name.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerBookTypes();
    onBothEngines(run);
    return 0;
}
