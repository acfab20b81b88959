#pragma once
// lanyi-cli as a child process on a test's server, for what only a separate
// process can show: being killed or stopped at a named step, two processes at
// once, standard input, a working folder of its own. Needs LANYI_CLI_PATH.

#include <QProcess>
#include <QStringList>
#include <memory>

#include "data/serveradmin.h"

namespace lanyi::test {

struct CliResult {
    int code = -1;        // exit code; -1 when the process was killed
    bool killed = false;  // ended by a signal (the fault step was reached)
    QString out, err;
};

inline QStringList cliChildArgs(const ServerConfig& c) {
    QStringList a{"--data-dir", c.dataDir};
    if (c.engine == Dialect::PostgreSQL) {
        a << "--engine"
          << "postgres"
          << "--host" << c.host << "--port" << QString::number(c.port) << "--user" << c.user << "--catalog"
          << c.catalogName;
    }
    return a;
}

// Starts the child. fault: the step (and action) of LANYI_FAULT_AT.
inline std::unique_ptr<QProcess> startCli(const ServerConfig& c, const QStringList& args,
                                          const QString& fault = {}, const QString& workDir = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", c.password);
    env.remove("LANYI_FAULT_AT");
    if (!fault.isEmpty()) env.insert("LANYI_FAULT_AT", fault);
    p->setProcessEnvironment(env);
    if (!workDir.isEmpty()) p->setWorkingDirectory(workDir);
    p->start(LANYI_CLI_PATH, cliChildArgs(c) + args);
    p->waitForStarted();
    return p;
}

inline CliResult finishCli(QProcess& p) {
    CliResult r;
    p.waitForFinished(120000);
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.code = r.killed ? -1 : p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline CliResult runCliChild(const ServerConfig& c, const QStringList& args, const QString& fault = {},
                             const QByteArray& input = {}, const QString& workDir = {}) {
    auto p = startCli(c, args, fault, workDir);
    if (!input.isEmpty()) p->write(input);
    p->closeWriteChannel();
    return finishCli(*p);
}

}  // namespace lanyi::test
