// lanyi-cli: users, roles and rights, the parameters and company particulars,
// and the audit log, for administrators. Passwords come from the environment
// or standard input, never from the command line.

#include <QTextStream>
#include <cstdio>

#include "admin/systemlog.h"
#include "admin/systemsettings.h"
#include "admin/usersroles.h"
#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "data/auditlog.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"

namespace lanyi {

namespace {

// The new password: LANYI_NEW_PASSWORD when set, else the first line of
// standard input (empty when there is none).
QString newPassword() {
    // Administration commands for users, roles, rights, parameters and the system log. Users and
    // roles are found by exact name or code, and a miss becomes a Refusal. Most changes are
    // logged, either through Session::log or through an AuditEntry handed to the helper. The
    // administrator role is refused before any rights are read; for other roles the rights rows
    // are ensured first. Passwords come only from newPassword, never from the arguments.
    if (qEnvironmentVariableIsSet("LANYI_NEW_PASSWORD")) return qEnvironmentVariable("LANYI_NEW_PASSWORD");
    // Reached only when the variable is not set at all; a variable set to an empty value returns
    // an empty password above.
    QTextStream in(stdin);
    QString line = in.readLine();
    // A trailing carriage return is dropped, so a password piped from a CRLF file carries no stray
    // \r.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line;
}

int userID(Database& db, const QString& name) {
    const auto user = findUserExact(db, name);
    if (!user) throw Refusal(QStringLiteral("用户“%1”不存在！").arg(name));
    return user->id;
}

int roleID(Database& db, const QString& text) {
    const auto id = findRoleExact(db, text);
    if (!id) throw Refusal(QStringLiteral("无此角色代码或名称！"));
    return *id;
}

// This function always throws, so the code after a call to it never runs when the target is empty.
void usage(const QString& text) {
    throw Refusal(QStringLiteral("用法：lanyi-cli ") + text);
}

// grant or revoke a module, a whole category or every module ("所有权限").
int setRights(CliContext& c, bool grant) {
    Session& s = c.session();
    const int role = roleID(s.db(), c.arg(2));
    // The administrator role is refused before RoleRights is built, so its rows are never touched.
    if (role == kAdminRoleID) throw Refusal(QStringLiteral("系统管理员角色，拥有所有权限！"));
    RoleRights rights(s.db(), role);
    // The rows are ensured before rows() is read, as in cliRoleRights.
    rights.ensureRows();
    const QString target = c.arg(3);
    if (target.isEmpty()) usage(QStringLiteral("role grant|revoke ROLE MODULE|CATEGORY|所有权限"));
    QList<qint64> ids;
    // 所有权限 passes an empty category and so takes every row; a category name takes that category's
    // rows; any other text is matched against module names one by one.
    if (target == QStringLiteral("所有权限") || rights.categories().contains(target)) {
        for (const RightRow& r : rights.rows(target == QStringLiteral("所有权限") ? QString() : target))
            ids << r.id;
    } else {
        for (const RightRow& r : rights.rows()) {
            if (r.module == target) ids << r.id;
        }
    }
    // A target that matched no row is refused, so setGranted never runs with an empty list.
    if (ids.isEmpty()) throw Refusal(QStringLiteral("无此模块或类别：") + target);
    // Unlike the other role commands, nothing is written to the log here.
    rights.setGranted(ids, grant);
    return 0;
}

}  // namespace

int cliUserList(CliContext& c) {
    for (const UserEntry& u : userEntries(c.session().db()))
        *c.out << u.id << '\t' << u.name << '\t' << u.role << Qt::endl;
    return 0;
}

int cliUserAdd(CliContext& c) {
    Session& s = c.session();
    Database& db = s.db();
    UserInput in;
    in.name = c.arg(2);
    in.roleText = c.arg(3);
    in.roleID = roleID(db, c.arg(3));
    in.setPassword = true;
    // The one line read fills both the password and its confirmation.
    in.password = in.passwordAgain = newPassword();
    if (auto e = userInputError(in)) throw Refusal(e->message);
    if (userNameTaken(db, in.name, 0)) throw Refusal(QStringLiteral("用户名已存在！"));
    const SqlStatement st = userStatement(db, EditMode::Add, 0, in);
    db.exec(st.sql, st.binds);
    s.log(QStringLiteral("新增用户"), QStringLiteral("新增并保存记录"));
    *c.out << QStringLiteral("已新增用户 %1").arg(in.name.trimmed()) << Qt::endl;
    return 0;
}

int cliUserPasswd(CliContext& c) {
    Session& s = c.session();
    // Resolving the user throws before any password is read when the name is unknown.
    if (!changeUserPassword(s.db(), userID(s.db(), c.arg(2)), newPassword()))
        throw Refusal(QStringLiteral("密码修改失败！"));
    s.log(QStringLiteral("修改用户"), QStringLiteral("修改并保存记录"));
    *c.out << QStringLiteral("密码修改成功！") << Qt::endl;
    return 0;
}

int cliUserRole(CliContext& c) {
    Session& s = c.session();
    Database& db = s.db();
    const int role = roleID(db, c.arg(3));
    // The role is resolved first, so an unknown role is reported even when the user is missing
    // too.
    const auto user = findUserExact(db, c.arg(2));
    if (!user) throw Refusal(QStringLiteral("用户“%1”不存在！").arg(c.arg(2)));
    setUserRole(db, *user, role);
    s.log(QStringLiteral("修改用户"), QStringLiteral("修改并保存记录"));
    return 0;
}

int cliUserDelete(CliContext& c) {
    Session& s = c.session();
    deleteUser(s, userID(s.db(), c.arg(2)));
    s.log(QStringLiteral("用户"), QStringLiteral("删除记录"));
    return 0;
}

int cliRoleList(CliContext& c) {
    for (const RoleEntry& r : roleEntries(c.session().db()))
        *c.out << r.id << '\t' << r.code << '\t' << r.name << Qt::endl;
    return 0;
}

int cliRoleAdd(CliContext& c) {
    Session& s = c.session();
    // Only the second argument is checked; both are trimmed and passed to roleStatement with the
    // third argument first.
    if (const QString e = roleInputError(c.arg(2)); !e.isEmpty()) throw Refusal(e);
    const SqlStatement st = roleStatement(s.db(), EditMode::Add, 0, c.arg(3).trimmed(), c.arg(2).trimmed());
    // The new row's ID returned by insert is the command's only output.
    const qint64 id = s.db().insert(st.sql, st.binds);
    s.log(QStringLiteral("新增用户角色"), QStringLiteral("新增并保存记录"));
    *c.out << id << Qt::endl;
    return 0;
}

int cliRoleDelete(CliContext& c) {
    Session& s = c.session();
    // The audit entry is built before the role is resolved and is handed to deleteRole with the
    // role ID.
    const AuditEntry log = auditEntry(s, QStringLiteral("用户角色"), QStringLiteral("删除记录"));
    deleteRole(s.db(), roleID(s.db(), c.arg(2)), &log);
    return 0;
}

int cliRoleRights(CliContext& c) {
    Session& s = c.session();
    const int role = roleID(s.db(), c.arg(2));
    if (role == kAdminRoleID) throw Refusal(QStringLiteral("系统管理员角色，拥有所有权限！"));
    RoleRights rights(s.db(), role);
    rights.ensureRows();
    // With no category argument, rows() receives an empty string, the same value setRights uses to
    // list every row.
    for (const RightRow& r : rights.rows(c.arg(3))) {
        *c.out << r.module << '\t' << (r.granted ? QStringLiteral("√") : QStringLiteral("×")) << Qt::endl;
    }
    return 0;
}

int cliRoleGrant(CliContext& c) {
    return setRights(c, true);
}

int cliRoleRevoke(CliContext& c) {
    return setRights(c, false);
}

int cliParamsShow(CliContext& c) {
    for (const QString& line : settingsLines(c.session().db())) *c.out << line << Qt::endl;
    return 0;
}

int cliParamsSet(CliContext& c) {
    Session& s = c.session();
    // The right required depends on which setting is named, so each key is gated by its own
    // module.
    requireRight(s, settingModule(c.arg(2)));
    setSetting(s, c.arg(2), c.arg(3));
    return 0;
}

int cliLogList(CliContext& c) {
    for (const LogEntry& e : systemLogEntries(c.session().db())) {
        *c.out << e.id << '\t' << e.time << '\t' << e.module << '\t' << e.action << '\t' << e.user
               << Qt::endl;
    }
    return 0;
}

int cliLogClear(CliContext& c) {
    // Clearing and any logging of it are left to clearSystemLog; this handler only prints the
    // confirmation.
    clearSystemLog(c.session());
    *c.out << QStringLiteral("系统日志已清除完毕!") << Qt::endl;
    return 0;
}

}  // namespace lanyi
