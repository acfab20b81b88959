#include <gtest/gtest.h>

#include "app/accountsets.h"
#include "data/refusal.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class AccountSetCatalog : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        catalog = server->admin().openCheckedCatalog();
        sets = std::make_unique<AccountSets>(server->admin(), *catalog);
    }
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
    catalog->exec("INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES ('99', '财务', 'fin', '财务', 1)");

    sets->setDefault(a);
    EXPECT_EQ(defaults(a), 1);
    EXPECT_EQ(defaults(b), 0);
    EXPECT_EQ(defaults("fin"), 0);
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

    EXPECT_THROW(sets->rename("01", "02", "甲公司"), Refusal);  // code taken
    sets->rename("01", "03", "甲公司二部");
    ASSERT_TRUE(sets->find("03"));
    EXPECT_EQ(sets->find("03")->name, "甲公司二部");
    EXPECT_EQ(sets->find("03")->database, a);
    EXPECT_FALSE(sets->find("01"));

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
    struct Case {
        QString code, name, db;
        AccountField field;
        QString message;
    } cases[] = {
        {"", "", "", AccountField::Code, "帐套编号不能为空！"},
        {"02", " ", "", AccountField::Name, "帐套名称不能为空！"},
        {"02", "乙", "", AccountField::Database, "数据库名称不能为空！"},
        {"02", "乙", "x-1;drop", AccountField::Database, "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"02", "乙", "9abc", AccountField::Database, "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"02", "乙", a.toUpper(), AccountField::Database, a.toUpper() + "已经存在！请重新输入。"},
        {"01", "乙", fresh, AccountField::Code, "帐套编号“01”已经存在！"},
        {"02", "乙", spare, AccountField::Database, "数据库“" + spare + "”已经存在！"},
    };
    for (const Case& c : cases) {
        const auto p = sets->checkNew(c.code, c.name, c.db);
        ASSERT_TRUE(p) << c.db.toStdString();
        EXPECT_EQ(p->field, c.field) << c.message.toStdString();
        EXPECT_EQ(p->message, c.message);
    }
    EXPECT_FALSE(sets->checkNew("02", "乙", fresh));
    // A refused set leaves the existing database alone.
    EXPECT_THROW(sets->create("02", "乙", spare), Refusal);
    EXPECT_TRUE(server->admin().databaseExists(spare));
    EXPECT_EQ(sets->list().size(), 1);
}

LANYI_INSTANTIATE_ENGINES(AccountSetCatalog);
