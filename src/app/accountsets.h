#pragma once
// The catalog of account sets and the making of a new one.

#include <QList>
#include <QString>

#include "data/database.h"
#include "data/script.h"
#include "data/serveradmin.h"

namespace lanyi {

struct AccountSetInfo {
    QString code;      // 帐套编号
    QString name;      // 帐套名称
    QString database;  // 数据库名称
    QString type;      // 帐套类型
    bool isDefault = false;
};

// Which field of the detail dialog a refusal is about.
enum class AccountField { None, Code, Name, Database };

struct AccountProblem {
    AccountField field = AccountField::None;
    QString message;
};

class AccountSets {
public:
    // The catalog must exist (ServerAdmin::ensureCatalog).
    AccountSets(ServerAdmin& admin, Database& catalog) : m_admin(admin), m_catalog(catalog) {}

    // The account sets of this program ("进销存"), the default first, then by code.
    QList<AccountSetInfo> list();
    std::optional<AccountSetInfo> find(const QString& code);

    std::optional<AccountSetInfo> findByDatabase(const QString& database);

    // The checks of a new set, in the order the detail dialog makes them:
    // empty fields, the database name as an identifier, lengths, the database
    // already in the catalog, the code already in the catalog, the database
    // already on the server. Nothing when all pass.
    std::optional<AccountProblem> checkNew(const QString& code, const QString& name, const QString& database);
    // The checks of a change of code and name.
    std::optional<AccountProblem> checkRename(const QString& oldCode, const QString& code, const QString& name);

    // Builds the database (schema, seed rows, layout rows) and registers it.
    // Refuses (Refusal) an empty field, a bad database name, a code already in
    // the catalog or a database that exists. On any failure what was made is
    // removed and the catalog is unchanged.
    void create(const QString& code, const QString& name, const QString& database,
                const ProgressFn& progress = {});

    // Changes code and name of the set now coded oldCode; refuses as checkRename.
    void rename(const QString& oldCode, const QString& code, const QString& name);
    // Removes the catalog row; the database itself stays on the server.
    void remove(const QString& code);
    // Makes the set of this database the only default one, in one transaction.
    // Refuses (帐套名称 + "已是默认帐套！") when it is the default already.
    void setDefault(const QString& database);

    // Fills an existing empty database with the schema, seed rows and layouts.
    // The script defaults to the one compiled into the program.
    static void buildAccountDatabase(Database& db, const QString& adminPassword, const ProgressFn& progress = {},
                                     const QString& script = {});
    // Replaces the creation script (a damaged script must leave nothing behind).
    void setScript(const QString& script) { m_script = script; }

private:
    QString m_script;
    ServerAdmin& m_admin;
    Database& m_catalog;
};

}  // namespace lanyi
