// What the books can hold, at every door a figure or a text comes in by:
// the command line and its files, the line dialog's logic. A figure out of
// range, a value of the wrong type or a text longer than its column is
// refused by name and nothing of it is stored; a file of documents is saved
// whole or not at all.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "data/parameters.h"
#include "documents/document.h"
#include "documents/documenttype.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// The limit at the default two decimals, as the refusals write it.
const QString kLimit = QStringLiteral("10000000000000");

// The figures no door may let in: too large for a double to keep every
// unit, not finite at all, negative beyond the limit.
const char* const kBadFigures[] = {"1e308", "1e17", "nan", "inf", "-1e16"};

// A figure as JSON carries it: nan and inf only as text.
QString jsonFigure(const QString& v) {
    return v == QStringLiteral("nan") || v == QStringLiteral("inf") ? QStringLiteral("\"%1\"").arg(v) : v;
}

class Figures : public CliBooksTest {
protected:
    void SetUp() override {
        // The counter keeps its open ticket under the data home: one of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        CliBooksTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
        bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称) VALUES ('XJ', '现金')");
        bdb->exec("INSERT INTO 往来单位表 (单位代码, 单位名称, 客户) VALUES ('K1', '客户乙', 1)");
        bdb->exec("INSERT INTO 货品类别表 (类别名称) VALUES ('五金')");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价, 类别ID) VALUES "
            "('A01', '螺丝', '个', 10, 1), ('A02', '螺母', '个', 2, 1), ('K01', '套件', '套', 0, 1)");
        ok({"params", "set", "零售仓库", "总仓"});
        ok({"params", "set", "零售帐户", "现金"});
        ok({"params", "set", "抹零限额", "1"});
        ok({"opening", "import", write("总仓,A01,100,1\n")});
    }
    void TearDown() override {
        if (savedDataHome.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", savedDataHome);
        }
    }

    CliRun run(const QStringList& args) { return cli->onBooks(args); }
    void ok(const QStringList& args) {
        const CliRun r = run(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.text().toStdString();
    }
    QString write(const QString& text) {
        return cli->write(QStringLiteral("f%1").arg(++files), text.toUtf8());
    }
    QString write(const char* text) { return write(QString::fromUtf8(text)); }
    void goLive() { ok({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}); }
    // Everything a refused command could have left behind, as one text.
    QString stored(const char* sql) {
        QStringList out;
        for (const QSqlRecord& r : bdb->rows(QString::fromUtf8(sql))) {
            for (int i = 0; i < r.count(); ++i) out << r.value(i).toString();
        }
        return out.join('|');
    }
    int count(const QString& table) {
        return bdb->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    QTemporaryDir dir;
    QByteArray savedDataHome;
    std::unique_ptr<Database> bdb;
    int files = 0;
};

// One door: the command for a figure, what the refusal names, and what it
// must leave as it was.
struct Door {
    const char* what;
    std::function<QStringList(const QString&)> args;
    const char* field;
    const char* rows;  // a query over everything the command could write
};

TEST_P(Figures, AFigureTheBooksCannotHoldIsRefusedByNameAtEveryDoor) {
    auto file = [this](const QString& text) { return write(text); };
    const Door beforeLive[] = {
        {"opening set",
         [](const QString& v) { return QStringList{"opening", "set", "--", "总仓", "A02", v, "1"}; }, "数量",
         "SELECT 仓库ID, 货品ID, 数量, 成本价, 金额 FROM 期初库存表 ORDER BY ID"},
        {"opening import",
         [&](const QString& v) {
             return QStringList{"opening", "import", file("总仓,A02,1," + v + "\n")};
         },
         "成本价", "SELECT 仓库ID, 货品ID, 数量, 成本价, 金额 FROM 期初库存表 ORDER BY ID"},
        {"import products",
         [&](const QString& v) {
             return QStringList{"import", "products",
                                file("货品编号,货品名称,类别,零售价\nB01,新货,五金," + v + "\n")};
         },
         "零售价", "SELECT 货品编号, 零售价 FROM 货品表 ORDER BY ID"},
        {"record set",
         [](const QString& v) {
             return QStringList{"record", "set", "货品", "A01", "采购价=" + v};
         },
         "采购价", "SELECT 货品编号, 采购价, 库存上限 FROM 货品表 ORDER BY ID"},
        {"record add",
         [](const QString& v) {
             return QStringList{"record",        "add",           "货品",         "货品编号=B02",
                                "货品名称=新货", "货品类别=五金", "库存上限=" + v};
         },
         "库存上限", "SELECT 货品编号, 采购价, 库存上限 FROM 货品表 ORDER BY ID"},
        {"balance set account",
         [](const QString& v) { return QStringList{"balance", "set", "account", "--", "现金", v}; }, "金额",
         "SELECT 帐户ID, 金额 FROM 当前帐户表 ORDER BY 帐户ID"},
        {"balance set partner",
         [](const QString& v) {
             return QStringList{"balance", "set", "partner", "客户乙", "--receivable=" + v};
         },
         "应收款", "SELECT 单位ID, 应收款, 应付款 FROM 当前应收应付表 ORDER BY 单位ID"},
        {"params set",
         [](const QString& v) {
             return QStringList{"params", "set", "--", "抹零限额", v};
         },
         "抹零限额", "SELECT 抹零限额 FROM 参数表"},
    };
    auto bill = [&](const QString& line) {
        return QStringList{
            "bill", "import",
            file(QStringLiteral(R"([{"type": "入库单", "date": "2026-06-15", "warehouse": "总仓",
                                                   "lines": [%1]}])")
                     .arg(line))};
    };
    auto pos = [&](const QString& ticket) {
        return QStringList{"pos", "pay", file(QStringLiteral(R"([{%1}])").arg(ticket))};
    };
    const Door live[] = {
        {"bill import quantity",
         [&](const QString& v) {
             return bill(
                 QStringLiteral(R"({"product": "A01", "quantity": %1, "price": 1})").arg(jsonFigure(v)));
         },
         "第1张单据（入库单）：第1行数量", "SELECT 单号 FROM 入库单 UNION ALL SELECT 单号 FROM 入库单子表"},
        {"bill import price",
         [&](const QString& v) {
             return bill(
                 QStringLiteral(R"({"product": "A01", "quantity": 1, "price": %1})").arg(jsonFigure(v)));
         },
         "第1张单据（入库单）：第1行单价", "SELECT 单号 FROM 入库单 UNION ALL SELECT 单号 FROM 入库单子表"},
        {"pos pay quantity",
         [&](const QString& v) {
             return pos(QStringLiteral(R"("lines": [{"code": "A01", "quantity": %1}])").arg(jsonFigure(v)));
         },
         "数量", "SELECT (SELECT COUNT(*) FROM POS单), (SELECT COUNT(*) FROM 帐户收支明细表)"},
        {"pos pay paid",
         [&](const QString& v) {
             return pos(QStringLiteral(R"("lines": [{"code": "A01"}], "paid": %1)").arg(jsonFigure(v)));
         },
         "实收金额", "SELECT (SELECT COUNT(*) FROM POS单), (SELECT COUNT(*) FROM 帐户收支明细表)"},
    };
    const auto knock = [&](const Door& d) {
        for (const char* v : kBadFigures) {
            SCOPED_TRACE(std::string(d.what) + " " + v);
            const QString before = stored(d.rows);
            const CliRun r = run(d.args(QString::fromUtf8(v)));
            EXPECT_EQ(r.code, 1) << r.text().toStdString();
            EXPECT_TRUE(r.text().contains(QString::fromUtf8(d.field) + QStringLiteral("超出范围")) &&
                        r.text().contains(kLimit))
                << r.text().toStdString();
            EXPECT_EQ(stored(d.rows), before);
        }
    };
    for (const Door& d : beforeLive) knock(d);
    goLive();
    for (const Door& d : live) knock(d);
    // What the books hold afterwards is what they held before: nothing out of range got in.
    const CliRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.text().toStdString();
}

