// What an entry of a backup file is: which catalog's it is, what its
// password protects, how the earlier formats still restore, and how damage
// and crafted payloads are told.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlRecord>
#include <QTest>
#include <QtEndian>
#include <functional>

#include "admin/backupcipher.h"
#include "admin/backupservice.h"
#include "admin/frmlistbfhf.h"
#include "backupfixture.h"
#include "data/password.h"
#include "data/refusal.h"
#include "data/script.h"
#include "support/clichild.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray sha256Hex(const QByteArray& b) {
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex();
}

// One entry framed as the given format writes it (1 to 4); the header's
// checksum is computed as any editor of the file can.
QByteArray frame(int format, QJsonObject header, const QByteArray& payload) {
    header.insert("format", format);
    if (!header.contains("sha256")) header.insert("sha256", QString::fromLatin1(sha256Hex(payload)));
    const QByteArray h = QJsonDocument(header).toJson(QJsonDocument::Compact);
    QByteArray headerLength(4, '\0');
    qToBigEndian<quint32>(quint32(h.size()), headerLength.data());
    QByteArray payloadLength(8, '\0');
    qToBigEndian<quint64>(quint64(payload.size()), payloadLength.data());
    if (format == 1) return "LANYIQZB" + headerLength + h + payloadLength + payload;
    const QByteArray magic = "LANYIQZ" + QByteArray::number(format);
    const QByteArray head = magic + headerLength + payloadLength;
    return head + QCryptographicHash::hash(head + h, QCryptographicHash::Sha256) + h + payload;
}

// The header of an entry of the second or third format, as stored.
QJsonObject headerOf(const QString& path, const BackupEntry& e) {
    const QByteArray all = readAll(path);
    const qint64 at = e.offset + 8 + 4 + 8 + 32;
    return QJsonDocument::fromJson(all.mid(at, e.payloadOffset - at)).object();
}

QByteArray payloadOf(const QString& path, const BackupEntry& e) {
    return readAll(path).mid(e.payloadOffset, e.payloadSize);
}

// Rewrites the header of the file's entry at that position, its checksum
// recomputed: what someone with a text editor and a hash tool can do.
void editHeader(const QString& path, int position, const std::function<void(QJsonObject&)>& edit) {
    const QList<BackupEntry> entries = readBackupEntries(path);
    ASSERT_GE(entries.size(), position);
    const BackupEntry& e = entries[position - 1];
    QJsonObject h = headerOf(path, e);
    edit(h);
    const QByteArray all = readAll(path);
    writeAll(path, all.left(e.offset) + frame(e.format, h, payloadOf(path, e)) + all.mid(e.end()));
}

bool plainPayload(const QByteArray& payload) {
    return payload.startsWith(QByteArray("SQLite format 3", 16)) || payload.startsWith("PGDMP");
}

}  // namespace

class BackupFormat : public BackupFixture {
protected:
    void SetUp() override {
        BackupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        setCompany("甲");
        path = dir.filePath("shared.QZB");
    }

    // A second catalog that lists an account set of the same name: another
    // data folder (SQLite) or another catalog on the same server (PostgreSQL).
    struct Other {
        std::unique_ptr<TestServer> server;
        std::unique_ptr<Database> catalog;
        std::unique_ptr<BackupService> service;
        QString company() {
            return server->admin().openDatabase(set)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
        }
        void setCompany(const QString& name) {
            server->admin().openDatabase(set)->exec("UPDATE 企业信息表 SET 公司名称 = ?", {name});
        }
        QString set;
    };
    Other otherCatalog() {
        Other o;
        o.server = std::make_unique<TestServer>(GetParam());
        o.catalog = o.server->admin().openCheckedCatalog();
        o.set = database;
        if (GetParam() == Dialect::SQLite) {
            QString made;
            o.server->newAccountDatabase("copy", &made);
            EXPECT_TRUE(
                QFile::rename(o.server->admin().sqliteFile(made), o.server->admin().sqliteFile(database)));
        }
        o.catalog->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('01', '别处', ?, "
            "'进销存')",
            {database});
        o.service = std::make_unique<BackupService>(o.server->admin(), *o.catalog);
        return o;
    }
    CliResult cli(const QStringList& args, const QByteArray& input = {}) {
        return runCliChild(server->config(), args, {}, input);
    }
    // The restore is refused and the set keeps what it held.
    void expectRefused(const std::function<void()>& restore, const QString& message = {}) {
        const QString before = company();
        try {
            restore();
            ADD_FAILURE() << "restored";
        } catch (const Refusal& e) {
            if (!message.isEmpty()) {
                EXPECT_EQ(e.message(), message);
            }
        }
        EXPECT_EQ(company(), before);
    }

