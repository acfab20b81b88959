/*
 * Tests the script runner and the account creation script on each engine. The ScriptRunner tests
 * feed splitScriptBatches, countStatements and runScript small scripts, the last two on SQLite
 * files in temporary folders. The Schema tests run once per engine on a fresh account set from
 * DbTest. They check that every object the script defines can be selected and that the seed rows,
 * unique keys, defaults and views behave as the rest of the system expects. They also cover
 * creating missing catalog tables and loading layout and print seed files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "data/bookstate.h"
#include "data/script.h"
#include "data/seed.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Every table and view the creation script defines.
QStringList definedObjects() {
    QStringList out;
    // Takes the first token after CREATE TABLE or CREATE VIEW, and only the first match per batch,
    // which relies on each batch holding one statement.
    static const QRegularExpression re(QStringLiteral(R"(CREATE\s+(?:TABLE|VIEW)\s+(\S+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    for (const ScriptBatch& b : splitScriptBatches(loadScript(":/schema/account.sql"))) {
        const auto m = re.match(b.sql);
        if (m.hasMatch()) out << m.captured(1);
    }
    return out;
}

}  // namespace

TEST(ScriptRunner, SplitsAtGoLinesAndKeepsLineBreaks) {
    const QString script =
        "-- heading comment only\n"
        "CREATE TABLE a (x INTEGER) -- trailing comment\n"
        "GO\n"
        "\n"
        "  go  \n"
        "INSERT INTO a VALUES (1)\r\n"
        "Go\r\n"
        "SELECT 'GO' FROM a\n";
    const QList<ScriptBatch> b = splitScriptBatches(script);
    ASSERT_EQ(b.size(), 3);
    // The line break between the comment and CREATE is kept, so the line comment ends at its line.
    // The newline before GO is gone.
    EXPECT_EQ(b[0].sql, "-- heading comment only\nCREATE TABLE a (x INTEGER) -- trailing comment");
    EXPECT_EQ(b[0].firstLine, 1);
    EXPECT_EQ(createdTable(b[0].sql), "a");
    EXPECT_EQ(b[1].sql, "INSERT INTO a VALUES (1)");
    EXPECT_EQ(b[1].firstLine, 6);
    EXPECT_EQ(b[2].sql, "SELECT 'GO' FROM a");
}

// Semicolons inside quotes, doubled quotes and line or block comments are not separators, a
// trailing semicolon opens no second statement, and text that is only a comment counts as zero.
TEST(ScriptRunner, CountsStatementsOutsideStringsAndComments) {
    struct Case {
        const char* sql;
        int count;
    } cases[] = {
        {"SELECT 1", 1},
        {"SELECT 1;", 1},
        {"SELECT ';' -- ; comment\n", 1},
        {"SELECT 1; SELECT 2", 2},
        {"/* ; */ SELECT 'it''s;'", 1},
        {"-- only a comment", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(countStatements(QString::fromUtf8(c.sql)), c.count) << c.sql;
}

TEST(ScriptRunner, ACommentDoesNotSwallowTheRestOfItsBatch) {
    QTemporaryDir dir;
    ConnectionParams cp;
    cp.database = dir.filePath("x.db");
    Database db(cp);
    // If the runner joined lines, the comment after column a would swallow column b; the insert
    // and read of b below prove b exists.
    runScript(db, "CREATE TABLE t (\n  a INTEGER, -- first column\n  b INTEGER\n)\nGO\n");
    db.exec("INSERT INTO t (a, b) VALUES (1, 2)");
    EXPECT_EQ(db.scalar("SELECT b FROM t").toInt(), 2);
}

TEST(ScriptRunner, RefusesTwoStatementsInOneBatchAndNamesTheLine) {
    QTemporaryDir dir;
    ConnectionParams cp;
    cp.database = dir.filePath("x.db");
    Database db(cp);
    try {
        runScript(db,
                  "CREATE TABLE t (a INTEGER)\nGO\nINSERT INTO t VALUES (1); INSERT INTO t VALUES (2)\nGO\n");
        FAIL() << "expected a refusal";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("第 3 行")) << e.message().toStdString();
    }
}

// db() and server come from DbTest, and the tests below run once for each engine that the
// instantiation at the end supplies.
class Schema : public DbTest {};

