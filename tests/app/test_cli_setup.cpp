// lanyi-cli for the opening stock entries, the system initialisation and the
// bank reconciliation: what the windows' logic reads back after each command,
// and the refusals of the windows.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "app/cli.h"
#include "app/gfx_clipdf.h"
#include "data/database.h"
#include "masterdata/bankcheck.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Fixture for the setup commands: it opens the books through cli, keeps the handle in bdb for
// seeding and reading back, and adds one warehouse and two products so the names used on the
// command lines resolve.
class SetupCli : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        // A fatal failure or skip in the base SetUp leaves no books to open, so seeding stops
        // there.
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
        // The expected "1/1" in the first test is 总仓's ID and A01's ID, so the warehouse and A01
        // are inserted first.
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A01', '螺丝')");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A02', '螺母')");
    }
    struct Case {
        QStringList args;
        int code;
        const char* says;  // a part of what it prints
    };
    // Each case runs through cli->onBooks and must match both the exit code and a fragment of the
    // printed text. EXPECT rather than ASSERT lets every case run and report its arguments and
    // output even after one fails.
    void runCases(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            QString out;
            EXPECT_EQ(cli->onBooks(c.args, &out), c.code)
                << c.args.join(' ').toStdString() << ": " << out.toStdString();
            EXPECT_TRUE(out.contains(QString::fromUtf8(c.says)))
                << c.args.join(' ').toStdString() << ": " << out.toStdString();
        }
    }
    // Renders 期初库存表 in 排序 order as "warehouseID/productID quantity cost amount", with rows joined
    // by ';' and an empty string for an empty table. arg(double) prints 3 as "3" and 7.5 as "7.5".
    QString opening() {
        QStringList rows;
        for (const QSqlRecord& r :
             bdb->rows("SELECT 仓库ID, 货品ID, 数量, 成本价, 金额 FROM 期初库存表 ORDER BY 排序")) {
            rows << QStringLiteral("%1/%2 %3 %4 %5")
                        .arg(r.value(0).toInt())
                        .arg(r.value(1).toInt())
                        .arg(r.value(2).toDouble())
                        .arg(r.value(3).toDouble())
                        .arg(r.value(4).toDouble());
        }
        return rows.join(';');
    }
    // Counts 系统日志 rows for one module and operation pair. Both values are bound as parameters.
    int logged(const char* module, const char* operation) {
        return bdb
            ->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 模块 = ? AND 操作 = ?",
                     {QString::fromUtf8(module), QString::fromUtf8(operation)})
            .toInt();
    }
    std::unique_ptr<Database> bdb;
};

TEST_P(SetupCli, OpeningEntriesAreSetListedAndDeletedUntilGoLive) {
    // Traced: A01 is first set to 4 at 2.5, then changed to 3 at 2.5, and the amount it is given
    // is 3×2.5=7.5. A02 gets an explicit amount of 3.5. The "--" makes "-1" an argument rather
    // than an option. Text that fails to parse as a number ("x", or "1e400", which overflows)
    // exits with 2. A value that parses but is refused ("nan", "inf", a negative) exits with 1.
    runCases({
        {{"opening", "set", "总仓", "A01", "4", "2.5"}, 0, "已新增"},
        {{"opening", "set", "总仓", "A02", "2", "1.5", "3.5"}, 0, "已新增"},
        // The same pair again changes it.
        {{"opening", "set", "总仓", "A01", "3", "2.5"}, 0, "已修改"},
        {{"opening", "set", "无名仓", "A01", "1", "1"}, 1, "无此仓库请检查输入！"},
        {{"opening", "set", "总仓", "A0", "1", "1"}, 1, "无此商品编号！"},
        {{"opening", "set", "--", "总仓", "A01", "-1", "1"}, 1, "数量、成本价和金额不能为负数！"},
        {{"opening", "set", "总仓", "A01", "nan", "1"}, 1, "数量超出范围"},
        {{"opening", "set", "总仓", "A01", "1", "1e400"}, 2, "应为数字"},
        {{"opening", "set", "总仓", "A01", "1", "inf"}, 1, "成本价超出范围"},
        {{"opening", "set", "总仓", "A01", "x", "1"}, 2, "应为数字"},
        {{"opening", "set", "总仓", "A01"}, 2, "用法"},
        {{"opening", "delete", "总仓", "A02"}, 0, "已删除"},
        {{"opening", "delete", "总仓", "A02"}, 1, "该仓库中没有此商品的期初库存！"},
    });
    // What the 期初库存 window shows, and the dialog's log entries.
    EXPECT_EQ(opening(), QStringLiteral("1/1 3 2.5 7.5"));
    // Two adds, one change and one delete are logged, and the refused lines add no entry.
    EXPECT_EQ(logged("新增期初库存", "新增并保存记录"), 2);
    EXPECT_EQ(logged("修改期初库存", "修改并保存记录"), 1);
    EXPECT_EQ(logged("期初库存", "删除记录"), 1);
    QString out;
    // The JSON list names the product by its code and carries the computed amount.
    ASSERT_EQ(cli->onBooks({"opening", "list", "--json"}, &out), 0) << out.toStdString();
    const QJsonArray listed = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject().value("product").toString(), QStringLiteral("A01"));
    EXPECT_EQ(listed[0].toObject().value("amount").toDouble(), 7.5);

    // After go-live, every set and delete of an opening entry is refused, whether the pair is new
    // or existing.
    ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
        << out.toStdString();
    runCases({
        {{"opening", "set", "总仓", "A02", "1", "1"}, 1, "期初设置已经完成！"},
        {{"opening", "set", "总仓", "A01", "9", "1"}, 1, "期初设置已经完成！"},
        {{"opening", "delete", "总仓", "A01"}, 1, "期初设置已经完成！"},
    });
    // The unchanged table shows that the refused commands wrote nothing.
    EXPECT_EQ(opening(), QStringLiteral("1/1 3 2.5 7.5"));
}

