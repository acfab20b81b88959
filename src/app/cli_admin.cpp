// lanyi-cli commands above the books: the catalog, account sets as whole
// databases, backups and backup files. They act with the database's own
// credentials; only upgrade logs in, to open the books it brings up to date.

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

#include "admin/backupservice.h"
#include "app/accountsets.h"
#include "app/backupall.h"
#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/serveradmin.h"
#include "printing/systemtemplates.h"

namespace lanyi {

// ensureCatalog returns the names of the system tables it had to create; an empty list prints that
// they already exist, otherwise the new names are printed joined by commas.
int cliInit(CliContext& c) {
    ServerAdmin admin(c.config);
    auto catalog = admin.openCatalog();
    const QStringList created = admin.ensureCatalog(*catalog);
    *c.out << (created.isEmpty() ? QStringLiteral("系统表已存在")
                                 : QStringLiteral("已创建系统表：") + created.join(", "))
           << Qt::endl;
    return 0;
}

// Positions 1 to 3 are the set's code, name and database, in the order the message prints them;
// the echo trims each, so spaces typed around a value do not appear in the output.
int cliCreateAccountSet(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    sets.create(c.positional.at(1), c.positional.at(2), c.positional.at(3));
    *c.out << QStringLiteral("已创建帐套 %1（%2），数据库 %3")
                  .arg(c.positional.at(1).trimmed(), c.positional.at(2).trimmed(),
                       c.positional.at(3).trimmed())
           << Qt::endl;
    return 0;
}

int cliAccountSets(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    // One tab-separated row per set (code, name, database); the last column holds 默认 only for the
    // default set and is empty for the others.
    for (const AccountSetInfo& a : sets.list()) {
        *c.out << a.code << '\t' << a.name << '\t' << a.database << '\t'
               << (a.isDefault ? QStringLiteral("默认") : QString()) << Qt::endl;
    }
    return 0;
}

int cliPrintSeeds(CliContext& c) {
    // Truncate makes an existing file hold only the seed styles afterwards; a failed open or a
    // negative write count reports on err and exits 1 instead of throwing.
    QFile f(c.positional.at(1));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(systemStyleSeedFile()) < 0) {
        *c.err << QStringLiteral("不能写入 %1").arg(f.fileName()) << Qt::endl;
        return 1;
    }
    *c.out << QStringLiteral("已写入系统打印样式：%1").arg(f.fileName()) << Qt::endl;
    return 0;
}

int cliDeleteAccountSet(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    const QString code = c.positional.at(1);
    const auto set = sets.find(code);
    // The set is looked up before removal so the message can still name its name and database; an
    // unknown code is refused before anything changes.
    if (!set) throw Refusal(QStringLiteral("帐套编号“%1”不存在！").arg(code));
    sets.remove(code);
    *c.out << QStringLiteral("已删除帐套 %1（%2）；数据库 %3 仍保留在服务器上")
                  .arg(code, set->name, set->database)
           << Qt::endl;
    return 0;
}

int cliRegisterAccountSet(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    // registerExisting returns the version stored in the existing database, which is only reported
    // here: for example 3 against a current 5 prints that the set will be upgraded to 5 when it is
    // opened.
    const int version = sets.registerExisting(c.positional.at(1), c.positional.at(2), c.positional.at(3));
    *c.out << QStringLiteral("已登记帐套 %1（%2），数据库 %3")
                  .arg(c.positional.at(1).trimmed(), c.positional.at(2).trimmed(),
                       c.positional.at(3).trimmed())
           << Qt::endl;
    if (version < currentSchemaVersion(SchemaKind::Account)) {
        *c.out << QStringLiteral("帐套数据库版本 %1，打开时升级到 %2")
                      .arg(version)
                      .arg(currentSchemaVersion(SchemaKind::Account))
               << Qt::endl;
    }
    return 0;
}

int cliSetDefault(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    const QString code = c.positional.at(1);
    const auto set = sets.find(code);
    if (!set) throw Refusal(QStringLiteral("帐套编号“%1”不存在！").arg(code));
    // The default is set by the set's database, not by its code, so the code is resolved through
    // find first.
    sets.setDefault(set->database);
    *c.out << set->name << QStringLiteral("已设为默认帐套！") << Qt::endl;
    return 0;
}

int cliDropDatabase(CliContext& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    sets.dropUnregisteredDatabase(c.positional.at(1));
    *c.out << QStringLiteral("已删除数据库 %1").arg(c.positional.at(1).trimmed()) << Qt::endl;
    return 0;
}