TEST_P(Schema, EveryTableAndViewExistsAndCanBeSelected) {
    const QStringList objects = definedObjects();
    // The lower bound keeps the loops below from passing if the pattern found nothing in the
    // script.
    ASSERT_GT(objects.size(), 80);
    for (const QString& o : objects) {
        EXPECT_NO_THROW(db().rows("SELECT * FROM " + o + " LIMIT 1")) << o.toStdString();
    }
    for (const char* name : {"企业信息表",     "参数表",
                             "帐套信息表",     "系统日志",
                             "用户表",         "角色表",
                             "权限表",         "打印表",
                             "FormInfo",       "表格宽度",
                             "表格显示",       "部门表",
                             "员工表",         "仓库表",
                             "货品类别表",     "出入库类型表",
                             "收支类型表",     "币种表",
                             "结算方式表",     "项目表",
                             "常用摘要表",     "支票用途表",
                             "货品表",         "往来单位表",
                             "帐户表",         "当前库存表",
                             "库存汇总表",     "库存明细表",
                             "期初库存表",     "当前帐户表",
                             "当前应收应付表", "帐户收支明细表",
                             "日记帐",         "对帐单",
                             "POS单",          "POS单子表",
                             "view员工表",     "view货品表",
                             "view帐户表",     "view用户表",
                             "view参数表",     "view当前库存表",
                             "view当前帐户表", "view当前应收应付表",
                             "view期初库存表", "view库存汇总表",
                             "view库存明细表", "view物资超储表",
                             "view物资短缺表", "view帐户收支明细表",
                             "view日记帐",     "view对帐单",
                             "viewPOS单",      "viewPOS单子表"}) {
        EXPECT_TRUE(objects.contains(QString::fromUtf8(name))) << name;
    }
    // Each approvable bill has its table and a view of it, and all but 付款单 and 收款单 also have a
    // detail 子表 with its view.
    for (const QString& bill : approvableBillTables()) {
        EXPECT_TRUE(objects.contains(bill));
        EXPECT_TRUE(objects.contains("view" + bill));
        if (bill != "付款单" && bill != "收款单") {
            EXPECT_TRUE(objects.contains(bill + "子表"));
            EXPECT_TRUE(objects.contains("view" + bill + "子表"));
        }
    }
}

// Each seeded table is counted as well as read, so an extra seed row fails even when the first row
// matches.
TEST_P(Schema, NewAccountSetHoldsExactlyTheSeedRows) {
    auto count = [&](const char* t) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt();
    };
    auto partner = db().row("SELECT ID, 单位代码, 单位名称, 客户 FROM 往来单位表");
    ASSERT_TRUE(partner);
    EXPECT_EQ(count("往来单位表"), 1);
    // The retail customer takes ID 0 rather than an automatic value.
    EXPECT_EQ(partner->value(0).toInt(), 0);
    EXPECT_EQ(partner->value(1).toString(), "0000");
    EXPECT_EQ(partner->value(2).toString(), "零售客户");
    EXPECT_EQ(partner->value(3).toInt(), 1);

    auto company = db().row("SELECT * FROM 企业信息表");
    EXPECT_EQ(count("企业信息表"), 1);
    EXPECT_EQ(fieldText(*company, "公司名称"), "岚驿公司");
    for (const char* f : {"当前年度", "当前期间", "期初", "盘点"}) EXPECT_EQ(fieldInt(*company, f), 0) << f;
    EXPECT_TRUE(company->value("电话").isNull());

    auto params = db().row("SELECT 允许负库存, 小数点位数, 允许修改出库价 FROM 参数表");
    EXPECT_EQ(count("参数表"), 1);
    EXPECT_EQ(params->value(0).toInt(), 1);
    EXPECT_EQ(params->value(1).toInt(), 2);
    EXPECT_EQ(params->value(2).toInt(), 1);

    auto role = db().row("SELECT ID, 角色代码, 角色名称 FROM 角色表");
    EXPECT_EQ(count("角色表"), 1);
    EXPECT_EQ(role->value(0).toInt(), 1);
    EXPECT_EQ(role->value(2).toString(), "系统管理员");

    auto user = db().row("SELECT ID, 用户名, 密码, 角色ID FROM 用户表");
    EXPECT_EQ(count("用户表"), 1);
    EXPECT_EQ(user->value(1).toString(), "管理员");
    EXPECT_EQ(user->value(3).toInt(), 1);
    // The password is stored as a hash, never as typed (here: empty).
    EXPECT_TRUE(user->value(2).toString().startsWith("$argon2id$"));

    QStringList io;
    // Sorting on 排序 makes the joined list comparable in a fixed order on every engine.
    for (const QSqlRecord& r : db().rows("SELECT 出入库类型, 出入库, 排序 FROM 出入库类型表 ORDER BY 排序"))
        io << QStringLiteral("%1/%2/%3")
                  .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString());
    EXPECT_EQ(io, QStringList({"采购入库/入库/1", "销售退货/入库/2", "完工入库/入库/3", "采购退货/出库/4",
                               "销售出货/出库/5", "领料出库/出库/6"}));
    QStringList sz;
    for (const QSqlRecord& r : db().rows("SELECT 收支类型, 收支 FROM 收支类型表 ORDER BY 排序"))
        sz << r.value(0).toString() + "/" + r.value(1).toString();
    EXPECT_EQ(sz, QStringList({"交房租/支出", "支付工资/支出", "交电话费/支出", "交水电费/支出",
                               "付货款/支出", "收货款/收入", "股票收益/收入"}));

    auto currency = db().row("SELECT ID, 货币代码, 货币名称, 货币符号, 货币汇率 FROM 币种表");
    EXPECT_EQ(count("币种表"), 1);
    EXPECT_EQ(currency->value(0).toInt(), 1);
    EXPECT_EQ(currency->value(3).toString(), "￥");
    auto account = db().row("SELECT 帐户代码, 帐户名称, 帐户类型, 币种ID FROM 帐户表");
    EXPECT_EQ(count("帐户表"), 1);
    EXPECT_EQ(account->value(1).toString(), "现金帐户");
    EXPECT_EQ(account->value(3).toInt(), 1);

    for (const char* empty :
         {"部门表", "员工表", "仓库表", "货品表", "当前库存表", "库存明细表", "系统日志", "权限表"})
        EXPECT_EQ(count(empty), 0) << empty;
}

