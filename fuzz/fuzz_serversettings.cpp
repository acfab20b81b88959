// The server settings reader: "SQLServer.ini" and the PostgreSQL password
// file it reads a saved password from. The input is the settings file, the
// password file and a password, separated by the byte 0x1E. What it reads is
// always a usable choice (a port, a login type, a catalog name that may reach
// SQL), written back it reads the same, and a password stored for the server
// it names reads back as stored.

#include <QFile>

#include "app/serversettings.h"
#include "data/serveradmin.h"
#include "fuzzsupport.h"

using namespace lanyi;
using fuzz::require;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::broken("write", path);
    f.write(bytes);
}

bool same(const ServerSettings& a, const ServerSettings& b) {
    return a.engine == b.engine && a.name == b.name && a.port == b.port && a.user == b.user &&
           a.loginType == b.loginType && a.savePassword == b.savePassword && a.catalog == b.catalog &&
           a.password == b.password;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    qputenv("PGPASSFILE", fuzz::scratchFile(".pgpass").toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x1e');
    const QString ini = fuzz::scratchFile(".ini");
    const QString again = fuzz::scratchFile("-again.ini");
    writeFile(ini, parts.value(0));
    writeFile(pgpassPath(), parts.value(1));
    QFile::remove(again);

    const ServerSettings s = loadServerSettings(ini);
    require(s.port > 0 && s.port <= 65535, "a port a server can have");
    require(s.loginType == 1 || s.loginType == 2, "a login type the dialog offers");
    require(ServerAdmin::isValidDatabaseName(s.catalog), "a catalog name that may reach SQL", s.catalog);
    require(s.savePassword || (s.user.isEmpty() && s.password.isEmpty()), "nothing remembered unless asked");
    require(s.engine == Dialect::PostgreSQL || !s.name.trimmed().isEmpty(),
            "the embedded engine has its folder");

    require(saveServerSettings(s, again), "settings written", again);
    const ServerSettings back = loadServerSettings(again);
    require(same(s, back), "settings written back read the same",
            QStringLiteral("name [%1] -> [%2], user [%3] -> [%4]").arg(s.name, back.name, s.user, back.user));

    // A password line holds one line: texts with a line end are not stored.
    const QString host = s.name.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : s.name.trimmed();
    const QString password = QString::fromUtf8(parts.value(2));
    if (host.contains('\n') || s.user.contains('\n') || password.contains('\n')) return 0;
    require(storePgpass(host, s.port, s.user, password), "password stored");
    require(readPgpass(host, s.port, s.user) == password, "the password stored reads back", password);
    require(forgetPgpass(host, s.port, s.user) && readPgpass(host, s.port, s.user).isEmpty(),
            "a forgotten password is gone");
    return 0;
}
