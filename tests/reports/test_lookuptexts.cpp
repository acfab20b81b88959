// Every box of every report, and every option of lanyi-cli that looks a
// record up, through the command line: a box is honoured and finds the names
// containing its text, a text that matches nothing says so, and a text no
// column could hold is refused in our words before any engine sees it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/clicommand.h"
#include "reports/documentlists.h"
#include "reports/report.h"
#include "support/cliargs.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// What the books hold of each kind of record a box names: the one with rows
// (its full name and a part of it) and one that only exists (a part of its name).
struct Names {
    QString full, part, other;
};

Names namesOf(BoxSubject s) {
    switch (s) {
        case BoxSubject::Product:
            return {"螺丝", "螺", "垫"};
        case BoxSubject::Warehouse:
            return {"总仓", "总", "门"};
        case BoxSubject::Department:
            return {"采购部", "采购", "后勤"};
        case BoxSubject::Partner:
            return {"甲厂", "甲", "乙"};
        case BoxSubject::Salesman:
            return {"张三", "张", "李"};
        case BoxSubject::Account:
            return {"现金帐户", "现金", "招商"};
        case BoxSubject::Operator:
            return {"管理员", "管理", "收银"};
        case BoxSubject::ProductType:
            return {"五金件", "五金", "文具"};
        case BoxSubject::BusinessType:
            return {"采购收货", "采购", "销售"};
    }
    return {};
}

const QString kMegabyte(1 << 20, QLatin1Char('x'));

class LookupTexts : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        {
            auto bdb = cli->openBooks();
            bdb->exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1), ('门店', 2)");
            bdb->exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金件', 1), ('文具类', 2)");
            // 螺丝 is both over its upper and under its lower limit: in both lists.
            bdb->exec(
                "INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 单位, 零售价, 库存上限, 库存下限, 排序) "
                "SELECT 'A01', '螺丝', ID, '个', 10, 1, 100000, 1 FROM 货品类别表 WHERE 类别名称 = '五金件'");
            bdb->exec(
                "INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 单位, 零售价, 排序) "
                "SELECT 'B01', '垫圈', ID, '个', 3, 2 FROM 货品类别表 WHERE 类别名称 = '文具类'");
            bdb->exec(
                "INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购部', 1), ('02', '后勤组', "
                "2)");
            bdb->exec(
                "INSERT INTO 员工表 (员工代码, 员工姓名, 排序) VALUES ('E1', '张三', 1), ('E2', '李四', 2)");
            bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) VALUES ('ZS', '招商银行', 2)");
            bdb->exec(
                "INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES ('G1', '甲厂', 1, 1, "
                "2), "
                "('G2', '乙店', 1, 1, 3)");
            bdb->exec("INSERT INTO 用户表 (用户名, 角色ID, 排序) VALUES ('收银乙', 1, 2)");
        }
        const QDate today = QDate::currentDate();
        day = today.toString(Qt::ISODate);
        ok({"params", "set", "零售仓库", "总仓"});
        ok({"params", "set", "零售帐户", "现金帐户"});
        ok({"opening", "import", cli->write("o.csv", "总仓,A01,50,1\n")});
        ok({"go-live", "--year", QString::number(today.year()), "--period", QString::number(today.month()),
            "--date", QDate(today.year(), today.month(), 1).toString(Qt::ISODate)});
        const QString docs = QStringLiteral(R"([
            {"type": "采购收货单", "date": "%1", "warehouse": "总仓", "partner": "甲厂", "department": "采购部",
             "salesman": "张三", "lines": [{"product": "A01", "quantity": 10, "price": 1}]},
            {"type": "销售出货单", "date": "%1", "warehouse": "总仓", "partner": "甲厂", "department": "采购部",
             "salesman": "张三", "lines": [{"product": "A01", "quantity": 2, "price": 5}]},
            {"type": "收款单", "date": "%1", "account": "现金帐户", "partner": "甲厂", "department": "采购部",
             "iotype": "收货款", "amount": 7}
        ])")
                                 .arg(day);
        const CliRun imported = run({"bill", "import", cli->write("b.json", docs.toUtf8())});
        ASSERT_EQ(imported.code, 0) << imported.text().toStdString();
        ok(QStringList{"bill", "approve"} + imported.out.split('\n', Qt::SkipEmptyParts));
        ok({"pos", "pay", cli->write("t.json", R"({"lines": [{"code": "A01"}]})")});
    }

    CliRun run(const QStringList& args) { return cli->onBooks(args); }
    void ok(const QStringList& args) {
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << "\n" << r.text().toStdString();
    }

    QString day;
};

// The rows of a CSV report: neither the captions nor the 合计 line.
QStringList dataRows(const QString& csv) {
    QStringList rows = csv.split('\n', Qt::SkipEmptyParts).mid(1);
    rows.removeIf([](const QString& r) { return r.startsWith(QStringLiteral("合计,")); });
    return rows;
}

