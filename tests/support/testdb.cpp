/*
 * Gives each test its own server and account database on SQLite or PostgreSQL. TestServer gives
 * each test a random name prefix and a temporary folder, records every PostgreSQL database name it
 * hands out, and drops those databases when it is destroyed. DbTest builds one account database on
 * it and opens it as an administrator. waitForLockWaiter lets a test wait until another session is
 * blocked on a lock.
 */
#include "support/testdb.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include "app/accountsets.h"

namespace lanyi::test {

namespace {

// LANYI_TEST_PG: "host=H port=P user=U password=W"
ServerConfig pgConfigFromEnv() {
    return ServerConfig::postgresFromText(qEnvironmentVariable("LANYI_TEST_PG"));
}

}  // namespace

std::vector<Dialect> engines() {
    return {Dialect::SQLite, Dialect::PostgreSQL};
}

bool engineAvailable(Dialect engine) {
    // SQLite is always available; PostgreSQL only when LANYI_TEST_PG is set.
    return engine == Dialect::SQLite || !qEnvironmentVariableIsEmpty("LANYI_TEST_PG");
}

void checkEnginesConfigured() {
    if (!qEnvironmentVariableIsEmpty("LANYI_TEST_REQUIRE_PG") &&
        qEnvironmentVariableIsEmpty("LANYI_TEST_PG")) {
        fprintf(stderr, "LANYI_TEST_REQUIRE_PG is set but LANYI_TEST_PG names no server\n");
        // Exit code 3 stops the run before any test, so a run that requires PostgreSQL cannot pass
        // by skipping its tests.
        std::exit(3);
    }
}

std::string engineName(const ::testing::TestParamInfo<Dialect>& info) {
    return info.param == Dialect::SQLite ? "SQLite" : "PostgreSQL";
}

TestServer::TestServer(Dialect engine) {
    // A prefix such as t12345678_ keeps the names of tests sharing a server apart; the modulo caps
    // it at eight digits.
    m_prefix = QStringLiteral("t%1_").arg(QRandomGenerator::global()->generate() % 100000000u);
    m_dir = std::make_unique<QTemporaryDir>();
    if (engine == Dialect::SQLite) {
        m_config.engine = Dialect::SQLite;
    } else {
        m_config = pgConfigFromEnv();
        m_config.catalogName = m_prefix + "master";
        m_made << m_config.catalogName;
    }
    // PostgreSQL too: the temporary files of backups stay in the test's folder.
    m_config.dataDir = m_dir->path();
    m_admin = std::make_unique<ServerAdmin>(m_config);
}

TestServer::TestServer(const ServerConfig& postgres) : m_config(postgres) {
    m_prefix = QStringLiteral("t%1_").arg(QRandomGenerator::global()->generate() % 100000000u);
    m_dir = std::make_unique<QTemporaryDir>();
    m_config.catalogName = m_prefix + "master";
    m_made << m_config.catalogName;
    m_config.dataDir = m_dir->path();
    m_admin = std::make_unique<ServerAdmin>(m_config);
}

TestServer::~TestServer() {
    // SQLite databases live in the temporary folder and go when it does.
    if (m_config.engine != Dialect::PostgreSQL) return;
    for (const QString& name : m_made) {
        try {
            m_admin->dropDatabase(name);
        } catch (const DbError& e) {
            // A failed drop is only printed, so the remaining databases are still tried.
            fprintf(stderr, "cannot drop %s: %s\n", qPrintable(name), qPrintable(e.message()));
        }
    }
}

QString TestServer::uniqueName(const QString& stem) {
    const QString n = m_prefix + stem;
    // The name is recorded before the database is created, so the destructor tries to drop it even
    // when creating it fails.
    m_made << n;
    return n;
}

void TestServer::forget(const QString& database) {
    m_made.removeAll(database);
}

std::unique_ptr<Database> TestServer::newAccountDatabase(const QString& stem, QString* nameOut) {
    const QString name = uniqueName(stem);
    if (nameOut) *nameOut = name;
    m_admin->createDatabase(name);
    auto db = m_admin->openDatabase(name);
    AccountSets::buildAccountDatabase(*db, QString());
    return db;
}

void DbTest::SetUp() {
    LANYI_REQUIRE_ENGINE(GetParam());
    server = makeServer();
    auto d = server->newAccountDatabase(QStringLiteral("acct"), &database);
    dm = std::make_unique<TDM>(std::move(d));
    dm->session().setUser(TUser{1, QStringLiteral("管理员"), 1});
}

void DbTest::TearDown() {
    // The connection closes before the server drops its database.
    dm.reset();
    server.reset();
}

void waitForLockWaiter(const ConnectionParams& params, const char* never) {
    Database watcher(params);
    QDeadlineTimer deadline(20000);
    // Polls every 2 ms, for up to 20 s, until a session of this database waits on a lock; on
    // timeout the test fails with the message never.
    while (watcher
               .scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND wait_event_type = 'Lock'")
               .toInt() == 0) {
        ASSERT_FALSE(deadline.hasExpired()) << never;
        QThread::msleep(2);
    }
}

}  // namespace lanyi::test
