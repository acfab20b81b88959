// What a clerk finds proposed: the line dialog's stock on hand and last price
// with the partner (and the parameter that proposes that price), the
// choices of the last document of the same type, the last user at log-in and
// the opening entry's cost.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "admin/frmsystemedit.h"
#include "admin/systemsettings.h"
#include "app/cli.h"
#include "app/frmlogin.h"
#include "data/password.h"
#include "data/refusal.h"
#include "data/workstation.h"
#include "documents/clerkdefaults.h"
#include "documents/frmbasebill.h"
#include "documents/frmeditinvoke.h"
#include "documents/linefacts.h"
#include "framework/gui_lookupbox.h"
#include "period/frmqckc.h"
#include "period/golive.h"
#include "support/billkeys.h"
#include "support/books.h"
#include "support/cliargs.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ClerkDefaults : public BooksTest {
protected:
    void setPartnerLastPrice(bool on) {
        db().exec("UPDATE 参数表 SET 单价取往来单位最近价格 = ?", {on ? 1 : 0});
    }
    // A new document of the type with warehouse and partner chosen.
    Document newDocument(const QString& type, int w, int partnerID) {
        Document d = service().create(*DocumentTypes::find(type));
        d.set("仓库ID", w);
        if (partnerID) d.set("往来单位ID", partnerID);
        return d;
    }
    double proposed(const Document& d, int productID) {
        return LineDraft(db(), d, Parameters::read(db())).proposedPrice(productID);
    }
    QString approved(const QString& type, int w, int partnerID, const QList<SlipLine>& lines) {
        const QString no = tradeBill(type, w, partnerID, lines);
        const Outcome o = approve(no);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        return no;
    }
};

// Two suppliers and a customer trading product A; B never traded.
class LastPrices : public ClerkDefaults {
protected:
    void SetUp() override {
        ClerkDefaults::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        other = warehouse("分仓");
        a = product("A01", 2.5);
        b = product("B01", 1.5);
        db().exec("UPDATE 货品表 SET 批发价 = 8 WHERE ID = ?", {a});
        s1 = partner("供应商甲");
        s2 = partner("供应商乙");
        c1 = partner("客户丙");
        goLive({{w, a, 10, 2}});
        approved("采购收货单", w, s1, {{a, 5, 3}});
        approved("采购收货单", w, s1, {{b, 1, 1}, {a, 2, 3.2}});  // the later one counts
        tradeBill("采购收货单", w, s1, {{a, 1, 9.9}});            // never approved: not a price
        approved("采购收货单", other, s2, {{a, 4, 4}});
        approved("采购退货单", w, s1, {{a, 1, 7.7}});  // a return's price is not a purchase price
        approved("销售出货单", w, c1, {{a, 3, 6}});
    }
    int w = 0, other = 0, a = 0, b = 0, s1 = 0, s2 = 0, c1 = 0;
};

TEST_P(LastPrices, TheLastPriceIsTheLatestApprovedPurchaseOrSaleWithThatPartner) {
    struct Case {
        PartnerPriceSide side;
        int partner;
        int product;
        std::optional<double> price;
    };
    const QList<Case> cases = {
        {PartnerPriceSide::Purchase, s1, a, 3.2},          {PartnerPriceSide::Purchase, s2, a, 4.0},
        {PartnerPriceSide::Purchase, s1, b, 1.0},          {PartnerPriceSide::Purchase, s2, b, std::nullopt},
        {PartnerPriceSide::Purchase, c1, a, std::nullopt}, {PartnerPriceSide::Sales, c1, a, 6.0},
        {PartnerPriceSide::Sales, s1, a, std::nullopt},    {PartnerPriceSide::None, s1, a, std::nullopt},
        {PartnerPriceSide::Purchase, 0, a, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lastPartnerPrice(db(), c.side, c.partner, c.product), c.price)
            << int(c.side) << " partner " << c.partner << " product " << c.product;
    }
    EXPECT_EQ(partnerPriceSide(*DocumentTypes::find("采购退货单")), PartnerPriceSide::Purchase);
    EXPECT_EQ(partnerPriceSide(*DocumentTypes::find("销售退货单")), PartnerPriceSide::Sales);
    EXPECT_EQ(partnerPriceSide(*DocumentTypes::find("入库单")), PartnerPriceSide::None);

    // The figures beside the price: stock in the document's own warehouse.
    // 总仓: 10 opening + 5 + 2 bought - 1 returned - 3 sold.
    const LineFacts inMain = lineFacts(db(), newDocument("销售出货单", w, c1), a);
    EXPECT_EQ(inMain.onHand, 13.0);
    EXPECT_EQ(inMain.lastPrice, 6.0);
    EXPECT_EQ(partnerPriceCaption(inMain.side), "最近售价");
    const LineFacts inOther = lineFacts(db(), newDocument("采购收货单", other, s2), a);
    EXPECT_EQ(inOther.onHand, 4.0);
    EXPECT_EQ(inOther.lastPrice, 4.0);
    // No warehouse, no partner chosen yet: nothing to show.
    const LineFacts bare = lineFacts(db(), newDocument("采购收货单", 0, 0), a);
    EXPECT_FALSE(bare.onHand);
    EXPECT_FALSE(bare.lastPrice);
    // A stock slip has no partner price, only the stock.
    const LineFacts slip = lineFacts(db(), newDocument("入库单", w, s1), a);
    EXPECT_EQ(slip.onHand, 13.0);
    EXPECT_EQ(slip.side, PartnerPriceSide::None);
    EXPECT_FALSE(slip.lastPrice);
}

