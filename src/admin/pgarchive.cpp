/*
 * Runs the PostgreSQL client tools as child processes, and checks and loads backup archives with
 * them. runPgTool starts a tool, waits for it to end and throws if it fails. Every tool but
 * pg_restore gets the connection arguments. A restore first checks the archive's table of contents
 * against the allowed object kinds. It then streams the rows from pg_restore --data-only, line by
 * line, through ArchiveRowFilter into one psql transaction, so only COPY statements rebuilt from
 * the database's own names reach the server. Last, each table's id sequence is set from the
 * archive's recorded position or the highest id loaded.
 */
#include "admin/pgarchive.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <csignal>

#include "data/faultpoint.h"
#include "data/refusal.h"

namespace lanyi {

namespace {

// The newest PostgreSQL client tools installed, else whatever the PATH has.
QString pgTool(const QString& name) {
    // Version directories sort by their number, highest first, so "16" comes before "9"; a name
    // that is not a number counts as 0 and sorts last.
    QStringList dirs =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(dirs.begin(), dirs.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& d : dirs) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(d, name);
        if (QFileInfo(p).isExecutable()) return p;
    }
    // Searched on the PATH; only when neither place has the tool does the lookup throw.
    const QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty()) throw DbError(QStringLiteral("找不到 %1（请安装 postgresql-client）").arg(name));
    return p;
}

QStringList connectionArgs(const ServerConfig& c) {
    // With --no-password the tool fails rather than prompting when it needs a password it was not
    // given.
    QStringList a{QStringLiteral("--no-password")};
    // An empty host or user is left out, so the tool uses its own default for it.
    if (!c.host.isEmpty()) a << QStringLiteral("--host") << c.host;
    a << QStringLiteral("--port") << QString::number(c.port);
    if (!c.user.isEmpty()) a << QStringLiteral("--username") << c.user;
    return a;
}

// The password reaches the tool through its environment, never its command
// line; the tool is killed when this process dies, so that no pg_dump or
// pg_restore outlives a killed backup or restore.
void prepare(QProcess& p, const ServerConfig& c) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), c.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    const pid_t parent = ::getpid();
    // The modifier runs in the child between fork and exec. If the parent died before prctl took
    // effect, getppid no longer equals the saved pid, and the child exits instead of running
    // unwatched.
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
    });
}

void start(QProcess& p, const QString& tool, const QStringList& args) {
    p.start(pgTool(tool), args);
    // A tool that cannot start throws a plain DbError, not ToolFailed, so callers that translate
    // only ToolFailed let this error pass unchanged.
    if (!p.waitForStarted()) throw DbError(QStringLiteral("不能启动 %1").arg(tool));
}

// The tool ran and said no (as opposed to: it could not be started).
struct ToolFailed : DbError {
    using DbError::DbError;
};

void requireSuccess(QProcess& p, const QString& tool) {
    // A crash or a kill fails as surely as a non-zero exit code; the message puts the tool's
    // trimmed standard error after a full-width colon.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw ToolFailed(QStringLiteral("%1 失败：%2")
                             .arg(tool, QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    }
}

// What a tool said, without its own name in front of each line.
QString toolReason(const DbError& e) {
    // Everything after the first full-width colon is the tool's standard error as requireSuccess
    // joined it. For example, "pg_restore 失败：pg_restore: error: input file is too short" becomes
    // "input file is too short".
    QString why = e.message().section(QStringLiteral("："), 1);
    static const QRegularExpression prefix(QStringLiteral("(^|\\n)(pg_restore|psql|pg_dump): (error: )?"));
    why.replace(prefix, QStringLiteral("\\1"));
    return why.trimmed();
}

QString quoted(const QString& name) {
    // Every inner quote is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace('"', "\"\"") + QLatin1Char('"');
}