// A user without the right is refused every command; the administrator's
// initialisation needs --yes and empties the books.
TEST_P(SetupCli, RightsAndTheConfirmationOfTheInitialisation) {
    QString out;
    // No right is granted to 出纳 here, so its user is refused below.
    ASSERT_EQ(cli->onBooks({"role", "add", "出纳", "04"}, &out), 0) << out.toStdString();
    // user add takes the new user's password from LANYI_NEW_PASSWORD. LANYI_PASSWORD is then the
    // password --as logs in with.
    qputenv("LANYI_NEW_PASSWORD", "na");
    ASSERT_EQ(cli->onBooks({"user", "add", "小王", "出纳"}, &out), 0) << out.toStdString();
    qunsetenv("LANYI_NEW_PASSWORD");
    qputenv("LANYI_PASSWORD", "na");
    runCases({
        {{"--as", "小王", "opening", "list"}, 1, "无此项目操作权限！"},
        {{"--as", "小王", "opening", "set", "总仓", "A01", "1", "1"}, 1, "无此项目操作权限！"},
        {{"--as", "小王", "system-init", "--yes"}, 1, "无此项目操作权限！"},
        {{"--as", "小王", "bank", "accounts"}, 1, "无此项目操作权限！"},
    });
    qunsetenv("LANYI_PASSWORD");
    // The refused set left the opening table empty.
    EXPECT_EQ(opening(), QString());
    // Without --as this runs as the administrator and adds an entry for the initialisation to
    // remove.
    ASSERT_EQ(cli->onBooks({"opening", "set", "总仓", "A01", "1", "1"}, &out), 0) << out.toStdString();
    runCases({
        {{"system-init"}, 1, "--yes"},
        {{"system-init", "--yes"}, 0, "系统初始化已完成！系统已回滚到初始状态"},
    });
    // A sum of zero means the seeded products and the opening entry are both gone.
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 货品表").toInt() +
                  bdb->scalar("SELECT COUNT(*) FROM 期初库存表").toInt(),
              0);
    EXPECT_EQ(logged("系统", "初始化"), 1);
}