TEST_P(LastPrices, TheParameterProposesTheLastPriceInsteadOfTheTypesOwnWhereThereIsOne) {
    struct Case {
        QString type;
        int partner;
        int product;
        double off, on;  // the proposal without and with 单价取往来单位最近价格
    };
    const QList<Case> cases = {
        {"采购收货单", s1, a, 2.5, 3.2},  // purchase price / last purchase from s1
        {"采购退货单", s2, a, 2.5, 4.0},
        {"采购收货单", s2, b, 1.5, 1.5},  // never bought from s2: the purchase price stays
        {"销售出货单", c1, a, 8.0, 6.0},  // wholesale price / last sale to c1
        {"销售出货单", s1, a, 8.0, 8.0},
    };
    // A stock slip keeps its own proposal (the warehouse's cost) whatever the parameter.
    const double slipOwn = proposed(newDocument("入库单", w, s1), a);
    for (const bool on : {false, true}) {
        setPartnerLastPrice(on);
        EXPECT_EQ(proposed(newDocument("入库单", w, s1), a), slipOwn);
        EXPECT_EQ(Parameters::read(db()).partnerLastPrice, on);
        for (const Case& c : cases) {
            EXPECT_EQ(proposed(newDocument(c.type, w, c.partner), c.product), on ? c.on : c.off)
                << c.type.toStdString() << " partner " << c.partner << (on ? " on" : " off");
        }
    }
    // The product taken in the line dialog's logic gets the proposal as its price.
    Document d = newDocument("采购收货单", w, s1);
    LineDraft draft(db(), d, Parameters::read(db()));
    ASSERT_TRUE(draft.setProductText("A01"));
    EXPECT_EQ(draft.priceText(), "3.2");
}

TEST_P(LastPrices, TheLineDialogShowsStockAndLastPriceBesideThePrice) {
    setPartnerLastPrice(true);
    ScriptedMessages msgs;
    Document d = newDocument("采购收货单", w, s1);
    QWidget host;
    host.resize(1366, 768);
    TfrmEditInvoke line(&host, session(), d, EditMode::Add, -1, LineRules{true, false}, {});
    line.show();
    activate(&line);
    EXPECT_EQ(child<QLabel>(line, "lblLastPrice")->text(), "最近进价：");
    typeInto(child<QLineEdit>(line, "edtNumber"), "A01");
    QTest::keyClick(child<QLineEdit>(line, "edtNumber"), Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(line, "edtDJ")->text(), "3.2");
    EXPECT_EQ(child<QLabel>(line, "lblStock")->text(), "库存：13");
    EXPECT_EQ(child<QLabel>(line, "lblLastPrice")->text(), "最近进价：3.2");
    EXPECT_TRUE(child<QLabel>(line, "lblStock")->isVisible());
    EXPECT_TRUE(child<QLabel>(line, "lblLastPrice")->isVisible());
    // Nothing inside the dialog is cut off: the labels get the width their text needs.
    EXPECT_GE(child<QLabel>(line, "lblLastPrice")->width(),
              child<QLabel>(line, "lblLastPrice")->sizeHint().width());
    EXPECT_LE(line.frameGeometry().width(), 1366);
    shot(&line, "line-dialog-facts");
    // The next line's product shows its own figures.
    msgs.answerWith({true});  // 添加成功是否继续添加: yes
    altKey(&line, Qt::Key_A);
    ASSERT_EQ(d.lines.size(), 1);
    EXPECT_EQ(child<QLabel>(line, "lblStock")->text(), "库存：");
    typeInto(child<QLineEdit>(line, "edtNumber"), "B01");
    QTest::keyClick(child<QLineEdit>(line, "edtNumber"), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(line, "lblStock")->text(), "库存：1");
    EXPECT_EQ(child<QLabel>(line, "lblLastPrice")->text(), "最近进价：1");

    // A stock slip without a partner price shows the stock only.
    Document slip = newDocument("入库单", w, 0);
    TfrmEditInvoke slipLine(&host, session(), slip, EditMode::Add, -1, LineRules{true, false}, {});
    slipLine.show();
    activate(&slipLine);
    typeInto(child<QLineEdit>(slipLine, "edtNumber"), "A01");
    QTest::keyClick(child<QLineEdit>(slipLine, "edtNumber"), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(slipLine, "lblStock")->text(), "库存：13");
    EXPECT_FALSE(child<QLabel>(slipLine, "lblLastPrice")->isVisible());
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join(' ').toStdString();
}

