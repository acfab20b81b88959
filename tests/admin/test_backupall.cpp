// backup-all: every account set into its dated file, the older files beyond
// the number kept removed, never the only good backup and nothing when the
// backup failed; what is left restores.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "app/backupall.h"
#include "backupfixture.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "support/cliargs.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

const QDate kMonday(2026, 3, 2);
const QDate kTuesday(2026, 3, 3);
const QDate kWednesday(2026, 3, 4);

}  // namespace

class BackupAll : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        second = newSet("shop", "02");
    }
    QList<SetBackupResult> run(const QDate& day, int keep) {
        return backupAllSets(server->admin(), *catalog, dir.filePath("nightly"), keep, day);
    }
    QStringList files() { return QDir(dir.filePath("nightly")).entryList(QDir::Files, QDir::Name); }
    QString fileName(const QString& db, const QDate& day) {
        return QFileInfo(datedBackupFile(dir.filePath("nightly"), db, day)).fileName();
    }
    int rowsOf(const QString& path) {
        return catalog->scalar("SELECT COUNT(*) FROM 数据备份表 WHERE 路径 = ?", {path}).toInt();
    }
    QString second;
};

TEST_P(BackupAll, TwoNightsWithKeepOneLeaveTheNewestFileOfEachSetAndItRestores) {
    setCompany("周一");
    setCompany("店周一", second);
    QList<SetBackupResult> r = run(kMonday, 1);
    ASSERT_EQ(r.size(), 2);
    for (const SetBackupResult& s : r) {
        EXPECT_TRUE(s.ok()) << s.error.toStdString();
        EXPECT_TRUE(s.removed.isEmpty());
    }
    const QString mondayFile = datedBackupFile(dir.filePath("nightly"), database, kMonday);
    EXPECT_EQ(rowsOf(mondayFile), 1);

    setCompany("周二");
    setCompany("店周二", second);
    r = run(kTuesday, 1);
    ASSERT_EQ(r.size(), 2);
    for (const SetBackupResult& s : r) {
        EXPECT_TRUE(s.ok()) << s.error.toStdString();
        EXPECT_EQ(s.removed, QStringList{datedBackupFile(dir.filePath("nightly"), s.database, kMonday)});
    }
    QStringList expected{fileName(database, kTuesday), fileName(second, kTuesday)};
    expected.sort();
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(rowsOf(mondayFile), 0);  // the rows of a removed file go with it

    // Restored from what is left: Tuesday's books.
    setCompany("周三");
    setCompany("店周三", second);
    service->restoreFile(database, datedBackupFile(dir.filePath("nightly"), database, kTuesday), std::nullopt,
                         "");
    service->restoreFile(second, datedBackupFile(dir.filePath("nightly"), second, kTuesday), std::nullopt,
                         "");
    EXPECT_EQ(company(), "周二");
    EXPECT_EQ(company(second), "店周二");
}

TEST_P(BackupAll, ARerunOnTheSameDayAppendsAndAnInterruptedOneLeavesTheFirstWhole) {
    setCompany("早上");
    ASSERT_TRUE(run(kTuesday, 1).first().ok());
    setCompany("中午");
    // The second run dies half-way through writing the set's backup.
    setFaultHook([](const QString& step) {
        if (step == "backup-append-half") throw DbError("断电");
    });
    const QList<SetBackupResult> r = run(kTuesday, 1);
    setFaultHook({});
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0].ok());
    const QString file = datedBackupFile(dir.filePath("nightly"), database, kTuesday);
    ASSERT_TRUE(QFile::exists(file));
    setCompany("晚上");
    service->restoreFile(database, file, std::nullopt, "");
    EXPECT_EQ(company(), "早上");

    // A complete rerun is the newest backup of the day; the morning's stays in the file.
    setCompany("夜里");
    ASSERT_TRUE(run(kTuesday, 1).first().ok());
    EXPECT_EQ(readBackupEntries(file).size(), 2);
    setCompany("次日");
    service->restoreFile(database, file, std::nullopt, "");
    EXPECT_EQ(company(), "夜里");
}

