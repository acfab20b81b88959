// Transfers, assembly and a whole count through lanyi-cli, as a new user
// would run them, with the ledger check at the end.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/cli.h"
#include "support/books.h"
#include "support/cliargs.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Drives lanyi-cli end to end on the fixture's books file. Warehouses and products are inserted
// directly, then come an opening import and go-live. A transfer and an assembly are imported from
// JSON and approved. A stocktaking sheet is then filled, counted and approved, and checked against
// the stock report. Every step goes through cli->run with the shared --database arguments, and
// each call overwrites out, so every assertion reads only the last command's output.
class StockMovesCli : public CliBooksTest {};

TEST_P(StockMovesCli, TransferAssemblyAndCountFromTheCommandLine) {
    QString out;
    {
        // The handle is scoped so it is gone before the CLI commands open the same books.
        auto bdb = cli->openBooks();
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓'), ('门店')");
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称) VALUES ('A01', '螺丝'), ('B01', '螺母'), ('K01', "
            "'套件')");
    }
    const QStringList db{"--database", books};
    // Opening stock in 总仓 is ten A01 at 1 and ten B01 at 2, so the assembly's components below
    // cost 1 + 2 = 3.
    ASSERT_EQ(
        cli->run(db + QStringList{"opening", "import", cli->write("o.csv", "总仓,A01,10,1\n总仓,B01,10,2\n")},
                 &out),
        0)
        << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"},
                       &out),
              0)
        << out.toStdString();
    // Two A01 move from 总仓 to 门店, and one K01 is assembled from one A01 and one B01, whose costs 1
    // and 2 make the declared amount 3.
    const QByteArray json = R"([
        {"type": "调拨单", "date": "2026-06-15", "from": "总仓", "to": "门店", "lines": [{"product": "A01", "quantity": 2}]},
        {"type": "组装拆卸单", "date": "2026-06-15", "warehouse": "总仓", "kind": "组装", "product": "K01",
         "quantity": 1, "price": 3, "amount": 3, "lines": [{"product": "A01", "quantity": 1}, {"product": "B01", "quantity": 1}]}
    ])";
    ASSERT_EQ(cli->run(db + QStringList{"bill", "import", cli->write("b.json", json)}, &out), 0)
        << out.toStdString();
    // The import prints each new bill number on its own line; DB and ZX numbers are kept in
    // printed order, so numbers[1] is read as the assembly.
    const QStringList numbers = out.split('\n').filter(QRegularExpression("^(DB|ZX)\\d+$"));
    ASSERT_EQ(numbers.size(), 2) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"bill", "approve"} + numbers, &out), 0) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"bill", "show", numbers[1], "--json"}, &out), 0);
    EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8()).object().value("amount").toDouble(), 3);

    ASSERT_EQ(cli->run(db + QStringList{"stocktaking", "fill", "总仓"}, &out), 0) << out.toStdString();
    const QString pd = out.trimmed();
    ASSERT_TRUE(pd.startsWith("PD")) << out.toStdString();
    // Importing with an existing number fills the counted quantities into that sheet; only A01 is
    // counted, at 5.
    const QByteArray counts =
        QStringLiteral(R"({"number": "%1", "lines": [{"product": "A01", "quantity": 5}]})").arg(pd).toUtf8();
    ASSERT_EQ(cli->run(db + QStringList{"bill", "import", cli->write("c.json", counts)}, &out), 0)
        << out.toStdString();
    // The sheet cannot be approved until a stocktaking is started, and a second start is refused
    // while one is running.
    EXPECT_NE(cli->run(db + QStringList{"bill", "approve", pd}, &out), 0);
    ASSERT_EQ(cli->run(db + QStringList{"stocktaking", "start"}, &out), 0) << out.toStdString();
    EXPECT_NE(cli->run(db + QStringList{"stocktaking", "start"}, &out), 0);
    ASSERT_EQ(cli->run(db + QStringList{"bill", "approve", pd}, &out), 0) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"bill", "show", pd, "--json"}, &out), 0);
    QJsonObject a01;
    for (const QJsonValue& v : QJsonDocument::fromJson(out.toUtf8()).object().value("lines").toArray()) {
        if (v.toObject().value("product").toString() == "A01") a01 = v.toObject();
    }
    EXPECT_EQ(a01.value("bookQuantity").toDouble(), 7);  // 10 − 2 transferred − 1 assembled
    // After approval the report holds the counted 5 rather than the book 7.
    ASSERT_EQ(cli->run(db + QStringList{"stock", "--json", "--warehouse", "总仓", "--product", "A01"}, &out),
              0);
    EXPECT_EQ(QJsonDocument::fromJson(out.toUtf8())
                  .object()
                  .value("stock")
                  .toArray()
                  .first()
                  .toObject()
                  .value("quantity")
                  .toDouble(),
              5);
    EXPECT_EQ(cli->run(db + QStringList{"check"}, &out), 0) << out.toStdString();
    // Undo runs in reverse: the count is unapproved while the stocktaking is still on, then the
    // stocktaking ends, then both moves are unapproved, and the ledger check must still pass.
    ASSERT_EQ(cli->run(db + QStringList{"bill", "unapprove", pd}, &out), 0) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"stocktaking", "end"}, &out), 0) << out.toStdString();
    ASSERT_EQ(cli->run(db + QStringList{"bill", "unapprove"} + numbers, &out), 0) << out.toStdString();
    EXPECT_EQ(cli->run(db + QStringList{"check"}, &out), 0) << out.toStdString();
}

// Runs the whole scenario once per engine.
LANYI_INSTANTIATE_ENGINES(StockMovesCli);

}  // namespace
