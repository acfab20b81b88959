// The posting rules as what they are: functions from a loaded document (and
// the book figures it reads) to a plan, checked without a database. Then the
// one posting unit every approval and payment runs through, on both
// engines: a failure worth retrying runs it again from the start and posts
// once, a refusal or a failure given up on leaves nothing, write-backs
// included.

#include <QHash>
#include <functional>

#include "app/booktypes.h"
#include "data/refusal.h"
#include "inventory/stocktaking.h"
#include "ledger/ledger.h"
#include "ledger/postingunit.h"
#include "support/books.h"
#include "trade/pos.h"
#include "trade/posfixture.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

QString n(double v) {
    return QString::number(v);
}

// A plan as lines of text, every field a rule sets, so that a table of cases
// reads as what each document moves.
QStringList describe(const PostingPlan& plan) {
    QStringList out{plan.billNo + ' ' + plan.date.toString(Qt::ISODate)};
    for (const StockMove& m : plan.stock) {
        QStringList f{m.direction == StockDirection::In ? "入" : "出", "仓" + n(m.warehouseID),
                      "货" + n(m.productID), "数" + n(m.quantity)};
        if (m.valuation == Valuation::CostAtApproval) {
            f << "按成本";
        } else {
            f << "额" + n(m.amount) << "价" + n(m.unitPrice);
        }
        f << "码" + n(m.ioFlag) << m.businessType << "头" + n(m.headerID) << "行" + n(m.lineID)
          << "部" + n(m.departmentID) << "往" + n(m.partnerID) << "操" + n(m.operatorID)
          << "业" + n(m.salesmanID);
        if (!m.refusable) f << "不拒";
        if (!m.costTable.isEmpty()) f << "成本回写" + m.costTable + '#' + n(m.costLineID);
        if (m.salePrice != 0 || m.saleAmount != 0) f << "售" + n(m.salePrice) + '/' + n(m.saleAmount);
        if (m.returnPrice != 0 || m.returnAmount != 0) f << "退" + n(m.returnPrice) + '/' + n(m.returnAmount);
        if (m.saleDiscount != 0) f << "折" + n(m.saleDiscount);
        out << f.join(' ');
    }
    for (const PartnerMove& p : plan.partners)
        out << QStringLiteral("往来%1 应收%2 应付%3").arg(p.partnerID).arg(p.receivable).arg(p.payable);
    for (const AccountMove& a : plan.accounts)
        out << QStringLiteral("帐户%1 %2").arg(a.accountID).arg(a.amount);
    for (const MoneyRow& m : plan.money) {
        out << QStringLiteral("收支 帐户%1 往%2 部%3 操%4 %5 %6 收%7 支%8 抹%9/%10 %11")
                   .arg(m.accountID)
                   .arg(m.partnerID)
                   .arg(m.departmentID)
                   .arg(m.operatorID)
                   .arg(m.direction, m.kind)
                   .arg(m.income)
                   .arg(m.expense)
                   .arg(m.incomeRoundOff)
                   .arg(m.expenseRoundOff)
                   .arg(m.memo);
    }
    for (const WriteBack& w : plan.writeBacks) {
        QStringList f{QStringLiteral("回写%1#%2").arg(w.table).arg(w.id)};
        for (const auto& [column, value] : w.values) f << column + '=' + value.toString();
        out << f.join(' ');
    }
    return out;
}

// Book figures as a test gives them; records what the rule asked for.
struct Books {
    QHash<std::pair<int, int>, StockFigure> figures;
    QList<std::pair<int, int>> asked;
    ClosingFigures reader() {
        return [this](const QList<std::pair<int, int>>& keys) {
            QList<StockFigure> out;
            for (const auto& k : keys) {
                asked << k;
                out << figures.value(k);
            }
            return out;
        };
    }
};

class PostingRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBookTypes(); }

    // The header every case shares: ID 7, number X001, operator 3.
    static Document document(const char* type) {
        const DocumentType* t = DocumentTypes::find(QString::fromUtf8(type));
        EXPECT_NE(t, nullptr) << type;
        Document d(*t);
        d.headerID = 7;
        d.billNo = QStringLiteral("X001");
        d.date = QDate(2026, 6, 15);
        d.operatorID = 3;
        return d;
    }
    static DocumentLine line(int id, int product, double quantity, double price, double amount) {
        DocumentLine l;
        l.id = id;
        l.productID = product;
        l.quantity = quantity;
        l.price = price;
        l.amount = amount;
        return l;
    }
    PostingPlan plan(const Document& d, Books& books, bool approving = true) {
        return postingPlan(d, PostingContext{params, 2026, 6, books.reader(), approving});
    }

    Parameters params;
};

TEST_F(PostingRules, EveryDocumentKindMovesWhatItsRuleSays) {
    // Two lines of goods: product 10 (2 at 5) and product 20 (4 at 5).
    const auto twoLines = [](Document& d) { d.lines = {line(11, 10, 2, 5, 10), line(12, 20, 4, 5, 20)}; };
    const auto trade = [&](Document& d) {
        d.set("仓库ID", 1);
        d.set("往来单位ID", 5);
        d.set("业务员ID", 8);
        d.storedTotal = 30;
        twoLines(d);
    };
    struct Case {
        const char* type;
        std::function<void(Document&)> fill;
        QStringList expected;
    };
    const Case cases[] = {
        {"入库单",
         [&](Document& d) {
             d.set("仓库ID", 1);
             d.set("业务类型", "其他入库");
             d.set("部门ID", 4);
             twoLines(d);
         },
         {"X001 2026-06-15", "入 仓1 货10 数2 额10 价5 码1 其他入库 头7 行11 部4 往-1 操3 业0",
          "入 仓1 货20 数4 额20 价5 码1 其他入库 头7 行12 部4 往-1 操3 业0"}},
        {"出库单",
         [&](Document& d) {
             d.set("仓库ID", 1);
             d.set("业务类型", "领用出库");
             d.set("往来单位ID", 5);
             twoLines(d);
         },
         {"X001 2026-06-15", "出 仓1 货10 数2 额10 价5 码0 领用出库 头7 行11 部-1 往5 操3 业0",
          "出 仓1 货20 数4 额20 价5 码0 领用出库 头7 行12 部-1 往5 操3 业0"}},
        // Purchases at the line's amount and the payable; returns take both back.
        {"采购收货单",
         trade,
         {"X001 2026-06-15", "入 仓1 货10 数2 额10 价5 码5 采购收货 头7 行11 部-1 往5 操3 业8",
          "入 仓1 货20 数4 额20 价5 码5 采购收货 头7 行12 部-1 往5 操3 业8", "往来5 应收0 应付30"}},
        {"采购退货单",
         trade,
         {"X001 2026-06-15", "出 仓1 货10 数2 额10 价5 码6 采购退货 头7 行11 部-1 往5 操3 业8",
          "出 仓1 货20 数4 额20 价5 码6 采购退货 头7 行12 部-1 往5 操3 业8", "往来5 应收0 应付-30"}},
        // Sales at the cost found when posted, written back to the line; the
        // selling figures go to the journal, the total to the receivable.
        {"销售出货单",
         trade,
         {"X001 2026-06-15",
          "出 仓1 货10 数2 按成本 码7 销售出货 头7 行11 部-1 往5 操3 业8 成本回写销售出货单子表#11 售5/10",
          "出 仓1 货20 数4 按成本 码7 销售出货 头7 行12 部-1 往5 操3 业8 成本回写销售出货单子表#12 售5/20",
          "往来5 应收30 应付0"}},
        {"销售退货单",
         trade,
         {"X001 2026-06-15",
          "入 仓1 货10 数2 按成本 码8 销售退货 头7 行11 部-1 往5 操3 业8 不拒 成本回写销售退货单子表#11 "
          "退5/10",
          "入 仓1 货20 数4 按成本 码8 销售退货 头7 行12 部-1 往5 操3 业8 不拒 成本回写销售退货单子表#12 "
          "退5/20",
          "往来5 应收-30 应付0"}},
        // Per line the receipt first, then the issue.
        {"调拨单",
         [&](Document& d) {
             d.set("调出仓库ID", 1);
             d.set("调入仓库ID", 2);
             twoLines(d);
         },
         {"X001 2026-06-15", "入 仓2 货10 数2 额10 价5 码2 调拨入库 头7 行11 部-1 往-1 操3 业0",
          "出 仓1 货10 数2 额10 价5 码2 调拨出库 头7 行11 部-1 往-1 操3 业0",
          "入 仓2 货20 数4 额20 价5 码2 调拨入库 头7 行12 部-1 往-1 操3 业0",
          "出 仓1 货20 数4 额20 价5 码2 调拨出库 头7 行12 部-1 往-1 操3 业0"}},
        // The header product first (its line is the header), the components the other way.
        {"组装拆卸单",
         [&](Document& d) {
             d.set("仓库ID", 1);
             d.set("业务类型", "组装");
             d.set("货品ID", 30);
             d.set("数量", 1);
             d.set("单价", 30);
             d.set("金额", 30);
             twoLines(d);
         },
         {"X001 2026-06-15", "入 仓1 货30 数1 额30 价30 码3 组装入库 头7 行7 部-1 往-1 操3 业0",
          "出 仓1 货10 数2 额10 价5 码3 组装出库 头7 行11 部-1 往-1 操3 业0",
          "出 仓1 货20 数4 额20 价5 码3 组装出库 头7 行12 部-1 往-1 操3 业0"}},
        {"组装拆卸单",
         [&](Document& d) {
             d.set("仓库ID", 1);
             d.set("业务类型", "拆卸");
             d.set("货品ID", 30);
             d.set("数量", 1);
             d.set("单价", 30);
             d.set("金额", 30);
             twoLines(d);
         },
         {"X001 2026-06-15", "出 仓1 货30 数1 额30 价30 码3 拆卸出库 头7 行7 部-1 往-1 操3 业0",
          "入 仓1 货10 数2 额10 价5 码3 拆卸入库 头7 行11 部-1 往-1 操3 业0",
          "入 仓1 货20 数4 额20 价5 码3 拆卸入库 头7 行12 部-1 往-1 操3 业0"}},
        // Vouchers move money and the partner's balance, no stock.
        {"付款单",
         [&](Document& d) {
             d.set("帐户ID", 4);
             d.set("收支类型", "付货款");
             d.set("往来单位ID", 5);
             d.set("金额", 25);
             d.memo = QStringLiteral("五月货款");
         },
         {"X001 2026-06-15", "往来5 应收0 应付-25", "帐户4 -25",
          "收支 帐户4 往5 部-1 操3 支出 付货款 收0 支25 抹0/0 五月货款"}},
        // Without a partner no balance moves, and the money row keeps −1.
        {"收款单",
         [&](Document& d) {
             d.set("帐户ID", 4);
             d.set("收支类型", "其他收入");
             d.set("部门ID", 6);
             d.set("金额", "12.5");
         },
         {"X001 2026-06-15", "帐户4 12.5", "收支 帐户4 往-1 部6 操3 收入 其他收入 收12.5 支0 抹0/0 "}},
    };
    for (const Case& c : cases) {
        Document d = document(c.type);
        c.fill(d);
        Books books;
        EXPECT_EQ(describe(plan(d, books)).join('\n'), c.expected.join('\n')) << c.type;
        // Only a count compares with the books.
        EXPECT_TRUE(books.asked.isEmpty()) << c.type;
    }
}

