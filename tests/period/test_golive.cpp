// Opening stock, go-live, its cancellation and the system initialisation, and
// the same through lanyi-cli, on both engines.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <limits>

#include "app/cli.h"
#include "data/faultpoint.h"
#include "data/session.h"
#include "period/golive.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// count returns any scalar as an int. It is also used for non-count queries, such as an entry's ID
// or the 期初 flag. golive builds a fresh GoLive on the fixture's session at each call.
class Period : public BooksTest {
protected:
    int count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toInt(); }
    GoLive golive() { return GoLive(dm->session()); }
};

// Saves two opening entries, with a duplicate (same warehouse and product) refused between them.
// Go-live then turns them into ledger rows, and both go-live and opening entry are refused once
// go-live is done.
TEST_P(Period, GoLiveTurnsTheOpeningEntriesIntoTheFirstLedgerRows) {
    const int w = warehouse("总仓"), g = product("A01"), h = product("A02");
    GoLive gl = golive();
    ASSERT_TRUE(gl.saveOpening(0, OpeningEntry{w, g, 4, 2.5, 10}).ok);
    EXPECT_EQ(gl.saveOpening(0, OpeningEntry{w, g, 1, 1, 1}).message,
              QStringLiteral("该商品已存于仓库中，请重新核对！"));
    ASSERT_TRUE(gl.saveOpening(0, OpeningEntry{w, h, 2, 1.5, 3}).ok);
    QStringList steps;
    // The progress callback receives each step's text and an int that is ignored here. The first
    // step recorded must be the import of current stock.
    ASSERT_TRUE(gl.complete(2026, 6, QDate(2026, 6, 1), [&](const QString& s, int) { steps << s; }).ok);
    EXPECT_EQ(steps.first(), QStringLiteral("导入当前库存表......"));
    const Figures f = figures(w, g);
    EXPECT_EQ(f.openQty, 4);
    EXPECT_EQ(f.openAmt, 10);
    EXPECT_EQ(f.closeAmt, 10);
    EXPECT_EQ(f.curAmt, 10);
    // The opening ledger row carries the entry's amount 10 and a unit price of 10 / 4 = 2.5.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 业务类型 = '期初库存' AND 结存金额 = 10 AND "
                    "结存单价 = 2.5"),
              1);
    // Go-live opens one period row for 2026, period 6, with no end date yet.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 帐套信息表 WHERE 年度 = 2026 AND 期间 = 6 AND 终止日期 IS NULL"),
              1);
    EXPECT_EQ(count("SELECT 期初 FROM 企业信息表"), 1);
    EXPECT_EQ(gl.complete(2026, 7, QDate(2026, 7, 1)).message, QStringLiteral("期初设置已经完成！"));
    EXPECT_EQ(gl.saveOpening(0, OpeningEntry{w, product("A03"), 1, 1, 1}).message,
              QStringLiteral("期初设置已经完成！"));
    expectConsistent();
}

