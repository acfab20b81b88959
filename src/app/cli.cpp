/*
 * Parses the command line of the console tool, answers help, version and manual-page requests
 * itself, and otherwise validates the connection options and hands the positional words to a row
 * of the command table. The table from cliTable and the option list from cliOptions feed every
 * text shown: the usage list, the per-command help, the troff page and the help lines of the
 * command options, so these stay in step with what runs. runCli checks in a fixed order and stops
 * at the first problem. Usage mistakes return 2; refusals and database or other failures return 1
 * with the reason on the error stream; a command that runs returns its own result.
 */
#include "app/cli.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

#include "app/booktypes.h"
#include "app/clicommand.h"
#include "app/version.h"
#include "data/database.h"
#include "data/refusal.h"
#include "data/serveradmin.h"

namespace lanyi {

namespace {

// The shared start of each usage line printed after an error or in per-command help.
const QString kUsagePrefix = QStringLiteral("用法：lanyi-cli [选项] ");

// The parser's own complaint in the words of the other messages.
QString parseErrorText(const QCommandLineParser& p) {
    // Unknown options are reported together, each with the number of dashes it would need: "x"
    // becomes "-x" and "data" becomes "--data".
    if (!p.unknownOptionNames().isEmpty()) {
        QStringList names;
        for (const QString& n : p.unknownOptionNames()) names << (n.size() == 1 ? "-" : "--") + n;
        return QStringLiteral("未知的选项：%1").arg(names.join(QStringLiteral("，")));
    }
    // Other parser errors quote the option in single quotes. The first quoted run is pulled out
    // and placed in a translated message chosen by how the parser's English text begins; any other
    // text is passed on whole behind a generic prefix.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QString e = p.errorText();
    const QString option = quoted.match(e).captured(1);
    if (e.startsWith(QStringLiteral("Missing value"))) return QStringLiteral("选项 %1 后缺少值").arg(option);
    if (e.startsWith(QStringLiteral("Unexpected value"))) return QStringLiteral("选项 %1 不带值").arg(option);
    return QStringLiteral("命令行有误：") + e;
}

// The commands' rows, in the table's order, fallback rows left out.
QList<const CliVerb*> listedRows() {
    QList<const CliVerb*> rows;
    for (const CliVerb& v : cliTable()) {
        if (!v.isFallback()) rows << &v;
    }
    return rows;
}

// One line for a whole command: "bill import FILE | approve NO... | …".
QString commandUsage(const QString& command) {
    QStringList parts;
    for (const CliVerb* v : cliRows(command)) {
        // The first row is printed in full through usage(). Later rows drop the repeated command
        // word and show only verb and arguments, trimmed so that an empty verb leaves no stray
        // space.
        parts << (parts.isEmpty() ? v->usage()
                                  : QStringList{v->verb, v->arguments}.join(QLatin1Char(' ')).trimmed());
    }
    return parts.join(QStringLiteral(" | "));
}

// The summary with the right the row asks for, when it names one.
QString rowText(const CliVerb& v) {
    return v.right.isEmpty() ? v.summary : QStringLiteral("%1（权限：%2）").arg(v.summary, v.right);
}

// The parser's own help, then every listed row with its summary and right. This is printed after
// most usage errors and for a plain --help.
QString usageText(const QCommandLineParser& p) {
    QString s = p.helpText();
    s += QStringLiteral("\n命令：\n");
    for (const CliVerb* v : listedRows())
        s += QStringLiteral("  %1\n      %2\n").arg(v->usage(), rowText(*v));
    return s;
}

// `lanyi-cli COMMAND [VERB] --help`: the command's rows (only the verb's
// when one is named) with their options and rights.
QString commandHelp(const QStringList& words) {
    // chosen narrows the output to one row only when it is a real row with a verb and the user
    // actually typed a verb word; otherwise every row of the command is described.
    const QString command = words.first();
    const CliVerb* chosen = findCliVerb(words);
    QList<const CliVerb*> rows = cliRows(command);
    if (chosen && !chosen->isFallback() && !chosen->verb.isEmpty() && words.size() > 1) rows = {chosen};
    QString s = kUsagePrefix + commandUsage(command) + QStringLiteral("\n\n");
    QStringList options;
    for (const CliVerb* v : rows) {
        s += QStringLiteral("  %1\n      %2\n").arg(v->usage(), v->summary);
        if (!v->right.isEmpty()) s += QStringLiteral("      权限：%1\n").arg(v->right);
        if (v->ownCredentials) s += QStringLiteral("      以数据库自身的凭据运行，不接受 --as\n");
        // Options are gathered once each across the shown rows, then printed in cliOptions order
        // rather than in the order the rows mention them.
        for (const QString& o : v->options) {
            if (!options.contains(o)) options << o;
        }
    }
    if (!options.isEmpty()) {
        s += QStringLiteral("\n选项：\n");
        for (const CliOption& o : cliOptions()) {
            if (!options.contains(o.name)) continue;
            // An option that takes a value shows the value name in angle brackets after its own
            // name.
            const QString name =
                QStringLiteral("--") + o.name +
                (o.valueName.isEmpty() ? QString() : QStringLiteral(" <%1>").arg(o.valueName));
            s += QStringLiteral("  %1\n      %2\n").arg(name, o.description);
        }
    }
    s += QStringLiteral("\n数据库与登录的选项见 lanyi-cli --help\n");
    return s;
}

// The manual page lanyi-cli(1) in troff: the options as the parser describes
// them and every command of the table above, so the page and the usage text
// never disagree. The build installs what this writes.
QString manPage(const QCommandLineParser& p) {
    // One line of text for troff: backslashes, minus signs and apostrophes
    // printed as typed, and no request (a leading dot) at its start.
    const auto roff = [](QString t) {
        // Backslashes are escaped first; escaping them after the minus signs would double the
        // backslash just put in front of each minus. 'a-b' becomes 'a\-b'.
        t.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
        t.replace(QLatin1Char('\''), QStringLiteral("\\(aq"));
        // \& is a zero-width escape that keeps a leading dot from being read as a troff request.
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
        "or on a PostgreSQL server. "
        "\\fBlanyi\\-cli\\fR \\fICOMMAND\\fR [\\fIVERB\\fR] \\fB\\-\\-help\\fR shows a command's forms, "
        "their options and the right each needs.\n");

    // The options: the block the parser's help text gives them in, one entry
    // per line that starts with a dash, wrapped descriptions joined again.
    s += QStringLiteral(".SH OPTIONS\n");
    const QString help = p.helpText();
    // The option block starts after the 10-character "\nOptions:\n" heading and ends at the first
    // blank line. If the heading is absent, the OPTIONS section stays empty.
    const qsizetype start = help.indexOf(QStringLiteral("\nOptions:\n"));
    QList<std::pair<QString, QString>> options;
    if (start >= 0) {
        const QString block = help.mid(start + 10).section(QStringLiteral("\n\n"), 0, 0);
        for (const QString& line : block.split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            if (t.startsWith(QLatin1Char('-'))) {
                // A run of two spaces separates the option names from their description; a line
                // with no such gap is kept as names only.
                const qsizetype gap = t.indexOf(QStringLiteral("  "));
                options.append({gap < 0 ? t : t.left(gap), gap < 0 ? QString() : t.mid(gap).trimmed()});
            } else if (!options.isEmpty() && !t.isEmpty()) {
                // Lines that do not start with a dash continue the previous description and are
                // joined to it with a single space.
                options.last().second += QLatin1Char(' ') + t;
            }
        }
    }
    for (const auto& [names, text] : options) s += item(names, text);

    s += QStringLiteral(".SH COMMANDS\n");
    for (const CliVerb* v : listedRows()) s += item(v->usage(), rowText(*v));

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
        ".SH FILES\n"
        ".TP\n.I ~/.local/share/lanyi/\n"
        "The catalog master.db and one file per account set on the embedded engine (mode 0600).\n"
        ".TP\n.I ~/.config/lanyi/SQLServer.ini\n"
        "The server settings of the desktop program lanyi(1). No password is written there.\n"
        ".TP\n.I ~/.pgpass\n"
        "A saved PostgreSQL password (mode 0600), where libpq finds it.\n"
        ".TP\n.I /etc/default/lanyi\n"
        "The settings of the nightly backup: LANYI_BACKUP_USER, LANYI_BACKUP_DIR, LANYI_BACKUP_KEEP "
        "and LANYI_OPTIONS (this program's options naming the catalog).\n"
        ".TP\n.I /usr/lib/systemd/system/lanyi\\-backup.service\n"
        "Runs \\fBlanyi\\-cli backup\\-all\\fR as LANYI_BACKUP_USER, with umask 0077 and a sandbox "
        "that may write only /var/backups/lanyi, /home, /root and /srv; another backup folder needs "
        "ReadWritePaths= in \\fBsystemctl edit lanyi\\-backup.service\\fR.\n"
        ".TP\n.I /usr/lib/systemd/system/lanyi\\-backup.timer\n"
        "Starts the service every night at 02:30; off until the administrator runs "
        "\\fBsystemctl enable \\-\\-now lanyi\\-backup.timer\\fR.\n"
        ".TP\n.I /var/backups/lanyi/\n"
        "The default backup folder: one file per account set and day, <database>\\-<yyyymmdd>.QZB "
        "(files 0600, a folder made by the backup 0700).\n"
        ".SH SEE ALSO\n.BR lanyi (1),\n.BR systemd.timer (5),\n.BR systemctl (1),\n.BR journalctl (1)\n");
    return s;
}

}  // namespace