    QString path;
};

TEST_P(BackupFormat, ANumberMeansThisCatalogsOwnBackupNeverAnotherCatalogs) {
    Other other = otherCatalog();
    const BackupRecord mine = service->backup(database, path, "本目录", "");
    other.setCompany("乙");
    const BackupRecord theirs = other.service->backup(database, path, "别处一", "");
    other.setCompany("乙二");
    const BackupRecord theirsToo = other.service->backup(database, path, "别处二", "");
    ASSERT_EQ(mine.id, theirs.id) << "both catalogs draw their first number";
    ASSERT_FALSE(service->record(theirsToo.id)) << "a number only the other catalog drew";
    // As two catalogs write it within one second: same number, same moment.
    const QList<BackupEntry> written = readBackupEntries(path);
    ASSERT_EQ(written.size(), 3);
    editHeader(path, 2, [&](QJsonObject& h) { h["date"] = written[0].date; });

    const QList<BackupEntry> entries = readBackupEntries(path);
    EXPECT_EQ(entries[0].entryId, mine.entryId);
    EXPECT_EQ(entries[1].entryId, theirs.entryId);
    EXPECT_NE(mine.entryId, theirs.entryId);
    EXPECT_EQ(catalog->scalar("SELECT 备份标识 FROM 数据备份表 WHERE ID = ?", {mine.id}).toString(),
              mine.entryId);

    setCompany("丙");
    service->restoreFile(database, path, mine.id, "");
    EXPECT_EQ(company(), "甲");
    expectRefused([&] { service->restoreFile(database, path, theirsToo.id, ""); });
    // The other catalog's own numbers are its own, too.
    other.setCompany("丁");
    other.service->restoreFile(database, path, theirs.id, "");
    EXPECT_EQ(other.company(), "乙");

    // Another catalog's entry, named as the file lists it.
    struct Case {
        QStringList how;
        int code;
        QString company;
        QString says;
    } cases[] = {
        {{"--id", QString::number(mine.id)}, 0, "甲", "备份号 " + QString::number(mine.id)},
        {{"--id", QString::number(theirsToo.id)}, 1, "", "帐套目录中没有备份号为"},
        {{"--id", theirs.entryId}, 0, "乙", "备份文件中的第2个备份"},
        {{"--entry", "3"}, 0, "乙二", "备份文件中的第3个备份"},
        {{"--entry", "4"}, 1, "", "备份文件中没有第4个备份"},
        {{"--id", theirs.entryId, "--entry", "2"}, 2, "", "只能用一个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how.join(' ').toStdString());
        setCompany("戊");
        const CliResult r = cli(QStringList{"restore", database, path} + c.how);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(c.says)) << (r.out + r.err).toStdString();
        EXPECT_EQ(company(), c.code == 0 ? c.company : "戊");
    }
    // Without a choice only this catalog's backups are candidates.
    setCompany("己");
    EXPECT_EQ(service->restoreFile(database, path, BackupChoice{}, "").entryId, mine.entryId);
    EXPECT_EQ(company(), "甲");

    // Deleting this catalog's row takes out its entry alone.
    ASSERT_TRUE(service->remove(mine.id));
    QStringList left;
    for (const BackupEntry& e : readBackupEntries(path)) left << e.entryId;
    EXPECT_EQ(left, QStringList({theirs.entryId, theirsToo.entryId}));
}