// Identifiers as pg_dump writes them: "quoted" or plain lower case, separated by ", ".
std::optional<QStringList> identifiers(const QString& text) {
    // For example, `"My Table", col_1` gives ["My Table", "col_1"]. Empty text gives an empty
    // list. An unclosed quote, an empty name, or any separator other than ", " gives nullopt.
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        QString name;
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) return std::nullopt;
                if (text[i] == '"') {
                    // Inside quotes, a doubled quote stands for one literal quote and does not end
                    // the name.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i];
            }
        } else {
            // An unquoted name takes only lower-case letters, digits, _ and $. Any other character
            // ends it, and what follows must then be ", " or the end of the text.
            while (i < text.size() &&
                   (text[i].isLower() || text[i].isDigit() || text[i] == '_' || text[i] == '$')) {
                name += text[i++];
            }
        }
        // An upper-case letter outside quotes, or an empty quoted name, leaves the name empty, and
        // the whole list counts as unreadable.
        if (name.isEmpty()) return std::nullopt;
        out << name;
        if (i == text.size()) break;
        if (text.mid(i, 2) != QStringLiteral(", ")) return std::nullopt;
        i += 2;
    }
    return out;
}

}  // namespace

QByteArray runPgTool(const ServerConfig& c, const QString& tool, const QStringList& args,
                     const char* faultStep) {
    QProcess p;
    prepare(p, c);
    // pg_restore gets no connection arguments; every other tool gets them in front of the caller's
    // arguments.
    const bool connects = tool != QStringLiteral("pg_restore");
    start(p, tool, connects ? connectionArgs(c) + args : args);
    // The fault point is reached after the tool has started and before this waits for it.
    if (faultStep) faultPoint(faultStep);
    // No timeout: QProcess collects the output while waiting, and it is read only once the tool
    // has ended.
    p.waitForFinished(-1);
    requireSuccess(p, tool);
    return p.readAllStandardOutput();
}

void checkArchiveContents(const ServerConfig& c, const QString& archive) {
    QString list;
    // Only ToolFailed becomes a Refusal; a tool that could not start stays a DbError.
    try {
        list = QString::fromUtf8(
            runPgTool(c, QStringLiteral("pg_restore"), {QStringLiteral("--list"), archive}));
    } catch (const ToolFailed& e) {
        // pg_restore cannot read it: damaged, or made to look like an archive.
        throw Refusal(
            QStringLiteral("备份中的数据不是可以读取的帐套备份，不能恢复！（%1）").arg(toolReason(e)));
    }
    checkArchiveList(list);
}

