/*
 * Builds and runs a PostgreSQL cluster in a temporary folder: the constructor finds the server
 * binaries, picks a free loopback port and a random password, runs initdb and starts the server.
 * Every server command goes through runAsServerUser, which switches to the user postgres when
 * running as root. pgCtl runs pg_ctl on the data folder and puts its output in m_error when it
 * fails. start and stop keep m_running in step with the server, and the destructor stops the
 * server only when it is running.
 */
#include "support/privatecluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

namespace lanyi::test {

namespace {

QString serverBinaries() {
    const QString named = qEnvironmentVariable("LANYI_TEST_PG_BIN");
    // A named folder is used without checking that it holds pg_ctl.
    if (!named.isEmpty()) return named;
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric collation sorts folder names such as 9, 10 and 16 by value, so the reverse walk
    // tries the highest version first.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/pg_ctl"))) return bin;
    }
    // Empty means not found; the constructor turns this into its error.
    return {};
}

// A port nobody listens on now (the kernel's choice).
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // 0 is returned when no socket can be made or bound.
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for any free port; getsockname then reads back the port it chose.
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

QString quoted(const QString& s) {
    QString q = s;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so a path it's reaches bash
    // as 'it'\''s', one word.
    q.replace('\'', QStringLiteral("'\\''"));
    return '\'' + q + '\'';
}

}  // namespace

PrivateCluster::PrivateCluster() {
    m_bin = serverBinaries();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL server binaries not found (set LANYI_TEST_PG_BIN)");
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lanyi-cluster-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_port = freePort();
    // 24 lowercase letters, a to z.
    for (int i = 0; i < 24; ++i) {
        m_password += QChar('a' + int(QRandomGenerator::global()->bounded(26)));
    }
    // The socket folder must exist before start passes it to -k.
    QDir(m_dir->path()).mkpath(QStringLiteral("sock"));
    QFile pw(m_dir->filePath(QStringLiteral("pwfile")));
    // initdb reads the postgres user's password from this file; TCP logins need it because they
    // use scram-sha-256.
    if (!pw.open(QIODevice::WriteOnly) || pw.write(m_password.toLatin1() + '\n') < 0) {
        m_error = QStringLiteral("cannot write the password file");
        return;
    }
    pw.close();
    // As root, initdb and pg_ctl run as postgres, so the folder and everything already in it must
    // belong to that user first.
    if (::geteuid() == 0) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg) {
            m_error = QStringLiteral("running as root, but there is no user postgres to run the server");
            return;
        }
        QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        // The iterator lists only entries below the folder, so the folder itself is handed over
        // separately.
        const QByteArray top = QFile::encodeName(m_dir->path());
        if (::chown(top.constData(), pg->pw_uid, pg->pw_gid) != 0) {
            m_error = QStringLiteral("cannot hand the folder to postgres");
            return;
        }
        while (it.hasNext()) {
            const QByteArray p = QFile::encodeName(it.next());
            if (::chown(p.constData(), pg->pw_uid, pg->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand the folder to postgres");
                return;
            }
        }
    }
    QString out;
    // Local socket logins are trusted; TCP logins, which config() describes, need the password.
    if (!runAsServerUser(
            QStringLiteral("%1/initdb -D %2 -E UTF8 --locale=C.UTF-8 -U postgres --auth-local=trust "
                           "--auth-host=scram-sha-256 --pwfile=%3")
                .arg(quoted(m_bin), quoted(m_dir->filePath(QStringLiteral("data"))),
                     quoted(m_dir->filePath(QStringLiteral("pwfile")))),
            &out)) {
        m_error = QStringLiteral("initdb failed: ") + out;
        return;
    }
    // The result is not checked here; a failed start leaves m_running false and the pg_ctl output
    // in m_error.
    start();
}

PrivateCluster::~PrivateCluster() {
    if (m_running) stop();
}

ServerConfig PrivateCluster::config() const {
    ServerConfig c;
    c.engine = Dialect::PostgreSQL;
    c.host = QStringLiteral("127.0.0.1");
    c.port = m_port;
    c.user = QStringLiteral("postgres");
    c.password = m_password;
    c.catalogName = QStringLiteral("lanyi_master");
    // Empty when the constructor stopped before making the folder.
    c.dataDir = m_dir ? m_dir->path() : QString();
    return c;
}

bool PrivateCluster::runAsServerUser(const QString& command, QString* output) {
    QProcess p;
    // Merged channels, so the captured output carries the error text too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (::geteuid() == 0) {
        // -s /bin/bash runs the command under bash whatever login shell postgres has.
        p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-s"),
                                       QStringLiteral("/bin/bash"), QStringLiteral("-c"), command});
    } else {
        p.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), command});
    }
    // A command still running after two minutes counts as failed.
    const bool finished = p.waitForFinished(120000);
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PrivateCluster::pgCtl(const QString& args) {
    QString out;
    if (runAsServerUser(QStringLiteral("%1/pg_ctl -D %2 %3")
                            .arg(quoted(m_bin), quoted(m_dir->filePath(QStringLiteral("data"))), args),
                        &out)) {
        return true;
    }
    m_error = QStringLiteral("pg_ctl %1 failed: %2").arg(args, out);
    return false;
}

bool PrivateCluster::start() {
    // -k puts the server's Unix socket in the cluster's own sock folder, listen_addresses keeps
    // TCP on loopback, and fsync=off skips flushing to disk.
    const QString options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2 -c fsync=off")
                                .arg(m_port)
                                .arg(m_dir->filePath(QStringLiteral("sock")));
    // -w waits up to 60 s until the server accepts connections, so success means it is ready.
    m_running = pgCtl(QStringLiteral("-l %1 -o %2 -w -t 60 start")
                          .arg(quoted(m_dir->filePath(QStringLiteral("server.log"))), quoted(options)));
    return m_running;
}

bool PrivateCluster::stop() {
    // Fast mode ends open sessions rather than waiting for them; when pg_ctl fails, m_running
    // stays true.
    if (!pgCtl(QStringLiteral("-m fast -w -t 60 stop"))) return false;
    m_running = false;
    return true;
}

}  // namespace lanyi::test
