// Backups and restores interrupted at chosen steps, two at once, and files
// made to break them. A child lanyi-cli is killed or stopped at a named step
// (LANYI_FAULT_AT); the checks run afterwards in this process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "admin/backupservice.h"
#include "backupfixture.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "support/clichild.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Waits for a state another process reaches on its own; false after a minute.
bool eventually(const std::function<bool()>& reached) {
    QElapsedTimer t;
    t.start();
    while (!reached()) {
        if (t.elapsed() > 60000) return false;
        QThread::msleep(20);
    }
    return true;
}

bool stopped(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2, 1) == "T";
}

// The process waits for a file lock another holds.
bool waitingForLock(qint64 pid) {
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.contains("->") && line.contains(" " + QByteArray::number(pid) + " ")) return true;
    }
    return false;
}

}  // namespace

class BackupFaults : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setCompany("甲");
        path = dir.filePath("nightly.QZB");
        first = service->backup(database, path, "第一", "");
    }
    CliResult cli(const QStringList& args, const QString& fault = {}) {
        return runCliChild(server->config(), args, fault);
    }
    // PostgreSQL frees a killed process's session (and its locks) as soon as it
    // notices the closed connection.
    void waitForKilledSessions() {
        if (GetParam() != Dialect::PostgreSQL) return;
        ASSERT_TRUE(eventually([&] { return (bool)server->admin().lockDatabaseWork(database); }));
    }
    // What interrupted work may leave: temporary folders, work databases.
    QStringList leftovers() {
        QStringList out =
            QDir(server->config().dataDir + "/tmp").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (GetParam() == Dialect::PostgreSQL) {
            auto m = server->admin().openMaintenance();
            for (const QSqlRecord& r : m->rows("SELECT datname FROM pg_database WHERE datname LIKE ?",
                                               {"lanyi\\_%" + database.toLower() + "\\_%"})) {
                out << r.value(0).toString();
            }
        }
        return out;
    }
    QString path;
    BackupRecord first;
};

TEST_P(BackupFaults, AKilledBackupOrRestoreCostsNothingElse) {
    const bool pg = GetParam() == Dialect::PostgreSQL;
    struct Case {
        QString step;
        bool restore;
        QString companyAfter;  // what the set holds once the next command ran
        bool pgOnly;
    } cases[] = {
        {"backup-dumping", false, "乙", true},
        {"backup-dumped", false, "乙", false},
        {"backup-append-half", false, "乙", false},
        {"backup-synced", false, "乙", false},
        {"restore-extracted", true, "乙", false},
        {"restore-loading", true, "乙", true},
        {"restore-swap", true, "乙", false},
        {"restore-half-swapped", true, "乙", true},  // renamed back at the next start
        {"restore-swapped", true, "甲", true},       // the restore was complete
    };
    for (const Case& c : cases) {
        if (c.pgOnly && !pg) continue;
        SCOPED_TRACE(c.step.toStdString());
        setCompany("乙");
        const int entriesBefore = int(readBackupEntries(path).size());
        const int rowsBefore = int(service->list(database).size());
        const CliResult killed =
            c.restore ? cli({"restore", database, path, "--id", QString::number(first.id)}, c.step)
                      : cli({"backup", database, path}, c.step);
        ASSERT_TRUE(killed.killed) << killed.err.toStdString();
        waitForKilledSessions();

        // The next command of any kind repairs and sweeps. On a shared server
        // another program's sweep may hold a leftover at that moment and finish it.
        const CliResult next = cli({"list-backups", database});
        ASSERT_EQ(next.code, 0) << next.err.toStdString();
        EXPECT_TRUE(eventually([&] { return leftovers().isEmpty(); })) << leftovers().join(' ').toStdString();
        EXPECT_EQ(company(), c.companyAfter);
        // A killed backup has no row; its entry is in the file only once it was synced.
        EXPECT_EQ(service->list(database).size(), rowsBefore);
        EXPECT_EQ(readBackupEntries(path).size(), entriesBefore + (c.step == "backup-synced" ? 1 : 0));

        // Every earlier backup restores, and the file takes the next one.
        setCompany("丙");
        service->restore(first.id, "");
        EXPECT_EQ(company(), "甲");
        setCompany("丁");
        const BackupRecord after = service->backup(database, path, "之后", "");
        setCompany("戊");
        service->restore(after.id, "");
        EXPECT_EQ(company(), "丁");
        EXPECT_EQ(scanBackupFile(path).intactEnd, QFileInfo(path).size());
    }
}

