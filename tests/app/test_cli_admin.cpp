#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/cli.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class AdminCli : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
    }
    struct Run {
        int code;
        QString out, err;
    };
    Run run(const QStringList& args) {
        const ServerConfig c = server->config();
        QStringList base{"lanyi-cli"};
        if (c.engine == Dialect::SQLite) {
            base << "--data-dir" << c.dataDir;
        } else {
            qputenv("PGPASSWORD", c.password.toUtf8());
            base << "--engine" << "postgres" << "--host" << c.host << "--port" << QString::number(c.port) << "--user"
                 << c.user << "--catalog" << c.catalogName;
        }
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = runCli(base + args, o, e);
        o.flush();
        e.flush();
        return {code, out, err};
    }
    QString company(const QString& db) {
        return server->admin().openDatabase(db)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
    }
    std::unique_ptr<TestServer> server;
};

TEST_P(AdminCli, AccountSetsAreDeletedAndMadeDefault) {
    const QString a = server->uniqueName("a"), b = server->uniqueName("b");
    ASSERT_EQ(run({"create-account-set", "01", "甲", a}).code, 0);
    ASSERT_EQ(run({"create-account-set", "02", "乙", b}).code, 0);
    Run r = run({"set-default", "02"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(run({"account-sets"}).out.startsWith("02\t乙\t" + b + "\t默认"));
    r = run({"set-default", "02"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("乙已是默认帐套！"));
    ASSERT_EQ(run({"delete-account-set", "01"}).code, 0);
    EXPECT_FALSE(run({"account-sets"}).out.contains(a));
    EXPECT_TRUE(server->admin().databaseExists(a));
    EXPECT_EQ(run({"delete-account-set", "01"}).code, 1);
}

TEST_P(AdminCli, NightlyBackupsAndARestoreOfTheChosenOne) {
    QTemporaryDir dir;
    const QString db = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周一'");
    Run r = run({"backup", db, dir.filePath("nightly"), "--remark", "周一备份", "--password", "pw"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周二'");
    ASSERT_EQ(run({"backup", db, dir.filePath("nightly")}).code, 0);
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周三'");

    r = run({"list-backups", db});
    ASSERT_EQ(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(dir.filePath("nightly.QZB")));
    EXPECT_TRUE(lines[0].contains("周一备份"));
    EXPECT_TRUE(lines[0].endsWith("有还原密码"));
    EXPECT_FALSE(lines[0].contains("pw"));
    const QString firstId = lines[0].section('\t', 0, 0);

    r = run({"restore", db, dir.filePath("nightly.QZB"), "--id", firstId});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("还原密码不正确！"));
    EXPECT_EQ(company(db), "周三");
    ASSERT_EQ(run({"restore", db, dir.filePath("nightly.QZB"), "--id", firstId, "--password", "pw"}).code, 0);
    EXPECT_EQ(company(db), "周一");
    ASSERT_EQ(run({"restore", db, dir.filePath("nightly.QZB")}).code, 0);  // the newest
    EXPECT_EQ(company(db), "周二");
    EXPECT_EQ(run({"restore", db, dir.filePath("nightly.QZB"), "--id", "x"}).code, 1);
}

LANYI_INSTANTIATE_ENGINES(AdminCli);