// Book figures the counts of warehouse 1 meet: 10 of product 10 worth 20, 6
// of 11 worth 12, none of 12 or 13, 5 of 14 worth 10.
Books countedWarehouse() {
    Books b;
    b.figures.insert({1, 10}, StockFigure{10, 20});
    b.figures.insert({1, 11}, StockFigure{6, 12});
    b.figures.insert({1, 14}, StockFigure{5, 10});
    return b;
}

TEST_F(PostingRules, AStocktakingSheetPostsTheDifferenceToTheBooksAndWritesThemBack) {
    Document d = document("盘点单");
    d.set("仓库ID", 1);
    d.set("部门ID", 4);
    // The sheet's own book figures are stale: only the ones read in the posting count.
    d.lines = {
        line(21, 10, 8, 2, 16),  // two short: a loss of 2 worth 4
        line(22, 11, 5, 2, 10),  // 11 counted in two places, 5 + 1 = 6 worth 12: as booked
        line(23, 12, 0, 0, 3),   // nothing counted is worth nothing: the 3 goes, the total is rewritten
        line(24, 11, 1, 2, 2),    line(25, 13, 4, 2, 8),  // never in stock: a surplus of 4 worth 8
        line(26, 14, 5, 2.4, 12),  // as many as booked, worth 2 more: a receipt of the value alone
    };
    for (DocumentLine& l : d.lines) {
        l.extra.insert("帐面数量", 99);
        l.extra.insert("帐面金额", 99);
    }
    Books books = countedWarehouse();
    const PostingPlan p = plan(d, books);
    // One read of each product counted, in the order first counted.
    const QList<std::pair<int, int>> asked{{1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}};
    EXPECT_EQ(books.asked, asked);
    const QStringList expected{
        "X001 2026-06-15",
        "出 仓1 货10 数2 额4 价2 码4 盘亏出库 头7 行21 部4 往-1 操3 业0",
        "入 仓1 货13 数4 额8 价2 码4 盘盈入库 头7 行25 部4 往-1 操3 业0",
        "入 仓1 货14 数0 额2 价0 码4 盘盈入库 头7 行26 部4 往-1 操3 业0",
        // The later line of a product counted twice keeps its amount, no book figures.
        "回写盘点单子表#24 帐面数量=0 帐面金额=0 金额=2",
        "回写盘点单子表#21 帐面数量=10 帐面金额=20 金额=16",
        "回写盘点单子表#22 帐面数量=6 帐面金额=12 金额=10",
        "回写盘点单子表#23 帐面数量=0 帐面金额=0 金额=0",
        "回写盘点单子表#25 帐面数量=0 帐面金额=0 金额=8",
        "回写盘点单子表#26 帐面数量=5 帐面金额=10 金额=12",
        "回写盘点单#7 总金额=48",
    };
    EXPECT_EQ(describe(p).join('\n'), expected.join('\n'));
}