namespace {

// The restore password: from the environment variable --password-env names,
// or the first line of standard input; never from the command line, where
// other users of the machine can read it.
QString restorePassword(CliContext& c) {
    // --password-env is checked before --password-stdin, so it wins when both are given; with
    // neither option the password is an empty string.
    if (c.parser->isSet("password-env")) {
        const QString name = c.parser->value("password-env");
        // A variable that is set but empty gives an empty password, while an unset one is refused,
        // so a mistyped variable name is not taken as "no password".
        if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            throw Refusal(QStringLiteral("环境变量 %1 没有设置").arg(name));
        }
        return qEnvironmentVariable(name.toLocal8Bit().constData());
    }
    if (c.parser->isSet("password-stdin")) {
        // QFile opens the process's stdin stream, and only its first line is read; trailing CR and
        // LF are stripped, so "secret\r\n" becomes "secret", and the bytes are decoded as UTF-8.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能读取标准输入"));
        QByteArray line = in.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return QString::fromUtf8(line);
    }
    return {};
}

}  // namespace

int cliBackup(CliContext& c) {
    // The password is read before the catalog session opens, so a missing variable is refused
    // before any connection is made.
    const QString password = restorePassword(c);
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
    const QString remark = c.parser->isSet("remark")
                               ? c.parser->value("remark")
                               : BackupService::defaultRemark(QDateTime::currentDateTime());
    const BackupRecord r = svc.backup(c.positional.at(1), c.positional.at(2), remark, password);
    *c.out << QStringLiteral("已备份 %1 到 %2（备份号 %3）").arg(r.database, r.path, QString::number(r.id))
           << Qt::endl;
    return 0;
}

// Every account set into DIR/<database>-<yyyymmdd>.QZB, the oldest dated
// files beyond --keep removed; exits 1 when any set failed.
int cliBackupAll(CliContext& c) {
    // keep stays 0 when --keep is absent; the pattern admits only 1 to 999999 with no sign or
    // leading zero, so "0" or "007" is a usage error, and six digits always fit toInt.
    int keep = 0;
    if (c.parser->isSet("keep")) {
        static const QRegularExpression count(QStringLiteral("^[1-9][0-9]{0,5}$"));
        if (!count.match(c.parser->value("keep")).hasMatch()) {
            throw UsageError{QStringLiteral("保留份数“%1”无效（至少 1）").arg(c.parser->value("keep"))};
        }
        keep = c.parser->value("keep").toInt();
    }
    CatalogSession s(c.config);
    int failed = 0;
    for (const SetBackupResult& r :
         backupAllSets(s.admin, *s.catalog, c.positional.at(1), keep, QDate::currentDate())) {
        // A backupId of 0 means no backup was written for that set; its removed old files are
        // still listed, and the failure is counted so that one bad set makes the exit code 1
        // without stopping the others.
        if (r.backupId != 0) {
            *c.out << QStringLiteral("已备份 %1 到 %2（备份号 %3）")
                          .arg(r.database, r.file, QString::number(r.backupId))
                   << Qt::endl;
        }
        for (const QString& f : r.removed) *c.out << QStringLiteral("已删除旧备份 %1").arg(f) << Qt::endl;
        if (!r.ok()) {
            ++failed;
            *c.err << QStringLiteral("%1 备份失败：%2").arg(r.database, r.error) << Qt::endl;
        }
    }
    return failed == 0 ? 0 : 1;
}

int cliBackupEntries(CliContext& c) {
    // Only the file is read here, with no catalog session, so entries from any catalog's backups
    // are listed.
    const QString path = BackupService::resolveBackupFile(c.positional.at(1));
    const BackupFileScan scan = scanBackupFile(path);
    if (!scan.ours) throw Refusal(QStringLiteral("“%1”不是有效的数据备份文件！").arg(path));
    // Position and identifier name an entry whichever catalog made it; the
    // number is the making catalog's own. Every payload is read to its end.
    for (const BackupEntry& e : scan.entries) {
        *c.out << e.index << '\t' << e.entryId << '\t' << e.backupId << '\t' << e.date << '\t' << e.database
               << '\t' << e.engine << '\t' << e.remark << '\t'
               << (e.hasPassword() ? QStringLiteral("有还原密码") : QString())
               << (backupPayloadIntact(path, e) ? QString() : QStringLiteral("\t备份数据已损坏")) << Qt::endl;
    }
    // A damaged range that begins at intactEnd and ends at the file's size is a trailing
    // interrupted backup: with intactEnd 1000 and size 1500, the range 1000–1500 is reported as
    // interrupted, while 200–300 is reported as damaged.
    for (const auto& [from, to] : scan.damaged) {
        *c.out << (to == scan.size && from == scan.intactEnd
                       ? QStringLiteral("中断的备份（下次备份时截去）：字节 %1–%2")
                       : QStringLiteral("损坏的部分：字节 %1–%2"))
                      .arg(QString::number(from), QString::number(to))
               << Qt::endl;
    }
    return 0;
}