TEST_P(Schema, UniqueKeysHoldWhereTheSystemReliesOnThem) {
    struct Case {
        const char* first;
        const char* second;
    } cases[] = {
        {"INSERT INTO 入库单 (单号) VALUES ('YK1')", "INSERT INTO 入库单 (单号) VALUES ('YK1')"},
        {"INSERT INTO 当前库存表 (仓库ID, 货品ID) VALUES (1, 1)",
         "INSERT INTO 当前库存表 (仓库ID, 货品ID) VALUES (1, 1)"},
        {"INSERT INTO 库存汇总表 (年度, 期间, 仓库ID, 货品ID) VALUES (2026, 1, 1, 1)",
         "INSERT INTO 库存汇总表 (年度, 期间, 仓库ID, 货品ID) VALUES (2026, 1, 1, 1)"},
        {"INSERT INTO 当前应收应付表 (单位ID) VALUES (5)", "INSERT INTO 当前应收应付表 (单位ID) VALUES (5)"},
        {"INSERT INTO 当前帐户表 (帐户ID) VALUES (5)", "INSERT INTO 当前帐户表 (帐户ID) VALUES (5)"},
        {"INSERT INTO 用户表 (用户名) VALUES ('张三')", "INSERT INTO 用户表 (用户名) VALUES ('张三')"},
    };
    // Each case inserts the same key twice; the first insert must succeed and the second must
    // raise a DbError that isUniqueViolation recognises. Rows from earlier cases stay behind, but
    // no two cases share a table and key.
    for (const Case& c : cases) {
        db().exec(QString::fromUtf8(c.first));
        try {
            db().exec(QString::fromUtf8(c.second));
            ADD_FAILURE() << "duplicate accepted: " << c.second;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isUniqueViolation()) << e.message().toStdString();
        }
    }
}

TEST_P(Schema, FlagsAndLedgerFiguresDefaultToZeroAndIOFlagIsRequired) {
    db().exec("INSERT INTO 销售出货单 (单号) VALUES ('XC1')");
    auto h = db().row("SELECT 审核, 总金额, 往来单位ID FROM 销售出货单");
    EXPECT_EQ(h->value(0).toInt(), 0);
    EXPECT_EQ(h->value(1).toDouble(), 0.0);
    db().exec("INSERT INTO 库存明细表 (IOFlag, 单号) VALUES (1, 'XC1')");
    EXPECT_EQ(db().scalar("SELECT SUM(入库金额) + SUM(结存数量) FROM 库存明细表").toDouble(), 0.0);
    // 单号 alone is enough for a bill header, but a 库存明细表 row without IOFlag is refused.
    EXPECT_THROW(db().exec("INSERT INTO 库存明细表 (单号) VALUES ('XC2')"), DbError);
}

