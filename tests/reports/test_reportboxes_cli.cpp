// lanyi-cli's report boxes take a code as the windows do, a detail report
// says which option it lacks, the CSV ends with its 合计 row, and usage
// errors are Chinese.

#include "support/cliargs.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Adds nothing to CliBooksTest; it exists so the command-line cases get their own parameterised
// suite.
class ReportBoxesCli : public CliBooksTest {};

TEST_P(ReportBoxesCli, AProductByItsCodeAndTheOptionAReportLacks) {
    {
        auto bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1)");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 排序) VALUES ('A01', '螺丝', 1), ('B01', '螺母', 2)");
    }
    QString out;
    // Each line of the opening CSV gives warehouse, product code, quantity and price, matching the
    // columns of this file's other imports.
    ASSERT_EQ(cli->onBooks({"opening", "import", cli->write("o.csv", "总仓,A01,10,1\n总仓,B01,4,2\n")}, &out),
              0)
        << out.toStdString();
    ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
        << out.toStdString();

    // The code names the product (its name is 螺丝): its rows and a 合计 line.
    const CliRun byCode = cli->onBooks({"report", "库存明细表", "--warehouse", "总仓", "--product", "A01"});
    ASSERT_EQ(byCode.code, 0) << byCode.text().toStdString();
    const QStringList lines = byCode.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 3) << byCode.out.toStdString();
    EXPECT_TRUE(lines[1].contains(",A01,")) << byCode.out.toStdString();
    EXPECT_FALSE(byCode.out.contains("B01")) << byCode.out.toStdString();
    EXPECT_TRUE(lines.last().startsWith("合计,")) << byCode.out.toStdString();
    // The name still finds it.
    const CliRun byName = cli->onBooks({"report", "库存明细表", "--warehouse", "总仓", "--product", "螺丝"});
    // The name resolves to the same product, so the output is identical byte for byte.
    EXPECT_EQ(byName.out, byCode.out);

    // Without --product the report exits 1 rather than 2. The message repeats the window's prompt
    // and names the missing option.
    const CliRun lacking = cli->onBooks({"report", "库存明细表", "--warehouse", "总仓"});
    EXPECT_EQ(lacking.code, 1);
    EXPECT_TRUE(lacking.err.contains("请输入要查询的货品！")) << lacking.err.toStdString();
    EXPECT_TRUE(lacking.err.contains("--product")) << lacking.err.toStdString();
}

TEST_P(ReportBoxesCli, UsageErrorsAreChinese) {
    struct Case {
        QStringList args;
        const char* says;
    };
    const QList<Case> cases = {
        {{"report", "库存汇总表", "--no-such-option"}, "未知的选项：--no-such-option"},
        {{"report", "库存明细表", "--product"}, "选项 --product 后缺少值"},
        {{"no-such-command"}, "未知的命令：no-such-command"},
        {{}, "没有给出命令"},
        {{"report"}, "用法：lanyi-cli [选项] report"},
        {{"--port", "0", "account-sets"}, "端口“0”无效"},
        {{"report", "库存汇总表", "--year", "x"}, "用法：lanyi-cli [选项] report"},
    };
    // Every usage error exits 2 and is written to stderr in Chinese, with no English "usage:" text
    // left in.
    for (const Case& c : cases) {
        const CliRun r = cli->onBooks(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("usage:")) << r.err.toStdString();
    }
}

LANYI_INSTANTIATE_ENGINES(ReportBoxesCli);

}  // namespace
