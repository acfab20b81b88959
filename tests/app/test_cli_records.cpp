// Setting up the master data of a new account set through lanyi-cli: one
// record at a time, checked, guarded and logged as the windows do, and the
// opening balances before go-live.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/cli.h"
#include "framework/listcontroller.h"
#include "masterdata/codetables.h"
#include "masterdata/masterrecords.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture for the record and balance commands; bdb is a second connection to the same books, used
// to read back what each command actually wrote instead of trusting its printed output.
class RecordsCli : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        // When the base setup failed or skipped, return before opening bdb; gtest then does not
        // run the test body.
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
    }
    // Clears LANYI_PASSWORD because the refusal test sets it per case; the environment is
    // process-wide, so it would otherwise carry into the next test.
    void TearDown() override { qunsetenv("LANYI_PASSWORD"); }

    CliRun run(const QStringList& args) { return cli->onBooks(args); }
    // ASSERT_EQ here only returns from ok itself, not from the calling test: a failed step is
    // reported with its command line and output, and the test goes on.
    void ok(const QStringList& args) {
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.text().toStdString();
    }
    // The rows `record list --json` prints.
    QJsonArray listed(const QString& table) {
        // Parses stdout as a JSON array; if the command fails or prints no array, array() yields
        // an empty array, so size checks fail instead of crashing.
        const CliRun r = run({"record", "list", table, "--json"});
        EXPECT_EQ(r.code, 0) << r.text().toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    // Counts log rows for one module and operation, so a test can check that a command logged
    // exactly once under the window's module name.
    int logged(const QString& module, const QString& operation) {
        return bdb->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = ? AND 操作 = ?", {module, operation})
            .toInt();
    }

    std::unique_ptr<Database> bdb;
};

// The value the list window shows in `column` for the row whose `keyColumn` is `key`.
QString shownInList(Database& db, const QString& table, const ListQuery& q, const QString& keyColumn,
                    const QString& key, const QString& column) {
    // Runs the list window's own controller and query, so values come back as the window formats
    // them (a rate typed as 7.12345 is shown as 7.1235), not as raw columns.
    ListController list(db, table, q);
    list.open();
    for (int r = 0; r < list.model().rowCount(); ++r) {
        if (list.model().value(r, keyColumn).toString() == key)
            return list.model().value(r, column).toString();
    }
    // Returned when no row has the key, so the comparison fails with a visible value rather than
    // matching an expected empty string.
    return QStringLiteral("<none>");
}

