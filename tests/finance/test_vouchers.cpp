// Payment and receipt vouchers on both engines: the account balance, the
// partner balance and the money journal after every step, and the ledger
// check after every scenario.

#include "data/database.h"
#include "support/books.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Adds two shorthands to BooksTest for the voucher tests below.
class Vouchers : public BooksTest {
protected:
    // Fails the test with the voucher number and the refusal message when approval is refused. As
    // a fatal gtest assertion inside a helper, it ends only this helper, so the caller's next
    // checks still run.
    void approveOk(const QString& no) {
        const Outcome o = approve(no);
        ASSERT_TRUE(o.ok) << no.toStdString() << ": " << o.message.toStdString();
    }
    // The table name is pasted into the SQL text, so this only takes the fixed names these tests
    // pass.
    int rows(const char* table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

// Each twin against a partner and an account that have no balance rows yet,
// with a positive and a negative amount: what approval creates and moves, and
// that un-approval takes back exactly that.
TEST_P(Vouchers, ApprovalMovesAccountPartnerAndJournalAndUnapprovalTakesItBack) {
    // Expected effects per voucher: a payment of 100 takes 100 from the account and from payable
    // and records 100 as expense. A negative amount turns every sign, so a payment of −50 adds 50
    // to the account and records −50 as expense.
    struct Case {
        const char* type;
        const char* amount;  // as typed
        double account;      // the account's balance after approval
        double receivable, payable;
        const char* direction;
        double income, expense;
    } cases[] = {
        {"付款单", "100", -100, 0, -100, "支出", 0, 100},
        {"收款单", "100", 100, -100, 0, "收入", 100, 0},
        {"付款单", "-50", 50, 0, 50, "支出", 0, -50},
        {"收款单", "-50", -50, 50, 0, "收入", -50, 0},
    };
    goLive();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount);
        // A fresh account and partner per case, named with the running n, so each approval starts
        // with no balance rows and cases cannot disturb one another.
        const int a = account(QStringLiteral("帐户%1").arg(++n)),
                  p = partner(QStringLiteral("单位%1").arg(n));
        const QString before = ledgerSnapshot();
        const QString no = voucher(QString::fromUtf8(c.type), a, p, QString::fromUtf8(c.amount));
        approveOk(no);
        EXPECT_EQ(accountBalance(a), std::optional<double>(c.account));
        EXPECT_EQ(partnerBalance(p), std::optional(std::make_pair(c.receivable, c.payable)));
        auto m = db().row("SELECT * FROM 帐户收支明细表 WHERE 单号 = ?", {no});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->value("帐户ID").toInt(), a);
        EXPECT_EQ(m->value("往来单位ID").toInt(), p);
        // No department was given to the voucher, so the journal row carries −1.
        EXPECT_EQ(m->value("部门ID").toInt(), -1);
        EXPECT_EQ(m->value("收支").toString(), QString::fromUtf8(c.direction));
        EXPECT_EQ(m->value("收支类型").toString(), "付货款");
        EXPECT_DOUBLE_EQ(m->value("收入金额").toDouble(), c.income);
        EXPECT_DOUBLE_EQ(m->value("支出金额").toDouble(), c.expense);
        EXPECT_EQ(m->value("年度").toInt(), year);
        EXPECT_EQ(m->value("期间").toInt(), period);
        expectConsistent();

        // After un-approval the balances read 0 rather than empty, because the rows approval
        // created remain.
        ASSERT_TRUE(unapprove(no).ok);
        EXPECT_EQ(accountBalance(a), std::optional<double>(0));
        EXPECT_EQ(partnerBalance(p), std::optional(std::make_pair(0.0, 0.0)));
        EXPECT_FALSE(db().exists("SELECT 1 FROM 帐户收支明细表 WHERE 单号 = ?", {no}));
        expectConsistent();
        // Rows created by the approval stay at zero; nothing else differs.
        approveOk(no);
        ASSERT_TRUE(unapprove(no).ok);
        EXPECT_EQ(ledgerSnapshot().count('\n'), before.count('\n') + 2);
    }
}

