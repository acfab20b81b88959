/*
 * Owns the account set's connection and the session built on it. Both are replaced together when
 * another database is opened, and the connection is restored in place when something outside has
 * ended it.
 */
#include "data/datamodule.h"

#include "data/serveradmin.h"

namespace lanyi {

TDM::TDM(std::unique_ptr<Database> db) : m_db(std::move(db)) {
    if (m_db) m_session = std::make_unique<Session>(*m_db);
}

TDM::~TDM() {
    if (m_logExit && m_session) m_session->log(QStringLiteral("系统"), QStringLiteral("退出"));
}

bool TDM::ConnectAccountSet(ServerAdmin& admin, const QString& database) {
    try {
        m_db = admin.openDatabase(database);
        // The previous session's user is carried into the new one, so a switch of account set
        // keeps who is logged in; with no session a default TUser is used.
        const TUser user = m_session ? m_session->user() : TUser{};
        m_session = std::make_unique<Session>(*m_db, user);
        m_lastError.clear();
        return true;
    } catch (const DbError& e) {
        // On failure the session goes first, then the connection it was made on, so connected()
        // reports false and lastError holds the engine's message.
        m_session.reset();
        m_db.reset();
        m_lastError = e.message();
        return false;
    }
}

bool TDM::EnsureConnected() {
    if (!m_db) return false;
    try {
        // A session the server ended is opened again by the statement itself.
        m_db->scalar(QStringLiteral("SELECT 1"));
        return true;
    } catch (const DbError& e) {
        // An unreachable server is reported at once, with no reopen attempt.
        if (e.fault() == DbFault::Unreachable) {
            m_lastError = e.message();
            return false;
        }
        // Ended from outside in another way: open it again below.
    }
    try {
        // Any other failure gets one explicit reopen of the same Database object, so the session
        // and everything else holding it keep working.
        m_db->reopen();
        m_lastError.clear();
        return true;
    } catch (const DbError& e) {
        m_lastError = e.message();
        return false;
    }
}

Database& TDM::db() {
    if (!m_db) throw DbError(QStringLiteral("没有连接帐套数据库"));
    return *m_db;
}

Session& TDM::session() {
    if (!m_session) throw DbError(QStringLiteral("没有连接帐套数据库"));
    return *m_session;
}

}  // namespace lanyi
