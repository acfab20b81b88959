/*
 * Drives the master-data windows (products, look-up boxes, trading partners, accounts, opening
 * balances), the delete guards and the import of CSV and xlsx files, each test against a database
 * that DbTest prepares and that LANYI_INSTANTIATE_ENGINES runs once per engine. A test queues the
 * answers it wants in a ScriptedMessages, registers with whenModal what to do once a dialog opens
 * modally, then calls the list's action that opens it; the lambda runs while the dialog is up, and
 * the checks after the call see what was saved. Messages shown to the user land in msgs.infos and
 * questions in msgs.questions, so a test compares the whole sequence. Import adds a scratch
 * directory: files are written there, read by readImportFile and handed to importMasterData, whose
 * problems are compared through describeProblem.
 */
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "app/cli.h"
#include "data/session.h"
#include "masterdata/gui_codetables.h"
#include "masterdata/gui_masterdata.h"
#include "masterdata/masterimport.h"
#include "support/modal.h"
#include "support/scriptedmessages.h"
#include "support/shots.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture shared by the window tests; Import below builds on it, so its helpers and its message
// recorder serve both.
class MasterData : public DbTest {
protected:
    // Collects the first column of each row as text, in the order the query returns them, so a
    // test can compare a whole result with one QStringList.
    QStringList column(const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        for (const QSqlRecord& r : db().rows(sql, binds)) out << r.value(0).toString();
        return out;
    }
    // Adds a product type with sort 1 and returns its new ID, which the product rows and look-ups
    // below refer to.
    int addType(const QString& name) {
        return int(db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES (?, 1)", {name}));
    }
    // Adds a product with sort 1 and returns its ID; stopped defaults to 0, so the product is
    // active unless a test passes 1.
    int addProduct(const QString& code, const QString& name, int type, int stopped = 0) {
        return int(
            db().insert("INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 停用, 排序) VALUES (?, ?, ?, ?, 1)",
                        {code, name, type, stopped}));
    }
    // Gives the dialog the focus so that leaving a box behaves as for a user.
    static void activate(QDialog* d) {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // Selecting everything first makes the typed text replace what the box held instead of being
    // added to it.
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        // Typed key by key where the test library can; Chinese as an input method would put it.
        bool ascii = true;
        // Any character at or above 128 sends the whole text through insert rather than key
        // clicks; insert still goes through the box's checks, as the price box shows when "abc" is
        // pasted.
        for (QChar c : text) ascii = ascii && c.unicode() < 128;
        if (ascii) {
            QTest::keyClicks(e, text);
        } else {
            e->insert(text);
        }
    }
    // Records every info and question the windows show and answers the questions from its queue in
    // order; declared last so each test starts with empty lists.
    ScriptedMessages msgs;
};

// ---- Products ----

TEST_P(MasterData, ProductDialogChecksInOrderKeepsTheFieldsForTheNextAndRoundsNumbers) {
    // Two decimal places make 12.345 come out as 12.35 in both saved rows.
    const int tools = addType("工具");
    db().exec("UPDATE 参数表 SET 小数点位数 = 2");
    TfrmListProduct list(session(), ListMode::Browse);
    list.show();
    ASSERT_NE(child<QPushButton>(list, "btnImport"), nullptr);
    // Two answers, used in order: the first save goes on to another new product, the second ends
    // the dialog.
    msgs.answers << true << false;
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditProduct*>(d);
        activate(d);
        shot(d, "product_dialog");
        // Three saves with missing fields give one message each, in the order name, number, type,
        // which the check below relies on.
        child<QPushButton>(e, "Button1")->click();
        e->box("edtName")->setText("扳手");
        child<QPushButton>(e, "Button1")->click();
        e->box("edtNumber")->setText("BS-01");
        child<QPushButton>(e, "Button1")->click();
        EXPECT_EQ(msgs.infos, QStringList({"请输入货品名称", "请输入货品编号", "请输入货品类别"}));
        // Letters are refused by the number boxes, typed or pasted.
        QLineEdit* price = e->box("edtLSJ");
        // Typed key by key, the "a" and the second "." are refused, leaving 12.34.
        type(price, "12a.3.4");
        EXPECT_EQ(price->text(), "12.34");
        price->clear();
        price->insert("abc");
        EXPECT_EQ(price->text(), "");
        // Left in the box for both saves: the second product keeps the price, since 继续新增 clears
        // only number and name.
        price->insert("12.345");
        type(child<QLineEdit>(e, "edtProductType"), "工具");
        e->box("edtUnit")->setFocus();  // leaving the type box looks it up
        EXPECT_EQ(lookupBox(e, "edtProductType")->id(), tools);
        e->box("edtUnit")->setText("把");
        child<QPushButton>(e, "Button1")->click();
        // 继续新增: number and name empty, the rest kept.
        EXPECT_EQ(e->box("edtNumber")->text(), "");
        EXPECT_EQ(e->box("edtUnit")->text(), "把");
        EXPECT_EQ(child<QLineEdit>(e, "edtProductType")->text(), "工具");
        e->box("edtNumber")->setText("BS-02");
        e->box("edtName")->setText("大扳手");
        child<QPushButton>(e, "Button1")->click();
    });
    // AddNew opens the product dialog modally; the whenModal lambda above runs while it is open
    // and this call returns once it closes.
    list.AddNew();
    list.resize(1100, 600);
    shot(&list, "product_list");
    EXPECT_EQ(column("SELECT 货品编号 || '/' || 单位 || '/' || 类别ID FROM 货品表 ORDER BY ID"),
              QStringList({"BS-01/把/" + QString::number(tools), "BS-02/把/" + QString::number(tools)}));
    // 12.345 rounded to the two decimal places set above gives 12.35, and the second row kept the
    // same box.
    EXPECT_EQ(column("SELECT 零售价 FROM 货品表 ORDER BY ID"), QStringList({"12.35", "12.35"}));
    // The upper stock limit was never typed; it is stored as 0.
    EXPECT_EQ(db().scalar("SELECT 库存上限 FROM 货品表 WHERE 货品编号 = 'BS-02'").toDouble(), 0.0);
    EXPECT_EQ(list.model().rowCount(), 2);
}