TEST_P(Period, GoLiveWithoutOpeningStock) {
    // Go-live works with no opening entries and accepts period 13, which is stored as the current
    // period. No stock rows are created.
    ASSERT_TRUE(golive().complete(2026, 13, QDate(2026, 6, 1)).ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 库存汇总表") + count("SELECT COUNT(*) FROM 库存明细表"), 0);
    EXPECT_EQ(count("SELECT 当前期间 FROM 企业信息表"), 13);
    // Year 1899 is refused with the year message, even on books that are already live.
    EXPECT_EQ(golive().complete(1899, 1, QDate(2026, 6, 1)).message, QStringLiteral("年度输入有误！"));
    expectConsistent();
}

// The balances lose what approved documents added (purchases, sales and
// vouchers), the counter's rows never touch a partner, and documents are kept
// unapproved or deleted with their lines.
TEST_P(Period, CancellingGoLiveTakesBackWhatDocumentsAddedKeepingOrDeletingThem) {
    // Runs the same scenario twice, first deleting documents on cancel and then keeping them.
    // SCOPED_TRACE labels each failure with its round.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep" : "delete");
        const int w = warehouse(keep ? "总仓" : "分仓"), g = product(keep ? "K01" : "D01");
        const int partner = int(db().insert("INSERT INTO 往来单位表 (单位名称) VALUES ('供应商')"));
        const int account = int(db().insert("INSERT INTO 帐户表 (帐户名称) VALUES ('现金')"));
        // The partner starts with 5 receivable and 100 payable. The row for partner 0 holds 7
        // receivable, and the account holds 100.
        db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 5, 100)", {partner});
        db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (0, 7, 0)");
        db().exec("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, 100)", {account});
        ASSERT_TRUE(golive().complete(2026, 6, QDate(2026, 6, 1)).ok);
        // One approved receipt and one slip named open. The keep round counts both numbers again
        // after the cancel.
        const QString approved = receive(w, {{g, 3, 2}});
        const QString open = slip(false, w, {{g, 1, 2}});
        // What a purchase receipt, a counter sale and a payment left behind.
        db().exec(
            "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 单号, 往来单位ID, 仓库ID, 货品ID, 入库金额) VALUES "
            "(2026, 6, 5, 'CS1', ?, 0, 0, 30)",
            {partner});
        db().exec(
            "INSERT INTO 库存明细表 (年度, 期间, IOFlag, 单号, 往来单位ID, 仓库ID, 货品ID, 销售金额) VALUES "
            "(2026, 6, 9, 'POS1', 0, 0, 0, 20)");
        db().exec("INSERT INTO 付款单 (单号, 审核, 往来单位ID, 帐户ID, 金额) VALUES ('FK1', 1, ?, ?, 50)",
                  {partner, account});
        db().exec(
            "INSERT INTO 帐户收支明细表 (单号, 帐户ID, 往来单位ID, 收支, 支出金额) VALUES ('FK1', ?, ?, "
            "'支出', 50)",
            {account, partner});
        // These updates mimic what the purchase and the payment did to the balances: payable 100 +
        // 30 − 50 = 80 and account 100 − 50 = 50. The counter sale under partner 0 changes no
        // balance.
        db().exec("UPDATE 当前应收应付表 SET 应付款 = 100 + 30 - 50 WHERE 单位ID = ?", {partner});
        db().exec("UPDATE 当前帐户表 SET 金额 = 50 WHERE 帐户ID = ?", {account});
        db().exec("INSERT INTO POS单 (单号) VALUES ('POS2')");

        // Cancelling must reverse the purchase and payment: payable 80 − 30 + 50 = 100 and account
        // 50 + 50 = 100. The receivable 5 and partner 0's 7 stay as they were.
        ASSERT_TRUE(golive().cancel(keep).ok);
        EXPECT_EQ(db().scalar("SELECT 应付款 FROM 当前应收应付表 WHERE 单位ID = ?", {partner}).toDouble(),
                  100);
        EXPECT_EQ(db().scalar("SELECT 应收款 FROM 当前应收应付表 WHERE 单位ID = ?", {partner}).toDouble(), 5);
        EXPECT_EQ(db().scalar("SELECT 应收款 FROM 当前应收应付表 WHERE 单位ID = 0").toDouble(), 7);
        EXPECT_EQ(db().scalar("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = ?", {account}).toDouble(), 100);
        // Both rounds clear the stock tables, the ledger, the cash-flow rows and the period rows,
        // whichever way documents are handled.
        for (const char* t : {"当前库存表", "库存汇总表", "库存明细表", "帐户收支明细表", "帐套信息表"}) {
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(t))), 0) << t;
        }
        EXPECT_EQ(count("SELECT 期初 + 当前年度 + 当前期间 + 盘点 FROM 企业信息表"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 入库单 WHERE 单号 IN (?, ?)", {approved, open}) +
                      count("SELECT COUNT(*) FROM 出库单 WHERE 单号 IN (?, ?)", {approved, open}),
                  keep ? 2 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 入库单子表") + count("SELECT COUNT(*) FROM 出库单子表"),
                  keep ? 2 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 入库单 WHERE 审核 = 1"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM POS单"), keep ? 1 : 0);
        // A second cancel is refused because the books are no longer live.
        EXPECT_EQ(golive().cancel(keep).message, QStringLiteral("期初设置尚未完成！"));
        expectConsistent();
        // Ready for the next round.
        db().exec("DELETE FROM 当前应收应付表");
        db().exec("DELETE FROM 当前帐户表");
        db().exec("DELETE FROM 付款单");
        db().exec("DELETE FROM POS单");
    }
    // Kept documents approve again after the next go-live.
    ASSERT_TRUE(golive().complete(2026, 7, QDate(2026, 7, 1)).ok);
    period = 7;
    // The delete round removed its documents, so the receipt read here is from the keep round.
    const QString kept = db().scalar("SELECT 单号 FROM 入库单").toString();
    ASSERT_TRUE(approve(kept).ok);
    expectConsistent();
}

