#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "admin/backupservice.h"
#include "data/refusal.h"
#include "backupfixture.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class Backup : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setCompany("甲");
    }
    QString file(const QString& name) { return dir.filePath(name); }
};

TEST_P(Backup, BackupChangeRestoreGivesTheBackedUpDataBack) {
    const BackupRecord r = service->backup(database, file("nightly"), "夜间", "");
    EXPECT_EQ(r.path, file("nightly.QZB"));
    ASSERT_TRUE(QFile::exists(r.path));
    setCompany("乙");
    server->admin().openDatabase(database)->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('后来的仓库')");

    service->restore(r.id, "");
    EXPECT_EQ(company(), "甲");
    EXPECT_EQ(server->admin().openDatabase(database)->scalar("SELECT COUNT(*) FROM 仓库表 WHERE 仓库名称 = '后来的仓库'").toInt(), 0);
    // The restored set works as before: new rows get fresh IDs.
    auto db = server->admin().openDatabase(database);
    EXPECT_GT(db->insert("INSERT INTO 仓库表 (仓库名称) VALUES ('新仓库')"), 0);

    const QList<BackupRecord> rows = service->list(database);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].remark, "夜间");
    EXPECT_EQ(rows[0].path, r.path);
    EXPECT_FALSE(rows[0].hasPassword);
}

TEST_P(Backup, OfTwoBackupsInOneFileTheChosenOneIsRestored) {
    const BackupRecord first = service->backup(database, file("set.QZB"), "一", "");
    setCompany("乙");
    const BackupRecord second = service->backup(database, file("set.QZB"), "二", "");
    setCompany("丙");
    const QList<BackupEntry> entries = readBackupEntries(file("set.QZB"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].backupId, first.id);
    EXPECT_EQ(entries[1].backupId, second.id);

    service->restore(first.id, "");
    EXPECT_EQ(company(), "甲");
    service->restore(second.id, "");
    EXPECT_EQ(company(), "乙");
    // Without a row the newest backup of the file is restored.
    setCompany("丁");
    service->restoreFile(database, file("set.QZB"), std::nullopt, "");
    EXPECT_EQ(company(), "乙");

    // Deleting one row takes its backup out of the file and keeps the other.
    ASSERT_TRUE(service->remove(first.id));
    ASSERT_EQ(readBackupEntries(file("set.QZB")).size(), 1);
    EXPECT_FALSE(service->record(first.id));
    setCompany("戊");
    service->restore(second.id, "");
    EXPECT_EQ(company(), "乙");
    ASSERT_TRUE(service->remove(second.id));
    EXPECT_FALSE(QFile::exists(file("set.QZB")));
}

TEST_P(Backup, RestorePasswordIsAHashAndEveryFailureLeavesTheDatabaseAsItWas) {
    const BackupRecord r = service->backup(database, file("locked.QZB"), "带密码", "pw");
    const QString stored = catalog->scalar("SELECT 还原密码 FROM 数据备份表 WHERE ID = ?", {r.id}).toString();
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_TRUE(service->passwordMatches(r.id, "pw"));
    EXPECT_FALSE(service->passwordMatches(r.id, "PW"));
    setCompany("乙");

    try {
        service->restore(r.id, "wrong");
        ADD_FAILURE() << "restored with a wrong password";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.message(), "还原密码不正确！");
    }
    // The command line cannot go round the password either.
    EXPECT_THROW(service->restoreFile(database, r.path, std::nullopt, ""), Refusal);
    EXPECT_EQ(company(), "乙");

    // A damaged backup is refused before anything is replaced.
    QFile f(r.path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const BackupEntry e = readBackupEntries(r.path).first();
    f.seek(e.payloadOffset + e.payloadSize / 2);
    const char c = f.peek(1).at(0);
    f.write(QByteArray(1, char(c ^ 0x5a)));
    f.close();
    EXPECT_THROW(service->restore(r.id, "pw"), Refusal);
    EXPECT_EQ(company(), "乙");

    // A file that is no backup at all.
    QFile other(file("notes.QZB"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("just some text");
    other.close();
    EXPECT_THROW(service->restoreFile(database, file("notes.QZB"), std::nullopt, ""), Refusal);
    EXPECT_EQ(company(), "乙");
}

TEST_P(Backup, AFailedBackupRecordsNothingAndKeepsTheFile) {
    const BackupRecord good = service->backup(database, file("keep.QZB"), "好", "");
    const qint64 size = QFileInfo(file("keep.QZB")).size();
    EXPECT_ANY_THROW(service->backup("nosuchdb", file("keep.QZB"), "坏", ""));
    EXPECT_ANY_THROW(service->backup(database, dir.path() + "/missing/dir/x", "坏", ""));
    EXPECT_EQ(QFileInfo(file("keep.QZB")).size(), size);
    EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 数据备份表").toInt(), 1);
    EXPECT_TRUE(service->record(good.id));
    // A file that holds something else is never appended to.
    QFile other(file("notes.QZB"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("just some text");
    other.close();
    EXPECT_ANY_THROW(service->backup(database, file("notes.QZB"), "坏", ""));
    EXPECT_EQ(QFileInfo(file("notes.QZB")).size(), 14);
}

TEST_P(Backup, OtherSessionsOfTheDatabase) {
    const BackupRecord r = service->backup(database, file("s.QZB"), "", "");
    setCompany("乙");
    if (GetParam() == Dialect::SQLite) {
        // Another workstation's program holds the set: the file is not replaced.
        QProcess holder;
        holder.start("flock", {"-s", "-o", server->admin().sqliteFile(database) + ".lock", "-c", "echo held; sleep 60"});
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        try {
            service->restore(r.id, "");
            ADD_FAILURE() << "restored under another session";
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains("正被其他用户使用")) << e.message().toStdString();
        }
        EXPECT_EQ(company(), "乙");
        holder.kill();
        holder.waitForFinished();
        service->restore(r.id, "");
        EXPECT_EQ(company(), "甲");
    } else {
        // The other sessions are ended.
        auto other = server->admin().openDatabase(database);
        ASSERT_EQ(other->scalar("SELECT 公司名称 FROM 企业信息表").toString(), "乙");
        service->restore(r.id, "");
        EXPECT_EQ(company(), "甲");
        EXPECT_THROW(other->scalar("SELECT 公司名称 FROM 企业信息表"), DbError);
    }
}

TEST(BackupPaths, ExtensionAndRemark) {
    EXPECT_EQ(BackupService::withExtension("/bak/a"), "/bak/a.QZB");
    EXPECT_EQ(BackupService::withExtension("/bak/a.QZB"), "/bak/a.QZB");
    EXPECT_EQ(BackupService::withExtension("/bak/a.qzb"), "/bak/a.qzb.QZB");
    EXPECT_EQ(BackupService::defaultRemark(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9))), "2009-03-05 14:07:09[备份]");
}

LANYI_INSTANTIATE_ENGINES(Backup);