// 查找 works at once: it proposes the name column, and Enter in its box finds.
TEST_P(MasterData, FindInTheProductListProposesTheNameAndFindsAtOnce) {
    const int type = addType("五金");
    addProduct("A01", "螺丝", type);
    addProduct("A02", "垫圈", type);
    addProduct("A03", "螺母", type);
    TfrmListProduct list(session(), ListMode::Browse);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    auto* bar = child<TFamSearch>(list, "FamSearch");
    // The search bar starts on the name column, so typing a name finds without choosing a column
    // first.
    EXPECT_EQ(child<QComboBox>(bar, "cbbItem")->currentText(), "货品名称");
    auto* box = child<QLineEdit>(bar, "edtValue");
    box->setFocus();
    // Chinese text goes in with insert, as an input method would give it; Return alone then runs
    // the find.
    box->insert("垫");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(list.model().value(list.currentRow(), "货品编号").toString(), "A02");
    // A hit shows no message; a miss would leave one in msgs.infos.
    EXPECT_TRUE(msgs.infos.isEmpty()) << msgs.infos.join('|').toStdString();
}

TEST_P(MasterData, TheProductPickerOffersActiveProductsAndReturnsTheirFields) {
    const int t = addType("五金");
    // Stopped product: the browse list shows it, the picker must leave it out.
    addProduct("P1", "停用的", t, 1);
    const int live = addProduct("P2", "螺丝", t);
    db().exec("UPDATE 货品表 SET 单位 = '个' WHERE ID = ?", {live});
    {
        TfrmListProduct browse(session(), ListMode::Browse);
        EXPECT_EQ(browse.model().rowCount(), 2);
    }
    whenModal([&](QDialog* d) {
        auto* picker = static_cast<TfrmListProduct*>(d);
        // Only the active product is offered, the picker has a select button and no import button.
        EXPECT_EQ(picker->model().rowCount(), 1);
        EXPECT_TRUE(child<QAbstractButton>(picker, "btnSelect")->isVisible());
        EXPECT_EQ(picker->findChild<QPushButton*>("btnImport"), nullptr);
        // Return on the grid takes the current row, so SelectProduct returns with that product.
        QTest::keyClick(picker->grid(), Qt::Key_Return);
    });
    ProductChoice c;
    ASSERT_TRUE(SelectProduct(session(), nullptr, c));
    EXPECT_EQ(c.id, live);
    EXPECT_EQ(QStringList({c.number, c.name, c.unit, c.type}), QStringList({"P2", "螺丝", "个", "五金"}));
}

TEST_P(MasterData, FindProductMatchesCodeAndBarcodeIgnoringCaseBeforeAName) {
    const int t = addType("五金");
    const int byName = addProduct("P100", "AB12 螺丝", t);
    const int byCode = addProduct("AB12", "扳手", t);
    const int byBar = addProduct("P200", "钳子", t);
    db().exec("UPDATE 货品表 SET 条形码 = 'XY-9' WHERE ID = ?", {byBar});
    struct Case {
        QString text;
        int id;
    } cases[] = {{"ab12", byCode}, {"AB12", byCode}, {"xy-9", byBar}, {"螺丝", byName}, {"B12 螺", byName}};
    for (const Case& c : cases) {
        auto hit = Lookups(db()).FindProduct(c.text);
        ASSERT_TRUE(hit) << c.text.toStdString();
        EXPECT_EQ(hit->id, c.id) << c.text.toStdString();
    }
    // Text matching no code, bar code or name gives an empty result.
    EXPECT_FALSE(Lookups(db()).FindProduct("没有的"));
}

// ---- Look-up boxes ----