TEST_F(PostingRules, ASheetWithNothingZeroedKeepsItsTotalAndOneAsBookedMovesNothing) {
    Document d = document("盘点单");
    d.set("仓库ID", 1);
    d.lines = {line(21, 10, 10, 2, 20), line(22, 11, 6, 2, 12)};
    Books books = countedWarehouse();
    const QStringList expected{
        "X001 2026-06-15",
        "回写盘点单子表#21 帐面数量=10 帐面金额=20 金额=20",
        "回写盘点单子表#22 帐面数量=6 帐面金额=12 金额=12",
    };
    EXPECT_EQ(describe(plan(d, books)).join('\n'), expected.join('\n'));
}

TEST_F(PostingRules, TakingASheetBackReadsNoBooksAndRewritesNothing) {
    Document d = document("盘点单");
    d.set("仓库ID", 1);
    d.lines = {line(21, 10, 8, 2, 16), line(23, 12, 0, 0, 3)};
    Books books = countedWarehouse();
    const PostingPlan p = plan(d, books, false);
    EXPECT_TRUE(books.asked.isEmpty());
    EXPECT_TRUE(p.stock.isEmpty());
    EXPECT_TRUE(p.writeBacks.isEmpty());
    EXPECT_EQ(p.billNo, QStringLiteral("X001"));
}

