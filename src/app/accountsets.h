#pragma once
// The catalog of account sets and the making of a new one.

#include <QList>
#include <QString>

#include "data/database.h"
#include "data/script.h"
#include "data/serveradmin.h"
#include "period/yearend.h"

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

    // The checks of a new set (its texts trimmed), in the order the detail
    // dialog makes them: empty fields, control characters, the database name as
    // an identifier, a reserved word or a name the system uses, lengths, the
    // database already in the catalog, the code already in the catalog, the
    // database already on the server. Nothing when all pass.
    std::optional<AccountProblem> checkNew(const QString& code, const QString& name, const QString& database);
    // The checks of listing an existing database again (register): those of
    // a new set up to the code already in the catalog, then the database must
    // be on the server.
    std::optional<AccountProblem> checkListing(const QString& code, const QString& name,
                                               const QString& database);
    // The checks of a change of code and name.
    std::optional<AccountProblem> checkRename(const QString& oldCode, const QString& code,
                                              const QString& name);

    // Builds the database (schema, seed rows, layout rows) and registers it,
    // code, name and database name trimmed. Refuses (Refusal) as checkNew. On
    // any failure what this process made is removed and the catalog is unchanged.
    void create(const QString& code, const QString& name, const QString& database,
                const ProgressFn& progress = {});

    // Lists an account-set database that is on the server but not in the
    // catalog (a deleted set's) under a code and name, all trimmed. Refuses
    // (Refusal) as checkListing, a database that is not an account set, and
    // one made by a newer release; an older one is upgraded when it is next
    // opened, as any other. Returns the database's schema version.
    int registerExisting(const QString& code, const QString& name, const QString& database);

    // Changes code and name of the set now coded oldCode; refuses as checkRename.
    void rename(const QString& oldCode, const QString& code, const QString& name);
    // Removes the catalog row; the database itself stays on the server.
    void remove(const QString& code);
    // Drops a database the catalog does not list (what an interrupted creation
    // left, or a deleted set's). Refuses system databases, a database of a
    // listed set, one in use, and one that is neither empty nor an account set.
    void dropUnregisteredDatabase(const QString& database);
    // Makes the set of this database the only default one, in one transaction.
    // Refuses (帐套名称 + "已是默认帐套！") when it is the default already.
    void setDefault(const QString& database);

    // Fills an existing empty database with the schema, seed rows and layouts.
    // The script defaults to the one compiled into the program.
    static void buildAccountDatabase(Database& db, const QString& adminPassword,
                                     const ProgressFn& progress = {}, const QString& script = {});
    // Replaces the creation script (a damaged script must leave nothing behind).
    void setScript(const QString& script) { m_script = script; }

private:
    static std::optional<AccountProblem> checkTexts(const QString& code, const QString& name);
    // checkNew without its last step (the database already on the server).
    std::optional<AccountProblem> checkNames(const QString& code, const QString& name,
                                             const QString& database);
    QString m_script;
    ServerAdmin& m_admin;
    Database& m_catalog;
};

// The checks of a new set as the year-end carry-forward asks for them.
NewSetCheck newAccountSetCheck();

}  // namespace lanyi