TEST_P(MasterData, ALookUpBoxTakesAnExactNameClearsOnAMissAndNeverLooksUpAPickedRecord) {
    // Three departments get IDs 1 to 3; 2 and 3 share the name 一部, and 销售一部 only contains it.
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '销售一部', 1)");
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('02', '一部', 2)");
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('03', '一部', 3)");
    db().exec("INSERT INTO 员工表 (员工代码, 员工姓名, 部门ID, 排序) VALUES ('E1', '张三', 1, 1)");
    TfrmListCode list(session(), codeTable("Employee"), ListMode::Browse);
    list.show();
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCode*>(d);
        activate(d);
        TLookupBox* dep = e->departmentBox();
        ASSERT_NE(dep, nullptr);
        // The employee was saved with department 1, so the box opens loaded with it.
        EXPECT_EQ(e->departmentID(), 1);
        // Tabbing through a loaded box looks nothing up.
        dep->lineEdit()->setFocus();
        e->box("edtName")->setFocus();
        EXPECT_EQ(e->departmentID(), 1);
        EXPECT_TRUE(msgs.infos.isEmpty());
        // An exact name wins over one that only contains it.
        type(dep->lineEdit(), "一部");
        e->box("edtName")->setFocus();
        EXPECT_EQ(e->departmentID(), 2);
        EXPECT_EQ(dep->text(), "一部");
        // The picker's choice stays, though a look-up of its name would find ID 2.
        whenModal([](QDialog* p) {
            auto* picker = static_cast<TfrmBaseList*>(p);
            // Row 2 is department 3, which has the same name as department 2, so a fresh look-up
            // of the text would give 2.
            picker->setCurrentRow(2);
            child<QAbstractButton>(picker, "btnSelect")->click();
        });
        dep->pickButton()->click();
        activate(d);
        EXPECT_EQ(e->departmentID(), 3);
        dep->lineEdit()->setFocus();
        e->box("edtName")->setFocus();
        EXPECT_EQ(e->departmentID(), 3);
        // A text that finds nothing clears the ID: the save cannot keep department 3.
        type(dep->lineEdit(), "没有");
        e->box("edtName")->setFocus();
        EXPECT_EQ(msgs.infos, QStringList({"无此部门请检查输入！"}));
        EXPECT_EQ(e->departmentID(), 0);
        // The text is left in the box so the user sees what found nothing.
        EXPECT_EQ(dep->text(), "没有");
        // Nor is the text saved as no department: 保存 says it again.
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(msgs.infos, QStringList({"无此部门请检查输入！", "无此部门请检查输入！"}));
        // Emptied, the box holds no department.
        dep->lineEdit()->clear();
        child<QPushButton>(e, "Button1")->click();
        EXPECT_FALSE(d->isVisible());
    });
    list.Edit();
    // The box was emptied before the last save, so the employee is stored with department 0.
    EXPECT_EQ(db().scalar("SELECT 部门ID FROM 员工表").toInt(), 0);
    list.close();
}

// ---- Trading partners ----

TEST_P(MasterData, TheRetailCustomerCanBeNeitherChangedNorDeleted) {
    TfrmListCompany list(session(), ListMode::Browse);
    list.show();
    // The first row is the reserved retail customer with ID 0.
    ASSERT_EQ(list.model().keyAt(0), 0);
    list.setCurrentRow(0);
    child<QPushButton>(list, "btnEdit")->click();
    // Deleting it shows two messages: the reserved-account refusal and the in-use refusal.
    child<QPushButton>(list, "btnDelete")->click();
    EXPECT_EQ(msgs.infos, QStringList({"系统保留帐户,不能被修改!", "系统保留帐户,不能被删除!",
                                       "记录已被引用,不能被删除!"}));
    EXPECT_TRUE(db().exists("SELECT 1 FROM 往来单位表 WHERE ID = 0"));
    // A document's partner picker leaves it out: a document keeps no partner 0
    // (a voucher would drop it, a sales document refuse it as missing).
    const qint64 other =
        db().insert("INSERT INTO 往来单位表 (单位代码, 单位名称, 客户, 排序) VALUES ('C1', '甲商行', 1, 2)");
    int rows = -1;
    whenModal([&](QDialog* d) {
        auto* picker = static_cast<TfrmBaseList*>(d);
        rows = picker->model().rowCount();
        child<QAbstractButton>(picker, "btnSelect")->click();
    });
    int id = -1;
    QString name;
    ASSERT_TRUE(SelectCompany(session(), nullptr, id, name));
    // The picker offered only the partner just added; the retail customer is left out.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(id, other);
    EXPECT_EQ(name, "甲商行");
}

TEST_P(MasterData, PartnerDialogWritesEveryFieldAndKeepsTheSortOnChange) {
    TfrmListCompany list(session(), ListMode::Browse);
    list.show();
    // One answer: after the save the dialog does not go on to another new partner.
    msgs.answers << false;
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCompany*>(d);
        shot(d, "partner_dialog");
        // A save without a name gives 请输入单位名称 and keeps the dialog open.
        child<QPushButton>(e, "Button1")->click();
        e->box("edtNumber")->setText("C01");
        // The apostrophe checks that the name is written as a bound value, not pasted into SQL
        // text.
        e->box("edtName")->setText("O'Neil 商行");
        e->box("edtTel")->setText("010-1");
        e->findChild<QCheckBox*>("chkKH")->setChecked(true);
        child<QPushButton>(e, "Button1")->click();
    });
    list.AddNew();
    EXPECT_EQ(msgs.infos, QStringList({"请输入单位名称"}));
    list.resize(1100, 600);
    shot(&list, "partner_list");
    // "10" is customer ticked and supplier not; the new partner gets sort 2.
    EXPECT_EQ(column("SELECT 单位名称 || '/' || 电话 || '/' || 客户 || 供应商 || '/' || 排序 FROM 往来单位表 "
                     "WHERE ID <> 0"),
              QStringList({"O'Neil 商行/010-1/10/2"}));
    // Row 1 is the partner just added, row 0 being the retail customer.
    list.setCurrentRow(1);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditCompany*>(d);
        EXPECT_EQ(e->box("edtTel")->text(), "010-1");
        e->box("edtName")->setText("新名");
        e->findChild<QCheckBox*>("chkGYS")->setChecked(true);
        child<QPushButton>(e, "Button1")->click();
    });
    list.Edit();
    // After the change, supplier is ticked too ("11") and the sort 2 is kept.
    EXPECT_EQ(column("SELECT 单位名称 || '/' || 客户 || 供应商 || '/' || 排序 FROM 往来单位表 WHERE ID <> 0"),
              QStringList({"新名/11/2"}));
}