TEST_P(RecordsCli, AddChangeListAndDeleteInEveryKindOfTable) {
    struct Case {
        QString table;  // as the user names it
        QStringList add;
        // The code or name that record set and record delete use to address the added record.
        QString key;  // code or name of the added record
        QStringList set;
        // keyColumn picks the row in the list, and column names the cell that must show the value
        // in shown.
        QString keyColumn, column, shown;  // what the list shows after the change
        QString logModule;                 // the edit dialog's title
    };
    // Order matters: the employee's 所属部门 names the department renamed to 储运部 in the case before
    // it, and deletion later walks these cases backwards.
    const QList<Case> cases = {
        {"部门",
         {"部门代码=B1", "部门名称=仓储部"},
         "B1",
         {"部门名称=储运部"},
         "部门代码",
         "部门名称",
         "储运部",
         "部门"},
        {"员工表",
         {"员工姓名=张三", "所属部门=储运部"},
         "张三",
         {"员工代码=Y1"},
         "员工姓名",
         "所属部门",
         "储运部",
         "员工"},
        {"仓库", {"仓库名称=总仓"}, "总仓", {"电话=123"}, "仓库名称", "电话", "123", "仓库"},
        {"出入库类型",
         {"出入库类型=赠品出库", "出入库=出库"},
         "赠品出库",
         {"出入库=入库"},
         "出入库类型",
         "出入库",
         "入库",
         "出入库类型"},
        {"币种",
         {"货币名称=美元", "货币代码=USD", "货币汇率=7.12345"},
         "USD",
         {"货币符号=$"},
         "货币代码",
         "货币汇率",
         "7.1235",
         "币种"},
        {"货品",
         {"货品编号=A01", "货品名称=螺丝", "货品类别=五金", "零售价=3.456", "停用=否"},
         "A01",
         {"批发价=2.5"},
         "货品编号",
         "批发价",
         "2.5",
         "货品"},
        {"往来单位",
         {"单位名称=客户甲", "单位代码=K01", "客户=是"},
         "客户甲",
         {"电话=555"},
         "单位名称",
         "电话",
         "555",
         "往来单位"},
        {"帐户表",
         {"帐户名称=现金", "帐户类型=现金", "币种=人民币"},
         "现金",
         {"帐户代码=XJ"},
         "帐户名称",
         "帐户代码",
         "XJ",
         "帐户"},
    };
    // The product case names category 五金, which must already exist; an unknown category is refused
    // (see the refusal test).
    ok({"record", "add", "货品类别", "类别名称=五金"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        ok(QStringList{"record", "add", c.table} + c.add);
        ok(QStringList{"record", "set", c.table, c.key} + c.set);
        // What the window's list reads, through its own query.
        ListQuery q;
        QString table;
        // A case may name a table by its title or by its table name; both declaration lists are
        // searched, and the last match sets the query and table.
        for (const CodeTableDecl& d : codeTables()) {
            if (d.title == c.table || d.table == c.table) q = codeTableQuery(d), table = d.table;
        }
        for (const MasterTableDecl* d : {&productTable(), &partnerTable(), &accountTable()}) {
            if (d->editTitle == c.table || d->table == c.table) q = masterTableQuery(*d), table = d->table;
        }
        // Guards against an unmatched name, which would otherwise run a default ListQuery on an
        // empty table name.
        ASSERT_FALSE(table.isEmpty());
        const QString shown = shownInList(*bdb, table, q, c.keyColumn, c.key, c.column);
        // Numeric cells go through QString::number so formatting differences such as trailing
        // zeros do not matter; text, and a value reading as zero, is compared as shown.
        EXPECT_EQ(shown.toDouble() != 0 ? QString::number(shown.toDouble()) : shown, c.shown);
        // Under the dialog's title line, as the window logs.
        EXPECT_EQ(logged("新增" + c.logModule, "新增并保存记录"), 1);
        EXPECT_EQ(logged("修改" + c.logModule, "修改并保存记录"), 1);
    }
    // The product was written with its type and prices rounded, as the dialog writes it.
    const QJsonArray products = listed("货品资料");
    ASSERT_EQ(products.size(), 1);
    EXPECT_EQ(products[0].toObject().value("类别").toString(), "五金");
    // The typed 3.456 is stored rounded to 3.46.
    EXPECT_EQ(bdb->scalar("SELECT 零售价 FROM 货品表").toDouble(), 3.46);

    // New rows come last in the list: 排序 is the next one.
    ok({"record", "add", "仓库", "仓库名称=分仓"});
    // 分仓 comes second because its 排序 is the next value after 总仓's.
    const QJsonArray warehouses = listed("仓库");
    ASSERT_EQ(warehouses.size(), 2);
    EXPECT_EQ(warehouses[1].toObject().value("仓库名称").toString(), "分仓");

    // Deleted in reverse, so that nothing still points at what goes.
    for (auto it = cases.rbegin(); it != cases.rend(); ++it) {
        SCOPED_TRACE(it->table.toStdString());
        // The count is taken before each delete, so the check holds even where the list has other
        // rows, such as the second warehouse.
        const int before = listed(it->table).size();
        ok({"record", "delete", it->table, it->key});
        EXPECT_EQ(listed(it->table).size(), before - 1);
    }
    // Deletions are logged under the list's name (货品资料), not the dialog title used for add and
    // set.
    EXPECT_EQ(logged("货品资料", "删除记录"), 1);
    EXPECT_EQ(logged("仓库", "删除记录"), 1);
}

// Setup gives two partners the same name and a role whose only grant is 库房管理, held by user 小王.
TEST_P(RecordsCli, RefusesWhatTheWindowsRefuse) {
    ok({"record", "add", "货品类别", "类别名称=五金"});
    ok({"record", "add", "货品", "货品编号=A01", "货品名称=螺丝", "货品类别=五金"});
    ok({"record", "add", "往来单位", "单位名称=同名", "单位代码=T1"});
    ok({"record", "add", "往来单位", "单位名称=同名", "单位代码=T2"});
    ok({"role", "add", "仓管", "02"});
    ok({"role", "grant", "仓管", "库房管理"});
    qputenv("LANYI_NEW_PASSWORD", "wang");
    ok({"user", "add", "小王", "仓管"});
    qunsetenv("LANYI_NEW_PASSWORD");

    const struct {
        QStringList args;
        // 1 is a refusal by the data's rules; 2 is a malformed command, such as a missing = or an
        // unknown table.
        int code;
        QString err;
    } cases[] = {
        {{"record", "add", "仓库", "仓库名称="}, 1, "请输入仓库名称"},
        {{"record", "add", "货品", "货品编号=A02", "货品名称=钉"}, 1, "请输入货品类别"},
        {{"record", "add", "货品", "货品编号=A02", "货品名称=钉", "货品类别=木料"},
         1,
         "无此货品类别请检查输入！"},
        {{"record", "add", "货品", "货品编号=A02", "货品名称=钉", "货品类别=五金", "零售价=abc"},
         1,
         "零售价：不是有效的数字"},
        {{"record", "add", "货品", "货品编号=A02", "货品名称=钉", "货品类别=五金", "库存下限=-1"},
         1,
         "库存下限：不能为负数"},
        {{"record", "add", "币种", "货币名称=欧元", "货币汇率=x"}, 1, "货币汇率不是有效的数字"},
        {{"record", "add", "出入库类型", "出入库类型=X", "出入库=中"}, 1, "出入库只能是入库或出库"},
        {{"record", "add", "帐户", "帐户名称=工行", "币种=人民币"}, 1, "开户银行不能为空!"},
        {{"record", "add", "仓库", "颜色=红"}, 1, "仓库没有“颜色”这一列"},
        {{"record", "add", "仓库", "仓库名称"}, 2, "不是 列=值 的形式"},
        {{"record", "list", "无此表"}, 2, "没有“无此表”这张表"},
        {{"record", "set", "货品", "B99", "颜色=红"}, 1, "货品资料中没有“B99”"},
        {{"record", "set", "往来单位", "同名", "电话=1"}, 1, "不能确定是哪一条"},
        {{"record", "delete", "货品类别", "五金"}, 1, "记录已被引用,不能被删除!"},
        {{"record", "delete", "往来单位", "零售客户"}, 1, "系统保留帐户,不能被删除!"},
        {{"record", "set", "往来单位", "零售客户", "电话=1"}, 1, "系统保留帐户,不能被修改!"},
        {{"balance", "set", "partner", "T1"}, 2, "--receivable 或 --payable"},
        {{"balance", "set", "account", "人民币", "1"}, 1, "帐户中没有“人民币”"},
        {{"--as", "小王", "record", "add", "仓库", "仓库名称=分仓"}, 1, "无此项目操作权限！"},
        {{"--as", "小王", "record", "list", "货品"}, 1, "无此项目操作权限！"},
        {{"--as", "小王", "balance", "set", "partner", "T1", "--payable", "1"}, 1, "无此项目操作权限！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Only the --as cases log in as 小王 with his password; the rest run with an empty password.
        qputenv("LANYI_PASSWORD", c.args.first() == "--as" ? "wang" : "");
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.text().toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    // Nothing of it was written.
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 仓库表").toInt(), 0);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 货品表").toInt(), 1);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 货品类别表").toInt(), 1);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 往来单位表 WHERE 电话 <> ''").toInt(), 0);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 当前应收应付表 WHERE 应收款 <> 0 OR 应付款 <> 0").toInt(), 0);
    // The code names the one record a shared name cannot.
    qputenv("LANYI_PASSWORD", "");
    // The code T2 picks the one record that the shared name 同名 could not.
    ok({"record", "set", "往来单位", "T2", "电话=1"});
    EXPECT_EQ(bdb->scalar("SELECT 单位代码 FROM 往来单位表 WHERE 电话 = '1'").toString(), "T2");
}

