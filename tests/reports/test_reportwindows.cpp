// The report and document-list windows driven as a user would: open empty,
// query, drill down to the detail and to the document, refusals shown.

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "documents/frmbasebill.h"
#include "framework/gui_gridsetup.h"
#include "printing/frmprint.h"
#include "printing/printdata.h"
#include "reports/frmdocumentlist.h"
#include "reports/frmreport.h"
#include "reports/gui_reportchart.h"
#include "support/books.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ReportWindows : public BooksTest {
protected:
    // Opening 10 of A01 at 2, an approved purchase of 8 at 1.5, then an issue of 3 for 6. The
    // balance ends at 10 + 8 − 3 = 15.
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        w = warehouse("总仓");
        g = product("A01");
        dept = department("销售'部");
        firm = partner("客户'甲");
        goLive({{w, g, 10, 2.0}});
        purchase = tradeBill("采购收货单", w, firm, {{g, 8, 1.5}}, 0, dept);
        ASSERT_TRUE(approve(purchase).ok);
        issued = issue(w, {{g, 3, 0, 6}});
    }
    void TearDown() override {
        // QPointer turns to null when a window is deleted while another is being deleted. Deleting
        // the null then does nothing.
        QList<QPointer<QWidget>> open;
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmReport*>(t) || qobject_cast<TfrmDocumentList*>(t)) open << t;
        }
        for (const QPointer<QWidget>& t : open) delete t.data();
        BooksTest::TearDown();
    }
    // Drill-downs open their detail as a new top-level window, so it is found by its report title
    // among the visible ones.
    static TfrmReport* openWindow(const QString& title) {
        for (QWidget* t : QApplication::topLevelWidgets()) {
            auto* r = qobject_cast<TfrmReport*>(t);
            if (r && r->def().title == title && r->isVisible()) return r;
        }
        return nullptr;
    }
    int w = 0, g = 0, dept = 0, firm = 0;
    QString purchase, issued;
};