// ---- Delete guards ----

TEST_P(MasterData, EveryReferenceInTheListKeepsItsRecord) {
    // Checks each reference of the four master kinds: a row naming ID 4242 in that table and
    // column must make isInUse report the record as named.
    for (MasterKind kind :
         {MasterKind::Product, MasterKind::Partner, MasterKind::Account, MasterKind::Warehouse}) {
        for (const ReferenceCheck& r : referencesTo(kind)) {
            SCOPED_TRACE((r.table + "." + r.column).toStdString());
            // Each check starts from an ID that no row names.
            const qint64 id = 4242;
            EXPECT_FALSE(isInUse(db(), kind, id));
            Transaction t(db());
            if (r.table == "参数表") {
                // The parameter table has its row already, so the reference is written into it.
                db().exec(QStringLiteral("UPDATE 参数表 SET %1 = ?").arg(r.column), {id});
            } else {
                // The columns that have no default are filled in as well.
                QStringList cols = {r.column};
                QVariantList vals = {id};
                const QSqlRecord rec =
                    db().exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(r.table)).record();
                // Columns that a row of these tables needs are given 1, or "X1" for 单号, unless the
                // column under test is one of them.
                for (const QString c :
                     {"单号", "仓库ID", "货品ID", "单位ID", "帐户ID", "IOFlag", "年度", "期间"}) {
                    if (c != r.column && rec.indexOf(c) >= 0) {
                        cols << c;
                        vals << (c == "单号" ? QVariant("X1") : QVariant(1));
                    }
                }
                db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(r.table, cols.join(','), QStringList(cols.size(), "?").join(',')),
                          vals);
                // A reference with a condition is a balance row: holding zeros it must not count,
                // so the balance column is set to 5 before the final check.
                if (!r.condition.isEmpty()) {
                    EXPECT_FALSE(isInUse(db(), kind, id)) << "a zero balance keeps nothing";
                    db().exec(QStringLiteral("UPDATE %1 SET %2 = 5")
                                  .arg(r.table, r.table == "当前帐户表" ? "金额" : "应收款"));
                }
            }
            EXPECT_TRUE(isInUse(db(), kind, id));
        }
    }
}

TEST_P(MasterData, EveryColumnThatNamesAMasterRecordIsInTheReferenceList) {
    QFile f(":/schema/account.sql");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString schema = QString::fromUtf8(f.readAll());
    // Every column with one of these names is taken to name a record of the kind it maps to; 单位ID
    // names a partner.
    const QMap<QString, MasterKind> columns = {
        {"货品ID", MasterKind::Product},       {"往来单位ID", MasterKind::Partner},
        {"单位ID", MasterKind::Partner},       {"帐户ID", MasterKind::Account},
        {"仓库ID", MasterKind::Warehouse},     {"调入仓库ID", MasterKind::Warehouse},
        {"调出仓库ID", MasterKind::Warehouse}, {"零售仓库ID", MasterKind::Warehouse},
        {"零售帐户ID", MasterKind::Account}};
    // Captures each table's name and its body up to a line that starts with ")"; the first word of
    // each body line is taken as the column name.
    static const QRegularExpression table("CREATE TABLE\\s+(\\S+)\\s*\\(([\\s\\S]*?)\\n\\)");
    int found = 0;
    for (auto it = table.globalMatch(schema); it.hasNext();) {
        const auto m = it.next();
        for (const QString& line : m.captured(2).split('\n')) {
            const QString col = line.trimmed().section(' ', 0, 0);
            if (!columns.contains(col)) continue;
            ++found;
            bool listed = false;
            for (const ReferenceCheck& r : referencesTo(columns.value(col)))
                listed = listed || (r.table == m.captured(1) && r.column == col);
            EXPECT_TRUE(listed) << (m.captured(1) + "." + col).toStdString();
        }
    }
    // More than 40 such columns must be found, so a pattern that matched nothing cannot pass.
    EXPECT_GT(found, 40);
}

