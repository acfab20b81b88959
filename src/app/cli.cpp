#include "app/cli.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

#include "admin/backupservice.h"
#include "app/accountsets.h"
#include "data/refusal.h"
#include "data/serveradmin.h"
#include "printing/systemtemplates.h"

namespace lanyi {

namespace {

struct Context {
    ServerConfig config;
    QStringList positional;
    QCommandLineParser* parser = nullptr;
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;
};

// A command line that names something it cannot mean: exit code 2.
struct UsageError {
    QString message;
};

struct Command {
    QString usage;
    QString summary;
    int minArgs;
    int maxArgs;
    std::function<int(Context&)> run;
};

int cmdInit(Context& c) {
    ServerAdmin admin(c.config);
    auto catalog = admin.openCatalog();
    const QStringList created = admin.ensureCatalog(*catalog);
    *c.out << (created.isEmpty() ? QStringLiteral("系统表已存在")
                                 : QStringLiteral("已创建系统表：") + created.join(", "))
           << Qt::endl;
    return 0;
}

// The server and its catalog, with the catalog's tables made if missing. Only
// init makes a catalog: a mistyped --catalog or --data-dir is refused here.
struct CatalogSession {
    explicit CatalogSession(const ServerConfig& config) : admin(config) {
        if (!admin.catalogExists()) {
            throw Refusal(
                QStringLiteral("帐套目录“%1”不存在（请检查 --catalog 或 --data-dir；新的目录用 init 创建）")
                    .arg(config.engine == Dialect::SQLite ? admin.sqliteFile(QStringLiteral("master"))
                                                          : config.catalogName));
        }
        catalog = admin.openCheckedCatalog();
    }
    ServerAdmin admin;
    std::unique_ptr<Database> catalog;
};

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

int cmdBackupEntries(Context& c) {
    const QString path = BackupService::resolveBackupFile(c.positional.at(1));
    const BackupFileScan scan = scanBackupFile(path);
    if (!scan.ours) throw Refusal(QStringLiteral("“%1”不是有效的数据备份文件！").arg(path));
    for (const BackupEntry& e : scan.entries) {
        *c.out << e.index << '\t' << e.backupId << '\t' << e.date << '\t' << e.database << '\t' << e.engine
               << '\t' << e.remark << '\t'
               << (e.passwordHash.isEmpty() ? QString() : QStringLiteral("有还原密码")) << Qt::endl;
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
    std::optional<qint64> id;
    if (c.parser->isSet("id")) {
        static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,17}$"));
        if (!number.match(c.parser->value("id")).hasMatch()) {
            throw UsageError{QStringLiteral("备份号“%1”无效").arg(c.parser->value("id"))};
        }
        id = c.parser->value("id").toLongLong();
    }
    const QString password = restorePassword(c);
    CatalogSession s(c.config);
    BackupService svc(s.admin, *s.catalog);
    const QString database = svc.restoreTarget(c.positional.at(1));
    const QString path = BackupService::resolveBackupFile(c.positional.at(2));
    const BackupEntry e = svc.chooseBackup(database, path, id);
    *c.out << QStringLiteral("恢复 %1 的备份（备份号 %2，%3，备注：%4）到 %5")
                  .arg(e.database, QString::number(e.backupId), e.date, e.remark, database)
           << Qt::endl;
    svc.restoreEntry(database, path, e, password);
    *c.out << QStringLiteral("数据恢复完成") << Qt::endl;
    return 0;
}

const QMap<QString, Command>& commands() {
    static const QMap<QString, Command> m = {
        {"init", {"init", "create the catalog tables that are missing", 0, 0, cmdInit}},
        {"create-account-set",
         {"create-account-set CODE NAME DATABASE",
          "create an account set (database, schema, seed rows, catalog row)", 3, 3, cmdCreate}},
        {"account-sets", {"account-sets", "list the account sets", 0, 0, cmdList}},
        {"print-seeds",
         {"print-seeds FILE", "write the system print styles (resources/seed/print/system.json)", 1, 1,
          cmdPrintSeeds}},
        {"delete-account-set",
         {"delete-account-set CODE", "remove an account set from the catalog (its database stays)", 1, 1,
          cmdDelete}},
        {"set-default", {"set-default CODE", "make an account set the default one", 1, 1, cmdSetDefault}},
        {"drop-database",
         {"drop-database DATABASE",
          "drop a database the catalog does not list (left by an interrupted creation, or of a deleted set)",
          1, 1, cmdDropDatabase}},
        {"backup",
         {"backup DATABASE FILE [--remark TEXT] [--password-env VAR | --password-stdin]",
          "back a database up, appended to FILE (.QZB added), and record it, with an optional restore "
          "password",
          2, 2, cmdBackup}},
        {"list-backups", {"list-backups [DATABASE]", "list the recorded backups", 0, 1, cmdListBackups}},
        {"backup-entries",
         {"backup-entries FILE",
          "list the backups FILE holds (also those of other catalogs) and its damaged parts", 1, 1,
          cmdBackupEntries}},
        {"restore",
         {"restore DATABASE FILE [--id N] [--password-env VAR | --password-stdin]",
          "restore backup N of FILE (default: the newest backup of DATABASE in it) into the account set "
          "DATABASE",
          2, 2, cmdRestore}},
    };
    return m;
}

QString usageText(const QCommandLineParser& p) {
    QString s = p.helpText();
    s += "\nCommands:\n";
    for (auto it = commands().cbegin(); it != commands().cend(); ++it) {
        s += QStringLiteral("  %1\n      %2\n").arg(it->usage, it->summary);
    }
    return s;
}

}  // namespace

int runCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("岚驿进销存 command-line tool"));
    p.addHelpOption();
    p.addOption({"engine", "sqlite (default) or postgres", "engine", "sqlite"});
    p.addOption({"data-dir", "SQLite: folder of master.db and the account sets", "dir"});
    p.addOption({"host", "PostgreSQL host", "host", "127.0.0.1"});
    p.addOption({"port", "PostgreSQL port", "port", "5432"});
    p.addOption({"user", "PostgreSQL user (password from PGPASSWORD or ~/.pgpass)", "user"});
    p.addOption({"catalog", "PostgreSQL catalog database", "name", "lanyi_master"});
    p.addOption({"remark", "backup: the remark of the backup", "text"});
    p.addOption(
        {"password-env", "backup/restore: the environment variable holding the restore password", "var"});
    p.addOption({"password-stdin",
                 "backup/restore: read the restore password from the first line of standard input"});
    p.addOption(
        {"password", "no longer accepted: a password on the command line is visible to every user", "pw"});
    p.addOption({"id", "restore: the number of the backup (see list-backups)", "n"});
    p.addPositionalArgument("command", "what to do");
    if (!p.parse(args)) {
        err << p.errorText() << Qt::endl << usageText(p);
        return 2;
    }
    if (p.isSet("help")) {
        out << usageText(p);
        return 0;
    }
    Context c;
    c.parser = &p;
    c.out = &out;
    c.err = &err;
    c.positional = p.positionalArguments();
    const auto engine = dialectFromName(p.value("engine"));
    if (!engine) {
        err << "unknown engine: " << p.value("engine") << Qt::endl;
        return 2;
    }
    c.config.engine = *engine;
    c.config.dataDir = p.isSet("data-dir") ? p.value("data-dir") : ServerConfig::defaultDataDir();
    c.config.host = p.value("host");
    bool portOk = false;
    c.config.port = p.value("port").toInt(&portOk);
    if (!portOk || c.config.port < 1 || c.config.port > 65535) {
        err << "bad port: " << p.value("port") << Qt::endl;
        return 2;
    }
    c.config.user = p.value("user");
    c.config.catalogName = p.value("catalog");
    if (!ServerAdmin::isValidDatabaseName(c.config.catalogName)) {
        err << "bad catalog name: " << c.config.catalogName << Qt::endl;
        return 2;
    }
    if (c.positional.isEmpty() || !commands().contains(c.positional.first())) {
        err << (c.positional.isEmpty() ? QStringLiteral("no command given")
                                       : "unknown command: " + c.positional.first())
            << Qt::endl
            << usageText(p);
        return 2;
    }
    if (p.isSet("password")) {
        err << "--password is not accepted (the command line is visible to other users): "
               "use --password-env VAR or --password-stdin"
            << Qt::endl;
        return 2;
    }
    if (p.isSet("password-env") && p.isSet("password-stdin")) {
        err << "give either --password-env or --password-stdin" << Qt::endl;
        return 2;
    }
    const Command& cmd = commands()[c.positional.first()];
    const int n = int(c.positional.size()) - 1;
    if (n < cmd.minArgs || n > cmd.maxArgs) {
        err << "usage: lanyi-cli [options] " << cmd.usage << Qt::endl;
        return 2;
    }
    try {
        return cmd.run(c);
    } catch (const UsageError& e) {
        err << e.message << Qt::endl << "usage: lanyi-cli [options] " << cmd.usage << Qt::endl;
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
