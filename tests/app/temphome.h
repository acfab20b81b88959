#pragma once
// Settings tests never touch the real home: HOME, the XDG folders and the
// PostgreSQL password file point into a temporary folder while one lives.

#include <QByteArray>
#include <QTemporaryDir>

namespace lanyi::test {

class TempHome {
public:
    TempHome() {
        for (const char* name : kNames) m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        qunsetenv("PGPASSFILE");
    }
    ~TempHome() {
        for (const Saved& s : m_saved) {
            if (s.set) qputenv(s.name, s.value);
            else qunsetenv(s.name);
        }
    }
    QString path() const { return m_dir.path(); }
    QString settingsFile() const { return m_dir.path() + "/config/lanyi/SQLServer.ini"; }
    QString pgpass() const { return m_dir.path() + "/.pgpass"; }
    QString dataDir() const { return m_dir.path() + "/data/lanyi"; }

private:
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "PGPASSFILE"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

}  // namespace lanyi::test
