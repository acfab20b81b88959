// The year-end carry-forward on both engines: what the new account set
// holds, what it leaves behind, the refusals, and that a failure at any step
// leaves nothing made or registered.

#include <QTextStream>

#include "app/accountsets.h"
#include "app/cli.h"
#include "data/faultpoint.h"
#include "data/schemaupgrade.h"
#include "data/session.h"
#include "period/golive.h"
#include "period/monthend.h"
#include "period/yearend.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

QString tableText(Database& db, const QString& table, const QString& columns = QStringLiteral("*")) {
    QString out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(columns, table))) {
        QStringList v;
        for (int i = 0; i < r.count(); ++i) v << r.value(i).toString();
        out += v.join('|') + '\n';
    }
    return out;
}

class YearEndTest : public BooksTest {
protected:
    // The current books are registered as set '001' and as the default, which gives the refusals a
    // code that is taken and the registration test a default to leave alone.
    void SetUp() override {
        BooksTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        catalog = server->admin().openCheckedCatalog();
        catalog->exec(
            "INSERT INTO 岚驿帐套表 (帐套编号, 帐套名称, 数据库名称, 帐套类型, 默认帐套) VALUES "
            "('001', '岚驿2026', ?, '进销存', 1)",
            {database});
    }
    void TearDown() override {
        // The fault hook is cleared here as well, so a hook that throws cannot reach the next
        // test.
        setFaultHook({});
        catalog.reset();
        BooksTest::TearDown();
    }
    // A fresh YearEnd is built for each call from the test's session, admin connection and
    // catalog.
    Outcome carry(const QString& code, const QString& name, const QString& target, const Progress& p = {}) {
        return YearEnd(dm->session(), server->admin(), *catalog, newAccountSetCheck())
            .CarryForward(code, name, target, p);
    }
    int count(const QString& sql, const QVariantList& binds = {}) { return db().scalar(sql, binds).toInt(); }
    // Counts the year-end entries in the old set's log.
    int logged() { return count("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '年终结转帐套'"); }

    std::unique_ptr<Database> catalog;
};

