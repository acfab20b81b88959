// Faults told in words: a server that cannot be reached, a connection the
// server ended, books another workstation holds. And the connection's own
// recovery across a server restart: between units of work only, never half
// of one again.

#include <gtest/gtest.h>

#include <QMutex>
#include <QStringList>

#include "data/database.h"
#include "data/serveradmin.h"
#include "support/cliargs.h"
#include "support/privatecluster.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// What the driver would print beside the messages (qWarning), collected.
class DriverWarnings {
public:
    DriverWarnings() {
        s_seen.clear();
        m_previous = qInstallMessageHandler(&DriverWarnings::collect);
    }
    ~DriverWarnings() { qInstallMessageHandler(m_previous); }
    QStringList seen() const {
        QMutexLocker lock(&s_mutex);
        return s_seen;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
        QMutexLocker lock(&s_mutex);
        s_seen << text;
    }
    static inline QMutex s_mutex;
    static inline QStringList s_seen;
    QtMessageHandler m_previous = nullptr;
};

// Words a user must never read: the driver's tags and the empty SQLSTATE.
::testing::AssertionResult inOurWords(const QString& text) {
    for (const QString& noise : {QStringLiteral("QPSQL"), QStringLiteral("QSQLITE"), QStringLiteral("()"),
                                 QStringLiteral("Unable to"), QStringLiteral("\n\t")}) {
        if (text.contains(noise)) {
            return ::testing::AssertionFailure()
                   << "\"" << noise.toStdString() << "\" in: " << text.toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(EngineText, TheDriversAdditionsAreCleanedAway) {
    struct Case {
        const char* databaseText;
        const char* driverText;
        const char* expected;
    } cases[] = {
        // A refused connection: libpq's two lines, the driver's tag after them.
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running "
         "on "
         "that host and accepting TCP/IP connections?\n",
         "QPSQL: Unable to connect",
         "connection to server at \"127.0.0.1\", port 1 failed: Connection refused Is the server running on "
         "that "
         "host and accepting TCP/IP connections?"},
        // A broken connection: no SQLSTATE came, so QPSQL appends "()"; libpq repeats itself.
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n"
         "\tbefore or while processing the request.\nserver closed the connection unexpectedly\n()",
         "QPSQL: Unable to create query",
         "server closed the connection unexpectedly This probably means the server terminated abnormally "
         "before "
         "or while processing the request."},
        // Only the driver spoke.
        {"", "QPSQL: Unable to begin transaction", "Unable to begin transaction"},
        // A real SQLSTATE stays: it names the refusal.
        {"ERROR:  duplicate key value violates unique constraint \"t_pkey\"\n(23505)",
         "QPSQL: Unable to create query",
         "ERROR: duplicate key value violates unique constraint \"t_pkey\" (23505)"},
        {"database is locked", "Unable to fetch row", "database is locked"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanEngineText(QString::fromUtf8(c.databaseText), QString::fromUtf8(c.driverText)),
                  QString::fromUtf8(c.expected))
            << c.databaseText;
    }
}

TEST(EngineText, FaultsAreToldApartFromRefusals) {
    struct Case {
        Dialect dialect;
        const char* text;
        const char* code;
        bool connecting;
        DbFault fault;
    } cases[] = {
        {Dialect::PostgreSQL, "connection to server at \"h\", port 5 failed: Connection refused", "", true,
         DbFault::Unreachable},
        {Dialect::PostgreSQL, "could not translate host name \"nohost\" to address", "", true,
         DbFault::Unreachable},
        {Dialect::PostgreSQL, "FATAL: the database system is starting up", "57P03", true,
         DbFault::Unreachable},
        // A wrong password or a missing database is a refusal, not an outage.
        {Dialect::PostgreSQL, "FATAL: password authentication failed for user \"x\"", "28P01", true,
         DbFault::None},
        {Dialect::PostgreSQL, "FATAL: database \"nosuch\" does not exist", "3D000", true, DbFault::None},
        {Dialect::PostgreSQL, "FATAL: terminating connection due to administrator command", "57P01", false,
         DbFault::ConnectionLost},
        {Dialect::PostgreSQL, "server closed the connection unexpectedly", "", false,
         DbFault::ConnectionLost},
        {Dialect::PostgreSQL, "no connection to the server", "", false, DbFault::ConnectionLost},
        {Dialect::PostgreSQL, "ERROR: canceling statement due to lock timeout", "55P03", false,
         DbFault::Busy},
        {Dialect::PostgreSQL, "ERROR: duplicate key value violates unique constraint", "23505", false,
         DbFault::None},
        {Dialect::SQLite, "database is locked", "5", false, DbFault::Busy},
        {Dialect::SQLite, "database is locked", "517", false, DbFault::Busy},  // SQLITE_BUSY_SNAPSHOT
        {Dialect::SQLite, "UNIQUE constraint failed: t.x", "2067", false, DbFault::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            classifyFault(c.dialect, QString::fromUtf8(c.text), QString::fromUtf8(c.code), c.connecting),
            c.fault)
            << c.text;
    }
}

// A PostgreSQL cluster of the test's own, stopped and restarted at will.
class ServerFaults : public ::testing::Test {
protected:
    void SetUp() override { LANYI_REQUIRE_CLUSTER(cluster); }
    ConnectionParams params(const QString& database) const {
        return ServerAdmin(cluster.config()).paramsFor(database);
    }
    PrivateCluster cluster;
};

// Every command says the same: the server cannot be reached, which one, and
// libpq's reason, without the driver's words.
TEST_F(ServerFaults, AStoppedServerOrAWrongPortIsToldInOurWords) {
    TestServer server(cluster.config());
    CliBooks cli(server);
    ASSERT_TRUE(cli.makeBooks());
    ASSERT_TRUE(cluster.stop());
    const QString where = QStringLiteral("127.0.0.1:%1").arg(cluster.config().port);
    const QList<QStringList> commands = {
        {"account-sets"},
        {"--database", cli.books, "check"},
        {"--database", cli.books, "bill", "approve", "YK202606010001"},
        {"list-backups"},
    };
    for (const QStringList& args : commands) {
        const CliRun r = cli.run(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("无法连接数据库服务器 ") + where +
                                     QStringLiteral("，请确认服务器已经启动、网络畅通后再试。原因：")))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Connection refused"))) << r.err.toStdString();
        EXPECT_TRUE(inOurWords(r.err.trimmed()));
    }
    // Nobody listens on the port given.
    ServerConfig wrong = cluster.config();
    wrong.port = 1;
    QString text;
    EXPECT_EQ(runCliCaptured(cliServerArgs(wrong) << "account-sets", &text), 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("无法连接数据库服务器 127.0.0.1:1，"))) << text.toStdString();
    EXPECT_TRUE(inOurWords(text.trimmed()));
    ASSERT_TRUE(cluster.start());  // the test server drops its databases
}

