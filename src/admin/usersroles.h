#pragma once
// Users, roles and the rights of roles, without windows: the checks, the
// guarded deletes, the statements that save a record and the rights rows of
// a role. The windows and lanyi-cli both run on these.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "data/auditlog.h"
#include "framework/listquery.h"

namespace lanyi {

class Database;
class Session;

// The built-in administrator role (every right without a row) and account.
inline constexpr int kAdminRoleID = 1;
inline constexpr int kAdminUserID = 1;

// ---- The modules a right can be given for ----------------------------------

struct RightModule {
    QString module;    // the name the permission gate asks about
    QString category;  // the group it is shown under in the rights dialog
};

// The program's own list (resources/rights/modules.json), in its order, with
// the right of every registered document type the list does not name.
const QList<RightModule>& rightModules();
// The categories in the order of the list.
QStringList rightCategories();

// ---- Roles -----------------------------------------------------------------

// "请输入角色名称" when the role must not be saved, else empty.
QString roleInputError(const QString& name);
// The statement that saves a role (Add: new with the next 排序, Change:
// changed). Throws Refusal for the built-in role.
SqlStatement roleStatement(Database& db, EditMode mode, qint64 roleID, const QString& code,
                           const QString& name);

// Why the role cannot be deleted ("系统内置角色，不能删除！", or users still
// hold it: "记录已被引用,不能被删除!"), or empty.
QString roleDeleteRefusal(Database& db, qint64 roleID);
// Deletes the role and its rights rows in one transaction, checking the
// guards again inside it, with the log entry when given; throws Refusal or
// DbError (nothing deleted).
void deleteRole(Database& db, qint64 roleID, const AuditEntry* log = nullptr);
// A role by its exact name or code.
std::optional<int> findRoleExact(Database& db, const QString& nameOrCode);
// The roles as their list shows them, in its order.
struct RoleEntry {
    int id = 0;
    QString code;
    QString name;
};
QList<RoleEntry> roleEntries(Database& db);

// ---- Users -----------------------------------------------------------------

struct UserInput {
    QString name;
    int roleID = 0;
    QString roleText;  // what the role box shows
    // A password is set only when asked to: the dialog never holds the old one.
    bool setPassword = false;
    QString password;
    QString passwordAgain;
};

// The message that stops the save, and the control it concerns, or nothing.
struct InputError {
    QString message;
    QString control;  // edtName, edtActor, edtPW
};
std::optional<InputError> userInputError(const UserInput& input);
// The statement that saves a user: a new user takes the next 排序 of 用户表
// and always a password (an empty one when both boxes are left empty); a
// changed user keeps the stored one unless setPassword. Passwords are
// stored as salted hashes only.
SqlStatement userStatement(Database& db, EditMode mode, qint64 userID, const UserInput& input);
// A user by the exact name, with the stored name.
struct UserEntry {
    int id = 0;
    QString name;
    QString role;  // the role's name (in userEntries only)
};
std::optional<UserEntry> findUserExact(Database& db, const QString& name);
// The users as their list shows them, in its order, with their roles.
QList<UserEntry> userEntries(Database& db);
// Moves the user to another role through the statement that saves a user.
void setUserRole(Database& db, const UserEntry& user, int roleID);
// Another user already has the name (user names are unique).
bool userNameTaken(Database& db, const QString& name, qint64 exceptUserID);

// Why the user cannot be deleted (the built-in account, the one logged in
// here, or one that documents or journals name), or empty.
QString userDeleteRefusal(const Session& session, qint64 userID);
// Deletes a user after userDeleteRefusal; throws Refusal or DbError.
void deleteUser(const Session& session, qint64 userID);
// Tables whose 操作员ID names a user (documents, tickets, journals).
QStringList tablesNamingUsers();

// ---- The rights of a role --------------------------------------------------

struct RightRow {
    qint64 id = 0;
    QString module;
    bool granted = false;
};

class RoleRights {
public:
    RoleRights(Database& db, int roleID) : m_db(db), m_role(roleID) {}

    // Gives the role a denied row for every module it has none of yet, all in
    // one transaction; a failure is rolled back and thrown (DbError).
    void ensureRows();
    // The categories the role has rows in, in the order of the module list
    // (categories the list does not know follow, by name).
    QStringList categories();
    // The role's rows of a category (empty: every row), in module-list order.
    QList<RightRow> rows(const QString& category = {});
    void setGranted(qint64 rowID, bool granted);
    // Sets every given row, in one transaction.
    void setGranted(const QList<qint64>& rowIDs, bool granted);

private:
    Database& m_db;
    int m_role;
};

// Test hook: called after each row ensureRows writes, with the number
// written so far; a test throws from it to fail the write at a chosen row.
void setRightsRowHook(std::function<void(int written)> hook);

// ---- Change of one's own password ------------------------------------------

enum class PasswordChange { Mismatch, WrongOld, Failed, Changed };
// Checks and changes the logged-in user's password. The old one is checked
// against the stored hash, never compared in clear.
PasswordChange changeOwnPassword(const Session& session, const QString& oldPassword,
                                 const QString& newPassword, const QString& newAgain);
// "新密码不一致，请重新输入", "旧密码不正确，请重新输入", "密码修改失败！", "密码修改成功！".
QString passwordChangeMessage(PasswordChange result);

}  // namespace lanyi
