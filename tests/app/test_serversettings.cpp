/*
 * Tests reading and writing the server settings file, the PostgreSQL password file and the server
 * list under a temporary home, each test with its own. Tests also cover how a choice becomes a
 * connection config, and connectServer against each engine. A successful connection completes the
 * catalog and writes the settings. A failure leaves no settings file, no password file and no
 * catalog behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "app/serversettings.h"
#include "choice.h"
#include "support/testdb.h"
#include "temphome.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {
// A file that cannot be opened reads as empty, so "contains" checks on a missing file are false.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(ServerSettings, FirstStartOffersTheEmbeddedEngineAndConnectsWithoutAnyChange) {
    TempHome home;
    // With no settings file, the embedded engine in the home's data folder is the default.
    const ServerSettings s = loadServerSettings();
    EXPECT_EQ(s.engine, Dialect::SQLite);
    EXPECT_EQ(s.name, home.dataDir());

    ServerChoice ch;
    ch.engine = s.engine;
    ch.name = s.name;
    // Connecting creates master.db, leaves no catalog table missing and writes the settings file.
    ServerConnection c = connectServer(ch);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_EQ(c.serverName, home.dataDir());
    EXPECT_TRUE(QFile::exists(home.dataDir() + "/master.db"));
    EXPECT_TRUE(c.admin->missingCatalogTables(*c.catalog).isEmpty());
    EXPECT_EQ(serverSettingsPath(), home.settingsFile());
    ASSERT_TRUE(QFile::exists(home.settingsFile()));
    const ServerSettings again = loadServerSettings();
    EXPECT_EQ(again.engine, Dialect::SQLite);
    EXPECT_EQ(again.name, home.dataDir());
}

TEST(ServerSettings, TheFileNeverHoldsAPasswordAndForgetsTheUserWhenNotSaved) {
    TempHome home;
    // A file of an older installation with a password in the clear.
    {
        QDir().mkpath(home.path() + "/config/lanyi");
        QFile f(home.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Engine=postgres with the password in the clear, as an older file held it.
        f.write("[SQLServer]\nName=db1\nUserID=sa\nPassWord=old-secret\nFlag=1\nLoginType=2\nEngine=postgres\n");
    }
    ServerSettings s = loadServerSettings();
    EXPECT_EQ(s.engine, Dialect::PostgreSQL);
    EXPECT_EQ(s.user, "sa");
    EXPECT_TRUE(s.password.isEmpty());  // never taken from the file

    s.name = "db.example";
    s.port = 6543;
    s.user = "clerk";
    s.password = "s3cret";
    s.savePassword = true;
    // Saving rewrites the whole file, so the old PassWord key and its value are gone along with
    // the new password.
    ASSERT_TRUE(saveServerSettings(s));
    const QString text = readAll(home.settingsFile());
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_FALSE(text.contains("old-secret"));
    EXPECT_FALSE(text.contains("PassWord"));
    ServerSettings back = loadServerSettings();
    EXPECT_EQ(back.name, "db.example");
    EXPECT_EQ(back.port, 6543);
    EXPECT_EQ(back.user, "clerk");
    EXPECT_TRUE(back.savePassword);

    // Without savePassword the user name is not kept in the file either.
    s.savePassword = false;
    ASSERT_TRUE(saveServerSettings(s));
    back = loadServerSettings();
    EXPECT_TRUE(back.user.isEmpty());
    EXPECT_FALSE(readAll(home.settingsFile()).contains("clerk"));
}

TEST(ServerSettings, PasswordFileEntriesAreEscapedReplacedAndPrivate) {
    TempHome home;
    {
        QFile f(home.pgpass());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A line for another server that every store and forget must leave as it is.
        f.write("other:5432:*:someone:keep-me\n");
    }
    // A colon in the user is written escaped, so the user "cl:erk" is stored as "cl\:erk" and the
    // fields still split correctly. The backslash in the password reads back unchanged.
    ASSERT_TRUE(storePgpass("db.example", 5432, "cl:erk", "pa:ss\\word"));
    EXPECT_EQ(readPgpass("db.example", 5432, "cl:erk"), "pa:ss\\word");
    EXPECT_TRUE(readPgpass("db.example", 5433, "cl:erk").isEmpty());
    // The password file must grant no read or write to group or others.
    EXPECT_EQ(QFile(home.pgpass()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // Storing the same host, port and user again replaces the line instead of adding a second one.
    ASSERT_TRUE(storePgpass("db.example", 5432, "cl:erk", "new"));
    const QString text = readAll(home.pgpass());
    EXPECT_EQ(text.count("db.example"), 1);
    EXPECT_TRUE(text.contains("db.example:5432:*:cl\\:erk:new"));
    EXPECT_TRUE(text.contains("other:5432:*:someone:keep-me"));

    ASSERT_TRUE(forgetPgpass("db.example", 5432, "cl:erk"));
    EXPECT_FALSE(readAll(home.pgpass()).contains("db.example"));
    EXPECT_TRUE(readAll(home.pgpass()).contains("keep-me"));
}

TEST(ServerSettings, ServerListShowsTheDataFolderAndLocalPostgresSockets) {
    TempHome home;
    QTemporaryDir sockets;
    // Empty files named like PostgreSQL sockets. The ".lock" file must not become a second server,
    // so the list holds the data folder and port 5433 only.
    QFile(sockets.filePath(".s.PGSQL.5433")).open(QIODevice::WriteOnly);
    QFile(sockets.filePath(".s.PGSQL.5433.lock")).open(QIODevice::WriteOnly);
    const QList<ServerEntry> list = listServers({sockets.path()});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].engine, Dialect::SQLite);
    EXPECT_EQ(list[0].name, home.dataDir());
    EXPECT_EQ(list[1].engine, Dialect::PostgreSQL);
    EXPECT_EQ(list[1].port, 5433);
}

TEST(ServerSettings, BlankNamesAndTheOperatingSystemLoginKeepTheChosenHost) {
    TempHome home;
    ServerChoice ch;
    ch.engine = Dialect::PostgreSQL;
    ch.name = "  ";
    // A name of blanks falls back to 127.0.0.1.
    EXPECT_EQ(configFor(ch).host, "127.0.0.1");
    ch.name = "db.example";
    // Login type 1 drops the typed user and password but keeps the host.
    ch.loginType = 1;
    ch.user = "typed";
    ch.password = "typed";
    const ServerConfig c = configFor(ch);
    EXPECT_EQ(c.host, "db.example");
    EXPECT_TRUE(c.user.isEmpty());
    EXPECT_TRUE(c.password.isEmpty());
    ch.engine = Dialect::SQLite;
    ch.name = "";
    // An empty name for the embedded engine means the home's data folder.
    EXPECT_EQ(configFor(ch).dataDir, home.dataDir());
}

class ServerConnect : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        // The server is only made once LANYI_REQUIRE_ENGINE has accepted the parameter's engine.
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
    }
    // Declared before server, home is set up first and torn down last.
    TempHome home;
    std::unique_ptr<TestServer> server;
};

TEST_P(ServerConnect, TheCatalogCheckCreatesEveryMissingTable) {
    {
        auto catalog = server->admin().openCheckedCatalog();
        catalog->exec("DROP TABLE 数据备份表");
        catalog->exec("DROP TABLE FormInfo");
    }
    ServerConnection c = connectServer(choiceFor(*server));
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_TRUE(c.admin->missingCatalogTables(*c.catalog).isEmpty());
}

TEST_P(ServerConnect, ACatalogThatCannotBeCompletedIsAFailure) {
    {
        auto catalog = server->admin().openCheckedCatalog();
        catalog->exec("DROP TABLE 表格显示");
        // An index of that name is in the way: the table cannot be created.
        catalog->exec("CREATE INDEX 表格显示 ON 岚驿帐套表 (帐套名称)");
    }
    ServerConnection c = connectServer(choiceFor(*server));
    EXPECT_FALSE(c.ok);
    // The failure is reported with this message, and no settings file is written.
    EXPECT_EQ(c.message, "创建主帐套表出现错误！");
    EXPECT_FALSE(QFile::exists(home.settingsFile()));
}

TEST_P(ServerConnect, FailuresSayWhatWentWrongAndWriteNothing) {
    ServerChoice good = choiceFor(*server);
    struct Case {
        const char* what;
        std::function<void(ServerChoice&)> change;
        QString message;
        ServerField focus;
    };
    QList<Case> cases;
    // Each case changes one thing in a working choice and names the message and the field that
    // should take focus.
    if (GetParam() == Dialect::PostgreSQL) {
        cases = {
            {"empty user", [](ServerChoice& c) { c.user.clear(); }, "用户名不能为空！", ServerField::User},
            {"nobody listening", [](ServerChoice& c) { c.port = 1; }, good.name + "处于关闭状态！", ServerField::Name},
            {"wrong password", [](ServerChoice& c) { c.password = "wrong"; }, "未能连接到" + good.name + "！",
             ServerField::Name},
        };
    } else {
        // A plain file where a folder is needed makes the data folder impossible to create.
        QFile blocker(home.path() + "/afile");
        blocker.open(QIODevice::WriteOnly);
        cases = {
            {"folder under a file", [&](ServerChoice& c) { c.name = home.path() + "/afile/lanyi"; },
             "未能连接到" + home.path() + "/afile/lanyi！", ServerField::Name},
        };
    }
    for (const Case& k : cases) {
        ServerChoice ch = good;
        k.change(ch);
        ServerConnection c = connectServer(ch);
        EXPECT_FALSE(c.ok) << k.what;
        EXPECT_EQ(c.message, k.message) << k.what;
        EXPECT_EQ(c.focus, k.focus) << k.what;
        // A failed connection leaves no catalog open.
        EXPECT_FALSE(c.catalog) << k.what;
    }
    EXPECT_FALSE(QFile::exists(home.settingsFile()));
    EXPECT_FALSE(QFile::exists(home.pgpass()));
}

LANYI_INSTANTIATE_ENGINES(ServerConnect);

// The embedded engine has no password; this is PostgreSQL's alone.
TEST(ServerConnectPostgres, SavedPasswordGoesToThePasswordFileOnly) {
    LANYI_REQUIRE_ENGINE(Dialect::PostgreSQL);
    TempHome home;
    TestServer server(Dialect::PostgreSQL);
    ServerChoice ch = choiceFor(server);
    // Saving the password sends it to the password file, never to the settings file.
    ch.savePassword = true;
    ServerConnection c = connectServer(ch);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    {
        QFile f(home.settingsFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(QString::fromUtf8(f.readAll()).contains(ch.password));
    }
    EXPECT_EQ(readPgpass(ch.name, ch.port, ch.user), ch.password);
    EXPECT_EQ(QFile(home.pgpass()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    ServerSettings s = loadServerSettings();
    EXPECT_EQ(s.user, ch.user);
    // Loading the settings fills the password from the password file.
    EXPECT_EQ(s.password, ch.password);

    // libpq finds the saved password by itself.
    ServerChoice noPassword = ch;
    noPassword.password.clear();
    EXPECT_TRUE(connectServer(noPassword).ok);

    ch.savePassword = false;
    // Connecting again without savePassword removes the password entry and the user from the
    // settings.
    ASSERT_TRUE(connectServer(ch).ok);
    EXPECT_TRUE(readPgpass(ch.name, ch.port, ch.user).isEmpty());
    EXPECT_TRUE(loadServerSettings().user.isEmpty());
}

