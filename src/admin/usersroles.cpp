/*
 * Manages users, roles, the rights rows of each role and the list of modules a right can be given
 * for. The module list is read once from a JSON resource, extended with the rights of registered
 * document types, and rebuilt whenever DocumentTypes::generation changes; rightModules,
 * rightCategories and RoleRights::rows all follow its order. Role and user saves return a
 * SqlStatement for the caller to run, and deletes first check a refusal function. RoleRights works
 * on the 权限表 rows of one role: ensureRows creates the missing rows, and the other methods then
 * read or change them.
 */
#include "admin/usersroles.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

#include "data/billtables.h"
#include "data/database.h"
#include "data/numbering.h"
#include "data/password.h"
#include "data/refusal.h"
#include "data/session.h"
#include "data/textlimits.h"
#include "documents/documenttype.h"

namespace lanyi {

// ---- Modules ---------------------------------------------------------------

namespace {

// The resource is an array of groups, each holding a "category" and a "modules" array of names,
// and each module takes its group's category in file order. A missing resource aborts the program,
// and JSON that does not parse as an array yields an empty list.
QList<RightModule> loadRightModules() {
    QFile f(QStringLiteral(":/rights/modules.json"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("the list of right modules is missing from the resources");
    QList<RightModule> out;
    for (const QJsonValue& group : QJsonDocument::fromJson(f.readAll()).array()) {
        const QString category = group[QStringLiteral("category")].toString();
        for (const QJsonValue& m : group[QStringLiteral("modules")].toArray())
            out.append({m.toString(), category});
    }
    return out;
}

// A document type's right the list does not name joins its category, after
// the category's last module (a category of its own goes last).
QList<RightModule> withDocumentTypes(QList<RightModule> modules) {
    // Document types with no module, or with a module the list already holds, are skipped. For
    // example, with [A:x, B:y, C:x], a type with module D in category x is inserted after C at
    // index 3, while one in a new category z is appended at the end.
    for (const DocumentType* t : DocumentTypes::all()) {
        if (t->module.isEmpty() || std::any_of(modules.begin(), modules.end(),
                                               [&](const RightModule& m) { return m.module == t->module; }))
            continue;
        // Starting at the end means an unknown category appends, and the loop keeps the last match
        // so the module lands after the category's last member.
        qsizetype at = modules.size();
        for (qsizetype i = 0; i < modules.size(); ++i) {
            if (modules[i].category == t->rightCategory) at = i + 1;
        }
        modules.insert(at, RightModule{t->module, t->rightCategory});
    }
    return modules;
}

struct ModuleList {
    QList<RightModule> modules;
    // Position of each module in the list; modules the list does not know sort last.
    QHash<QString, int> order;
    // The DocumentTypes generation this list was built for; it is -1 before the first build.
    int generation = -1;
};

// Built again when a document type was registered since.
const ModuleList& moduleList() {
    // listed is parsed once per process. l is rebuilt in place, so references that rightModules
    // returned before a rebuild now see the new contents.
    static const QList<RightModule> listed = loadRightModules();
    static ModuleList l;
    if (l.generation != DocumentTypes::generation()) {
        l.modules = withDocumentTypes(listed);
        l.order.clear();
        // Each module's value is its position in the list, because the size is read before the
        // insert grows it.
        for (const RightModule& m : l.modules) l.order.insert(m.module, int(l.order.size()));
        l.generation = DocumentTypes::generation();
    }
    return l;
}

const QHash<QString, int>& moduleOrder() {
    return moduleList().order;
}

}  // namespace

const QList<RightModule>& rightModules() {
    return moduleList().modules;
}

// Categories appear in the order of their first module in the list.
QStringList rightCategories() {
    QStringList out;
    for (const RightModule& m : rightModules()) {
        if (!out.contains(m.category)) out << m.category;
    }
    return out;
}

// ---- Roles -----------------------------------------------------------------

QString roleInputError(const QString& name) {
    // Only the trimmed name is checked; the role code is not checked here.
    if (name.trimmed().isEmpty()) return QStringLiteral("请输入角色名称");
    return textProblem(QStringLiteral("角色表"), QStringLiteral("角色名称"), name.trimmed())
        .value_or(QString());
}

SqlStatement roleStatement(Database& db, EditMode mode, qint64 roleID, const QString& code,
                           const QString& name) {
    // For Add, roleID is ignored and the new role takes the next 排序 of 角色表. For Change, the
    // built-in role is refused before any statement is built.
    if (mode == EditMode::Add) {
        return {QStringLiteral("INSERT INTO 角色表 (角色名称, 角色代码, 排序) VALUES (?, ?, ?)"),
                {name, code, Numbering(db).GetNextSort(QStringLiteral("角色表"))}};
    }
    if (roleID == kAdminRoleID) throw Refusal(QStringLiteral("系统内置角色，不能修改！"));
    return {QStringLiteral("UPDATE 角色表 SET 角色名称 = ?, 角色代码 = ? WHERE ID = ?"),
            {name, code, roleID}};
}

QString roleDeleteRefusal(Database& db, qint64 roleID) {
    if (roleID == kAdminRoleID) return QStringLiteral("系统内置角色，不能删除！");
    // A role that any user still holds cannot be deleted.
    if (db.exists(QStringLiteral("SELECT 1 FROM 用户表 WHERE 角色ID = ?"), {roleID}))
        return QStringLiteral("记录已被引用,不能被删除!");
    return {};
}

// The guards run again inside the transaction, and the role's rights rows are deleted before the
// role row itself. A Refusal or DbError is thrown before commit.
void deleteRole(Database& db, qint64 roleID, const AuditEntry* log) {
    Transaction t(db);
    // A user given the role meanwhile on another workstation keeps it.
    if (const QString r = roleDeleteRefusal(db, roleID); !r.isEmpty()) throw Refusal(r);
    db.exec(QStringLiteral("DELETE FROM 权限表 WHERE 角色ID = ?"), {roleID});
    db.exec(QStringLiteral("DELETE FROM 角色表 WHERE ID = ?"), {roleID});
    writeLogEntry(db, log);
    t.commit();
}

// Matches either the name or the code. When several roles match, for example one role's name
// equals another's code, the lowest ID wins.
std::optional<int> findRoleExact(Database& db, const QString& nameOrCode) {
    const QVariant id = db.scalar(
        QStringLiteral("SELECT ID FROM 角色表 WHERE 角色名称 = ? OR 角色代码 = ? ORDER BY ID LIMIT 1"),
        {nameOrCode, nameOrCode});
    if (!id.isValid()) return std::nullopt;
    return id.toInt();
}

QList<RoleEntry> roleEntries(Database& db) {
    QList<RoleEntry> roles;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT ID, 角色代码, 角色名称 FROM 角色表 ORDER BY 排序, ID"))) {
        roles.append({fieldInt(r, QStringLiteral("ID")), fieldText(r, QStringLiteral("角色代码")),
                      fieldText(r, QStringLiteral("角色名称"))});
    }
    return roles;
}

// ---- Users -----------------------------------------------------------------

std::optional<UserEntry> findUserExact(Database& db, const QString& name) {
    // An exact, untrimmed match on the name; the role field is left empty.
    const auto r = db.row(QStringLiteral("SELECT ID, 用户名 FROM 用户表 WHERE 用户名 = ?"), {name});
    if (!r) return std::nullopt;
    return UserEntry{r->value(0).toInt(), r->value(1).toString(), {}};
}

QList<UserEntry> userEntries(Database& db) {
    QList<UserEntry> users;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("SELECT ID, 用户名, 角色 FROM view用户表 ORDER BY 排序, ID"))) {
        users.append({fieldInt(r, QStringLiteral("ID")), fieldText(r, QStringLiteral("用户名")),
                      fieldText(r, QStringLiteral("角色"))});
    }
    return users;
}