TEST_P(BackupFormat, APasswordProtectsThePayloadNotJustTheHeader) {
    setCompany("保密的岚驿甲公司");
    const BackupRecord r = service->backup(database, path, "", "secret");
    const BackupEntry e = readBackupEntries(path).first();
    const QByteArray payload = payloadOf(path, e);
    EXPECT_TRUE(e.encrypted);
    EXPECT_FALSE(plainPayload(payload));
    EXPECT_FALSE(payload.contains(QString("保密的岚驿甲公司").toUtf8()));
    EXPECT_FALSE(headerOf(path, e).contains("passwordHash"))
        << "nothing in the header stands for the password";

    // The password's traces taken out of the header, the checksum recomputed.
    editHeader(path, 1, [](QJsonObject& h) {
        h.remove("passwordHash");
        h.remove("encryption");
    });
    ASSERT_FALSE(readBackupEntries(path).first().hasPassword());
    setCompany("乙");
    Other other = otherCatalog();
    other.setCompany("别处");
    BackupChoice first;
    first.position = 1;
    for (const QString& password : {QString(), QString("wrong"), QString("secret")}) {
        SCOPED_TRACE(password.toStdString());
        // The catalog that made it knows there was a password.
        expectRefused([&] { service->restoreFile(database, path, r.id, password); },
                      password.isEmpty() ? "请输入还原密码" : "");
        expectRefused([&] { service->restore(r.id, password); });
        // Any other catalog finds no database in the payload.
        const QString before = other.company();
        try {
            other.service->restoreFile(database, path, first, password);
            ADD_FAILURE() << "restored through another catalog";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.message(), "备份文件已损坏或被改动，不能恢复！");
        }
        EXPECT_EQ(other.company(), before);
    }

    // A payload in the clear (another backup's) put in its place: the row
    // that made the entry still holds the password, and the entry does not.
    const BackupRecord open = service->backup(database, dir.filePath("open"), "", "");
    const QByteArray clear = payloadOf(open.path, readBackupEntries(open.path).first());
    const BackupEntry edited = readBackupEntries(path).first();
    QJsonObject h = headerOf(path, edited);
    h.remove("sha256");
    writeAll(path, frame(3, h, clear));
    ASSERT_TRUE(backupPayloadIntact(path, readBackupEntries(path).first()));
    expectRefused([&] { service->restoreFile(database, path, r.id, ""); }, "请输入还原密码");
    expectRefused([&] { service->restoreFile(database, path, r.id, "secret"); },
                  "备份文件已损坏或被改动，不能恢复！");
}

// The payload of an entry, and its key settings, put in place of another
// entry's with the checksums recomputed: the payload is bound to the entry
// it was written for, so it restores nothing there, in this file or from
// another catalog's, even with the same password.
TEST_P(BackupFormat, APayloadCopiedIntoAnotherEntryRestoresNothing) {
    const BackupRecord first = service->backup(database, path, "甲的", "pw");
    setCompany("乙");
    const BackupRecord second = service->backup(database, path, "乙的", "pw");
    Other other = otherCatalog();
    other.setCompany("别处");
    const QString elsewhere = dir.filePath("elsewhere.QZB");
    other.service->backup(database, elsewhere, "别处的", "pw");
    const QString pristine = dir.filePath("pristine.QZB");
    ASSERT_TRUE(QFile::copy(path, pristine));
    ASSERT_EQ(readBackupEntries(path).first().format, 4);

    // Entry 1 of `path` given the payload and key settings of `from`'s entry at `position`.
    const auto swapInto = [&](const QString& from, int position) {
        writeAll(path, readAll(pristine));
        const BackupEntry donor = readBackupEntries(from)[position - 1];
        const QByteArray payload = payloadOf(from, donor);
        const QJsonValue keySettings = headerOf(from, donor)["encryption"];
        const BackupEntry e = readBackupEntries(path).first();
        QJsonObject h = headerOf(path, e);
        h["encryption"] = keySettings;
        h.remove("sha256");
        const QByteArray all = readAll(path);
        writeAll(path, all.left(e.offset) + frame(e.format, h, payload) + all.mid(e.end()));
        ASSERT_TRUE(backupPayloadIntact(path, readBackupEntries(path).first()));
    };
    const struct {
        const char* what;
        QString from;
        int position;
    } swaps[] = {{"the same file's second entry", pristine, 2}, {"another catalog's entry", elsewhere, 1}};
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        swapInto(swap.from, swap.position);
        setCompany("丙");
        expectRefused([&] { service->restoreFile(database, path, first.id, "pw"); },
                      "备份文件已损坏或被改动，不能恢复！");
        BackupChoice byPosition;
        byPosition.position = 1;
        expectRefused([&] { service->restoreFile(database, path, byPosition, "pw"); },
                      "备份文件已损坏或被改动，不能恢复！");
        const CliResult r =
            cli({"restore", database, path, "--id", QString::number(first.id), "--password-stdin"}, "pw\n");
        EXPECT_EQ(r.code, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("备份文件已损坏或被改动")) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("数据恢复完成")) << r.out.toStdString();
        EXPECT_EQ(company(), "丙");
        // The same file as an entry of the earlier format, whose payloads were
        // bound to nothing: its identifier says it is not.
        const BackupEntry e = readBackupEntries(path).first();
        const QByteArray all = readAll(path);
        writeAll(path,
                 all.left(e.offset) + frame(3, headerOf(path, e), payloadOf(path, e)) + all.mid(e.end()));
        ASSERT_EQ(readBackupEntries(path).first().format, 3);
        expectRefused([&] { service->restoreFile(database, path, first.id, "pw"); },
                      "备份文件已损坏或被改动，不能恢复！");
    }
    // Untouched, both entries restore what they hold.
    writeAll(path, readAll(pristine));
    service->restoreFile(database, path, first.id, "pw");
    EXPECT_EQ(company(), "甲");
    service->restoreFile(database, path, second.id, "pw");
    EXPECT_EQ(company(), "乙");
}