TEST_P(Vouchers, AVoucherWithoutAPartnerMovesOnlyTheAccount) {
    goLive();
    const int a = account("现金"), p = partner("甲");
    // A first receipt of 30 gives the partner a nonzero balance, so any movement caused by the
    // partner-less vouchers below would show.
    approveOk(voucher("收款单", a, p, 30));
    const auto partnerBefore = partnerBalance(p);
    for (const char* type : {"付款单", "收款单"}) {
        SCOPED_TRACE(type);
        // Partner ID 0 is passed; the saved voucher is read back from the table named after its
        // type and must hold −1.
        const QString no = voucher(QString::fromUtf8(type), a, 0, 20);
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT 往来单位ID FROM %1 WHERE 单号 = ?").arg(type), {no}).toInt(),
            -1);
        // Counted before approval, so a balance row added for any partner would change the number.
        const int balanceRows = rows("当前应收应付表");
        approveOk(no);
        EXPECT_EQ(rows("当前应收应付表"), balanceRows);
        EXPECT_EQ(partnerBalance(p), partnerBefore);
        EXPECT_EQ(db().scalar("SELECT 往来单位ID FROM 帐户收支明细表 WHERE 单号 = ?", {no}).toInt(), -1);
        expectConsistent();
        ASSERT_TRUE(unapprove(no).ok);
        EXPECT_EQ(rows("当前应收应付表"), balanceRows);
        EXPECT_EQ(partnerBalance(p), partnerBefore);
        // Re-approved, so the final account balance includes every voucher of the loop.
        approveOk(no);
    }
    EXPECT_EQ(accountBalance(a), std::optional<double>(30));  // +30, −20, +20
    expectConsistent();
}

// Balances are stored rounded: 0.1 + 0.2 is 0.3, not 0.30000000000000004.
TEST_P(Vouchers, AccountAndPartnerBalancesAreRoundedToTheDecimals) {
    goLive();
    const int a = account("银行"), p = partner("甲");
    approveOk(voucher("收款单", a, p, 0.1));
    approveOk(voucher("收款单", a, p, 0.2));
    approveOk(voucher("付款单", a, p, "0.125"));  // stored as 0.13
    // 0.1 + 0.2 − 0.13 = 0.17. Exact equality holds only because stored balances are rounded.
    // Receipts lower receivable to −0.3, and the payment lowers payable to −0.13.
    EXPECT_EQ(accountBalance(a), std::optional<double>(0.17));
    EXPECT_EQ(partnerBalance(p), std::optional(std::make_pair(-0.3, -0.13)));
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 金额 FROM 付款单").toDouble(), 0.13);
    expectConsistent();
}

// The account is checked first, then the kind, then the amount, and the messages differ between
// the two types. The last case shows that an amount with surrounding spaces is saved as −7.5.
TEST_P(Vouchers, SavingChecksInOrderAndRefusesAnAmountThatIsNoNumber) {
    const int a = account("现金");
    struct Case {
        const char* type;
        bool account, kind;
        QVariant amount;
        const char* message;  // nullptr: saved
    } cases[] = {
        {"付款单", false, true, "10", "请输入付款帐户！"},
        {"收款单", false, true, "10", "请输入收款帐户！"},
        {"付款单", true, false, "10", "请输入收支类型"},
        {"收款单", true, false, "10", "请输入收支类型!"},
        {"收款单", true, true, "", "金额输入不合法!请重新输入"},
        {"收款单", true, true, QVariant(), "金额输入不合法!请重新输入"},
        {"付款单", true, true, "12a", "金额输入不合法!请重新输入"},
        {"付款单", true, true, " -7.5 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.amount.toString().toStdString());
        // Each case starts from a new document of its type, so no field carries over from an
        // earlier case.
        Document d = service().create(*DocumentTypes::find(QString::fromUtf8(c.type)));
        if (c.account) d.set("帐户ID", a);
        if (c.kind) d.set("收支类型", "付货款");
        d.set("金额", c.amount);
        const Outcome o = service().save(d);
        EXPECT_EQ(o.message, c.message ? QString::fromUtf8(c.message) : QString());
        EXPECT_EQ(o.ok, c.message == nullptr);
    }
    // Every receipt case was refused, so nothing reached 收款单.
    EXPECT_EQ(rows("收款单"), 0);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 金额 FROM 付款单").toDouble(), -7.5);
}

LANYI_INSTANTIATE_ENGINES(Vouchers);

}  // namespace