// setPassword stays false, so the stored password is kept, and the name is written back as given
// (trimmed by userStatement). userInputError is not applied here.
void setUserRole(Database& db, const UserEntry& user, int roleID) {
    UserInput in;
    in.name = user.name;
    in.roleID = roleID;
    const SqlStatement st = userStatement(db, EditMode::Change, user.id, in);
    db.exec(st.sql, st.binds);
}

// The checks run in order and the first failure wins. A blank role text or role ID 0 counts as no
// role, and the two passwords are compared only when setPassword is set, so two empty boxes pass.
std::optional<InputError> userInputError(const UserInput& input) {
    if (input.name.trimmed().isEmpty())
        return InputError{QStringLiteral("请输入用户名"), QStringLiteral("edtName")};
    if (auto m = textProblem(QStringLiteral("用户表"), QStringLiteral("用户名"), input.name.trimmed()))
        return InputError{*m, QStringLiteral("edtName")};
    if (input.roleText.trimmed().isEmpty() || input.roleID == 0)
        return InputError{QStringLiteral("请输入用户角色"), QStringLiteral("edtActor")};
    if (input.setPassword && input.password != input.passwordAgain)
        return InputError{QStringLiteral("新密码不一致，请重新输入"), QStringLiteral("edtPW")};
    return std::nullopt;
}