TEST_F(PostingRules, ATicketMovesItsLinesAtCostAndTheAmountDueThroughTheTill) {
    PosTicket t;
    t.warehouseID = 1;
    t.accountID = 4;
    t.cashierID = 3;
    PosLine a;
    a.productID = 10;
    a.quantity = 2;
    a.discount = 0.9;
    a.netPrice = 9;
    a.amount = 18;
    PosLine b;
    b.productID = 20;
    b.quantity = 1;
    b.discount = 1;
    b.netPrice = 3.5;
    b.amount = 3.5;
    t.lines = {a, b};
    t.due = 21;
    t.roundOff = 0.5;
    struct Case {
        TicketKind kind;
        QStringList expected;
    };
    const Case cases[] = {
        {TicketKind::Sale,
         {"POS1 2026-06-16", "出 仓1 货10 数2 按成本 码9 前台销售 头0 行0 部0 往0 操3 业0 售9/18 折0.9",
          "出 仓1 货20 数1 按成本 码9 前台销售 头0 行0 部0 往0 操3 业0 售3.5/3.5 折1", "帐户4 21",
          "收支 帐户4 往0 部0 操3 收入 前台售货 收21 支0 抹0.5/0 "}},
        // Goods taken back are never refused; the money goes out.
        {TicketKind::Return,
         {"POS1 2026-06-16", "入 仓1 货10 数2 按成本 码10 前台退货 头0 行0 部0 往0 操3 业0 不拒 退9/18 折0.9",
          "入 仓1 货20 数1 按成本 码10 前台退货 头0 行0 部0 往0 操3 业0 不拒 退3.5/3.5 折1", "帐户4 -21",
          "收支 帐户4 往0 部0 操3 支出 前台退货 收0 支21 抹0/0.5 "}},
    };
    for (const Case& c : cases) {
        t.kind = c.kind;
        EXPECT_EQ(describe(ticketPlan(t, "POS1", QDate(2026, 6, 16))).join('\n'), c.expected.join('\n'));
    }
}

// ---- The unit, on both engines ---------------------------------------------

class PostingUnit : public PosBooks {
protected:
    void TearDown() override {
        setPostingHook({});
        PosBooks::TearDown();
    }

    // Throws `error` at `step` of this workstation's postings, the first
    // `times` times it is reached; counts the attempts begun.
    void failAt(const QString& step, const DbError& error, int times) {
        attempts = 0;
        setPostingHook([this, step, error, times, thrown = 0](const QString& s, Database& d) mutable {
            if (&d != &db()) return;
            if (s == QStringLiteral("before-begin")) ++attempts;
            if (s == step && thrown < times) {
                ++thrown;
                throw error;
            }
        });
    }

    // A ticket of two of 1001 on the counter, paid with 20.
    PosResult payTicket() {
        PosCounter c(session());
        c.setMode(InputMode::Code);
        EXPECT_TRUE(c.enter("1001").ok);
        c.setMode(InputMode::Quantity);
        EXPECT_TRUE(c.enter("2").ok);
        c.setMode(InputMode::Payment);
        return c.enter("20");
    }

    int attempts = 0;
};

