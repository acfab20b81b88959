/*
 * Tests the account-set catalog in 岚驿帐套表 through AccountSets on each engine: making a set the
 * default, renaming and removing sets, and checking a new set's fields in the dialog's order. It
 * also covers trimming, two concurrent creators, recovery after a create is killed, and which
 * databases dropUnregisteredDatabase may remove. Each test builds a fresh TestServer, a checked
 * catalog connection and an AccountSets over both. The race and kill tests reach the named fault
 * points "create-built" and "create-published", through setFaultHook in this process or through
 * runCliChild in a child process.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "app/accountsets.h"
#include "data/faultpoint.h"
#include "data/refusal.h"
#include "support/clichild.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class AccountSetCatalog : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        // The engine is checked before any server or connection is built.
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        catalog = server->admin().openCheckedCatalog();
        sets = std::make_unique<AccountSets>(server->admin(), *catalog);
    }
    // Reads the 默认帐套 flag of the row with that database name; when no row matches, toInt gives 0.
    int defaults(const QString& db) {
        return catalog->scalar("SELECT 默认帐套 FROM 岚驿帐套表 WHERE 数据库名称 = ?", {db}).toInt();
    }
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Database> catalog;
    std::unique_ptr<AccountSets> sets;
};

TEST_P(AccountSetCatalog, RenameDeleteAndDefault) {
    const QString a = server->uniqueName("a"), b = server->uniqueName("b");
    sets->create("01", "甲公司", a);
    sets->create("02", "乙公司", b);
    // A row of another program shares the catalog and loses its flag too.
    catalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES ('99', '财务', "
        "'fin', '财务', 1)");

    // setDefault clears the flag on every row, including the other program's 'fin' row, and sets
    // it on a only.
    sets->setDefault(a);
    EXPECT_EQ(defaults(a), 1);
    EXPECT_EQ(defaults(b), 0);
    EXPECT_EQ(defaults("fin"), 0);
    // Making the current default the default again is refused with a Refusal naming the set.
    try {
        sets->setDefault(a);
        ADD_FAILURE() << "the default set was made default again";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.message(), "甲公司已是默认帐套！");
    }
    sets->setDefault(b);
    EXPECT_EQ(defaults(a), 0);
    EXPECT_EQ(defaults(b), 1);
    EXPECT_EQ(sets->list().first().database, b);  // the default first

    // Renaming onto a code already in use is refused. A rename keeps the database and drops the
    // old code.
    EXPECT_THROW(sets->rename("01", "02", "甲公司"), Refusal);  // code taken
    sets->rename("01", "03", "甲公司二部");
    ASSERT_TRUE(sets->find("03"));
    EXPECT_EQ(sets->find("03")->name, "甲公司二部");
    EXPECT_EQ(sets->find("03")->database, a);
    EXPECT_FALSE(sets->find("01"));

    // remove deletes only the catalog row; the database stays on the server.
    sets->remove("02");
    EXPECT_FALSE(sets->find("02"));
    EXPECT_TRUE(server->admin().databaseExists(b));  // the database stays on the server
    ASSERT_EQ(sets->list().size(), 1);
}

TEST_P(AccountSetCatalog, ChecksOfANewSetNameTheFieldInTheDialogsOrder) {
    const QString a = server->uniqueName("a");
    sets->create("01", "甲公司", a);
    const QString spare = server->uniqueName("spare");
    server->admin().createDatabase(spare);  // exists on the server, not in the catalog
    const QString fresh = server->uniqueName("fresh");
    // Each case expects checkNew to name the first failing field and a message containing the
    // text. Each case passes the earlier checks: "x-1;drop" has a code and name, so it reaches the
    // character check. Reserved words match in any case ("Select"), existing set names compare
    // case-insensitively (a.toUpper()), and spare exists on the server but is not listed.
    struct Case {
        QString code, name, db;
        AccountField field;
        QString message;
    } cases[] = {
        {"", "", "", AccountField::Code, "帐套编号不能为空！"},
        {"02", " ", "", AccountField::Name, "帐套名称不能为空！"},
        {"02", "乙", "", AccountField::Database, "数据库名称不能为空！"},
        {"02", "乙", "x-1;drop", AccountField::Database,
         "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"02", "乙", "9abc", AccountField::Database,
         "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"0\t3", "乙", fresh, AccountField::Code, "帐套编号不能包含控制字符！"},
        {"02", "乙\x01丙", fresh, AccountField::Name, "帐套名称不能包含控制字符！"},
        {"02", "乙", "Select", AccountField::Database, "数据库名称“Select”是SQL保留字，请换一个名称！"},
        {"02", "乙", "user", AccountField::Database, "数据库名称“user”是SQL保留字，请换一个名称！"},
        {"02", "乙", server->config().engine == Dialect::SQLite ? "master" : "template1",
         AccountField::Database, "已被系统使用"},
        {"02", "乙", "lanyi_rs_books_12345678", AccountField::Database, "已被系统使用"},
        {"02", "乙", a.toUpper(), AccountField::Database, a.toUpper() + "已经存在！请重新输入。"},
        {"01", "乙", fresh, AccountField::Code, "帐套编号“01”已经存在！"},
        {"02", "乙", spare, AccountField::Database, "数据库“" + spare + "”已经存在！"},
    };
    for (const Case& c : cases) {
        const auto p = sets->checkNew(c.code, c.name, c.db);
        ASSERT_TRUE(p) << c.db.toStdString();
        EXPECT_EQ(p->field, c.field) << c.message.toStdString();
        EXPECT_TRUE(p->message.contains(c.message)) << p->message.toStdString();
    }
    // With every field valid, checkNew returns nothing.
    EXPECT_FALSE(sets->checkNew("02", "乙", fresh));
    // A refused set leaves the existing database alone.
    EXPECT_THROW(sets->create("02", "乙", spare), Refusal);
    EXPECT_TRUE(server->admin().databaseExists(spare));
    EXPECT_EQ(sets->list().size(), 1);
}

TEST_P(AccountSetCatalog, CodesAndNamesAreStoredTrimmed) {
    const QString db = server->uniqueName("trim");
    // Code, name and database are trimmed at both ends, while the space inside the code stays.
    sets->create(" 0 3 ", " 丙公司 ", " " + db + " ");
    EXPECT_EQ(catalog->scalar("SELECT 帐套编号 FROM 岚驿帐套表").toString(), "0 3");
    ASSERT_TRUE(sets->find("0 3"));
    EXPECT_EQ(sets->find("0 3")->name, "丙公司");
    EXPECT_TRUE(server->admin().databaseExists(db));
    // A row stored untrimmed by an earlier version is found and deleted by what the list shows.
    catalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型) VALUES (' 0 4 ', '丁', 'd4', "
        "'进销存')");
    ASSERT_EQ(sets->list().size(), 2);
    EXPECT_EQ(sets->list().first().code, "0 4");
    sets->remove("0 4");
    sets->remove("0 3");
    EXPECT_TRUE(sets->list().isEmpty());
}

TEST_P(AccountSetCatalog, TwoCreatorsOfOneNameLeaveOneWorkingSet) {
    const QString db = server->uniqueName("race");
    int inner = 0;
    bool innerMade = false;
    // While this process builds, another makes a set of the same name.
    setFaultHook([&](const QString& step) {
        // Only the first "create-built" acts. At that point, a second AccountSets on its own
        // catalog connection creates a set with the same database name while the outer create is
        // mid-build.
        if (step != "create-built" || inner++ > 0) return;
        auto otherCatalog = server->admin().openCatalog();
        AccountSets other(server->admin(), *otherCatalog);
        try {
            other.create("02", "乙", db);
            innerMade = true;
        } catch (const std::exception&) {
        }
    });
    bool outerMade = true;
    try {
        sets->create("01", "甲", db);
    } catch (const std::exception&) {
        outerMade = false;
    }
    setFaultHook({});
    // Exactly one creator succeeds, and the catalog lists only its set. The database has a user
    // table holding 管理员.
    EXPECT_NE(innerMade, outerMade);
    const QList<AccountSetInfo> listed = sets->list();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].code, innerMade ? "02" : "01");
    EXPECT_EQ(server->admin().openDatabase(db)->scalar("SELECT 用户名 FROM 用户表").toString(), "管理员");
}

TEST_P(AccountSetCatalog, AnInterruptedCreateLeavesNothingThatBlocksARetry) {
    const QString db = server->uniqueName("again");
    auto retry = [&] { return runCliChild(server->config(), {"create-account-set", "01", "甲", db}); };
    // Killed while building: nothing carries the name.
    CliResult r = runCliChild(server->config(), {"create-account-set", "01", "甲", db}, "create-built");
    ASSERT_TRUE(r.killed) << r.err.toStdString();
    EXPECT_FALSE(server->admin().databaseExists(db));
    // The killed process's session lets go of its lock once the server notices.
    QElapsedTimer waited;
    waited.start();
    // On PostgreSQL, the test polls lockDatabaseWork for up to 60 seconds until the killed child's
    // lock is released. On other engines the loop does not run.
    while (server->config().engine == Dialect::PostgreSQL && !server->admin().lockDatabaseWork(db) &&
           waited.elapsed() < 60000) {
        QThread::msleep(20);
    }
    r = retry();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // Killed between the database and its row: the database stays unlisted
    // until drop-database removes it.
    const QString db2 = server->uniqueName("again2");
    // Killed at "create-published": the database exists without a catalog row, so a plain retry
    // exits with code 1 until drop-database removes it.
    r = runCliChild(server->config(), {"create-account-set", "02", "乙", db2}, "create-published");
    ASSERT_TRUE(r.killed);
    r = runCliChild(server->config(), {"create-account-set", "02", "乙", db2});
    EXPECT_EQ(r.code, 1);
    r = runCliChild(server->config(), {"drop-database", db2});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = runCliChild(server->config(), {"create-account-set", "02", "乙", db2});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(sets->list().size(), 2);
    // After all these runs, dataDir/tmp holds nothing.
    EXPECT_TRUE(QDir(server->config().dataDir + "/tmp").isEmpty());
}

TEST_P(AccountSetCatalog, DropDatabaseTakesOnlyWhatIsNoSetsAndOurs) {
    const QString listed = server->uniqueName("listed");
    sets->create("01", "甲", listed);
    const QString other = server->uniqueName("other");
    server->admin().createDatabase(other);
    server->admin().openDatabase(other)->exec("CREATE TABLE 别的表 (x INTEGER)");
    // pg selects the engine's own system database names in the cases below.
    const bool pg = server->config().engine == Dialect::PostgreSQL;
    struct Case {
        QString database, message;
    } cases[] = {
        {listed, "请先删除帐套"},
        {pg ? "postgres" : "master", "是系统数据库"},
        {pg ? server->config().catalogName : "lanyi_old_x_12345678", "是系统数据库"},
        {server->uniqueName("none"), "不存在"},
        {other, "不是帐套的数据库"},
    };
    // Every case must throw a Refusal whose message contains the expected text, so none of these
    // databases is dropped.
    for (const Case& c : cases) {
        try {
            sets->dropUnregisteredDatabase(c.database);
            ADD_FAILURE() << "dropped " << c.database.toStdString();
        } catch (const Refusal& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(server->admin().databaseExists(listed));
    EXPECT_TRUE(server->admin().databaseExists(other));
    // A deleted set's database, and an empty one, go.
    sets->remove("01");
    const QString empty = server->uniqueName("empty");
    server->admin().createDatabase(empty);
    for (const QString& db : {listed, empty}) {
        sets->dropUnregisteredDatabase(db);
        EXPECT_FALSE(server->admin().databaseExists(db));
    }
}

LANYI_INSTANTIATE_ENGINES(AccountSetCatalog);