// A read or BEGIN outside a transaction reconnects once and runs again; a
// transaction the restart broke fails whole and is never replayed; a lone
// write is reported, not guessed at; a stopped server is named, and the same
// connection works again once the server is back. The driver prints nothing.
TEST_F(ServerFaults, ARestartEndsNoUnitOfWorkHalfway) {
    DriverWarnings warnings;
    Database db(params(QStringLiteral("postgres")));
    db.exec("CREATE TABLE moves (n INTEGER)");
    db.run("SELECT COUNT(*) FROM moves WHERE n > ?", {0});  // a prepared statement the restart orphans
    const QVariant before = db.scalar("SELECT pg_backend_pid()");

    ASSERT_TRUE(cluster.restart());
    EXPECT_EQ(db.runRows("SELECT COUNT(*) FROM moves WHERE n > ?", {0}).value(0).value(0).toInt(), 0);
    EXPECT_NE(db.scalar("SELECT pg_backend_pid()"), before) << "a new session";

    {
        Transaction tx(db);
        db.exec("INSERT INTO moves (n) VALUES (1)");
        ASSERT_TRUE(cluster.restart());
        try {
            db.exec("INSERT INTO moves (n) VALUES (2)");
            ADD_FAILURE() << "the second half of the unit ran on a new session";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::ConnectionLost);
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("与数据库服务器的连接中断了，这次操作没有完成，请再做一次。原因：")))
                << e.message().toStdString();
            EXPECT_TRUE(inOurWords(e.message()));
        }
        // Whatever else the unit tries fails too, without a new session.
        EXPECT_THROW(db.exec("INSERT INTO moves (n) VALUES (3)"), DbError);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM moves").toInt(), 0) << "nothing of the broken unit";

    // The next unit begins on a new session.
    ASSERT_TRUE(cluster.restart());
    {
        Transaction tx(db);
        db.exec("INSERT INTO moves (n) VALUES (4)");
        tx.commit();
    }
    EXPECT_EQ(db.scalar("SELECT SUM(n) FROM moves").toInt(), 4);

    // A write on its own may have reached the server before it went: said, not repeated.
    ASSERT_TRUE(cluster.restart());
    try {
        db.execute("INSERT INTO moves (n) VALUES (5)");
        ADD_FAILURE() << "a write was run again after the connection broke under it";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::OutcomeUnknown);
        EXPECT_TRUE(inOurWords(e.message()));
    }
    EXPECT_EQ(db.scalar("SELECT SUM(n) FROM moves").toInt(), 4);

    // Stopped: each action tries once and names the server.
    ASSERT_TRUE(cluster.stop());
    for (int i = 0; i < 2; ++i) {
        try {
            db.scalar("SELECT COUNT(*) FROM moves");
            ADD_FAILURE() << "read from a stopped server";
        } catch (const DbError& e) {
            EXPECT_EQ(e.fault(), DbFault::Unreachable);
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("无法连接数据库服务器 127.0.0.1:%1，").arg(cluster.config().port)))
                << e.message().toStdString();
            EXPECT_TRUE(inOurWords(e.message()));
        }
    }
    EXPECT_THROW(Transaction tx(db), DbError);
    ASSERT_TRUE(cluster.start());
    EXPECT_EQ(db.scalar("SELECT SUM(n) FROM moves").toInt(), 4);
    EXPECT_EQ(warnings.seen(), QStringList()) << "the driver complained beside our messages";
}

