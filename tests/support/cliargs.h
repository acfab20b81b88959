#pragma once
// Running lanyi-cli in-process against a test's server, as an administrator
// would from a shell.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/cli.h"
#include "data/serveradmin.h"
#include "support/testdb.h"

namespace lanyi::test {

// "lanyi-cli" and the options that name the test's server (the PostgreSQL
// password goes through PGPASSWORD, as it would for an administrator).
inline QStringList cliServerArgs(const ServerConfig& cfg) {
    QStringList base{"lanyi-cli"};
    if (cfg.engine == Dialect::SQLite) {
        base << "--engine"
             << "sqlite"
             << "--data-dir" << cfg.dataDir;
    } else {
        qputenv("PGPASSWORD", cfg.password.toUtf8());
        base << "--engine"
             << "postgres"
             << "--host" << cfg.host << "--port" << QString::number(cfg.port) << "--user" << cfg.user
             << "--catalog" << cfg.catalogName;
    }
    return base;
}

// Runs the command; its output and errors together in *out.
inline int runCliCaptured(const QStringList& args, QString* out) {
    QString o, e;
    QTextStream os(&o), es(&e);
    const int code = runCli(args, os, es);
    os.flush();
    es.flush();
    if (out) *out = o + e;
    return code;
}

// What one run printed.
struct CliRun {
    int code = -1;
    QString out, err;
    QString text() const { return out + err; }
};

// lanyi-cli on a test's server, and the account set most command-line tests
// start from: a fresh catalog (init) and one set made by create-account-set.
class CliBooks {
public:
    explicit CliBooks(TestServer& server) : m_server(server), m_base(cliServerArgs(server.config())) {}

    // The command on the server; output and errors apart.
    CliRun run(const QStringList& args) const {
        CliRun r;
        QTextStream o(&r.out), e(&r.err);
        r.code = runCli(m_base + args, o, e);
        o.flush();
        e.flush();
        return r;
    }
    // The same, output and errors together in *text.
    int run(const QStringList& args, QString* text) const {
        const CliRun r = run(args);
        if (text) *text = r.text();
        return r.code;
    }
    // The command on the test's account set (--database books).
    CliRun onBooks(const QStringList& args) const { return run(QStringList{"--database", books} + args); }
    int onBooks(const QStringList& args, QString* text) const {
        return run(QStringList{"--database", books} + args, text);
    }

    // The catalog (init); a failure carries the command's output.
    ::testing::AssertionResult init() {
        m_initialised = true;
        return succeeded({"init"});
    }
    // The account set `books` as code/name, after init where this has not
    // run it yet.
    ::testing::AssertionResult makeBooks(const QString& code = QStringLiteral("001"),
                                         const QString& name = QStringLiteral("岚驿")) {
        if (!m_initialised) {
            if (auto r = init(); !r) return r;
        }
        books = m_server.uniqueName(QStringLiteral("books"));
        return succeeded({"create-account-set", code, name, books});
    }
    std::unique_ptr<Database> openBooks() const { return m_server.admin().openDatabase(books); }

    // A path in a folder of the test's own.
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // A file there holding these bytes; its path.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
        return f.fileName();
    }

    QString books;

private:
    ::testing::AssertionResult succeeded(const QStringList& args) const {
        const CliRun r = run(args);
        if (r.code == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << args.join(' ').toStdString() << " exited " << r.code << ": " << r.text().toStdString();
    }

    TestServer& m_server;
    QStringList m_base;
    QTemporaryDir m_dir;
    bool m_initialised = false;
};

// Fixture: a server of the engine's own, its catalog made through lanyi-cli.
class CliTest : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        cli = std::make_unique<CliBooks>(*server);
        ASSERT_TRUE(cli->init());
    }
    std::unique_ptr<TestServer> server;
    std::unique_ptr<CliBooks> cli;
};

// Fixture: CliTest with the account set made (001 岚驿); `books` names it.
class CliBooksTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(cli->makeBooks());
        books = cli->books;
    }
    QString books;
};

}  // namespace lanyi::test
