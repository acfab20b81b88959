#include "app/cli.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

#include "admin/backupservice.h"
#include "app/accountsets.h"
#include "app/backupall.h"
#include "app/booktypes.h"
#include "app/clicommand.h"
#include "app/version.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/serveradmin.h"
#include "printing/systemtemplates.h"

namespace lanyi {

namespace {

using Context = CliContext;

int cmdInit(Context& c) {
    ServerAdmin admin(c.config);
    auto catalog = admin.openCatalog();
    const QStringList created = admin.ensureCatalog(*catalog);
    *c.out << (created.isEmpty() ? QStringLiteral("系统表已存在")
                                 : QStringLiteral("已创建系统表：") + created.join(", "))
           << Qt::endl;
    return 0;
}

int cmdCreate(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    sets.create(c.positional.at(1), c.positional.at(2), c.positional.at(3));
    *c.out << QStringLiteral("已创建帐套 %1（%2），数据库 %3")
                  .arg(c.positional.at(1).trimmed(), c.positional.at(2).trimmed(),
                       c.positional.at(3).trimmed())
           << Qt::endl;
    return 0;
}

int cmdList(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    for (const AccountSetInfo& a : sets.list()) {
        *c.out << a.code << '\t' << a.name << '\t' << a.database << '\t'
               << (a.isDefault ? QStringLiteral("默认") : QString()) << Qt::endl;
    }
    return 0;
}

int cmdPrintSeeds(Context& c) {
    QFile f(c.positional.at(1));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(systemStyleSeedFile()) < 0) {
        *c.err << QStringLiteral("不能写入 %1").arg(f.fileName()) << Qt::endl;
        return 1;
    }
    *c.out << QStringLiteral("已写入系统打印样式：%1").arg(f.fileName()) << Qt::endl;
    return 0;
}

int cmdDelete(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    const QString code = c.positional.at(1);
    const auto set = sets.find(code);
    if (!set) throw Refusal(QStringLiteral("帐套编号“%1”不存在！").arg(code));
    sets.remove(code);
    *c.out << QStringLiteral("已删除帐套 %1（%2）；数据库 %3 仍保留在服务器上")
                  .arg(code, set->name, set->database)
           << Qt::endl;
    return 0;
}

int cmdRegister(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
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

int cmdSetDefault(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    const QString code = c.positional.at(1);
    const auto set = sets.find(code);
    if (!set) throw Refusal(QStringLiteral("帐套编号“%1”不存在！").arg(code));
    sets.setDefault(set->database);
    *c.out << set->name << QStringLiteral("已设为默认帐套！") << Qt::endl;
    return 0;
}

int cmdDropDatabase(Context& c) {
    CatalogSession s(c.config);
    AccountSets sets(s.admin, *s.catalog);
    sets.dropUnregisteredDatabase(c.positional.at(1));
    *c.out << QStringLiteral("已删除数据库 %1").arg(c.positional.at(1).trimmed()) << Qt::endl;
    return 0;
}

// The restore password: from the environment variable --password-env names,
// or the first line of standard input; never from the command line, where
// other users of the machine can read it.
QString restorePassword(Context& c) {
    if (c.parser->isSet("password-env")) {
        const QString name = c.parser->value("password-env");
        if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            throw Refusal(QStringLiteral("环境变量 %1 没有设置").arg(name));
        }
        return qEnvironmentVariable(name.toLocal8Bit().constData());
    }
    if (c.parser->isSet("password-stdin")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能读取标准输入"));
        QByteArray line = in.readLine();
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        return QString::fromUtf8(line);
    }
    return {};
}

int cmdBackup(Context& c) {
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
int cmdBackupAll(Context& c) {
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

int cmdBackupEntries(Context& c) {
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
    for (const auto& [from, to] : scan.damaged) {
        *c.out << (to == scan.size && from == scan.intactEnd
                       ? QStringLiteral("中断的备份（下次备份时截去）：字节 %1–%2")
                       : QStringLiteral("损坏的部分：字节 %1–%2"))
                      .arg(QString::number(from), QString::number(to))
               << Qt::endl;
    }
    return 0;
}

int cmdListBackups(Context& c) {
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
    for (const BackupRecord& r : svc.list(c.positional.value(1))) {
        *c.out << r.id << '\t' << r.date << '\t' << r.database << '\t' << r.path << '\t' << r.remark << '\t'
               << (r.hasPassword ? QStringLiteral("有还原密码") : QString()) << Qt::endl;
    }
    return 0;
}

int cmdRestore(Context& c) {
    // --id: this catalog's backup number, or an entry's identifier;
    // --entry: the position in the file.
    BackupChoice choice;
    if (c.parser->isSet("id") && c.parser->isSet("entry")) {
        throw UsageError{QStringLiteral("--id 和 --entry 只能用一个")};
    }
    if (c.parser->isSet("id")) {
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
        static const QRegularExpression position(QStringLiteral("^[1-9][0-9]{0,8}$"));
        if (!position.match(c.parser->value("entry")).hasMatch()) {
            throw UsageError{QStringLiteral("备份位置“%1”无效").arg(c.parser->value("entry"))};
        }
        choice.position = c.parser->value("entry").toInt();
    }
    const QString password = restorePassword(c);
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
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
    try {
        svc.restoreEntry(database, path, e, password);
    } catch (const DbError& failure) {
        throw DbError(restoreFailureText(failure.message()), failure.sql(), failure.nativeCode());
    }
    *c.out << QStringLiteral("数据恢复完成") << Qt::endl;
    return 0;
}

int cmdUpgrade(Context& c) {
    // Opening the books upgrades them (and refuses a newer set).
    BookSession books = openBookSession(c);
    *c.out << QStringLiteral("帐套数据库版本：%1").arg(storedSchemaVersion(books.session().db())) << Qt::endl;
    return 0;
}

}  // namespace

QList<CliCommand> adminCliCommands() {
    const CliOption remark{"remark", "backup: the remark of the backup", "text"};
    const CliOption passwordEnv{
        "password-env", "backup/restore: the environment variable holding the restore password", "var"};
    const CliOption passwordStdin{
        "password-stdin", "backup/restore: read the restore password from the first line of standard input",
        ""};
    const CliOption id{
        "id", "restore: the number of the backup (see list-backups), or its identifier (see backup-entries)",
        "n"};
    const CliOption entry{"entry", "restore: the position of the backup in FILE (see backup-entries)", "n"};
    const CliOption keep{"keep", "backup-all: the dated backup files to keep per account set", "n"};
    return {
        {"init", "init", "create the catalog tables that are missing", 0, 0, cmdInit, {}},
        {"create-account-set",
         "create-account-set CODE NAME DATABASE",
         "create an account set (database, schema, seed rows, catalog row)",
         3,
         3,
         cmdCreate,
         {}},
        {"account-sets", "account-sets", "list the account sets", 0, 0, cmdList, {}},
        {"print-seeds",
         "print-seeds FILE",
         "write the system print styles (resources/seed/print/system.json)",
         1,
         1,
         cmdPrintSeeds,
         {}},
        {"delete-account-set",
         "delete-account-set CODE",
         "remove an account set from the catalog (its database stays)",
         1,
         1,
         cmdDelete,
         {}},
        {"register-account-set",
         "register-account-set CODE NAME DATABASE",
         "list an existing account-set database in the catalog again (after delete-account-set); it is "
         "upgraded when opened, as any other",
         3,
         3,
         cmdRegister,
         {}},
        {"set-default", "set-default CODE", "make an account set the default one", 1, 1, cmdSetDefault, {}},
        {"drop-database",
         "drop-database DATABASE",
         "drop a database the catalog does not list (left by an interrupted creation, or of a deleted set)",
         1,
         1,
         cmdDropDatabase,
         {}},
        {"backup",
         "backup DATABASE FILE [--remark TEXT] [--password-env VAR | --password-stdin]",
         "back a database up, appended to FILE (.QZB added), and record it, with an optional restore "
         "password",
         2,
         2,
         cmdBackup,
         {remark, passwordEnv, passwordStdin}},
        {"backup-all",
         "backup-all DIR [--keep N]",
         "back every account set up into DIR/<database>-<yyyymmdd>.QZB (a rerun on the same day appends) "
         "and remove the oldest dated files beyond N per set (never when its backup failed)",
         1,
         1,
         cmdBackupAll,
         {keep}},
        {"list-backups", "list-backups [DATABASE]", "list the recorded backups", 0, 1, cmdListBackups, {}},
        {"backup-entries",
         "backup-entries FILE",
         "list the backups FILE holds (also those of other catalogs), checking each, and its damaged parts",
         1,
         1,
         cmdBackupEntries,
         {}},
        {"restore",
         "restore DATABASE FILE [--id N|IDENTIFIER | --entry P] [--password-env VAR | --password-stdin]",
         "restore backup N of FILE, the backup with that identifier or the one at position P (default: the "
         "newest backup of DATABASE in it that this catalog recorded) into the account set DATABASE",
         2,
         2,
         cmdRestore,
         {id, entry, passwordEnv, passwordStdin}},
        {"upgrade",
         "upgrade [--database NAME]",
         "bring an account set made by an older release up to this program's schema version",
         0,
         0,
         cmdUpgrade,
         {}},
    };
}

namespace {

// The commands above the books (the catalog, whole databases, backup files)
// act with the database's own credentials: the PostgreSQL user, or the
// rights on the SQLite files. No program user is logged in for them.
bool actsWithOwnCredentials(const QString& command) {
    if (command == QStringLiteral("upgrade")) return false;  // opens the books as --as
    for (const CliCommand& c : adminCliCommands()) {
        if (c.name == command) return true;
    }
    return false;
}

// Every command of every area, in the order the usage lists them.
const QList<CliCommand>& commands() {
    static const QList<CliCommand> all = [] {
        QList<CliCommand> c;
        c += adminCliCommands();
        c += bookCliCommands();
        c += stocktakingCliCommands();
        c += usersCliCommands();
        c += masterDataCliCommands();
        c += tradeCliCommands();
        c += reportCliCommands();
        c += homeCliCommands();
        c += posCliCommands();
        c += periodCliCommands();
        c += recordCliCommands();
        c += setupCliCommands();
        c += printCliCommands();
        return c;
    }();
    return all;
}

const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& c : commands()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

const QString kUsagePrefix = QStringLiteral("用法：lanyi-cli [选项] ");

// The parser's own complaint in the words of the other messages.
QString parseErrorText(const QCommandLineParser& p) {
    if (!p.unknownOptionNames().isEmpty()) {
        QStringList names;
        for (const QString& n : p.unknownOptionNames()) names << (n.size() == 1 ? "-" : "--") + n;
        return QStringLiteral("未知的选项：%1").arg(names.join(QStringLiteral("，")));
    }
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QString e = p.errorText();
    const QString option = quoted.match(e).captured(1);
    if (e.startsWith(QStringLiteral("Missing value"))) return QStringLiteral("选项 %1 后缺少值").arg(option);
    if (e.startsWith(QStringLiteral("Unexpected value"))) return QStringLiteral("选项 %1 不带值").arg(option);
    return QStringLiteral("命令行有误：") + e;
}

QString usageText(const QCommandLineParser& p) {
    QString s = p.helpText();
    s += QStringLiteral("\n命令：\n");
    for (const CliCommand& c : commands()) s += QStringLiteral("  %1\n      %2\n").arg(c.usage, c.summary);
    return s;
}

// The manual page lanyi-cli(1) in troff: the options as the parser describes
// them and every command of the table above, so the page and the usage text
// never disagree. The build installs what this writes.
QString manPage(const QCommandLineParser& p) {
    // One line of text for troff: backslashes, minus signs and apostrophes
    // printed as typed, and no request (a leading dot) at its start.
    const auto roff = [](QString t) {
        t.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
        t.replace(QLatin1Char('\''), QStringLiteral("\\(aq"));
        if (t.startsWith(QLatin1Char('.'))) t.prepend(QStringLiteral("\\&"));
        return t;
    };
    const auto item = [&](const QString& term, const QString& text) {
        return QStringLiteral(".TP\n\\fB%1\\fR\n%2\n").arg(roff(term), roff(text));
    };
    QString s =
        QStringLiteral(".TH LANYI\\-CLI 1 \"\" \"lanyi %1\" \"岚驿进销存\"\n.nh\n.ad l\n").arg(kVersion);
    s += QStringLiteral(".SH NAME\nlanyi\\-cli \\- ") + roff(p.applicationDescription()) + QLatin1Char('\n');
    s += QStringLiteral(
        ".SH SYNOPSIS\n.B lanyi\\-cli\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n"
        ".SH DESCRIPTION\n"
        "The logic of the program without windows, for administrators and their scripts. "
        "It works on the embedded SQLite engine (the default, files under ~/.local/share/lanyi) "
        "or on a PostgreSQL server.\n");

    // The options: the block the parser's help text gives them in, one entry
    // per line that starts with a dash, wrapped descriptions joined again.
    s += QStringLiteral(".SH OPTIONS\n");
    const QString help = p.helpText();
    const qsizetype start = help.indexOf(QStringLiteral("\nOptions:\n"));
    QList<std::pair<QString, QString>> options;
    if (start >= 0) {
        const QString block = help.mid(start + 10).section(QStringLiteral("\n\n"), 0, 0);
        for (const QString& line : block.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('-'))) {
                const qsizetype gap = t.indexOf(QStringLiteral("  "));
                options.append({gap < 0 ? t : t.left(gap), gap < 0 ? QString() : t.mid(gap).trimmed()});
            } else if (!options.isEmpty() && !t.isEmpty()) {
                options.last().second += QLatin1Char(' ') + t;
            }
        }
    }
    for (const auto& [names, text] : options) s += item(names, text);

    s += QStringLiteral(".SH COMMANDS\n");
    for (const CliCommand& c : commands()) s += item(c.usage, c.summary);

    s += QStringLiteral(
        ".SH ENVIRONMENT\n.TP\n.B PGPASSWORD\n"
        "The password of the PostgreSQL user; otherwise libpq reads ~/.pgpass. "
        "It is never given on the command line.\n"
        ".TP\n.B LANYI_PASSWORD\n"
        "The password of the program user (\\-\\-as) for the commands on the books. "
        "The commands on the catalog, whole databases and backup files act with the database's "
        "own credentials and refuse \\-\\-as.\n"
        ".SH EXIT STATUS\n"
        "0 success, 1 refusal or failure (the reason on standard error), 2 usage error.\n"
        ".SH SEE ALSO\n.BR lanyi (1)\n");
    return s;
}

}  // namespace

int runCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    registerBookTypes();
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("岚驿进销存命令行工具"));
    p.addHelpOption();
    p.addOption({"engine", QStringLiteral("数据库引擎：sqlite（默认）或 postgres"), "engine", "sqlite"});
    p.addOption({"data-dir", QStringLiteral("SQLite：master.db 和各帐套所在的文件夹"), "dir"});
    p.addOption({"host", QStringLiteral("PostgreSQL 服务器地址"), "host", "127.0.0.1"});
    p.addOption({"port", QStringLiteral("PostgreSQL 端口"), "port", "5432"});
    p.addOption({"user", QStringLiteral("PostgreSQL 用户（密码取自 PGPASSWORD 或 ~/.pgpass）"), "user"});
    p.addOption({"catalog", QStringLiteral("PostgreSQL 帐套目录数据库"), "name", "lanyi_master"});
    p.addOption({"database", QStringLiteral("帐套上的命令：帐套的数据库（默认：默认帐套）"), "name"});
    p.addOption({"as",
                 QStringLiteral("帐套上的命令：以哪个程序用户执行（默认 管理员；密码取自 LANYI_PASSWORD）；"
                                "目录、数据库和备份的命令不接受"),
                 "user"});
    QStringList added;
    for (const CliCommand& c : commands()) {
        for (const CliOption& o : c.options) {
            if (added.contains(o.name)) continue;
            added << o.name;
            if (o.valueName.isEmpty()) {
                p.addOption(QCommandLineOption(o.name, o.description));
            } else {
                p.addOption(QCommandLineOption(o.name, o.description, o.valueName));
            }
        }
    }
    p.addOption({"password", QStringLiteral("不再接受：命令行上的密码对所有用户可见"), "pw"});
    p.addOption({"version", QStringLiteral("显示版本")});
    p.addOption({"man", QStringLiteral("把手册页（troff）写到标准输出")});
    p.addPositionalArgument("command", QStringLiteral("要执行的命令"));
    if (!p.parse(args)) {
        err << parseErrorText(p) << Qt::endl << usageText(p);
        return 2;
    }
    if (p.isSet("help")) {
        out << usageText(p);
        return 0;
    }
    if (p.isSet("version")) {
        out << "lanyi-cli " << kVersion << Qt::endl;
        return 0;
    }
    if (p.isSet("man")) {
        out << manPage(p);
        return 0;
    }
    Context c;
    c.parser = &p;
    c.out = &out;
    c.err = &err;
    c.positional = p.positionalArguments();
    const auto engine = dialectFromName(p.value("engine"));
    if (!engine) {
        err << QStringLiteral("未知的数据库引擎：%1（sqlite 或 postgres）").arg(p.value("engine"))
            << Qt::endl;
        return 2;
    }
    c.config.engine = *engine;
    c.config.dataDir = p.isSet("data-dir") ? p.value("data-dir") : ServerConfig::defaultDataDir();
    c.config.host = p.value("host");
    bool portOk = false;
    c.config.port = p.value("port").toInt(&portOk);
    if (!portOk || c.config.port < 1 || c.config.port > 65535) {
        err << QStringLiteral("端口“%1”无效（1–65535）").arg(p.value("port")) << Qt::endl;
        return 2;
    }
    c.config.user = p.value("user");
    c.config.catalogName = p.value("catalog");
    if (!ServerAdmin::isValidDatabaseName(c.config.catalogName)) {
        err << QStringLiteral("目录数据库名“%1”无效").arg(c.config.catalogName) << Qt::endl;
        return 2;
    }
    const CliCommand* found = c.positional.isEmpty() ? nullptr : findCommand(c.positional.first());
    if (!found) {
        err << (c.positional.isEmpty() ? QStringLiteral("没有给出命令")
                                       : QStringLiteral("未知的命令：") + c.positional.first())
            << Qt::endl
            << usageText(p);
        return 2;
    }
    if (p.isSet("password")) {
        err << QStringLiteral(
                   "不接受 --password（命令行对其他用户可见）：请用 --password-env 变量 或 --password-stdin")
            << Qt::endl;
        return 2;
    }
    if (p.isSet("password-env") && p.isSet("password-stdin")) {
        err << QStringLiteral("--password-env 与 --password-stdin 只能用一个") << Qt::endl;
        return 2;
    }
    const CliCommand& cmd = *found;
    if (p.isSet("as") && actsWithOwnCredentials(cmd.name)) {
        err << QStringLiteral(
                   "%1 以数据库自身的凭据运行（PostgreSQL 用户或 SQLite 数据文件的权限），"
                   "不登录程序用户：不能使用 --as")
                   .arg(cmd.name)
            << Qt::endl
            << kUsagePrefix << cmd.usage << Qt::endl;
        return 2;
    }
    const int n = int(c.positional.size()) - 1;
    if (n < cmd.minArgs || n > cmd.maxArgs) {
        err << kUsagePrefix << cmd.usage << Qt::endl;
        return 2;
    }
    try {
        return cmd.run(c);
    } catch (const UsageError& e) {
        err << e.message << Qt::endl << kUsagePrefix << cmd.usage << Qt::endl;
        return 2;
    } catch (const Refusal& e) {
        err << e.message() << Qt::endl;
    } catch (const DbError& e) {
        err << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
    }
    return 1;
}

}  // namespace lanyi