SqlStatement userStatement(Database& db, EditMode mode, qint64 userID, const UserInput& input) {
    const QString name = input.name.trimmed();
    if (mode == EditMode::Add) {
        // A new user always gets a hash of input.password, even when setPassword is false.
        return {QStringLiteral("INSERT INTO 用户表 (用户名, 密码, 排序, 角色ID) VALUES (?, ?, ?, ?)"),
                {name, hashPassword(input.password), Numbering(db).GetNextSort(QStringLiteral("用户表")),
                 input.roleID}};
    }
    if (input.setPassword) {
        return {QStringLiteral("UPDATE 用户表 SET 用户名 = ?, 密码 = ?, 角色ID = ? WHERE ID = ?"),
                {name, hashPassword(input.password), input.roleID, userID}};
    }
    return {QStringLiteral("UPDATE 用户表 SET 用户名 = ?, 角色ID = ? WHERE ID = ?"),
            {name, input.roleID, userID}};
}

// The trimmed name is compared against every user except exceptUserID, so the user being edited
// does not count against itself.
bool userNameTaken(Database& db, const QString& name, qint64 exceptUserID) {
    return db.exists(QStringLiteral("SELECT 1 FROM 用户表 WHERE 用户名 = ? AND ID <> ?"),
                     {name.trimmed(), exceptUserID});
}

QStringList tablesNamingUsers() {
    // The journals and the counter's tickets; the documents by their registrations.
    QStringList tables = {QStringLiteral("库存明细表"), QStringLiteral("帐户收支明细表"),
                          QStringLiteral("POS单")};
    // Adds every table that columnsNaming reports as naming 用户表 through 操作员ID, skipping tables
    // already in the list.
    for (const NamedRecord& n : columnsNaming(QStringLiteral("用户表"))) {
        if (n.column == QStringLiteral("操作员ID") && !tables.contains(n.table)) tables << n.table;
    }
    return tables;
}

// The built-in account and the logged-in user are refused before any table is queried; after that,
// each table is queried in turn and the first reference found refuses the delete.
QString userDeleteRefusal(const Session& session, qint64 userID) {
    if (userID == kAdminUserID) return QStringLiteral("管理员是系统内置帐号，不能删除！");
    if (userID == session.user().UserID) return QStringLiteral("当前登录用户，不能删除！");
    for (const QString& t : tablesNamingUsers()) {
        if (session.db().exists(QStringLiteral("SELECT 1 FROM %1 WHERE 操作员ID = ?").arg(t), {userID}))
            return QStringLiteral("记录已被引用,不能被删除!");
    }
    return {};
}

void deleteUser(const Session& session, qint64 userID) {
    if (const QString r = userDeleteRefusal(session, userID); !r.isEmpty()) throw Refusal(r);
    // Unlike deleteRole, the check and the delete do not share a transaction.
    session.db().exec(QStringLiteral("DELETE FROM 用户表 WHERE ID = ?"), {userID});
}

// ---- Rights ----------------------------------------------------------------

