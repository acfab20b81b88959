// The boxes of the reports and the document lists take a code or a name as
// the look-up boxes do (an exact code first), and every report with figures
// carries a 合计 row: in the model, the window, the export and the print.

#include <QApplication>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

#include "printing/printdata.h"
#include "printing/printengine.h"
#include "printing/systemtemplates.h"
#include "reports/documentlists.h"
#include "reports/frmdocumentlist.h"
#include "reports/frmreport.h"
#include "reports/reportmodel.h"
#include "reports/reportoutput.h"
#include "support/books.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ReportBoxes : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        a01 = product("A01");    // 货品A01
        // A010's code and name both contain "A01", so the "A01" case below can return a01 alone
        // only if an exact code is matched before any name is searched.
        a010 = product("A010");  // 货品A010: its name contains "A01" too
        // A department whose code is another's name.
        d1 = int(db().insert("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '一部', 1)"));
        // This department's name contains the other's code "01", so a search for "01" shows
        // whether the code is tried before the names.
        d2 = int(db().insert("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('02', '01部', 2)"));
        firm = partner("客户甲");
        goLive({{w, a01, 10, 2.0}, {w, a010, 10, 3.0}});
        // Each department gets one approved sale: 2 of A01 at 5 (10), then 1 of A010 at 7 and 1 of
        // A01 at 4 (11). With the opening costs of 2 and 3, these give the 21 of sales and the 12
        // of profit that the tests below expect.
        ASSERT_TRUE(approve(tradeBill("销售出货单", w, firm, {{a01, 2, 5}}, 0, d1)).ok);
        ASSERT_TRUE(approve(tradeBill("销售出货单", w, firm, {{a010, 1, 7}, {a01, 1, 4}}, 0, d2)).ok);
    }
    // Guarded pointers are collected before anything is deleted, so a report window already
    // destroyed along with an earlier one has turned null and is not deleted twice.
    void TearDown() override {
        QList<QPointer<QWidget>> open;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmReport*>(t)) open << t;
        }
        for (const QPointer<QWidget>& t : open) delete t.data();
        BooksTest::TearDown();
    }
    // Runs the product box's contains-condition against 库存明细表 and returns the distinct product
    // IDs. Only products with ledger rows can show up, and here both products have them from the
    // opening stock.
    QSet<int> productsMatched(const QString& text) {
        const SqlCondition c = boxCondition(db(), BoxSubject::Product, BoxMatch::Contains, BoxValue{text});
        QSet<int> ids;
        QSqlQuery q = db().exec("SELECT DISTINCT 货品ID FROM 库存明细表 WHERE " + c.text, c.binds);
        while (q.next()) ids.insert(q.value(0).toInt());
        return ids;
    }
    // Starts from the report's defaults but widens the dates to cover every bill, whatever the
    // current date is.
    ReportParams wholeYear(const ReportDef& def) {
        ReportParams p = defaultParams(db(), def);
        p.from = QDate(2000, 1, 1);
        p.to = QDate(2100, 12, 31);
        return p;
    }
    int w = 0, a01 = 0, a010 = 0, d1 = 0, d2 = 0, firm = 0;
};

