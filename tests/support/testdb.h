#pragma once
// Every data test runs on SQLite and, when LANYI_TEST_PG names a server, on
// PostgreSQL. Each test gets databases of its own.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "data/database.h"
#include "data/datamodule.h"
#include "data/serveradmin.h"
#include "support/qtprint.h"

namespace lanyi::test {

// Both engines, always. A PostgreSQL case skips when LANYI_TEST_PG names no
// server, and fails instead when LANYI_TEST_REQUIRE_PG is set, so that CI
// never skips PostgreSQL silently.
std::vector<Dialect> engines();
bool engineAvailable(Dialect engine);
void checkEnginesConfigured();
std::string engineName(const ::testing::TestParamInfo<Dialect>& info);

// A server of its own for one test: a temporary data folder (SQLite) or a
// unique catalog name and database prefix (PostgreSQL); dropped afterwards.
class TestServer {
public:
    explicit TestServer(Dialect engine);
    // On a PostgreSQL server of the test's own (a private cluster).
    explicit TestServer(const ServerConfig& postgres);
    ~TestServer();
    ServerConfig config() const { return m_config; }
    ServerAdmin& admin() { return *m_admin; }
    // A database name unique to this test.
    QString uniqueName(const QString& stem);
    // Creates a complete account set database (schema, seeds, layouts) without the catalog.
    std::unique_ptr<Database> newAccountDatabase(const QString& stem = QStringLiteral("acct"),
                                                 QString* name = nullptr);
    void forget(const QString& database);  // already dropped by the test

private:
    ServerConfig m_config;
    std::unique_ptr<ServerAdmin> m_admin;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_made;
    QString m_prefix;
};

// Fixture: a fresh account set database and a data module on it.
class DbTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The server the test's books live on; a test with a server of its own
    // (a private cluster) gives it here.
    virtual std::unique_ptr<TestServer> makeServer() { return std::make_unique<TestServer>(GetParam()); }
    Database& db() { return dm->db(); }
    // The session on the test's account set; logged in as 管理员 (role 1).
    Session& session() { return dm->session(); }
    void loginAs(const TUser& user) { dm->session().setUser(user); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;
    QString database;
};

// PostgreSQL only: returns once some session on the database waits for a
// lock, i.e. the other workstation has reached the row this one holds. The
// deadline only turns a hang into a failure (`never` says which wait).
void waitForLockWaiter(const ConnectionParams& params, const char* never);

// First line of a SetUp (or test) that needs a server of the engine.
#define LANYI_REQUIRE_ENGINE(engine)                                                        \
    do {                                                                                    \
        if (!::lanyi::test::engineAvailable(engine)) {                                      \
            if (!qEnvironmentVariableIsEmpty("LANYI_TEST_REQUIRE_PG")) {                    \
                FAIL() << "LANYI_TEST_REQUIRE_PG is set but LANYI_TEST_PG names no server"; \
            }                                                                               \
            GTEST_SKIP() << "no PostgreSQL server (set LANYI_TEST_PG)";                     \
        }                                                                                   \
    } while (0)

#define LANYI_INSTANTIATE_ENGINES(Suite)                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::ValuesIn(::lanyi::test::engines()), \
                             ::lanyi::test::engineName)

}  // namespace lanyi::test