// A year of books: master data of every kind, users and rights, a template,
// money balances, and a current stock with a positive, a zero and a negative quantity.
TEST_P(YearEndTest, TheNewSetHoldsTheMasterDataAndTheStockAsItsOpening) {
    const int w = warehouse("总仓"), a = product("A01"), z = product("Z01"), n = product("N01");
    const int supplier = partner("供应商"), cash = account("现金");
    db().exec("INSERT INTO 角色表 (角色代码, 角色名称, 排序) VALUES ('02', '库管', 2)");
    // The role just inserted has the largest ID.
    const int role = db().scalar("SELECT MAX(ID) FROM 角色表").toInt();
    db().exec("INSERT INTO 用户表 (用户名, 密码, 角色ID, 排序) VALUES ('小王', 'x', ?, 2)", {role});
    db().exec("INSERT INTO 权限表 (角色ID, 模块名称, 有权限, 类别) VALUES (?, '入库单', 1, '库房管理')",
              {role});
    for (const char* t : {"结算方式表", "项目表", "常用摘要表", "支票用途表"}) {
        const QSqlRecord cols =
            db().exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QString::fromUtf8(t))).record();
        db().exec(
            QStringLiteral("INSERT INTO %1 (%2) VALUES ('X1')").arg(QString::fromUtf8(t), cols.fieldName(1)));
    }
    db().exec("INSERT INTO 打印表 (类别, 样式名称, 文件, 系统) VALUES ('入库单', '我的样式', ?, 0)",
              {QByteArray("\x00\x01模板", 8)});
    db().exec("INSERT INTO FormInfo (formname, width, height) VALUES ('frmMain', 800, 600)");
    db().exec("UPDATE 企业信息表 SET 公司名称 = '岚驿商贸', 电话 = '123'");
    db().exec("DELETE FROM 部门表 WHERE ID = ?", {department("撤销部")});  // a gap in the IDs
    department("仓储部");
    employee("张三");
    db().exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
    db().exec("INSERT INTO 当前应收应付表 (单位ID, 应收款, 应付款) VALUES (?, 0, 100)", {supplier});
    db().exec("INSERT INTO 当前帐户表 (帐户ID, 金额) VALUES (?, 500)", {cash});
    // Negative stock is allowed, so issuing N01 with none in stock leaves -1.
    setNegativeStock(true);
    goLive({{w, a, 3, 1.1}, {w, z, 2, 2}});
    // Z01 goes from 2 to 0, which gives the opening stock a zero row.
    issue(w, {{z, 2, 2}});
    issue(w, {{n, 1, 3}});
    // Closing June makes July open, and the receipt below is dated in it.
    ASSERT_TRUE(MonthEnd(dm->session()).CloseMonth(2026, 7, QDate(2026, 6, 10)).ok);
    period = 7;
    receive(w, {{a, 4, 1}});  // A01: 7 for 7.30 — cost 1.042857… → 1.04
    // Bank items: the ticked-off pairs stay in the old year, the open ones move on.
    for (const char* t : {"日记帐", "对帐单"}) {
        db().exec(QStringLiteral("INSERT INTO %1 (帐户ID, 日期, 摘要, 借方金额, 已勾对) VALUES "
                                 "(?, '2026-07-02', '已对', 10, 1), (?, '2026-07-03', '未达', 20, 0)")
                      .arg(QString::fromUtf8(t)),
                  {cash, cash});
    }
    const QString oldBooks = ledgerSnapshot();

    QList<int> bar;
    const QString next = server->uniqueName("next");
    const Outcome o = carry(" 002 ", "岚驿2027", next, [&](const QString&, int p) {
        if (p >= 0) bar << p;
    });
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(bar.last(), 100);
    // The bar must end at 100 and never go back.
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));

    auto nu = server->admin().openDatabase(next);
    for (const QString& t : YearEnd::carriedTables()) {
        if (t == QStringLiteral("企业信息表")) continue;
        EXPECT_EQ(tableText(*nu, t), tableText(db(), t)) << t.toStdString();
        // Each carried table has rows in the old set, so the equal texts prove a copy.
        EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 0) << t.toStdString();
    }
    const QString company = "公司名称, 电话, 当前年度, 当前期间, 期初, 盘点";
    // The company's name and phone move on, while year, period, 期初 and 盘点 start at 0.
    EXPECT_EQ(tableText(*nu, "企业信息表", company), QStringLiteral("岚驿商贸|123|0|0|0|0\n"));
    EXPECT_EQ(storedSchemaVersion(*nu), currentSchemaVersion(SchemaKind::Account));
    // The opening stock: the old current stock, its cost worked out, sorted 1…n.
    EXPECT_EQ(
        tableText(*nu, "期初库存表", "仓库ID, 货品ID, 数量, 成本价, 金额, 排序"),
        QStringLiteral("%1|%2|7|1.04|7.3|1\n%1|%3|0|0|0|2\n%1|%4|-1|3|-3|3\n").arg(w).arg(a).arg(z).arg(n));
    for (const QString& t : YearEnd::openItemTables()) {
        // Only the items not yet ticked off (已勾对 = 0) are carried, with their IDs unchanged.
        EXPECT_EQ(tableText(*nu, t), tableText(db(), t + QStringLiteral(" WHERE 已勾对 = 0")))
            << t.toStdString();
        EXPECT_EQ(tableText(*nu, t, "摘要, 借方金额"), QStringLiteral("未达|20\n")) << t.toStdString();
    }
    for (const QString& t : YearEnd::tablesLeftBehind()) {
        // These two are filled in the new set: the opening stock and the schema version.
        if (t == QStringLiteral("期初库存表") || t == QStringLiteral("数据库版本")) continue;
        EXPECT_EQ(nu->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t.toStdString();
    }
    // New rows take IDs after the copied ones.
    const int top = nu->scalar("SELECT MAX(ID) FROM 货品表").toInt();
    // A row inserted in the new set gets an ID above every copied one.
    EXPECT_GT(nu->insert("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('B01', '新货')"), top);
    // Registered, not as the default; logged in the old set, which is unchanged.
    auto row = catalog->row(
        "SELECT 帐套名称, 数据库名称, 帐套类型, 默认帐套 FROM 岚驿帐套表 WHERE 帐套编号 = '002'");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("岚驿2027"));
    EXPECT_EQ(row->value(1).toString(), next);
    EXPECT_EQ(row->value(2).toString(), QStringLiteral("进销存"));
    // The new set is registered with 默认帐套 = 0, so '001' keeps the default.
    EXPECT_EQ(row->value(3).toInt(), 0);
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(ledgerSnapshot(), oldBooks);
    expectConsistent();

    // The new set goes live on its opening stock and is consistent.
    Session s(*nu, TUser{1, QStringLiteral("管理员"), 1});
    ASSERT_TRUE(GoLive(s).complete(2027, 1, QDate(2027, 1, 1)).ok);
    // The negative quantity survives into the current stock of the new year.
    EXPECT_EQ(nu->scalar("SELECT 数量 FROM 当前库存表 WHERE 货品ID = ?", {n}).toDouble(), -1);
    // Every issue the ledger check finds becomes a failure of its own.
    for (const LedgerIssue& i : checkLedger(*nu, postingSources()))
        ADD_FAILURE() << i.rule.toStdString() << ": " << i.detail.toStdString();
}

