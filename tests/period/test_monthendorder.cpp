// lanyi-cli's month-end refuses in the main window's order: stocktaking
// first (the window refuses before it opens the dialog), then what the
// dialog finds.

#include "data/database.h"
#include "period/monthend.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Each case below leaves the test's books on period 6, so every run starts from the same state.
class MonthEndOrder : public BooksTest {};

TEST_P(MonthEndOrder, StocktakingIsRefusedBeforeAnUnapprovedDocument) {
    CliBooks cli(*server);
    ASSERT_TRUE(cli.makeBooks());
    // Going live on period 6 makes period 7 the next one, so a month-end to 7 would pass on its
    // period alone.
    ASSERT_EQ(cli.onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}).code, 0);
    auto books = cli.openBooks();
    // The slip has 审核 = 0 and is dated inside the open period, so the unapproved-document refusal
    // applies whenever stocktaking does not come first.
    books->exec("INSERT INTO 入库单 (单号, 日期, 审核) VALUES ('RK202606150001', ?, 0)",
                {sqlDate(QDate(2026, 6, 15))});
    const QString unapproved = QStringLiteral("有未审核单据，不能进行月终结存！");
    // said must appear in the error output and notSaid must not, which is what fixes the order of
    // the two checks.
    struct Case {
        int stocktaking;
        QStringList args;
        QString said;
        QString notSaid;
    } cases[] = {
        {1, {"month-end", "--year", "2026", "--period", "7"}, monthEndWhileStocktaking(), unapproved},
        {0, {"month-end", "--year", "2026", "--period", "7"}, unapproved, monthEndWhileStocktaking()},
        {1, {"cancel-month-end"}, cancelMonthEndWhileStocktaking(), QStringLiteral("尚未结帐！")},
    };
    for (const Case& c : cases) {
        // The stocktaking flag is set before each run, so a case does not depend on the one before
        // it.
        books->exec("UPDATE 企业信息表 SET 盘点 = ?", {c.stocktaking});
        const CliRun r = cli.onBooks(c.args);
        EXPECT_EQ(r.code, 1) << r.text().toStdString();
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(c.notSaid)) << r.err.toStdString();
    }
    EXPECT_EQ(monthEndWhileStocktaking(), QStringLiteral("盘点进行状态中！不能进行月结！"));
    // None of the refused runs moved the open period.
    EXPECT_EQ(books->scalar("SELECT 当前期间 FROM 企业信息表").toInt(), 6);
}

LANYI_INSTANTIATE_ENGINES(MonthEndOrder);

}  // namespace
