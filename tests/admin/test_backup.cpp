/*
 * Tests BackupService on each engine: backups appended to .QZB files that can hold several
 * entries, restores by record, by file or by an entry's identifier from another catalog, and
 * removing entries. It also covers the refusals for a wrong password, a damaged or foreign file, a
 * target outside the catalog, and a database held by another session. Each test starts with the
 * company named 甲, changes it, and restores to see which state came back. LANYI_FAULT_AT and
 * setFaultHook make failures happen mid-backup, to show that earlier backups and the catalog are
 * left as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "admin/backupservice.h"
#include "backupfixture.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class Backup : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        // A skip or fatal failure in the fixture's SetUp only returns from that call, so this
        // check keeps the test from writing to a server it never got.
        if (IsSkipped() || HasFatalFailure()) return;
        // 甲 is what the first backup of every test captures. Later steps use 乙, 丙 and so on, so
        // seeing 甲 again proves which backup was restored.
        setCompany("甲");
    }
    QString file(const QString& name) { return dir.filePath(name); }
};

TEST_P(Backup, BackupChangeRestoreGivesTheBackedUpDataBack) {
    const BackupRecord r = service->backup(database, file("nightly"), "夜间", "");
    // The name was given without an extension, and the recorded path has .QZB appended.
    EXPECT_EQ(r.path, file("nightly.QZB"));
    ASSERT_TRUE(QFile::exists(r.path));
    setCompany("乙");
    server->admin().openDatabase(database)->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('后来的仓库')");

    service->restore(r.id, "");
    EXPECT_EQ(company(), "甲");
    EXPECT_EQ(server->admin()
                  .openDatabase(database)
                  ->scalar("SELECT COUNT(*) FROM 仓库表 WHERE 仓库名称 = '后来的仓库'")
                  .toInt(),
              0);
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
    // The file holds the backups 甲 and 乙 of this database; with no row chosen, the newer one, 乙,
    // comes back over 丁.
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
    // Once its last entry is removed, the file itself is deleted.
    EXPECT_FALSE(QFile::exists(file("set.QZB")));
}

TEST_P(Backup, RestorePasswordIsAHashAndEveryFailureLeavesTheDatabaseAsItWas) {
    const BackupRecord r = service->backup(database, file("locked.QZB"), "带密码", "pw");
    // The catalog keeps only an argon2id hash, and passwordMatches is case-sensitive: "PW" is
    // refused.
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
    // XOR with 0x5a always changes the byte, so the payload is corrupt at its midpoint; the
    // restore must notice before touching the database.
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
    // Neither an unknown database nor a missing folder adds a catalog row or changes the existing
    // file.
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
    // 14 is the length of "just some text", so not a byte was appended to the foreign file.
    EXPECT_EQ(QFileInfo(file("notes.QZB")).size(), 14);
}

TEST_P(Backup, OtherSessionsOfTheDatabase) {
    const BackupRecord r = service->backup(database, file("s.QZB"), "", "");
    setCompany("乙");
    if (GetParam() == Dialect::SQLite) {
        // Another workstation's program holds the set: the file is not replaced.
        QProcess holder;
        // flock -s -o takes a shared lock on the set's .lock file the way another program would.
        // Waiting for "held" makes sure the lock is taken before the restore tries.
        holder.start("flock", {"-s", "-o", server->admin().sqliteFile(database) + ".lock", "-c",
                               "echo held; sleep 60"});
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        try {
            service->restore(r.id, "");
            ADD_FAILURE() << "restored under another session";
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains("正被其他用户使用")) << e.message().toStdString();
        }
        EXPECT_EQ(company(), "乙");
        // Killing the holder frees the lock, and the same restore then goes through.
        holder.kill();
        holder.waitForFinished();
        service->restore(r.id, "");
        EXPECT_EQ(company(), "甲");
    } else {
        // The other sessions are ended.
        auto other = server->admin().openDatabase(database);
        ASSERT_EQ(other->scalar("SELECT 公司名称 FROM 企业信息表").toString(), "乙");
        // Under PostgreSQL the restore ends other sessions. A different backend pid on the next
        // query shows that the connection reopened rather than kept its old session.
        const QVariant ended = other->scalar("SELECT pg_backend_pid()");
        service->restore(r.id, "");
        EXPECT_EQ(company(), "甲");
        // Their next read opens a new session, on the restored set.
        EXPECT_EQ(other->scalar("SELECT 公司名称 FROM 企业信息表").toString(), "甲");
        EXPECT_NE(other->scalar("SELECT pg_backend_pid()"), ended);
    }
}

TEST_P(Backup, OnlyAnAccountSetOfThisCatalogIsReplaced) {
    const BackupRecord r = service->backup(database, file("b"), "", "");
    const QString unlisted = server->uniqueName("loose");
    server->admin().createDatabase(unlisted);
    catalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('99', '财务', 'fin', "
        "'财务')");
    const bool pg = GetParam() == Dialect::PostgreSQL;
    // The cases are the catalog itself, engine system databases, a database never registered, a
    // set registered as another program's (帐套类型 财务), and an invalid name. Each must be refused
    // with a message containing the given fragment.
    struct Case {
        QString target, message;
    } cases[] = {
        {pg ? server->config().catalogName : "master", "是帐套目录"},
        {pg ? "postgres" : "MASTER", pg ? "系统数据库" : "是帐套目录"},
        {pg ? "template1" : "lanyi_rs_books_12345678", "系统数据库"},
        {unlisted, "不是帐套目录中登记的帐套"},
        {"fin", "不是帐套目录中登记的帐套"},  // another program's set
        {"x;drop", "无效"},
    };
    for (const Case& c : cases) {
        try {
            service->restoreFile(c.target, r.path, r.id, "");
            ADD_FAILURE() << "restored into " << c.target.toStdString();
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
    // The catalog is whole and the other databases untouched.
    EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 岚驿帐套表").toInt(), 2);
    EXPECT_TRUE(server->admin().openDatabase(unlisted)->tables().isEmpty());
    // Any spelling of a listed set's name means that set.
    setCompany("乙");
    // The listed name in upper case still names that set, and the restore goes through.
    service->restoreFile(database.toUpper(), r.path, r.id, "");
    EXPECT_EQ(company(), "甲");
}

TEST_P(Backup, ADamagedEntryCostsOnlyThatEntry) {
    const BackupRecord a = service->backup(database, file("year"), "一", "");
    setCompany("乙");
    const BackupRecord b = service->backup(database, file("year"), "二", "");
    setCompany("丙");
    const BackupRecord c = service->backup(database, file("year"), "三", "");
    // One flipped byte in the middle entry's header.
    QList<BackupEntry> entries = readBackupEntries(a.path);
    ASSERT_EQ(entries.size(), 3);
    QFile f(a.path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Byte 60 of the middle entry's header is flipped by XOR 0x20. The scan then skips that entry,
    // reports its range from its own offset to the next entry's offset, and keeps the entries on
    // both sides.
    f.seek(entries[1].offset + 60);
    const char byte = f.peek(1).at(0);
    f.write(QByteArray(1, char(byte ^ 0x20)));
    f.close();

    const BackupFileScan scan = scanBackupFile(a.path);
    ASSERT_EQ(scan.entries.size(), 2);
    EXPECT_EQ(scan.entries[0].backupId, a.id);
    EXPECT_EQ(scan.entries[1].backupId, c.id);
    ASSERT_EQ(scan.damaged.size(), 1);
    EXPECT_EQ(scan.damaged[0].first, entries[1].offset);
    EXPECT_EQ(scan.damaged[0].second, entries[2].offset);

    setCompany("丁");
    service->restore(a.id, "");
    EXPECT_EQ(company(), "甲");
    service->restore(c.id, "");
    EXPECT_EQ(company(), "丙");
    EXPECT_THROW(service->restore(b.id, ""), Refusal);
    // The file goes on taking backups, and deleting one keeps the rest (the damage too).
    setCompany("戊");
    // Appending after damaged bytes still works. Removing a leaves c and d readable, with the
    // damaged range still in the file.
    const BackupRecord d = service->backup(database, file("year"), "四", "");
    ASSERT_TRUE(service->remove(a.id));
    EXPECT_EQ(scanBackupFile(a.path).entries.size(), 2);
    service->restore(d.id, "");
    EXPECT_EQ(company(), "戊");
    service->restore(c.id, "");
    EXPECT_EQ(company(), "丙");
}

TEST_P(Backup, ThePasswordTravelsWithTheBackup) {
    const BackupRecord r = service->backup(database, file("pw"), "", "secret");
    // The same file through another catalog (another data folder, another --catalog).
    TestServer other(GetParam());
    auto otherCatalog = other.admin().openCheckedCatalog();
    QString target;
    other.newAccountDatabase("copy", &target);
    otherCatalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('01', '副本', ?, "
        "'进销存')",
        {target});
    BackupService elsewhere(other.admin(), *otherCatalog);
    other.admin().openDatabase(target)->exec("UPDATE 企业信息表 SET 公司名称 = '别处'");
    // Another catalog names the backup by its identifier in the file.
    BackupChoice theBackup;
    // The other catalog has no row for this backup, so it is named by the entry identifier stored
    // in the file, and the password hash is read from the file as well.
    theBackup.identifier = r.entryId;
    struct Case {
        QString password, message;
    } cases[] = {{"", "请输入还原密码"}, {"Secret", "还原密码不正确！"}};
    for (const Case& c : cases) {
        try {
            elsewhere.restoreFile(target, r.path, theBackup, c.password);
            ADD_FAILURE() << "restored without the password";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(other.admin().openDatabase(target)->scalar("SELECT 公司名称 FROM 企业信息表").toString(),
              "别处");
    elsewhere.restoreFile(target, r.path, theBackup, "secret");
    EXPECT_EQ(other.admin().openDatabase(target)->scalar("SELECT 公司名称 FROM 企业信息表").toString(), "甲");
}

TEST_P(Backup, WithoutAnIdTheNewestBackupOfThatDatabaseIsRestored) {
    const QString second = newSet("books2", "02");
    setCompany("二号", second);
    service->backup(database, file("both"), "", "");
    service->backup(second, file("both"), "", "");
    setCompany("乙");
    // The file holds one backup of each set; without an id, the newest entry whose database
    // matches the target is chosen and returned.
    const BackupEntry e = service->restoreFile(database, file("both"), std::nullopt, "");
    EXPECT_EQ(e.database, database);
    EXPECT_EQ(company(), "甲");
    // Given without ".QZB", like the backup.
    setCompany("二号改", second);
    service->restoreFile(second, file("both"), std::nullopt, "");
    EXPECT_EQ(company(second), "二号");
    const QString third = newSet("books3", "03");
    // The file has no entry for the third set, so there is nothing to restore.
    EXPECT_THROW(service->restoreFile(third, file("both"), std::nullopt, ""), Refusal);
}

TEST_P(Backup, AFailedWriteSaysWhyAndKeepsEveryEarlierBackup) {
    const BackupRecord good = service->backup(database, file("disk"), "", "");
    const qint64 size = QFileInfo(good.path).size();
    // The fault point fails the append halfway with ENOSPC. The error names the full disk, and the
    // file size and the catalog's rows stay as before.
    qputenv("LANYI_FAULT_AT", "backup-append-half:ENOSPC");
    try {
        service->backup(database, file("disk"), "", "");
        ADD_FAILURE() << "a full disk went unnoticed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("磁盘空间不足")) << e.message().toStdString();
    }
    qunsetenv("LANYI_FAULT_AT");
    EXPECT_EQ(QFileInfo(good.path).size(), size);
    EXPECT_EQ(service->list(database).size(), 1);
    try {
        service->backup(database, file("no/such/folder/x"), "", "");
        ADD_FAILURE();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("文件夹不存在")) << e.message().toStdString();
    }
    // One limit for the remark on both engines, before anything is written.
    EXPECT_THROW(service->backup(database, file("disk"), QString(51, QChar(u'备')), ""), Refusal);
    EXPECT_NO_THROW(service->backup(database, file("disk"), QString(50, QChar(u'备')), ""));
    EXPECT_THROW(service->changeRemark(good.id, QString(51, 'x')), Refusal);
    EXPECT_EQ(readBackupEntries(good.path).size(), 2);
    // A relative path is recorded as the absolute one it meant.
    const QString cwd = QDir::currentPath();
    // The working directory is put back at once, so later tests resolve paths as before.
    QDir::setCurrent(dir.path());
    const BackupRecord rel = service->backup(database, "rel", "", "");
    QDir::setCurrent(cwd);
    EXPECT_EQ(rel.path, file("rel.QZB"));
}

TEST_P(Backup, TheCatalogIsFreeWhileTheCopyIsMade) {
    int written = 0;
    // The hook fires after the dump. On SQLite, busy_timeout 0 makes the insert fail at once if
    // the backup still held the catalog. written == 1 proves the insert ran and succeeded.
    setFaultHook([&](const QString& step) {
        if (step != "backup-dumped") return;
        // Another workstation registers a set meanwhile, without waiting.
        auto other = server->admin().openCatalog();
        if (!other->isPostgres()) other->exec("PRAGMA busy_timeout = 0");
        other->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('05', '戊', 'e5', "
            "'进销存')");
        ++written;
    });
    EXPECT_NO_THROW(service->backup(database, file("free"), "", ""));
    setFaultHook({});
    EXPECT_EQ(written, 1);
    EXPECT_EQ(service->list(database).size(), 1);
}

TEST(BackupPaths, ExtensionAndRemark) {
    // Only an exact ".QZB" suffix counts; a lower-case ".qzb" gets ".QZB" appended.
    EXPECT_EQ(BackupService::withExtension("/bak/a"), "/bak/a.QZB");
    EXPECT_EQ(BackupService::withExtension("/bak/a.QZB"), "/bak/a.QZB");
    EXPECT_EQ(BackupService::withExtension("/bak/a.qzb"), "/bak/a.qzb.QZB");
    EXPECT_EQ(BackupService::defaultRemark(QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9))),
              "2009-03-05 14:07:09[备份]");
}

// Runs every Backup test once per engine, skipping any engine that is not available.
LANYI_INSTANTIATE_ENGINES(Backup);
