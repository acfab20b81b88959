/*
 * Checks the command-line front end. The Cli fixture runs commands in process through cli->run
 * once per engine, reads each CliRun's exit code, output and error text, and then inspects the
 * databases and catalog left behind. Exit code 0 means done, 1 a refusal or failure, and 2 a usage
 * error. CliProgram runs the built executable in a temporary data folder to check the same codes
 * from outside.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/accountsets.h"
#include "app/cli.h"
#include "data/numbering.h"
#include "data/schemaupgrade.h"
#include "data/script.h"
#include "data/seed.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

class Cli : public CliTest {
protected:
    CliRun run(const QStringList& args) { return cli->run(args); }
};

TEST_P(Cli, CreatesAWorkingAccountSetAndListsIt) {
    const QString dbName = server->uniqueName("books");
    // The arguments are number, name and database; account-sets lists each set as tab-separated
    // number, name and database.
    CliRun r = run({"create-account-set", "001", "岚驿公司2026", dbName});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = run({"account-sets"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("001\t岚驿公司2026\t" + dbName)) << r.out.toStdString();

    // The new set already has the administrator user and working numbering: the prefix, the date
    // as yyyyMMdd, then sequence 0001. Its catalog row has type 进销存 and is not the default.
    auto db = server->admin().openDatabase(dbName);
    EXPECT_EQ(db->scalar("SELECT 用户名 FROM 用户表").toString(), "管理员");
    EXPECT_EQ(Numbering(*db).NewBillNo("入库单", "YK", QDate(2026, 1, 2)), "YK202601020001");

    auto catalog = server->admin().openCatalog();
    auto row = catalog->row("SELECT 帐套类型, 默认帐套 FROM 岚驿帐套表 WHERE 帐套编号 = '001'");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), "进销存");
    EXPECT_EQ(row->value(1).toInt(), 0);
}

TEST_P(Cli, RefusalsLeaveNothingBehind) {
    const QString taken = server->uniqueName("taken");
    ASSERT_EQ(run({"create-account-set", "001", "甲", taken}).code, 0);

    // The refused cases are a number already used, database names with punctuation or Chinese
    // characters, a database name already taken, and an empty number; each must exit 1 with its
    // message.
    struct Case {
        QStringList args;
        QString message;
    } cases[] = {
        {{"create-account-set", "001", "乙", server->uniqueName("other")}, "已经存在"},
        {{"create-account-set", "002", "乙", "bad-name; drop"}, "数据库名称只能由字母"},
        {{"create-account-set", "002", "乙", "帐套库"}, "数据库名称只能由字母"},
        {{"create-account-set", "002", "乙", taken}, "已经存在"},
        {{"create-account-set", "", "乙", server->uniqueName("x")}, "帐套编号不能为空"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // The refused duplicate-number case creates no database, and the catalog keeps only the first
    // set.
    EXPECT_FALSE(server->admin().databaseExists(cases[0].args.at(3)));
    auto catalog = server->admin().openCatalog();
    EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 岚驿帐套表").toInt(), 1);
}

TEST_P(Cli, AFailingScriptRemovesTheDatabaseAndKeepsTheCatalog) {
    auto catalog = server->admin().openCheckedCatalog();
    AccountSets sets(server->admin(), *catalog);
    // The script's statements are separated by GO lines and the second is left incomplete, so
    // create throws DbError; the half-made database is removed and no set is listed.
    sets.setScript("CREATE TABLE 企业信息表 (ID {ID}, 公司名称 TEXT)\nGO\nCREATE TABLE broken (\nGO\n");
    const QString name = server->uniqueName("broken");
    EXPECT_THROW(sets.create("009", "坏帐套", name), DbError);
    EXPECT_FALSE(server->admin().databaseExists(name));
    EXPECT_TRUE(sets.list().isEmpty());
}

TEST_P(Cli, AnAccountSetOfThePreviousReleaseIsUpgradedWhenTheBooksAreOpened) {
    // Made by the release before schema versions: its own script, no version row.
    QFile old(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/fixtures/account-v0.sql"));
    // Builds a set as the release before schema versions did: its own script plus seed rows, no
    // version row, and a catalog entry written by hand.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QString name = server->uniqueName("older");
    server->admin().createDatabase(name);
    {
        auto db = server->admin().openDatabase(name);
        runScript(*db, QString::fromUtf8(old.readAll()));
        insertSeedRows(*db, QString());
    }
    auto catalog = server->admin().openCheckedCatalog();
    catalog->exec(
        "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES ('07', '旧帐套', "
        "?, '进销存', 1)",
        {name});

    // A wrong LANYI_PASSWORD is refused with exit 1. With the variable empty, upgrading that
    // database reports an upgrade from version 0 and stores the current version.
    qputenv("LANYI_PASSWORD", "wrong");
    CliRun r = run({"upgrade"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("密码不正确")) << r.err.toStdString();
    qputenv("LANYI_PASSWORD", "");
    r = run({"upgrade", "--database", name});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("从版本 0 升级到版本")) << r.err.toStdString();
    auto db = server->admin().openDatabase(name);
    EXPECT_EQ(storedSchemaVersion(*db), currentSchemaVersion(SchemaKind::Account));

    // A set made by a newer release is refused and left as it is.
    recordSchemaVersion(*db, currentSchemaVersion(SchemaKind::Account) + 1);
    // A stored version one above the current one is refused with exit 1, as is an unknown database
    // name. The variable is unset afterwards because the environment is shared by every test in
    // the process.
    r = run({"upgrade", "--database", name});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("请先升级程序")) << r.err.toStdString();
    EXPECT_EQ(run({"upgrade", "--database", "nosuchset"}).code, 1);
    qunsetenv("LANYI_PASSWORD");
}

TEST_P(Cli, UsageErrorsExitWithTwo) {
    EXPECT_EQ(run({"no-such-command"}).code, 2);
    EXPECT_EQ(run({"create-account-set", "001"}).code, 2);
    EXPECT_EQ(run({}).code, 2);
}

LANYI_INSTANTIATE_ENGINES(Cli);

TEST(CliProgram, ExitCodesOfTheRealProgram) {
    QTemporaryDir dir;
    // Each run gets --data-dir with the temporary folder ahead of its own arguments and has up to
    // 60 seconds to finish; the result pairs the exit code with the decoded error text.
    auto exec = [&](const QStringList& args) {
        QProcess p;
        p.start(LANYI_CLI_PATH, QStringList{"--data-dir", dir.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    EXPECT_EQ(exec({"init"}).first, 0);
    EXPECT_EQ(exec({"create-account-set", "01", "甲", "books01"}).first, 0);
    const auto again = exec({"create-account-set", "01", "甲", "books02"});
    EXPECT_EQ(again.first, 1);
    EXPECT_TRUE(again.second.contains("已经存在")) << again.second.toStdString();
    EXPECT_EQ(exec({"--engine", "oracle", "init"}).first, 2);
    // Only the accepted set leaves a books01.db file; the refused books02 leaves none.
    EXPECT_TRUE(QFile::exists(dir.filePath("books01.db")));
    EXPECT_FALSE(QFile::exists(dir.filePath("books02.db")));
}

TEST_P(Cli, ImportsMasterDataAllOrNothingAsAProgramUserWithTheRight) {
    const QString dbName = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "001", "甲", dbName}).code, 0);
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString bad = write("bad.csv", "单位代码,单位名称,客户\nK1,客户甲,是\nK2,,是\nK3,客户丙,也许\n");
    CliRun r = run({"--database", dbName, "import", "partners", bad});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("第3行 单位名称：请输入单位名称")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("第4行 客户：“也许”应为“是”或“否”")) << r.err.toStdString();
    auto db = server->admin().openDatabase(dbName);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 往来单位表").toInt(), 1);

    const QString good = write("good.csv", "单位代码,单位名称,客户\nK1,客户甲,是\n");
    // An unknown import kind and an unknown encoding are usage errors. The good file adds one row,
    // which is logged under the administrator when no --as is given.
    EXPECT_EQ(run({"--database", dbName, "import", "things", good}).code, 2);
    EXPECT_EQ(run({"--database", dbName, "--encoding", "latin9", "import", "partners", good}).code, 2);
    r = run({"--database", dbName, "import", "partners", good});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("新增1条")) << r.out.toStdString();
    EXPECT_EQ(db->scalar("SELECT 单位名称 FROM 往来单位表 WHERE 单位代码 = 'K1'").toString(), "客户甲");
    EXPECT_EQ(db->scalar("SELECT 用户 FROM 系统日志 WHERE 模块 = '往来单位'").toString(), "管理员");

    // A user without the partner right is refused.
    db->exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('002', '库管', 2)");
    // The new role has no rights rows, and 李四 copies the administrator's password hash, so the
    // refusal comes from the missing right.
    const qint64 role = db->scalar("SELECT ID FROM 角色表 WHERE 角色代码 = '002'").toLongLong();
    db->exec(
        "INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) SELECT '李四', 密码, ?, 2 FROM 用户表 WHERE 用户名 "
        "= '管理员'",
        {role});
    r = run({"--database", dbName, "--as", "李四", "import", "partners", good});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("无此项目操作权限")) << r.err.toStdString();
}
