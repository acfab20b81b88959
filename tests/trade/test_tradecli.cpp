// A trading day through lanyi-cli: buy, sell, a return each way, pay the
// supplier and receive from the customer, the balances and the check.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "app/cli.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture for driving lanyi-cli against a books set, with a handle opened on the same books so the
// test can seed tables and read them back directly.
class TradeCli : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        // If the base setup failed or skipped the engine, there is no usable cli, so opening the
        // books is skipped too.
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
    }

    // Passes args to the cli and returns its exit code, where 0 is success and 1 is a refused
    // command in this test; any output goes into text.
    int run(const QStringList& args, QString* text = nullptr) { return cli->onBooks(args, text); }
    // Each call bumps the counter, so every import gets its own file (f1.json, f2.json, …) and no
    // document list overwrites an earlier one.
    QString write(const QByteArray& text) {
        return cli->write(QStringLiteral("f%1.json").arg(++files), text);
    }
    // Uses EXPECT rather than ASSERT so the test carries on after a failing command; the output
    // then does not parse, and the caller gets an empty object whose lookups fail the later
    // checks.
    QJsonObject json(const QStringList& args) {
        QString out;
        EXPECT_EQ(run(args, &out), 0) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    std::unique_ptr<Database> bdb;
    int files = 0;
};