namespace {
// A function-local static, so there is one hook per process; it is empty until set, and ensureRows
// skips it while empty.
std::function<void(int)>& rightsRowHook() {
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

void setRightsRowHook(std::function<void(int written)> hook) {
    rightsRowHook() = std::move(hook);
}

// The role's existing module names are read first, then a denied row carrying its category is
// inserted for each module that is missing, so a second run inserts nothing. An exception from the
// hook leaves the transaction uncommitted.
void RoleRights::ensureRows() {
    Transaction t(m_db);
    QSet<QString> have;
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT 模块名称 FROM 权限表 WHERE 角色ID = ?"), {m_role});
    while (q.next()) have.insert(q.value(0).toString());
    int written = 0;
    for (const RightModule& m : rightModules()) {
        if (have.contains(m.module)) continue;
        m_db.exec(QStringLiteral("INSERT INTO 权限表 (角色ID, 模块名称, 有权限, 类别) VALUES (?, ?, 0, ?)"),
                  {m_role, m.module, m.category});
        if (rightsRowHook()) rightsRowHook()(++written);
    }
    t.commit();
}

// present.remove returns true only for a category the role has rows in. So listed categories keep
// the list's order and are dropped from present, and whatever remains follows sorted by name. For
// example, rows in {财务, 甲} with 财务 listed give [财务, 甲].
QStringList RoleRights::categories() {
    QSet<QString> present;
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT DISTINCT 类别 FROM 权限表 WHERE 角色ID = ? AND 类别 IS NOT NULL"), {m_role});
    while (q.next()) present.insert(q.value(0).toString());
    QStringList out;
    for (const QString& c : rightCategories()) {
        if (present.remove(c)) out << c;
    }
    QStringList rest(present.begin(), present.end());
    rest.sort();
    return out + rest;
}

// Rows come out of the database ordered by ID and are then sorted by position in the module list.
// Modules the list does not know get INT_MAX and, because the sort is stable, keep their ID order
// at the end.
QList<RightRow> RoleRights::rows(const QString& category) {
    QList<RightRow> out;
    QSqlQuery q =
        category.isEmpty()
            ? m_db.exec(
                  QStringLiteral("SELECT ID, 模块名称, 有权限 FROM 权限表 WHERE 角色ID = ? ORDER BY ID"),
                  {m_role})
            : m_db.exec(
                  QStringLiteral("SELECT ID, 模块名称, 有权限 FROM 权限表 WHERE 角色ID = ? AND 类别 = ? "
                                 "ORDER BY ID"),
                  {m_role, category});
    while (q.next()) out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt() != 0});
    const auto& order = moduleOrder();
    std::stable_sort(out.begin(), out.end(), [&](const RightRow& a, const RightRow& b) {
        return order.value(a.module, INT_MAX) < order.value(b.module, INT_MAX);
    });
    return out;
}

void RoleRights::setGranted(qint64 rowID, bool granted) {
    // The role ID in the WHERE clause means that a row ID belonging to another role changes
    // nothing.
    m_db.exec(QStringLiteral("UPDATE 权限表 SET 有权限 = ? WHERE ID = ? AND 角色ID = ?"),
              {granted ? 1 : 0, rowID, m_role});
}

// All rows are set in one transaction, so a failure on any row leaves the earlier updates
// uncommitted.
void RoleRights::setGranted(const QList<qint64>& rowIDs, bool granted) {
    Transaction t(m_db);
    for (qint64 id : rowIDs) setGranted(id, granted);
    t.commit();
}

// ---- Password change -------------------------------------------------------

PasswordChange changeOwnPassword(const Session& session, const QString& oldPassword,
                                 const QString& newPassword, const QString& newAgain) {
    // The mismatch is checked first, so the old password is never checked when the two new ones
    // differ.
    if (newPassword != newAgain) return PasswordChange::Mismatch;
    if (!session.checkPassword(oldPassword)) return PasswordChange::WrongOld;
    return session.changePassword(newPassword) ? PasswordChange::Changed : PasswordChange::Failed;
}

QString passwordChangeMessage(PasswordChange result) {
    switch (result) {
        case PasswordChange::Mismatch:
            return QStringLiteral("新密码不一致，请重新输入");
        case PasswordChange::WrongOld:
            return QStringLiteral("旧密码不正确，请重新输入");
        case PasswordChange::Failed:
            return QStringLiteral("密码修改失败！");
        case PasswordChange::Changed:
            return QStringLiteral("密码修改成功！");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

}  // namespace lanyi