// A session-level lock is not held by a new session: such a connection is
// never opened again behind its holder's back.
TEST_F(ServerFaults, AConnectionHoldingASessionLockDoesNotReconnect) {
    Database db(params(QStringLiteral("postgres")));
    db.setAutoReconnect(false);
    db.scalar("SELECT pg_advisory_lock(1)");
    ASSERT_TRUE(cluster.restart());
    try {
        db.scalar("SELECT 1");
        ADD_FAILURE() << "reconnected without the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.fault(), DbFault::ConnectionLost);
    }
    EXPECT_THROW(db.scalar("SELECT 1"), DbError);
}

// Another workstation (here: another connection) holds the write lock of an
// SQLite account set: a command says the books are busy and to try again,
// after a short wait, and goes through once the lock is gone.
class BusyBooks : public ::testing::Test {
protected:
    void SetUp() override { setBusyTimeoutMs(50); }
    void TearDown() override { setBusyTimeoutMs(10000); }
    TestServer server{Dialect::SQLite};
};

TEST_F(BusyBooks, ACommandUnderAnotherWorkstationsWriteLockSaysTheBooksAreBusy) {
    CliBooks cli(server);
    ASSERT_TRUE(cli.makeBooks());
    auto other = cli.openBooks();
    other->begin(true);  // BEGIN IMMEDIATE: the write lock
    const CliRun r = cli.onBooks({"record", "add", "仓库", "仓库名称=分仓"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.trimmed(),
              QStringLiteral("帐套正被另一个工作站使用，请稍后再试。原因：database is locked"));
    other->rollback();
    const CliRun again = cli.onBooks({"record", "add", "仓库", "仓库名称=分仓"});
    EXPECT_EQ(again.code, 0) << again.text().toStdString();
    EXPECT_EQ(cli.openBooks()->scalar("SELECT COUNT(*) FROM 仓库表 WHERE 仓库名称 = '分仓'").toInt(), 1);
}
