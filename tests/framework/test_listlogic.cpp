/*
 * Tests the list-window logic on each database engine. Filter rows are composed into one
 * parameterised condition that a ListController applies inside its own base condition. Column
 * captions, visibility, widths and window placement are stored in tables and read back on the next
 * open. Deleting asks through ScriptedMessages and is refused for referenced rows. Moving swaps
 * sort values, and new sort numbers are taken under transactions. The paged model reads keys on
 * demand for search, refresh and export.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/numbering.h"
#include "data/refusal.h"
#include "data/session.h"
#include "framework/exportwriters.h"
#include "framework/gridlayout.h"
#include "framework/listcontroller.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture over DbTest that builds department lists with a fixed set of reference checks.
class ListLogic : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Returns early when the base setup skipped the test, so no SQL runs without a database.
        if (IsSkipped()) return;
        // These tests start from a grid the seed layouts do not cover.
        db().exec("DELETE FROM 表格显示 WHERE 表名 = '部门表'");
        db().exec("DELETE FROM 表格宽度 WHERE 名称 = '部门表'");
    }
    // Each pair gives a code and a sort value; the name is the code followed by 部.
    void addDepartments(const QList<QPair<QString, int>>& rows) {
        for (const auto& r : rows) {
            db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES (?, ?, ?)",
                      {r.first, r.first + "部", r.second});
        }
    }
    // Only 员工表 and 库存明细表 are checked for references, so the delete test depends on this list.
    std::unique_ptr<ListController> departments(const SqlCondition& base = {}) {
        ListQuery q;
        q.from = "部门表";
        q.base = base;
        auto c = std::make_unique<ListController>(db(), "部门表", q);
        c->setTitle("部门");
        c->setSession(&session());
        c->setReferenceChecks({{"员工表", "部门ID"}, {"库存明细表", "部门ID"}});
        c->open();
        return c;
    }
    // Reads 部门名称 of every row in the model's order.
    QStringList names(ListController& c) {
        QStringList out;
        for (int r = 0; r < c.rowCount(); ++r) out << c.model().value(r, "部门名称").toString();
        return out;
    }
};

TEST_P(ListLogic, FilterRowsComposeIntoOneBoundConditionWithOrGroupsInParentheses) {
    struct Case {
        const char* name;
        QList<FilterRow> rows;
        QString text;  // expected, with the dialect's LIKE written as LIKE
        QVariantList binds;
    };
    // On PostgreSQL the text carries ILIKE, so it is rewritten to LIKE before comparing with the
    // expected strings.
    const QString like = db().isPostgres() ? "ILIKE" : "LIKE";
    // Each row is (starts an OR group, field, kind, comparison, value). In "or group" the third
    // row starts a new group: ((a AND b) OR (c)). Wildcards in "5%_" are escaped and wrapped as
    // %5\%\_%. An empty number binds 0, 是 binds 1, and the quote-laden text is only ever bound.
    const QList<Case> cases = {
        {"contains",
         {{false, "单位名称", ColumnKind::Text, "包含", "A"}},
         "(单位名称 LIKE ? ESCAPE '\\')",
         {"%A%"}},
        {"wildcards escaped",
         {{false, "单位名称", ColumnKind::Text, "包含", "5%_"}},
         "(单位名称 LIKE ? ESCAPE '\\')",
         {"%5\\%\\_%"}},
        {"and binds in order",
         {{false, "部门名称", ColumnKind::Text, "等于", "x'; drop"},
          {false, "排序", ColumnKind::Number, "大于", ""}},
         "(部门名称 = ? AND 排序 > ?)",
         {"x'; drop", 0}},
        {"or group",
         {{false, "部门代码", ColumnKind::Text, "等于", "a"},
          {false, "排序", ColumnKind::Number, "小于", "3"},
          {true, "部门代码", ColumnKind::Text, "等于", "c"}},
         "((部门代码 = ? AND 排序 < ?) OR (部门代码 = ?))",
         {"a", 3, "c"}},
        {"date and flag",
         {{false, "日期", ColumnKind::Date, "大于或等于", "2024-03-01"},
          {false, "审核", ColumnKind::YesNo, "等于", "是"}},
         "(日期 >= ? AND 审核 = ?)",
         {"2024-03-01", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterResult r = composeFilter(db(), c.rows);
        ASSERT_TRUE(r.condition.has_value()) << r.error.toStdString();
        // Copied first because replace changes the string in place and the condition is const.
        EXPECT_EQ(QString(r.condition->text).replace(like, "LIKE"), c.text);
        ASSERT_EQ(r.condition->binds.size(), c.binds.size());
        for (int i = 0; i < c.binds.size(); ++i)
            EXPECT_EQ(r.condition->binds[i].toString(), c.binds[i].toString()) << i;
    }
    // errorRow counts from 0, so the second row, which has no field, is reported as 1.
    const FilterResult noField = composeFilter(db(), {{false, "部门名称", ColumnKind::Text, "等于", "a"},
                                                      {true, "", ColumnKind::Text, "等于", "b"}});
    EXPECT_FALSE(noField.condition);
    EXPECT_EQ(noField.error, "筛选项目不能为空！");
    EXPECT_EQ(noField.errorRow, 1);
    const FilterResult noOp = composeFilter(db(), {{false, "部门名称", ColumnKind::Text, "", "a"}});
    EXPECT_EQ(noOp.error, "比较符不能为空!");
    // A field name is never taken as SQL.
    EXPECT_FALSE(composeFilter(db(), {{false, "1=1 or x", ColumnKind::Text, "等于", "a"}}).condition);
    // No text longer than a column holds is searched for.
    for (const char* op : {"包含", "不包含"}) {
        // 1 << 20 = 1048576 characters, far over the 255 that 部门名称 holds; both containment
        // operators are refused the same way.
        const FilterResult tooLong = composeFilter(
            db(), {{false, "部门代码", ColumnKind::Text, "等于", "a"},
                   {false, "部门名称", ColumnKind::Text, QString::fromUtf8(op), QString(1 << 20, 'x')}});
        EXPECT_FALSE(tooLong.condition);
        EXPECT_EQ(tooLong.error, "部门名称太长：最多255个字符，现有1048576个！");
        EXPECT_EQ(tooLong.errorRow, 1);
    }
}

TEST_P(ListLogic, AnOrFilterStaysInsideTheListsOwnCondition) {
    addDepartments({{"A1", 1}, {"B1", 2}, {"A2", 3}, {"B2", 4}});
    // The base keeps A1 and A2. If the OR filter were joined to it without parentheses, B1 and B2
    // would match through the OR branch.
    auto list = departments({"部门代码 LIKE 'A%'", {}});
    ASSERT_EQ(list->rowCount(), 2);
    const FilterResult f = composeFilter(db(), {{false, "部门名称", ColumnKind::Text, "包含", "1"},
                                                {true, "部门名称", ColumnKind::Text, "包含", "2"}});
    ASSERT_TRUE(f.condition);
    list->applyFilter(*f.condition);
    EXPECT_EQ(names(*list), QStringList({"A1部", "A2部"}));  // not B1, B2
    // "不包含" also keeps rows whose text is empty.
    db().exec("INSERT INTO 部门表 (部门代码, 排序) VALUES ('A3', 5)");
    list->applyFilter(*composeFilter(db(), {{false, "部门名称", ColumnKind::Text, "不包含", "1"}}).condition);
    EXPECT_EQ(list->rowCount(), 2);
}

// Kinds come from the column types of tables and views, not from the names.
TEST_P(ListLogic, FieldKindsComeFromTheSchema) {
    struct Case {
        const char* source;
        const char* column;
        ColumnKind kind;
    };
    const Case cases[] = {
        {"view入库单", "日期", ColumnKind::Date},     {"入库单", "审核", ColumnKind::YesNo},
        {"view员工表", "所属部门", ColumnKind::Text}, {"币种表", "货币汇率", ColumnKind::Number},
        {"部门表", "ID", ColumnKind::Number},         {"部门表", "部门名称", ColumnKind::Text},
        {"往来单位表", "客户", ColumnKind::YesNo}};
    for (const Case& c : cases)
        EXPECT_EQ(fieldKindOf(c.source, c.column), c.kind) << c.source << "." << c.column;
}

// The first open writes one layout row per column of 部门表, four in all. The ID column is captioned
// 序号, and its header shows that caption.
TEST_P(ListLogic, ColumnLayoutIsCreatedOnFirstOpenAndSkipsColumnsThatNoLongerExist) {
    auto list = departments();
    const auto stored = list->columnStore().load();
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[0].field, "ID");
    EXPECT_EQ(stored[0].caption, "序号");
    EXPECT_EQ(stored[2].caption, "部门名称");
    EXPECT_EQ(list->model().headerData(0, Qt::Horizontal).toString(), "序号");

    // A renamed and a hidden column, plus a row for a column the table lost.
    list->columnStore().change(stored[2].id, "名称", true);
    list->columnStore().change(stored[1].id, "部门代码", false);
    // A layout row for a column the table does not have; the next open must ignore it.
    db().exec("INSERT INTO 表格显示 (表名, 字段, 显示名称, 显示) VALUES ('部门表', '旧字段', '旧', 1)");
    auto again = departments();
    EXPECT_EQ(again->model().columns()[2].caption, "名称");
    EXPECT_FALSE(again->model().columns()[1].visible);
    // With the code hidden, the visible columns are ID, name and sort. Search offers the field
    // names of the visible columns except ID.
    EXPECT_EQ(again->model().visibleColumns(), QList<int>({0, 2, 3}));
    EXPECT_EQ(again->searchFields(), QStringList({"部门名称", "排序"}));

    // Installed so that any message box shown during the refusals is answered and recorded instead
    // of blocking.
    ScriptedMessages msgs;
    // Renaming the ID row and setting a blank caption are both refused with Refusal; the reload
    // shows the caption unchanged.
    EXPECT_THROW(list->columnStore().change(stored[0].id, "编号", false), Refusal);
    EXPECT_THROW(list->columnStore().change(stored[2].id, "  ", true), Refusal);
    EXPECT_EQ(list->columnStore().load()[0].caption, "序号");
}

// Widths are stored as one string with a | after each width. load returns nothing when the count
// differs from the grid's or any part is not a number.
TEST_P(ListLogic, WidthsApplyOnlyWhenTheColumnCountMatches) {
    GridWidthStore w(db(), "部门表");
    EXPECT_FALSE(w.load(3));  // no row yet
    w.save({30, 120, 80});
    EXPECT_EQ(db().scalar("SELECT 列宽 FROM 表格宽度 WHERE 名称 = '部门表'").toString(), "30|120|80|");
    EXPECT_EQ(*w.load(3), QList<int>({30, 120, 80}));
    EXPECT_FALSE(w.load(4));
    w.save({40, 50, 60, 70});
    // Saving again replaces the row rather than adding one.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 表格宽度 WHERE 名称 = '部门表'").toInt(), 1);
    EXPECT_EQ(*w.load(4), QList<int>({40, 50, 60, 70}));
    db().exec("UPDATE 表格宽度 SET 列宽 = '40|x|60|70|' WHERE 名称 = '部门表'");
    EXPECT_FALSE(w.load(4));
    db().exec("UPDATE 表格宽度 SET 列宽 = '40|50|' WHERE 名称 = '部门表'");
    EXPECT_FALSE(w.load(4));
    // A wide grid (80 columns, far more than 200 characters) keeps its widths too.
    QList<int> wide;
    for (int i = 0; i < 80; ++i) wide << 1000 + i;
    w.save(wide);
    EXPECT_EQ(w.load(80), wide);
}

// Placement is keyed by form name without regard to case. A second save replaces the first, so two
// forms leave two rows.
TEST_P(ListLogic, WindowPlacementIsRememberedPerForm) {
    FormPlacementStore p(db());
    EXPECT_FALSE(p.load("frmListDepart"));
    p.save("frmListDepart", QRect(10, 20, 500, 400));
    p.save("frmListDepart", QRect(15, 25, 640, 410));
    p.save("frmListCK", QRect(1, 2, 300, 200));
    EXPECT_EQ(*p.load("frmListDepart"), QRect(15, 25, 640, 410));
    EXPECT_EQ(*p.load("FRMLISTCK"), QRect(1, 2, 300, 200));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM FormInfo").toInt(), 2);
}

TEST_P(ListLogic, DeleteGuardRefusesEmptyAndReferencedRowsAndAsksBeforeDeleting) {
    ScriptedMessages msgs;
    auto empty = departments();
    // An empty list refuses at once, without a message or a question.
    EXPECT_EQ(empty->deleteRow(0), DeleteOutcome::Empty);
    EXPECT_TRUE(msgs.infos.isEmpty());
    EXPECT_TRUE(msgs.questions.isEmpty());

    addDepartments({{"A", 1}, {"B", 2}, {"C", 3}});
    auto list = departments();
    const qint64 a = list->model().keyAt(0);
    // An employee now points at department A, which is row 0.
    db().exec("INSERT INTO 员工表 (员工姓名, 部门ID, 排序) VALUES ('张', ?, 1)", {a});
    EXPECT_EQ(list->deleteRow(0), DeleteOutcome::Referenced);
    EXPECT_EQ(msgs.infos, QStringList({"记录已被引用,不能被删除!"}));
    EXPECT_TRUE(msgs.questions.isEmpty());

    // Answers are used in order: the first question is declined, the second confirmed.
    msgs.answers << false << true;
    EXPECT_EQ(list->deleteRow(1), DeleteOutcome::Declined);
    int row = -1;
    EXPECT_EQ(list->deleteRow(1, &row), DeleteOutcome::Deleted);
    EXPECT_EQ(msgs.questions, QStringList({"确定要删除吗", "确定要删除吗"}));
    EXPECT_EQ(names(*list), QStringList({"A部", "C部"}));
    // The optional out-parameter receives the row to select after deletion.
    EXPECT_EQ(row, 1);  // the next row takes the deleted one's place
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = '部门' AND 操作 = '删除记录'").toInt(),
              1);

    // Only the stock ledger and employees count: a department used by a slip can go.
    db().exec("INSERT INTO 库存明细表 (部门ID, 单号, IOFlag) VALUES (?, 'X1', 1)", {list->model().keyAt(1)});
    // After deleting B, row 1 is C; a 库存明细表 row pointing at it makes the delete refused.
    EXPECT_EQ(list->deleteRow(1), DeleteOutcome::Referenced);
}

TEST_P(ListLogic, MovingRowsExchangesSortValues) {
    // Sorts 1, 2, 5. moveDown(0) swaps A's 1 with B's 2, and moveDown(1) then swaps A's 2 with C's
    // 5, so A ends at 5 and C at 2. Each call returns the row's new index and returns false at
    // either end.
    addDepartments({{"A", 1}, {"B", 2}, {"C", 5}});
    auto list = departments();
    EXPECT_FALSE(list->moveUp(0));
    EXPECT_FALSE(list->moveDown(2));
    EXPECT_EQ(list->moveDown(0), 1);
    EXPECT_EQ(names(*list), QStringList({"B部", "A部", "C部"}));
    EXPECT_EQ(list->moveDown(1), 2);
    EXPECT_EQ(names(*list), QStringList({"B部", "C部", "A部"}));
    EXPECT_EQ(db().rows("SELECT 排序 FROM 部门表 ORDER BY 排序").size(), 3);
    EXPECT_EQ(db().scalar("SELECT 排序 FROM 部门表 WHERE 部门代码 = 'A'").toInt(),
              5);  // exchanged, not renumbered
    EXPECT_EQ(db().scalar("SELECT 排序 FROM 部门表 WHERE 部门代码 = 'C'").toInt(), 2);
    EXPECT_EQ(list->moveUp(2), 1);
    EXPECT_EQ(names(*list), QStringList({"B部", "A部", "C部"}));
    ListQuery q;
    q.from = "仓库表";
    // A list over 仓库表 with no rows; moving row 0 must return false.
    auto empty = std::make_unique<ListController>(db(), "仓库表", q);
    empty->open();
    EXPECT_FALSE(empty->moveUp(0));

    // Rows of equal 排序 (imported, or added by two workstations) still move.
    db().exec("UPDATE 部门表 SET 排序 = 7");
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称) VALUES ('D', 'D部')");  // 排序 left empty
    list->refreshKeeping(0);
    const QStringList before = names(*list);
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(list->moveDown(1), 2);
    EXPECT_EQ(names(*list), QStringList({before[0], before[2], before[1], before[3]}));
    EXPECT_EQ(list->moveUp(1), 0);
    EXPECT_EQ(names(*list), QStringList({before[2], before[0], before[1], before[3]}));
}

TEST_P(ListLogic, NewSortNumbersOfTwoWorkstationsNeverCollide) {
    addDepartments({{"A", 4}});
    // A second connection plays the other workstation.
    auto other = server->admin().openDatabase(database);
    {
        Transaction mine(db());
        // Next sort is the highest 排序 plus one: 4 + 1 = 5.
        EXPECT_EQ(Numbering(db()).GetNextSort("部门表"), 5);
        if (db().isPostgres()) {
            // The other workstation cannot take a number while this one may still insert 5.
            other->exec("SET lock_timeout = '50ms'");
            Transaction theirs(*other);
            // With a 50 ms lock timeout, the other transaction's request fails with DbError while
            // this transaction still holds the right to 5.
            EXPECT_THROW(Numbering(*other).GetNextSort("部门表"), DbError);
        }
        db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('B', 'B部', 5)");
        mine.commit();
    }
    Transaction theirs(*other);
    // After the commit stored 5, the other connection gets 6.
    EXPECT_EQ(Numbering(*other).GetNextSort("部门表"), 6);
}

// searchNext returns the first matching row after the given one; −1 starts from the top. A literal
// % and an unknown field find nothing.
TEST_P(ListLogic, SearchFindsTheNextMatchAfterTheCurrentRowWithoutWrapping) {
    addDepartments({{"X1", 1}, {"Y1", 2}, {"X2", 3}, {"Y2", 4}});
    auto list = departments();
    EXPECT_EQ(list->searchNext("部门代码", "x", -1), 0);  // case-insensitive
    EXPECT_EQ(list->searchNext("部门代码", "X", 0), 2);
    EXPECT_FALSE(list->searchNext("部门代码", "X", 2));  // no wrap-around
    EXPECT_FALSE(list->searchNext("部门代码", "%", -1));
    EXPECT_FALSE(list->searchNext("不存在", "X", -1));
    // Rows the filter hides are not found.
    list->applyFilter({"部门代码 <> ?", {"X2"}});
    EXPECT_FALSE(list->searchNext("部门代码", "X", 0));
}

TEST_P(ListLogic, BigListReadsPagesOnDemandAndKeepsRowNumbersAndKeys) {
    // More rows than the keys read on opening, so later keys come in chunks.
    const int n = 3500;
    {
        Transaction t(db());
        for (int i = 0; i < n; ++i) {
            db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES (?, ?, ?)",
                      {QString::number(i), QStringLiteral("部门%1").arg(i), n - i});
        }
        t.commit();
    }
    auto list = departments();
    ListModel& m = list->model();
    EXPECT_EQ(m.rowCount(), n);
    // Opening reads no page of rows, only the count and the first keys.
    EXPECT_EQ(m.pagesRead(), 0);
    // The search reaches a row beyond the keys read so far.
    EXPECT_EQ(list->searchNext("部门名称", "部门0", -1), n - 1);
    // Column 2 is 部门名称 and column 0 is the row number, which is n for the last row.
    EXPECT_EQ(m.data(m.index(n - 1, 2)).toString(), "部门0");             // ordered by 排序
    EXPECT_EQ(m.data(m.index(n - 1, 0)).toString(), QString::number(n));  // the row number, not the ID
    const qint64 key = m.keyAt(3000);
    // Row 3000 holds 部门(3499 − 3000), that is 部门499.
    EXPECT_EQ(m.value(3000, "部门名称").toString(), QStringLiteral("部门%1").arg(n - 1 - 3000));
    // A row past the end gives key 0.
    EXPECT_EQ(m.keyAt(n), 0);
    // Code 3499 has sort 1, so it was row 0. refreshKeeping then finds the remembered key one row
    // higher, at 2999.
    db().exec("DELETE FROM 部门表 WHERE 部门代码 = ?", {QString::number(n - 1)});  // the first row goes
    EXPECT_EQ(list->refreshKeeping(key), 2999);
    EXPECT_EQ(m.value(2999, "ID").toLongLong(), key);
    EXPECT_EQ(m.rowCount(), n - 1);
    EXPECT_EQ(m.rowOfKey(m.keyAt(n - 2)), n - 2);
    EXPECT_EQ(m.rowOfKey(-5), -1);

    // Rows removed and added above the keys read so far (another workstation)
    // before the later ones are read: no row is skipped or listed twice.
    list->open();
    // Codes 3400 and 3401 have sorts 100 and 99, so they sit near the top. The new row, with sort
    // 0, becomes row 0.
    db().exec("DELETE FROM 部门表 WHERE 部门代码 IN ('3400', '3401')");  // early in the order
    db().exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('新', '新部门', 0)");
    m.readAllKeys();  // as export and print do first
    QSet<qint64> seen;
    int blank = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        const qint64 k = m.keyAt(r);
        if (k == 0) {
            ++blank;
            continue;
        }
        EXPECT_FALSE(seen.contains(k)) << "row " << r;
        seen.insert(k);
    }
    const QSet<qint64> stored = [&] {
        QSet<qint64> s;
        QSqlQuery q = db().exec("SELECT ID FROM 部门表");
        while (q.next()) s.insert(q.value(0).toLongLong());
        return s;
    }();
    // Two rows gone and one added leave the list one row longer than the table; that row has key
    // 0.
    EXPECT_EQ(blank, 1);  // one row fewer than when the list opened: the last shows empty until the refresh
    EXPECT_EQ(seen.size(), m.rowCount() - 1);
    EXPECT_TRUE(stored.contains(seen));
    EXPECT_EQ(m.value(0, "部门名称").toString(), "新部门");
}

TEST_P(ListLogic, ExportWritesTheVisibleColumnsInEveryFormat) {
    // The code "A,1" and the later name with a quote exercise CSV quoting, and "<B>" exercises
    // HTML escaping.
    addDepartments({{"A,1", 1}, {"<B>", 2}});
    db().exec("UPDATE 部门表 SET 部门名称 = '采购\"部' WHERE 部门代码 = 'A,1'");
    auto list = departments();
    const auto stored = list->columnStore().load();
    list->columnStore().change(stored[3].id, "排序", false);
    list->columnStore().change(stored[2].id, "名称", true);
    // Reopened so the model takes the changed captions and the hidden 排序.
    list->open();
    const ExportTable t = exportTableOf(list->model(), "部门");
    EXPECT_EQ(t.headers, QStringList({"序号", "部门代码", "名称"}));

    QTemporaryDir dir;
    auto read = [&](const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    };
    writeExport(dir.filePath("a.csv"), ExportFormat::Text, t);
    // A UTF-8 byte-order mark, CRLF line ends, fields with a comma or quote wrapped in quotes with
    // inner quotes doubled, and "<B>" left plain.
    EXPECT_EQ(read("a.csv"),
              QByteArray("\xEF\xBB\xBF") +
                  QString("序号,部门代码,名称\r\n1,\"A,1\",\"采购\"\"部\"\r\n2,<B>,<B>部\r\n").toUtf8());
    writeExport(dir.filePath("a.htm"), ExportFormat::Html, t);
    const QString html = QString::fromUtf8(read("a.htm"));
    EXPECT_TRUE(html.contains("<th>名称</th>"));
    EXPECT_TRUE(html.contains("<td>&lt;B&gt;部</td>"));
    EXPECT_FALSE(html.contains("排序"));
    writeExport(dir.filePath("a.rtf"), ExportFormat::Rtf, t);
    const QByteArray rtf = read("a.rtf");
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\u21517?\\u31216?"));  // 名称
    writeExport(dir.filePath("a.xlsx"), ExportFormat::Xlsx, t);
    // An xlsx file is a zip archive, so it starts with PK.
    EXPECT_TRUE(read("a.xlsx").startsWith("PK"));
    // The sheet carries column widths.
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(dir.filePath("a.xlsx")).constData(), ZIP_RDONLY, &err);
        ASSERT_NE(z, nullptr);
        zip_stat_t st;
        ASSERT_EQ(zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st), 0);
        QByteArray xml(int(st.size), '\0');
        zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(zip_fread(f, xml.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        zip_close(z);
        EXPECT_TRUE(xml.contains("<cols>")) << xml.left(400).toStdString();
        EXPECT_TRUE(xml.contains("customWidth=\"1\""));
    }
    // A path in a missing folder makes the write throw instead of failing silently.
    EXPECT_THROW(writeExport(dir.filePath("no/such/dir.csv"), ExportFormat::Text, t), std::runtime_error);
}

LANYI_INSTANTIATE_ENGINES(ListLogic);

// The extension is compared without case. A name that already ends in another format's extension
// still gets this format's own extension added. Filter index 4 selects RTF, and index 5 selects
// none.
TEST(ExportNames, ExtensionIsAddedUnlessPresent) {
    EXPECT_EQ(exportFileName("a.xlsx", ExportFormat::Xlsx), "a.xlsx");
    EXPECT_EQ(exportFileName("a.XLSX", ExportFormat::Xlsx), "a.XLSX");
    EXPECT_EQ(exportFileName("a", ExportFormat::Xlsx), "a.xlsx");
    EXPECT_EQ(exportFileName("b.html", ExportFormat::Html), "b.html");  // the type lists it
    EXPECT_EQ(exportFileName("b.rtf", ExportFormat::Html), "b.rtf.htm");
    EXPECT_EQ(exportFileName("c", ExportFormat::Text), "c.csv");
    EXPECT_EQ(exportFileName("a.txt", ExportFormat::Text), "a.txt");
    EXPECT_FALSE(exportFormatForFilter(5));
    EXPECT_EQ(exportFormatForFilter(4), ExportFormat::Rtf);
}

}  // namespace
