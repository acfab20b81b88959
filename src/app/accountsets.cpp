/*
 * Keeps the catalog of account sets of one type, and builds, lists, renames, removes and drops
 * their databases. The check functions return the first problem they find as an AccountProblem
 * that names the field. The acting methods run the same checks and turn a problem into a Refusal.
 * Codes, names and database names are trimmed before they are checked or stored, and catalog
 * lookups trim or lower-case the stored column so that older rows still match. Facts about the
 * server (whether a database exists, whether it is a system one, how to reach it) come from
 * ServerAdmin. Rows go to the catalog Database given at construction.
 */
#include "app/accountsets.h"

#include "data/faultpoint.h"
#include "data/filelocks.h"
#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/seed.h"

namespace lanyi {

namespace {
// The type value that is written into and filtered on in the catalog's type column. list() shows
// only rows that carry it, while setDefault clears the default flag on rows of every type.
const QString kType = QStringLiteral("进销存");

// True when any character is in the Unicode control category, such as the tab in "A\tB". Callers
// pass trimmed text, so only control characters sitting between other characters are left to
// catch.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Code, database and type are trimmed when read, so rows stored with padding compare equal to
// trimmed input; the name is passed through as stored.
AccountSetInfo fromRecord(const QSqlRecord& r) {
    return AccountSetInfo{fieldText(r, "帐套编号").trimmed(), fieldText(r, "帐套名称"),
                          fieldText(r, "数据库名称").trimmed(), fieldText(r, "帐套类型").trimmed(),
                          fieldBool(r, "默认帐套")};
}
}  // namespace

// The default set comes first because the flag sorts descending, then the rest sort by code. An
// empty catalog gives an empty list.
QList<AccountSetInfo> AccountSets::list() {
    QList<AccountSetInfo> out;
    for (const QSqlRecord& r : m_catalog.rows(
             QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE 帐套类型 = ? ORDER BY 默认帐套 DESC, 帐套编号"),
             {kType})) {
        out.append(fromRecord(r));
    }
    return out;
}

// Both sides are trimmed, so " A1 " and "A1" find the same row. checkNames, checkRename and
// registerExisting use this to detect a code that is already taken.
std::optional<AccountSetInfo> AccountSets::find(const QString& code) {
    // Rows stored before codes were trimmed are found by what the list shows.
    auto r =
        m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE TRIM(帐套编号) = ?"), {code.trimmed()});
    if (!r) return std::nullopt;
    return fromRecord(*r);
}

// All steps run inside one transaction that is committed only after the layout seeds, so a failing
// script, seed or layout step leaves nothing committed. An empty scriptText selects the
// compiled-in resource.
void AccountSets::buildAccountDatabase(Database& db, const QString& adminPassword, const ProgressFn& progress,
                                       const QString& scriptText) {
    const QString script =
        scriptText.isEmpty() ? loadScript(QStringLiteral(":/schema/account.sql")) : scriptText;
    Transaction t(db);
    runScript(db, script, [&](int done, int total) {
        // The script's progress maps onto 0–80 of 100: 5 of 20 statements done gives 5*80/20 = 20.
        // The seeds and the schema version bring it to 90, and the commit brings it to 100.
        if (progress) progress(done * 80 / total, 100);
    });
    insertSeedRows(db, adminPassword);
    // Stamps the new database with the current account schema version, the value that
    // registerExisting later reads back through SchemaUpgrade.
    recordSchemaVersion(db, currentSchemaVersion(SchemaKind::Account));
    if (progress) progress(90, 100);
    loadLayoutSeeds(db);
    t.commit();
    if (progress) progress(100, 100);
}

std::optional<AccountSetInfo> AccountSets::findByDatabase(const QString& database) {
    // PostgreSQL folds database names to lower case, so the catalog compares the same way.
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE LOWER(数据库名称) = LOWER(?)"),
                           {database});
    if (!r) return std::nullopt;
    return fromRecord(*r);
}

