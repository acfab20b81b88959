// Restoring the account set the program works in, and restoring over a set
// that is damaged: the set comes back whole, nothing of the old file or of the
// program's old connection reaches it, and a restore that fails says why.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "admin/frmlistbfhf.h"
#include "app/login.h"
#include "backupfixture.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "masterdata/gui_codetables.h"
#include "support/books.h"
#include "support/clichild.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Descriptors of this process open on the database file or its companions.
int descriptorsOn(const QString& databaseFile) {
    const QString file = QFileInfo(databaseFile).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (target == file + suffix) ++n;
        }
    }
    return n;
}

// Sessions the server has on the database.
int sessionsOn(ServerAdmin& admin, const QString& database) {
    return admin.openMaintenance()
        ->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?", {admin.physicalName(database)})
        .toInt();
}

QStringList warehouses(Database& db) {
    QStringList out;
    for (const QSqlRecord& r : db.rows("SELECT 仓库名称 FROM 仓库表 ORDER BY 仓库名称")) {
        out << r.value(0).toString();
    }
    return out;
}

QStringList logEntries(Database& db) {
    QStringList out;
    for (const QSqlRecord& r : db.rows("SELECT 模块, 操作 FROM 系统日志 ORDER BY ID")) {
        out << r.value(0).toString() + "/" + r.value(1).toString();
    }
    return out;
}

}  // namespace

// The program's own set, with books posted, registered in the catalog.
class RestoreOpenSet : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        catalog = server->admin().openCheckedCatalog();
        catalog->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES ('01', '甲', "
            "?, '进销存', 1)",
            {database});
        service = std::make_unique<BackupService>(server->admin(), *catalog);
        setTerminateHandler([this] { ++terminated; });
    }
    void TearDown() override {
        setTerminateHandler({});
        setFaultHook({});
        BooksTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<BackupService> service;
    ScriptedMessages msgs;
    int terminated = 0;
};

TEST_P(RestoreOpenSet, TheOpenSetIsRestoredWholeThroughTheWindow) {
    const bool sqlite = GetParam() == Dialect::SQLite;
    const int w = warehouse("总库");
    const int g = product("A", 5);
    goLive({{w, g, 10, 5}});
    receive(w, {{g, 4, 6}});
    expectConsistent();
    const QStringList warehousesBefore = warehouses(db());
    service->backup(database, dir.filePath("books"), "月初", "");
    const QStringList logBefore = logEntries(db());

    // Worked on after the backup: a warehouse and an issue.
    warehouse("新库");
    issue(w, {{g, 3, 0}});
    ASSERT_NE(warehouses(db()), warehousesBefore);

    // As in the program: a list open on the set, the restore list of the main window.
    ShowCodeTableList(dm->session(), "CK");
    BackupHooks hooks = openSetHooks(*dm, database, terminateProgram);
    hooks.session = &dm->session();
    ShowBackupList(database, server->admin(), *catalog, ListMode::Browse, BackupListKind::Restore, hooks);
    TfrmListBFHF* list = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* l = qobject_cast<TfrmListBFHF*>(top); l && l->isVisible()) list = l;
    }
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model().rowCount(), 1);
    list->setCurrentRow(0);

    // Just before the old set is replaced, the program has nothing of it open.
    const QString file = sqlite ? server->admin().sqliteFile(database) : QString();
    int heldAtSwap = -1;
    setFaultHook([&](const QString& step) {
        if (step != "restore-swap") return;
        heldAtSwap = sqlite ? descriptorsOn(file) : sessionsOn(server->admin(), database);
    });
    whenModal([](QDialog* d) {
        auto* hf = qobject_cast<TfrmEditHF*>(d);
        ASSERT_NE(hf, nullptr);
        QTest::mouseClick(child<QPushButton>(hf, "Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(list, "btnEdit"), Qt::LeftButton);
    setFaultHook({});
    ASSERT_EQ(msgs.infos, QStringList{"数据恢复完成,请重新启动系统！"});
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(heldAtSwap, 0);

    // The program ends: its windows close (saving their layout) and the data
    // module goes (its "退出"); none of it reaches either file.
    for (QWidget* top : QApplication::topLevelWidgets()) top->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm.reset();
    if (sqlite) {
        EXPECT_FALSE(QFile::exists(file + "-wal"));
        EXPECT_FALSE(QFile::exists(file + "-shm"));
        EXPECT_FALSE(QFileInfo::exists(file + ".restoring"));
    }

    // The next start opens the set as it was backed up.
    dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->ConnectAccountSet(server->admin(), database)) << dm->lastError().toStdString();
    if (sqlite) {
        EXPECT_EQ(db().scalar("PRAGMA integrity_check").toString(), "ok");
    }
    EXPECT_EQ(warehouses(db()), warehousesBefore);
    EXPECT_EQ(logEntries(db()), logBefore);
    const Figures f = figures(w, g);
    EXPECT_DOUBLE_EQ(f.curQty, 14);
    EXPECT_DOUBLE_EQ(f.curAmt, 74);
    expectConsistent();
    // And works on: the books take the next document.
    dm->session().setUser(TUser{1, "管理员", 1});
    issue(w, {{g, 1, 0}});
    EXPECT_DOUBLE_EQ(figures(w, g).curQty, 13);
    expectConsistent();
}

TEST_P(RestoreOpenSet, AFailedRestoreOfTheOpenSetSaysWhyAndTheProgramWorksOn) {
    const int w = warehouse("总库");
    const BackupRecord r = service->backup(database, dir.filePath("books"), "", "");
    warehouse("新库");
    BackupHooks hooks = openSetHooks(*dm, database, terminateProgram);
    hooks.session = &dm->session();
    TfrmEditHF d(*service, hooks, *service->record(r.id));
    qputenv("LANYI_FAULT_AT", "restore-swap:ENOSPC");
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    qunsetenv("LANYI_FAULT_AT");
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].startsWith("数据恢复失败！")) << msgs.infos[0].toStdString();
    EXPECT_TRUE(msgs.infos[0].contains("磁盘空间不足")) << msgs.infos[0].toStdString();
    EXPECT_EQ(terminated, 0);
    // The same connection is open again: the windows holding it work on.
    EXPECT_EQ(warehouses(db()), (QStringList{"总库", "新库"}));
    EXPECT_GT(warehouse("第三库"), w);
}