// Two figures in range can make an amount out of it: the line's R(quantity ×
// price) is refused as the amount, wherever it is worked out.
TEST_P(Figures, AnAmountWorkedOutOfRangeIsRefusedAsTheAmount) {
    const CliRun opening = run({"opening", "set", "总仓", "A02", "10000000", "10000000"});
    EXPECT_EQ(opening.code, 1);
    EXPECT_TRUE(opening.err.contains(QStringLiteral("金额超出范围"))) << opening.text().toStdString();
    EXPECT_EQ(count("期初库存表"), 1);
    goLive();
    const CliRun bill = run({"bill", "import", write(R"({"type": "入库单", "date": "2026-06-15",
        "warehouse": "总仓", "lines": [{"product": "A01", "quantity": 10000000, "price": 10000000}]})")});
    EXPECT_EQ(bill.code, 1);
    EXPECT_TRUE(bill.err.contains(QStringLiteral("第1行金额超出范围"))) << bill.text().toStdString();
    EXPECT_EQ(count("入库单"), 0);
    // Ten a piece: 10^12 of them come to 10^13.
    const CliRun pos =
        run({"pos", "pay", write(R"({"lines": [{"code": "A01", "quantity": 1000000000000}]})")});
    EXPECT_EQ(pos.code, 1);
    EXPECT_TRUE(pos.err.contains(QStringLiteral("金额超出范围"))) << pos.text().toStdString();
    EXPECT_EQ(count("POS单") + count("帐户收支明细表"), 0);
}

// A figure must be a number (or the text of one); a flag must be a flag.
TEST_P(Figures, AValueOfTheWrongTypeIsRefusedNamingDocumentLineAndField) {
    goLive();
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {R"({"product": "A01", "quantity": "abc", "price": 1})", "第2行数量不是有效的数字：\"abc\""},
        {R"({"product": "A01", "quantity": true, "price": 1})", "第2行数量不是有效的数字：true"},
        {R"({"product": "A01", "quantity": {}, "price": 1})", "第2行数量不是有效的数字：{}"},
        {R"({"product": "A01", "quantity": 1, "price": "7x"})", "第2行单价不是有效的数字：\"7x\""},
        {R"({"product": "A01", "quantity": 1, "amount": [1]})", "第2行金额不是有效的数字：[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CliRun r =
            run({"bill", "import",
                 write(QStringLiteral(R"({"type": "出库单", "date": "2026-06-15", "warehouse": "总仓",
                                  "lines": [{"product": "A01", "quantity": 1}, %1]})")
                           .arg(QString::fromUtf8(c.line)))});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("第1张单据（出库单）：") + QString::fromUtf8(c.says)))
            << r.text().toStdString();
        EXPECT_EQ(count("出库单"), 0);
    }
    for (const char* park : {R"("yes")", "1", R"({})"}) {
        SCOPED_TRACE(park);
        const CliRun r = run(
            {"pos", "pay", write(QStringLiteral(R"({"lines": [{"code": "A01"}], "park": %1})").arg(park))});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("第1张小票：挂单只能是true或false")))
            << r.text().toStdString();
        EXPECT_EQ(count("POS单") + count("帐户收支明细表"), 0);
    }
    ok({"pos", "pay", write(R"({"lines": [{"code": "A01"}], "park": false})")});
    EXPECT_EQ(count("帐户收支明细表"), 1);
}