// checkNew and checkListing share checkNames and differ only in the last test: a new set needs the
// database to be absent from the server, while a listing needs it to be present.
std::optional<AccountProblem> AccountSets::checkNew(const QString& code, const QString& name,
                                                    const QString& rawDatabase) {
    if (auto p = checkNames(code, name, rawDatabase)) return p;
    const QString database = rawDatabase.trimmed();
    if (m_admin.databaseExists(database)) {
        return AccountProblem{AccountField::Database, QStringLiteral("数据库“%1”已经存在！").arg(database)};
    }
    return std::nullopt;
}

std::optional<AccountProblem> AccountSets::checkListing(const QString& code, const QString& name,
                                                        const QString& rawDatabase) {
    if (auto p = checkNames(code, name, rawDatabase)) return p;
    const QString database = rawDatabase.trimmed();
    if (!m_admin.databaseExists(database)) {
        return AccountProblem{AccountField::Database, QStringLiteral("数据库“%1”不存在！").arg(database)};
    }
    return std::nullopt;
}

// Returns at the first failure, so the order decides which field the dialog marks. With both an
// empty code and an empty name, only the code is reported.
std::optional<AccountProblem> AccountSets::checkNames(const QString& rawCode, const QString& rawName,
                                                      const QString& rawDatabase) {
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    const QString database = rawDatabase.trimmed();
    if (code.isEmpty()) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号不能为空！")};
    if (name.isEmpty()) return AccountProblem{AccountField::Name, QStringLiteral("帐套名称不能为空！")};
    if (database.isEmpty()) {
        return AccountProblem{AccountField::Database, QStringLiteral("数据库名称不能为空！")};
    }
    if (auto p = checkTexts(code, name)) return p;
    // The identifier rules come before the reserved-word and system-name tests, so those tests
    // only see names already shaped like identifiers.
    if (!ServerAdmin::isValidDatabaseName(database)) {
        return AccountProblem{AccountField::Database,
                              QStringLiteral("数据库名称只能由字母、数字和下划线组成，并以字母开头！")};
    }
    if (ServerAdmin::isReservedWord(database)) {
        return AccountProblem{AccountField::Database,
                              QStringLiteral("数据库名称“%1”是SQL保留字，请换一个名称！").arg(database)};
    }
    if (m_admin.isSystemDatabase(database)) {
        return AccountProblem{AccountField::Database,
                              QStringLiteral("数据库名称“%1”已被系统使用，请换一个名称！").arg(database)};
    }
    // Lengths count the UTF-16 units of the trimmed text: a 21-character code or a 31-character
    // name fails, while 20 and 30 pass. Both messages are the same; only the field differs.
    if (code.size() > 20)
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号或帐套名称太长！")};
    if (name.size() > 30)
        return AccountProblem{AccountField::Name, QStringLiteral("帐套编号或帐套名称太长！")};
    // The catalog lookup by database ignores case, so "Shop1" counts as taken when "shop1" is
    // listed.
    if (findByDatabase(database)) {
        return AccountProblem{AccountField::Database, database + QStringLiteral("已经存在！请重新输入。")};
    }
    if (find(code))
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号“%1”已经存在！").arg(code)};
    return std::nullopt;
}

// Tests the code before the name. It is shared by the new-set and rename checks, which both pass
// already-trimmed text.
std::optional<AccountProblem> AccountSets::checkTexts(const QString& code, const QString& name) {
    if (hasControlCharacter(code)) {
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号不能包含控制字符！")};
    }
    if (hasControlCharacter(name)) {
        return AccountProblem{AccountField::Name, QStringLiteral("帐套名称不能包含控制字符！")};
    }
    return std::nullopt;
}

// Only code and name are checked, because the database does not change. The taken-code lookup is
// skipped when the trimmed code equals the trimmed old code, so saving a set under its own code
// passes.
std::optional<AccountProblem> AccountSets::checkRename(const QString& rawOldCode, const QString& rawCode,
                                                       const QString& rawName) {
    const QString oldCode = rawOldCode.trimmed();
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    if (code.isEmpty()) return AccountProblem{AccountField::Code, QStringLiteral("帐套编号不能为空！")};
    if (name.isEmpty()) return AccountProblem{AccountField::Name, QStringLiteral("帐套名称不能为空！")};
    if (auto p = checkTexts(code, name)) return p;
    if (code.size() > 20)
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号或帐套名称太长！")};
    if (name.size() > 30)
        return AccountProblem{AccountField::Name, QStringLiteral("帐套编号或帐套名称太长！")};
    if (code != oldCode && find(code)) {
        return AccountProblem{AccountField::Code, QStringLiteral("帐套编号“%1”已经存在！").arg(code)};
    }
    return std::nullopt;
}