// Every table of the schema is either carried or deliberately left behind,
// so a table added later cannot be forgotten.
TEST_P(YearEndTest, EveryTableIsCarriedOrLeftBehind) {
    QStringList all;
    for (const QString& t : db().handle().tables(QSql::Tables)) {
        // SQLite's internal tables are skipped; names are lowercased so both engines compare the
        // same way.
        if (!t.startsWith(QStringLiteral("sqlite_"))) all << t.toLower();
    }
    QStringList known;
    for (const QString& t :
         YearEnd::carriedTables() + YearEnd::tablesLeftBehind() + YearEnd::openItemTables())
        known << t.toLower();
    all.sort();
    known.sort();
    // A table missing from every list, or named in two of them, makes the lists differ.
    EXPECT_EQ(all, known);
}

TEST_P(YearEndTest, RefusalsMakeNothing) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive();
    struct Case {
        const char *code, *name, *target, *refusal;
    } cases[] = {
        {"", "岚驿2027", "nextyear", "帐套编号不能为空！"},
        {"002", " ", "nextyear", "帐套名称不能为空！"},
        {"002", "岚驿2027", "", "数据库名称不能为空！"},
        {"002", "岚驿2027", "2027books", "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"002", "岚驿2027", "x; DROP TABLE 货品表", "数据库名称只能由字母、数字和下划线组成，并以字母开头！"},
        {"001", "岚驿2027", "nextyear", "帐套编号“001”已经存在！"},
    };
    for (const Case& c : cases) {
        const Outcome o =
            carry(QString::fromUtf8(c.code), QString::fromUtf8(c.name), QString::fromUtf8(c.target));
        EXPECT_EQ(o.message, QString::fromUtf8(c.refusal)) << c.target;
        EXPECT_TRUE(o.precondition);
    }
    // The current books' own database name counts as taken.
    EXPECT_EQ(carry("002", "岚驿2027", database).message,
              database + QStringLiteral("已经存在！请重新输入。"));
    const QString next = server->uniqueName("next");
    slip(true, w, {{g, 1, 1}});
    // An unapproved slip refuses the carry before anything is made.
    EXPECT_EQ(carry("002", "岚驿2027", next).message, QStringLiteral("有未审核单据，不能进行年终结存！"));
    // With the slip gone, the next refusal comes from stocktaking alone.
    db().exec("DELETE FROM 入库单");
    db().exec("UPDATE 企业信息表 SET 盘点 = 1");
    EXPECT_EQ(carry("002", "岚驿2027", next).message, QStringLiteral("盘点进行状态中！不能进行年终结存！"));
    // After every refusal, no database exists under the new name, the catalog still holds only
    // '001', and no entry is logged.
    EXPECT_FALSE(server->admin().databaseExists(next));
    EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 岚驿帐套表").toInt(), 1);
    EXPECT_EQ(logged(), 0);
}