int cliListBackups(CliContext& c) {
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
    // positional.value(1) yields an empty QString when no database is given, and that value is
    // passed to list unchanged.
    for (const BackupRecord& r : svc.list(c.positional.value(1))) {
        *c.out << r.id << '\t' << r.date << '\t' << r.database << '\t' << r.path << '\t' << r.remark << '\t'
               << (r.hasPassword ? QStringLiteral("有还原密码") : QString()) << Qt::endl;
    }
    return 0;
}

int cliRestore(CliContext& c) {
    // --id: this catalog's backup number, or an entry's identifier;
    // --entry: the position in the file.
    BackupChoice choice;
    // At most one way of choosing is allowed; with neither option set, choice is left empty and
    // chooseBackup decides.
    if (c.parser->isSet("id") && c.parser->isSet("entry")) {
        throw UsageError{QStringLiteral("--id 和 --entry 只能用一个")};
    }
    if (c.parser->isSet("id")) {
        // Up to 18 digits with no leading zero always fits in a long long; an 8-4-4-4-12
        // hexadecimal form is taken as an entry identifier; anything else, such as "12ab", is a
        // usage error.
        static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,17}$"));
        static const QRegularExpression identifier(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
        const QString id = c.parser->value("id");
        if (number.match(id).hasMatch()) {
            choice.recorded = id.toLongLong();
        } else if (identifier.match(id).hasMatch()) {
            choice.identifier = id;
        } else {
            throw UsageError{QStringLiteral("备份号“%1”无效").arg(id)};
        }
    }
    if (c.parser->isSet("entry")) {
        // A position of 1 to 999999999 always fits in an int, and 0 is rejected.
        static const QRegularExpression position(QStringLiteral("^[1-9][0-9]{0,8}$"));
        if (!position.match(c.parser->value("entry")).hasMatch()) {
            throw UsageError{QStringLiteral("备份位置“%1”无效").arg(c.parser->value("entry"))};
        }
        choice.position = c.parser->value("entry").toInt();
    }
    // All options are validated before the password is read, so a usage error exits with 2 before
    // standard input is consumed.
    const QString password = restorePassword(c);
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
    // The target database is resolved from the catalog before the file is resolved and an entry is
    // chosen for that database.
    const QString database = svc.restoreTarget(c.positional.at(1));
    const QString path = BackupService::resolveBackupFile(c.positional.at(2));
    const BackupEntry e = svc.chooseBackup(database, path, choice);
    // The number only where it is this catalog's: another's would name another backup here.
    const auto rec = svc.recordOf(e);
    const QString which = rec ? QStringLiteral("备份号 %1").arg(rec->id)
                              : QStringLiteral("备份文件中的第%1个备份").arg(e.index);
    *c.out << QStringLiteral("恢复 %1 的备份（%2，%3，备注：%4）到 %5")
                  .arg(e.database, which, e.date, e.remark, database)
           << Qt::endl;
    // A database failure during restore is rethrown with the message rewritten by
    // restoreFailureText, keeping the original SQL and native code.
    try {
        svc.restoreEntry(database, path, e, password);
    } catch (const DbError& failure) {
        throw DbError(restoreFailureText(failure.message()), failure.sql(), failure.nativeCode());
    }
    *c.out << QStringLiteral("数据恢复完成") << Qt::endl;
    return 0;
}

// storedSchemaVersion is read after c.session() has opened the books, so the number printed is the
// version they hold once opening has finished.
int cliUpgrade(CliContext& c) {
    // Opening the books upgrades them (and refuses a newer set).
    *c.out << QStringLiteral("帐套数据库版本：%1").arg(storedSchemaVersion(c.session().db())) << Qt::endl;
    return 0;
}

}  // namespace lanyi