// Key settings other than the ones the program writes are a damaged file,
// refused before any key is derived (a derivation of a terabyte would fail
// and of a gigabyte take a minute, and neither would be this refusal).
TEST_P(BackupFormat, KeySettingsTheProgramNeverWritesAreRefusedAsDamage) {
    const BackupRecord r = service->backup(database, path, "", "pw");
    const QString pristine = dir.filePath("pristine.QZB");
    ASSERT_TRUE(QFile::copy(path, pristine));
    const QJsonObject written = headerOf(path, readBackupEntries(path).first())["encryption"].toObject();
    const struct {
        const char* what;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {"1 GiB", "memlimit", qint64(1) << 30},  {"1 TiB", "memlimit", qint64(1) << 40},
        {"16 passes", "opslimit", 16},           {"one pass", "opslimit", 1},
        {"2 MiB messages", "chunk", 2 << 20},    {"a short salt", "salt", "00ff"},
        {"another derivation", "kdf", "scrypt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path, readAll(pristine));
        editHeader(path, 1, [&](QJsonObject& h) {
            QJsonObject e = written;
            e[c.key] = c.value;
            if (std::string(c.what) == "1 GiB") e["opslimit"] = 16;  // as a crafted header asked
            h["encryption"] = e;
        });
        setCompany("乙");
        expectRefused([&] { service->restoreFile(database, path, r.id, "pw"); },
                      "备份文件已损坏或被改动，不能恢复！");
        const CliResult listed = cli({"backup-entries", path});
        EXPECT_TRUE(listed.out.contains("备份数据已损坏")) << listed.out.toStdString();
    }
}

// A file the earlier release wrote: its encrypted payload bound to nothing,
// its identifier of version 4. It still restores with its password.
TEST_P(BackupFormat, AnEncryptedEntryOfTheEarlierFormatStillRestores) {
    const BackupRecord plain = service->backup(database, dir.filePath("plain"), "", "");
    const BackupEntry p = readBackupEntries(plain.path).first();
    const QString clear = dir.filePath("clear");
    const QString sealed = dir.filePath("sealed");
    writeAll(clear, payloadOf(plain.path, p));
    const BackupCipher cipher = BackupCipher::fresh();
    encryptBackupFile(clear, sealed, cipher, cipher.deriveKey("pw"));
    writeAll(path, frame(3,
                         {{"engine", p.engine},
                          {"database", database},
                          {"date", "2025-01-02 03:04:05"},
                          {"remark", "旧"},
                          {"backupId", 700},
                          {"entryId", "0b9d4d6e-61f1-4d43-9a4f-1c3a8f1d2e11"},
                          {"encryption", cipher.toJson()}},
                         readAll(sealed)));
    catalog->exec(
        "INSERT INTO 数据备份表 (ID, 备份日期, 备注, 路径, 数据库, 还原密码, 备份标识) VALUES (?, ?, ?, ?, "
        "?, ?, "
        "?)",
        {700, "2025-01-02 03:04:05", "旧", path, database, hashPassword("pw"),
         "0b9d4d6e-61f1-4d43-9a4f-1c3a8f1d2e11"});
    setCompany("乙");
    expectRefused([&] { service->restoreFile(database, path, 700, "PW"); }, "还原密码不正确！");
    service->restoreFile(database, path, 700, "pw");
    EXPECT_EQ(company(), "甲");
}

TEST_P(BackupFormat, EntriesOfTheEarlierFormatsStillRestore) {
    // A payload in the clear, as the earlier formats held it.
    const BackupRecord plain = service->backup(database, dir.filePath("plain"), "", "");
    const BackupEntry p = readBackupEntries(plain.path).first();
    EXPECT_FALSE(p.encrypted);
    const QByteArray payload = payloadOf(plain.path, p);
    ASSERT_TRUE(plainPayload(payload));
    const QString engine = p.engine;
    const QString date = "2025-01-02 03:04:05";
    QJsonObject one{
        {"engine", engine}, {"database", database}, {"date", date}, {"remark", "一"}, {"backupId", 900}};
    QJsonObject two{{"engine", engine}, {"database", database}, {"date", date},
                    {"remark", "二"},   {"backupId", 901},      {"passwordHash", hashPassword("pw")}};
    // The third had a password too, until its header was edited.
    QJsonObject three = two;
    three["backupId"] = 902;
    three["database"] = "books_elsewhere";
    three.remove("passwordHash");
    writeAll(path, frame(1, one, payload) + frame(2, two, payload) + frame(2, three, payload));
    // The rows an older release wrote: no identifier.
    for (const QJsonObject& h : {two, three}) {
        catalog->exec(
            "INSERT INTO 数据备份表 (ID, 备份日期, 备注, 路径, 数据库, 还原密码) VALUES (?, ?, ?, ?, ?, ?)",
            {h["backupId"].toInt(), date, "二", path, h["database"].toString(), hashPassword("pw")});
    }
    const QList<BackupEntry> entries = readBackupEntries(path);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].format, 1);
    EXPECT_EQ(entries[1].format, 2);
    EXPECT_TRUE(entries[1].hasPassword());
    EXPECT_TRUE(backupPayloadIntact(path, entries[0]) && backupPayloadIntact(path, entries[1]));

    BackupChoice first;
    first.position = 1;
    setCompany("乙");
    service->restoreFile(database, path, first, "");
    EXPECT_EQ(company(), "甲");
    setCompany("乙");
    expectRefused([&] { service->restoreFile(database, path, 901, ""); }, "请输入还原密码");
    expectRefused([&] { service->restoreFile(database, path, 901, "PW"); }, "还原密码不正确！");
    // The number still means the row's entry, and the default is this catalog's.
    service->restoreFile(database, path, 901, "pw");
    EXPECT_EQ(company(), "甲");
    setCompany("乙");
    EXPECT_EQ(service->restoreFile(database, path, BackupChoice{}, "pw").format, 2);
    EXPECT_EQ(company(), "甲");
    expectRefused([&] { service->restoreFile(database, path, 900, ""); });  // no row of this catalog
    expectRefused([&] { service->restoreFile(database, path, 902, "pw"); },
                  "备份文件已损坏或被改动，不能恢复！");
}