// Fills the books with opening stock, documents, cash-flow and POS rows, and sets 盘点 to 1.
// Initialisation must then empty all these tables and reset the flags, keeping only partner 0.
TEST_P(Period, SystemInitialisationEmptiesTheBooks) {
    const int w = warehouse("总仓"), g = product("A01");
    const int account = int(db().insert("INSERT INTO 帐户表 (帐户名称) VALUES ('现金')"));
    goLive({{w, g, 2, 1}});
    receive(w, {{g, 1, 1}});
    slip(false, w, {{g, 1, 1}});
    db().exec("INSERT INTO 帐户收支明细表 (单号, 帐户ID, 收支, 收入金额) VALUES ('POS1', ?, '收入', 9)",
              {account});
    db().exec("INSERT INTO POS单 (单号, 仓库ID, 帐户ID) VALUES ('POS2', ?, ?)", {w, account});
    db().exec("INSERT INTO POS单子表 (单号, 货品ID) VALUES ('POS2', ?)", {g});
    db().exec("UPDATE 企业信息表 SET 盘点 = 1");
    ASSERT_TRUE(golive().initialize().ok);
    for (const char* t :
         {"当前库存表", "库存汇总表", "库存明细表", "期初库存表", "入库单", "入库单子表", "出库单",
          "出库单子表", "货品表", "仓库表", "帐户表", "帐户收支明细表", "POS单", "POS单子表", "帐套信息表"}) {
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(t))), 0) << t;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 往来单位表 WHERE ID = 0"), 1);
    EXPECT_EQ(count("SELECT 期初 + 盘点 + 当前期间 FROM 企业信息表"), 0);
    expectConsistent();
}

