// The master-data windows and what the books can hold: a figure typed
// beyond the limit (the boxes take any number of digits) or a name longer
// than its column is refused with the field, and the dialog stays open for
// the correction.

#include <gtest/gtest.h>

#include "data/session.h"
#include "masterdata/gui_masterdata.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Collects the information messages the dialogs raise, in order, so each test compares the whole
// sequence of refusals followed by the final success.
class MasterFigures : public DbTest {
protected:
    ScriptedMessages msgs;
};

// The first figure, 1e17, is far past the limit of 1e13 named in the message. The refusal must
// leave the dialog open with its field and button usable, so the second click with 12.5 can save.
// That gives exactly one refusal and one success.
TEST_P(MasterFigures, ABalanceTypedBeyondTheLimitIsRefusedAndTheDialogStaysEditable) {
    TfrmListAccount accounts(session(), ListMode::Browse);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmXJQCYE*>(d);
        child<QLineEdit>(e, "edtNumber")->setText("100000000000000000");
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(child<QPushButton>(e, "Button1")->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(e, "edtNumber")->isEnabled());
        child<QLineEdit>(e, "edtNumber")->setText("12.5");
        child<QPushButton>(e, "Button1")->click();
    });
    // The click opens the balance dialog modally. whenModal is registered beforehand so the
    // handler runs while the dialog is open.
    child<QPushButton>(accounts, "btnQCYE")->click();
    EXPECT_EQ(msgs.infos,
              QStringList({"金额超出范围：必须是有限的数字，绝对值小于10000000000000！", "保存成功！"}));
    // The stored balance is the corrected 12.5, so the refused figure was never written.
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = 1").toDouble(), 12.5);
}

// The limit is strict: 10000000000000 (1e13) is refused and 9999999999999 passes. The name column
// holds 255 characters, so 256 is refused and 255 is saved.
TEST_P(MasterFigures, AProductDialogRefusesAPriceBeyondTheLimitAndANameLongerThanItsColumn) {
    // The product row refers to category ID 1, the category inserted just before it.
    db().exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('工具', 1)");
    db().exec("INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 排序) VALUES ('A01', '扳手', 1, 1)");
    TfrmListProduct list(session(), ListMode::Browse);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditProduct*>(d);
        e->box("edtLSJ")->setText("10000000000000");
        child<QPushButton>(e, "Button1")->click();
        e->box("edtLSJ")->setText("9999999999999");
        // The price is already corrected here, so this click fails on the name alone. That is why
        // the expected messages hold the price refusal and then the name refusal.
        e->box("edtName")->setText(QString(256, QChar(u'长')));
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        e->box("edtName")->setText(QString(255, QChar(u'长')));
        child<QPushButton>(e, "Button1")->click();
    });
    list.Edit();
    EXPECT_EQ(msgs.infos, QStringList({"零售价超出范围：必须是有限的数字，绝对值小于10000000000000！",
                                       "货品名称太长：最多255个字符，现有256个！", "保存成功！"}));
    // 9999999999999 is exactly representable as a double, so an exact comparison holds.
    EXPECT_EQ(db().scalar("SELECT 零售价 FROM 货品表").toDouble(), 9999999999999.0);
    EXPECT_EQ(db().scalar("SELECT 货品名称 FROM 货品表").toString(), QString(255, QChar(u'长')));
}

// Runs every test of the fixture once per database engine the macro instantiates.
LANYI_INSTANTIATE_ENGINES(MasterFigures);

}  // namespace
