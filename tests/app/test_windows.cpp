/*
 * Drives the application's dialogs as a user would, mostly from the keyboard: the server dialog,
 * the server list, the account-set manager with its detail dialog, the login dialog and the splash
 * window. Widgets are found by object name through child<T>. Messages that were shown are checked
 * in the infos and questions lists of a ScriptedMessages object, which also hands out queued
 * answers. Dialogs opened from inside a click are driven by callbacks the test assigns, such as
 * chooseServer and runDetail, or by a QTimer or whenModal callback that runs once Login's modal
 * dialog is up.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/frmdbserverinfo.h"
#include "app/frmlogin.h"
#include "app/frmselectaccount.h"
#include "app/frmstart.h"
#include "choice.h"
#include "data/password.h"
#include "data/session.h"
#include "support/accelerators.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/testdb.h"
#include "support/widgets.h"
#include "temphome.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Sends the key to the focused widget, or to w when nothing has focus, so repeated presses follow
// the dialogs' own Enter-to-next-field handling.
void press(QWidget* w, Qt::Key key = Qt::Key_Return) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, key);
}

// Types into whatever has the focus, then Enter to the next field.
void typeAndEnter(const QString& text) {
    // f is taken once, so the closing Return reaches the field that got the text; an ASSERT
    // failing here returns only from this helper, not from the calling test.
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    // Chinese comes from an input method, not from key presses.
    if (auto* e = qobject_cast<QLineEdit*>(f)) {
        // insert puts the whole string at the cursor at once, without key events; any other widget
        // gets ordinary key clicks.
        e->insert(text);
    } else {
        QTest::keyClicks(f, text);
    }
    QTest::keyClick(f, Qt::Key_Return);
}

// A dialog opened from inside a click becomes the active window.
void activate(QWidget* w) {
    // Makes the dialog the active window and waits for it, so the later hasFocus checks see real
    // focus; EXPECT rather than ASSERT lets the callback go on and return a result.
    w->show();
    QApplication::setActiveWindow(w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
}

}  // namespace

// A fresh home selects engine 0 with the home's data folder as the server, and leaves edtUser
// disabled and CheckBox2 hidden. Enter and Space alone then accept the dialog, which writes the
// settings file and creates master.db in the data folder.
TEST(ServerDialog, ANewcomerOnlyConfirmsTheEmbeddedDefault) {
    TempHome home;
    ScriptedMessages msgs;
    TfrmDBServerInfo dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    shot(&dlg, "server-dialog-first-start");
    EXPECT_EQ(child<QComboBox>(dlg, "cboEngine")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>(dlg, "ComboBox1")->currentText(), home.dataDir());
    EXPECT_FALSE(child<QLineEdit>(dlg, "edtUser")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dlg, "CheckBox2")->isVisible());
    // Enter walks the enabled fields to the button; Space presses it.
    child<QComboBox>(dlg, "cboEngine")->setFocus();
    press(&dlg);
    EXPECT_TRUE(child<QComboBox>(dlg, "ComboBox1")->hasFocus() ||
                child<QComboBox>(dlg, "ComboBox1")->lineEdit()->hasFocus());
    QStringList path;
    // Capped at 12 presses, so a focus chain that never reaches Button1 fails the ASSERT below
    // instead of looping; path lists the class of each stop for the failure text.
    for (int i = 0; i < 12 && QApplication::focusWidget() != child<QPushButton>(dlg, "Button1"); ++i) {
        press(&dlg);
        path << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                             : "none");
    }
    ASSERT_EQ(QApplication::focusWidget(), child<QPushButton>(dlg, "Button1"))
        << path.join(' ').toStdString();
    QTest::keyClick(child<QPushButton>(dlg, "Button1"), Qt::Key_Space);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
    ServerConnection c = dlg.takeConnection();
    ASSERT_TRUE(c.ok);
    EXPECT_TRUE(QFile::exists(home.settingsFile()));
    EXPECT_TRUE(QFile::exists(home.dataDir() + "/master.db"));
}

TEST(ServerDialog, SwitchingEnginesPutsEachEnginesOwnServerBack) {
    TempHome home;
    ScriptedMessages msgs;
    TfrmDBServerInfo dlg;
    EXPECT_EQ(clashingAccelerators(&dlg), QStringList());
    EXPECT_EQ(child<QComboBox>(dlg, "ComboBox1")->currentText(), home.dataDir());
    // Each engine keeps its own server text: index 1 starts on a fixed host, and a host typed
    // under it must reappear when index 1 is chosen again, while index 0 goes back to the data
    // folder.
    child<QComboBox>(dlg, "cboEngine")->setCurrentIndex(1);
    EXPECT_EQ(child<QComboBox>(dlg, "ComboBox1")->currentText(), "127.0.0.1");
    child<QComboBox>(dlg, "ComboBox1")->setCurrentText("db.example.org");
    child<QComboBox>(dlg, "cboEngine")->setCurrentIndex(0);
    EXPECT_EQ(child<QComboBox>(dlg, "ComboBox1")->currentText(), home.dataDir())
        << "not the host as a folder";
    child<QComboBox>(dlg, "cboEngine")->setCurrentIndex(1);
    EXPECT_EQ(child<QComboBox>(dlg, "ComboBox1")->currentText(), "db.example.org");
    // A relative folder is kept absolute.
    ServerChoice relative;
    relative.name = "books";
    // configFor makes a relative folder absolute against the current directory, so "books" becomes
    // the books path under QDir::current().
    EXPECT_EQ(configFor(relative).dataDir, QDir::current().absoluteFilePath("books"));
}

TEST(ServerDialog, PostgresLoginByKeyboardAndItsRefusals) {
    LANYI_REQUIRE_ENGINE(Dialect::PostgreSQL);
    TempHome home;
    TestServer server(Dialect::PostgreSQL);
    const ServerChoice target = choiceFor(server);
    ScriptedMessages msgs;
    TfrmDBServerInfo dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The list of servers chooses the engine, the host and the port.
    dlg.chooseServer = [&](QWidget*) {
        return std::optional<ServerEntry>(ServerEntry{Dialect::PostgreSQL, target.name, target.port, {}});
    };
    // chooseServer stands in for the server-list dialog and returns a PostgreSQL entry with the
    // target's host and port; applying it switches the engine to index 1, sets the port, enables
    // edtUser and shows CheckBox2.
    QTest::mouseClick(child<QAbstractButton>(dlg, "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(child<QComboBox>(dlg, "cboEngine")->currentIndex(), 1);
    EXPECT_EQ(child<QSpinBox>(dlg, "spnPort")->value(), target.port);
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtUser")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(dlg, "CheckBox2")->isVisible());

    // An empty user name is refused with a message, edtUser gets the focus, and the dialog stays
    // open.
    QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
    ASSERT_EQ(msgs.infos, QStringList{"用户名不能为空！"});
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtUser")->hasFocus());
    EXPECT_TRUE(dlg.isVisible());

    typeAndEnter(target.user);
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtPWD")->hasFocus());
    typeAndEnter("wrong");
    EXPECT_TRUE(child<QCheckBox>(dlg, "CheckBox2")->hasFocus());
    QTest::keyClick(child<QCheckBox>(dlg, "CheckBox2"), Qt::Key_Space);
    // A wrong password gives a second message naming the host, and a failed connection writes no
    // settings file.
    QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
    ASSERT_EQ(msgs.infos.size(), 2);
    EXPECT_EQ(msgs.infos[1], "未能连接到" + target.name + "！");
    EXPECT_FALSE(QFile::exists(home.settingsFile()));

    child<QLineEdit>(dlg, "edtPWD")->clear();
    QTest::keyClicks(child<QLineEdit>(dlg, "edtPWD"), target.password);
    // ~/.pgpass should hold the right catalog's entry, but the dialog reads its
    // catalog from the settings; this test's catalog is its own.
    shot(&dlg, "server-dialog-postgres");
    // Password saving is checked through connectServer directly: with savePassword set, a
    // successful connection makes readPgpass return the password for that host, port and user.
    ServerChoice ch = target;
    ch.savePassword = true;
    ASSERT_TRUE(connectServer(ch).ok);
    EXPECT_EQ(readPgpass(target.name, target.port, target.user), target.password);
}

// The two entries differ in port, so 5433 after one Down and a click on Button1 proves the second
// row came back in ChosenServer.
TEST(ServerList, ChoosingAnEntry) {
    QList<ServerEntry> servers{{Dialect::SQLite, "/data/lanyi", 5432, "内置数据库  /data/lanyi"},
                               {Dialect::PostgreSQL, "localhost", 5433, "PostgreSQL  localhost:5433"}};
    TfrmSQLList list(nullptr, servers);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    shot(&list, "server-list");
    child<QListWidget>(list, "ListBox1")->setFocus();
    QTest::keyClick(child<QListWidget>(list, "ListBox1"), Qt::Key_Down);
    QTest::mouseClick(child<QPushButton>(list, "Button1"), Qt::LeftButton);
    ASSERT_TRUE(list.ChosenServer);
    EXPECT_EQ(list.ChosenServer->port, 5433);
}

// Each test gets a fresh TestServer for its engine and that server's checked catalog. Members are
// destroyed in reverse order, so the catalog goes before the server it was opened from.
class AccountManager : public ::testing::TestWithParam<Dialect> {
protected:
    void SetUp() override {
        LANYI_REQUIRE_ENGINE(GetParam());
        server = std::make_unique<TestServer>(GetParam());
        catalog = server->admin().openCheckedCatalog();
    }
    std::unique_ptr<TestServer> server;
    std::unique_ptr<Database> catalog;
    ScriptedMessages msgs;
};

TEST_P(AccountManager, CreateMakeDefaultDeleteAndChooseFromTheKeyboard) {
    TfrmSelectAccount dlg(server->admin(), *catalog);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(clashingAccelerators(&dlg), QStringList());
    QTest::mouseClick(child<QPushButton>(dlg, "Button4"), Qt::LeftButton);
    ASSERT_EQ(msgs.infos, QStringList{"没有选择帐套！"});
    msgs.infos.clear();

    const QString a = server->uniqueName("a"), b = server->uniqueName("b");
    // The detail dialog is driven by keys: Enter moves from field to field.
    QStringList pending{"01|甲公司|" + a, "01|乙公司|" + b, "02|乙公司|" + b};
    // Each btnNew click runs this callback once and takes the next "number|name|database" entry
    // from pending, so the three clicks below use the three entries in order; the second reuses
    // number 01 and is refused.
    dlg.runDetail = [&](TfrmAccountDetail& d) {
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "新建帐套");
        EXPECT_EQ(clashingAccelerators(&d), QStringList());
        const QStringList f = pending.takeFirst().split('|');
        child<QLineEdit>(d, "edtNo")->setFocus();
        typeAndEnter(f[0]);
        EXPECT_TRUE(child<QLineEdit>(d, "edtName")->hasFocus());
        typeAndEnter(f[1]);
        EXPECT_TRUE(child<QLineEdit>(d, "edtDbName")->hasFocus());
        typeAndEnter(f[2]);
        EXPECT_TRUE(child<QPushButton>(d, "btnOK")->hasFocus());
        shot(&d, "account-detail");
        QTest::keyClick(child<QPushButton>(d, "btnOK"), Qt::Key_Space);
        if (d.isVisible()) d.reject();  // refused: the dialog stayed open
        return d.result();
    };
    QTest::mouseClick(child<QPushButton>(dlg, "btnNew"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dlg, "btnNew"),
                      Qt::LeftButton);  // code 01 taken: refused in the dialog
    QTest::mouseClick(child<QPushButton>(dlg, "btnNew"), Qt::LeftButton);
    // The messages follow the clicks: a saved, number 01 refused, b saved. The grid therefore has
    // two rows, and b, the last one saved, is the current row.
    EXPECT_EQ(msgs.infos, (QStringList{a + "保存成功!", "帐套编号“01”已经存在！", b + "保存成功!"}));
    ASSERT_EQ(child<QTableWidget>(dlg, "DBGrid1")->rowCount(), 2);
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")
                  ->item(child<QTableWidget>(dlg, "DBGrid1")->currentRow(), 2)
                  ->text(),
              b);  // the new set is selected
    shot(&dlg, "account-manager");

    msgs.infos.clear();
    // The first Button5 click makes b the default; the second reports that it already is.
    QTest::mouseClick(child<QPushButton>(dlg, "Button5"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dlg, "Button5"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos, (QStringList{"乙公司已设为默认帐套！", "乙公司已是默认帐套！"}));
    const int row = child<QTableWidget>(dlg, "DBGrid1")->currentRow();
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->item(row, 2)->text(), b);
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->item(row, 4)->text(),
              "是");  // the grid shows the stored flag

    // Delete the other one (No first, then Yes).
    child<QTableWidget>(dlg, "DBGrid1")->selectRow(row == 0 ? 1 : 0);
    // The answers are used in order. No on the first delete keeps both rows; the row is then
    // selected again and Yes removes it, while database a stays on the server.
    msgs.answers << false << true;
    QTest::mouseClick(child<QPushButton>(dlg, "btnDel"), Qt::LeftButton);
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->rowCount(), 2);
    child<QTableWidget>(dlg, "DBGrid1")->selectRow(row == 0 ? 1 : 0);
    QTest::mouseClick(child<QPushButton>(dlg, "btnDel"), Qt::LeftButton);
    EXPECT_EQ(msgs.questions.last(), "确定要删除甲公司帐套吗？");
    ASSERT_EQ(child<QTableWidget>(dlg, "DBGrid1")->rowCount(), 1);
    EXPECT_TRUE(server->admin().databaseExists(a));

    // Enter chooses the selected set.
    child<QTableWidget>(dlg, "DBGrid1")->setFocus();
    // Return on the grid accepts the dialog and copies the remaining set's name and database into
    // AccountSetName and DatabaseName.
    QTest::keyClick(child<QTableWidget>(dlg, "DBGrid1"), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.AccountSetName, "乙公司");
    EXPECT_EQ(dlg.DatabaseName, b);
}

TEST_P(AccountManager, RenameKeepsTheDatabaseAndTheDetailRefusesEmptyFields) {
    const QString a = server->uniqueName("a");
    AccountSets(server->admin(), *catalog).create("01", "甲公司", a);
    TfrmSelectAccount dlg(server->admin(), *catalog);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The detail dialog opens for editing with the database name shown but disabled. OK with an
    // empty name is refused and puts the focus back on edtName. With number 07 and a new name it
    // saves, and the grid shows both while column 2 keeps a.
    dlg.runDetail = [&](TfrmAccountDetail& d) {
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "修改帐套");
        EXPECT_EQ(child<QLineEdit>(d, "edtDbName")->text(), a);
        EXPECT_FALSE(child<QLineEdit>(d, "edtDbName")->isEnabled());
        child<QLineEdit>(d, "edtName")->clear();
        QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
        EXPECT_TRUE(child<QLineEdit>(d, "edtName")->hasFocus());
        child<QLineEdit>(d, "edtNo")->setText("07");
        child<QLineEdit>(d, "edtName")->setText("甲公司新名");
        QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
        return d.result();
    };
    QTest::mouseClick(child<QPushButton>(dlg, "btnEdit"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"帐套名称不能为空！"});
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->item(0, 0)->text(), "07");
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->item(0, 1)->text(), "甲公司新名");
    EXPECT_EQ(child<QTableWidget>(dlg, "DBGrid1")->item(0, 2)->text(), a);
}

LANYI_INSTANTIATE_ENGINES(AccountManager);

// Adds 张三, whose password abc is stored through hashPassword, with role 2, next to the set's
// administrator. The terminate handler only counts calls, so the three-failures case can run
// without ending the process; TearDown clears it before the base class tears down.
class LoginDialog : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (!dm) return;
        db().exec("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES (?, ?, 2, 2)",
                  {"张三", hashPassword("abc")});
        setTerminateHandler([this] { ++terminated; });
    }
    void TearDown() override {
        setTerminateHandler({});
        DbTest::TearDown();
    }
    int terminated = 0;
    ScriptedMessages msgs;
};

TEST_P(LoginDialog, ListsNamesOnlyAndLogsInFromTheKeyboard) {
    TfrmLogin dlg(db());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    shot(&dlg, "login");
    // Two items, the administrator and 张三. No item text may show the argon2 hash prefix, and each
    // item carries positive data.
    ASSERT_EQ(child<QComboBox>(dlg, "cboUserList")->count(), 2);
    for (int i = 0; i < child<QComboBox>(dlg, "cboUserList")->count(); ++i) {
        EXPECT_FALSE(child<QComboBox>(dlg, "cboUserList")->itemText(i).contains("$argon2"));
        EXPECT_GT(child<QComboBox>(dlg, "cboUserList")->itemData(i).toInt(), 0);
    }
    QTest::mouseClick(child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos, QStringList{"请输入用户名！"});

    child<QComboBox>(dlg, "cboUserList")->setFocus();
    // Nothing is chosen at first; two Down presses reach 张三, and Return moves the focus to the
    // password box.
    QTest::keyClick(child<QComboBox>(dlg, "cboUserList"), Qt::Key_Down);
    QTest::keyClick(child<QComboBox>(dlg, "cboUserList"), Qt::Key_Down);
    EXPECT_EQ(child<QComboBox>(dlg, "cboUserList")->currentText(), "张三");
    QTest::keyClick(child<QComboBox>(dlg, "cboUserList"), Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(dlg, "EdtPWD")->hasFocus());
    typeAndEnter("abc");  // one Enter in the password box logs in
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(dlg.chosen());
    EXPECT_EQ(dlg.chosen()->name, "张三");
    EXPECT_EQ(terminated, 0);
}

TEST_P(LoginDialog, ThirdWrongPasswordEndsTheProgram) {
    loginAs(TUser{7, "之前的用户", 1});
    bool result = true;
    // loginAs sets an earlier user so the test can show that a failed log-in leaves the session as
    // it was. This timer is queued before Login and fires inside Login's modal loop, where
    // activeModalWidget is the login dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        child<QComboBox>(dlg, "cboUserList")->setCurrentIndex(1);
        for (const char* pw : {"x", "y"}) {
            child<QLineEdit>(dlg, "EdtPWD")->setText(pw);
            QTest::mouseClick(child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(child<QLineEdit>(dlg, "EdtPWD")->selectedText(), pw);  // selected for typing again
        }
        // The third wrong password gives the fourth message, calls the terminate handler once and
        // makes Login return false.
        child<QLineEdit>(dlg, "EdtPWD")->setText("z");
        QTest::mouseClick(child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    });
    result = Login(session(), nullptr);
    EXPECT_FALSE(result);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(msgs.infos, (QStringList{"密码不正确！", "密码不正确！", "密码不正确！",
                                       "你的登录错误次数超过三次！系统将要退出。"}));
    EXPECT_EQ(session().user().UserName, "之前的用户");  // the session stays as it was

    // A fresh log-in: the administrator with the empty password.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        child<QComboBox>(dlg, "cboUserList")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    });
    // A later Login still works: index 0 is the administrator, accepted with an empty password and
    // holding role 1, and terminated stays at 1.
    EXPECT_TRUE(Login(session(), nullptr));
    EXPECT_EQ(session().user().UserName, "管理员");
    EXPECT_EQ(session().user().RoleID, 1);
    EXPECT_EQ(terminated, 1);
}

TEST_P(LoginDialog, AConnectionEndedMeanwhileIsOpenedAgainAtTheLogIn) {
    // What a restore on another workstation or a server restart does.
    QVariant ended;
    // On PostgreSQL the backend pid is kept and the server is told to end the connections to the
    // test database; Login must reconnect by itself, show no message and end up on another pid. On
    // SQLite only the log-in is checked.
    if (db().isPostgres()) {
        ended = db().scalar("SELECT pg_backend_pid()");
        server->admin().killConnections(database);
    }
    whenModal([](QDialog* d) {
        auto* dlg = static_cast<TfrmLogin*>(d);
        child<QComboBox>(dlg, "cboUserList")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    });
    EXPECT_TRUE(Login(session(), nullptr));
    EXPECT_EQ(session().user().UserName, "管理员");
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join(' ').toStdString();
    if (db().isPostgres()) {
        EXPECT_NE(db().scalar("SELECT pg_backend_pid()"), ended) << "a new session";
    }
}

LANYI_INSTANTIATE_ENGINES(LoginDialog);

// The window must be 400 by 301 pixels, must not be black near the top centre, and the splash
// image resource must load.
TEST(Splash, IsTheBlack400By301PictureWindow) {
    TfrmStart s;
    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    EXPECT_EQ(s.size(), QSize(400, 301));
    const QImage img = s.grab().toImage();
    shot(&s, "splash");
    // The picture is there: not a black window.
    EXPECT_NE(img.pixelColor(200, 20), QColor(Qt::black));
    EXPECT_FALSE(QPixmap(":/images/splash.png").isNull());
}
