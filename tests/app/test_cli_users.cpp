/*
 * Exercises lanyi-cli's user, role, rights, parameter and log commands on books "01", mostly
 * in-process through cli->onBooks and once as a separate process for the password read from
 * standard input. Logins are driven by environment variables: LANYI_PASSWORD is the password a
 * command logs in with, and LANYI_NEW_PASSWORD is the password user add assigns. SetUp sets them
 * for the administrator, tests switch them around --as calls and back, and TearDown unsets both so
 * no value leaks into later tests.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "app/cli.h"
#include "data/session.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class UsersCli : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        // An ASSERT in SetUp ends the test when the books cannot be made.
        ASSERT_TRUE(cli->makeBooks("01", "甲"));
        books = cli->books;
        // An empty LANYI_PASSWORD logs in without --as. Unsetting LANYI_NEW_PASSWORD keeps a stale
        // value from reaching user add.
        qputenv("LANYI_PASSWORD", "");
        qunsetenv("LANYI_NEW_PASSWORD");
    }
    void TearDown() override {
        qunsetenv("LANYI_PASSWORD");
        qunsetenv("LANYI_NEW_PASSWORD");
    }
    // CliRun carries the exit code and the captured out and err text.
    CliRun onBooks(const QStringList& args) { return cli->onBooks(args); }
    QString books;
};

TEST_P(UsersCli, AnAdministratorManagesUsersRolesRightsParametersAndTheLog) {
    CliRun r = onBooks({"role", "add", "仓管", "02"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Granting the 库房管理 category ticks its modules, which is why the rights list starts with 入库单
    // ticked.
    ASSERT_EQ(onBooks({"role", "grant", "仓管", "库房管理"}).code, 0);
    qputenv("LANYI_NEW_PASSWORD", "wang");
    r = onBooks({"user", "add", "小王", "仓管"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    qunsetenv("LANYI_NEW_PASSWORD");
    r = onBooks({"user", "list"});
    EXPECT_TRUE(r.out.contains("\t小王\t仓管\n")) << r.out.toStdString();
    r = onBooks({"role", "rights", "仓管", "库房管理"});
    EXPECT_TRUE(r.out.startsWith("入库单\t√\n")) << r.out.toStdString();

    // 小王 has stock rights only.
    qputenv("LANYI_PASSWORD", "wang");
    // 小王 logs in with his own password but his role lacks the user-setting right, so the command
    // exits with 1.
    r = onBooks({"--as", "小王", "user", "list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("无此项目操作权限！"));
    EXPECT_EQ(onBooks({"--as", "小王", "params", "set", "允许负库存", "0"}).code, 1);
    // Nor does he read the stock valuation, a report of its own right.
    r = onBooks({"--as", "小王", "stock"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("无此项目操作权限！")) << r.err.toStdString();
    // Back to the administrator's empty password for the cases below.
    qputenv("LANYI_PASSWORD", "");

    // The order matters: deleting 仓管 is refused while 小王 still holds it, and succeeds at the end
    // once he is deleted. Names longer than 255 characters are refused with their length. 小数点位数
    // accepts 0 to 8, so 9 is refused and 4 is kept.
    const struct {
        QStringList args;
        int code;
        const char* err;
    } cases[] = {
        {{"role", "delete", "仓管"}, 1, "记录已被引用,不能被删除!"},
        {{"role", "delete", "系统管理员"}, 1, "系统内置角色，不能删除！"},
        {{"role", "grant", "系统管理员", "入库单"}, 1, "系统管理员角色，拥有所有权限！"},
        {{"user", "delete", "管理员"}, 1, "管理员是系统内置帐号，不能删除！"},
        {{"user", "role", "小王", "没有的角色"}, 1, "无此角色代码或名称！"},
        {{"params", "set", "小数点位数", "9"}, 1, "小数点位数只能是0到8位！"},
        {{"role", "add", QString(256, u'角'), "03"}, 1, "角色名称太长：最多255个字符，现有256个！"},
        {{"user", "add", QString(300, u'王'), "仓管"}, 1, "用户名太长：最多255个字符，现有300个！"},
        {{"params", "set", "小数点位数", "4"}, 0, ""},
        {{"params", "set", "允许负库存", "0"}, 0, ""},
        {{"params", "set", "小票头", "欢迎; 'O''Neil'\\n第二行"}, 0, ""},
    };
    for (const auto& c : cases) {
        r = onBooks(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
    }
    r = onBooks({"params", "show"});
    // The backslash-n typed on the command line is stored as a real newline and shown escaped
    // again, while quotes and semicolons pass through unchanged.
    for (const char* line : {"允许负库存=0\n", "小数点位数=4\n", "小票头=欢迎; 'O''Neil'\\n第二行\n"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(line))) << line << r.out.toStdString();
    auto db = server->admin().openDatabase(books);
    EXPECT_EQ(db->scalar("SELECT 小票头 FROM 参数表").toString(), "欢迎; 'O''Neil'\n第二行");

    // After a clear, the log holds only the clear itself, made by 管理员.
    ASSERT_EQ(onBooks({"log", "clear"}).code, 0);
    r = onBooks({"log", "list"});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.out.toStdString();
    EXPECT_TRUE(lines[0].endsWith("\t系统日志\t清除\t管理员"));

    ASSERT_EQ(onBooks({"user", "delete", "小王"}).code, 0);
    ASSERT_EQ(onBooks({"role", "delete", "仓管"}).code, 0);
    // Deleting the role also removed its grants from 权限表.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 权限表").toInt(), 0);
}

TEST_P(UsersCli, ANewPasswordComesFromStandardInputNeverFromTheCommandLine) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANYI_PASSWORD", "");
    env.remove("LANYI_NEW_PASSWORD");
    // A PostgreSQL server also needs its password in the child's environment.
    if (GetParam() == Dialect::PostgreSQL) env.insert("PGPASSWORD", server->config().password);
    p.setProcessEnvironment(env);
    // The server's options, without the program's name that leads them.
    p.start(LANYI_CLI_PATH, cliServerArgs(server->config()).mid(1) +
                                QStringList{"--database", books, "user", "passwd", "管理员"});
    ASSERT_TRUE(p.waitForStarted());
    // The password contains a space and arrives on standard input. Closing the channel ends that
    // input.
    p.write("新 密码\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    auto db = server->admin().openDatabase(books);
    EXPECT_TRUE(checkUserPassword(*db, 1, "新 密码"));
    // The stored value does not contain the typed text.
    EXPECT_FALSE(db->scalar("SELECT 密码 FROM 用户表 WHERE ID = 1").toString().contains("密码"));
}

LANYI_INSTANTIATE_ENGINES(UsersCli);

}  // namespace
