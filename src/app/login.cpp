/*
 * Holds the log-in logic without its window. loginUsers lists users sorted by 排序 and then ID.
 * LoginAttempts checks a password through checkUserPassword, counts failed tries and maps each
 * outcome to its message. loggedInUser adds the role from Rights. terminateProgram sets a
 * file-wide flag and then calls the replaceable handler, or QCoreApplication::exit if none is set.
 */
#include "app/login.h"

#include <QCoreApplication>

#include "data/rights.h"
#include "data/session.h"

namespace lanyi {

namespace {
// Set only by terminateProgram and never reset.
bool g_terminating = false;
TerminateFn& terminateHandler() {
    static TerminateFn fn;
    return fn;
}
}  // namespace

QList<LoginEntry> loginUsers(Database& db) {
    QList<LoginEntry> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, 用户名 FROM 用户表 ORDER BY 排序, ID"))) {
        out.append({fieldInt(r, QStringLiteral("ID")), fieldText(r, QStringLiteral("用户名"))});
    }
    return out;
}

LoginAttempts::Outcome LoginAttempts::attempt(const std::optional<LoginEntry>& user,
                                              const QString& password) {
    if (!user) return Outcome::NoUser;
    if (checkUserPassword(m_db, user->id, password)) return Outcome::LoggedIn;
    // Only a wrong password counts; NoUser does not, and a success does not reset the counter.
    ++m_failures;
    // The third miss gives m_failures 3 and so TooManyFailures, and every later miss does too.
    return m_failures >= 3 ? Outcome::TooManyFailures : Outcome::WrongPassword;
}

QString LoginAttempts::message(Outcome outcome) {
    switch (outcome) {
        case Outcome::LoggedIn:
            return {};
        case Outcome::NoUser:
            return QStringLiteral("请输入用户名！");
        case Outcome::WrongPassword:
            return QStringLiteral("密码不正确！");
        case Outcome::TooManyFailures:
            return QStringLiteral("你的登录错误次数超过三次！系统将要退出。");
    }
    return {};
}

TUser loggedInUser(Database& db, const LoginEntry& user) {
    return TUser{user.id, user.name, Rights(db).GetUserRole(user.id)};
}

void setTerminateHandler(TerminateFn fn) {
    terminateHandler() = std::move(fn);
}

bool terminationRequested() {
    return g_terminating;
}

void terminateProgram() {
    g_terminating = true;
    // The flag is already set, so terminationRequested is true even when a handler replaces the
    // exit.
    if (terminateHandler()) {
        terminateHandler()();
        return;
    }
    // Leaves every running event loop, the modal log-in's included; the data
    // module still writes its "退出" on the way out.
    QCoreApplication::exit(0);
}

}  // namespace lanyi