TEST_P(ReportWindows, SummaryToDetailToDocument) {
    ScriptedMessages msgs;
    TfrmReport* sum = openReport(session(), *findReport("部门汇总表"));
    ASSERT_TRUE(sum);
    // A report window opens empty and only queries on SpeedButton1.
    EXPECT_EQ(sum->model().rowCount(), 0);  // empty until 查询
    child<QDateEdit>(sum, "pdate1")->setDate(QDate(2026, 6, 1));
    child<QDateEdit>(sum, "pdate2")->setDate(QDate(2026, 6, 30));
    child<QComboBox>(sum, "cbbDepart")->setEditText("销售'");
    QTest::mouseClick(child<QAbstractButton>(sum, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(sum->model().rowCount(), 1);
    shot(sum, "report_bmhz");

    // Export: the grid as shown, to a text file.
    QTemporaryDir dir;
    // The stubbed chooser gives a path without an extension and filter index 2. The test expects
    // the grid as text in bmhz.csv.
    TfrmReport::setFileChooser([&](QWidget*, const QString&, int* index) {
        *index = 2;
        return dir.filePath("bmhz");
    });
    msgs.answerWith({false});
    QTest::mouseClick(child<QAbstractButton>(sum, "btnAsSave"), Qt::LeftButton);
    // Resets the chooser so later tests get the normal file dialog.
    TfrmReport::setFileChooser({});
    QFile csv(dir.filePath("bmhz.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("销售'部")) << qPrintable(text);
    EXPECT_TRUE(text.contains("入库金额")) << qPrintable(text);

    QTest::mouseClick(child<QPushButton>(sum, "Button1"), Qt::LeftButton);  // 明细&M
    TfrmReport* det = openWindow("部门明细表");
    ASSERT_TRUE(det);
    // The detail opens already queried. Its department box holds the full name the summary's row
    // resolved from "销售'".
    EXPECT_EQ(child<QComboBox>(det, "cbbDepart")->currentText(), "销售'部");
    EXPECT_EQ(child<QDateEdit>(det, "pdate1")->date(), QDate(2026, 6, 1));
    ASSERT_EQ(det->model().rowCount(), 1);
    shot(det, "report_bmmx");

    QString opened;
    // Opening the document is modal. The handler records the bill number, checks it is in view
    // mode and closes it.
    whenModal([&](QDialog* d) {
        auto* bill = qobject_cast<TfrmBaseBill*>(d);
        ASSERT_TRUE(bill);
        opened = bill->BillNo;
        EXPECT_EQ(bill->Mode, BillMode::View);
        d->reject();
    });
    QTest::keyClick(child<QTableView>(det, "dbgrd1"), Qt::Key_Return);
    EXPECT_EQ(opened, purchase);

    // Without the document's right the row stays shut.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('09', '库管', 9)");
    // The new role has no rights at all, so the detail's document button and the summary's
    // drill-down are both refused.
    loginAs(TUser{7, QStringLiteral("李四"), db().scalar("SELECT MAX(ID) FROM 角色表").toInt()});
    opened.clear();
    QTest::mouseClick(child<QPushButton>(det, "Button1"), Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(msgs.infos.value(0), "无此项目操作权限！");
    // The handler above never fired. Dropping it keeps it from catching a later dialog.
    cancelPendingModalHandlers();
    // Nor does a summary open a detail report its user may not read.
    det->close();
    QTest::mouseClick(child<QPushButton>(sum, "Button1"), Qt::LeftButton);
    EXPECT_EQ(openWindow("部门明细表"), nullptr);
    EXPECT_EQ(msgs.infos.value(1), "无此项目操作权限！");
}

TEST_P(ReportWindows, PurchaseAndMoneySummariesDrillToDetailsAndVouchers) {
    ScriptedMessages msgs;
    const int cat = int(db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五''金', 1)"));
    db().exec("UPDATE 货品表 SET 类别ID = ? WHERE ID = ?", {cat, g});
    product("B01");  // of no type
    // An approved cash receipt of 9 from the partner, so the money detail has a row to open.
    const QString receipt = voucher("收款单", account("现'金"), firm, 9, "收货款");
    ASSERT_TRUE(approve(receipt).ok);
    struct Case {
        const char* action;
        const char* box;
        const char* detail;
        const char* carried;  // the detail's first box after the drill-down
    };
    // Each summary has its box in a widget named cbbDepart. The drill-down must fill the detail's
    // box with the full partner name.
    const Case cases[] = {{"actListGYSCGHZB", "客户'", "供应商采购明细表", "客户'甲"},
                          {"actWLDWSZHZB", "客户'", "往来单位收支明细表", "客户'甲"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const ReportDef* def = findReportByAction(QString::fromUtf8(c.action));
        ASSERT_TRUE(def);
        TfrmReport* sum = openReport(session(), *def);
        ASSERT_TRUE(sum);
        EXPECT_EQ(sum->model().rowCount(), 0);
        child<QDateEdit>(sum, "pdate1")->setDate(QDate(2026, 6, 1));
        child<QDateEdit>(sum, "pdate2")->setDate(QDate(2026, 6, 30));
        child<QComboBox>(sum, "cbbDepart")->setEditText(QString::fromUtf8(c.box));
        QTest::mouseClick(child<QAbstractButton>(sum, "SpeedButton1"), Qt::LeftButton);
        ASSERT_EQ(sum->model().rowCount(), 1);
        shot(sum, QStringLiteral("report_") + def->action);
        QTest::mouseClick(child<QPushButton>(sum, "Button1"), Qt::LeftButton);
        TfrmReport* det = openWindow(QString::fromUtf8(c.detail));
        ASSERT_TRUE(det);
        EXPECT_EQ(child<QComboBox>(det, "cbbDepart")->currentText(), QString::fromUtf8(c.carried));
        ASSERT_EQ(det->model().rowCount(), 1);
        shot(det, QStringLiteral("report_") + det->def().action);
        det->resize(det->minimumSize());
        shot(det, QStringLiteral("report_min_") + det->def().action);
        QString opened;
        whenModal([&](QDialog* d) {
            auto* bill = qobject_cast<TfrmBaseBill*>(d);
            ASSERT_TRUE(bill);
            opened = bill->BillNo;
            d->reject();
        });
        QTest::keyClick(child<QTableView>(det, "dbgrd1"), Qt::Key_Return);
        // The document opened is the one the model gives for the first row.
        EXPECT_EQ(opened, det->model().documentAt(0).value_or("?"));
        cancelPendingModalHandlers();
    }
    // 图表: the summary's own figures, saved as PNG and PDF.
    {
        TfrmReport* sum = openWindow("供应商采购汇总表");
        ASSERT_TRUE(sum && child<QPushButton>(sum, "btnChart"));
        QTest::mouseClick(child<QPushButton>(sum, "btnChart"), Qt::LeftButton);
        TfrmReportChart* chart = sum->findChild<TfrmReportChart*>();
        ASSERT_TRUE(chart);
        ASSERT_FALSE(chart->chart().panels.isEmpty());
        // The chart's first series is the summary's own 采购金额 from its single row.
        EXPECT_EQ(chart->chart().panels[0].series[0].values,
                  QList<double>{sum->model().value(0, "采购金额").toDouble()});
        shot(chart, "report_chart");
        QTemporaryDir out;
        ASSERT_TRUE(chart->saveTo(out.filePath("c.png")));
        ASSERT_TRUE(chart->saveTo(out.filePath("c.pdf")));
        QFile png(out.filePath("c.png")), pdf(out.filePath("c.pdf"));
        ASSERT_TRUE(png.open(QIODevice::ReadOnly) && pdf.open(QIODevice::ReadOnly));
        // A PNG file opens with a byte and then "PNG", so the first four bytes end with it.
        EXPECT_TRUE(png.read(4).endsWith("PNG"));
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        chart->close();
    }
    // Details have no chart.
    EXPECT_FALSE(openWindow("供应商采购明细表")->findChild<QPushButton*>("btnChart"));

    // The product detail's type box offers the products of that type.
    TfrmReport* spmx = openReport(session(), *findReport("商品采购明细表"));
    ASSERT_TRUE(spmx);
    QComboBox* type = spmx->findChild<QComboBox*>("cbbType");
    QComboBox* productBox = spmx->findChild<QComboBox*>("cbbProduct");
    ASSERT_TRUE(type && productBox);
    // With no type chosen, the product box offers both products. Choosing 五' leaves A01 alone,
    // since B01 has no type.
    EXPECT_EQ(productBox->count(), 2);
    type->setEditText("五'");
    ASSERT_EQ(productBox->count(), 1);
    EXPECT_EQ(productBox->itemText(0),
              db().scalar("SELECT 货品名称 FROM 货品表 WHERE ID = ?", {g}).toString());

    // Without 收款单 the receipt row stays shut.
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('09', '出纳', 9)");
    // The new role has no rights, so the receipt row on the money detail that is still open stays
    // shut.
    loginAs(TUser{7, QStringLiteral("李四"), db().scalar("SELECT MAX(ID) FROM 角色表").toInt()});
    TfrmReport* money = openWindow("往来单位收支明细表");
    ASSERT_TRUE(money);
    bool anyOpened = false;
    whenModal([&](QDialog* d) {
        anyOpened = true;
        d->reject();
    });
    QTest::mouseClick(child<QPushButton>(money, "Button1"), Qt::LeftButton);
    EXPECT_FALSE(anyOpened);
    EXPECT_EQ(msgs.infos.value(0), "无此项目操作权限！");
    cancelPendingModalHandlers();
}

TEST_P(ReportWindows, PeriodDetailRequiresItsBoxesAndTintsOutRows) {
    ScriptedMessages msgs;
    TfrmReport* d = openReport(session(), *findReport("库存明细表"));
    ASSERT_TRUE(d);
    // A period report opens on the book's year and period.
    EXPECT_EQ(child<QSpinBox>(d, "edtYear")->value(), 2026);
    EXPECT_EQ(child<QSpinBox>(d, "edtMonth")->value(), 6);
    // Querying with no product box gives the product message first.
    QTest::mouseClick(child<QAbstractButton>(d, "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(msgs.infos.value(0), "请输入要查询的货品！");
    // On this report the product box is the widget named cbbDepart.
    child<QComboBox>(d, "cbbDepart")->setEditText("货品A01");
    child<QComboBox>(d, "cbbCK")->setEditText("总仓");
    QTest::mouseClick(child<QAbstractButton>(d, "SpeedButton1"), Qt::LeftButton);
    // No quantity reaches zero here, so no adjustment row appears and the balance ends at 15.
    ASSERT_EQ(d->model().rowCount(), 3);  // opening, purchase, issue
    const int last = d->model().rowCount() - 1;
    EXPECT_DOUBLE_EQ(d->model().value(last, "结存数量").toDouble(), 15);
    bool tinted = false;
    for (int r = 0; r < d->model().rowCount(); ++r) tinted |= d->model().isOutRow(r);
    EXPECT_TRUE(tinted);
    d->resize(1000, 420);
    shot(d, "report_kcmx");

    // Print: the report's styles with year, period and the two boxes.
    bool printed = false;
    whenModal([&](QDialog* dlg) {
        auto* p = qobject_cast<TfrmPrint*>(dlg);
        ASSERT_TRUE(p);
        const PrintRequest& r = p->session().request();
        EXPECT_EQ(r.category, "库存明细表");
        // The print request carries the year, the period, and the two boxes as they were typed.
        EXPECT_EQ(QStringList({r.var1, r.var2, r.var3, r.var4}),
                  (QStringList{"2026", "6", "货品A01", "总仓"}));
        EXPECT_EQ(r.master->rowCount(), 3);
        EXPECT_FALSE(child<QComboBox>(p, "cbbStyle")->currentText().isEmpty());
        printed = true;
        dlg->reject();
    });
    QTest::mouseClick(child<QPushButton>(d, "btnPrint"), Qt::LeftButton);
    EXPECT_TRUE(printed);

    // Column set-up lists the report's own columns.
    whenModal([&](QDialog* dlg) {
        auto* setup = qobject_cast<TfrmGridSetup*>(dlg);
        ASSERT_TRUE(setup);
        // The column set-up dialog has one row per column of the model.
        EXPECT_EQ(child<QTableWidget>(setup, "dbgrd1")->rowCount(), d->model().columnCount());
        dlg->reject();
    });
    QTest::mouseClick(child<QAbstractButton>(d, "btnColSet"), Qt::LeftButton);

    TfrmReport* dist = openReport(session(), *findReport("库存分布状况表"));
    QTest::mouseClick(child<QAbstractButton>(dist, "SpeedButton1"), Qt::LeftButton);
    // Only A01 exists in this book, so there is one row.
    EXPECT_EQ(dist->model().rowCount(), 1);
    shot(dist, "report_kcfb");
    // Printed as its grid, a cell is read by its field (the captions are the
    // warehouse names), and a quantity as a number.
    const ModelDataSet cells(&dist->model());
    int warehouses = 0;
    for (const ReportColumn& c : dist->model().columns()) {
        // Only warehouse columns that hold a value are checked. A null cell would not be read as a
        // number.
        if (!c.field.startsWith('w') || dist->model().value(0, c.field).isNull()) continue;
        ++warehouses;
        // The grid print reads cells by field name, because the captions are warehouse names. Each
        // quantity must come back as a number equal to the model's.
        const QVariant v = cells.value(0, c.field);
        EXPECT_TRUE(v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                    v.typeId() == QMetaType::LongLong)
            << c.field.toStdString() << " " << v.typeName();
        EXPECT_DOUBLE_EQ(v.toDouble(), dist->model().value(0, c.field).toDouble());
    }
    EXPECT_GT(warehouses, 0);
}

TEST_P(ReportWindows, DocumentListQueriesApprovesAndDeletes) {
    ScriptedMessages msgs;
    // An unapproved in-slip in June: the only document this list can find.
    const QString open = slip(true, w, {{g, 1, 1}});
    openDocumentList(session(), *findDocumentList("入库单查询"));
    TfrmDocumentList* list = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (auto* l = qobject_cast<TfrmDocumentList*>(t)) list = l;
    }
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model().rowCount(), 0);
    child<QDateEdit>(list, "pdate1")->setDate(QDate(2026, 6, 1));
    child<QDateEdit>(list, "pdate2")->setDate(QDate(2026, 6, 30));
    QTest::mouseClick(child<QAbstractButton>(list, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(list->model().rowCount(), 1);
    shot(list, "doclist_invoke");

    QString opened;
    whenModal([&](QDialog* d) {
        opened = qobject_cast<TfrmBaseBill*>(d)->BillNo;
        d->reject();
    });
    QTest::mouseClick(child<QPushButton>(list, "Button1"), Qt::LeftButton);  // 审核&C opens it in view mode
    EXPECT_EQ(opened, open);

    // The delete asks to confirm, and the script answers yes. The message that follows joins the
    // number with the text.
    msgs.answerWith({true});
    QTest::mouseClick(child<QPushButton>(list, "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(msgs.questions.value(0), "确定要删除单据吗？");
    EXPECT_EQ(msgs.infos.value(0), open + "单据删除完成！");
    EXPECT_EQ(list->model().rowCount(), 0);
    // The delete also removes the slip's lines.
    EXPECT_FALSE(db().exists("SELECT 1 FROM 入库单子表 WHERE 单号 = ?", {open}));

    // Approved ones: neither changed nor deleted from the list.
    child<QCheckBox>(list, "chkSH")->setChecked(true);
    child<QComboBox>(list, "cbbSHR")->setEditText("管理员");
    QTest::mouseClick(child<QAbstractButton>(list, "SpeedButton1"), Qt::LeftButton);
    // There is no approved 入库单 in the book, since the fixture's documents are of other types.
    EXPECT_EQ(list->model().rowCount(), 0);  // 入库单: the ledger's documents are other types
    list->close();
    openDocumentList(session(), *findDocumentList("出库单查询"));
    TfrmDocumentList* out = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        auto* l = qobject_cast<TfrmDocumentList*>(t);
        if (l && l->def().title == "出库单查询") out = l;
    }
    ASSERT_TRUE(out);
    child<QDateEdit>(out, "pdate1")->setDate(QDate(2026, 6, 1));
    child<QDateEdit>(out, "pdate2")->setDate(QDate(2026, 6, 30));
    // The approved issue is listed. Both the edit and the delete are refused with their messages,
    // and the issue stays in place.
    child<QCheckBox>(out, "chkSH")->setChecked(true);
    QTest::mouseClick(child<QAbstractButton>(out, "SpeedButton1"), Qt::LeftButton);
    ASSERT_EQ(out->model().rowCount(), 1);
    QTest::mouseClick(child<QPushButton>(out, "btnEdit"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(out, "btnDelete"), Qt::LeftButton);
    EXPECT_TRUE(msgs.infos.contains("已审核单据不能修改！"));
    EXPECT_TRUE(msgs.infos.contains("已审核单据不能删除！"));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 出库单 WHERE 单号 = ?", {issued}));
    cancelPendingModalHandlers();
}

LANYI_INSTANTIATE_ENGINES(ReportWindows);

}  // namespace
