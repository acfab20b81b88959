#pragma once
// The data module: the connection to the open account set and the session on
// it. What the books are asked lives in small services on a Database&
// (BookState, Parameters, Rights, Numbering, Lookups, StockQueries, AuditLog);
// the session carries the connection and the user to the logic.

#include <QString>
#include <memory>

#include "data/database.h"
#include "data/session.h"

namespace lanyi {

class ServerAdmin;

class TDM {
public:
    TDM() = default;
    explicit TDM(std::unique_ptr<Database> db);
    // Writes "退出" when a session was started (see setLogExit).
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Opens the account set's database; false (and the engine's message in
    // lastError) when it cannot be opened.
    bool ConnectAccountSet(ServerAdmin& admin, const QString& database);
    QString lastError() const { return m_lastError; }
    // Opens the connection again, in place, when something outside has ended
    // it (a restore ends every session of its database); true when it works.
    bool EnsureConnected();
    bool connected() const { return bool(m_db); }
    Database& db();
    // The session on this connection; throws DbError when not connected.
    Session& session();
    void setLogExit(bool on) { m_logExit = on; }

private:
    std::unique_ptr<Database> m_db;
    std::unique_ptr<Session> m_session;
    QString m_lastError;
    bool m_logExit = false;
};

}  // namespace lanyi