TEST_P(SetupCli, BankLinesAreTickedOffAndBack) {
    // Two bank accounts and one cash account. Only the 银行 type is listed by "bank accounts" and
    // accepted by reconcile.
    const int bank = int(bdb->insert("INSERT INTO 帐户表 (帐户名称, 帐户类型) VALUES ('工行', '银行')"));
    const int other = int(bdb->insert("INSERT INTO 帐户表 (帐户名称, 帐户类型) VALUES ('农行', '银行')"));
    bdb->insert("INSERT INTO 帐户表 (帐户名称, 帐户类型) VALUES ('现金', '现金')");
    // Inserts a line into 日记帐 or 对帐单 and returns its new ID as text, ready for the --journal and
    // --statement lists.
    const auto line = [&](const char* table, int account, double debit, double credit) {
        return QString::number(bdb->insert(QStringLiteral("INSERT INTO %1 (帐户ID, 日期, 摘要, 借方金额, "
                                                          "贷方金额) VALUES (?, '2026-06-03', '货款', ?, ?)")
                                               .arg(QString::fromUtf8(table)),
                                           {account, debit, credit}));
    };
    // Worked sums: j1+j2 gives 100−30=70. Against s2 (5) they are refused as unequal. Against s1
    // (70) they tick. foreign also totals 70 but belongs to 农行.
    const QString j1 = line("日记帐", bank, 100, 0), j2 = line("日记帐", bank, 0, 30);
    const QString s1 = line("对帐单", bank, 70, 0), s2 = line("对帐单", bank, 5, 0);
    const QString foreign = line("对帐单", other, 70, 0);
    QString out;
    ASSERT_EQ(cli->onBooks({"bank", "accounts"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("工行")) && out.contains(QStringLiteral("农行")));
    EXPECT_FALSE(out.contains(QStringLiteral("现金"))) << out.toStdString();
    // Only the second-to-last case ticks. The last case repeats it and is refused because those
    // lines are already ticked.
    runCases({
        {{"bank", "reconcile", "工行", "--journal", j1 + "," + j2, "--statement", s2},
         1,
         "所选日记帐与对帐单的金额不相等，不能勾对！"},
        {{"bank", "reconcile", "工行", "--journal", j1 + "," + j2},
         1,
         "请同时选择要勾对的日记帐和对帐单记录！"},
        // A line of another account is not this account's to tick.
        {{"bank", "reconcile", "工行", "--journal", j1 + "," + j2, "--statement", foreign},
         1,
         "不属于该帐户"},
        {{"bank", "reconcile", "现金", "--journal", j1, "--statement", s1}, 1, "无此银行帐户！"},
        {{"bank", "reconcile", "工行", "--journal", j1 + "," + j2, "--statement", s1}, 0, "勾对"},
        {{"bank", "reconcile", "工行", "--journal", j1 + "," + j2, "--statement", s1},
         1,
         "所选记录中有已经勾对的记录，不能重复勾对！"},
    });
    // The window's logic reads the ticks back: only s2 is open.
    BankReconciliation logic(*bdb);
    EXPECT_TRUE(logic.journal(bank, true).isEmpty());
    ASSERT_EQ(logic.statement(bank, true).size(), 1);
    // IDs are compared as text because line returns them as strings.
    EXPECT_EQ(QString::number(logic.statement(bank, true).first().id), s2);
    ASSERT_EQ(cli->onBooks({"bank", "lines", "工行", "--open", "--json"}, &out), 0) << out.toStdString();
    const QJsonObject open = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_TRUE(open.value("journal").toArray().isEmpty());
    ASSERT_EQ(open.value("statement").toArray().size(), 1);
    EXPECT_EQ(open.value("statement").toArray()[0].toObject().value("debit").toDouble(), 5);

    // Undoing j2 alone reopens only j2, so the open journal holds just its 30 credit and j1 stays
    // ticked.
    ASSERT_EQ(cli->onBooks({"bank", "undo", "工行", "--journal", j2}, &out), 0) << out.toStdString();
    ASSERT_EQ(logic.journal(bank, true).size(), 1);
    EXPECT_EQ(logic.journal(bank, true).first().credit, 30);
    // One 勾对 entry comes from the single successful reconcile, and one 取消勾对 entry from the undo.
    EXPECT_EQ(logged("银行对帐", "勾对"), 1);
    EXPECT_EQ(logged("银行对帐", "取消勾对"), 1);
}

// A document prints as its window's 打印 prints it: through its type's print
// style, with its header and lines.
TEST_P(SetupCli, ADocumentPrintsToAPdfThroughItsPrintStyle) {
    QString out;
    ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
        << out.toStdString();
    // One 入库单 for product A02, quantity 2, amount 5.
    const QByteArray json = R"([{"type": "入库单", "date": "2026-06-15", "warehouse": "总仓", "iotype": "其他",
        "lines": [{"product": "A02", "quantity": 2, "amount": 5}]}])";
    ASSERT_EQ(cli->onBooks({"bill", "import", cli->write("b.json", json)}, &out), 0) << out.toStdString();
    // The import prints each new bill number on its own line. The filter keeps lines of YK
    // followed by digits only.
    const QStringList numbers = out.split('\n').filter(QRegularExpression("^YK\\d+$"));
    ASSERT_EQ(numbers.size(), 1) << out.toStdString();
    installCliPdfOutput();
    const QString pdf = cli->filePath("bill.pdf");
    // Without --pdf the command is refused with its usage, and an unknown number is refused as
    // missing.
    runCases({
        {{"bill", "print", numbers[0]}, 1, "用法：bill print NO --pdf FILE"},
        {{"bill", "print", "YK209901010001", "--pdf", pdf}, 1, "单据不存在！"},
        {{"bill", "print", numbers[0], "--pdf", pdf}, 0, "bill.pdf"},
    });
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF-".
    EXPECT_TRUE(f.read(5) == "%PDF-");
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    // pdftotext is optional: if it is missing, fails or runs past 30 s, the text check is skipped
    // and only the header check stands.
    if (text.waitForFinished(30000) && text.exitCode() == 0) {
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(words.contains(numbers[0]) && words.contains(QStringLiteral("螺母"))) << qPrintable(words);
    }
}

// Runs each TEST_P of SetupCli once per engine the macro instantiates.
LANYI_INSTANTIATE_ENGINES(SetupCli);

}  // namespace
