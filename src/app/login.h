#pragma once
// The log-in without its window: the users to choose from, the password
// check with its failed-attempt counter, and the session it fills.

#include <QList>
#include <QString>
#include <functional>

#include "data/database.h"
#include "data/session.h"

namespace lanyi {

// One entry of the log-in list. Never a password.
struct LoginEntry {
    int id = 0;
    QString name;
};

// The users in display order, with their IDs.
QList<LoginEntry> loginUsers(Database& db);

class LoginAttempts {
public:
    enum class Outcome { LoggedIn, NoUser, WrongPassword, TooManyFailures };

    explicit LoginAttempts(Database& db) : m_db(db) {}
    // Checks the typed password of the chosen entry against its stored hash.
    // The third wrong password in a row gives TooManyFailures.
    Outcome attempt(const std::optional<LoginEntry>& user, const QString& password);
    // The message for an outcome ("请输入用户名！", "密码不正确！", ...); empty for LoggedIn.
    static QString message(Outcome outcome);
    int failures() const { return m_failures; }

private:
    Database& m_db;
    int m_failures = 0;
};

// The session's user after a successful log-in (RoleID from 用户表.角色ID).
TUser loggedInUser(Database& db, const LoginEntry& user);

// What ends the program after the third wrong password; tests replace it.
using TerminateFn = std::function<void()>;
void setTerminateHandler(TerminateFn fn);
void terminateProgram();
// True once terminateProgram was called: the start-up stops at its next step.
bool terminationRequested();

}  // namespace lanyi