TEST_P(LookupTexts, EveryBoxOfEveryReportIsHonouredAndSaysWhenItMatchesNothing) {
    int boxes = 0;
    for (const ReportDef& def : reportDefs()) {
        for (const ReportBox& box : def.boxes) {
            SCOPED_TRACE((def.title + " --" + box.key).toStdString());
            ++boxes;
            // The boxes a report cannot do without hold the records with rows.
            QStringList base{"report", def.title};
            for (const ReportBox& other : def.boxes) {
                if (&other != &box && !other.requiredMessage.isEmpty())
                    base << "--" + other.key << namesOf(other.subject).full;
            }
            const Names names = namesOf(box.subject);
            const QString option = "--" + box.key;
            // A part of the name finds the record, and another record gives other rows.
            const CliRun part = run(base + QStringList{option, names.part});
            ASSERT_EQ(part.code, 0) << part.text().toStdString();
            EXPECT_FALSE(dataRows(part.out).isEmpty()) << part.out.toStdString();
            const CliRun other = run(base + QStringList{option, names.other});
            ASSERT_EQ(other.code, 0) << other.text().toStdString();
            EXPECT_NE(other.out, part.out) << "the box changes nothing";

            const CliRun none = run(base + QStringList{option, "无此名称"});
            EXPECT_EQ(none.code, 1) << none.text().toStdString();
            EXPECT_TRUE(
                none.err.contains(QStringLiteral("没有找到%1“无此名称”").arg(boxSubjectName(box.subject))))
                << none.err.toStdString();
            EXPECT_TRUE(none.out.isEmpty()) << none.out.toStdString();

            const CliRun huge = run(base + QStringList{option, kMegabyte});
            EXPECT_EQ(huge.code, 1);
            EXPECT_TRUE(huge.err.contains(
                QStringLiteral("%1太长：最多255个字符，现有1048576个！").arg(boxSubjectName(box.subject))))
                << huge.err.left(300).toStdString();
        }
    }
    EXPECT_GT(boxes, 40);

    // An option the report has no box for is not dropped without a word.
    const CliRun lacking = run({"report", "库存分布状况表", "--warehouse", "总仓"});
    EXPECT_EQ(lacking.code, 1);
    EXPECT_TRUE(lacking.err.contains(QStringLiteral("报表“库存分布状况表”没有 --warehouse 条件")))
        << lacking.err.toStdString();
}

// A text of a megabyte in every look-up lanyi-cli makes outside the reports:
// the options of the commands (from the command table), the boxes of every
// document list, the products of a ticket and of a document, line-price's
// product. Each is refused as too long, never in an engine's words.
TEST_P(LookupTexts, EveryLookUpOfATypedTextIsRefusedAboveItsLength) {
    const QStringList lookupOptions{"warehouse",    "product",     "partner",  "account",
                                    "department",   "salesman",    "operator", "supplier",
                                    "outWarehouse", "inWarehouse", "type",     "business"};
    // The arguments a command with look-up options needs besides them.
    const QMap<QString, QStringList> arguments{{"line-price", {"销售出货单", "A01"}}};
    struct Case {
        QStringList args;
        QString says;  // what the refusal names; empty: only that it is too long
    };
    QList<Case> cases;
    for (const CliVerb& v : cliTable()) {
        if (v.command == "report") continue;  // every report box: the test above
        for (const QString& o : v.options) {
            if (!lookupOptions.contains(o)) continue;
            if (v.command == "list") {
                for (const DocumentListDef& l : documentListDefs()) {
                    for (const DocListBox& b : l.boxes) {
                        if (b.key != o) continue;
                        QString field = b.label;
                        field.remove(QStringLiteral("："));
                        cases << Case{{"list", l.title, "--" + o, kMegabyte}, field};
                    }
                }
                continue;
            }
            if (v.minArgs > 0 && !arguments.contains(v.command)) {
                ADD_FAILURE() << "no arguments known for " << v.usage().toStdString();
                continue;
            }
            QStringList args{v.command};
            args += v.verbWords();
            args += arguments.value(v.command);
            cases << Case{args + QStringList{"--" + o, kMegabyte}, {}};
        }
    }
    cases << Case{{"line-price", "销售出货单", kMegabyte}, "货品"};
    const QString huge = kMegabyte;
    for (const char* key : {"warehouse", "account"}) {
        QJsonObject t{{"lines", QJsonArray{QJsonObject{{"code", "A01"}}}}};
        t.insert(key, huge);
        cases << Case{
            {"pos", "pay", cli->write(QStringLiteral("t-%1.json").arg(key), QJsonDocument(t).toJson())},
            QStringLiteral("第1张小票：") + (QString(key) == "warehouse" ? "仓库" : "帐户")};
    }
    cases << Case{
        {"pos", "pay",
         cli->write("t-code.json",
                    QJsonDocument(QJsonObject{{"lines", QJsonArray{QJsonObject{{"code", huge}}}}}).toJson())},
        "第1张小票：货品"};
    cases << Case{
        {"bill", "import",
         cli->write("b.json",
                    QJsonDocument(QJsonObject{{"type", "入库单"},
                                              {"date", day},
                                              {"warehouse", "总仓"},
                                              {"lines", QJsonArray{QJsonObject{{"product", huge}}}}})
                        .toJson())},
        "第1张单据（入库单）：货品"};
    ASSERT_GT(cases.size(), 15);
    for (const Case& c : cases) {
        QStringList shown = c.args;
        shown.replaceInStrings(kMegabyte, "<1 MB>");
        SCOPED_TRACE(shown.join(' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, 1) << r.out.left(200).toStdString();
        EXPECT_TRUE(r.err.contains(c.says + "太长：最多255个字符，现有1048576个！"))
            << r.err.left(300).toStdString();
        EXPECT_FALSE(r.err.contains("LIKE") || r.err.contains("pattern")) << r.err.left(300).toStdString();
    }
    const CliRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.text().toStdString();
}

LANYI_INSTANTIATE_ENGINES(LookupTexts);

}  // namespace