TEST_P(PostingUnit, AFailureWorthRetryingRunsTheWholeUnitAgainAndPostsOnce) {
    struct Case {
        const char* step;
        const char* code;  // SQLSTATE: serialisation failure, deadlock, a number taken
    };
    const Case cases[] = {{"header-marked", "40001"}, {"stock-locked", "40P01"}, {"posted", "23505"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const Figures before = figures(w, a);
        const QString no = slip(false, w, {{a, 1, 6}});
        failAt(c.step, DbError("冲突", QString(), c.code), 1);
        const Outcome o = approve(no);
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 库存明细表 WHERE 单号 = ?", {no}), 1);
        EXPECT_EQ(figures(w, a).closeQty, before.closeQty - 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '审核单据'"), &c - cases + 1);

        // The counter's payment runs through the same unit.
        failAt(c.step, DbError("冲突", QString(), c.code), 1);
        const PosResult paid = payTicket();
        EXPECT_TRUE(paid.ok) << paid.message.toStdString();
        EXPECT_EQ(attempts, 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM 帐户收支明细表 WHERE 收支类型 = '前台售货'"), &c - cases + 1);
        EXPECT_EQ(figures(w, a).closeQty, before.closeQty - 3);
        setPostingHook({});
    }
    expectConsistent();
}

TEST_P(PostingUnit, AFailureGivenUpOnOrNotWorthRetryingLeavesNothing) {
    struct Case {
        const char* name;
        DbError error;
        int attempts;
    };
    const Case cases[] = {
        {"retried to the last", DbError("冲突", QString(), "40001"), 4},
        {"not worth retrying", DbError("违反约束", QString(), "23514"), 1},
    };
    const QString no = slip(false, w, {{a, 1, 6}});
    const QString before = ledgerSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        failAt("posted", c.error, 99);
        const Outcome o = approve(no);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QStringLiteral("审核失败！"));
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(count("SELECT 审核 FROM 出库单 WHERE 单号 = ?", {no}), 0);

        failAt("posted", c.error, 99);
        const PosResult paid = payTicket();
        EXPECT_FALSE(paid.ok);
        EXPECT_EQ(paid.message, QStringLiteral("收款失败！"));
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(ledgerSnapshot(), before);
    }
    setPostingHook({});
    EXPECT_EQ(count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '审核单据'"), 0);
    expectConsistent();
}

TEST_P(PostingUnit, ARefusalAfterTheWriteBacksTakesThemBackWithTheMoves) {
    ASSERT_TRUE(startStocktaking(session()).ok);
    // A sheet of the retail warehouse counting two of 1001 short, 1002 as
    // booked but at nothing (its amount stays), and the book figures on it stale.
    Document d = service().create(*DocumentTypes::find("盘点单"));
    d.date = QDate(2026, 6, 20);
    d.set("仓库ID", w);
    d.lines = documentLines({{a, 8, 6}, {b, 0, 0, 5}});
    for (DocumentLine& l : d.lines) {
        l.extra.insert("帐面数量", 99);
        l.extra.insert("帐面金额", 99);
    }
    const Outcome saved = service().save(d);
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    const QString no = saved.billNo;
    const auto sheet = [&] {
        QString out;
        for (const QSqlRecord& r :
             db().rows("SELECT l.帐面数量, l.帐面金额, l.金额, h.总金额, h.审核 FROM 盘点单子表 l "
                       "JOIN 盘点单 h ON h.单号 = l.单号 WHERE h.单号 = ? ORDER BY l.ID",
                       {no})) {
            QStringList v;
            for (int i = 0; i < r.count(); ++i) v << n(r.value(i).toDouble());
            out += v.join('|') + '\n';
        }
        return out;
    };
    const QString sheetBefore = sheet();
    EXPECT_EQ(sheetBefore, QStringLiteral("99|99|48|53|0\n99|99|5|53|0\n"));
    const QString booksBefore = ledgerSnapshot();

    attempts = 0;
    setPostingHook([&](const QString& s, Database& conn) {
        if (s == QStringLiteral("before-begin")) ++attempts;
        // The write-backs are in by now: they must go with the refusal.
        if (s == QStringLiteral("posted")) {
            EXPECT_EQ(conn.scalar("SELECT 帐面数量 FROM 盘点单子表 WHERE 单号 = ? AND 货品ID = ?", {no, a})
                          .toDouble(),
                      10);
            throw Refusal(QStringLiteral("停"));
        }
    });
    const Outcome refused = approve(no);
    setPostingHook({});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("停"));
    EXPECT_EQ(attempts, 1);  // a refusal is an answer, not a failure to retry
    EXPECT_EQ(sheet(), sheetBefore);
    EXPECT_EQ(ledgerSnapshot(), booksBefore);

    const Outcome o = approve(no);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    // The book figures found, the stray amount gone and the total rewritten.
    EXPECT_EQ(sheet(), QStringLiteral("10|60|48|48|1\n20|40|0|48|1\n"));
    EXPECT_EQ(figures(w, a).closeQty, 8);
    EXPECT_EQ(figures(w, b).closeQty, 0);
    expectConsistent();
}

LANYI_INSTANTIATE_ENGINES(PostingUnit);

}  // namespace