TEST_P(ReportBoxes, AReportBoxTakesAnExactCodeFirstThenAName) {
    struct Case {
        const char* text;
        QSet<int> expected;
    };
    // A code wins only when it equals the text, ignoring case; otherwise every name containing the
    // text matches. "0" equals no code, so both names match it.
    const QList<Case> cases = {
        {"A01", {a01}},            // the code exactly, not every name containing it
        {"a01", {a01}},            // case ignored, as in the look-up boxes
        {"A010", {a010}},          //
        {"货品A01", {a01, a010}},  // no such code: the names containing it
        {"0", {a01, a010}},        //
        {"无此货品", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(productsMatched(c.text), c.expected) << c.text;

    // The detail report asked for "A01" by code shows that product's rows only.
    const ReportDef& detail = *findReport("库存明细表");
    // The same rule inside a real report: A01 given as a code must not bring in A010's rows, even
    // though A010's name contains it.
    ReportParams p = defaultParams(db(), detail);
    p.set("warehouse", "总仓");
    p.set("product", "A01");
    ReportModel m(session(), detail);
    m.open(p);
    ASSERT_GT(m.rowCount(), 0);
    for (int r = 0; r < m.rowCount(); ++r) EXPECT_EQ(m.value(r, "货品编号").toString(), "A01");
}

TEST_P(ReportBoxes, ADocumentListBoxTakesAnExactCodeFirstThenAName) {
    const DocumentListDef& def = *findDocumentList("出货单查询");
    // Filters the list view by the department box and returns the departments in ID order, so d1's
    // bill comes before d2's.
    auto departments = [&](const QString& text) {
        DocListParams p;
        p.from = QDate(2000, 1, 1);
        p.to = QDate(2100, 12, 31);
        p.approved = true;
        p.boxes.insert("department", text);
        const SqlCondition c = documentListCondition(db(), def, p);
        QStringList out;
        QSqlQuery q =
            db().exec("SELECT 部门 FROM " + def.view + " WHERE " + c.text + " ORDER BY ID", c.binds);
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    EXPECT_EQ(departments("01"), QStringList{"一部"});  // code 01, not the department named 01部
    EXPECT_EQ(departments("02"), QStringList{"01部"});
    // "部" is no department's code, so both names match, in bill order.
    EXPECT_EQ(departments("部"), (QStringList{"一部", "01部"}));
    EXPECT_EQ(departments("01部"), QStringList{"01部"});
}

TEST_P(ReportBoxes, ASalesSummaryAddsUpEveryFigureAndPrintsItsProfit) {
    const ReportDef& def = *findReport("商品销售汇总表");
    ReportModel m(session(), def);
    m.open(wholeYear(def));
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_TRUE(m.hasTotals());
    // Each figure must be totalled, and its total must equal the sum over the rows.
    for (const char* f : {"销售数量", "销售金额", "销售毛利"}) {
        const int c = m.fieldIndex(f);
        ASSERT_GE(c, 0) << f;
        ASSERT_TRUE(m.isTotalled(c)) << f;
        double sum = 0;
        for (int r = 0; r < m.rowCount(); ++r) sum += m.value(r, c).toDouble();
        EXPECT_DOUBLE_EQ(m.total(c).toDouble(), sum) << f;
    }
    const int profit = m.fieldIndex("销售毛利");
    // Sold 3 of A01 for 14 at 2 (8 earned) and one A010 for 7 at 3 (4 earned).
    EXPECT_EQ(m.totalText(m.fieldIndex("销售金额")), "21.00");
    EXPECT_EQ(m.totalText(profit), "12.00");
    // An ID column is numeric but is not added up.
    EXPECT_FALSE(m.isTotalled(m.fieldIndex("货品ID")));

    // The export and the command line's CSV end with it.
    const ExportTable t = m.exportTable();
    ASSERT_FALSE(t.totals.isEmpty());
    EXPECT_EQ(t.totals[0].text, "合计");
    // The CSV's last line is the totals row, so a script reading the output can tell it from the
    // data rows.
    EXPECT_TRUE(tableCsv(t).trimmed().split('\n').last().startsWith("合计,")) << qPrintable(tableCsv(t));

    // The print's 合计 row fills 销售毛利 as well.
    const ModelDataSet rows(&m, 0, m.fieldNames());
    PrintEngine engine(buildAutoListTemplate(def.title, true), &rows, nullptr);
    const PrintDocument doc = engine.run();
    const QStringList texts = doc.pageTexts(doc.pageCount() - 1);
    const int at = int(texts.indexOf("合计"));
    ASSERT_GE(at, 0) << qPrintable(texts.join('|'));
    EXPECT_TRUE(texts.mid(at).contains("12.00")) << qPrintable(texts.join('|'));
}

TEST_P(ReportBoxes, ARunningBalanceIsNotAddedUp) {
    const ReportDef& detail = *findReport("库存明细表");
    ReportParams p = defaultParams(db(), detail);
    p.set("warehouse", "总仓");
    p.set("product", "A01");
    ReportModel m(session(), detail);
    m.open(p);
    // Only the flow columns are totalled: 3.00 is the 2 + 1 of A01 sold. The balance columns carry
    // a running value per row, so their sum would mean nothing.
    ASSERT_TRUE(m.hasTotals());
    EXPECT_TRUE(m.isTotalled(m.fieldIndex("出库数量")));
    EXPECT_EQ(m.totalText(m.fieldIndex("出库数量")), "3.00");
    EXPECT_FALSE(m.isTotalled(m.fieldIndex("结存数量")));
    EXPECT_FALSE(m.isTotalled(m.fieldIndex("结存金额")));
}

TEST_P(ReportBoxes, TheReportWindowShowsItsTotalsRow) {
    ScriptedMessages msgs;
    TfrmReport* r = openReport(session(), *findReport("商品销售汇总表"));
    ASSERT_TRUE(r);
    r->resize(1366, 700);
    EXPECT_FALSE(child<TGridTotals>(r, "grdTotals")->isVisible());  // nothing queried, nothing added up
    child<QDateEdit>(r, "pdate1")->setDate(QDate(2000, 1, 1));
    child<QDateEdit>(r, "pdate2")->setDate(QDate(2100, 12, 31));
    // The query runs only on this click, after the dates have been widened to cover both bills.
    QTest::mouseClick(child<QAbstractButton>(r, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(r->model().rowCount(), 2);
    ASSERT_TRUE(child<TGridTotals>(r, "grdTotals")->isVisible());
    EXPECT_EQ(child<TGridTotals>(r, "grdTotals")->textAt(0), "合计");
    // Text columns get an empty cell in the totals row, as 货品名称 shows below.
    EXPECT_EQ(child<TGridTotals>(r, "grdTotals")->textAt(r->model().fieldIndex("销售毛利")), "12.00");
    EXPECT_EQ(child<TGridTotals>(r, "grdTotals")->textAt(r->model().fieldIndex("货品名称")), "");
    // Every value of the first page fits its column.
    const QFontMetrics fm(child<QTableView>(r, "dbgrd1")->font());
    // Each visible column must be wider than the longest text its rows show in the grid's font.
    // Hidden columns are skipped.
    for (int c = 1; c < r->model().columnCount(); ++c) {
        if (child<QTableView>(r, "dbgrd1")->isColumnHidden(c)) continue;
        for (int row = 0; row < r->model().rowCount(); ++row) {
            const QString text = r->model().index(row, c).data().toString();
            EXPECT_GT(child<QTableView>(r, "dbgrd1")->columnWidth(c), fm.horizontalAdvance(text))
                << qPrintable(text);
        }
    }
    shot(r, "report_totals");
}

TEST_P(ReportBoxes, ADocumentListFitsItsColumnsToTheRowsItQueried) {
    ScriptedMessages msgs;
    TfrmDocumentList list(session(), *findDocumentList("出货单查询"));
    list.resize(1366, 700);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.model().rowCount(), 0);  // empty until 查询
    child<QDateEdit>(list, "pdate1")->setDate(QDate(2000, 1, 1));
    child<QDateEdit>(list, "pdate2")->setDate(QDate(2100, 12, 31));
    // Both bills are approved, so with this box checked the query returns both, and the 审核 column
    // reads 是.
    child<QCheckBox>(list, "chkSH")->setChecked(true);
    QTest::mouseClick(child<QAbstractButton>(list, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(list.model().rowCount(), 2);
    const QFontMetrics fm(child<QTableView>(list, "dbgrd1")->font());
    for (const char* f : {"单号", "日期", "审核日期"}) {
        const int c = list.model().fieldIndex(f);
        const QString text = child<QTableView>(list, "dbgrd1")->model()->index(0, c).data().toString();
        EXPECT_GT(child<QTableView>(list, "dbgrd1")->columnWidth(c), fm.horizontalAdvance(text))
            << f << " " << qPrintable(text);
    }
    EXPECT_EQ(child<QTableView>(list, "dbgrd1")
                  ->model()
                  ->index(0, list.model().fieldIndex("审核"))
                  .data()
                  .toString(),
              "是");
    // 21.00 is the 10 + 11 of the two sales bills.
    EXPECT_EQ(child<TGridTotals>(list, "grdTotals")->textAt(list.model().fieldIndex("总金额")), "21.00");
    shot(&list, "doclist_totals");
}

LANYI_INSTANTIATE_ENGINES(ReportBoxes);

}  // namespace