TEST_P(BackupFormat, BackupEntriesChecksEveryPayload) {
    struct Case {
        QString password;
        bool atStart;  // the first bytes: with a password, those the key is checked on
    } cases[] = {{"", false}, {"pw", false}, {"pw", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + (c.atStart ? " start" : " middle"));
        const QString file = dir.filePath(QString::number(++n) + ".QZB");
        service->backup(database, file, "坏", c.password);
        service->backup(database, file, "好", c.password);
        const BackupEntry damaged = readBackupEntries(file).first();
        QByteArray all = readAll(file);
        all[damaged.payloadOffset + (c.atStart ? 30 : damaged.payloadSize / 2)] ^= 0x20;
        writeAll(file, all);

        const QList<BackupEntry> entries = readBackupEntries(file);
        ASSERT_EQ(entries.size(), 2) << "the frame is intact: only the payload is not";
        EXPECT_FALSE(backupPayloadIntact(file, entries[0]));
        EXPECT_TRUE(backupPayloadIntact(file, entries[1]));
        const CliResult r = cli({"backup-entries", file});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
        EXPECT_TRUE(lines[0].startsWith("1\t" + entries[0].entryId + "\t")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith("\t备份数据已损坏")) << lines[0].toStdString();
        EXPECT_FALSE(lines[1].contains("损坏")) << lines[1].toStdString();
        EXPECT_EQ(lines[1].contains("有还原密码"), !c.password.isEmpty());
        // Damage is called damage, also with the right password.
        BackupChoice first;
        first.position = 1;
        expectRefused([&] { service->restoreFile(database, file, first, c.password); },
                      "备份文件已损坏，不能恢复！");
    }
}