// A failure while copying, after the database got its name, or while it is
// registered: the database is gone, nothing is registered or logged, and the
// same name works on the next try.
TEST_P(YearEndTest, AFailureAnywhereLeavesNothingAndTheRetryWorks) {
    const int w = warehouse("总仓"), g = product("A01");
    goLive({{w, g, 2, 1}});
    const QString next = server->uniqueName("next");
    // Each pass throws a DbError at one named step: while copying, after the database is created,
    // and while registering.
    for (const char* step : {"year-end-copied", "create-built", "year-end-registering"}) {
        setFaultHook([&](const QString& s) {
            if (s == QString::fromUtf8(step)) throw DbError(QStringLiteral("连接中断"));
        });
        const Outcome o = carry("002", "岚驿2027", next);
        // The hook is cleared straight after the call, so the checks and the retry run without it.
        setFaultHook({});
        EXPECT_FALSE(o.ok) << step;
        EXPECT_FALSE(o.precondition);
        EXPECT_EQ(o.message, QStringLiteral("年终结存失败！"));
        EXPECT_FALSE(server->admin().databaseExists(next)) << step;
        EXPECT_EQ(catalog->scalar("SELECT COUNT(*) FROM 岚驿帐套表").toInt(), 1) << step;
        EXPECT_EQ(logged(), 0);
    }
    // The same code and database name succeed once nothing from the failures is left.
    ASSERT_TRUE(carry("002", "岚驿2027", next).ok);
    EXPECT_TRUE(server->admin().databaseExists(next));
    EXPECT_EQ(logged(), 1);
}

// Close two months, reverse one, close again, carry the year into a new set
// and log into it: all through lanyi-cli, with the check after each step.
TEST_P(YearEndTest, TheYearThroughTheCommandLine) {
    CliBooks cli(*server);
    ASSERT_TRUE(cli.makeBooks("101"));
    const QString books = cli.books, next = server->uniqueName("books27");
    QString out;
    {
        auto bdb = cli.openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A01', '螺丝')");
        bdb->exec(
            "INSERT INTO 期初库存表 (仓库ID, 货品ID, 数量, 成本价, 金额, 排序) VALUES (1, 1, 5, 2, 10, 1)");
    }
    const QStringList db{"--database", books};
    ASSERT_EQ(
        cli.run(db + QStringList{"go-live", "--year", "2026", "--period", "1", "--date", "2026-01-01"}, &out),
        0)
        << out.toStdString();
    // After 2 and 3 are closed, the reversal goes back to 3 as the open period, and 3 is closed
    // again; the ledger check runs after each step.
    for (const QStringList& step : QList<QStringList>{{"month-end", "--year", "2026", "--period", "2"},
                                                      {"month-end", "--year", "2026", "--period", "3"},
                                                      {"cancel-month-end"},
                                                      {"month-end", "--year", "2026", "--period", "3"}}) {
        ASSERT_EQ(cli.run(db + step, &out), 0) << out.toStdString();
        ASSERT_EQ(cli.run(db + QStringList{"check"}, &out), 0) << out.toStdString();
    }
    // A taken code makes lanyi-cli exit with 1.
    EXPECT_EQ(cli.run(db + QStringList{"year-end", "101", "岚驿2027", next}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("帐套编号“101”已经存在！"))) << out.toStdString();
    ASSERT_EQ(cli.run(db + QStringList{"year-end", "102", "岚驿2027", next}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("年终结存完成！请重新启动系统进入新帐套！")));
    // The new set: logged into, live on its opening stock, consistent.
    const QStringList nu{"--database", next};
    ASSERT_EQ(
        cli.run(nu + QStringList{"go-live", "--year", "2027", "--period", "1", "--date", "2027-01-01"}, &out),
        0)
        << out.toStdString();
    // The new set is checked once it has gone live on its carried opening stock.
    ASSERT_EQ(cli.run(nu + QStringList{"check"}, &out), 0) << out.toStdString();
    ASSERT_EQ(cli.run(nu + QStringList{"stock"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("A01"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("10"))) << out.toStdString();
}

LANYI_INSTANTIATE_ENGINES(YearEndTest);

}  // namespace
