// The assembly window proposes the header product's cost as the lines do:
// stock whose value went below zero is valued at the last known cost.

#include <QComboBox>
#include <QTest>

#include "data/database.h"
#include "framework/gui_lookupbox.h"
#include "inventory/frmassembly.h"
#include "inventory/frmstockslips.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class AssemblyCost : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
    }
    ScopedActions actions;
    ScriptedMessages msgs;
};

TEST_P(AssemblyCost, ADisassemblyOfStockWorthLessThanNothingIsProposedAtTheLastKnownCost) {
    // Without negative stock allowed, issuing 2 before any receipt would be refused and the value
    // could not fall below zero.
    setNegativeStock(true);
    const int w = warehouse("总仓"), kit = product("K01", 99);
    goLive();
    issue(w, {{kit, 2, 10}});
    receive(w, {{kit, 3, 5}});
    // Issuing 2 at 10 and then receiving 3 at 5 leaves one unit worth 0 − 20 + 15 = −5.
    ASSERT_EQ(figures(w, kit).closeAmt, -5);
    bool shown = false;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBillZZCXD*>(d);
        ASSERT_TRUE(bill);
        activate(bill);
        bill->lookup("仓库ID")->lineEdit()->setFocus();
        typeHere("总仓");
        enterHere();
        QComboBox* kind = bill->choiceBox("业务类型");
        ASSERT_TRUE(kind);
        kind->setCurrentIndex(kind->findText("拆卸"));
        child<QLineEdit>(bill, "edtNumber")->setFocus();
        typeHere("K01");
        enterHere();
        EXPECT_EQ(lookupBox(bill, "edtNumber")->id(), kit);
        // The value is below zero, so the proposed price is the receipt's 5, not the −5 per unit
        // that the closing figures would give.
        EXPECT_EQ(child<QLineEdit>(bill, "edtDJ")->text(), "5");
        shown = true;
        // Two yes answers are queued for the prompts that Escape brings up, so the window closes
        // without saving.
        msgs.answerWith({true, true});  // leave without saving
        QTest::keyClick(bill, Qt::Key_Escape);
    });
    // Opens the assembly window modally through its registered action; the handler above runs
    // while the window is shown.
    actionRegistration("actZZCXD")->handler(session());
    EXPECT_TRUE(shown);
}

LANYI_INSTANTIATE_ENGINES(AssemblyCost);

}  // namespace