// A restore or creation waits a moment for the lock (another workstation's
// sweep of leftovers holds it briefly) and gives up when the time runs out.
TEST_P(BackupFaults, TheWorkLockIsWaitedForAMomentOnly) {
    if (GetParam() != Dialect::PostgreSQL) GTEST_SKIP() << "a lock of the server";
    auto held = server->admin().lockDatabaseWork(database);
    ASSERT_TRUE(held);
    EXPECT_FALSE(server->admin().lockDatabaseWork(database, 200));
    held.reset();
    auto next = server->admin().lockDatabaseWork(database, 200);
    ASSERT_TRUE(next);
    EXPECT_FALSE(server->admin().lockDatabaseWork(database));
}

TEST_P(BackupFaults, TwoAppendsAtOnceTakeTurns) {
    setCompany("A");
    auto a =
        startCli(server->config(), {"backup", database, path, "--remark", "A"}, "backup-append-half:stop");
    ASSERT_TRUE(eventually([&] { return stopped(a->processId()); }));
    // A is half-way through its entry, holding the file. B arrives.
    setCompany("B");
    auto b = startCli(server->config(), {"backup", database, path, "--remark", "B"});
    ASSERT_TRUE(
        eventually([&] { return b->state() == QProcess::NotRunning || waitingForLock(b->processId()); }));
    ::kill(pid_t(a->processId()), SIGCONT);
    const CliResult ra = finishCli(*a);
    const CliResult rb = finishCli(*b);
    EXPECT_EQ(ra.code, 0) << ra.err.toStdString();
    EXPECT_EQ(rb.code, 0) << rb.err.toStdString();

    const BackupFileScan scan = scanBackupFile(path);
    EXPECT_TRUE(scan.damaged.isEmpty());
    ASSERT_EQ(scan.entries.size(), 3);
    for (const BackupRecord& r : service->list(database)) {
        if (r.remark != "A" && r.remark != "B") continue;
        setCompany("其他");
        service->restore(r.id, "");
        EXPECT_EQ(company(), r.remark);
    }
}

TEST_P(BackupFaults, CraftedBackupsAreRefused) {
    const bool pg = GetParam() == Dialect::PostgreSQL;
    const QString marker = QStringLiteral("/tmp/lanyi-crafted-%1").arg(QCoreApplication::applicationPid());
    struct Case {
        QStringList sql;
        QString message;
        bool pgOnly;
    } cases[] = {
        // The server runs an operating-system command when the view is refreshed.
        {{"CREATE FUNCTION lanyi_probe() RETURNS int LANGUAGE plpgsql AS $$ BEGIN "
          "EXECUTE 'COPY (SELECT 1) TO PROGRAM ''cat >/dev/null; touch " +
              marker + "'''; RETURN 1; END $$",
          "CREATE MATERIALIZED VIEW 探针 AS SELECT lanyi_probe() AS x"},
         "帐套以外的内容",
         true},
        {{"CREATE TABLE 附加表 (ID INTEGER, 内容 TEXT)", "INSERT INTO 附加表 VALUES (1, 'x')"},
         "帐套以外的表",
         true},
        {{"ALTER TABLE 仓库表 ADD COLUMN 附加 TEXT"}, "不是帐套的列", true},
        {{"DELETE FROM 用户表"}, "不是帐套的数据", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.pgOnly && !pg) continue;
        SCOPED_TRACE(c.message.toStdString());
        ++n;
        const QString crafted = newSet("crafted" + QString::number(n), "c" + QString::number(n));
        {
            auto db = server->admin().openDatabase(crafted);
            for (const QString& sql : c.sql) db->exec(sql);
        }
        QFile::remove(marker);
        const BackupRecord r = service->backup(crafted, dir.filePath("crafted"), "", "");
        setCompany("乙");
        try {
            service->restoreFile(database, r.path, r.id, "");
            ADD_FAILURE() << "a crafted backup was restored";
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(company(), "乙");
        EXPECT_EQ(leftovers(), QStringList());
    }
}

LANYI_INSTANTIATE_ENGINES(BackupFaults);

// pg_dump and pg_restore end with the program that started them.
TEST(PostgresTools, EndWithTheirParent) {
    LANYI_REQUIRE_ENGINE(Dialect::PostgreSQL);
    TestServer server(Dialect::PostgreSQL);
    auto catalog = server.admin().openCheckedCatalog();
    QString db;
    server.newAccountDatabase("held", &db);
    QTemporaryDir dir;
    // The dump waits for this lock for as long as it lives.
    auto holder = server.admin().openDatabase(db);
    Transaction t(*holder);
    holder->exec("LOCK TABLE 企业信息表 IN ACCESS EXCLUSIVE MODE");
    const CliResult r = runCliChild(server.config(), {"backup", db, dir.filePath("x")}, "backup-dumping");
    ASSERT_TRUE(r.killed) << r.err.toStdString();
    // Left alone, the dump would wait for the lock for ever.
    auto dumps = [&] {
        int n = 0;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile f("/proc/" + pid + "/cmdline");
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray cmd = f.readAll();
            if (cmd.contains("pg_dump") && cmd.contains(db.toLower().toUtf8())) ++n;
        }
        return n;
    };
    EXPECT_TRUE(eventually([&] { return dumps() == 0; }));
}

