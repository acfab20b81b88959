// The catalog commands of lanyi-cli and who they act as: they use the
// database's own credentials, so a program user named with --as is refused
// rather than silently ignored; and a deleted account set is listed again.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/cli.h"
#include "data/schemaupgrade.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class CatalogCli : public CliTest {
protected:
    CliRun run(const QStringList& args) { return cli->run(args); }
};

// Even a user that does not exist, with no password: refused as a usage
// error that says why, and nothing is done.
TEST_P(CatalogCli, CatalogCommandsRefuseAProgramUser) {
    QTemporaryDir dir;
    const QString db = server->uniqueName("books"), other = server->uniqueName("other");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    ASSERT_EQ(run({"backup", db, dir.filePath("b")}).code, 0);
    const QString file = dir.filePath("b.QZB");
    const QStringList cases[] = {
        {"create-account-set", "02", "乙", other},
        {"delete-account-set", "01"},
        {"register-account-set", "03", "丙", db},
        {"set-default", "01"},
        {"drop-database", other},
        {"backup", db, dir.filePath("b")},
        {"restore", db, file},
        {"list-backups"},
        {"account-sets"},
        {"init"},
    };
    for (const QStringList& args : cases) {
        const CliRun r = run(QStringList{"--as", "没有这个人"} + args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << ": " << r.text().toStdString();
        EXPECT_TRUE(r.err.contains("--as") && r.err.contains(QStringLiteral("数据库自身的凭据")))
            << r.err.toStdString();
    }
    EXPECT_FALSE(server->admin().databaseExists(other));
    EXPECT_TRUE(run({"account-sets"}).out.contains("01\t甲\t" + db));
    EXPECT_EQ(run({"list-backups"}).out.split('\n', Qt::SkipEmptyParts).size(), 1);
    // The commands on the books still take --as.
    EXPECT_EQ(run({"--database", db, "--as", "没有这个人", "check"}).code, 1);
}

TEST_P(CatalogCli, ADeletedSetIsListedAgainAndOnlyAnAccountSetOfAKnownVersion) {
    const QString db = server->uniqueName("books"), listed = server->uniqueName("listed");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    ASSERT_EQ(run({"create-account-set", "02", "乙", listed}).code, 0);
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '甲公司'");
    ASSERT_EQ(run({"delete-account-set", "01"}).code, 0);

    // A database that is not an account set, and one made by a newer release.
    const QString stranger = server->uniqueName("stranger"), newer = server->uniqueName("newer");
    server->admin().createDatabase(stranger);
    server->admin().openDatabase(stranger)->exec("CREATE TABLE 别的表 (ID INTEGER)");
    ASSERT_EQ(run({"create-account-set", "09", "新", newer}).code, 0);
    ASSERT_EQ(run({"delete-account-set", "09"}).code, 0);
    const int current = currentSchemaVersion(SchemaKind::Account);
    server->admin().openDatabase(newer)->exec("UPDATE 数据库版本 SET 版本 = ?", {current + 1});

    struct Case {
        QStringList args;
        QString refusal;
    } cases[] = {
        {{"03", "丙", listed}, listed + QStringLiteral("已经存在！请重新输入。")},
        {{"02", "丙", db}, QStringLiteral("帐套编号“02”已经存在！")},
        {{"03", "丙", server->uniqueName("missing")}, QStringLiteral("不存在！")},
        {{"03", "丙", "1bad"}, QStringLiteral("数据库名称只能由字母、数字和下划线组成，并以字母开头！")},
        {{"", "丙", db}, QStringLiteral("帐套编号不能为空！")},
        {{"03", "丙", stranger}, QStringLiteral("不是帐套的数据库，不能登记！")},
        {{"03", "丙", newer}, QStringLiteral("比本程序支持的版本(%1)新").arg(current)},
    };
    for (const Case& c : cases) {
        const CliRun r = run(QStringList{"register-account-set"} + c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString() << ": " << r.text().toStdString();
        EXPECT_TRUE(r.err.contains(c.refusal)) << r.err.toStdString() << " / " << c.refusal.toStdString();
    }
    EXPECT_EQ(run({"account-sets"}).out.split('\n', Qt::SkipEmptyParts).size(), 1);

    CliRun r = run({"register-account-set", " 01 ", "甲", db});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(run({"account-sets"}).out.contains("01\t甲\t" + db));
    // Its books open again, as the program user, with what they held.
    r = run({"--database", db, "check"});
    EXPECT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(server->admin().openDatabase(db)->scalar("SELECT 公司名称 FROM 企业信息表").toString(),
              QStringLiteral("甲公司"));
    EXPECT_EQ(run({"register-account-set", "04", "丁", db}).code, 1);
}

// An older set listed again is upgraded when it is opened, as any other.
TEST_P(CatalogCli, AnOlderSetListedAgainIsUpgradedWhenOpened) {
    const QString db = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    ASSERT_EQ(run({"delete-account-set", "01"}).code, 0);
    const int current = currentSchemaVersion(SchemaKind::Account);
    ASSERT_GT(current, 1);
    // The last step's data part is safe to run again on current tables.
    server->admin().openDatabase(db)->exec("UPDATE 数据库版本 SET 版本 = ?", {current - 1});
    CliRun r = run({"register-account-set", "01", "甲", db});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("帐套数据库版本 %1，打开时升级到 %2").arg(current - 1).arg(current)))
        << r.out.toStdString();
    r = run({"--database", db, "upgrade"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(storedSchemaVersion(*server->admin().openDatabase(db)), current);
}

LANYI_INSTANTIATE_ENGINES(CatalogCli);

}  // namespace
