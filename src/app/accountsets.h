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

class AccountSets {
public:
    // The catalog must exist (ServerAdmin::ensureCatalog).
    AccountSets(ServerAdmin& admin, Database& catalog) : m_admin(admin), m_catalog(catalog) {}

    // The account sets of this program ("进销存"), the default first, then by code.
    QList<AccountSetInfo> list();
    std::optional<AccountSetInfo> find(const QString& code);

    // Builds the database (schema, seed rows, layout rows) and registers it.
    // Refuses (Refusal) an empty field, a bad database name, a code already in
    // the catalog or a database that exists. On any failure what was made is
    // removed and the catalog is unchanged.
    void create(const QString& code, const QString& name, const QString& database,
                const ProgressFn& progress = {});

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