// ---- The parameter, in the window and lanyi-cli ----

TEST_P(ClerkDefaults, TheLastPriceParameterIsOffUntilSetInTheWindowOrWithParamsSet) {
    EXPECT_FALSE(Parameters::read(db()).partnerLastPrice);
    EXPECT_TRUE(settingsLines(db()).contains("单价取往来单位最近价格=0"));
    ScriptedMessages msgs;
    {
        TfrmSystemEdit d(session());
        d.start();
        EXPECT_FALSE(child<QCheckBox>(d, "chkLastPrice")->isChecked());
        child<QCheckBox>(d, "chkLastPrice")->setChecked(true);
        child<QPushButton>(d, "Button1")->click();
    }
    EXPECT_TRUE(Parameters::read(db()).partnerLastPrice);
    {
        TfrmSystemEdit d(session());
        d.start();
        EXPECT_TRUE(child<QCheckBox>(d, "chkLastPrice")->isChecked());
    }
    setSetting(session(), "单价取往来单位最近价格", "0");
    EXPECT_FALSE(Parameters::read(db()).partnerLastPrice);
    setSetting(session(), "单价取往来单位最近价格", "是");
    EXPECT_TRUE(settingsLines(db()).contains("单价取往来单位最近价格=1"));
    EXPECT_THROW(setSetting(session(), "单价取往来单位最近价格", "也许"), Refusal);
}

// ---- The last document's choices ----

TEST_P(ClerkDefaults, ANewDocumentProposesWhatThisUserLastChoseForThatType) {
    const int w = warehouse("总仓");
    const int w2 = warehouse("分仓");
    const int dep = department("仓储部");
    const int p = partner("供应商甲");
    const int g = product("A01", 2);
    goLive();
    db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('其他入库', '入库', 1)");
    db().exec("INSERT INTO 出入库类型表 (出入库类型, 出入库, 排序) VALUES ('赠品入库', '入库', 2)");
    ScriptedMessages msgs;
    msgs.answerWith({false});  // 保存成功是否继续新增: no
    {
        TfrmBaseBill bill(session(), billType("入库单"), BillMode::New, QString());
        bill.start();
        // Nothing remembered yet.
        EXPECT_EQ(bill.lookup("仓库ID")->id(), 0);
        bill.lookup("仓库ID")->setChoice(w2, "分仓");
        bill.choiceBox("业务类型")->setCurrentText("赠品入库");
        bill.lookup("部门ID")->setChoice(dep, "仓储部");
        bill.lookup("往来单位ID")->setChoice(p, "供应商甲");
        bill.document().lines = documentLines({{g, 1, 2}});
        bill.refreshLines();
        ASSERT_TRUE(bill.SaveBill()) << msgs.infos.join(' ').toStdString();
    }
    {
        TfrmBaseBill bill(session(), billType("入库单"), BillMode::New, QString());
        bill.start();
        EXPECT_EQ(bill.lookup("仓库ID")->id(), w2);
        EXPECT_EQ(bill.lookup("仓库ID")->text(), "分仓");
        EXPECT_EQ(bill.choiceBox("业务类型")->currentText(), "赠品入库");
        EXPECT_EQ(bill.lookup("部门ID")->text(), "仓储部");
        // The partner is not a habit: each document names its own.
        EXPECT_EQ(bill.lookup("往来单位ID")->id(), 0);
        shot(&bill, "bill-proposed");
    }
    {
        // Another type keeps its own memory.
        TfrmBaseBill out(session(), billType("出库单"), BillMode::New, QString());
        out.start();
        EXPECT_EQ(out.lookup("仓库ID")->id(), 0);
    }
    // Another user of this workstation has nothing proposed by the first one's choices.
    const int clerk = int(db().insert(
        "INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('张三', ?, 1, 2)", {hashPassword("x")}));
    loginAs(TUser{clerk, "张三", 1});
    {
        TfrmBaseBill bill(session(), billType("入库单"), BillMode::New, QString());
        bill.start();
        EXPECT_EQ(bill.lookup("仓库ID")->id(), 0);
        EXPECT_EQ(bill.choiceBox("业务类型")->currentText(), "");
    }
    Q_UNUSED(w);
}