TEST_P(MasterData, ListsRefuseToDeleteWhatTheBooksStillName) {
    const int t = addType("五金");
    const int used = addProduct("P1", "在单据上", t);
    const int free = addProduct("P2", "没用过", t);
    // A document line names the first product; the second is named nowhere.
    db().exec("INSERT INTO 入库单子表 (单号, 货品ID) VALUES ('YK1', ?)", {used});
    const qint64 owing = db().insert("INSERT INTO 往来单位表 (单位名称, 排序) VALUES ('欠款单位', 2)");
    const qint64 settled = db().insert("INSERT INTO 往来单位表 (单位名称, 排序) VALUES ('已结清', 3)");
    // A partner owing 12.5 stays; one with a zero balance row may be deleted.
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 12.5)", {owing});
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 0)", {settled});
    // Answers to the delete questions, queued for the deletes that reach one.
    msgs.answers << true << true;
    {
        TfrmListProduct list(session(), ListMode::Browse);
        // Rows 0 and 1 are the two products; the referenced one is refused with 记录已被引用.
        for (int row = 0; row < 2; ++row) {
            list.setCurrentRow(row);
            list.Delete();
        }
    }
    {
        TfrmListCompany list(session(), ListMode::Browse);
        // Starts at row 1, leaving out the reserved retail customer in row 0.
        for (int row = 1; row < 3; ++row) {
            list.setCurrentRow(row);
            list.Delete();
        }
    }
    // One refusal each: the referenced product and the partner with a balance.
    EXPECT_EQ(msgs.infos, QStringList(2, "记录已被引用,不能被删除!"));
    EXPECT_EQ(column("SELECT ID FROM 货品表"), QStringList({QString::number(used)}));
    EXPECT_EQ(column("SELECT 单位名称 FROM 往来单位表 WHERE ID <> 0"), QStringList({"欠款单位"}));
    Q_UNUSED(free);
}

// Named on another workstation while "确定要删除吗" is open: the guard is asked
// again with the delete.
TEST_P(MasterData, ARecordNamedWhileTheDeleteQuestionIsOpenStays) {
    // Messages that run a step once, just before the next yes/no question is answered;
    // std::exchange empties before so it runs a single time.
    struct Meanwhile : ScriptedMessages {
        std::function<void()> before;
        bool askYesNo(const QString& text) override {
            if (before) std::exchange(before, {})();
            return ScriptedMessages::askYesNo(text);
        }
    } meanwhile;
    const int p = addProduct("P1", "刚选上", addType("五金"));
    meanwhile.answers << true;
    // While the question is open, a document line starts to name the product.
    meanwhile.before = [&] { db().exec("INSERT INTO 出库单子表 (单号, 货品ID) VALUES ('CK1', ?)", {p}); };
    TfrmListProduct list(session(), ListMode::Browse);
    list.setCurrentRow(0);
    list.Delete();
    EXPECT_EQ(meanwhile.questions, QStringList({"确定要删除吗"}));
    EXPECT_EQ(meanwhile.infos, QStringList({"记录已被引用,不能被删除!"}));
    // The delete asked the guard again after the question, so the product stays.
    EXPECT_TRUE(db().exists("SELECT 1 FROM 货品表 WHERE ID = ?", {p}));
}

// ---- Accounts and opening balances ----

TEST_P(MasterData, AnAccountIsABankAccountUntilSwitchedToCash) {
    TfrmListAccount list(session(), ListMode::Browse);
    list.show();
    // One answer: the dialog does not go on to another new account after its save.
    msgs.answers << false;
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditAccount*>(d);
        activate(d);
        shot(d, "account_dialog");
        e->box("edtName")->setText("工行");
        // The first save stops at the missing currency.
        child<QPushButton>(e, "Button1")->click();
        // "rmb" is looked up when the box is left and shows as 人民币.
        type(child<QLineEdit>(e, "edtMoneyType"), "rmb");
        e->box("edtName")->setFocus();
        EXPECT_EQ(lookupBox(e, "edtMoneyType")->text(), "人民币");
        // The second save stops at the bank, as a new account is a bank account.
        child<QPushButton>(e, "Button1")->click();
        // Switched to cash, the bank box turns read-only and the third save goes through.
        e->findChild<QRadioButton*>("rbCash")->click();
        EXPECT_TRUE(e->box("edtBank")->isReadOnly());
        child<QPushButton>(e, "Button1")->click();
    });
    list.AddNew();
    EXPECT_EQ(msgs.infos, QStringList({"请选择币种!", "开户银行不能为空!"}));
    EXPECT_EQ(column("SELECT 帐户类型 || '/' || 币种ID FROM 帐户表 WHERE 帐户名称 = '工行'"),
              QStringList({"现金/1"}));
    list.resize(1100, 600);
    shot(&list, "account_list");
}