TEST_P(RecordsCli, OpeningBalancesBeforeGoLiveOnly) {
    ok({"record", "add", "帐户", "帐户名称=现金", "帐户类型=现金", "币种=人民币"});
    ok({"record", "add", "往来单位", "单位名称=客户甲"});
    // 100.456 is stored rounded to 100.46, as checked below.
    ok({"balance", "set", "account", "现金", "100.456"});
    ok({"balance", "set", "partner", "客户甲", "--receivable", "30", "--payable", "4"});
    // Only the payable given: the receivable stays.
    ok({"balance", "set", "partner", "客户甲", "--payable", "5"});
    EXPECT_EQ(bdb->scalar("SELECT 金额 FROM 当前帐户表").toDouble(), 100.46);
    // 单位ID <> 0 skips the reserved retail customer, whose balance row has 单位ID 0.
    const auto row = bdb->row("SELECT 应收款, 应付款 FROM 当前应收应付表 WHERE 单位ID <> 0");
    ASSERT_TRUE(row);
    EXPECT_EQ(fieldDouble(*row, "应收款"), 30);
    EXPECT_EQ(fieldDouble(*row, "应付款"), 5);
    // Two partner balance commands ran, so two rows; the single account command gives one.
    EXPECT_EQ(logged("修改应收应付余额", "修改并保存记录"), 2);
    EXPECT_EQ(logged("修改帐户余额", "修改并保存记录"), 1);
    // A balance that holds money keeps its owner.
    EXPECT_EQ(run({"record", "delete", "帐户", "现金"}).code, 1);

    // The reserved retail customer's opening balance is typed like any other's.
    EXPECT_EQ(run({"balance", "set", "partner", "零售客户", "--receivable", "12"}).code, 0);
    EXPECT_EQ(bdb->scalar("SELECT 应收款 FROM 当前应收应付表 WHERE 单位ID = 0").toDouble(), 12);
    // A comma in the amount is refused with the window's message.
    const CliRun bad = run({"balance", "set", "account", "现金", "1,5"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("金额输入不合法!请重新输入")) << bad.err.toStdString();

    // After go-live both kinds of balance are read-only, and the stored account amount stays
    // 100.46.
    ok({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"});
    for (const QStringList& args :
         {QStringList{"balance", "set", "account", "现金", "1"},
          QStringList{"balance", "set", "partner", "客户甲", "--receivable", "1"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("期初设置已经完成，余额只能查看！")) << r.err.toStdString();
    }
    EXPECT_EQ(bdb->scalar("SELECT 金额 FROM 当前帐户表").toDouble(), 100.46);
}

}  // namespace

// Instantiates RecordsCli's parameterized tests; without an instantiation gtest runs none of its
// TEST_P cases.
LANYI_INSTANTIATE_ENGINES(RecordsCli);