// SQLite: "in use" means any session that could write, and the lock comes
// before the file.
class SqliteInUse : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(Dialect::SQLite);
        catalog = server->admin().openCheckedCatalog();
        server->newAccountDatabase("books", &database);
        catalog->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('01', '甲', ?, "
            "'进销存')",
            {database});
        service = std::make_unique<BackupService>(server->admin(), *catalog);
        file = server->admin().sqliteFile(database);
        backup = service->backup(database, dir.filePath("b"), "", "");
    }
    QString company() {
        return server->admin().openDatabase(database)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
    }
    // A connection that takes none of this program's locks, as another tool's.
    std::unique_ptr<Database> foreignConnection() {
        ConnectionParams p;
        p.database = file;
        return std::make_unique<Database>(p);
    }

    QTemporaryDir dir;
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<BackupService> service;
    QString database, file;
    BackupRecord backup;
};

TEST_F(SqliteInUse, AWriterInATransactionKeepsTheFile) {
    auto writer = foreignConnection();
    Transaction t(*writer);
    writer->exec("UPDATE 企业信息表 SET 公司名称 = '写入中'");
    try {
        service->restore(backup.id, "");
        ADD_FAILURE() << "replaced under an open writer";
    } catch (const Refusal& e) {
        EXPECT_TRUE(e.message().contains("正被其他用户使用")) << e.message().toStdString();
    }
    t.commit();  // no "disk I/O error": the file is still the writer's
    EXPECT_EQ(company(), "写入中");
}

TEST_F(SqliteInUse, NoSetIsOpenedWhileARestoreHoldsIt) {
    QProcess restoring;
    restoring.start("flock", {"-x", "-o", file + ".lock", "-c", "echo held; sleep 60"});
    ASSERT_TRUE(restoring.waitForReadyRead(10000));
    EXPECT_THROW(server->admin().openDatabase(database), DbError);
    TDM dm;
    EXPECT_FALSE(dm.ConnectAccountSet(server->admin(), database));
    EXPECT_TRUE(dm.lastError().contains("正在恢复")) << dm.lastError().toStdString();
    restoring.kill();
    restoring.waitForFinished();
    EXPECT_TRUE(dm.ConnectAccountSet(server->admin(), database));
}

TEST_F(SqliteInUse, ACrashedTransactionIsRolledBackNotCutOff) {
    const int warehouses =
        server->admin().openDatabase(database)->scalar("SELECT COUNT(*) FROM 仓库表").toInt();
    // Another tool dies in a transaction big enough to have written into the file.
    QProcess tool;
    tool.start("sqlite3", {file});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(
        "PRAGMA cache_size = 2;\nBEGIN;\nUPDATE 企业信息表 SET 公司名称 = '未提交';\n"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO 仓库表 (仓库名称, 地址) SELECT 'w' || i, printf('%.400c', 'x') FROM n;\n.print ready\n");
    ASSERT_TRUE(tool.waitForReadyRead(30000));
    tool.kill();
    tool.waitForFinished();
    // The set keeps a write-ahead log; an older file a rollback journal.
    ASSERT_TRUE(QFile::exists(file + "-wal") || QFile::exists(file + "-journal"));

    // The restore stops just before the swap: the old set must be whole.
    setFaultHook([](const QString& step) {
        if (step == "restore-swap") throw DbError("stopped");
    });
    EXPECT_THROW(service->restore(backup.id, ""), DbError);
    setFaultHook({});
    auto db = server->admin().openDatabase(database);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 仓库表").toInt(), warehouses);
    EXPECT_EQ(company(), "岚驿公司");
}