LANYI_INSTANTIATE_ENGINES(RestoreOpenSet);

// A set damaged beyond opening is replaced without being read.
class RestoreOverDamage : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setCompany("甲");
        backup = service->backup(database, dir.filePath("nightly"), "", "");
    }
    CliResult cli(const QStringList& args, const QString& fault = {}) {
        return runCliChild(server->config(), args, fault);
    }
    // What the set holds once restored: the backed-up rows, whole.
    void expectRestored() {
        auto db = server->admin().openDatabase(database);
        if (GetParam() == Dialect::SQLite) {
            EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
        }
        EXPECT_EQ(db->scalar("SELECT 公司名称 FROM 企业信息表").toString(), "甲");
        for (const LedgerIssue& i : checkLedger(*db, postingSources()))
            ADD_FAILURE() << i.rule.toStdString() << ": " << i.detail.toStdString();
        if (GetParam() == Dialect::SQLite) {
            EXPECT_FALSE(QFileInfo::exists(server->admin().sqliteFile(database) + ".restoring"));
        }
    }
    // A write-ahead log with committed pages of another database.
    QByteArray foreignLog() {
        ConnectionParams p;
        p.database = dir.filePath("other.db");
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(p.database + suffix);
        Database other(p);
        other.exec("PRAGMA wal_autocheckpoint = 0");
        other.exec("CREATE TABLE t (x TEXT)");
        for (int i = 0; i < 50; ++i)
            other.exec("INSERT INTO t VALUES (?)", {QString(500, QChar('a' + i % 26))});
        QFile wal(p.database + "-wal");
        EXPECT_TRUE(wal.open(QIODevice::ReadOnly));
        return wal.readAll();
    }
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    BackupRecord backup;
};

TEST_P(RestoreOverDamage, TheServiceAndTheCommandReplaceADamagedSet) {
    const bool sqlite = GetParam() == Dialect::SQLite;
    const QString file = sqlite ? server->admin().sqliteFile(database) : QString();
    struct Damage {
        const char* what;
        Dialect engine;
        std::function<void()> apply;
    } damages[] = {
        {"a file that is no database, with a log and index of garbage", Dialect::SQLite,
         [&] {
             write(file, QByteArray(16384, '\x5a'));
             write(file + "-wal", QByteArray(4096, '\x11'));
             write(file + "-shm", QByteArray(32768, '\x22'));
         }},
        {"the write-ahead log of another database beside it", Dialect::SQLite,
         [&] { write(file + "-wal", foreignLog()); }},
        {"every table dropped", Dialect::PostgreSQL,
         [&] {
             auto db = server->admin().openDatabase(database);
             db->exec("DROP SCHEMA public CASCADE");
             db->exec("CREATE SCHEMA public");
         }},
        {"a database the server marked invalid (an interrupted drop)", Dialect::PostgreSQL,
         [&] {
             server->admin().openMaintenance()->exec(
                 "UPDATE pg_database SET datconnlimit = -2 WHERE datname = ?",
                 {server->admin().physicalName(database)});
         }},
    };
    for (const Damage& d : damages) {
        if (d.engine != GetParam()) continue;
        SCOPED_TRACE(d.what);
        for (const bool viaCommand : {false, true}) {
            SCOPED_TRACE(viaCommand ? "lanyi-cli restore" : "the service");
            d.apply();
            if (viaCommand) {
                const CliResult r =
                    cli({"restore", database, backup.path, "--id", QString::number(backup.id)});
                EXPECT_EQ(r.code, 0) << r.err.toStdString();
            } else {
                EXPECT_NO_THROW(service->restore(backup.id, "")) << d.what;
            }
            expectRestored();
        }
    }
}