TEST_P(BackupFormat, ARestoreWithoutThePasswordAsksForIt) {
    const BackupRecord r = service->backup(database, path, "", "pw");
    setCompany("乙");
    for (const QStringList& how : {QStringList{}, QStringList{"--id", QString::number(r.id)},
                                   QStringList{"--entry", "1"}, QStringList{"--password-stdin"}}) {
        SCOPED_TRACE(how.join(' ').toStdString());
        const CliResult c = cli(QStringList{"restore", database, path} + how, "\n");
        EXPECT_EQ(c.code, 1);
        EXPECT_TRUE(c.err.contains("请输入还原密码")) << c.err.toStdString();
        EXPECT_EQ(company(), "乙");
    }
    expectRefused([&] { service->restore(r.id, ""); }, "请输入还原密码");

    // The window: the right password typed and taken back again.
    ScriptedMessages msgs;
    BackupHooks hooks;
    {
        TfrmEditHF d(*service, hooks, r);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QTest::keyClicks(child<QLineEdit>(d, "edtPWD"), "pw");
        ASSERT_TRUE(child<QPushButton>(d, "Button1")->isEnabled());
        child<QLineEdit>(d, "edtPWD")->selectAll();
        QTest::keyClick(child<QLineEdit>(d, "edtPWD"), Qt::Key_Backspace);
        QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
        EXPECT_EQ(msgs.infos, QStringList{"请输入还原密码"});
        EXPECT_TRUE(child<QLineEdit>(d, "edtPWD")->hasFocus());
    }
    // The row's password cleared in the catalog: the entry still asks.
    catalog->exec("UPDATE 数据备份表 SET 还原密码 = NULL WHERE ID = ?", {r.id});
    TfrmEditHF d(*service, hooks, *service->record(r.id));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(child<QPushButton>(d, "Button1")->isEnabled());
    QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos.last(), "请输入还原密码");
    EXPECT_EQ(company(), "乙");
}

TEST_P(BackupFormat, ACraftedPayloadIsRefusedInOurWords) {
    const bool pg = GetParam() == Dialect::PostgreSQL;
    const QString engine = pg ? "postgres" : "sqlite";
    struct Case {
        QByteArray payload;
        QString message;  // what the refusal begins with
        bool pgOnly;
    } cases[] = {
        {QByteArray("just some text, not a database"), "备份文件已损坏或被改动，不能恢复！", false},
        {QByteArray("PGDMP") + QByteArray(200, '\x7f'), "备份中的数据不是可以读取的帐套备份，不能恢复！",
         true},
    };
    for (const Case& c : cases) {
        if (c.pgOnly && !pg) continue;
        SCOPED_TRACE(c.message.toStdString());
        writeAll(path, frame(3,
                             {{"engine", engine},
                              {"database", database},
                              {"date", "2025-01-02 03:04:05"},
                              {"remark", ""},
                              {"backupId", 1},
                              {"entryId", "0b9d4d6e-61f1-4d43-9a4f-1c3a8f1d2e11"}},
                             c.payload));
        BackupChoice first;
        first.position = 1;
        try {
            service->restoreFile(database, path, first, "");
            ADD_FAILURE() << "a crafted payload was restored";
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains("失败：")) << e.message().toStdString();
        }
        EXPECT_EQ(company(), "甲");
    }
}

TEST_P(BackupFormat, ACatalogOfTheEarlierReleaseLearnsIdentifiers) {
    TestServer older(GetParam());
    QFile script(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/fixtures/catalog-v0.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QString set;
    older.newAccountDatabase("older", &set);
    {
        auto v0 = older.admin().openCatalog();
        runScript(*v0, QString::fromUtf8(script.readAll()));
        ASSERT_FALSE(v0->handle().record("数据备份表").contains("备份标识"));
        v0->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES ('01', '旧', ?, "
            "'进销存')",
            {set});
    }
    auto upgraded = older.admin().openCheckedCatalog();
    BackupService svc(older.admin(), *upgraded);
    const BackupRecord r = svc.backup(set, dir.filePath("older"), "", "pw");
    EXPECT_EQ(upgraded->scalar("SELECT 备份标识 FROM 数据备份表 WHERE ID = ?", {r.id}).toString(),
              readBackupEntries(r.path).first().entryId);
    older.admin().openDatabase(set)->exec("UPDATE 企业信息表 SET 公司名称 = '改过'");
    svc.restore(r.id, "pw");
    EXPECT_EQ(older.admin().openDatabase(set)->scalar("SELECT 公司名称 FROM 企业信息表").toString(),
              "岚驿公司");
}

LANYI_INSTANTIATE_ENGINES(BackupFormat);
