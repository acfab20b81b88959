/*
 * Runs log-in checks against each database engine, with a clerk seeded beside the administrator
 * the database starts with. LoginAttempts decides each try and counts failures per instance. The
 * session then checks and changes the stored password, which is kept only as an argon2id hash.
 */
#include <gtest/gtest.h>

#include "app/login.h"
#include "data/password.h"
#include "data/session.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

class Login : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // With no dm there is nothing to seed, so the rest of SetUp is skipped.
        if (!dm) return;
        // The clerk gets role 2 and order 2, so the user list puts the clerk after the
        // administrator.
        clerkId = int(db().insert("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES (?, ?, 2, 2)",
                                  {"张三", hashPassword("abc")}));
        // Each test starts from a session with an empty user.
        loginAs(TUser{});
    }
    int clerkId = 0;
};

TEST_P(Login, TheListCarriesIdsAndTheFreshAdministratorLogsInWithAnEmptyPassword) {
    const QList<LoginEntry> users = loginUsers(db());
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].name, "管理员");
    EXPECT_EQ(users[1].name, "张三");
    EXPECT_EQ(users[1].id, clerkId);

    LoginAttempts a(db());
    EXPECT_EQ(a.attempt(users[0], ""), LoginAttempts::Outcome::LoggedIn);
    const TUser u = loggedInUser(db(), users[0]);
    EXPECT_EQ(u.UserName, "管理员");
    EXPECT_EQ(u.UserID, users[0].id);
    EXPECT_EQ(u.RoleID, 1);
}

TEST_P(Login, ThirdWrongPasswordEndsTheAttempts) {
    const LoginEntry clerk{clerkId, "张三"};
    LoginAttempts a(db());
    // No user chosen gives NoUser and does not count as a failure. The three failures are "ABC",
    // "" and "abd", and the third of them ends the attempts.
    EXPECT_EQ(a.attempt(std::nullopt, "abc"), LoginAttempts::Outcome::NoUser);
    EXPECT_EQ(a.attempt(clerk, "ABC"), LoginAttempts::Outcome::WrongPassword);  // case counts
    EXPECT_EQ(a.attempt(clerk, ""), LoginAttempts::Outcome::WrongPassword);
    EXPECT_EQ(a.attempt(clerk, "abd"), LoginAttempts::Outcome::TooManyFailures);
    EXPECT_EQ(LoginAttempts::message(LoginAttempts::Outcome::TooManyFailures),
              "你的登录错误次数超过三次！系统将要退出。");
    // A fresh dialog counts from the start again; the right password still works.
    LoginAttempts b(db());
    // Only the instance's own count matters: b has seen one failure, so the right password still
    // logs in.
    EXPECT_EQ(b.attempt(clerk, "x"), LoginAttempts::Outcome::WrongPassword);
    EXPECT_EQ(b.attempt(clerk, "abc"), LoginAttempts::Outcome::LoggedIn);
}

TEST_P(Login, PasswordsAreStoredAsHashesAndChangeThroughTheSession) {
    const QString stored = db().scalar("SELECT 密码 FROM 用户表 WHERE ID = ?", {clerkId}).toString();
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("abc"));

    loginAs(loggedInUser(db(), {clerkId, "张三"}));
    EXPECT_EQ(session().user().RoleID, 2);
    EXPECT_TRUE(session().checkPassword("abc"));
    // A trailing space makes a different password.
    EXPECT_FALSE(session().checkPassword("abc "));
    ASSERT_TRUE(session().changePassword("新密码"));
    EXPECT_TRUE(session().checkPassword("新密码"));
    EXPECT_FALSE(session().checkPassword("abc"));
    const QString changed = db().scalar("SELECT 密码 FROM 用户表 WHERE ID = ?", {clerkId}).toString();
    EXPECT_NE(changed, stored);
    EXPECT_FALSE(changed.contains("新密码"));

    // The user was removed meanwhile: nothing to store, and nothing claimed.
    db().exec("DELETE FROM 用户表 WHERE ID = ?", {clerkId});
    // With the row gone, the change finds nothing to update and fails. The check no longer accepts
    // the new password either.
    EXPECT_FALSE(session().changePassword("再改"));
    EXPECT_FALSE(session().checkPassword("新密码"));
}

LANYI_INSTANTIATE_ENGINES(Login);
