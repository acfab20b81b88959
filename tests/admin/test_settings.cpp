/*
 * Tests the parameter dialog, the company dialog and the by-name setting path on each database
 * engine. Each test builds a TfrmSystemEdit or TfrmCompanyInfo on the fixture's session, calls
 * start(), fills its child widgets found by object name, clicks Button1 and reads the stored
 * values back with Parameters, RetailSettings, ParameterRecord or CompanyRecord. ScriptedMessages
 * collects the information boxes the dialogs raise, so the tests compare msgs.infos rather than
 * waiting on a message window. Refused saves and refused settings surface as a thrown Refusal.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "admin/frmsystemedit.h"
#include "admin/systemsettings.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Each helper inserts a row with sort order 1 and returns the new row's id, narrowed to int, for
// later comparison with ids the dialog saves.
class Settings : public DbTest {
protected:
    int addWarehouse(const QString& name) {
        return int(db().insert("INSERT INTO 仓库表 (仓库名称, 排序) VALUES (?, 1)", {name}));
    }
    int addAccount(const QString& code, const QString& name) {
        return int(
            db().insert("INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) VALUES (?, ?, 1)", {code, name}));
    }
    // Collects the information messages for the whole test, in the order they were raised; tests
    // compare the full list, so any unexpected message fails them.
    ScriptedMessages msgs;
};

TEST_P(Settings, ParametersAreSavedAsTypedAndTheNextOperationOnAnotherConnectionSeesThem) {
    const int store = addWarehouse("门市库");
    const int till = addAccount("101", "现金");
    // Quotes, a semicolon, a newline and a doubled single quote: the header must come back exactly
    // as typed, neither split nor unescaped.
    const QString head = "岚驿 \"门市\"; 欢迎光临\n电话: 'O''Neil'";
    TfrmSystemEdit dlg(session());
    dlg.start();
    EXPECT_EQ(child<QLabel>(dlg, "lblTitle")->text(), "修改参数");
    EXPECT_TRUE(child<QCheckBox>(dlg, "chk1")->isChecked()) << "the seeded account set allows negative stock";
    child<QCheckBox>(dlg, "chk1")->setChecked(false);
    child<QSpinBox>(dlg, "Edit1")->setValue(4);
    child<QLineEdit>(dlg, "edtCHCK")->setText("门市");
    // The partial text "门市" resolves to the warehouse "门市库", whose id is checked below as store.
    dlg.lookUpWarehouse();
    child<QLineEdit>(dlg, "edtSKZH")->setText("101");
    dlg.lookUpAccount();
    child<QLineEdit>(dlg, "edtMLXE")->setText("0.5");
    child<QPlainTextEdit>(dlg, "mmoPosHead")->setPlainText(head);
    child<QPlainTextEdit>(dlg, "mmoPosFoot")->setPlainText("谢谢;再见");
    child<QSpinBox>(dlg, "edtLock")->setValue(10);
    child<QPushButton>(dlg, "Button1")->click();
    EXPECT_EQ(msgs.infos, QStringList{"保存成功！"});

    // What a posting reads at its start, on a connection of its own.
    auto other = server->admin().openDatabase(database);
    const Parameters p = Parameters::read(*other);
    EXPECT_FALSE(p.allowNegativeStock);
    EXPECT_EQ(p.decimals, 4);
    // With 4 decimals, 1.23456 rounds to 1.2346.
    EXPECT_DOUBLE_EQ(p.round(1.23456), 1.2346);
    const RetailSettings r = RetailSettings::read(*other);
    EXPECT_EQ(r.warehouseID, store);
    EXPECT_EQ(r.accountID, till);
    EXPECT_DOUBLE_EQ(r.roundingLimit, 0.5);
    EXPECT_EQ(r.slipHeader, head);
    EXPECT_EQ(r.slipFooter, "谢谢;再见");
    EXPECT_EQ(ParameterRecord::read(*other).idleLockMinutes, 10);
    // One save writes exactly one log row under this module and action.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = '修改参数' AND 操作 = '修改并保存记录'")
                  .toInt(),
              1);
}

// The "…" buttons are for the mouse: Enter and Tab walk the boxes, F4 picks.
TEST_P(Settings, PickerButtonsAreOutOfTheWalkAndF4Picks) {
    addWarehouse("门市库");
    TfrmSystemEdit dlg(session());
    dlg.start();
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // The picker buttons take no focus, so the walk from edtCHCK goes straight to edtSKZH and then
    // edtMLXE.
    for (const char* b : {"btn1", "btn2"})
        EXPECT_EQ(child<QToolButton>(dlg, b)->focusPolicy(), Qt::NoFocus) << b;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
        child<QLineEdit>(dlg, "edtCHCK")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(dlg, "edtSKZH"));
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(dlg, "edtMLXE"));
    }
    bool picked = false;
    // Runs when the picker opens: it waits up to 1000 ms for the keyboard to land in the picker
    // before sending Return, and rejects the picker if it is still open so the test cannot hang.
    whenModal(
        [&](QDialog* picker) {
            picked = true;
            // Enter in the picker's rows takes the current one, once it has the keyboard.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return QApplication::focusWidget() && QApplication::focusWidget()->window() == picker;
                },
                1000));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : picker,
                            Qt::Key_Return);
            if (picker->isVisible()) picker->reject();
        },
        &dlg);
    child<QLineEdit>(dlg, "edtCHCK")->setFocus();
    QTest::keyClick(child<QLineEdit>(dlg, "edtCHCK"), Qt::Key_F4);
    EXPECT_TRUE(picked);
    EXPECT_EQ(child<QLineEdit>(dlg, "edtCHCK")->text(), "门市库");
    EXPECT_NE(dlg.warehouseID(), 0);
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

TEST_P(Settings, ALookUpThatFindsNothingClearsItsID) {
    addWarehouse("门市库");
    addAccount("101", "现金");
    // The newest warehouse and account become the retail ones, so the dialog starts with nonzero
    // ids for the failed lookups to clear.
    db().exec(
        "UPDATE 参数表 SET 零售仓库ID = (SELECT MAX(ID) FROM 仓库表), 零售帐户ID = (SELECT MAX(ID) FROM "
        "帐户表)");
    TfrmSystemEdit dlg(session());
    dlg.start();
    ASSERT_NE(dlg.warehouseID(), 0);
    ASSERT_NE(dlg.accountID(), 0);
    child<QLineEdit>(dlg, "edtCHCK")->setText("不存在");
    dlg.lookUpWarehouse();
    child<QLineEdit>(dlg, "edtSKZH")->setText("999");
    dlg.lookUpAccount();
    // Each failed lookup shows its own message, in call order, and empties its box.
    EXPECT_EQ(msgs.infos, QStringList({"无此仓库请检查输入！", "无此帐户请检查输入！"}));
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtCHCK")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtSKZH")->text().isEmpty());
    child<QPushButton>(dlg, "Button1")->click();
    const ParameterRecord saved = ParameterRecord::read(db());
    EXPECT_EQ(saved.warehouseID, 0) << "no stale warehouse is saved";
    EXPECT_EQ(saved.accountID, 0);
}

TEST_P(Settings, TheDecimalsAreFixedOnceTheBooksAreLive) {
    // Marks the books live, which disables the decimals box.
    db().exec("UPDATE 企业信息表 SET 期初 = 1");
    bool checked = false;
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmSystemEdit*>(d);
        EXPECT_FALSE(child<QWidget>(e, "Edit1")->isEnabled());
        checked = true;
        // Closes the modal dialog so that ShowSystemEdit returns.
        e->done(0);
    });
    ShowSystemEdit(session(), nullptr);
    EXPECT_TRUE(checked);

    // The save refuses it too, whoever asks.
    ParameterRecord p = ParameterRecord::read(db());
    p.decimals = 4;
    // The save itself refuses a change of decimals on live books and leaves the seeded 2, while a
    // save that keeps 2 and changes another field goes through.
    EXPECT_THROW(saveParameters(db(), p), Refusal);
    EXPECT_EQ(Parameters::read(db()).decimals, 2);
    p.decimals = 2;
    p.allowEditOutPrice = false;
    saveParameters(db(), p);
    EXPECT_FALSE(Parameters::read(db()).allowEditOutPrice);

    db().exec("UPDATE 企业信息表 SET 期初 = 0");
    // Once the books are no longer live, -1 and 9 are still out of range and produce an input
    // error.
    for (int bad : {-1, 9}) {
        p.decimals = bad;
        EXPECT_FALSE(parameterInputError(db(), p).isEmpty()) << bad;
    }
}

TEST_P(Settings, CompanyParticularsAreSavedAsTypedAndTheBookStateIsShownOnly) {
    TfrmCompanyInfo dlg(session());
    dlg.start();
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtYear")->text().isEmpty()) << "year 0 shows empty";
    EXPECT_TRUE(child<QLineEdit>(dlg, "edtMonth")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>(dlg, "chkQC")->isEnabled());
    // A name of spaces only counts as empty and is refused before anything is saved.
    child<QLineEdit>(dlg, "edtName")->setText("  ");
    child<QPushButton>(dlg, "Button1")->click();
    EXPECT_EQ(msgs.infos, QStringList{"请输入公司名称"});
    child<QLineEdit>(dlg, "edtName")->setText("O'Neil; 贸易\n公司");
    child<QLineEdit>(dlg, "edtAddr")->setText("路'1'号;");
    child<QPushButton>(dlg, "Button1")->click();
    EXPECT_EQ(msgs.infos.last(), "保存成功！");
    const CompanyRecord c = CompanyRecord::read(db());
    EXPECT_EQ(c.name, "O'Neil; 贸易\n公司");
    EXPECT_EQ(c.address, "路'1'号;");

    // Year, period and the live flag are set directly; a fresh dialog shows them, with chkQC still
    // only displaying the state.
    db().exec("UPDATE 企业信息表 SET 当前年度 = 2009, 当前期间 = 3, 期初 = 1");
    TfrmCompanyInfo again(session());
    again.start();
    EXPECT_EQ(child<QLineEdit>(again, "edtYear")->text(), "2009");
    EXPECT_EQ(child<QLineEdit>(again, "edtMonth")->text(), "3");
    EXPECT_TRUE(child<QCheckBox>(again, "chkQC")->isChecked());
}

// Each case passes or throws Refusal: "2" is no flag, "九" is not a number, 9 is out of range, "没有"
// matches no warehouse, a negative rounding limit, an empty company name and an unknown setting
// name are all refused.
TEST_P(Settings, SettingsByNameCheckTheirValues) {
    addWarehouse("门市库");
    const struct {
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {"允许负库存", "0", true},    {"允许负库存", "2", false}, {"小数点位数", "3", true},
        {"小数点位数", "九", false},  {"小数点位数", "9", false}, {"零售仓库", "门市", true},
        {"零售仓库", "没有", false},  {"抹零限额", "-1", false},  {"空闲锁屏分钟", "5", true},
        {"公司名称", "新公司", true}, {"公司名称", "", false},    {"无此项", "1", false},
    };
    for (const auto& c : cases) {
        bool ok = true;
        try {
            setSetting(session(), c.name, c.value);
        } catch (const Refusal&) {
            ok = false;
        }
        EXPECT_EQ(ok, c.ok) << c.name << "=" << c.value;
    }
    // Refused values leave accepted ones in place, so 小数点位数 stays 3, and the retail warehouse is
    // listed by its full name, although it was set as "门市".
    const QStringList lines = settingsLines(db());
    for (const char* expected :
         {"允许负库存=0", "小数点位数=3", "零售仓库=门市库", "空闲锁屏分钟=5", "公司名称=新公司"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
}

// Runs every Settings test once per engine.
LANYI_INSTANTIATE_ENGINES(Settings);

}  // namespace
