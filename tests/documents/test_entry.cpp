// What the document window relies on: the line dialog's logic with the
// bill's own price mode and warehouse, the checks before saving, and a failed
// save that leaves the document as it was.

#include "data/parameters.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Adds nothing to BooksTest; each test builds its own warehouses, products and opening stock
// through the fixture's helpers.
class Entry : public BooksTest {};

TEST_P(Entry, TheLineDialogUsesTheBillsPriceModeAndWarehouse) {
    const int main = warehouse("总仓"), other = warehouse("分仓");
    const int g = product("A01", 9);
    db().exec("UPDATE 货品表 SET 批发价 = 12 WHERE ID = ?", {g});
    // Opening stock: 4 in 总仓 at a cost of 2.5 and 1 in 分仓 at 7, so a warehouse-cost proposal
    // differs by warehouse.
    goLive({{main, g, 4, 2.5}, {other, g, 1, 7}});
    // With 允许修改出库价 off, the mode-0 出库单 case is the only one whose price is locked; the mode-2 出库单
    // case stays editable.
    db().exec("UPDATE 参数表 SET 允许修改出库价 = 0");
    // Each case traces one price mode: 0 gives 总仓's cost 2.5, 1 gives 分仓's cost 7, 2 gives the
    // wholesale price 12, 3 gives the purchase price 9.
    struct Case {
        const char* type;
        int priceMode;
        int warehouseID;
        double proposed;
        bool editable;
    } cases[] = {{"出库单", 0, main, 2.5, false},
                 {"入库单", 1, other, 7, true},
                 {"出库单", 2, main, 12, true},
                 {"入库单", 3, main, 9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priceMode);
        // A copy of the registered type, so changing its priceMode here leaves the shared type as
        // it was for later cases.
        DocumentType t = *DocumentTypes::find(c.type);
        t.priceMode = c.priceMode;
        Document d(t);
        d.set("仓库ID", c.warehouseID);
        LineDraft draft(db(), d, Parameters::read(db()));
        draft.startNew();
        ASSERT_TRUE(draft.setProductText("A01"));
        // Taking a product always proposes a quantity of 1, whatever the mode.
        EXPECT_EQ(draft.line().quantity, 1);
        EXPECT_EQ(draft.line().price, c.proposed);
        EXPECT_EQ(draft.priceEditable(), c.editable);
    }
}

TEST_P(Entry, EditingALineKeepsQuantityAndPriceUntilTheProductChanges) {
    const int w = warehouse("总仓");
    product("A01", 9);
    product("A02", 4);
    goLive();
    Document d = service().create(*DocumentTypes::find("入库单"));
    d.set("仓库ID", w);
    LineDraft draft(db(), d, Parameters::read(db()));
    draft.startNew();
    EXPECT_EQ(draft.validate(), QStringLiteral("请输入货品"));
    EXPECT_FALSE(draft.setProductText("nothing"));
    ASSERT_TRUE(draft.setProductText("A01"));
    // Quantity and price are kept to two decimals and the amount is worked from the rounded
    // figures: 2.35 × 1.01 = 2.3735, kept as 2.37.
    draft.setQuantityText("2.345");
    draft.setPriceText("1.005");
    EXPECT_EQ(draft.line().quantity, 2.35);
    EXPECT_EQ(draft.line().price, 1.01);
    EXPECT_EQ(draft.line().amount, 2.37);
    // An empty price leaves a product chosen, so validate reports the missing price rather than
    // the product.
    draft.setPriceText("");
    EXPECT_EQ(draft.validate(), QStringLiteral("请输入货品单价"));
    draft.setPriceText("1.01");
    const DocumentLine line = draft.line();

    // Retyping the same product while editing keeps the line's figures; only a different product
    // resets them to fresh proposals.
    draft.startEdit(line);
    ASSERT_TRUE(draft.setProductText("A01"));  // left the box unchanged
    EXPECT_EQ(draft.line().quantity, 2.35);
    EXPECT_EQ(draft.line().price, 1.01);
    ASSERT_TRUE(draft.setProductText("A02"));
    EXPECT_EQ(draft.line().quantity, 1);
    EXPECT_EQ(draft.line().price, 4);  // no stock there: the purchase price
}

TEST_P(Entry, SavingChecksInOrderAndAFailedSaveKeepsTheDocument) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    const DocumentType& t = *DocumentTypes::find("出库单");
    Document d = service().create(t);
    d.date = QDate(2026, 5, 31);
    // Each save reports only the first failing check, so the checks are met one at a time: date,
    // warehouse, 出库类型, then lines.
    EXPECT_EQ(service().save(d).message, QStringLiteral("单据日期不在本期间内，请重新输入日期!"));
    d.date = QDate(2026, 7, 31);  // after the period's end is allowed
    EXPECT_EQ(service().save(d).message, QStringLiteral("请输入仓库！"));
    d.set("仓库ID", w);
    EXPECT_EQ(service().save(d).message, QStringLiteral("请输入出库类型!"));
    d.set("业务类型", QStringLiteral("领用"));
    EXPECT_EQ(service().save(d).message, QStringLiteral("请输入货品"));
    // A line of 2 at 1.5 with an amount of 3, which becomes the bill's 总金额.
    d.lines << DocumentLine{0, g, "A01", "", "", 2, 1.5, 3, "", {}};
    const QString proposed = d.billNo;
    // Another workstation takes the proposed number: the save draws the next one.
    db().exec("INSERT INTO 出库单 (单号, 日期) VALUES (?, '2026-07-31')", {proposed});
    const Outcome o = service().save(d);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_NE(o.billNo, proposed);
    // The drawn number keeps the type's prefix and the bill's date.
    EXPECT_TRUE(o.billNo.startsWith("CK20260731"));
    EXPECT_NE(d.lines.first().id, 0);
    EXPECT_EQ(db().scalar("SELECT 总金额 FROM 出库单 WHERE 单号 = ?", {o.billNo}).toDouble(), 3);

    // A save that fails leaves everything entered in place for the next try.
    ASSERT_TRUE(approve(o.billNo).ok);
    d.memo = QStringLiteral("改过");
    d.lines << DocumentLine{0, g, "A01", "", "", 1, 1.5, 1.5, "", {}};
    const Document before = d;
    // Approval is what makes this save fail; the edits made to d before it must survive, and the
    // stored bill keeps its single line.
    EXPECT_EQ(service().save(d).message, QStringLiteral("已审核单据不能修改！"));
    EXPECT_EQ(d.memo, before.memo);
    EXPECT_EQ(d.lines.size(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 出库单子表 WHERE 单号 = ?", {o.billNo}).toInt(), 1);
}

LANYI_INSTANTIATE_ENGINES(Entry);

}  // namespace