TEST_P(Period, OpeningImportTakesAllLinesOrNone) {
    warehouse("总仓");
    product("A01");
    product("A02");
    struct Case {
        const char* csv;
        const char* refusal;
    } cases[] = {
        {"仓库,货品编号,数量,成本价\n总仓,A01,2,1.5\n总仓,ZZ,1,1\n", "第3行：无此商品编号！"},
        {"总仓,A01,2,1.5\n无名仓,A02,1,1\n", "第2行：无此仓库请检查输入！"},
        {"总仓,A01,2,1.5\n总仓,A01,1,1\n", "第2行：该商品已存于仓库中，请重新核对！"},
        {"总仓,A01,0,1.5,3\n", "第1行：数量为0的期初库存不能有金额！"},
        {"总仓,A01,-1,1.5\n", "第1行：数量、成本价和金额不能为负数！"},
        {"总仓,A01,x,1.5\n", "第1行：数量、成本价或金额不是数字"},
        {"总仓,A01,nan,1.5\n", "第1行：数量超出范围：必须是有限的数字，绝对值小于10000000000000！"},
        {"总仓,A01,1,inf\n", "第1行：成本价超出范围：必须是有限的数字，绝对值小于10000000000000！"},
        // An overflow is no number either.
        {"总仓,A01,1,1,1e400\n", "第1行：数量、成本价或金额不是数字"},
        // Exact matches only: a slip of the keyboard books nothing to a look-alike.
        {"总仓,A0,1,1\n", "第1行：无此商品编号！"},
        {"总,A01,1,1\n", "第1行：无此仓库请检查输入！"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(golive().importOpening(QString::fromUtf8(c.csv)).message, QString::fromUtf8(c.refusal))
            << c.csv;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 0);
    int n = 0;
    // n receives the number of imported lines. The first line gives a cost of 1.005, rounded to
    // 1.01, so the amount is 3 × 1.01 = 3.03. The second line gives its own amount, 2.5.
    ASSERT_TRUE(golive().importOpening("总仓,A01,3,1.005\n总仓,A02,2,1,2.5\n", &n).ok);
    EXPECT_EQ(n, 2);
    // The cost is rounded to the decimals, the amount computed from the rounded figures.
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 期初库存表 WHERE 成本价 = 1.01").toDouble(), 3.03);
    // A warehouse called 仓库 is a heading on the first line only; a bar code finds its product.
    warehouse("仓库");
    db().exec("UPDATE 货品表 SET 条形码 = '690123' WHERE 货品编号 = 'A02'");
    // A count of 2 shows the first line was imported even though it starts with 仓库. The new
    // warehouse holds no entries yet, so neither line is a duplicate.
    ASSERT_TRUE(golive().importOpening("仓库,A01,1,1\n仓库,690123,2,1\n", &n).ok);
    EXPECT_EQ(n, 2);
}

// An entry naming a product that was deleted elsewhere is refused. Updating a row that was deleted
// elsewhere is refused rather than inserted again, so the table ends empty.
TEST_P(Period, AnOpeningEntryNamingWhatIsGoneIsNotSaved) {
    const int w = warehouse("总仓"), g = product("A01"), h = product("A02");
    GoLive gl = golive();
    ASSERT_TRUE(gl.saveOpening(0, OpeningEntry{w, g, 4, 2.5, 10}).ok);
    const int row = db().scalar("SELECT ID FROM 期初库存表").toInt();
    // Another workstation deletes the product the dialog shows, then the row being changed.
    db().exec("DELETE FROM 货品表 WHERE ID = ?", {h});
    EXPECT_EQ(gl.saveOpening(0, OpeningEntry{w, h, 1, 1, 1}).message, QStringLiteral("无此商品编号！"));
    db().exec("DELETE FROM 期初库存表 WHERE ID = ?", {row});
    EXPECT_EQ(gl.saveOpening(row, OpeningEntry{w, g, 5, 2.5, 12.5}).message,
              QStringLiteral("该期初库存已被删除，请刷新后重新录入！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 0);
}

// Deleting an entry succeeds before go-live. After go-live it is refused and the row stays.
TEST_P(Period, AnOpeningEntryIsDeletedOnlyBeforeGoLive) {
    const int w = warehouse("总仓"), g = product("A01"), h = product("A02");
    GoLive gl = golive();
    ASSERT_TRUE(gl.saveOpening(0, OpeningEntry{w, g, 4, 2.5, 10}).ok);
    ASSERT_TRUE(gl.saveOpening(0, OpeningEntry{w, h, 1, 1, 1}).ok);
    // Uses count to read the entry's ID for the given product.
    const auto idOf = [&](int product) {
        return count("SELECT ID FROM 期初库存表 WHERE 货品ID = ?", {product});
    };
    ASSERT_TRUE(gl.deleteOpening(idOf(g)).ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 1);
    ASSERT_TRUE(gl.complete(2026, 6, QDate(2026, 6, 1)).ok);
    EXPECT_EQ(gl.deleteOpening(idOf(h)).message, QStringLiteral("期初设置已经完成！"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 1);
    expectConsistent();
}

// Each case puts a non-finite value in a different field: NaN quantity, infinite cost, negative
// infinite amount. The refusal names that field, and nothing is stored.
TEST_P(Period, AnOpeningEntryWithoutAFiniteFigureIsRefused) {
    const int w = warehouse("总仓"), g = product("A01");
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const struct {
        OpeningEntry entry;
        const char* field;
    } cases[] = {{{w, g, nan, 1, 1}, "数量"}, {{w, g, 1, inf, 1}, "成本价"}, {{w, g, 1, 1, -inf}, "金额"}};
    for (const auto& c : cases) {
        EXPECT_EQ(golive().saveOpening(0, c.entry).message,
                  QString::fromUtf8(c.field) +
                      QStringLiteral("超出范围：必须是有限的数字，绝对值小于10000000000000！"));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 0);
}

// Two workstations save (or import) the same entry at once: the second
// waits for the first's commit, then sees its row and is refused.
TEST_P(Period, TwoWorkstationsWritingOneOpeningEntryQueue) {
    const int w = warehouse("总仓"), g = product("A01");
    const ConnectionParams params = server->admin().paramsFor(database);
    // The same race is run once for saveOpening and once for importOpening, each starting from an
    // empty opening table.
    for (const bool importing : {false, true}) {
        db().exec("DELETE FROM 期初库存表");
        const auto write = [&](const Session& s) {
            return importing ? GoLive(s).importOpening(QStringLiteral("总仓,A01,2,1\n"))
                             : GoLive(s).saveOpening(0, OpeningEntry{w, g, 2, 1, 2});
        };
        Outcome second;
        std::unique_ptr<QThread> other;
        // The hook fires at the opening-checked point inside the first writer. Only its first hit
        // starts the second writer, because `other` is then set, and the second writer's own pass
        // through the hook does nothing.
        setFaultHook([&](const QString& s) {
            if (s != QStringLiteral("opening-checked") || other) return;
            other.reset(QThread::create([&] {
                // The second writer uses its own connection, so its transaction is separate from
                // the first writer's.
                Database own(params);
                Session session(own, TUser{1, QStringLiteral("管理员"), 1});
                second = write(session);
            }));
            other->start();
            // On PostgreSQL the second writer must be seen waiting for the first.
            if (db().isPostgres()) waitForLockWaiter(params, "the second writer never waited for the first");
        });
        const Outcome first = write(dm->session());
        // The hook is cleared before joining, so later writes are not intercepted.
        setFaultHook({});
        // Fails the round if the hook never fired and no second writer was started.
        ASSERT_TRUE(other) << importing;
        other->wait();
        EXPECT_TRUE(first.ok) << first.message.toStdString();
        EXPECT_EQ(second.message, QStringLiteral("该商品已存于仓库中，请重新核对！")) << importing;
        EXPECT_EQ(count("SELECT COUNT(*) FROM 期初库存表"), 1) << importing;
    }
}

// A new user's day through lanyi-cli: opening stock, go-live, slips from
// JSON, approval, stock, the check, un-approval.
TEST_P(Period, TheBooksThroughTheCommandLine) {
    // Sets up books with one warehouse and one product directly in the database, then drives
    // opening import, go-live, document import, approval and checks through the CLI.
    CliBooks cli(*server);
    ASSERT_TRUE(cli.makeBooks());
    const QString books = cli.books;
    QString out;
    auto bdb = cli.openBooks();
    bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
    bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A01', '螺丝')");
    const QStringList db{"--database", books};
    ASSERT_EQ(
        cli.run(db + QStringList{"opening", "import", cli.write("o.csv", "总仓,A01,3,1.01,3.02\n")}, &out), 0)
        << out.toStdString();
    // Approving a bill before go-live must exit nonzero.
    EXPECT_NE(cli.run(db + QStringList{"bill", "approve", "YK202606150001"}, &out), 0);
    ASSERT_EQ(
        cli.run(db + QStringList{"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out),
        0)
        << out.toStdString();
    const QByteArray json = R"([
        {"type": "出库单", "date": "2026-06-15", "warehouse": "总仓", "iotype": "领用", "lines": [{"product": "A01", "quantity": 3}]},
        {"type": "入库单", "date": "2026-06-15", "warehouse": "总仓", "iotype": "其他", "lines": [{"product": "A01", "quantity": 2, "amount": 5}]}
    ])";
    // Drops the closing bracket and appends a third document with an unknown warehouse, then
    // closes the array again.
    QByteArray withBad = json;
    withBad.chop(1);
    withBad += R"(, {"type": "入库单", "date": "2026-06-15", "warehouse": "无名仓", "iotype": "其他",
                    "lines": [{"product": "A01", "quantity": 1}]}])";
    // A bad document keeps the whole file out.
    EXPECT_EQ(cli.run(db + QStringList{"bill", "import", cli.write("bad.json", withBad)}, &out), 1);
    // The refusal names the document by its 1-based position and type. No slip from the file was
    // written.
    EXPECT_TRUE(out.contains(QStringLiteral("第3张单据（入库单）：无此仓库请检查输入！")))
        << out.toStdString();
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 出库单").toInt(), 0);
    ASSERT_EQ(cli.run(db + QStringList{"bill", "import", cli.write("b.json", json)}, &out), 0)
        << out.toStdString();
    // The import prints each new document number on its own line. Only the CK and YK lines are
    // kept.
    const QStringList numbers = out.split('\n').filter(QRegularExpression("^(CK|YK)\\d+$"));
    ASSERT_EQ(numbers.size(), 2) << out.toStdString();
    ASSERT_EQ(cli.run(db + QStringList{"bill", "approve"} + numbers, &out), 0) << out.toStdString();
    ASSERT_EQ(cli.run(db + QStringList{"bill", "show", numbers[1], "--json"}, &out), 0);
    const QJsonObject shown = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_TRUE(shown.value("approved").toBool());
    EXPECT_EQ(shown.value("warehouse").toString(), QStringLiteral("总仓"));
    // The receipt's price is derived as amount / quantity = 5 / 2 = 2.5.
    EXPECT_EQ(shown.value("lines").toArray().first().toObject().value("price").toDouble(), 2.5);
    ASSERT_EQ(cli.run(db + QStringList{"stock", "--json", "--product", "A01"}, &out), 0);
    const QJsonObject stock =
        QJsonDocument::fromJson(out.toUtf8()).object().value("stock").toArray().first().toObject();
    // Opening 3 units at 3.02, less the slip's 3 units, plus the receipt's 2 units at 5, leaves 2
    // units worth 5.
    EXPECT_EQ(stock.value("quantity").toDouble(), 2);
    EXPECT_EQ(stock.value("amount").toDouble(), 5);
    EXPECT_EQ(cli.run(db + QStringList{"check"}, &out), 0) << out.toStdString();
    // Un-approving the slip must leave the books consistent, as the following check verifies.
    ASSERT_EQ(cli.run(db + QStringList{"bill", "unapprove", numbers[0]}, &out), 0) << out.toStdString();
    EXPECT_EQ(cli.run(db + QStringList{"check", "--json"}, &out), 0) << out.toStdString();
    // A broken ledger is reported with exit 1.
    bdb->exec("UPDATE 当前库存表 SET 金额 = 金额 + 1");
    EXPECT_EQ(cli.run(db + QStringList{"check"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("当前库存=本期结存"))) << out.toStdString();
    bdb->exec("UPDATE 当前库存表 SET 金额 = 金额 - 1");
    // Cancelling with --delete-bills removes the imported receipts.
    ASSERT_EQ(cli.run(db + QStringList{"cancel-go-live", "--delete-bills"}, &out), 0) << out.toStdString();
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 入库单").toInt(), 0);
}

LANYI_INSTANTIATE_ENGINES(Period);

}  // namespace
