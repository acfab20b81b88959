#include "app/accountsets.h"

#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/seed.h"

namespace lanyi {

namespace {
const QString kType = QStringLiteral("进销存");

AccountSetInfo fromRecord(const QSqlRecord& r) {
    return AccountSetInfo{fieldText(r, "帐套编号").trimmed(), fieldText(r, "帐套名称"), fieldText(r, "数据库名称").trimmed(),
                          fieldText(r, "帐套类型").trimmed(), fieldBool(r, "默认帐套")};
}
}  // namespace

QList<AccountSetInfo> AccountSets::list() {
    QList<AccountSetInfo> out;
    for (const QSqlRecord& r : m_catalog.rows(QStringLiteral(
             "SELECT * FROM 岚驿帐套表 WHERE 帐套类型 = ? ORDER BY 默认帐套 DESC, 帐套编号"),
             {kType})) {
        out.append(fromRecord(r));
    }
    return out;
}

std::optional<AccountSetInfo> AccountSets::find(const QString& code) {
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE 帐套编号 = ?"), {code});
    if (!r) return std::nullopt;
    return fromRecord(*r);
}

void AccountSets::buildAccountDatabase(Database& db, const QString& adminPassword, const ProgressFn& progress,
                                       const QString& scriptText) {
    const QString script = scriptText.isEmpty() ? loadScript(QStringLiteral(":/schema/account.sql")) : scriptText;
    Transaction t(db);
    runScript(db, script, [&](int done, int total) {
        if (progress) progress(done * 80 / total, 100);
    });
    insertSeedRows(db, adminPassword);
    recordSchemaVersion(db, currentSchemaVersion(SchemaKind::Account));
    if (progress) progress(90, 100);
    loadLayoutSeeds(db);
    t.commit();
    if (progress) progress(100, 100);
}

std::optional<AccountSetInfo> AccountSets::findByDatabase(const QString& database) {
    // PostgreSQL folds database names to lower case, so the catalog compares the same way.
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE LOWER(数据库名称) = LOWER(?)"), {database});
    if (!r) return std::nullopt;
    return fromRecord(*r);
}

std::optional<AccountProblem> AccountSets::checkNew(const QString& code, const QString& name, const QString& database) {
    if (code.trimmed().isEmpty()) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号不能为空！")};
    if (name.trimmed().isEmpty()) return AccountProblem{AccountField::Name, QStringLiteral("帐套名称不能为空！")};
    if (database.trimmed().isEmpty()) {
        return AccountProblem{AccountField::Database, QStringLiteral("数据库名称不能为空！")};
    }
    if (!ServerAdmin::isValidDatabaseName(database)) {
        return AccountProblem{AccountField::Database,
                              QStringLiteral("数据库名称只能由字母、数字和下划线组成，并以字母开头！")};
    }
    if (code.size() > 20) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号或帐套名称太长！")};
    if (name.size() > 30) return AccountProblem{AccountField::Name, QStringLiteral("帐套编号或帐套名称太长！")};
    if (findByDatabase(database)) {
        return AccountProblem{AccountField::Database, database + QStringLiteral("已经存在！请重新输入。")};
    }
    if (find(code)) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号“%1”已经存在！").arg(code)};
    if (m_admin.databaseExists(database)) {
        return AccountProblem{AccountField::Database, QStringLiteral("数据库“%1”已经存在！").arg(database)};
    }
    return std::nullopt;
}

std::optional<AccountProblem> AccountSets::checkRename(const QString& oldCode, const QString& code,
                                                       const QString& name) {
    if (code.trimmed().isEmpty()) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号不能为空！")};
    if (name.trimmed().isEmpty()) return AccountProblem{AccountField::Name, QStringLiteral("帐套名称不能为空！")};
    if (code.size() > 20) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号或帐套名称太长！")};
    if (name.size() > 30) return AccountProblem{AccountField::Name, QStringLiteral("帐套编号或帐套名称太长！")};
    if (code != oldCode && find(code)) {
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号“%1”已经存在！").arg(code)};
    }
    return std::nullopt;
}

void AccountSets::rename(const QString& oldCode, const QString& code, const QString& name) {
    if (auto p = checkRename(oldCode, code, name)) throw Refusal(p->message);
    if (m_catalog.execute(QStringLiteral("UPDATE 岚驿帐套表 SET 帐套编号 = ?, 帐套名称 = ? WHERE 帐套编号 = ?"),
                          {code, name, oldCode}) != 1) {
        throw Refusal(QStringLiteral("帐套“%1”不存在！").arg(oldCode));
    }
}

void AccountSets::remove(const QString& code) {
    m_catalog.exec(QStringLiteral("DELETE FROM 岚驿帐套表 WHERE 帐套编号 = ?"), {code});
}

void AccountSets::setDefault(const QString& database) {
    Transaction t(m_catalog);
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE 数据库名称 = ?"), {database});
    if (!r) throw Refusal(QStringLiteral("帐套“%1”不存在！").arg(database));
    const AccountSetInfo set = fromRecord(*r);
    if (set.isDefault) throw Refusal(set.name + QStringLiteral("已是默认帐套！"));
    m_catalog.exec(QStringLiteral("UPDATE 岚驿帐套表 SET 默认帐套 = 1 WHERE 数据库名称 = ?"), {database});
    // Every other row of the catalog, of any kind, loses the flag.
    m_catalog.exec(QStringLiteral("UPDATE 岚驿帐套表 SET 默认帐套 = 0 WHERE 数据库名称 <> ? OR 数据库名称 IS NULL"),
                   {database});
    t.commit();
}

void AccountSets::create(const QString& code, const QString& name, const QString& database,
                         const ProgressFn& progress) {
    if (auto p = checkNew(code, name, database)) throw Refusal(p->message);

    m_admin.createDatabase(database);
    try {
        {
            auto db = m_admin.openDatabase(database);
            buildAccountDatabase(*db, initialAdminPassword(), progress, m_script);
        }
        m_catalog.exec(QStringLiteral("INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) "
                                      "VALUES (?, ?, ?, ?, 0)"),
                       {code, name, database, kType});
    } catch (...) {
        try {
            m_admin.dropDatabase(database);
        } catch (const DbError&) {
            // The original failure is what the user must see.
        }
        throw;
    }
}

}  // namespace lanyi