void AccountSets::rename(const QString& oldCode, const QString& code, const QString& name) {
    if (auto p = checkRename(oldCode, code, name)) throw Refusal(p->message);
    // The update matches the trimmed old code, as find does. Any affected-row count other than
    // one, including zero when the old code is no longer listed, becomes a refusal.
    if (m_catalog.execute(
            QStringLiteral("UPDATE 岚驿帐套表 SET 帐套编号 = ?, 帐套名称 = ? WHERE TRIM(帐套编号) = ?"),
            {code.trimmed(), name.trimmed(), oldCode.trimmed()}) != 1) {
        throw Refusal(QStringLiteral("帐套“%1”不存在！").arg(oldCode.trimmed()));
    }
}

// Deletes by trimmed code, matching as find does, with no check made first.
void AccountSets::remove(const QString& code) {
    m_catalog.exec(QStringLiteral("DELETE FROM 岚驿帐套表 WHERE TRIM(帐套编号) = ?"), {code.trimmed()});
}

// Checks run in order: the name as an identifier, not a system database, not listed in the
// catalog, present on the server. Only after all of these is the database opened.
void AccountSets::dropUnregisteredDatabase(const QString& rawDatabase) {
    const QString database = rawDatabase.trimmed();
    if (!ServerAdmin::isValidDatabaseName(database)) {
        throw Refusal(QStringLiteral("数据库名称“%1”无效！").arg(database));
    }
    if (m_admin.isSystemDatabase(database)) {
        throw Refusal(QStringLiteral("“%1”是系统数据库，不能删除！").arg(database));
    }
    if (const auto set = findByDatabase(database)) {
        throw Refusal(
            QStringLiteral("数据库“%1”属于帐套%2（%3），请先删除帐套！").arg(database, set->code, set->name));
    }
    if (!m_admin.databaseExists(database)) throw Refusal(QStringLiteral("数据库“%1”不存在！").arg(database));
    // Only what this program makes goes: an account set, or an empty database
    // an interrupted creation left. Other programs' databases on a shared server stay.
    std::unique_ptr<ExclusiveSetLock> lock;
    // On SQLite an exclusive lock on the set's file is taken first. Because it is declared outside
    // the inner block, it is held until the drop below has run.
    if (m_admin.engine() == Dialect::SQLite)
        lock = std::make_unique<ExclusiveSetLock>(m_admin.sqliteFile(database), database);
    {
        // The inner block ends this connection before dropDatabase, so this process is not holding
        // the database open while dropping it.
        ConnectionParams p = m_admin.paramsFor(database);
        Database db(p);
        const QStringList tables = db.tables();
        const auto has = [&](const QString& t) { return tables.contains(t, Qt::CaseInsensitive); };
        // An empty database passes, as does one that has both the user table and the company
        // table, compared case-insensitively. A database that has tables but lacks either one is
        // refused.
        if (!tables.isEmpty() && !(has(QStringLiteral("用户表")) && has(QStringLiteral("企业信息表")))) {
            throw Refusal(QStringLiteral("数据库“%1”不是帐套的数据库，不能删除！").arg(database));
        }
    }
    m_admin.dropDatabase(database);
}