TEST_P(RestoreOverDamage, AFailedRestoreSaysWhyInTheWindowAndTheCommand) {
    const bool sqlite = GetParam() == Dialect::SQLite;
    struct Failure {
        const char* step;  // where the disk fills up
        bool sqliteOnly;
    } failures[] = {
        {"restore-swap", false},
        {"restore-set-aside", true},  // the old file already moved aside: it goes back
    };
    setTerminateHandler([] {});
    for (const Failure& f : failures) {
        if (f.sqliteOnly && !sqlite) continue;
        SCOPED_TRACE(f.step);
        setCompany("乙");
        // The account-set manager's restore: no set is open.
        ScriptedMessages msgs;
        int terminated = 0;
        TfrmEditHF d(*service, BackupHooks{nullptr, {}, {}, [&] { ++terminated; }}, backup);
        qputenv("LANYI_FAULT_AT", QByteArray(f.step) + ":ENOSPC");
        QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
        qunsetenv("LANYI_FAULT_AT");
        ASSERT_EQ(msgs.infos.size(), 1);
        EXPECT_TRUE(msgs.infos[0].startsWith("数据恢复失败！")) << msgs.infos[0].toStdString();
        EXPECT_TRUE(msgs.infos[0].contains("磁盘空间不足")) << msgs.infos[0].toStdString();
        EXPECT_EQ(terminated, 0);
        EXPECT_EQ(company(), "乙");

        const CliResult r = cli({"restore", database, backup.path}, QString(f.step) + ":ENOSPC");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("数据恢复失败！")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("磁盘空间不足")) << r.err.toStdString();
        EXPECT_EQ(company(), "乙");
        if (sqlite) {
            const QString file = server->admin().sqliteFile(database);
            EXPECT_FALSE(QFileInfo::exists(file + ".restoring"));
            EXPECT_EQ(server->admin().openDatabase(database)->scalar("PRAGMA integrity_check").toString(),
                      "ok");
        }
    }
    setTerminateHandler({});
}

// SQLite swaps files (PostgreSQL renames databases, tested with the other
// interrupted steps). Killed in the middle of the swap, the set is put right
// by the next command: the old set back while the new file had not taken its
// name, else the new one.
class KilledSwap : public RestoreOverDamage {};

TEST_P(KilledSwap, IsPutRightAtTheNextStart) {
    const QString file = server->admin().sqliteFile(database);
    const struct {
        const char* step;
        const char* company;
    } cases[] = {{"restore-set-aside", "乙"}, {"restore-swapped", "甲"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        setCompany("乙");
        const CliResult killed = cli({"restore", database, backup.path}, c.step);
        ASSERT_TRUE(killed.killed) << killed.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file + ".restoring"));
        const CliResult next = cli({"list-backups", database});
        ASSERT_EQ(next.code, 0) << next.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file + ".restoring"));
        EXPECT_EQ(company(), c.company);
        EXPECT_EQ(server->admin().openDatabase(database)->scalar("PRAGMA integrity_check").toString(), "ok");
    }
}

LANYI_INSTANTIATE_ENGINES(RestoreOverDamage);
INSTANTIATE_TEST_SUITE_P(Engines, KilledSwap, ::testing::Values(Dialect::SQLite), engineName);

TEST(RestoreFailureText, SaysWhatTheEngineMeans) {
    const struct {
        QString reason;
        QString expected;
    } cases[] = {
        {"database or disk is full", "数据恢复失败！磁盘空间不足（database or disk is full）"},
        {"file is not a database Unable to fetch row",
         "数据恢复失败！文件不是数据库或已损坏（file is not a database Unable to fetch row）"},
        {"QPSQL: Unable to connect ()", "数据恢复失败！不能连接数据库服务器（QPSQL: Unable to connect）"},
        // The system's own reasons are said as they are.
        {"不能替换 /d/a.db：磁盘空间不足", "数据恢复失败！不能替换 /d/a.db：磁盘空间不足"},
        {"something unforeseen", "数据恢复失败！数据库报告：something unforeseen"},
        {"", "数据恢复失败！"},
    };
    for (const auto& c : cases) EXPECT_EQ(restoreFailureText(c.reason), c.expected) << c.reason.toStdString();
}
