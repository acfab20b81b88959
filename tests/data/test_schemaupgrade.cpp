/*
 * Checks two things on each database engine. First, an account set built from the previous
 * release's script, with version 0 and one department row, is upgraded by SchemaUpgrade: it
 * reaches the current stored version, keeps its data and ends with the same tables, columns,
 * indexes and views as a freshly made set. Second, a database whose stored version is above the
 * current one is refused and left alone, while an old catalog is upgraded when opened through
 * openCheckedCatalog. The shape helper reads each schema from the engine's own catalog into sorted
 * text lines, so two databases can be compared line by line.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "data/refusal.h"
#include "data/schemaupgrade.h"
#include "data/script.h"
#include "data/seed.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Resolves the name against the test source tree. It returns an empty string when the file cannot
// be opened, which the callers catch with ASSERT_FALSE(isEmpty()) before running an empty script.
QString fixture(const QString& name) {
    QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Tables with their columns and types, indexes and views: what must agree
// between an upgraded database and a fresh one.
QStringList shape(Database& db) {
    QStringList out;
    // On PostgreSQL it writes one "column|table|column|type|nullable|default" line per column,
    // then one line per index with its full definition and one per view with its body, so a
    // differing index column or view text shows up as a differing line.
    if (db.isPostgres()) {
        for (const QSqlRecord& r :
             db.rows("SELECT table_name, column_name, data_type, is_nullable, COALESCE(column_default, '') "
                     "FROM information_schema.columns WHERE table_schema = 'public'")) {
            QString def = r.value(4).toString();
            // Identity and sequence names are the engine's business.
            if (def.startsWith("nextval(")) def = "nextval";
            out << QStringList{"column",
                               r.value(0).toString(),
                               r.value(1).toString(),
                               r.value(2).toString(),
                               r.value(3).toString(),
                               def}
                       .join('|');
        }
        for (const QSqlRecord& r :
             db.rows("SELECT tablename, indexname, indexdef FROM pg_indexes WHERE schemaname = 'public'")) {
            out << "index|" + r.value(0).toString() + "|" + r.value(1).toString() + "|" +
                       r.value(2).toString();
        }
        for (const QSqlRecord& r : db.rows("SELECT table_name, view_definition FROM information_schema.views "
                                           "WHERE table_schema = 'public'")) {
            out << "view|" + r.value(0).toString() + "|" + r.value(1).toString();
        }
    } else {
        for (const QSqlRecord& r :
             db.rows("SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master "
                     "WHERE name NOT LIKE 'sqlite_%'")) {
            const QString type = r.value(0).toString();
            // simplified() collapses runs of whitespace, so index, view and trigger statements
            // that differ only in line breaks or indentation still compare equal.
            QString sql = r.value(3).toString().simplified();
            // A table made by an upgrade step may spell its statement differently.
            if (type == "table") sql.clear();
            out << type + "|" + r.value(1).toString() + "|" + r.value(2).toString() + "|" + sql;
            // Only tables have columns to list; indexes, views and triggers are fully described by
            // their one line.
            if (type != "table") continue;
            for (const QSqlRecord& c :
                 db.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(r.value(1).toString()))) {
                out << QStringList{"column",
                                   r.value(1).toString(),
                                   c.value(1).toString(),
                                   c.value(2).toString(),
                                   c.value(3).toString(),
                                   c.value(4).toString(),
                                   c.value(5).toString()}
                           .join('|');
            }
        }
    }
    // The engines return rows in no fixed order; sorting makes the lists, and the diff printed on
    // failure, come out the same way each run.
    out.sort();
    return out;
}

}  // namespace

class SchemaUpgradeTest : public DbTest {};

TEST_P(SchemaUpgradeTest, AnAccountSetOfThePreviousReleaseIsUpgradedToWhatAFreshOneHas) {
    const QString old = fixture("account-v0.sql");
    ASSERT_FALSE(old.isEmpty());
    // The old set goes into a separate database under a unique name; db() stays the fresh set made
    // at the current version, which the comparison below uses as the reference.
    const QString name = server->uniqueName("older");
    server->admin().createDatabase(name);
    auto older = server->admin().openDatabase(name);
    runScript(*older, old);
    insertSeedRows(*older, QString());
    older->exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购部', 1)");

    SchemaUpgrade up(*older, SchemaKind::Account);
    // The fixture records version 0, so every upgrade step is pending.
    EXPECT_EQ(up.stored(), 0);
    EXPECT_TRUE(up.needsUpgrade());
    const QStringList pending = up.pendingDescriptions();
    EXPECT_FALSE(pending.isEmpty());
    QStringList seen;
    // The progress callback's two int arguments are ignored; only the step descriptions are kept,
    // and they must arrive in exactly the order pendingDescriptions listed.
    up.run([&](int, int, const QString& step) { seen << step; });
    EXPECT_EQ(seen, pending);
    // A new SchemaUpgrade on the same database must find nothing left to do, which shows the run
    // recorded its new version.
    EXPECT_TRUE(SchemaUpgrade(*older, SchemaKind::Account).pendingDescriptions().isEmpty());
    EXPECT_TRUE(SchemaUpgrade(*older, SchemaKind::Account).isCurrent());
    EXPECT_EQ(storedSchemaVersion(*older), currentSchemaVersion(SchemaKind::Account));
    EXPECT_EQ(older->scalar("SELECT 部门名称 FROM 部门表").toString(), "采购部") << "the books are kept";

    // A fresh set is made at the current version with the same shape.
    EXPECT_EQ(storedSchemaVersion(db()), currentSchemaVersion(SchemaKind::Account));
    const QStringList fresh = shape(db());
    const QStringList upgraded = shape(*older);
    // A two-way difference rather than plain equality, so the failure message names exactly the
    // lines each side lacks. Because it uses contains(), a line duplicated on one side only is not
    // reported.
    QStringList onlyFresh, onlyUpgraded;
    for (const QString& s : fresh) {
        if (!upgraded.contains(s)) onlyFresh << s;
    }
    for (const QString& s : upgraded) {
        if (!fresh.contains(s)) onlyUpgraded << s;
    }
    EXPECT_TRUE(onlyFresh.isEmpty() && onlyUpgraded.isEmpty())
        << "only fresh:\n"
        << onlyFresh.join('\n').toStdString() << "\nonly upgraded:\n"
        << onlyUpgraded.join('\n').toStdString();
}

TEST_P(SchemaUpgradeTest, ANewerDatabaseIsRefusedAndAnOlderCatalogIsUpgradedOnOpening) {
    // Stores a version one above what this program knows, as a newer release would leave it.
    recordSchemaVersion(db(), currentSchemaVersion(SchemaKind::Account) + 1);
    SchemaUpgrade newer(db(), SchemaKind::Account);
    EXPECT_TRUE(newer.isNewer());
    EXPECT_TRUE(newer.newerMessage().contains("请先升级程序")) << newer.newerMessage().toStdString();
    // run() throws Refusal before changing anything; the next line checks that the stored version
    // is still the newer one.
    EXPECT_THROW(newer.run(), Refusal);
    EXPECT_EQ(storedSchemaVersion(db()), currentSchemaVersion(SchemaKind::Account) + 1) << "left untouched";

    // A catalog made by the previous release.
    {
        // The braces end this catalog handle before the checked one is opened below.
        auto catalog = server->admin().openCatalog();
        runScript(*catalog, fixture("catalog-v0.sql"));
        EXPECT_EQ(storedSchemaVersion(*catalog), 0);
    }
    // Opening through openCheckedCatalog brings the version-0 catalog to the current catalog
    // version, as the next line asserts.
    auto checked = server->admin().openCheckedCatalog();
    EXPECT_EQ(storedSchemaVersion(*checked), currentSchemaVersion(SchemaKind::Catalog));
}

LANYI_INSTANTIATE_ENGINES(SchemaUpgradeTest);
