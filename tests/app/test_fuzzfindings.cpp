// What the fuzzing of the settings reader found: a password stored for a
// server reads back, whatever the host, user and password hold.
#include <gtest/gtest.h>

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

}  // namespace