// Runs checkListing, then inspects the database itself, then lists it inside a catalog
// transaction. The new row is never the default.
int AccountSets::registerExisting(const QString& rawCode, const QString& rawName,
                                  const QString& rawDatabase) {
    if (auto p = checkListing(rawCode, rawName, rawDatabase)) throw Refusal(p->message);
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    const QString database = rawDatabase.trimmed();
    int version = 0;
    {
        // The block closes this connection before the catalog transaction below starts.
        Database db(m_admin.paramsFor(database));
        // The tables every release of an account set has; the version says which release.
        const QStringList tables = db.tables();
        for (const char* t : {"用户表", "企业信息表", "参数表", "当前库存表", "库存汇总表", "库存明细表"}) {
            if (!tables.contains(QString::fromUtf8(t), Qt::CaseInsensitive)) {
                throw Refusal(QStringLiteral("数据库“%1”不是帐套的数据库，不能登记！").arg(database));
            }
        }
        // A schema newer than this program knows is refused. An older one is accepted, and its
        // stored version is returned.
        SchemaUpgrade up(db, SchemaKind::Account);
        if (up.isNewer()) throw Refusal(up.newerMessage());
        version = up.stored();
    }
    // Listed by another process since the checks: the catalog's unique key, or this look again.
    Transaction t(m_catalog);
    if (findByDatabase(database)) throw Refusal(database + QStringLiteral("已经存在！请重新输入。"));
    if (find(code)) throw Refusal(QStringLiteral("帐套编号“%1”已经存在！").arg(code));
    m_catalog.exec(
        QStringLiteral("INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) "
                       "VALUES (?, ?, ?, ?, 0)"),
        {code, name, database, kType});
    t.commit();
    return version;
}

// Looks up the exact stored database name, whereas findByDatabase lowers both sides. The lookup,
// the check and both updates share one transaction.
void AccountSets::setDefault(const QString& database) {
    Transaction t(m_catalog);
    auto r = m_catalog.row(QStringLiteral("SELECT * FROM 岚驿帐套表 WHERE 数据库名称 = ?"), {database});
    if (!r) throw Refusal(QStringLiteral("帐套“%1”不存在！").arg(database));
    const AccountSetInfo set = fromRecord(*r);
    if (set.isDefault) throw Refusal(set.name + QStringLiteral("已是默认帐套！"));
    // Sets the flag here, then clears it on every other row. The clearing statement needs its IS
    // NULL arm because a NULL name never satisfies <>, so such rows would otherwise keep their
    // flag.
    m_catalog.exec(QStringLiteral("UPDATE 岚驿帐套表 SET 默认帐套 = 1 WHERE 数据库名称 = ?"), {database});
    // Every other row of the catalog, of any kind, loses the flag.
    m_catalog.exec(
        QStringLiteral("UPDATE 岚驿帐套表 SET 默认帐套 = 0 WHERE 数据库名称 <> ? OR 数据库名称 IS NULL"),
        {database});
    t.commit();
}

// createDatabaseBuilt builds and publishes the database before the catalog row is written. If
// anything after that throws, the database is dropped and the original exception is rethrown.
void AccountSets::create(const QString& rawCode, const QString& rawName, const QString& rawDatabase,
                         const ProgressFn& progress) {
    if (auto p = checkNew(rawCode, rawName, rawDatabase)) throw Refusal(p->message);
    const QString code = rawCode.trimmed();
    const QString name = rawName.trimmed();
    const QString database = rawDatabase.trimmed();

    // Built aside and named only when complete: a second process making the
    // same name loses here, before it has anything of the winner's to remove.
    m_admin.createDatabaseBuilt(database, [&](Database& db) {
        // The new database gets the initial administrator password and whatever script setScript
        // stored. An empty m_script falls back to the compiled-in script inside
        // buildAccountDatabase.
        buildAccountDatabase(db, initialAdminPassword(), progress, m_script);
    });
    try {
        // A failure raised at this named point takes the same cleanup path as a failing insert.
        faultPoint("create-published");
        m_catalog.exec(
            QStringLiteral("INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) "
                           "VALUES (?, ?, ?, ?, 0)"),
            {code, name, database, kType});
    } catch (...) {
        // A DbError from the drop is swallowed so that it cannot replace the exception being
        // rethrown.
        try {
            m_admin.dropDatabase(database);  // this process made it
        } catch (const DbError&) {
            // The original failure is what the user must see.
        }
        throw;
    }
}

// Each call builds a throwaway AccountSets over the given admin and catalog, and keeps only the
// message of a problem, dropping which field it concerns.
NewSetCheck newAccountSetCheck() {
    return [](ServerAdmin& admin, Database& catalog, const QString& code, const QString& name,
              const QString& database) -> std::optional<QString> {
        if (auto p = AccountSets(admin, catalog).checkNew(code, name, database)) return p->message;
        return std::nullopt;
    };
}

}  // namespace lanyi
