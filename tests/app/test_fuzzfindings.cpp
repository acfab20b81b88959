// What the fuzzing of the settings reader found: a password stored for a
// server reads back, whatever the host, user and password hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/serversettings.h"
#include "temphome.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// A host, user or password with "%<digit>" in it used to be taken for a
// placeholder when the entry was put together: the line held the port in the
// host's place, and the password was never found again.
TEST(SettingsFuzzFindings, PasswordsOfHostsAndUsersWithPercentSignsReadBack) {
    struct Case {
        const char* host;
        const char* user;
        const char* password;
    } cases[] = {
        {"fe80::1%2", "postgres", "secret"},  // a scoped IPv6 address
        {"127%0.0.1", "", "pw:with\\back"},   // the input the fuzzer found
        {"db.example", "clerk%1", "p%1%2%3"},
        {"%4", "%3", "%2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TempHome home;
        ASSERT_TRUE(storePgpass(c.host, 5432, c.user, c.password));
        EXPECT_EQ(readPgpass(c.host, 5432, c.user), QString::fromUtf8(c.password));
        // Another port of the same host is another server.
        EXPECT_EQ(readPgpass(c.host, 5433, c.user), QString());
        ASSERT_TRUE(forgetPgpass(c.host, 5432, c.user));
        EXPECT_EQ(readPgpass(c.host, 5432, c.user), QString());
    }
}

// A settings file holding "@Variant(…)" values (none of ours: a text that
// begins with "@" is written "@@") crashed Qt's reader with the fuzzer's
// input; the value now reads as its text and the rest of the file as it is.
TEST(SettingsFuzzFindings, VariantValuesReadAsTheirText) {
    TempHome home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("SQLServer.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(
        "[SQLServer]\nEngine=postgresql\nName=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x4\\0x\\0y)\nPort=5433\n"
        "D=@Variant(\\0\\0\\0\\N10__cxxabiv120__si_class_type_inx7f\\0\\0\\]:*\x11:18)\n"
        "Catalog=@Variant(\\0\\0\\0\\n\\0\\0\\0\\x4\\0x\\0y)\n"
        "UserID=@DateTime(\\0\\0\\0\\x10\\0\\x7f)\n"));
    f.close();
    const ServerSettings s = loadServerSettings(path);
    EXPECT_EQ(s.engine, Dialect::PostgreSQL);
    // A QString "xy" to Qt's reader; the text it is to this one.
    EXPECT_TRUE(s.name.startsWith(QStringLiteral("@Variant("))) << s.name.toStdString();
    EXPECT_EQ(s.port, 5433);
    // Not a name that may reach SQL: the default catalog.
    EXPECT_EQ(s.catalog, QStringLiteral("lanyi_master"));

    // Such texts, saved by this program, read back as they were.
    ServerSettings mine = s;
    mine.savePassword = true;
    mine.user = QStringLiteral("@Variant(x)");
    mine.name = QStringLiteral("@@DateTime(");
    const QString again = QDir(home.path()).filePath(QStringLiteral("again.ini"));
    ASSERT_TRUE(saveServerSettings(mine, again));
    const ServerSettings back = loadServerSettings(again);
    EXPECT_EQ(back.user, mine.user);
    EXPECT_EQ(back.name, mine.name);
    // And the text read from the hostile file keeps its meaning when written back.
    ASSERT_TRUE(saveServerSettings(s, again));
    EXPECT_EQ(loadServerSettings(again).name, s.name);
}

}  // namespace
