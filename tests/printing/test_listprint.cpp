// "打印" of a list window goes through the print window with the list's own
// table as the category and its rows, as the list shows them.

#include <QPushButton>
#include <QTest>

#include "masterdata/gui_codetables.h"
#include "printfixture.h"
#include "printing/frmlistprint.h"
#include "printing/frmprint.h"
#include "printing/frmprintpreview.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

// Each test here installs a print sink, a dialog hook and a list print handler, all process-wide;
// clearing them before the base teardown keeps them out of later tests. The first test's sink
// captures a local list by reference, so leaving it installed would leave a dangling capture.
class ListPrint : public PrintDbTest {
protected:
    void TearDown() override {
        setPrintSink({});
        TfrmPrint::setDialogHook({});
        TfrmBaseList::setPrintHandler({});
        PrintDbTest::TearDown();
    }
};

TEST_P(ListPrint, ListWindowPrintsItsRowsThroughTheTablesTemplate) {
    db().exec(
        "INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购部', 1), ('02', '销售部', 2)");
    QList<PrintDocument> printed;
    // Every document the print path produces is collected, and the sink returns true for each one.
    // The size check further down therefore counts print runs.
    setPrintSink([&](const PrintDocument& doc, const QString&) {
        printed << doc;
        return true;
    });
    // Print dialogs are modal, so the hook stands in for the user. It presses btnPrint on the
    // TfrmPrint it is given and then closes it. If a dialog of any other class arrives, the assert
    // fails inside the hook.
    TfrmPrint::setDialogHook([](QDialog* d) {
        auto* frm = qobject_cast<TfrmPrint*>(d);
        ASSERT_NE(frm, nullptr);
        QTest::mouseClick(child<QPushButton>(frm, "btnPrint"), Qt::LeftButton);
        frm->close();
    });

    TfrmListCode plain(session(), codeTable("Depart"), ListMode::Browse);
    // This window is built before installListPrinting() and is never shown. isVisibleTo() is used
    // because isVisible() would be false either way.
    EXPECT_FALSE(child<QPushButton>(plain, "btnPrint")->isVisibleTo(&plain));  // nothing wired yet

    installListPrinting();
    TfrmListCode list(session(), codeTable("Depart"), ListMode::Browse);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(child<QPushButton>(list, "btnPrint")->isVisible());
    QTest::mouseClick(child<QPushButton>(list, "btnPrint"), Qt::LeftButton);

    // If nothing was printed, the informational messages the application raised are shown to
    // explain why.
    ASSERT_EQ(printed.size(), 1) << messages.infos.join("|").toStdString();
    const QStringList texts = printed.first().pageTexts(0);
    EXPECT_TRUE(texts.contains("采购部"));
    EXPECT_TRUE(texts.contains("销售部"));
    // The company name is not among the rows inserted here, so its presence shows that the
    // template's own texts are laid out alongside the rows.
    EXPECT_TRUE(texts.contains("岚驿商贸有限公司"));
    // Exactly one 系统日志 row with 操作 '打印' means the print was logged once.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '打印'").toInt(), 1);
}

TEST_P(ListPrint, AListShownFromAViewPrintsThroughTheStylesSeededForIt) {
    db().exec("INSERT INTO 员工表 (员工代码, 员工姓名, 排序) VALUES ('01', '张三', 1)");
    QString category;
    setPrintSink([](const PrintDocument&, const QString&) { return true; });
    QString previewed;
    TfrmPrint::setDialogHook([&](QDialog* d) {
        // The hook is also called for the preview that the grid button opens. That preview's title
        // is recorded, and it is closed before the TfrmPrint branch is reached.
        if (auto* preview = qobject_cast<TfrmPrintPreview*>(d)) {
            previewed = preview->windowTitle();
            preview->close();
            return;
        }
        auto* frm = qobject_cast<TfrmPrint*>(d);
        ASSERT_NE(frm, nullptr);
        // The category stays empty if the session offers no styles, which then fails the check
        // below.
        if (!frm->session().styles().isEmpty()) category = frm->session().styles().first().category;
        // Every list also offers its grid as it stands.
        ASSERT_TRUE(child<QPushButton>(frm, "btnGrid")->isVisibleTo(frm));
        child<QPushButton>(frm, "btnGrid")->click();
        frm->close();
    });
    installListPrinting();
    TfrmListCode list(session(), codeTable("Employee"), ListMode::Browse);
    list.show();
    QTest::mouseClick(child<QPushButton>(list, "btnPrint"), Qt::LeftButton);
    EXPECT_EQ(category, "view员工表");  // not the generic list style
    EXPECT_EQ(previewed, "打印预览");
}

LANYI_INSTANTIATE_ENGINES(ListPrint);
