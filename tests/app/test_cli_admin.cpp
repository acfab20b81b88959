/*
 * Runs the command-line tool against each database engine. It creates account sets, makes one the
 * default and deletes one, then takes backups with remarks and restore passwords, lists them, and
 * restores by ID or the newest. It also covers usage errors, a mistyped catalog, and passwords
 * read from standard input. The tests expect exit code 0 on success, 1 when an operation is
 * refused, and 2 for usage errors. The company name in 企业信息表 is changed between backups and serves
 * as the marker of which backup a restore brought back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/cli.h"
#include "support/cliargs.h"
#include "support/clichild.h"

using namespace lanyi;
using namespace lanyi::test;

class AdminCli : public CliTest {
protected:
    // Runs in-process; tests that need standard input or a working directory use runCliChild
    // instead.
    CliRun run(const QStringList& args) { return cli->run(args); }
    // Opens a fresh connection each time, so the name read reflects any restore just done.
    QString company(const QString& db) {
        return server->admin().openDatabase(db)->scalar("SELECT 公司名称 FROM 企业信息表").toString();
    }
};

TEST_P(AdminCli, AccountSetsAreDeletedAndMadeDefault) {
    const QString a = server->uniqueName("a"), b = server->uniqueName("b");
    ASSERT_EQ(run({"create-account-set", "01", "甲", a}).code, 0);
    ASSERT_EQ(run({"create-account-set", "02", "乙", b}).code, 0);
    CliRun r = run({"set-default", "02"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Set 02's line must come first in the output, with fields separated by tabs and ending in 默认.
    EXPECT_TRUE(run({"account-sets"}).out.startsWith("02\t乙\t" + b + "\t默认"));
    r = run({"set-default", "02"});
    // Making the current default the default again is refused with code 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("乙已是默认帐套！"));
    ASSERT_EQ(run({"delete-account-set", "01"}).code, 0);
    EXPECT_FALSE(run({"account-sets"}).out.contains(a));
    // Deleting an account set removes it from the list but leaves its database in place.
    EXPECT_TRUE(server->admin().databaseExists(a));
    EXPECT_EQ(run({"delete-account-set", "01"}).code, 1);
}

TEST_P(AdminCli, NightlyBackupsAndARestoreOfTheChosenOne) {
    QTemporaryDir dir;
    const QString db = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周一'");
    // Only the variable's name goes on the command line, through --password-env.
    qputenv("LANYI_TEST_RESTORE_PW", "pw");
    CliRun r = run({"backup", db, dir.filePath("nightly"), "--remark", "周一备份", "--password-env",
                    "LANYI_TEST_RESTORE_PW"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周二'");
    // Same base name with no remark or password, so both backups land in nightly.QZB.
    ASSERT_EQ(run({"backup", db, dir.filePath("nightly")}).code, 0);
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '周三'");

    r = run({"list-backups", db});
    ASSERT_EQ(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Two entries; the first line is the Monday backup, with its remark and the password marker.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(dir.filePath("nightly.QZB")));
    EXPECT_TRUE(lines[0].contains("周一备份"));
    EXPECT_TRUE(lines[0].endsWith("有还原密码"));
    EXPECT_FALSE(lines[0].contains("pw"));
    // The first tab-separated field is the backup ID.
    const QString firstId = lines[0].section('\t', 0, 0);

    r = run({"restore", db, dir.filePath("nightly.QZB"), "--id", firstId});
    // A protected backup without a password is refused, and the data stays at the 周三 state.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("请输入还原密码"));
    EXPECT_EQ(company(db), "周三");
    r = run({"restore", db, dir.filePath("nightly.QZB"), "--id", firstId, "--password-env",
             "LANYI_TEST_RESTORE_PW"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("恢复 " + db + " 的备份（备份号 " + firstId + "，")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("周一备份"));
    EXPECT_EQ(company(db), "周一");
    // With no --id the newest backup is restored, which is the 周二 one.
    ASSERT_EQ(run({"restore", db, dir.filePath("nightly")}).code, 0);  // the newest, ".QZB" left out
    EXPECT_EQ(company(db), "周二");
    qunsetenv("LANYI_TEST_RESTORE_PW");
}

TEST_P(AdminCli, UsageErrorsExitWithTwo) {
    QTemporaryDir dir;
    const QString db = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    ASSERT_EQ(run({"backup", db, dir.filePath("u")}).code, 0);
    const QString file = dir.filePath("u.QZB");
    // Ports out of range, IDs that are non-numeric, zero or negative, a password on the command
    // line, two password sources at once, and an unknown command.
    const QStringList cases[] = {
        {"--port", "99999", "account-sets"},
        {"--port", "0", "account-sets"},
        {"restore", db, file, "--id", "1x"},
        {"restore", db, file, "--id", "0"},
        {"restore", db, file, "--id", "-1"},
        {"backup", db, file, "--password", "pw"},  // never on the command line
        {"restore", db, file, "--password-env", "X", "--password-stdin"},
        {"drop-database"},
    };
    for (const QStringList& args : cases) {
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST_P(AdminCli, AMistypedCatalogIsRefusedNotMade) {
    QStringList args{"lanyi-cli"};
    const ServerConfig c = server->config();
    // For SQLite the mistyped name is a path under the data directory; for a server engine it is
    // the catalog name with a suffix.
    const QString missing = c.engine == Dialect::SQLite ? c.dataDir + "/typo" : c.catalogName + "_typo";
    if (c.engine == Dialect::SQLite) {
        args << "--data-dir" << missing;
    } else {
        args << "--engine"
             << "postgres"
             << "--host" << c.host << "--port" << QString::number(c.port) << "--user" << c.user << "--catalog"
             << missing;
    }
    for (const QStringList& command :
         {QStringList{"account-sets"}, QStringList{"create-account-set", "01", "甲", "x1"}}) {
        QString out, err;
        QTextStream o(&out), e(&err);
        // Calls runCli with a full argument list including the program name, so the catalog
        // options go through the tool's own parsing.
        EXPECT_EQ(runCli(args + command, o, e), 1);
        e.flush();
        EXPECT_TRUE(err.contains("不存在")) << err.toStdString();
    }
    // Refusing is not enough: the catalog must also not have been created.
    if (c.engine == Dialect::SQLite) {
        EXPECT_FALSE(QFile::exists(missing));
    } else {
        EXPECT_FALSE(server->admin().databaseExists(missing));
    }
}

TEST_P(AdminCli, PasswordsFromStandardInputAndPathsAsTyped) {
    QTemporaryDir dir;
    const QString db = server->uniqueName("books");
    ASSERT_EQ(run({"create-account-set", "01", "甲", db}).code, 0);
    // A relative name with "%1" in it, from the folder the command runs in.
    CliResult r =
        runCliChild(server->config(), {"backup", db, "a%1b", "--password-stdin"}, {}, "s3cret\n", dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString file = dir.filePath("a%1b.QZB");
    EXPECT_TRUE(r.out.contains("到 " + file + "（备份号")) << r.out.toStdString();
    EXPECT_TRUE(run({"list-backups"}).out.contains("\t" + file + "\t"));
    server->admin().openDatabase(db)->exec("UPDATE 企业信息表 SET 公司名称 = '改过'");
    r = runCliChild(server->config(), {"restore", db, "a%1b", "--password-stdin"}, {}, "wrong\n", dir.path());
    EXPECT_EQ(r.code, 1);
    // The wrong password from standard input is refused with code 1.
    EXPECT_TRUE(r.err.contains("还原密码不正确！"));
    r = runCliChild(server->config(), {"restore", db, "a%1b", "--password-stdin"}, {}, "s3cret\n",
                    dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The restore brings back the company name that was present when the backup was taken.
    EXPECT_EQ(company(db), "岚驿公司");
    // The file's own list, whatever the catalog knows.
    r = runCliChild(server->config(), {"backup-entries", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("1\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.trimmed().endsWith("有还原密码"));
}

// Runs each AdminCli test once per configured database engine.
LANYI_INSTANTIATE_ENGINES(AdminCli);
