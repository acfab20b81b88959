// lanyi-cli report and list: one report of each shape gives exactly what the
// window's model gives, and the document list finds what the window finds.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/cli.h"
#include "app/gfx_clipdf.h"
#include "data/datamodule.h"
#include "reports/reportmodel.h"
#include "reports/reportoutput.h"
#include "support/cliargs.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ReportsCli : public CliBooksTest {};

TEST_P(ReportsCli, ReportsAndListsFromTheCommandLine) {
    QString out;
    {
        // `bdb` ends with this scope, before the command line works on the same book. The master
        // data holds quotes in every kind of name, and 甲'厂 is both supplier and customer.
        auto bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1), ('门''店', 2)");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 排序) VALUES ('A01', '螺丝', 1), ('B01', '螺母', 2)");
        bdb->exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购''部', 1)");
        bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) VALUES ('01', '现''金', 1)");
        bdb->exec(
            "INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES ('G1', '甲''厂', 1, 1, "
            "1)");
    }
    const QStringList db{"--database", books};
    // Opening stock in CSV order: warehouse, product, quantity, price. A01 starts with 10 in 总仓 at
    // a cost of 1.
    ASSERT_EQ(cli->run(db + QStringList{"opening", "import", cli->write("o.csv", "总仓,A01,10,1\n")}, &out),
              0)
        << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"},
                       &out),
              0)
        << out.toStdString();
    // Four documents: B01 4 @ 2.5 into 门'店, A01 3 @ 1 into 总仓, A01 2 @ 5 sold from 总仓, and 7
    // received in cash from 甲'厂.
    const QByteArray json = R"([
        {"type": "采购收货单", "date": "2026-06-15", "warehouse": "门'店", "partner": "甲'厂", "department": "采购'部",
         "lines": [{"product": "B01", "quantity": 4, "price": 2.5}]},
        {"type": "入库单", "date": "2026-06-16", "warehouse": "总仓", "iotype": "其他入库",
         "lines": [{"product": "A01", "quantity": 3, "price": 1}]},
        {"type": "销售出货单", "date": "2026-06-17", "warehouse": "总仓", "partner": "甲'厂",
         "lines": [{"product": "A01", "quantity": 2, "price": 5}]},
        {"type": "收款单", "date": "2026-06-18", "account": "现'金", "partner": "甲'厂",
         "iotype": "收货款", "amount": 7}
    ])";
    ASSERT_EQ(cli->run(db + QStringList{"bill", "import", cli->write("b.json", json)}, &out), 0)
        << out.toStdString();
    // Only the output lines that are a document number are kept. The test takes them to be in
    // import order, so `numbers[1]` is the 入库单.
    const QStringList numbers = out.split('\n').filter(QRegularExpression("^[A-Z]+\\d+$"));
    ASSERT_EQ(numbers.size(), 4) << out.toStdString();

    // The unapproved receipt is in the list of unapproved ones, not in the approved ones.
    const QStringList range{"--from", "2026-06-01", "--to", "2026-06-30", "--json"};
    // Before approval, the list of unapproved 入库单 holds just the one receipt.
    ASSERT_EQ(cli->run(db + QStringList{"list", "入库单查询"} + range, &out), 0) << out.toStdString();
    QJsonArray listed = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(listed.size(), 1) << out.toStdString();
    EXPECT_EQ(listed[0].toObject().value("单号").toString(), numbers[1]);
    ASSERT_EQ(cli->run(db + QStringList{"bill", "approve"} + numbers, &out), 0) << out.toStdString();
    // After all four are approved, the receipt is listed under its approver.
    ASSERT_EQ(
        cli->run(db + QStringList{"list", "入库单查询", "--approved", "--approver", "管理员"} + range, &out),
        0);
    EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).array().size(), 1) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"list", "收货单查询", "--partner", "甲'"} + range, &out), 0);
    EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).array().size(), 0) << out.toStdString();

    // One report of each shape: the command line prints the model's table.
    TDM dm(server->admin().openDatabase(books));
    struct Case {
        const char* title;
        QStringList args;
        std::function<void(ReportParams&)> set;
        int rows;
    };
    // Each case runs a report from the command line, sets the same boxes on the model through
    // `set`, and gives the model's expected row count.
    const Case cases[] = {
        {"库存汇总表",
         {"--year", "2026", "--period", "6", "--warehouse", "门'店"},
         [](ReportParams& p) { p.year = 2026, p.period = 6, p.set("warehouse", "门'店"); },
         1},
        {"部门汇总表",
         {"--from", "2026-06-01", "--to", "2026-06-30", "--department", "采购'"},
         [](ReportParams& p) {
             p.from = QDate(2026, 6, 1), p.to = QDate(2026, 6, 30), p.set("department", "采购'");
         },
         1},
        {"库存分布状况表", {}, [](ReportParams&) {}, 2},
        // Sold 2 for 10 at a cost of 1 each: 8 earned.
        {"客户销售汇总表",
         {"--from", "2026-06-01", "--to", "2026-06-30", "--partner", "甲'"},
         [](ReportParams& p) {
             p.from = QDate(2026, 6, 1), p.to = QDate(2026, 6, 30), p.set("partner", "甲'");
         },
         1},
        {"往来单位收支汇总表",
         {"--from", "2026-06-01", "--to", "2026-06-30", "--partner", "甲'"},
         [](ReportParams& p) {
             p.from = QDate(2026, 6, 1), p.to = QDate(2026, 6, 30), p.set("partner", "甲'");
         },
         1},
        {"帐户余额", {"--account", "现'"}, [](ReportParams& p) { p.set("account", "现'"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_EQ(cli->run(db + QStringList{"report", QString::fromUtf8(c.title), "--json"} + c.args, &out),
                  0)
            << out.toStdString();
        const ReportDef& def = *findReport(QString::fromUtf8(c.title));
        ReportParams p = defaultParams(dm.db(), def);
        c.set(p);
        ReportModel m(dm.session(), def);
        m.open(p);
        EXPECT_EQ(m.rowCount(), c.rows);
        // The JSON must match the model's exported table text for text.
        EXPECT_EQ(out, QString::fromUtf8(tableJson(m.exportTable())));
    }
    ASSERT_EQ(cli->run(db + QStringList{"report", "客户销售汇总表", "--from", "2026-06-01", "--to",
                                        "2026-06-30", "--json"},
                       &out),
              0);
    const QJsonObject sold = QJsonDocument::fromJson(out.toUtf8()).array().at(0).toObject();
    EXPECT_EQ(sold.value("销售金额").toDouble(), 10) << out.toStdString();
    // Gross profit: sold 2 for 10, at an opening cost of 1 each, so 10 − 2 = 8.
    EXPECT_EQ(sold.value("销售毛利").toDouble(), 8) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"report", "库存分布状况表", "--json"}, &out), 0);
    // The cross-tab's captions are the warehouse names, quote and all.
    EXPECT_TRUE(out.contains("门'店")) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"report", "部门汇总表", "--from", "2026-06-01", "--to", "2026-06-30"},
                       &out),
              0);
    // Without --json the table is printed as CSV, header first.
    EXPECT_TRUE(out.startsWith("序号,")) << out.toStdString();
    EXPECT_TRUE(out.contains(",B01,螺母,")) << out.toStdString();
    // The period detail checks its boxes as the window does: with no product box it fails and
    // prints the same message.
    EXPECT_NE(cli->run(db + QStringList{"report", "库存明细表", "--warehouse", "总仓"}, &out), 0);
    EXPECT_TRUE(out.contains("请输入要查询的货品！")) << out.toStdString();
    EXPECT_NE(cli->run(db + QStringList{"report", "无此报表"}, &out), 0);

    // PDF through the report's print style, and the distribution as its grid.
    installCliPdfOutput();
    for (const char* title : {"部门汇总表", "库存分布状况表"}) {
        const QString pdf = cli->filePath(QString::fromUtf8(title) + ".pdf");
        ASSERT_EQ(cli->run(db + QStringList{"report", QString::fromUtf8(title), "--from", "2026-06-01",
                                            "--to", "2026-06-30", "--pdf", pdf},
                           &out),
                  0)
            << out.toStdString();
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << title;
        // Each file must at least start with the PDF signature.
        EXPECT_TRUE(f.read(5) == "%PDF-") << title;
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        // The text is only checked when pdftotext runs and exits with 0 within 30 seconds. Without
        // it, the signature check stands alone.
        if (text.waitForFinished(30000) && text.exitCode() == 0) {
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(words.contains("螺母")) << qPrintable(words);
            // Figures print as numbers: the list band adds them up.
            if (QString::fromUtf8(title) == "部门汇总表") {
                EXPECT_TRUE(words.contains("合计")) << qPrintable(words);
            }
        }
    }
}

LANYI_INSTANTIATE_ENGINES(ReportsCli);

}  // namespace
