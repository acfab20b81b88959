/*
 * Drives the code-table list windows and their edit, filter, column-setup and picker dialogs end
 * to end against a test database, once per engine. Each test builds a list for one code table
 * through codeTable(), registers a script for the next modal dialog with whenModal before the
 * click or call that opens it, then checks database rows, the system log, the list's model and the
 * messages ScriptedMessages recorded. Answers in msgs.answers are queued before the action that
 * asks and are used in order. FakeHost stands in for the main window so the action test can count
 * windows shown, activated and gated.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "data/session.h"
#include "framework/gui_filter.h"
#include "framework/gui_gridsetup.h"
#include "framework/gui_host.h"
#include "masterdata/gui_codetables.h"
#include "support/modal.h"
#include "support/scopedactions.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Records what action handlers do with child windows instead of placing them in a main window;
// windows is keyed by window key, so a second lookup with the same key finds the first window.
class FakeHost : public ChildHost {
public:
    // The QPointer values become null once their window is destroyed, so a deleted window is
    // reported as not found.
    QWidget* findChildWindow(const QString& key) override { return windows.value(key); }
    void showChildWindow(QWidget* window, const QString& key) override {
        windows.insert(key, window);
        window->show();
    }
    // Only remembers the request; the window is not raised or focused.
    void activateChildWindow(QWidget* window) override { activated << window; }
    // Logs every module it is asked about and answers with allow, which no test here changes from
    // true.
    bool gate(const QString& module) override {
        gated << module;
        return allow;
    }
    QHash<QString, QPointer<QWidget>> windows;
    QList<QWidget*> activated;
    QStringList gated;
    bool allow = true;
};

class CodeTables : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
    }
    // Types into the edit dialog's boxes and saves.
    static void fillAndSave(QDialog* d, const QMap<QString, QString>& boxes) {
        auto* edit = static_cast<TfrmEditCode*>(d);
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            QLineEdit* e = edit->box(it.key());
            ASSERT_NE(e, nullptr) << it.key().toStdString();
            e->clear();
            e->insert(it.value());
        }
        QTest::mouseClick(child<QPushButton>(edit, "Button1"), Qt::LeftButton);
    }
    // Runs the query and keeps the first column of every row as text, in result order, so
    // whole-table contents can be compared in one expectation.
    QStringList column(const QString& sql) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(sql)) out << r.value(0).toString();
        return out;
    }
    // Collects the infos and questions the code under test shows, and answers questions from
    // answers in queue order.
    ScriptedMessages msgs;
};

// Each step works on the rows the step before left behind, so the steps cannot be reordered or run
// alone.
TEST_P(CodeTables, DepartmentsAreAddedChangedDeletedReorderedFilteredSearchedAndExported) {
    TfrmListCode list(session(), codeTable("Depart"), ListMode::Browse);
    list.show();
    EXPECT_EQ(child<QLabel>(list, "lblTitle")->text(), "部门");
    EXPECT_FALSE(child<QAbstractButton>(list, "btnSelect")->isVisible());
    EXPECT_FALSE(child<QPushButton>(list, "btnPrint")->isVisible());  // no printing wired in

    // Add two with "继续新增", a quote and a semicolon saved as typed.
    msgs.answers << true << false;
    whenModal([&](QDialog* d) {
        EXPECT_EQ(child<QLabel>(d, "lblTitle")->text(), "新增部门");
        // Saving with no name gives the single info checked after the click.
        QTest::mouseClick(child<QPushButton>(d, "Button1"), Qt::LeftButton);  // name missing
        fillAndSave(d, {{"edtNumber", "01"}, {"edtName", "O'Neil; 采购部"}});
        EXPECT_TRUE(d->isVisible());
        // After a save that continues adding, the number box is emptied for the next record.
        EXPECT_TRUE(static_cast<TfrmEditCode*>(d)->box("edtNumber")->text().isEmpty());
        fillAndSave(d, {{"edtNumber", "02"}, {"edtName", "销售部"}});
    });
    child<QPushButton>(list, "btnAddNew")->click();
    EXPECT_EQ(msgs.infos, QStringList({"请输入部门名称"}));
    // 排序 is numbered 1 and 2 in the order added, and the quote and semicolon are stored unchanged.
    EXPECT_EQ(column("SELECT 部门名称 || '/' || 部门代码 || '/' || 排序 FROM 部门表 ORDER BY ID"),
              QStringList({"O'Neil; 采购部/01/1", "销售部/02/2"}));
    // One entry for each record saved, 继续新增 or not.
    EXPECT_EQ(column("SELECT 操作 FROM 系统日志 WHERE 模块 = '新增部门'"),
              QStringList({"新增并保存记录", "新增并保存记录"}));
    EXPECT_EQ(list.model().rowCount(), 2);
    // Adding does not move the current row to the new records.
    EXPECT_EQ(list.currentRow(), 0);  // the row current before stays current

    // Change the second row.
    list.setCurrentRow(1);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        EXPECT_EQ(e->box("edtName")->text(), "销售部");
        fillAndSave(d, {{"edtName", "销售一部"}});
    });
    child<QPushButton>(list, "btnEdit")->click();
    EXPECT_EQ(msgs.infos.last(), "保存成功！");
    EXPECT_EQ(list.model().value(1, "部门名称").toString(), "销售一部");
    EXPECT_EQ(list.currentRow(), 1);

    // Deleted on another workstation while it is being changed: not "saved".
    const int logged = int(column("SELECT 操作 FROM 系统日志").size());
    // Answers the cancel-edit question asked when Button2 is clicked with changed text, so the
    // dialog closes.
    msgs.answers << true;
    whenModal([&](QDialog* d) {
        // Removing the row while the dialog is open makes the save report an error and leave the
        // dialog open.
        db().exec("DELETE FROM 部门表 WHERE 部门名称 = '销售一部'");
        fillAndSave(d, {{"edtName", "销售二部"}});
        EXPECT_TRUE(d->isVisible());
        child<QPushButton>(d, "Button2")->click();
    });
    child<QPushButton>(list, "btnEdit")->click();
    EXPECT_EQ(msgs.infos.last(), "保存出现错误!");
    EXPECT_EQ(column("SELECT 部门名称 FROM 部门表"), QStringList({"O'Neil; 采购部"}));
    EXPECT_EQ(column("SELECT 操作 FROM 系统日志").size(), logged);
    // Restores the row with 排序 2 so the reorder below has two rows to swap.
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('02', '销售一部', 2)");
    list.Refresh();
    list.setCurrentRow(1);

    // Reorder: the second row moves up, 排序 values exchanged.
    child<QToolButton>(list, "btnUP")->click();
    EXPECT_EQ(column("SELECT 部门名称 FROM 部门表 ORDER BY 排序"),
              QStringList({"销售一部", "O'Neil; 采购部"}));
    // The current row follows the moved record up.
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(list.model().data(list.model().index(1, 0)).toString(), "2");

    // Search bar is not on this list; search through the controller's bar on demand.
    list.Search();
    ASSERT_NE(child<TFamSearch>(list, "FamSearch"), nullptr);
    child<QComboBox>(child<TFamSearch>(list, "FamSearch"), "cbbItem")->setCurrentText("部门名称");
    child<QLineEdit>(child<TFamSearch>(list, "FamSearch"), "edtValue")->setText("采购");
    child<QPushButton>(child<TFamSearch>(list, "FamSearch"), "btnSearch")->click();
    EXPECT_EQ(list.currentRow(), 1);
    // A second search continues after the found row and, with no further match, reports nothing
    // found.
    child<QPushButton>(child<TFamSearch>(list, "FamSearch"), "btnSearch")->click();
    EXPECT_EQ(msgs.infos.last(), "没有找到符合条件的记录！");
    child<QLineEdit>(child<TFamSearch>(list, "FamSearch"), "edtValue")->clear();
    EXPECT_EQ(list.currentRow(), 0);

    // Filter: 部门代码 = 01.
    whenModal([&](QDialog* d) {
        auto* f = static_cast<TfrmFilter*>(d);
        // OK with no field chosen gives the info checked after Filter() returns and leaves the
        // dialog open.
        child<QPushButton>(f, "btnOK")->click();  // no field chosen
        auto* row = f->rows().first();
        child<QComboBox>(row, "cbbItem")->setCurrentText("部门代码");
        child<QComboBox>(row, "cbbOper")->setCurrentText("等于");
        child<QLineEdit>(row, "edtValue")->setText("01");
        child<QPushButton>(f, "btnOK")->click();
    });
    EXPECT_FALSE(child<QToolButton>(list, "btnClearFilter")->isVisible());
    list.Filter();
    EXPECT_EQ(msgs.infos.last(), "筛选项目不能为空！");
    ASSERT_EQ(list.model().rowCount(), 1);
    EXPECT_EQ(list.model().value(0, "部门代码").toString(), "01");
    // The list says it is filtered; F5 shows every row again, the button as well.
    EXPECT_TRUE(child<QLabel>(list, "lblFiltered")->isVisible());
    EXPECT_TRUE(child<QToolButton>(list, "btnClearFilter")->isVisible());
    // F5 is delivered to the grid only while the window is active and the grid has focus.
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.grid()->setFocus();
    QTest::keyClick(list.grid(), Qt::Key_F5);
    EXPECT_EQ(list.model().rowCount(), 2);
    EXPECT_EQ(list.model().value(list.currentRow(), "部门代码").toString(), "01");  // still on it
    EXPECT_FALSE(child<QLabel>(list, "lblFiltered")->isVisible());
    // Reused to filter to 部门代码 01 again after the filter is cleared.
    auto filterOn01 = [&] {
        whenModal([&](QDialog* d) {
            auto* row = static_cast<TfrmFilter*>(d)->rows().first();
            child<QComboBox>(row, "cbbItem")->setCurrentText("部门代码");
            child<QComboBox>(row, "cbbOper")->setCurrentText("等于");
            child<QLineEdit>(row, "edtValue")->setText("01");
            child<QPushButton>(d, "btnOK")->click();
        });
        list.Filter();
    };
    filterOn01();
    ASSERT_EQ(list.model().rowCount(), 1);
    shot(&list, "list-filtered");
    // The band's buttons are small pictures; their words are the hint and the accessible name.
    for (QToolButton* b : {child<QToolButton>(list, "btnClearFilter"), child<QToolButton>(list, "btnAsSave"),
                           child<QToolButton>(list, "btnUP"), child<QToolButton>(list, "btnDown"),
                           child<QToolButton>(list, "btnColSet")}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
        EXPECT_FALSE(b->accessibleName().isEmpty());
        // Icon-only band buttons are held to at most 32 pixels wide.
        EXPECT_LE(b->width(), 32);
    }
    child<QToolButton>(list, "btnClearFilter")->click();
    EXPECT_EQ(list.model().rowCount(), 2);
    EXPECT_FALSE(child<QToolButton>(list, "btnClearFilter")->isVisible());
    filterOn01();  // filtered again for the export below
    ASSERT_EQ(list.model().rowCount(), 1);

    // Export the visible columns.
    QTemporaryDir dir;
    int asked = 0;
    // The chooser returns a path without a suffix and sets filter index 2; the file then written
    // is 部门.csv.
    TfrmBaseList::setSaveFileChooser([&](QWidget*, const QString& suggested, int* index) {
        ++asked;
        EXPECT_EQ(suggested, "部门");
        *index = 2;
        return dir.filePath("部门");
    });
    child<QAbstractButton>(list, "btnAsSave")->click();
    // Restores the default chooser so no later test calls this lambda, which refers to the local
    // dir.
    TfrmBaseList::setSaveFileChooser({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(msgs.questions.last(), "导出完成，是否打开查阅导出文件？");
    QFile f(dir.filePath("部门.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Expected file: a UTF-8 byte order mark, the 序号 column plus the visible columns, CRLF line
    // ends, and only the row the filter leaves.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QString("\uFEFF序号,部门代码,部门名称\r\n1,01,O'Neil; 采购部\r\n"));

    // Delete the filtered row: refused while an employee belongs to it; allowed after.
    list.Refresh();  // the filter stays
    ASSERT_EQ(list.model().rowCount(), 1);
    const qint64 id = list.model().keyAt(0);
    // An employee pointing at this department makes the delete below refuse.
    db().exec("INSERT INTO 员工表 (员工姓名, 部门ID, 排序) VALUES ('张三', ?, 1)", {id});
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.infos.last(), "记录已被引用,不能被删除!");
    db().exec("DELETE FROM 员工表");
    msgs.answers << true;
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(column("SELECT 部门名称 FROM 部门表"), QStringList({"销售一部"}));
    EXPECT_EQ(list.model().rowCount(), 0);
    // With no rows nothing is asked, so the confirmation count stays at one.
    child<QPushButton>(list, "btnDelete")->click();  // an empty list asks nothing
    EXPECT_EQ(msgs.questions.last(), "确定要删除吗");
    EXPECT_EQ(msgs.questions.count("确定要删除吗"), 1);
    list.close();
}

// Three warehouses are referenced from opening stock, stock movements and a transfer's receiving
// warehouse; only the fourth is free to delete.
TEST_P(CodeTables, AWarehouseTheBooksStillNameCannotBeDeleted) {
    for (const char* name : {"一号库", "二号库", "三号库", "四号库"})
        db().exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES (?, 1)", {QString::fromUtf8(name)});
    auto idOf = [&](const char* name) {
        return db().scalar("SELECT ID FROM 仓库表 WHERE 仓库名称 = ?", {QString::fromUtf8(name)}).toInt();
    };
    db().exec("INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 排序) VALUES (?, 1, 5, 1)", {idOf("一号库")});
    db().exec("INSERT INTO 库存明细表 (仓库ID, 货品ID, IOFlag, 单号) VALUES (?, 1, 1, 'YK1')",
              {idOf("二号库")});
    db().exec("INSERT INTO 调拨单 (单号, 调入仓库ID) VALUES ('DB1', ?)", {idOf("三号库")});
    TfrmListCode list(session(), codeTable("CK"), ListMode::Browse);
    list.show();
    msgs.answers << true;
    // The unreferenced warehouse is last, so the refused rows keep their positions and row indices
    // stay valid through the loop.
    for (int row = 0; row < 4; ++row) {
        list.setCurrentRow(row);
        list.Delete();
    }
    EXPECT_EQ(msgs.infos, QStringList(3, "记录已被引用,不能被删除!"));
    EXPECT_EQ(column("SELECT 仓库名称 FROM 仓库表 ORDER BY ID"), QStringList({"一号库", "二号库", "三号库"}));
    list.close();
}

// User 2 has role 2, which holds no 仓库 right, so the picker may select but not change the table.
TEST_P(CodeTables, APickerUsedWithoutTheTablesRightCannotWrite) {
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('002', '库管', 2)");
    db().exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('一号库', 1)");
    db().exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('二号库', 2)");
    loginAs(TUser{2, "李四", 2});
    {
        TfrmListCode picker(session(), codeTable("CK"), ListMode::Select);
        picker.show();
        EXPECT_TRUE(child<QAbstractButton>(picker, "btnSelect")->isVisible());
        EXPECT_FALSE(child<QPushButton>(picker, "btnAddNew")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(picker, "btnDelete")->isEnabled());
        bool opened = false;
        // The script is bound to the picker so any dialog it opened would set opened.
        whenModal(
            [&](QDialog* d) {
                opened = true;
                d->done(0);
            },
            &picker);
        EXPECT_FALSE(child<QAbstractButton>(picker, "btnColSet")->isEnabled());
        picker.AddNew();
        picker.Delete();
        picker.MoveDown();
        picker.SetupColumns();
        // Gives any queued dialog time to appear before opened is checked.
        QTest::qWait(30);
        EXPECT_FALSE(opened);
        EXPECT_EQ(column("SELECT 仓库名称 FROM 仓库表 ORDER BY 排序"), QStringList({"一号库", "二号库"}));
        EXPECT_TRUE(msgs.questions.isEmpty());

        // Choosing still works: Enter on the second row.
        picker.setCurrentRow(1);
        // Return on the grid accepts the dialog with the current row.
        QTest::keyClick(picker.grid(), Qt::Key_Return);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.SelectedID,
                  db().scalar("SELECT ID FROM 仓库表 WHERE 仓库名称 = '二号库'").toLongLong());
        EXPECT_EQ(picker.SelectedName, "二号库");
    }
    // The right is read when a list is built, so only a list constructed after this insert enables
    // adding.
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限) VALUES (2, '仓库', 1)");
    TfrmListCode allowed(session(), codeTable("CK"), ListMode::Select);
    EXPECT_TRUE(child<QPushButton>(allowed, "btnAddNew")->isEnabled());
}

// SelectDepart opens the list as a modal picker; size and position are stored under frmListDepart
// when it closes.
TEST_P(CodeTables, PickerReturnsTheChosenRowAndRemembersItsPlace) {
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购部', 1)");
    int id = 0;
    QString name;
    whenModal([](QDialog* d) {
        auto* list = static_cast<TfrmBaseList*>(d);
        list->move(40, 50);
        list->resize(700, 450);
        child<QAbstractButton>(list, "btnSelect")->click();
    });
    ASSERT_TRUE(SelectDepart(session(), nullptr, id, name));
    EXPECT_EQ(name, "采购部");
    EXPECT_EQ(id, db().scalar("SELECT ID FROM 部门表").toInt());
    const auto place = FormPlacementStore(db()).load("frmListDepart");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->size(), QSize(700, 450));
    // A list built afterwards opens at the stored size.
    TfrmListCode again(session(), codeTable("Depart"), ListMode::Select);
    EXPECT_EQ(again.size(), QSize(700, 450));

    // Leaving through btnexit makes SelectDepart return false.
    whenModal([](QDialog* d) { child<QPushButton>(d, "btnexit")->click(); });
    EXPECT_FALSE(SelectDepart(session(), nullptr, id, name));
}

TEST_P(CodeTables, EmployeeDialogLooksUpTheDepartmentAndKeepsItForTheNextEmployee) {
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('A01', '采购部', 1)");
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('B02', '销售部', 2)");
    TfrmListCode list(session(), codeTable("Employee"), ListMode::Browse);
    list.show();
    ASSERT_NE(child<TFamSearch>(list, "FamSearch"), nullptr);
    EXPECT_TRUE(child<QToolButton>(list, "btnFilter")->isVisible());
    msgs.answers << true << false;
    // The first true continues adding after 王五; false closes after 赵六.
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        // Leaving a box needs the dialog to hold the focus.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QLineEdit* dep = e->box("edtDepart");
        dep->setFocus();
        dep->insert("没有");
        e->box("edtName")->setFocus();  // leaving the box looks it up
        EXPECT_EQ(msgs.infos.value(0), "无此部门请检查输入！");
        dep->clear();
        // A lowercase partial code finds B02, and the box then shows the department name.
        dep->insert("b0");
        e->box("edtName")->setFocus();
        EXPECT_EQ(dep->text(), "销售部");
        fillAndSave(d, {{"edtNumber", "E1"}, {"edtName", "王五"}});
        EXPECT_EQ(dep->text(), "销售部");  // kept after "继续新增"
        fillAndSave(d, {{"edtNumber", "E2"}, {"edtName", "赵六"}});
    });
    list.AddNew();
    EXPECT_EQ(column("SELECT 员工姓名 || '/' || 部门ID FROM 员工表 ORDER BY ID"),
              QStringList({"王五/2", "赵六/2"}));
    EXPECT_EQ(list.model().value(0, "所属部门").toString(), "销售部");

    // Editing loads the department from the view; untouched, 取消 closes at once.
    const qsizetype asked = msgs.questions.size();
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        EXPECT_EQ(e->box("edtDepart")->text(), "销售部");
        EXPECT_EQ(e->departmentID(), 2);
        child<QPushButton>(e, "Button2")->click();
        EXPECT_FALSE(d->isVisible());
    });
    list.Edit();
    EXPECT_EQ(msgs.questions.size(), asked);
    // Something typed: it asks first.
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        e->box("edtName")->insert("新");
        // No answer is queued for this first question, and the dialog stays open.
        child<QPushButton>(e, "Button2")->click();
        EXPECT_TRUE(d->isVisible());
        msgs.answers << true;
        child<QPushButton>(e, "Button2")->click();
        EXPECT_FALSE(d->isVisible());
    });
    list.Edit();
    EXPECT_EQ(msgs.questions.mid(asked), QStringList({"确定要取消编辑吗？", "确定要取消编辑吗？"}));
    list.close();
}

TEST_P(CodeTables, CurrencyRateAndInOutDirection) {
    TfrmListCode money(session(), codeTable("MoneyType"), ListMode::Browse);
    whenModal([&](QDialog* d) {
        fillAndSave(d, {{"edtNumber", "USD"}, {"edtName", "美元"}, {"edtFlag", "$"}});
    });
    money.AddNew();
    // A currency saved without edtTaxi gets rate 0, and 排序 2 follows a currency already in the
    // table.
    EXPECT_EQ(db().scalar("SELECT 货币汇率 FROM 币种表 WHERE 货币代码 = 'USD'").toDouble(), 0.0);
    EXPECT_EQ(db().scalar("SELECT 排序 FROM 币种表 WHERE 货币代码 = 'USD'").toInt(), 2);
    // A rate keeps four decimals although amounts keep two.
    whenModal([&](QDialog* d) {
        fillAndSave(d,
                    {{"edtNumber", "EUR"}, {"edtName", "欧元"}, {"edtFlag", "€"}, {"edtTaxi", "7.123456"}});
    });
    money.AddNew();
    // 7.123456 is rounded to four decimals, giving 7.1235.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT 货币汇率 FROM 币种表 WHERE 货币代码 = 'EUR'").toDouble(), 7.1235);
    // The list shows the rate as stored, not cut to the amounts' two decimals.
    const int eur =
        money.model().rowOfKey(db().scalar("SELECT ID FROM 币种表 WHERE 货币代码 = 'EUR'").toLongLong());
    ASSERT_GE(eur, 0);
    const int rateColumn = money.model().fieldIndex("货币汇率");
    EXPECT_EQ(money.model().displayText(eur, rateColumn), "7.1235");

    // With a value other than 入库 stored, the dialog shows 出库 checked, as the script below expects.
    db().exec("UPDATE 出入库类型表 SET 出入库 = '其他' WHERE 出入库类型 = '采购入库'");
    TfrmListCode io(session(), codeTable("IOType"), ListMode::Browse);
    EXPECT_FALSE(child<QAbstractButton>(io, "btnAsSave")->isVisible());
    EXPECT_FALSE(child<QAbstractButton>(io, "btnSelect")->isVisible());
    io.setCurrentRow(0);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        EXPECT_TRUE(e->choice("出库")->isChecked());
        e->choice("入库")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(e, "Button1"), Qt::LeftButton);
    });
    io.Edit();
    EXPECT_EQ(db().scalar("SELECT 出入库 FROM 出入库类型表 WHERE 出入库类型 = '采购入库'").toString(),
              "入库");
}

// The setup grid lists the table's four columns; row 0 is a system field and refuses editing.
TEST_P(CodeTables, ColumnSetupHidesAColumnForEveryLaterOpening) {
    TfrmListCode list(session(), codeTable("Depart"), ListMode::Browse);
    list.show();
    whenModal([&](QDialog* d) {
        auto* setup = static_cast<TfrmGridSetup*>(d);
        ASSERT_EQ(child<QTableWidget>(setup, "dbgrd1")->rowCount(), 4);
        child<QTableWidget>(setup, "dbgrd1")->setCurrentCell(0, 0);
        child<QPushButton>(setup, "btnEdit")->click();
        EXPECT_EQ(msgs.infos.last(), "系统字段不允许修改！");
        child<QTableWidget>(setup, "dbgrd1")->setCurrentCell(1, 0);
        // The column dialog is bound to the setup dialog; an empty display label is refused before
        // 代码 is accepted with chk1 cleared.
        whenModal(
            [&](QDialog* row) {
                auto* col = static_cast<TfrmEditCol*>(row);
                child<QLineEdit>(col, "edtDisplayLabel")->clear();
                child<QPushButton>(col, "btnOK")->click();
                EXPECT_EQ(msgs.infos.last(), "显示名称不能为空！");
                child<QLineEdit>(col, "edtDisplayLabel")->setText("代码");
                child<QCheckBox>(col, "chk1")->setChecked(false);
                child<QPushButton>(col, "btnOK")->click();
            },
            setup);
        child<QPushButton>(setup, "btnEdit")->click();
        EXPECT_EQ(child<QTableWidget>(setup, "dbgrd1")->item(1, 2)->text(), "代码");
        child<QPushButton>(setup, "btnExit")->click();
    });
    child<QAbstractButton>(list, "btnColSet")->click();
    EXPECT_TRUE(list.grid()->isColumnHidden(1));
    // Column 3 is hidden without any setup step, by the layout the table starts with.
    EXPECT_TRUE(list.grid()->isColumnHidden(3));  // 排序 is hidden by the shipped layout
    list.grid()->setColumnWidth(2, 333);
    list.close();
    TfrmListCode again(session(), codeTable("Depart"), ListMode::Browse);
    EXPECT_TRUE(again.grid()->isColumnHidden(1));
    EXPECT_EQ(again.model().headerData(1, Qt::Horizontal).toString(), "代码");
    // Widths were stored when the first window closed.
    EXPECT_EQ(GridWidthStore(db(), "部门表").load(4).value_or(QList<int>()).value(2), 333);
    EXPECT_EQ(again.grid()->columnWidth(2), 333);
}

TEST_P(CodeTables, ActionsOpenOneBrowseWindow) {
    FakeHost host;
    setChildHost(&host);
    // Registrations made by the test are undone when actions leaves scope.
    ScopedActions actions;
    registerCodeTableActions();
    const auto run = [this](const QString& name) {
        const ActionRegistration* r = actionRegistration(name);
        ASSERT_TRUE(r && r->handler) << name.toStdString();
        r->handler(session());
    };
    // Every declared code table must have a registered handler under its action name.
    for (const CodeTableDecl& s : codeTables()) {
        const ActionRegistration* r = actionRegistration(s.actionName);
        EXPECT_TRUE(r && r->handler) << s.actionName.toStdString();
    }
    run("actDepart");
    // Running the same action again finds the open window and activates it instead of showing a
    // second one.
    run("actDepart");
    EXPECT_EQ(host.windows.size(), 1);
    EXPECT_EQ(host.activated.size(), 1);
    EXPECT_TRUE(host.gated.isEmpty());  // the main window gates this one
    run("actSZType");
    EXPECT_TRUE(host.windows.contains("TfrmListSZType"));
    for (auto& w : host.windows) {
        if (w) w->close();
    }
    // Lets the closing windows finish their close handling before the host is removed.
    QApplication::processEvents();
    setChildHost(nullptr);
    // Each browse window opened logs 进入, so two windows give at least two entries.
    EXPECT_GE(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '进入'").toInt(), 2);
}

// Runs each test in this fixture once per database engine.
LANYI_INSTANTIATE_ENGINES(CodeTables);

}  // namespace