TEST_P(TradeCli, BuySellReturnPayAndReceive) {
    // Seeds one warehouse, one product (purchase price 2, wholesale 5), a supplier, a customer, a
    // salesman and a bank account; the documents below refer to these by name or code.
    bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
    bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称, 采购价, 批发价) VALUES ('A01', '螺丝', 2, 5)");
    bdb->exec("INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商) VALUES ('G01', '供应商甲', 1)");
    bdb->exec("INSERT INTO 往来单位表 (单位代码, 单位名称, 客户) VALUES ('K01', '客户乙', 1)");
    bdb->exec("INSERT INTO 员工表 (员工代码, 员工姓名) VALUES ('Y01', '张三')");
    bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称) VALUES ('YH', '工商银行')");
    QString out;
    ASSERT_EQ(run({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
        << out.toStdString();

    // The switch is off in a new set; it is turned on and stays on.
    ASSERT_EQ(run({"features"}, &out), 0);
    // A new set reports the purchase-sales-finance switch as "：否"; after "on" the 参数表 flag reads
    // 1, and an argument other than on is refused with exit code 1.
    EXPECT_TRUE(out.contains(QStringLiteral("：否"))) << out.toStdString();
    ASSERT_EQ(run({"features", "on"}, &out), 0) << out.toStdString();
    EXPECT_EQ(bdb->scalar("SELECT 启用采购销售财务 FROM 参数表").toInt(), 1);
    EXPECT_EQ(run({"features", "maybe"}, &out), 1);

    const QByteArray docs = R"([
        {"type": "采购收货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "供应商甲",
         "lines": [{"product": "A01", "quantity": 10}]},
        {"type": "销售出货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "客户乙", "salesman": "张三",
         "lines": [{"product": "A01", "quantity": 4}]},
        {"type": "销售退货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "客户乙",
         "lines": [{"product": "A01", "quantity": 1, "price": 5}]},
        {"type": "采购退货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "供应商甲",
         "lines": [{"product": "A01", "quantity": 2, "price": 2}]},
        {"type": "付款单", "date": "2026-06-15", "account": "工商银行", "partner": "供应商甲",
         "iotype": "付货款", "amount": 10},
        {"type": "收款单", "date": "2026-06-15", "account": "工商银行", "partner": "客户乙",
         "iotype": "收货款", "amount": "12.5"}
    ])";
    // A file with a bad document saves none of them.
    QByteArray withBad = docs;
    // Drops the closing ']' so a seventh document can be appended inside the array; it has an
    // empty amount and no partner.
    withBad.chop(1);
    withBad +=
        R"(, {"type": "收款单", "date": "2026-06-15", "account": "工商银行", "iotype": "收货款", "amount": ""}])";
    // The import is all or nothing: the seventh document is rejected by its 1-based position, and
    // the first six are not saved either, so 采购收货单 stays empty.
    EXPECT_EQ(run({"bill", "import", write(withBad)}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("第7张单据（收款单）：金额输入不合法!请重新输入")))
        << out.toStdString();
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 采购收货单").toInt(), 0);
    EXPECT_EQ(
        run({"bill", "import",
             write(
                 R"({"type": "付款单", "date": "2026-06-15", "account": "无名帐户", "iotype": "付货款", "amount": 1})")},
            &out),
        1);
    // An unknown account name is refused in the same way, here for the file's only document.
    EXPECT_TRUE(out.contains(QStringLiteral("第1张单据（付款单）：无此帐户请检查输入！")))
        << out.toStdString();
    ASSERT_EQ(run({"bill", "import", write(docs)}, &out), 0) << out.toStdString();
    // Keeps only the output lines that are bill numbers. The test relies on them coming back in
    // document order: index 1 is the shipment and index 5 is the 收款单.
    const QStringList numbers = out.split('\n').filter(QRegularExpression("^(CS|CT|XC|XT|FK|SK)\\d+$"));
    ASSERT_EQ(numbers.size(), 6) << out.toStdString();
    ASSERT_EQ(run(QStringList{"bill", "approve"} + numbers, &out), 0) << out.toStdString();

    // The shipment: wholesale price proposed, valued at the cost of 2.
    QJsonObject shown = json({"bill", "show", numbers[1], "--json"});
    // Shipment: 4 at the proposed wholesale price 5 gives a total of 20; the cost of 2 gives a
    // line cost of 4 × 2 = 8.
    EXPECT_EQ(shown.value("salesman").toString(), QStringLiteral("张三"));
    EXPECT_EQ(shown.value("total").toDouble(), 20);
    const QJsonObject line = shown.value("lines").toArray().first().toObject();
    EXPECT_EQ(line.value("price").toDouble(), 5);
    EXPECT_EQ(line.value("cost").toDouble(), 2);
    EXPECT_EQ(line.value("costAmount").toDouble(), 8);
    // Cost and gross profit for a holder of 毛利查看 only (管理员 holds every right).
    EXPECT_EQ(shown.value("cost").toDouble(), 8);
    // Gross profit is the total minus the cost, 20 − 8 = 12.
    EXPECT_EQ(shown.value("grossProfit").toDouble(), 12);
    ASSERT_EQ(run({"role", "add", "销售", "03"}, &out), 0) << out.toStdString();
    ASSERT_EQ(run({"role", "grant", "销售", "销售出货单"}, &out), 0) << out.toStdString();
    // The environment supplies the new user's password, "li", for user add; LANYI_PASSWORD then
    // supplies it again when the cli runs --as 小李.
    qputenv("LANYI_NEW_PASSWORD", "li");
    ASSERT_EQ(run({"user", "add", "小李", "销售"}, &out), 0) << out.toStdString();
    qunsetenv("LANYI_NEW_PASSWORD");
    qputenv("LANYI_PASSWORD", "li");
    // A role that holds only 销售出货单 still sees the total, but the JSON leaves out gross profit and
    // the line cost.
    const QJsonObject clerk = json({"--as", "小李", "bill", "show", numbers[1], "--json"});
    EXPECT_EQ(clerk.value("total").toDouble(), 20);
    EXPECT_FALSE(clerk.contains("grossProfit"));
    EXPECT_FALSE(clerk.value("lines").toArray().first().toObject().contains("cost"));
    // Unset so that role grant runs under the default user; it is set again for the second --as
    // run.
    qunsetenv("LANYI_PASSWORD");
    ASSERT_EQ(run({"role", "grant", "销售", "毛利查看"}, &out), 0) << out.toStdString();
    qputenv("LANYI_PASSWORD", "li");
    // Once 毛利查看 is granted, the same clerk gets the gross profit of 12.
    EXPECT_EQ(json({"--as", "小李", "bill", "show", numbers[1], "--json"}).value("grossProfit").toDouble(),
              12);
    qunsetenv("LANYI_PASSWORD");
    // A 收款单 carries an account, a type and an amount, and has no lines; the string "12.5" in the
    // import was read as a number.
    shown = json({"bill", "show", numbers[5], "--json"});
    EXPECT_EQ(shown.value("account").toString(), QStringLiteral("工商银行"));
    EXPECT_EQ(shown.value("iotype").toString(), QStringLiteral("收货款"));
    EXPECT_EQ(shown.value("amount").toDouble(), 12.5);
    EXPECT_FALSE(shown.contains("lines"));

    // Supplier: 20 − 4 − 10 = 6 owed; customer: 20 − 5 − 12.5 = 2.5 owing; bank: −10 + 12.5.
    QJsonObject b = json({"balances", "--json"});
    // Maps each partner's name to its (receivable, payable) pair so both partners can be checked
    // whatever order they come back in.
    QMap<QString, std::pair<double, double>> partners;
    for (const QJsonValue& v : b.value("partners").toArray()) {
        const QJsonObject o = v.toObject();
        partners.insert(o.value("name").toString(),
                        {o.value("receivable").toDouble(), o.value("payable").toDouble()});
    }
    // Supplier: received 10 × 2 = 20, returned 2 × 2 = 4, paid 10, so 6 is payable.
    EXPECT_EQ(partners.value(QStringLiteral("供应商甲")), std::make_pair(0.0, 6.0));
    EXPECT_EQ(partners.value(QStringLiteral("客户乙")), std::make_pair(2.5, 0.0));
    const QJsonArray accounts = b.value("accounts").toArray();
    ASSERT_EQ(accounts.size(), 1);
    // The only account, the bank, stands at −10 + 12.5 = 2.5.
    EXPECT_EQ(accounts[0].toObject().value("balance").toDouble(), 2.5);
    // Filtering by partner code returns that partner alone and leaves the accounts section out.
    b = json({"balances", "--partner", "K01", "--json"});
    EXPECT_EQ(b.value("partners").toArray().size(), 1);
    EXPECT_FALSE(b.contains("accounts"));
    EXPECT_EQ(run({"balances", "--account", "无名"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("无此帐户请检查输入！"))) << out.toStdString();

    ASSERT_EQ(run({"stock", "--json"}, &out), 0);
    const QJsonObject stock =
        QJsonDocument::fromJson(out.toUtf8()).object().value("stock").toArray().first().toObject();
    // Stock is 10 − 4 + 1 − 2 = 5 units, all valued at 2, for an amount of 10.
    EXPECT_EQ(stock.value("quantity").toDouble(), 5);
    EXPECT_EQ(stock.value("amount").toDouble(), 10);
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();

    // Approvals are undone latest first. Afterwards every partner balance and the bank balance are
    // back to 0, and the check still passes.
    QStringList backwards = numbers;
    std::reverse(backwards.begin(), backwards.end());
    ASSERT_EQ(run(QStringList{"bill", "unapprove"} + backwards, &out), 0) << out.toStdString();
    b = json({"balances", "--json"});
    for (const QJsonValue& v : b.value("partners").toArray()) {
        EXPECT_EQ(v.toObject().value("receivable").toDouble(), 0);
        EXPECT_EQ(v.toObject().value("payable").toDouble(), 0);
    }
    EXPECT_EQ(b.value("accounts").toArray().first().toObject().value("balance").toDouble(), 0);
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

LANYI_INSTANTIATE_ENGINES(TradeCli);

}  // namespace
