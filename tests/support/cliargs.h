#pragma once
// Running lanyi-cli in-process against a test's server, as an administrator
// would from a shell.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "app/cli.h"
#include "data/serveradmin.h"

namespace lanyi::test {

// "lanyi-cli" and the options that name the test's server (the PostgreSQL
// password goes through PGPASSWORD, as it would for an administrator).
inline QStringList cliServerArgs(const ServerConfig& cfg) {
    QStringList base{"lanyi-cli"};
    if (cfg.engine == Dialect::SQLite) {
        base << "--engine"
             << "sqlite"
             << "--data-dir" << cfg.dataDir;
    } else {
        qputenv("PGPASSWORD", cfg.password.toUtf8());
        base << "--engine"
             << "postgres"
             << "--host" << cfg.host << "--port" << QString::number(cfg.port) << "--user" << cfg.user
             << "--catalog" << cfg.catalogName;
    }
    return base;
}

// Runs the command; its output and errors together in *out.
inline int runCliCaptured(const QStringList& args, QString* out) {
    QString o, e;
    QTextStream os(&o), es(&e);
    const int code = runCli(args, os, es);
    os.flush();
    es.flush();
    if (out) *out = o + e;
    return code;
}

}  // namespace lanyi::test
