#include "app/serversettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>

namespace lanyi {

namespace {

const QString kSection = QStringLiteral("SQLServer/");

QString key(const char* k) {
    return kSection + QLatin1String(k);
}

// ':' and '\' are escaped with '\' in the fields of a password file line.
QString pgpassEscape(const QString& s) {
    QString out;
    for (QChar c : s) {
        if (c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

QStringList pgpassFields(const QString& line) {
    QStringList fields;
    QString cur;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == '\\' && i + 1 < line.size()) {
            cur += line.at(++i);
        } else if (c == ':' && fields.size() < 4) {
            fields << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    fields << cur;
    return fields;
}

bool sameEntry(const QString& line, const QString& host, int port, const QString& user) {
    const QStringList f = pgpassFields(line);
    return f.size() == 5 && f[0] == host && f[1] == QString::number(port) && f[2] == QStringLiteral("*") &&
           f[3] == user;
}

QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Written through a new file of mode 0600 and renamed over the old one, so
// that the passwords are never readable by others, not even for a moment.
bool writePrivateFile(const QString& path, const QStringList& lines) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    QByteArray data = lines.join('\n').toUtf8();
    if (!data.isEmpty()) data += '\n';
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.constData());
            return false;
        }
        done += n;
    }
    ::fsync(fd);
    ::close(fd);
    return ::rename(tmp.constData(), QFile::encodeName(path).constData()) == 0;
}

}  // namespace

QString serverSettingsPath() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lanyi/SQLServer.ini");
}

namespace {
// Every value (or list item) that begins "@Variant(" or "@DateTime(" gets
// the escape that makes Qt's reader take it for text. Inside another value
// ("@String(…)" holds such texts when Qt writes them) nothing changes.
QByteArray withStreamedValuesAsText(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    char before = '\n';  // the last character that is no space or tab
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '@' && QByteArrayView("=,\"").contains(before)) {
            const QByteArrayView rest = QByteArrayView(text).sliced(i);
            if (rest.startsWith("@Variant(") || rest.startsWith("@DateTime(")) out += '@';
        }
        out += c;
        if (c != ' ' && c != '\t') before = c;
    }
    return out;
}
}  // namespace

ServerSettings loadServerSettings(const QString& path) {
    ServerSettings s;
    if (!QFile::exists(path)) {
        s.name = ServerConfig::defaultDataDir();
        return s;
    }
    // Qt's reader turns "@Variant(…)" and "@DateTime(…)" values into objects
    // from a binary stream, and a crafted one crashes it. This program writes
    // neither (a text beginning with "@" is written "@@"), so such a value is
    // read as the text it is, from a copy.
    QFile in(path);
    const QByteArray text = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const QByteArray escaped = withStreamedValuesAsText(text);
    QTemporaryFile plain;
    QString readFrom = path;
    if (escaped != text) {
        if (!plain.open() || plain.write(escaped) != escaped.size() || !plain.flush()) {
            s.name = ServerConfig::defaultDataDir();
            return s;
        }
        readFrom = plain.fileName();
    }
    QSettings ini(readFrom, QSettings::IniFormat);
    s.engine = dialectFromName(ini.value(key("Engine"), QStringLiteral("sqlite")).toString())
                   .value_or(Dialect::SQLite);
    s.name = ini.value(key("Name")).toString();
    if (s.engine == Dialect::SQLite && s.name.trimmed().isEmpty()) s.name = ServerConfig::defaultDataDir();
    s.port = ini.value(key("Port"), 5432).toInt();
    if (s.port <= 0 || s.port > 65535) s.port = 5432;
    s.loginType = ini.value(key("LoginType"), 2).toInt() == 1 ? 1 : 2;
    s.savePassword = ini.value(key("Flag"), 0).toInt() == 1;
    s.catalog = ini.value(key("Catalog"), QStringLiteral("lanyi_master")).toString();
    if (!ServerAdmin::isValidDatabaseName(s.catalog)) s.catalog = QStringLiteral("lanyi_master");
    if (s.savePassword) {
        s.user = ini.value(key("UserID")).toString();
        if (s.engine == Dialect::PostgreSQL && s.loginType == 2) {
            s.password = readPgpass(
                s.name.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : s.name.trimmed(), s.port, s.user);
        }
    }
    return s;
}

bool saveServerSettings(const ServerSettings& s, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key("Engine"), dialectName(s.engine));
    ini.setValue(key("Name"), s.name);
    ini.setValue(key("Port"), s.port);
    ini.setValue(key("UserID"), s.savePassword ? s.user : QString());
    ini.setValue(key("Flag"), s.savePassword ? 1 : 0);
    ini.setValue(key("LoginType"), s.loginType);
    ini.setValue(key("Catalog"), s.catalog);
    // A file from an older installation may still hold a password: it goes.
    ini.remove(key("PassWord"));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QString pgpassPath() {
    const QString env = qEnvironmentVariable("PGPASSFILE");
    if (!env.isEmpty()) return env;
    return QDir::homePath() + QStringLiteral("/.pgpass");
}

QString readPgpass(const QString& host, int port, const QString& user) {
    for (const QString& line : readLines(pgpassPath())) {
        if (sameEntry(line, host, port, user)) return pgpassFields(line).value(4);
    }
    return {};
}