TEST_P(MasterData, BalanceDialogsMakeTheRowRoundAndTurnReadOnlyAfterGoLive) {
    // Two decimal places: 100.005 is saved as 100.01 and 8.125 as 8.13.
    db().exec("UPDATE 参数表 SET 小数点位数 = 2");
    const qint64 partner = db().insert("INSERT INTO 往来单位表 (单位名称, 排序) VALUES ('甲公司', 2)");
    TfrmListAccount accounts(session(), ListMode::Browse);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmXJQCYE*>(d);
        // The dialog opens on the cash account with its balance 0.
        EXPECT_EQ(child<QLineEdit>(e, "edtName")->text(), "现金帐户");
        EXPECT_EQ(child<QLineEdit>(e, "edtNumber")->text(), "0");
        EXPECT_TRUE(child<QPushButton>(e, "Button1")->isEnabled());
        child<QLineEdit>(e, "edtNumber")->setText("100.005");
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(accounts, "btnQCYE")->click();
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = 1").toDouble(), 100.01);

    TfrmListCompany partners(session(), ListMode::Browse);
    // Row 1 is the partner added above; row 0 is the retail customer.
    partners.setCurrentRow(1);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditYSYFYE*>(d);
        shot(d, "partner_balance");
        EXPECT_EQ(child<QLineEdit>(e, "edtName")->text(), "甲公司");
        // An empty receivable is saved as 0.
        child<QLineEdit>(e, "edtYS")->setText("");
        child<QLineEdit>(e, "edtYF")->setText("8.125");
        child<QPushButton>(e, "Button1")->click();
    });
    child<QPushButton>(partners, "Button1")->click();
    auto balance = db().row("SELECT 应收款, 应付款 FROM 当前应收应付表 WHERE 单位ID = ?", {partner});
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->value(0).toDouble(), 0.0);
    EXPECT_EQ(balance->value(1).toDouble(), 8.13);
    EXPECT_EQ(msgs.infos, QStringList(2, "保存成功！"));

    // The books go live: the balances can then only be viewed.
    db().exec("UPDATE 企业信息表 SET 期初 = 1");
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmEditYSYFYE*>(d);
        EXPECT_EQ(child<QLineEdit>(e, "edtYF")->text(), "8.13");
        EXPECT_FALSE(child<QPushButton>(e, "Button1")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(e, "edtYF")->isEnabled());
        // Button2 closes at once: with nothing typed, no question is asked.
        child<QPushButton>(e, "Button2")->click();
        EXPECT_FALSE(d->isVisible());
    });
    child<QPushButton>(partners, "Button1")->click();
    // Nothing could be typed: it closes without a question.
    EXPECT_TRUE(msgs.questions.isEmpty()) << msgs.questions.join('|').toStdString();
}

// Go-live on another workstation while the dialog is open: the balances it
// copied stand, the late save is refused and the dialog turns read-only.
TEST_P(MasterData, ABalanceDialogOpenWhileTheBooksGoLiveSavesNothing) {
    TfrmListAccount accounts(session(), ListMode::Browse);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmXJQCYE*>(d);
        ASSERT_TRUE(child<QPushButton>(e, "Button1")->isEnabled());
        // Go-live is written from outside while the dialog is open.
        db().exec("UPDATE 企业信息表 SET 期初 = 1");
        child<QLineEdit>(e, "edtNumber")->setText("1000");
        child<QPushButton>(e, "Button1")->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(child<QPushButton>(e, "Button1")->isEnabled());
        EXPECT_FALSE(child<QLineEdit>(e, "edtNumber")->isEnabled());
        // An answer for the close: text was typed into the box.
        msgs.answers << true;
        child<QPushButton>(e, "Button2")->click();
    });
    child<QPushButton>(accounts, "btnQCYE")->click();
    EXPECT_EQ(msgs.infos, QStringList({"期初设置已经完成，余额只能查看！"}));
    // The typed 1000 was never saved.
    EXPECT_EQ(db().scalar("SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = 1").toDouble(), 0.0);
}

TEST_P(MasterData, AFailedBalanceRowIsReportedAndNothingIsSaved) {
    // Without the table and its view, loading the balances fails.
    db().exec("DROP VIEW view当前帐户表");
    db().exec("DROP TABLE 当前帐户表");
    TfrmListAccount accounts(session(), ListMode::Browse);
    whenModal([&](QDialog* d) {
        auto* e = static_cast<TfrmXJQCYE*>(d);
        // The save button is off after the failed load; the click on it does nothing.
        EXPECT_FALSE(child<QPushButton>(e, "Button1")->isEnabled());
        child<QPushButton>(e, "Button1")->click();
        msgs.answers << true;
        child<QPushButton>(e, "Button2")->click();
    });
    child<QPushButton>(accounts, "btnQCYE")->click();
    // Only the database error is shown; the click and the close add no message.
    ASSERT_EQ(msgs.infos.size(), 1);
    EXPECT_TRUE(msgs.infos[0].startsWith("数据库操作出现错误")) << msgs.infos[0].toStdString();
}

// ---- Import ----

class Import : public MasterData {
protected:
    // Writes the bytes unchanged into the scratch directory and returns the path, so encodings and
    // marks reach the reader as given.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Reads the file with the given encoding and imports it in one go, the way the windows do.
    ImportOutcome import(const MasterTableDecl& decl, const QString& path,
                         TextEncoding e = TextEncoding::Auto) {
        return importMasterData(session(), decl, readImportFile(path, e));
    }
    QTemporaryDir dir;
};