// The slip's product, 2 at 5 each, is worth 10 when the file gives no
// amount, as the window works it out; the components must then come to 10.
TEST_P(Figures, AnAssemblySlipWithoutAmountIsWorthQuantityTimesPrice) {
    goLive();
    const auto slip = [&](const char* components) {
        return run({"bill", "import",
                    write(QStringLiteral(R"({"type": "组装拆卸单", "date": "2026-06-15", "warehouse": "总仓",
                        "kind": "组装", "product": "K01", "quantity": 2, "price": 5, "lines": [%1]})")
                              .arg(QString::fromUtf8(components)))});
    };
    const CliRun wrong = slip(R"({"product": "A01", "quantity": 2, "price": 1})");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("组装拆卸的货品金额与明细货品金额不等！")))
        << wrong.text().toStdString();
    EXPECT_EQ(count("组装拆卸单"), 0);
    const CliRun right = slip(R"({"product": "A01", "quantity": 10, "price": 1})");
    ASSERT_EQ(right.code, 0) << right.text().toStdString();
    EXPECT_EQ(bdb->scalar("SELECT 金额 FROM 组装拆卸单").toDouble(), 10);
    ok({"bill", "approve", right.out.trimmed()});
    const CliRun check = run({"check"});
    EXPECT_EQ(check.code, 0) << check.text().toStdString();
}

// A file of documents is saved whole or not at all, whatever refuses one of
// them, so that the file mended and run again saves each document once.
TEST_P(Figures, AFileOfDocumentsIsSavedWholeOrNotAtAll) {
    goLive();
    ok({"role", "add", "仓管", "02"});
    ok({"role", "grant", "仓管", "入库单"});
    qputenv("LANYI_NEW_PASSWORD", "wang");
    ok({"user", "add", "小王", "仓管"});
    qunsetenv("LANYI_NEW_PASSWORD");
    const QString in = QStringLiteral(
        R"({"type": "入库单", "date": "2026-06-15", "warehouse": "总仓", "iotype": "采购入库",
            "lines": [{"product": "A01", "quantity": 3, "price": 1}]})");
    const auto out = [](const char* product) {
        return QStringLiteral(
                   R"({"type": "出库单", "date": "2026-06-15", "warehouse": "总仓", "iotype": "领料出库",
                                  "lines": [{"product": "%1", "quantity": 1}]})")
            .arg(QString::fromUtf8(product));
    };
    const struct {
        const char* what;
        QString file;
        QStringList as;
        const char* says;
    } cases[] = {
        {"a name not found",
         write("[" + in + "," + out("无此货") + "]"),
         {},
         "第2张单据（出库单）：第1行：无此商品编号！（无此货）"},
        {"a missing right",
         write("[" + in + "," + out("A01") + "]"),
         {"--as", "小王"},
         "第2张单据（出库单）：无此项目操作权限！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.as.isEmpty()) qputenv("LANYI_PASSWORD", "wang");
        const CliRun r = run(c.as + QStringList{"bill", "import", c.file});
        qunsetenv("LANYI_PASSWORD");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.text().toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();  // no number printed: none was saved
        EXPECT_EQ(count("入库单") + count("入库单子表") + count("出库单") + count("出库单子表"), 0);
    }
    // Mended, the same file saves both, once.
    const CliRun r = run({"bill", "import", cases[1].file});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 2) << r.out.toStdString();
    EXPECT_EQ(count("入库单"), 1);
    EXPECT_EQ(count("出库单"), 1);
}

