// lanyi-cli: users, roles and rights, the parameters and company particulars,
// and the audit log, for administrators. Passwords come from the environment
// or standard input, never from the command line.

#include <QTextStream>
#include <cstdio>

#include "admin/systemlog.h"
#include "admin/systemsettings.h"
#include "admin/usersroles.h"
#include "app/clicommand.h"
#include "data/database.h"
#include "data/datamodule.h"
#include "data/refusal.h"
#include "data/session.h"

namespace lanyi {

namespace {

const QString kUsersModule = QStringLiteral("用户设置");
const QString kRolesModule = QStringLiteral("角色权限");

// The new password: LANYI_NEW_PASSWORD when set, else the first line of
// standard input (empty when there is none).
QString newPassword() {
    if (qEnvironmentVariableIsSet("LANYI_NEW_PASSWORD")) return qEnvironmentVariable("LANYI_NEW_PASSWORD");
    QTextStream in(stdin);
    QString line = in.readLine();
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line;
}

int userID(Database& db, const QString& name) {
    const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM 用户表 WHERE 用户名 = ?"), {name});
    if (!id.isValid()) throw Refusal(QStringLiteral("用户“%1”不存在！").arg(name));
    return id.toInt();
}

int roleID(Database& db, const QString& text) {
    const auto id = findRoleExact(db, text);
    if (!id) throw Refusal(QStringLiteral("无此角色代码或名称！"));
    return *id;
}

void usage(const QString& text) {
    throw Refusal(QStringLiteral("用法：lanyi-cli ") + text);
}

int cmdUser(CliContext& c) {
    const QString what = c.arg(1);
    BookSession b = openBookSession(c);
    Session& s = b.session();
    Database& db = s.db();
    requireRight(s, kUsersModule);
    if (what == QLatin1String("list")) {
        if (c.positional.size() != 2) usage(QStringLiteral("user list"));
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT ID, 用户名, 角色 FROM view用户表 ORDER BY 排序, ID"))) {
            *c.out << fieldInt(r, "ID") << '\t' << fieldText(r, "用户名") << '\t' << fieldText(r, "角色")
                   << Qt::endl;
        }
        return 0;
    }
    if (what == QLatin1String("add")) {
        if (c.positional.size() != 4) usage(QStringLiteral("user add NAME ROLE"));
        UserInput in;
        in.name = c.arg(2);
        in.roleText = c.arg(3);
        in.roleID = roleID(db, c.arg(3));
        in.setPassword = true;
        in.password = in.passwordAgain = newPassword();
        if (auto e = userInputError(in)) throw Refusal(e->message);
        if (userNameTaken(db, in.name, 0)) throw Refusal(QStringLiteral("用户名已存在！"));
        const SqlStatement st = userStatement(db, 1, 0, in);
        db.exec(st.sql, st.binds);
        s.log(QStringLiteral("新增用户"), QStringLiteral("新增并保存记录"));
        *c.out << QStringLiteral("已新增用户 %1").arg(in.name.trimmed()) << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("passwd")) {
        if (c.positional.size() != 3) usage(QStringLiteral("user passwd NAME"));
        if (!changeUserPassword(db, userID(db, c.arg(2)), newPassword()))
            throw Refusal(QStringLiteral("密码修改失败！"));
        s.log(QStringLiteral("修改用户"), QStringLiteral("修改并保存记录"));
        *c.out << QStringLiteral("密码修改成功！") << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("role")) {
        if (c.positional.size() != 4) usage(QStringLiteral("user role NAME ROLE"));
        db.exec(QStringLiteral("UPDATE 用户表 SET 角色ID = ? WHERE ID = ?"),
                {roleID(db, c.arg(3)), userID(db, c.arg(2))});
        s.log(QStringLiteral("修改用户"), QStringLiteral("修改并保存记录"));
        return 0;
    }
    if (what == QLatin1String("delete")) {
        if (c.positional.size() != 3) usage(QStringLiteral("user delete NAME"));
        deleteUser(s, userID(db, c.arg(2)));
        s.log(QStringLiteral("用户"), QStringLiteral("删除记录"));
        return 0;
    }
    usage(QStringLiteral("user list|add NAME ROLE|passwd NAME|role NAME ROLE|delete NAME"));
    return 2;
}

int cmdRole(CliContext& c) {
    const QString what = c.arg(1);
    BookSession b = openBookSession(c);
    Session& s = b.session();
    Database& db = s.db();
    requireRight(s, kRolesModule);
    if (what == QLatin1String("list")) {
        for (const QSqlRecord& r :
             db.rows(QStringLiteral("SELECT ID, 角色代码, 角色名称 FROM 角色表 ORDER BY 排序, ID"))) {
            *c.out << fieldInt(r, "ID") << '\t' << fieldText(r, "角色代码") << '\t'
                   << fieldText(r, "角色名称") << Qt::endl;
        }
        return 0;
    }
    if (what == QLatin1String("add")) {
        if (c.positional.size() < 3) usage(QStringLiteral("role add NAME [CODE]"));
        if (const QString e = roleInputError(c.arg(2)); !e.isEmpty()) throw Refusal(e);
        const SqlStatement st = roleStatement(db, 1, 0, c.arg(3).trimmed(), c.arg(2).trimmed());
        const qint64 id = db.insert(st.sql, st.binds);
        s.log(QStringLiteral("新增用户角色"), QStringLiteral("新增并保存记录"));
        *c.out << id << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("delete")) {
        if (c.positional.size() != 3) usage(QStringLiteral("role delete ROLE"));
        deleteRole(db, roleID(db, c.arg(2)));
        s.log(QStringLiteral("用户角色"), QStringLiteral("删除记录"));
        return 0;
    }
    const bool grant = what == QLatin1String("grant");
    if (what == QLatin1String("rights") || grant || what == QLatin1String("revoke")) {
        if (c.positional.size() < 3)
            usage(QStringLiteral("role rights|grant|revoke ROLE [MODULE|CATEGORY|所有权限]"));
        const int role = roleID(db, c.arg(2));
        if (role == kAdminRoleID) throw Refusal(QStringLiteral("系统管理员角色，拥有所有权限！"));
        RoleRights rights(db, role);
        rights.ensureRows();
        if (what == QLatin1String("rights")) {
            for (const RightRow& r : rights.rows(c.arg(3))) {
                *c.out << r.module << '\t' << (r.granted ? QStringLiteral("√") : QStringLiteral("×"))
                       << Qt::endl;
            }
            return 0;
        }
        // A module, a whole category, or every module ("所有权限").
        const QString target = c.arg(3);
        if (target.isEmpty()) usage(QStringLiteral("role grant|revoke ROLE MODULE|CATEGORY|所有权限"));
        QList<qint64> ids;
        if (target == QStringLiteral("所有权限") || rights.categories().contains(target)) {
            for (const RightRow& r : rights.rows(target == QStringLiteral("所有权限") ? QString() : target))
                ids << r.id;
        } else {
            for (const RightRow& r : rights.rows()) {
                if (r.module == target) ids << r.id;
            }
        }
        if (ids.isEmpty()) throw Refusal(QStringLiteral("无此模块或类别：") + target);
        rights.setGranted(ids, grant);
        return 0;
    }
    usage(QStringLiteral(
        "role list|add NAME [CODE]|delete ROLE|rights ROLE [CATEGORY]|grant ROLE WHAT|revoke ROLE WHAT"));
    return 2;
}

int cmdParams(CliContext& c) {
    const QString what = c.arg(1);
    BookSession b = openBookSession(c);
    Session& s = b.session();
    if (what == QLatin1String("show")) {
        if (c.positional.size() != 2) usage(QStringLiteral("params show"));
        requireRight(s, QStringLiteral("系统参数"));
        for (const QString& line : settingsLines(s.db())) *c.out << line << Qt::endl;
        return 0;
    }
    if (what == QLatin1String("set")) {
        if (c.positional.size() != 4) usage(QStringLiteral("params set NAME VALUE"));
        requireRight(s, settingModule(c.arg(2)));
        setSetting(s, c.arg(2), c.arg(3));
        return 0;
    }
    usage(QStringLiteral("params show|set NAME VALUE"));
    return 2;
}

int cmdLog(CliContext& c) {
    const QString what = c.arg(1);
    BookSession b = openBookSession(c);
    Session& s = b.session();
    requireRight(s, QStringLiteral("系统日志"));
    if (what == QLatin1String("list")) {
        for (const QSqlRecord& r :
             s.db().rows(QStringLiteral("SELECT ID, 时间, 模块, 操作, 用户 FROM 系统日志 ORDER BY ID"))) {
            QString time = r.value(1).toString().replace(QLatin1Char('T'), QLatin1Char(' '));
            *c.out << fieldInt(r, "ID") << '\t' << time.left(19) << '\t' << fieldText(r, "模块") << '\t'
                   << fieldText(r, "操作") << '\t' << fieldText(r, "用户") << Qt::endl;
        }
        return 0;
    }
    if (what == QLatin1String("clear")) {
        clearSystemLog(s);
        *c.out << QStringLiteral("系统日志已清除完毕!") << Qt::endl;
        return 0;
    }
    usage(QStringLiteral("log list|clear"));
    return 2;
}

}  // namespace

QList<CliCommand> usersCliCommands() {
    return {
        {"user",
         "user list | add NAME ROLE | passwd NAME | role NAME ROLE | delete NAME",
         "list, add, re-password, re-role or delete program users (new password from LANYI_NEW_PASSWORD or "
         "the "
         "first line of standard input)",
         1,
         3,
         cmdUser,
         {}},
        {"role",
         "role list | add NAME [CODE] | delete ROLE | rights ROLE [CATEGORY] | grant|revoke ROLE WHAT",
         "list, add or delete roles; show a role's rights, grant or revoke a module, a category or 所有权限",
         1,
         3,
         cmdRole,
         {}},
        {"params",
         "params show | set NAME VALUE",
         "show the parameters and company particulars, or set one by its name (\\n in the slip texts for a "
         "line break)",
         1,
         3,
         cmdParams,
         {}},
        {"log",
         "log list | clear",
         "list the system log, or clear it (leaving the one entry 清除)",
         1,
         1,
         cmdLog,
         {}},
    };
}

}  // namespace lanyi