TEST_P(Import, AFileWithBadRowsImportsNothingAndNamesEveryBadRow) {
    addType("五金");
    const QString path = write("bad.csv",
                               "货品编号,货品名称,类别,零售价,停用\n"
                               "A1,螺丝,五金,1.5,否\n"
                               "A2,,五金,2,\n"
                               "A3,螺母,木材,2,\n"
                               "\n"
                               "A4,垫片,五金,abc,也许\n"
                               "a1,又是螺丝,五金,1,\n");
    const ImportOutcome out = import(productTable(), path);
    QStringList got;
    for (const ImportProblem& p : out.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第3行 货品名称：请输入货品名称", "第4行 类别：无此货品类别“木材”",
                                "第6行 零售价：“abc”不是有效的数字", "第6行 停用：“也许”应为“是”或“否”",
                                "第7行 货品编号：编号与第2行重复"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 货品表").toInt(), 0);

    // A header that names no column is refused before any row.
    const ImportOutcome header = import(productTable(), write("h.csv", "货品编号,品名,货品名称\nX,Y,Z\n"));
    ASSERT_EQ(header.problems.size(), 1);
    EXPECT_EQ(describeProblem(header.problems[0]), "第1行 品名：没有这一列");
}

TEST_P(Import, GB18030AndUtf8WithABomReadTheSame) {
    addType("五金");
    // The doubled quote in "10""" reads as a single quote: 10".
    const QString text = "货品编号,货品名称,类别,规格\r\nG1,\"钢钉, 长\",五金,\"10\"\"\"\r\n";
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray gbBytes = gb.encode(text);
    {
        // The fixture must really be something other than UTF-8.
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString asUtf8 = utf8.decode(gbBytes);
        // A decoding error proves the GB18030 bytes are not valid UTF-8, so reading them right
        // means the encoding was told apart.
        ASSERT_TRUE(utf8.hasError());
    }
    struct Case {
        QByteArray bytes;
        TextEncoding encoding;
        QString read;
    } cases[] = {{gbBytes, TextEncoding::Auto, "GB18030"},
                 {gbBytes, TextEncoding::Gb18030, "GB18030"},
                 {"\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Auto, "UTF-8"},
                 {text.toUtf8(), TextEncoding::Auto, "UTF-8"}};
    for (const Case& c : cases) {
        // Called without required captions, so the header is taken from the first line.
        const ImportTable t = parseCsv(c.bytes, c.encoding);
        EXPECT_EQ(t.encoding, c.read);
        EXPECT_EQ(t.header, QStringList({"货品编号", "货品名称", "类别", "规格"}));
        ASSERT_EQ(t.rows.size(), 1);
        EXPECT_EQ(t.rows[0], QStringList({"G1", "钢钉, 长", "五金", "10\""}));
    }
    EXPECT_TRUE(import(productTable(), write("gb.csv", gbBytes)).ok());
    EXPECT_EQ(column("SELECT 货品名称 FROM 货品表"), QStringList({"钢钉, 长"}));
}

TEST_P(Import, AnXlsxWorkbookImportsAndAKnownCodeUpdatesItsRecord) {
    const int t = addType("五金");
    // X1 exists with a note; the file has no note column, so the note must survive the update.
    const int old = addProduct("X1", "旧名字", t);
    db().exec("UPDATE 货品表 SET 备注 = '保留' WHERE ID = ?", {old});
    const QString path = dir.filePath("goods.xlsx");
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "货品");
    // 货品类别 is accepted as the caption of the type column.
    const char* header[] = {"货品编号", "货品名称", "货品类别", "条形码", "零售价"};
    for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    worksheet_write_string(ws, 1, 0, "x1", nullptr);
    worksheet_write_string(ws, 1, 1, "新名字", nullptr);
    worksheet_write_string(ws, 1, 2, "五金", nullptr);
    // A 13-digit bar code stored as a number must come back as its digits, not in exponent form.
    worksheet_write_number(ws, 1, 3, 6901234567890.0, nullptr);
    worksheet_write_number(ws, 1, 4, 3.456, nullptr);
    worksheet_write_string(ws, 3, 0, "X2", nullptr);  // a gap row is passed over
    worksheet_write_string(ws, 3, 1, "第二个", nullptr);
    worksheet_write_string(ws, 3, 2, "五金", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const ImportOutcome out = import(productTable(), path);
    ASSERT_TRUE(out.ok()) << describeProblem(out.problems.value(0)).toStdString();
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.inserted, 1);
    EXPECT_EQ(column("SELECT 货品编号 || '/' || 货品名称 || '/' || COALESCE(条形码, 'NULL') || '/' || "
                     "COALESCE(备注, '') FROM 货品表 "
                     "ORDER BY ID"),
              QStringList({"X1/新名字/6901234567890/保留", "X2/第二个//"}));
    // The price 3.456 is stored as 3.46.
    EXPECT_EQ(db().scalar("SELECT 零售价 FROM 货品表 WHERE ID = ?", {old}).toDouble(), 3.46);
    // One log entry covers the whole import of both rows.
    EXPECT_EQ(column("SELECT 操作 FROM 系统日志 WHERE 模块 = '货品资料'"), QStringList({"导入2条记录"}));
}

// A sheet may leave the cell references out (or hold one no sheet can have):
// the cell then takes the next column.
TEST_P(Import, CellsWithoutAReferenceTakeTheNextColumn) {
    addType("五金");
    const QString path = dir.filePath("bare.xlsx");
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    workbook_add_worksheet(wb, "货品");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    // Replaces the first sheet: no cell has a reference, one has an empty one and one names a
    // column past any a sheet can have.
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row><c t=\"inlineStr\"><is><t>货品编号</t></is></c><c t=\"inlineStr\"><is><t>货品名称</t></is></c>"
        "<c t=\"inlineStr\"><is><t>货品类别</t></is></c></row>"
        "<row><c t=\"inlineStr\"><is><t>Y1</t></is></c><c r=\"\" t=\"inlineStr\"><is><t>无引用</t></is></c>"
        "<c r=\"ZZZZZZZZZZ2\" t=\"inlineStr\"><is><t>五金</t></is></c></row>"
        "</sheetData></worksheet>";
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, sheet.constData(), zip_uint64_t(sheet.size()), 0);
    ASSERT_GE(zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    ASSERT_EQ(zip_close(z), 0);

    const ImportOutcome out = import(productTable(), path);
    ASSERT_TRUE(out.ok()) << describeProblem(out.problems.value(0)).toStdString();
    // All three second-row cells take the next column, so the product gets name and type.
    EXPECT_EQ(
        column("SELECT 货品编号 || '/' || 货品名称 || '/' || 类别ID FROM 货品表"),
        QStringList({"Y1/无引用/" + QString::number(db().scalar("SELECT ID FROM 货品类别表").toInt())}));
}

// Two codes may differ in case only: the record spelled as in the file is the one changed.
TEST_P(Import, AKnownCodeUpdatesTheRecordSpelledAsInTheFile) {
    const int t = addType("五金");
    // The lower- and upper-case codes are two records.
    const int lower = addProduct("abc", "小写", t);
    const int upper = addProduct("ABC", "大写", t);
    const int other = addProduct("Xy", "混合", t);
    const ImportOutcome out = import(
        productTable(), write("case.csv", "货品编号,货品名称,货品类别\nABC,大写新,五金\nxy,混合新,五金\n"));
    ASSERT_TRUE(out.ok()) << describeProblem(out.problems.value(0)).toStdString();
    EXPECT_EQ(out.updated, 2);
    // abc is left alone and Xy keeps its spelling.
    EXPECT_EQ(column("SELECT 货品编号 || '/' || 货品名称 FROM 货品表 WHERE ID IN (?, ?, ?) ORDER BY ID",
                     {lower, upper, other}),
              QStringList({"abc/小写", "ABC/大写新", "Xy/混合新"}));
}

TEST_P(Import, PartnersAndAccountsByNameAndTheReservedPartnerIsLeftAlone) {
    const ImportOutcome reserved =
        import(partnerTable(), write("p0.csv", "单位代码,单位名称,客户\n0000,改名,是\nK1,客户甲,是\n"));
    ASSERT_EQ(reserved.problems.size(), 1);
    EXPECT_EQ(describeProblem(reserved.problems[0]), "第2行 单位代码：系统保留帐户,不能被修改!");
    const ImportOutcome ok =
        import(partnerTable(), write("p.csv", "单位代码,单位名称,客户,供应商\nK1,客户甲,是,0\n"));
    EXPECT_TRUE(ok.ok());
    // 是 is stored as 1 and 0 as 0.
    EXPECT_EQ(column("SELECT 单位名称 || 客户 || 供应商 FROM 往来单位表 WHERE 单位代码 = 'K1'"),
              QStringList({"客户甲10"}));

    const ImportOutcome acc =
        import(accountTable(), write("a.csv",
                                     "帐户代码,帐户名称,帐户类型,币种,开户银行,银行帐号\n"
                                     "B1,工行,银行帐户,人民币,工商银行,6222\n"
                                     "B2,建行,银行,RMB,,\n"
                                     "C2,零钱,现金,￥,,\n"));
    ASSERT_EQ(acc.problems.size(), 1);
    EXPECT_EQ(describeProblem(acc.problems[0]), "第3行 开户银行：开户银行不能为空!");
}

TEST_P(Import, TheListsImportWindowPreviewsTheFileAndShowsProgress) {
    addType("五金");
    const QString path = write("w.csv", "货品编号,货品名称,类别\nW1,窗口导入,五金\nW2,第二行,五金\n");
    TfrmListProduct list(session(), ListMode::Browse);
    list.show();
    // The file chooser is replaced so that Browse takes this path; it is put back after the window
    // closes.
    TfrmImport::setFileChooser([&](QWidget*) { return path; });
    whenModal([&](QDialog* d) {
        auto* w = static_cast<TfrmImport*>(d);
        // Import stays off until a file is chosen.
        EXPECT_FALSE(child<QPushButton>(w, "btnImport")->isEnabled());
        child<QPushButton>(w, "btnBrowse")->click();
        EXPECT_EQ(child<QTableWidget>(w, "grdPreview")->rowCount(), 2);
        EXPECT_EQ(child<QTableWidget>(w, "grdPreview")->item(0, 1)->text(), "窗口导入");
        shot(d, "import_window");
        child<QPushButton>(w, "btnImport")->click();
        // The progress bar ends at the number of rows imported.
        EXPECT_EQ(child<QProgressBar>(w, "pbImport")->value(), 2);
        child<QPushButton>(w, "btnClose")->click();
    });
    child<QPushButton>(list, "btnImport")->click();
    TfrmImport::setFileChooser({});
    // The result is told once, after the window closes.
    EXPECT_EQ(msgs.infos, QStringList({"导入完成：新增2条，修改0条。"}));
    // The list shows the imported rows.
    EXPECT_EQ(list.model().rowCount(), 2);
}

}  // namespace

// Runs each fixture's tests once for every database engine.
LANYI_INSTANTIATE_ENGINES(MasterData);
LANYI_INSTANTIATE_ENGINES(Import);