TEST_P(Schema, ViewsKeepRowsWhoseReferencesAreMissing) {
    // Warehouse 99, partner 77 and goods 42 exist in no master table, yet each view must still
    // return its row.
    db().exec("INSERT INTO 入库单 (单号, 仓库ID, 往来单位ID, 部门ID, 操作员ID) VALUES ('YK1', 99, 77, 0, 0)");
    db().exec("INSERT INTO 入库单子表 (单号, 货品ID, 数量) VALUES ('YK1', 42, 3)");
    db().exec("INSERT INTO 库存明细表 (IOFlag, 单号, 货品ID, 仓库ID) VALUES (1, 'YK1', 42, 99)");
    EXPECT_EQ(db().rows("SELECT * FROM view入库单").size(), 1);
    EXPECT_EQ(db().rows("SELECT * FROM view入库单子表").size(), 1);
    auto m = db().row("SELECT 仓库, 货品名称 FROM view库存明细表");
    ASSERT_TRUE(m);
    // The looked-up warehouse name comes back NULL rather than the row disappearing.
    EXPECT_TRUE(m->value(0).isNull());
}

TEST_P(Schema, CatalogCheckCreatesEveryMissingTable) {
    auto catalog = server->admin().openCatalog();
    const QStringList created = server->admin().ensureCatalog(*catalog);
    // On a new catalog ensureCatalog returns the names of the tables it created, in this order.
    EXPECT_EQ(created, QStringList({"岚驿帐套表", "数据备份表", "FormInfo", "表格宽度", "表格显示", "数据库版本"}));
    // After one table is dropped, only that table is reported missing and re-created, and
    // afterwards nothing is missing.
    catalog->exec("DROP TABLE 数据备份表");
    EXPECT_EQ(server->admin().missingCatalogTables(*catalog), QStringList({"数据备份表"}));
    EXPECT_EQ(server->admin().ensureCatalog(*catalog), QStringList({"数据备份表"}));
    EXPECT_TRUE(server->admin().missingCatalogTables(*catalog).isEmpty());
    // The reserved column names of the placement table work through the dialect helper.
    catalog->exec(QStringLiteral("INSERT INTO FormInfo (formname, %1, %2) VALUES (?, ?, ?)")
                      .arg(catalog->quoteName("left"), catalog->quoteName("top")),
                  {"frmListDepart", 10, 20});
    // The column names left and top are written through quoteName both in the insert and in the
    // read.
    EXPECT_EQ(catalog->scalar("SELECT " + catalog->quoteName("top") + " FROM FormInfo").toInt(), 20);
}

TEST_P(Schema, LayoutSeedFilesAreLoaded) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("layout");
    QDir(dir.path()).mkpath("print");
    // Seed files sit in layout and print subfolders of the given folder, named after their table.
    QFile l(dir.filePath("layout/部门表.json"));
    ASSERT_TRUE(l.open(QIODevice::WriteOnly));
    l.write(R"({"widths":[{"名称":"部门表","列数":2,"列宽":"80,120"}],
               "columns":[{"表名":"部门表","字段":"部门代码","显示名称":"代码","显示":1},
                          {"表名":"部门表","字段":"ID","显示名称":"ID","显示":0}]})");
    l.close();
    QFile p(dir.filePath("print/部门表.json"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(R"([{"类别":"部门表","样式名称":"系统样式","系统":1,"文件":{"page":{"paper":"A4"}}}])");
    p.close();
    // These tables are emptied first, so the counts and the single-row reads below reflect only
    // the two files written here.
    db().exec("DELETE FROM 表格显示");
    db().exec("DELETE FROM 表格宽度");
    db().exec("DELETE FROM 打印表");
    const LayoutSeedCounts c = loadLayoutSeeds(db(), dir.path());
    EXPECT_EQ(c.widths, 1);
    EXPECT_EQ(c.columns, 2);
    EXPECT_EQ(c.templates, 1);
    EXPECT_EQ(db().scalar("SELECT 显示 FROM 表格显示 WHERE 字段 = 'ID'").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT 列宽 FROM 表格宽度").toString(), "80,120");
    // The nested 文件 object is stored whole, so the stored text still carries the paper size A4.
    const QByteArray file = db().scalar("SELECT 文件 FROM 打印表").toByteArray();
    EXPECT_TRUE(file.contains("A4")) << file.toStdString();
}

// Instantiates the parametrized Schema tests; every TEST_P above runs only through this line.
LANYI_INSTANTIATE_ENGINES(Schema);
