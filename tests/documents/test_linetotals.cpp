// The 合计 row under a document's lines: the quantity and the amount of
// every line, the price left alone, following the lines as they change.

#include <QApplication>
#include <QTest>

#include "documents/frmbasebill.h"
#include "framework/gui_gridtotals.h"
#include "inventory/frmstockslips.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture run once per database engine by LANYI_INSTANTIATE_ENGINES; the inventory actions are
// registered so that ShowBill can open the 入库单 window, and they stay registered while `actions`
// lives.
class LineTotals : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        // A skipped or failed base setup leaves no books, so the action registration is not
        // attempted.
        if (IsSkipped() || HasFatalFailure()) return;
        registerInventoryActions();
    }
    ScopedActions actions;
};

// Finds a grid column by its header caption: the first column whose horizontal header text matches
// exactly, or -1 when no caption matches.
int columnOf(QTableView* grid, const QString& caption) {
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption) return c;
    }
    return -1;
}

TEST_P(LineTotals, TheLinesAddUpUnderTheirColumns) {
    const int w = warehouse("总仓");
    const int a = product("A01");
    const int b = product("A02");
    goLive();
    // 3 × 2.50 + 1.5 × 4 + 10 × 0.333 (3.33): 14.5 pieces worth 16.83.
    const QString no = slip(true, w, {{a, 3, 2.5}, {b, 1.5, 4}, {a, 10, 0.333}});
    ASSERT_FALSE(no.isEmpty());
    ScriptedMessages msgs;
    bool seen = false;
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        // The window gets a fixed size, and zero-length wait lets pending layout and show events
        // run, so the totals row is visible and filled before it is read.
        bill->resize(1366, 700);
        QTest::qWait(0);
        ASSERT_TRUE(child<TGridTotals>(bill, "grdTotals")->isVisible());
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")->textAt(0), "合计");
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "数量")),
                  "14.5");
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "金额")),
                  "16.83");
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "单价")),
                  "");
        // A text column gets no total either, like the price column above.
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "货品名称")),
                  "");
        EXPECT_EQ(child<QLineEdit>(bill, "edtZJE")->text(), "16.83");
        // A line taken away leaves the row in step.
        bill->document().lines.removeLast();
        // The document's lines were changed behind the grid, so the grid is refreshed; dropping
        // the 10 × 0.333 line leaves 3 + 1.5 = 4.5 pieces worth 7.5 + 6 = 13.5.
        bill->refreshLines();
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "数量")),
                  "4.5");
        EXPECT_EQ(child<TGridTotals>(bill, "grdTotals")
                      ->textAt(columnOf(child<QTableView>(bill, "dbgrd1"), "金额")),
                  "13.5");
        shot(bill, "bill_totals");
        seen = true;
        // Rejecting ends the modal loop so ShowBill returns; `seen` proves the checks above ran at
        // all.
        d->reject();
    });
    ShowBill(session(), "入库单", BillMode::View, no);
    EXPECT_TRUE(seen);
}

LANYI_INSTANTIATE_ENGINES(LineTotals);

}  // namespace
