// The 合计 row of a list: the sums of its figures over every row its
// condition selects (not only the rows read so far), in the grid, in the
// export; flags read 是/否 and record IDs stay out of sight.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "data/session.h"
#include "framework/exportwriters.h"
#include "framework/gui_baselist.h"
#include "framework/listcontroller.h"
#include "support/scriptedmessages.h"
#include "support/testdb.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class ListTotals : public DbTest {
protected:
    // 450 balances: more than two pages. 应收款 0.01 … 4.50 adds up to 1014.75;
    // 应付款 is 1.5 on every row: 675.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        Transaction tx(db());
        for (int i = 1; i <= 450; ++i)
            db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, ?, ?)",
                      {i, i / 100.0, 1.5});
        tx.commit();
    }
    static ListQuery balances() {
        ListQuery q;
        q.columns = "ID, 单位ID, 应收款, 应付款";
        q.from = "当前应收应付表";
        q.orderBy.clear();
        return q;
    }
};

TEST_P(ListTotals, SumsEveryRowOfTheConditionNotOnlyThePagesRead) {
    ListModel m(db());
    m.setQuery(balances());
    m.open();
    ASSERT_EQ(m.rowCount(), 450);
    EXPECT_EQ(m.pagesRead(), 0);  // nothing but the sums and the keys read yet
    ASSERT_TRUE(m.hasTotals());
    const int ar = m.fieldIndex("应收款"), ap = m.fieldIndex("应付款");
    EXPECT_DOUBLE_EQ(m.total(ar).toDouble(), 1014.75);
    EXPECT_EQ(m.totalText(ar), "1014.75");
    EXPECT_EQ(m.totalText(ap), "675.00");
    // Neither the key nor a record's ID is a figure.
    EXPECT_FALSE(m.isTotalled(m.fieldIndex("ID")));
    EXPECT_FALSE(m.isTotalled(m.fieldIndex("单位ID")));
    EXPECT_EQ(m.totalText(m.fieldIndex("单位ID")), "");

    // A filter narrows the sums with the rows.
    m.query().filter = SqlCondition{"单位ID > ?", {400}};
    m.open();
    EXPECT_EQ(m.rowCount(), 50);
    EXPECT_EQ(m.totalText(ar), "212.75");  // 4.01 … 4.50
    EXPECT_EQ(m.totalText(ap), "75.00");
}

TEST_P(ListTotals, PricesRatesAndLimitsAreNotAddedUp) {
    struct Case {
        const char* field;
        bool totalled;
    };
    const Case cases[] = {{"金额", true},      {"数量", true},      {"应收款", true},    {"销售毛利", true},
                          {"折扣金额", true},  {"单价", false},     {"采购价", false},   {"货币汇率", false},
                          {"库存上限", false}, {"抹零限额", false}, {"销售折扣", false}, {"单位ID", false},
                          {"排序", false},     {"期间", false}};
    for (const Case& c : cases) EXPECT_EQ(isTotalledField(c.field), c.totalled) << c.field;
}

TEST_P(ListTotals, ExportsEndWithTheTotalsRow) {
    ListModel m(db());
    m.setQuery(balances());
    m.open();
    const ExportTable t = exportTableOf(m, "应收应付");
    ASSERT_EQ(t.totals.size(), t.headers.size());
    EXPECT_EQ(t.totals[0].text, "合计");
    QTemporaryDir dir;
    const QString path = dir.filePath("x.csv");
    writeExport(path, ExportFormat::Text, t);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 450 + 1);
    // 单位ID is hidden, so the columns are 序号, 应收款, 应付款.
    EXPECT_EQ(lines.first(), "序号,应收款,应付款");  // after the byte-order mark
    EXPECT_EQ(lines.last(), "合计,1014.75,675.00");  // as the grid's 合计 row shows them
}

TEST_P(ListTotals, FlagsReadYesOrNoAndRecordIdsAreHidden) {
    db().exec("INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES ('G1', '甲', 1, 0, 1)");
    ListQuery q;
    q.columns = "ID, 单位代码, 单位名称, 供应商, 客户";
    q.from = "往来单位表";
    q.base = SqlCondition{"单位代码 = ?", {"G1"}};
    ListModel units(db());
    units.setQuery(q);
    units.open();
    ASSERT_EQ(units.rowCount(), 1);
    EXPECT_EQ(units.displayText(0, units.fieldIndex("供应商")), "是");
    EXPECT_EQ(units.displayText(0, units.fieldIndex("客户")), "否");
    EXPECT_FALSE(units.hasTotals());  // no figures, no 合计 row
    const ExportTable t = exportTableOf(units, "往来单位");
    EXPECT_EQ(t.cell(0, int(t.headers.indexOf("供应商"))).text, "是");

    ListQuery users;
    users.from = "view用户表";
    ListController c(db(), "用户表", users);
    c.open();
    const int role = c.model().fieldIndex("角色ID");
    ASSERT_GE(role, 0);
    EXPECT_FALSE(c.model().columns()[role].visible);
    EXPECT_FALSE(c.model().visibleColumns().contains(role));
    // A stored layout that shows it (written before IDs were hidden) does not bring it back.
    c.model().setColumnLayout({ListColumn{"角色ID", "角色ID", true}});
    EXPECT_FALSE(c.model().columns()[role].visible);
    EXPECT_TRUE(c.model().columns()[0].visible);  // the key shows the row number
}

TEST_P(ListTotals, TheListWindowShowsTheSumsUnderTheirColumns) {
    ScriptedMessages msgs;
    TfrmBaseList list(nullptr, session(), "当前应收应付表", balances(), ListMode::Browse, "frmTotals");
    list.resize(1366, 700);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_TRUE(child<TGridTotals>(list, "grdTotals")->isVisible());
    const ListModel& m = list.model();
    EXPECT_EQ(child<TGridTotals>(list, "grdTotals")->textAt(0), "合计");
    EXPECT_EQ(child<TGridTotals>(list, "grdTotals")->textAt(m.fieldIndex("应收款")), "1014.75");
    EXPECT_EQ(child<TGridTotals>(list, "grdTotals")->textAt(m.fieldIndex("应付款")), "675.00");
    // The row keeps the grid's widths.
    const int ar = m.fieldIndex("应收款");
    child<QTableView>(list, "dbgrd1")->setColumnWidth(ar, 177);
    EXPECT_EQ(child<TGridTotals>(list, "grdTotals")->columnWidth(ar), 177);
    // A list without figures shows no 合计 row.
    ListQuery units;
    units.from = "仓库表";
    TfrmBaseList plain(nullptr, session(), "仓库表", units, ListMode::Browse, "frmPlain");
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    EXPECT_FALSE(child<TGridTotals>(plain, "grdTotals")->isVisible());
}

LANYI_INSTANTIATE_ENGINES(ListTotals);

}  // namespace