// A text longer than its column is refused naming the field and its length,
// not handed to the engine (a megabyte of name once broke every search).
TEST_P(Figures, ATextLongerThanItsColumnIsRefusedWithItsLength) {
    goLive();
    const QString longName(300, QChar(u'长'));
    const QString huge(1 << 20, QChar(u'x'));
    const struct {
        const char* what;
        QStringList args;
        QString says;
        const char* table;
    } cases[] = {
        {"record add",
         {"record", "add", "仓库", "仓库名称=" + longName},
         "仓库名称太长：最多255个字符，现有300个！",
         "仓库表"},
        {"record set",
         {"record", "set", "货品", "A01", "货品名称=" + huge},
         "货品名称太长：最多255个字符，现有1048576个！",
         "货品表"},
        {"import products",
         {"import", "products", write("货品编号,货品名称,类别\nB01," + longName + ",五金\n")},
         "货品名称太长：最多255个字符，现有300个！",
         "货品表"},
        {"bill import memo",
         {"bill", "import",
          write(QStringLiteral(R"({"type": "入库单", "date": "2026-06-15", "warehouse": "总仓", "memo": "%1",
                "lines": [{"product": "A01", "quantity": 1, "price": 1}]})")
                    .arg(huge))},
         "第1张单据（入库单）：备注太长：最多255个字符，现有1048576个！",
         "入库单"},
        {"bill import line memo",
         {"bill", "import",
          write(QStringLiteral(R"({"type": "入库单", "date": "2026-06-15", "warehouse": "总仓",
                "lines": [{"product": "A01", "quantity": 1, "price": 1, "memo": "%1"}]})")
                    .arg(longName))},
         "第1行备注太长：最多255个字符，现有300个！",
         "入库单"},
        {"params set",
         {"params", "set", "小票头", longName},
         "小票头太长：最多255个字符，现有300个！",
         "参数表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromUtf8(c.table));
        const QString before = stored(sql.toUtf8().constData());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.text().contains(c.says)) << r.text().left(300).toStdString();
        EXPECT_EQ(stored(sql.toUtf8().constData()), before);
    }
    // The longest text the column holds is taken.
    ok({"record", "add", "仓库", "仓库名称=" + QString(255, QChar(u'长'))});
}

LANYI_INSTANTIATE_ENGINES(Figures);

// The line dialog refuses what its boxes would make of two large figures.
class LineDialogFigures : public BooksTest {};

TEST_P(LineDialogFigures, TheLineDialogRefusesAFigureOrAnAmountOutOfRange) {
    const int w = warehouse("总仓");
    product("A01", 9);
    goLive();
    Document d = service().create(*DocumentTypes::find("入库单"));
    d.set("仓库ID", w);
    LineDraft draft(db(), d, Parameters::read(db()));
    const struct {
        const char* quantity;
        const char* price;
        const char* says;  // empty: accepted
    } cases[] = {
        {"99999999", "99999", ""},
        {"100000000000000000", "1", "数量超出范围"},
        {"1", "10000000000000", "单价超出范围"},
        {"10000000", "1000000", "金额超出范围"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        draft.startNew();
        ASSERT_TRUE(draft.setProductText("A01"));
        draft.setQuantityText(c.quantity);
        draft.setPriceText(c.price);
        const auto refused = draft.validate();
        if (*c.says == '\0') {
            EXPECT_EQ(refused, std::nullopt);
        } else {
            ASSERT_TRUE(refused.has_value());
            EXPECT_TRUE(refused->startsWith(QString::fromUtf8(c.says)) && refused->contains(kLimit))
                << refused->toStdString();
        }
    }
}

LANYI_INSTANTIATE_ENGINES(LineDialogFigures);

}  // namespace
