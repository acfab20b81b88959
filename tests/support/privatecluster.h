#pragma once
// A PostgreSQL cluster owned by one test, for what only a server of one's own
// allows: stopping it, starting it again, restarting it under open sessions.
// The shared test server is never touched (other tests run against it at the
// same time). initdb and pg_ctl refuse to run as root: as root they run as the
// user postgres. The binaries come from LANYI_TEST_PG_BIN, else the newest
// /usr/lib/postgresql/*/bin.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "data/serveradmin.h"

namespace lanyi::test {

class PrivateCluster {
public:
    // Makes and starts the cluster; error() says why when it could not.
    PrivateCluster();
    // Stops the cluster (fast) and removes it, also after a failed test.
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    bool running() const { return m_running; }
    QString error() const { return m_error; }
    // The server with a catalog name of the test's own.
    ServerConfig config() const;

    // Fast shutdown: every session is ended, as an administrator's restart does.
    bool stop();
    bool start();
    bool restart() { return stop() && start(); }

private:
    bool pgCtl(const QString& args);
    bool runAsServerUser(const QString& command, QString* output);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_password;
    int m_port = 0;
    bool m_running = false;
    QString m_error;
};

// First line of a test that needs a cluster of its own: fails when the
// PostgreSQL tests are required (CI), skips otherwise.
#define LANYI_REQUIRE_CLUSTER(cluster)                                                            \
    do {                                                                                          \
        if (!(cluster).running()) {                                                               \
            if (!qEnvironmentVariableIsEmpty("LANYI_TEST_REQUIRE_PG")) {                          \
                FAIL() << "cannot start a PostgreSQL cluster: " << qPrintable((cluster).error()); \
            }                                                                                     \
            GTEST_SKIP() << "no PostgreSQL cluster: " << qPrintable((cluster).error());           \
        }                                                                                         \
    } while (0)

}  // namespace lanyi::test