TEST_P(ClerkDefaults, ARememberedChoiceThatNamesNothingAnyMoreIsNotProposed) {
    const int w = warehouse("总仓");
    const int gone = warehouse("旧仓");
    const int acc = account("现金");
    db().exec("INSERT INTO 收支类型表 (收支类型, 收支, 排序) VALUES ('付货款', '支出', 1)");
    db().exec("DELETE FROM 仓库表 WHERE ID = ?", {gone});

    Document slip(*DocumentTypes::find("出库单"));
    proposeChoices(db(), slip, {{"仓库ID", gone}, {"业务类型", "不再有的类型"}, {"部门ID", 999}});
    EXPECT_EQ(slip.id("仓库ID"), 0);
    EXPECT_EQ(slip.text("业务类型"), "");
    EXPECT_EQ(slip.id("部门ID"), 0);
    proposeChoices(db(), slip, {{"仓库ID", w}});
    EXPECT_EQ(slip.id("仓库ID"), w);
    EXPECT_EQ(slip.name("仓库ID"), "总仓");

    // A voucher's account and 收支类型 go through the workstation's memory and come back.
    Document paid(*DocumentTypes::find("付款单"));
    paid.set("帐户ID", acc, "现金");
    paid.set("收支类型", "付货款");
    paid.set("金额", 5);
    EXPECT_EQ(rememberedChoices(paid), (QVariantMap{{"帐户ID", acc}, {"收支类型", "付货款"}}));
    rememberDocumentChoices(db(), 1, paid);
    Document next(*DocumentTypes::find("付款单"));
    proposeRememberedChoices(db(), 1, next);
    EXPECT_EQ(next.id("帐户ID"), acc);
    EXPECT_EQ(next.name("帐户ID"), "现金");
    EXPECT_EQ(next.text("收支类型"), "付货款");
    // Another account set on this workstation remembers its own.
    EXPECT_NE(accountSetKey(db()), QString());
    EXPECT_TRUE(WorkstationMemory(db()).documentChoices(2, "付款单").isEmpty());
}

// ---- Log-in ----

TEST_P(ClerkDefaults, TheLogInProposesTheLastUserOfThisWorkstation) {
    const int clerk = int(db().insert(
        "INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('张三', ?, 2, 2)", {hashPassword("abc")}));
    ScriptedMessages msgs;
    {
        TfrmLogin first(db());
        EXPECT_EQ(child<QComboBox>(first, "cboUserList")->currentIndex(), -1);  // nobody logged in here yet
        child<QComboBox>(first, "cboUserList")
            ->setCurrentIndex(child<QComboBox>(first, "cboUserList")->findText("张三"));
        child<QLineEdit>(first, "EdtPWD")->setText("abc");
        child<QPushButton>(first, "btnOK")->click();
        ASSERT_TRUE(first.chosen());
    }
    TfrmLogin next(db());
    next.show();
    activate(&next);
    EXPECT_EQ(child<QComboBox>(next, "cboUserList")->currentText(), "张三");
    EXPECT_EQ(child<QComboBox>(next, "cboUserList")->currentData().toInt(), clerk);
    // Only the password is left to type.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(next, "EdtPWD"));
    QTest::keyClicks(child<QLineEdit>(next, "EdtPWD"), "abc");
    child<QPushButton>(next, "btnOK")->click();
    ASSERT_TRUE(next.chosen());
    EXPECT_EQ(next.chosen()->id, clerk);
    // A wrong password does not change who is proposed.
    TfrmLogin third(db());
    child<QComboBox>(third, "cboUserList")
        ->setCurrentIndex(child<QComboBox>(third, "cboUserList")->findText("管理员"));
    child<QLineEdit>(third, "EdtPWD")->setText("wrong");
    child<QPushButton>(third, "btnOK")->click();
    EXPECT_EQ(child<QComboBox>(TfrmLogin(db()), "cboUserList")->currentText(), "张三");
}