void checkArchiveList(const QString& list) {
    // "<id>; <catalog oid> <object oid> <kind> <schema> <name> <owner>"
    static const QRegularExpression line(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    static const QStringList allowed{QStringLiteral("TABLE DATA"),    QStringLiteral("TABLE"),
                                     QStringLiteral("SEQUENCE SET"),  QStringLiteral("SEQUENCE OWNED BY"),
                                     QStringLiteral("SEQUENCE"),      QStringLiteral("DEFAULT"),
                                     QStringLiteral("FK CONSTRAINT"), QStringLiteral("CONSTRAINT"),
                                     QStringLiteral("INDEX"),         QStringLiteral("VIEW")};
    for (const QString& l : list.split('\n')) {
        // Blank lines and comment lines starting with ';' are skipped; every other line must match
        // the entry shape.
        if (l.trimmed().isEmpty() || l.startsWith(';')) continue;
        const auto m = line.match(l);
        const QString what = m.hasMatch() ? m.captured(1) : l;
        // Each kind must be followed by " public ". So "TABLE DATA public t owner" passes, while
        // "FUNCTION public f() owner" or a table in another schema is refused.
        const bool ok = m.hasMatch() && std::any_of(allowed.begin(), allowed.end(), [&](const QString& kind) {
                            return what.startsWith(kind + QStringLiteral(" public "));
                        });
        if (!ok) {
            // Only the first 80 characters of the entry appear in the message.
            throw Refusal(QStringLiteral("备份中有帐套以外的内容（%1），不能恢复！").arg(what.left(80)));
        }
    }
}

QByteArray ArchiveRowFilter::line(const QByteArray& raw) {
    static const QRegularExpression copyLine(QStringLiteral("^COPY public\\.(\\S+) \\((.*)\\) FROM stdin;$"));
    static const QRegularExpression setvalLine(
        QStringLiteral("^SELECT pg_catalog\\.setval\\('((?:[^']|'')+)', (\\d+), (true|false)\\);$"));
    // Inside a COPY every line is a data row and passes on as raw bytes, unchanged, with its line
    // end restored.
    if (m_inRows) {
        if (raw.startsWith("\\.")) {
            // The end marker is rewritten as exactly \. so that nothing else on its line reaches
            // psql.
            m_inRows = false;
            return "\\.\n";
        }
        return raw + '\n';
    }
    const QString text = QString::fromUtf8(raw);
    // A setval line is recorded, not passed on, and undoubles the quotes in its name. For example,
    // setval('public.a_id_seq', 42, true) stores public.a_id_seq → (42, true).
    if (const auto m = setvalLine.match(text); m.hasMatch()) {
        m_sequences.insert(m.captured(1).replace(QStringLiteral("''"), QStringLiteral("'")),
                           {m.captured(2).toLongLong(), m.captured(3) == QStringLiteral("true")});
        return {};
    }
    const auto m = copyLine.match(text);
    // Every other line outside the rows, such as SET statements, comments or any other SQL, is
    // dropped.
    if (!m.hasMatch()) return {};
    const auto table = identifiers(m.captured(1));
    const auto cols = identifiers(m.captured(2));
    // The table part must parse to exactly one name that the database has; anything else is
    // refused.
    if (!table || table->size() != 1 || !m_columns.contains(table->first())) {
        throw Refusal(QStringLiteral("备份中有帐套以外的表（%1），不能恢复！").arg(m.captured(1).left(60)));
    }
    const QSet<QString>& known = m_columns[table->first()];
    QStringList names;
    // An empty list is no dump's (a table without columns is written without
    // one) and would reach the server as a statement it cannot read.
    const QStringList listed = cols && !cols->isEmpty() ? *cols : QStringList{QString()};
    // Each column must be a known column of that table and may appear only once. An unreadable
    // list becomes one empty name, which no table has, so it is refused too.
    for (const QString& col : listed) {
        if (!known.contains(col) || names.contains(quoted(col))) {
            throw Refusal(
                QStringLiteral("备份中表%1的列（%2）不是帐套的列，不能恢复！").arg(table->first(), col));
        }
        names << quoted(col);
    }
    // The COPY is rebuilt from the parsed names, each quoted anew. For example, COPY public.t (a,
    // "B") FROM stdin; becomes COPY public."t" ("a", "B") FROM STDIN;.
    m_inRows = true;
    return QStringLiteral("COPY public.%1 (%2) FROM STDIN;\n")
        .arg(quoted(table->first()), names.join(", "))
        .toUtf8();
}

void loadArchiveRows(ServerAdmin& admin, const QString& archive, const QString& database) {
    // The tables and columns the database has: the only names that reach SQL.
    QHash<QString, QSet<QString>> columns;
    {
        auto db = admin.openDatabase(database);
        for (const QSqlRecord& r :
             db->rows(QStringLiteral("SELECT c.table_name, c.column_name FROM information_schema.columns c "
                                     "JOIN information_schema.tables t ON t.table_schema = c.table_schema "
                                     "AND t.table_name = c.table_name "
                                     "WHERE c.table_schema = 'public' AND t.table_type = 'BASE TABLE'"))) {
            // The join keeps only base tables, so a view's columns can never be named in a COPY.
            columns[r.value(0).toString()].insert(r.value(1).toString());
        }
    }
    const ServerConfig& c = admin.config();
    QProcess rows;
    prepare(rows, c);
    QProcess load;
    prepare(load, c);
    // psql's output is discarded, while its standard error stays readable for the failure message.
    load.setStandardOutputFile(QProcess::nullDevice());
    // pg_restore writes the archive's data section as text to its standard output. psql reads it
    // as one transaction that stops at the first error, so a failed load leaves no rows behind.
    start(rows, QStringLiteral("pg_restore"),
          {QStringLiteral("--data-only"), QStringLiteral("--file=-"), archive});
    start(load, QStringLiteral("psql"),
          connectionArgs(c) + QStringList{QStringLiteral("--no-psqlrc"), QStringLiteral("--quiet"),
                                          QStringLiteral("--set=ON_ERROR_STOP=1"),
                                          QStringLiteral("--single-transaction"), QStringLiteral("--dbname"),
                                          admin.physicalName(database)});
    // Reached once both tools are running and before any line is passed on.
    faultPoint("restore-loading");

    ArchiveRowFilter filter(std::move(columns));
    QByteArray pending;
    // Used before every throw below, so that neither tool is left running.
    auto stop = [&] {
        rows.kill();
        load.kill();
        rows.waitForFinished();
        load.waitForFinished();
    };
    auto handle = [&](const QByteArray& raw) {
        try {
            load.write(filter.line(raw));
        } catch (const Refusal&) {
            stop();
            throw;
        }
    };
    // Each complete line goes to the filter without its \n, and a partial last line waits for the
    // next read. With pending "a\nb\nc", a and b are handled and c is kept; when all is set, c is
    // handled too.
    auto take = [&](bool all) {
        pending += rows.readAllStandardOutput();
        qsizetype from = 0;
        for (qsizetype nl; (nl = pending.indexOf('\n', from)) >= 0; from = nl + 1)
            handle(pending.mid(from, nl - from));
        pending.remove(0, from);
        if (all && !pending.isEmpty()) {
            handle(pending);
            pending.clear();
        }
        // If psql has ended early, its standard error is the reason, and pg_restore is stopped as
        // well.
        if (load.state() != QProcess::Running) {
            const QString why = QString::fromLocal8Bit(load.readAllStandardError()).trimmed();
            stop();
            throw DbError(QStringLiteral("备份中的数据不能装入帐套：%1").arg(why));
        }
        // psql takes the rows at its own pace; what waits for it stays bounded.
        while (load.bytesToWrite() > (8 << 20) && load.state() == QProcess::Running)
            load.waitForBytesWritten(-1);
    };
    // Runs while pg_restore is alive or has unread output; the wait returns when data arrives or
    // the process ends.
    while (rows.state() == QProcess::Running || rows.bytesAvailable() > 0) {
        rows.waitForReadyRead(-1);
        take(false);
    }
    rows.waitForFinished(-1);
    // The last pass after the exit takes the remainder, including a final line without a line end.
    take(true);
    if (filter.inRows())
        load.write("\\.\n");  // a cut-off archive: psql fails on the rows, never reads past them
    // Closing psql's input lets it reach the end of its input and finish the transaction.
    load.closeWriteChannel();
    load.waitForFinished(-1);
    // pg_restore is judged only after psql has ended. An archive it could not read is a Refusal,
    // while psql's failure below is a DbError.
    try {
        requireSuccess(rows, QStringLiteral("pg_restore"));
    } catch (const ToolFailed& e) {
        throw Refusal(
            QStringLiteral("备份中的数据不是可以读取的帐套备份，不能恢复！（%1）").arg(toolReason(e)));
    }
    try {
        requireSuccess(load, QStringLiteral("psql"));
    } catch (const ToolFailed& e) {
        throw DbError(QStringLiteral("备份中的数据不能装入帐套：%1").arg(toolReason(e)));
    }

    // Every identity continues after the rows loaded, as recorded in the archive.
    auto db = admin.openDatabase(database);
    for (auto it = filter.columns().cbegin(); it != filter.columns().cend(); ++it) {
        if (!it.value().contains(QStringLiteral("id"))) continue;
        // The table is passed as public."name", quoted the same way as in the COPY.
        const QVariant seq = db->scalar(QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"),
                                        {QStringLiteral("public.") + quoted(it.key())});
        if (seq.isNull() || !seq.isValid()) continue;
        // The table name comes from the database's own catalog, quoted.
        const qint64 maxId =
            db->scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM public.%1").arg(quoted(it.key())))
                .toLongLong();
        // The recorded position is looked up by the sequence name the server returns; a sequence
        // the archive does not record starts at (1, false).
        auto [value, called] = filter.sequences().value(seq.toString(), {1, false});
        // Archive (40, true) with max id 50 gives (50, true), so the next id is 51. (50, false)
        // with max 50 also gives (50, true). (60, true) with max 50 stays at 60. An empty table
        // keeps the recorded position.
        if (maxId > 0 && (maxId > value || (maxId == value && !called))) {
            value = maxId;
            called = true;
        }
        if (value < 1) {
            value = 1;
            called = false;
        }
        // The 0 or 1 compared with 1 becomes setval's boolean is_called.
        db->exec(QStringLiteral("SELECT setval(CAST(? AS regclass), ?, ? = 1)"),
                 {seq, value, called ? 1 : 0});
    }
}

}  // namespace lanyi