int runCli(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Every document type is known before any command runs.
    registerBookTypes();
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("岚驿进销存命令行工具"));
    p.addHelpOption();
    // The defaults given here are what p.value returns when an option is absent.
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
    // Each command option's help text lists, once each, the "command verb" names of the rows that
    // accept it.
    for (const CliOption& o : cliOptions()) {
        // The help names the commands that take the option.
        QStringList users;
        for (const CliVerb* v : listedRows()) {
            const QString name = QStringList{v->command, v->verb}.join(QLatin1Char(' ')).trimmed();
            if (v->options.contains(o.name) && !users.contains(name)) users << name;
        }
        const QString help = QStringLiteral("%1 (%2)").arg(o.description, users.join(QStringLiteral(", ")));
        if (o.valueName.isEmpty()) {
            p.addOption(QCommandLineOption(o.name, help));
        } else {
            p.addOption(QCommandLineOption(o.name, help, o.valueName));
        }
    }
    // Registered only so that --password is recognised and refused below with a reason, instead of
    // failing as an unknown option.
    p.addOption({"password", QStringLiteral("不再接受：命令行上的密码对所有用户可见"), "pw"});
    p.addOption({"version", QStringLiteral("显示版本")});
    p.addOption({"man", QStringLiteral("把手册页（troff）写到标准输出")});
    p.addPositionalArgument("command", QStringLiteral("要执行的命令"));
    // A parse failure prints the translated complaint and the full usage, then exits 2 before any
    // connection setting is read.
    if (!p.parse(args)) {
        err << parseErrorText(p) << Qt::endl << usageText(p);
        return 2;
    }
    // Help, version and the manual page are checked in that order, and each exits 0 without
    // touching a database. Help after a known command word gives that command's help; otherwise it
    // gives the general usage.
    if (p.isSet("help")) {
        const QStringList words = p.positionalArguments();
        out << (!words.isEmpty() && !cliRows(words.first()).isEmpty() ? commandHelp(words) : usageText(p));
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
    CliContext c;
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
    // Without --data-dir, the SQLite folder is ServerConfig's default.
    c.config.dataDir = p.isSet("data-dir") ? p.value("data-dir") : ServerConfig::defaultDataDir();
    c.config.host = p.value("host");
    bool portOk = false;
    // toInt must succeed and the result must lie in 1 to 65535: "0" parses but fails the range,
    // and "abc" fails the parse; both exit 2.
    c.config.port = p.value("port").toInt(&portOk);
    if (!portOk || c.config.port < 1 || c.config.port > 65535) {
        err << QStringLiteral("端口“%1”无效（1–65535）").arg(p.value("port")) << Qt::endl;
        return 2;
    }
    c.config.user = p.value("user");
    c.config.catalogName = p.value("catalog");
    // The catalog name must pass the same identifier test as account databases before anything
    // connects.
    if (!ServerAdmin::isValidDatabaseName(c.config.catalogName)) {
        err << QStringLiteral("目录数据库名“%1”无效").arg(c.config.catalogName) << Qt::endl;
        return 2;
    }
    // Rows are looked up by the first positional word. No word, or a word that no row has, prints
    // the usage and exits 2.
    const QList<const CliVerb*> rows =
        c.positional.isEmpty() ? QList<const CliVerb*>{} : cliRows(c.positional.first());
    if (rows.isEmpty()) {
        err << (c.positional.isEmpty() ? QStringLiteral("没有给出命令")
                                       : QStringLiteral("未知的命令：") + c.positional.first())
            << Qt::endl
            << usageText(p);
        return 2;
    }
    const QString command = c.positional.first();
    // Checked after the command is known, so an unknown command is reported first even when
    // --password is also given.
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
    // Only the first row of the command is asked whether it runs on the database's own
    // credentials, so when that row does, the refusal applies to the whole command.
    if (p.isSet("as") && rows.first()->ownCredentials) {
        err << QStringLiteral(
                   "%1 以数据库自身的凭据运行（PostgreSQL 用户或 SQLite 数据文件的权限），"
                   "不登录程序用户：不能使用 --as")
                   .arg(command)
            << Qt::endl
            << kUsagePrefix << commandUsage(command) << Qt::endl;
        return 2;
    }
    // Fewer or more words than any row of the command takes: its usage.
    int fewest = INT_MAX, most = 0;
    // The allowed number of words after the command spans every row. A row with one verb word and
    // one to three arguments admits 2 to 4, and another row with no verb and no arguments widens
    // the lower bound to 0. A count outside the span prints only the command's usage.
    for (const CliVerb* v : rows) {
        fewest = std::min(fewest, int(v->verbWords().size()) + v->minArgs);
        most = std::max(most, int(v->verbWords().size()) + v->maxArgs);
    }
    const int n = int(c.positional.size()) - 1;
    if (n < fewest || n > most) {
        err << kUsagePrefix << commandUsage(command) << Qt::endl;
        return 2;
    }
    try {
        const CliVerb* verb = findCliVerb(c.positional);
        const QStringList words = c.positional.mid(1);
        // The default when nothing matched: an unknown-operation usage error naming the first word
        // after the command.
        CliMisuse misuse{QStringLiteral("未知的操作：%1"), true};
        QString given = words.value(0);
        // A fallback row catches input that no real row matches. The word reported is the one at
        // the position of "*" among its verb words; value() gives an empty string when there is
        // none.
        if (verb && verb->isFallback()) {
            misuse = verb->misuse;
            given = words.value(int(verb->verbWords().indexOf(QStringLiteral("*"))));
        } else if (verb) {
            // A matching row still needs its own argument count to be in range. If it is, the
            // row's run result becomes the exit status; if not, the row's own misuse text is used.
            const int args = n - int(verb->verbWords().size());
            if (args >= verb->minArgs && args <= verb->maxArgs) {
                c.verb = verb;
                return verb->run(c);
            }
            misuse = verb->misuse;
        }
        // The misuse text receives the offending word only when it contains a %1 placeholder.
        const QString text =
            misuse.text.contains(QStringLiteral("%1")) ? misuse.text.arg(given) : misuse.text;
        // Usage errors are printed with the command's usage line and exit 2; other misuses become
        // refusals.
        if (misuse.usage) throw UsageError{text};
        throw Refusal(text);
    } catch (const UsageError& e) {
        err << e.message << Qt::endl << kUsagePrefix << commandUsage(command) << Qt::endl;
        return 2;
    } catch (const Refusal& e) {
        err << e.message() << Qt::endl;
    } catch (const DbError& e) {
        err << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        // Exceptions of other types are printed from what(), decoded in the local 8-bit encoding.
        // Every caught failure except a usage error ends with exit 1.
        err << QString::fromLocal8Bit(e.what()) << Qt::endl;
    }
    return 1;
}

}  // namespace lanyi