// ---- Opening stock ----

TEST_P(ClerkDefaults, TheOpeningEntryProposesTheProductsPurchasePriceAsItsCost) {
    warehouse("总仓");
    product("A01", 4.5);
    ScriptedMessages msgs;
    msgs.answerWith({false});  // 保存成功是否继续新增: no
    TfrmListQCKC list(session());
    list.show();
    whenModal([&](QDialog* d) {
        auto* e = qobject_cast<TfrmEditQCKC*>(d);
        ASSERT_TRUE(e);
        activate(e);
        typeHere("总仓");
        enterHere();
        typeHere("A01");
        enterHere();
        EXPECT_EQ(child<QLineEdit>(e, "edtDJ")->text(), "4.5");
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        typeHere("2");
        enterHere();
        EXPECT_EQ(child<QLineEdit>(e, "edtJE")->text(), "9");
        altKey(e, Qt::Key_S);
    });
    list.AddNew();
    EXPECT_EQ(db().scalar("SELECT 成本价 FROM 期初库存表").toDouble(), 4.5);
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 期初库存表").toDouble(), 9.0);
    EXPECT_EQ(proposedOpeningCost(db(), Parameters::read(db()), product("A02", 1.005)), 1.01);
}

// ---- The same through lanyi-cli ----

class ClerkDefaultsCli : public CliBooksTest {
protected:
    QString ok(const QStringList& args) {
        const CliRun r = cli->onBooks(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.text().toStdString();
        return r.out;
    }
};

TEST_P(ClerkDefaultsCli, OpeningCostLinePriceAndTheParameterFromTheCommandLine) {
    ok({"record", "add", "仓库", "仓库名称=总仓"});
    ok({"record", "add", "货品类别", "类别名称=五金"});
    ok({"record", "add", "货品", "货品编号=A01", "货品名称=螺丝", "货品类别=五金", "采购价=4.5", "批发价=8"});
    ok({"record", "add", "往来单位", "单位名称=供应商甲", "供应商=是"});
    // Without a cost the entry takes the product's 采购价, as the dialog proposes.
    ok({"opening", "set", "总仓", "A01", "2"});
    EXPECT_TRUE(ok({"opening", "list"}).contains("4.50\t9.00")) << ok({"opening", "list"}).toStdString();
    ok({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"});

    // An approved receipt as the look-up reads it (its posting is beside the point here).
    auto bdb = cli->openBooks();
    const QString no = "CS202606150001";
    bdb->exec(
        "INSERT INTO 采购收货单 (单号, 日期, 往来单位ID, 仓库ID, 审核, 年度, 期间, 业务类型) "
        "SELECT ?, '2026-06-15', o.ID, w.ID, 1, 2026, 6, '采购收货' FROM 往来单位表 o, 仓库表 w "
        "WHERE o.单位名称 = '供应商甲' AND w.仓库名称 = '总仓'",
        {no});
    bdb->exec(
        "INSERT INTO 采购收货单子表 (单号, 货品ID, 数量, 单价, 金额, 排序) "
        "SELECT ?, ID, 1, 3.8, 3.8, 1 FROM 货品表 WHERE 货品编号 = 'A01'",
        {no});
    const QStringList args = {"line-price", "采购收货单", "A01",     "--warehouse",
                              "总仓",       "--partner",  "供应商甲"};
    EXPECT_EQ(ok(args), "单价=4.5\n库存=2\n最近进价=3.8\n");
    ok({"params", "set", "单价取往来单位最近价格", "1"});
    EXPECT_TRUE(ok({"params", "show"}).contains("单价取往来单位最近价格=1"));
    EXPECT_EQ(ok(args), "单价=3.8\n库存=2\n最近进价=3.8\n");
    // A sale to someone never sold to: the wholesale price, no last price.
    EXPECT_EQ(ok({"line-price", "销售出货单", "A01", "--warehouse", "总仓", "--partner", "供应商甲"}),
              "单价=8\n库存=2\n最近售价=无\n");
    const CliRun bad = cli->onBooks({"line-price", "付款单", "A01"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.text().contains("无此单据类型")) << bad.text().toStdString();
}

}  // namespace

LANYI_INSTANTIATE_ENGINES(ClerkDefaults);
LANYI_INSTANTIATE_ENGINES(ClerkDefaultsCli);
LANYI_INSTANTIATE_ENGINES(LastPrices);