bool storePgpass(const QString& host, int port, const QString& user, const QString& password) {
    QStringList lines = readLines(pgpassPath());
    // One arg() for all: a host such as "fe80::1%2" must not become a placeholder.
    const QString entry =
        QStringLiteral("%1:%2:*:%3:%4")
            .arg(pgpassEscape(host), QString::number(port), pgpassEscape(user), pgpassEscape(password));
    bool replaced = false;
    for (QString& line : lines) {
        if (sameEntry(line, host, port, user)) {
            line = entry;
            replaced = true;
        }
    }
    if (!replaced) lines << entry;
    return writePrivateFile(pgpassPath(), lines);
}

bool forgetPgpass(const QString& host, int port, const QString& user) {
    const QString path = pgpassPath();
    if (!QFile::exists(path)) return true;
    QStringList lines = readLines(path);
    const qsizetype before = lines.size();
    lines.removeIf([&](const QString& l) { return sameEntry(l, host, port, user); });
    if (lines.size() == before) return true;
    return writePrivateFile(path, lines);
}

QList<ServerEntry> listServers(const QStringList& socketDirs) {
    QList<ServerEntry> out;
    const QString data = ServerConfig::defaultDataDir();
    out.append({Dialect::SQLite, data, 5432, QStringLiteral("内置数据库  %1").arg(data)});
    QList<int> ports;
    static const QRegularExpression socketName(QStringLiteral("^\\.s\\.PGSQL\\.(\\d+)$"));
    for (const QString& dir : socketDirs) {
        const QStringList names =
            QDir(dir).entryList({QStringLiteral(".s.PGSQL.*")}, QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& n : names) {
            const auto m = socketName.match(n);
            if (m.hasMatch() && !ports.contains(m.captured(1).toInt())) ports << m.captured(1).toInt();
        }
    }
    std::sort(ports.begin(), ports.end());
    for (int p : ports) {
        out.append({Dialect::PostgreSQL, QStringLiteral("localhost"), p,
                    QStringLiteral("PostgreSQL  localhost:%1").arg(p)});
    }
    return out;
}

ServerConfig configFor(const ServerChoice& choice) {
    ServerConfig c;
    c.engine = choice.engine;
    if (choice.engine == Dialect::SQLite) {
        // Stored absolute: a relative folder would follow whatever the
        // working directory of the next start happens to be.
        c.dataDir = choice.name.trimmed().isEmpty() ? ServerConfig::defaultDataDir()
                                                    : QDir(choice.name.trimmed()).absolutePath();
        return c;
    }
    c.host = choice.name.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : choice.name.trimmed();
    c.port = choice.port;
    c.catalogName = choice.catalog;
    // The operating-system login names no role and no password: libpq takes
    // the login name and looks in ~/.pgpass. The chosen host is used either way.
    if (choice.loginType == 2) {
        c.user = choice.user;
        c.password = choice.password;
    }
    return c;
}

bool isServerDownError(const QString& m) {
    return classifyFault(Dialect::PostgreSQL, m, QString(), true) == DbFault::Unreachable;
}

ServerConnection connectServer(const ServerChoice& choice, const QString& settingsPath) {
    ServerConnection r;
    r.config = configFor(choice);
    r.serverName = choice.engine == Dialect::SQLite ? r.config.dataDir : r.config.host;
    r.loginType = choice.loginType == 1 ? 1 : 2;
    if (choice.engine == Dialect::PostgreSQL && choice.loginType == 2 && choice.user.trimmed().isEmpty()) {
        r.message = QStringLiteral("用户名不能为空！");
        r.focus = ServerField::User;
        return r;
    }
    if (choice.engine == Dialect::PostgreSQL && !ServerAdmin::isValidDatabaseName(choice.catalog)) {
        r.message = QStringLiteral("未能连接到") + r.serverName + QStringLiteral("！");
        return r;
    }
    auto admin = std::make_unique<ServerAdmin>(r.config);
    std::unique_ptr<Database> catalog;
    try {
        catalog = admin->openCatalog();
    } catch (const DbError& e) {
        // Probing is the connection attempt itself: nobody answering means the
        // server is down; any other refusal is a failed log-in or a missing right.
        r.message = (choice.engine == Dialect::PostgreSQL && isServerDownError(e.message()))
                        ? r.serverName + QStringLiteral("处于关闭状态！")
                        : QStringLiteral("未能连接到") + r.serverName + QStringLiteral("！");
        r.focus = ServerField::Name;
        return r;
    }
    try {
        admin->ensureCatalog(*catalog);
    } catch (const DbError&) {
        r.message = QStringLiteral("创建主帐套表出现错误！");
        return r;
    }

    ServerSettings s;
    s.engine = choice.engine;
    s.name = r.serverName;
    s.port = choice.port;
    s.user = choice.user;
    s.loginType = choice.loginType;
    s.savePassword = choice.savePassword;
    s.catalog = choice.catalog;
    saveServerSettings(s, settingsPath);
    if (choice.engine == Dialect::PostgreSQL && choice.loginType == 2) {
        if (choice.savePassword) {
            if (!choice.password.isEmpty())
                storePgpass(r.config.host, r.config.port, choice.user, choice.password);
        } else {
            forgetPgpass(r.config.host, r.config.port, choice.user);
        }
    }
    r.ok = true;
    r.admin = std::move(admin);
    r.catalog = std::move(catalog);
    return r;
}

}  // namespace lanyi