TEST_P(BackupAll, AFailedBackupRemovesNothingAndADamagedFileIsNotCountedAsKept) {
    ASSERT_TRUE(run(kMonday, 1).first().ok());
    ASSERT_TRUE(run(kTuesday, 2).first().ok());
    const QStringList before = files();
    ASSERT_EQ(before.size(), 4);

    // Wednesday's backup fails before anything is written: Monday's file stays too.
    setFaultHook([](const QString& step) {
        if (step == "backup-dumped") throw DbError("磁盘已满");
    });
    const QList<SetBackupResult> failed = run(kWednesday, 1);
    setFaultHook({});
    for (const SetBackupResult& s : failed) {
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.removed.isEmpty());
    }
    EXPECT_EQ(files(), before);

    // Tuesday's file of the first set is damaged: it is no good backup, so
    // keeping one means keeping Wednesday's and Monday's is the oldest beyond it.
    const QString tuesday = datedBackupFile(dir.filePath("nightly"), database, kTuesday);
    {
        QFile f(tuesday);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() - 10));
        f.write("XXXXXXXXXX");
    }
    const QList<SetBackupResult> r = run(kWednesday, 2);
    ASSERT_TRUE(r.first().ok());
    // Kept: Wednesday's and Monday's (two good ones); the damaged Tuesday file
    // is newer than the oldest kept, so it stays for the administrator to look at.
    EXPECT_TRUE(r.first().removed.isEmpty());
    EXPECT_TRUE(QFile::exists(tuesday));
    EXPECT_EQ(r[1].removed, QStringList{datedBackupFile(dir.filePath("nightly"), second, kMonday)});
    ASSERT_TRUE(run(kWednesday, 1).first().ok());
    EXPECT_FALSE(QFile::exists(tuesday));
    EXPECT_FALSE(QFile::exists(datedBackupFile(dir.filePath("nightly"), database, kMonday)));
}

// Backups hold the whole books and the users' password hashes: under the
// open umask a shell usually has, the files are still 0600, written by
// backup-all or a single backup (the window's and the command's), the set's
// own file too after a restore, and the folders backup-all makes are 0700.
TEST_P(BackupAll, FilesAreTheOwnersAloneWhateverTheUmask) {
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const mode_t old = ::umask(022);
    const QList<SetBackupResult> r =
        backupAllSets(server->admin(), *catalog, dir.filePath("nightly/new"), 1, kMonday);
    const BackupRecord single = service->backup(database, dir.filePath("nightly/new/books"), "窗口", QString());
    service->restoreFile(database, datedBackupFile(dir.filePath("nightly/new"), database, kMonday),
                         std::nullopt, "");
    ::umask(old);
    ASSERT_EQ(r.size(), 2);
    for (const char* folder : {"nightly", "nightly/new"})
        EXPECT_EQ(modeOf(dir.filePath(folder)), 0700) << folder;
    QStringList files{single.path};
    for (const SetBackupResult& s : r) files << s.file;
    if (GetParam() == Dialect::SQLite) {
        files << server->admin().sqliteFile(database) << server->admin().sqliteFile(second)
              << server->admin().sqliteFile("master");
    }
    for (const QString& f : files) EXPECT_EQ(modeOf(f), 0600) << f.toStdString();
}

LANYI_INSTANTIATE_ENGINES(BackupAll);

// The command as the timer runs it: twice today with --keep 1, then a restore
// from the file left.
class BackupAllCli : public CliTest {};

TEST_P(BackupAllCli, TwiceWithKeepOneThenRestoreFromWhatIsLeft) {
    QTemporaryDir dir;
    const QString a = server->uniqueName("a");
    ASSERT_EQ(cli->run({"create-account-set", "01", "甲", a}).code, 0);
    auto setCompany = [&](const QString& name) {
        server->admin().openDatabase(a)->exec("UPDATE 企业信息表 SET 公司名称 = ?", {name});
    };
    setCompany("第一次");
    CliRun r = cli->run({"backup-all", dir.path(), "--keep", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString file = datedBackupFile(dir.path(), a, QDate::currentDate());
    EXPECT_TRUE(r.out.contains("已备份 " + a + " 到 " + file)) << r.out.toStdString();
    setCompany("第二次");
    r = cli->run({"backup-all", dir.path(), "--keep", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    setCompany("之后");
    r = cli->run({"restore", a, file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(server->admin().openDatabase(a)->scalar("SELECT 公司名称 FROM 企业信息表").toString(),
              "第二次");

    EXPECT_EQ(cli->run({"backup-all", dir.path(), "--keep", "0"}).code, 2);
    EXPECT_EQ(cli->run({"backup-all", dir.path(), "--keep", "x"}).code, 2);
}

LANYI_INSTANTIATE_ENGINES(BackupAllCli);
