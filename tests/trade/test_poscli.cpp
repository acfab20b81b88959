// The counter through lanyi-cli: tickets from a JSON file, the ledger check
// and balances afterwards, the ticket printed to a file-backed printer in
// the encoding set, with the account set's own template.

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include "app/cli.h"
#include "app/clijson.h"
#include "data/parameters.h"
#include "data/session.h"
#include "support/cliargs.h"
#include "trade/escposreader.h"
#include "trade/pos.h"
#include "trade/posprint.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// Runs the CLI against books prepared with one warehouse, one account and two products (1001 at
// 10, 1002 at 3.5), opening stock for both and the books taken live, so every test starts from the
// same balances.
class PosCli : public CliBooksTest {
protected:
    // Settings and the data folder are redirected before the base SetUp opens the books, so
    // workstation settings and files the counter writes land in the temporary folder rather than
    // the user's own.
    void SetUp() override {
        // This workstation's printer setting goes to a folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("config"));
        // The previous XDG_DATA_HOME is kept so TearDown can put it back.
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        CliBooksTest::SetUp();
        // Stops when the base fixture failed or was skipped, since there would then be no books to
        // open.
        if (HasFatalFailure() || IsSkipped()) return;
        bdb = cli->openBooks();
        QString out;
        bdb->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('门市库')");
        bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称) VALUES ('XJ', '现金')");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价) VALUES ('1001', '毛巾', '条', 10)");
        bdb->exec("INSERT INTO 货品表 (货品编号, 货品名称, 单位, 零售价) VALUES ('1002', '肥皂', '块', 3.5)");
        // These parameters name the warehouse and account that tickets post to, and set a
        // round-off limit of 1, which the tests later hit with a round-off of exactly 1.
        ASSERT_EQ(run({"params", "set", "零售仓库", "门市库"}, &out), 0) << out.toStdString();
        ASSERT_EQ(run({"params", "set", "零售帐户", "现金"}, &out), 0) << out.toStdString();
        ASSERT_EQ(run({"params", "set", "抹零限额", "1"}, &out), 0) << out.toStdString();
        // Opening stock gives 10 of 1001 and 20 of 1002; the stock check on 1002 later relies on
        // the 20.
        ASSERT_EQ(run({"opening", "import", write("门市库,1001,10,6\n门市库,1002,20,2\n")}, &out), 0)
            << out.toStdString();
        ASSERT_EQ(run({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out), 0)
            << out.toStdString();
    }

    // Restores the data-folder variable to what SetUp saw, unsetting it when it was empty; the
    // settings paths are not restored.
    void TearDown() override {
        if (savedDataHome.isEmpty()) {
            qunsetenv("XDG_DATA_HOME");
        } else {
            qputenv("XDG_DATA_HOME", savedDataHome);
        }
    }

    // The command's output, refusals included, goes into text when it is given; the return is the
    // exit code, 0 on success and 1 or 2 on refusal in the cases below.
    int run(const QStringList& args, QString* text = nullptr) { return cli->onBooks(args, text); }
    // Each call writes a new file (f1, f2, …), so a file handed to one command is never
    // overwritten by the next.
    QString write(const QByteArray& text) { return cli->write(QStringLiteral("f%1").arg(++files), text); }

    QTemporaryDir dir;
    QByteArray savedDataHome;
    std::unique_ptr<Database> bdb;
    int files = 0;
};

TEST_P(PosCli, TicketsFromAFileThenTheCheckAndTheCash) {
    const QByteArray tickets = R"([
        {"lines": [{"code": "1001", "quantity": 2, "discount": 0.9}, {"code": "1002"}], "roundOff": 0.5, "paid": 50},
        {"type": "退货", "lines": [{"code": "1002"}]}
    ])";
    QString out;
    // Ticket one: 2 × 10 × 0.9 = 18, plus 3.50, is 21.50; less 0.50 rounded off it is 21.00, and
    // 50 paid leaves 29.00 change. Ticket two returns one 1002 for 3.50.
    ASSERT_EQ(run({"pos", "pay", write(tickets)}, &out), 0) << out.toStdString();
    const QStringList rows = out.split('\n', Qt::SkipEmptyParts);
    // One header row, then one row per ticket.
    ASSERT_EQ(rows.size(), 3) << out.toStdString();
    EXPECT_TRUE(rows[1].endsWith("\t21.00\t50.00\t29.00")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].endsWith("\t3.50\t3.50\t0.00")) << rows[2].toStdString();
    // Cash is 21.00 − 3.50 = 17.50, and stock of 1002 is back to 20 because one went out and one
    // came back.
    EXPECT_EQ(bdb->scalar("SELECT 金额 FROM 当前帐户表").toDouble(), 17.5);
    EXPECT_EQ(
        bdb->scalar(
               "SELECT 数量 FROM 当前库存表 c JOIN 货品表 p ON p.ID = c.货品ID WHERE p.货品编号 = '1002'")
            .toDouble(),
        20);

    // A refusal names the ticket; the ones before it stay paid.
    const QByteArray bad = R"([{"lines": [{"code": "1001"}]}, {"lines": [{"code": "999"}]},
                               {"lines": [{"code": "1002"}], "roundOff": 1}])";
    // The unknown code is refused while paying, not while reading the file. So ticket one (10.00)
    // is posted, cash goes from 17.50 to 27.50, and ticket three is never reached.
    EXPECT_EQ(run({"pos", "pay", write(bad)}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("第2张小票：无此商品编号！"))) << out.toStdString();
    EXPECT_EQ(bdb->scalar("SELECT 金额 FROM 当前帐户表").toDouble(), 27.5);
    // A round-off equal to the limit of 1 is refused, so the limit is exclusive.
    EXPECT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1002"}], "roundOff": 1})")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("抹零金额不能大于或等于1.00"))) << out.toStdString();
    // Paying 3 against 3.50 due is refused, not taken as part payment.
    EXPECT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1002"}], "paid": 3})")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("付款金额不够,请检查输入!"))) << out.toStdString();

    // Parked from one file, fetched and paid from another with one more line.
    ASSERT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1001"}], "park": true})")}, &out), 0)
        << out.toStdString();
    // The parked ticket's number is the first tab-separated field of the row after the header.
    const QString parked = out.split('\n').value(1).section('\t', 0, 0);
    EXPECT_TRUE(out.contains(parked + QStringLiteral("\t挂起"))) << out.toStdString();
    ASSERT_EQ(run({"pos", "parked"}, &out), 0);
    EXPECT_TRUE(out.contains(parked + "\t")) << out.toStdString();
    // Fetching by that number brings back the parked 1001 line and adds 1002: 10 + 3.50 = 13.50
    // due, 20 paid, 6.50 change.
    ASSERT_EQ(run({"pos", "pay",
                   write(QStringLiteral(R"({"fetch": "%1", "lines": [{"code": "1002"}], "paid": 20})")
                             .arg(parked)
                             .toUtf8())},
                  &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(parked + "\t13.50\t20.00\t6.50")) << out.toStdString();
    // Once paid, the parked ticket and its lines are gone from both parked tables.
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM POS单").toInt(), 0);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM POS单子表").toInt(), 0);

    // The ledger check must still pass after sales, a return, refusals and a fetched ticket.
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

// Every field of the ticket file, as the reader declares them, given a value
// of the wrong JSON type: refused naming the ticket, the line and the field,
// and nothing of the file is posted (the first ticket is good and stays
// unpaid: the file is read whole before anything is paid).
// The counter's account from the command line: the set's 零售帐户 until one
// is chosen, then the chosen one, kept for the workstation; pos pay pays
// into it as the counter would.
TEST_P(PosCli, TheWorkstationsAccountIsShownChosenKeptAndPaidInto) {
    // A second account, of bank type, to choose for the workstation.
    bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 帐户类型) VALUES ('YH', '银行', '银行')");
    QString out;
    ASSERT_EQ(run({"pos", "account"}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), "现金");
    EXPECT_EQ(run({"pos", "account", "没有的帐户"}, &out), 1);
    EXPECT_TRUE(out.contains("无此帐户请检查输入！")) << out.toStdString();
    // The account is matched by its code whatever the case of the letters, and is echoed by its
    // name.
    ASSERT_EQ(run({"pos", "account", "yh"}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), "银行");
    // With no argument, the command reports the choice kept in the workstation's settings.
    ASSERT_EQ(run({"pos", "account"}, &out), 0) << out.toStdString();
    EXPECT_EQ(out.trimmed(), "银行");
    ASSERT_EQ(run({"pos", "pay", write(R"([{"lines": [{"code": "1001"}]}])")}, &out), 0) << out.toStdString();
    // The ticket's 10.00 goes to the chosen bank account rather than to the set's retail account.
    EXPECT_DOUBLE_EQ(
        bdb->scalar(
               "SELECT 金额 FROM 当前帐户表 WHERE 帐户ID = (SELECT ID FROM 帐户表 WHERE 帐户代码 = 'YH')")
            .toDouble(),
        10);
}

// Builds one case for each field and each wrong value of that field's kind, plus one non-object
// line. Each case is the second ticket of a file whose first ticket is good.
TEST_P(PosCli, AValueOfTheWrongTypeInAnyFieldRefusesTheWholeFile) {
    const QJsonObject line{{"code", "1001"}, {"quantity", 2}, {"discount", 0.9}};
    // Figures may come as the texts the boxes take.
    const QJsonObject textLine{{"code", "1002"}, {"quantity", "3"}, {"discount", "1"}};
    const QJsonObject good{{"type", "销货"},    {"warehouse", "门市库"},
                           {"account", "现金"}, {"lines", QJsonArray{line, textLine}},
                           {"discount", 0.95},  {"roundOff", 0.1},
                           {"park", false},     {"paid", 50}};
    // Counts of stock and account movements and of parked tickets, with total stock and cash; any
    // posting from a refused file would change one of them.
    const QString books =
        "SELECT (SELECT COUNT(*) FROM 库存明细表), (SELECT COUNT(*) FROM 帐户收支明细表), "
        "(SELECT COUNT(*) FROM POS单), (SELECT SUM(数量) FROM 当前库存表), (SELECT SUM(金额) FROM "
        "当前帐户表)";
    auto stored = [&] {
        const auto r = bdb->row(books);
        QStringList v;
        for (int i = 0; i < 5; ++i) v << r->value(i).toString();
        return v.join(',');
    };
    // Wrong values for each kind: numbers and booleans for text, a string outside the choices for
    // a choice, non-numeric text for a figure (numeric text is accepted), the string "true" and
    // the numbers 1 and 0 for a flag, and anything but an array for lines.
    auto wrongValues = [](TicketValue kind) -> QList<QJsonValue> {
        switch (kind) {
            case TicketValue::Text:
                return {5, true, QJsonValue::Null, QJsonObject{}, QJsonArray{"1001"}};
            case TicketValue::Choice:
                return {5, true, QJsonValue::Null, "赠送", QJsonArray{}};
            case TicketValue::Figure:
                return {true, false, QJsonValue::Null, QJsonObject{}, QJsonArray{1}, "abc"};
            case TicketValue::Flag:
                return {"true", 1, 0, QJsonValue::Null, QJsonObject{}};
            case TicketValue::Lines:
                return {QJsonObject{}, "1001", 5, QJsonValue::Null};
        }
        // Reached only for a kind the switch does not list, and such a kind adds no cases.
        return {};
    };
    struct Case {
        QJsonObject ticket;
        QString says;
    };
    QList<Case> cases;
    for (const TicketField& f : ticketFields()) {
        for (const QJsonValue& v : wrongValues(f.kind)) {
            QJsonObject t = good;
            t.insert(f.key, v);
            cases << Case{t, QString::fromUtf8(f.caption)};
        }
    }
    for (const TicketField& f : ticketLineFields()) {
        for (const QJsonValue& v : wrongValues(f.kind)) {
            QJsonObject l = textLine;
            l.insert(f.key, v);
            QJsonObject t = good;
            t.insert("lines", QJsonArray{line, l});
            cases << Case{t, QStringLiteral("第2行") + QString::fromUtf8(f.caption)};
        }
    }
    {
        QJsonObject t = good;
        // A bare number among the lines must be refused as not a product line.
        t.insert("lines", QJsonArray{line, 1002});
        cases << Case{t, QStringLiteral("第2行不是一个货品行")};
    }
    // Guards against the field lists shrinking so far that the loop proves little.
    ASSERT_GT(cases.size(), 40);
    const QString before = stored();
    for (const Case& c : cases) {
        const QByteArray file = QJsonDocument(QJsonArray{good, c.ticket}).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(file.toStdString());
        QString out;
        EXPECT_EQ(run({"pos", "pay", write(file)}, &out), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("第2张小票：") + c.says)) << out.toStdString();
        // Nothing changes even though ticket one alone would pay, which shows the whole file is
        // checked before anything is posted.
        EXPECT_EQ(stored(), before);
    }
    // Not a ticket at all.
    QString out;
    // An entry that is not an object is refused, and the message quotes its value.
    EXPECT_EQ(run({"pos", "pay", write(R"([{"lines": [{"code": "1001"}]}, 7])")}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("第2张小票：不是一张小票：7"))) << out.toStdString();
    EXPECT_EQ(stored(), before);

    // The good ticket alone is paid: 2 × 10 + 3 × 3.5, all at 0.95 (1.53 off), 0.10 rounded off.
    ASSERT_EQ(run({"pos", "pay", write(QJsonDocument(good).toJson())}, &out), 0) << out.toStdString();
    // 50.00 paid against 28.87 due leaves 21.13 change.
    EXPECT_TRUE(out.contains("\t28.87\t50.00\t21.13")) << out.toStdString();
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

// Sets a plain file as the printer, loads a template with a repeating band and padded columns,
// pays with --print, and compares the exact bytes written.
TEST_P(PosCli, TheTicketGoesToAFileBackedPrinterInTheEncodingSet) {
    const QString printer = dir.filePath("till.prn");
    QString out;
    // A queue name with spaces is refused, as validQueueName shows below for "a b".
    EXPECT_EQ(run({"pos", "printer", "no such queue"}, &out), 1);
    // big5 is refused as an encoding; gb18030 is accepted.
    EXPECT_EQ(run({"pos", "printer", printer, "--encoding", "big5"}, &out), 1);
    EXPECT_EQ(run({"pos", "printer", printer, "--encoding", "gb18030"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(printer)) << out.toStdString();
    // The template line between [Band] and [EndBand] repeats for each product line. [Name:6] pads
    // on the right, [Qty:>3] and [Amount:>8] pad on the left, and an unknown tag is printed as
    // written.
    EXPECT_EQ(run({"pos", "template",
                   write("[Company]|[BillNo]|[Opername]\n[Band]\n[Name:6]|[Qty:>3]|[Amount:>8]\n"
                         "[EndBand]\n应收[YSJE] 实收[SSJE] 找零[ZLJE] [Unknown]\n")},
                  &out),
              0)
        << out.toStdString();
    ASSERT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1001", "quantity": 2}, {"code": "1002"}],
                                           "paid": 30})"),
                   "--print"},
                  &out),
              0)
        << out.toStdString();
    // The bill number that appears on the printed ticket is read from the pay output.
    const QString no = out.split('\n')[1].section('\t', 0, 0);
    QFile f(printer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 1001 × 2 = 20.00 and 1002 × 1 = 3.50 make 23.50 due, and 30.00 paid leaves 6.50. %1 is the
    // bill number and %2 the company name; the two-character name is padded with two spaces.
    const QString expected = QStringLiteral(
                                 "%2|%1|管理员\n毛巾  |  2|   20.00\n肥皂  |  1|    3.50\n"
                                 "应收23.50 实收30.00 找零6.50 [Unknown]\n")
                                 .arg(no, companyName(*bdb));
    // The printed bytes are a fixed prefix, then the ticket text encoded in GB18030, then fixed
    // trailing bytes from the workstation's feed and cut settings.
    EXPECT_EQ(bytes, QByteArray("\x1b@", 2) + encodeTicket(expected, "GB18030") +
                         QByteArray("\x1b\x64\x04\x1dV\x42\x00", 7));
    // Shows that the text really was re-encoded rather than passed through as UTF-8.
    EXPECT_NE(bytes, expected.toUtf8());  // really GB18030
    // The rendered ticket also stays in the user's data folder.
    EXPECT_TRUE(QFile::exists(ticketFilePath()));

    // No printer: paying prints nothing and says nothing.
    ASSERT_EQ(run({"pos", "printer", ""}, &out), 0) << out.toStdString();
    // With the printer set to an empty name, --print still succeeds.
    ASSERT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1002"}]})"), "--print"}, &out), 0)
        << out.toStdString();
    // The printer file keeps its size, so nothing was appended.
    EXPECT_EQ(QFileInfo(printer).size(), bytes.size());
}

// The printer's file as a printer reads it: tickets, or a failure naming the fault.
QList<PrintedTicket> ticketsIn(const QString& printer) {
    QFile f(printer);
    // A missing file means nothing was printed, so no tickets come back and the callers' count
    // checks fail.
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "nothing printed";
        return {};
    }
    QString problem;
    // readEscPos splits the raw bytes, and printedTickets groups them into tickets, setting
    // problem when the stream does not form whole tickets.
    const QList<PrintedTicket> tickets = printedTickets(readEscPos(f.readAll()), &problem);
    EXPECT_EQ(problem, QString()) << problem.toStdString();
    return tickets;
}

// A sale, a return and a parked ticket fetched and paid, each printed on a
// GB18030 printer with a drawer: reset, text that iconv reads, the feed, the
// partial cut, then the pulse for the cash that went in or out.
TEST_P(PosCli, EachTicketIsResetFedCutThenPulsed) {
    const QString printer = dir.filePath("till.prn");
    // Every account is given the cash type, and the pulse checked below follows from that.
    bdb->exec("UPDATE 帐户表 SET 帐户类型 = '现金'");
    QString out;
    ASSERT_EQ(run({"pos", "printer", printer, "--encoding", "gb18030", "--drawer", "on"}, &out), 0)
        << out.toStdString();
    // Given only a drawer, the printer settings report a 4-line feed and cutting on.
    EXPECT_TRUE(out.contains(QStringLiteral("切纸前走纸：4行")) && out.contains(QStringLiteral("切纸：是")))
        << out.toStdString();
    // Parked without --print, so the printer file holds only the three tickets paid next.
    ASSERT_EQ(
        run({"pos", "pay", write(R"({"lines": [{"code": "1002", "quantity": 3}], "park": true})")}, &out), 0)
        << out.toStdString();
    const QString parked = out.split('\n').value(1).section('\t', 0, 0);
    const QByteArray tickets = QStringLiteral(R"([
        {"lines": [{"code": "1001", "quantity": 2}], "paid": 30},
        {"type": "退货", "lines": [{"code": "1002"}]},
        {"fetch": "%1", "lines": [{"code": "1001"}]}
    ])")
                                   .arg(parked)
                                   .toUtf8();
    ASSERT_EQ(run({"pos", "pay", write(tickets), "--print"}, &out), 0) << out.toStdString();
    const QStringList rows = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << out.toStdString();

    // The three tickets come in the order of the file: the sale, the return, then the fetched one.
    const QList<PrintedTicket> printed = ticketsIn(printer);
    ASSERT_EQ(printed.size(), 3);
    const struct {
        const char* what;
        QStringList products;
    } expected[] = {{"sale", {"毛巾"}}, {"return", {"肥皂"}}, {"parked, fetched and paid", {"肥皂", "毛巾"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].what);
        const PrintedTicket& t = printed[i];
        const std::optional<QString> text = iconvFromGb18030(t.text);
        ASSERT_TRUE(text.has_value()) << "iconv refused the text";
        // rows[i + 1] skips the header row, so each printed ticket is matched to its own output
        // row by bill number.
        EXPECT_TRUE(text->contains(QStringLiteral("单号：") + rows[i + 1].section('\t', 0, 0)))
            << text->toStdString();
        for (const QString& name : expected[i].products)
            EXPECT_TRUE(text->contains(name)) << text->toStdString();
        EXPECT_TRUE(text->endsWith('\n'));
        // No printer command appears inside a ticket's text.
        EXPECT_EQ(t.inner, QStringList());
        EXPECT_EQ(t.feed, QByteArray("\x04", 1));
        EXPECT_EQ(t.cut, QByteArray("\x42\x00", 2));
        // The return gets the pulse as well as the sale, since cash went out.
        EXPECT_EQ(t.pulse, QByteArray("\x00\x19\xfa", 3));
    }
    EXPECT_EQ(run({"check"}, &out), 0) << out.toStdString();
}

// Feed and cut are this workstation's; the template's own commands go where
// it puts them, and a value (a product's name) gives the printer none.
TEST_P(PosCli, FeedCutAndTheTemplatesCommands) {
    const QString printer = dir.filePath("till.prn");
    QString out;
    ASSERT_EQ(run({"pos", "printer", printer, "--encoding", "gb18030"}, &out), 0) << out.toStdString();
    const struct {
        QStringList args;
        int code;
    } refused[] = {{{"--feed", "31"}, 1}, {{"--feed", "four"}, 2}, {{"--cut", "maybe"}, 2}};
    for (const auto& r : refused)
        EXPECT_EQ(run(QStringList{"pos", "printer"} + r.args, &out), r.code) << out.toStdString();
    // Giving only options changes feed and cut and keeps the target set above, which ticketPrinter
    // still reports.
    ASSERT_EQ(run({"pos", "printer", "--feed", "0", "--cut", "off"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("切纸前走纸：0行")) && out.contains(QStringLiteral("切纸：否")))
        << out.toStdString();
    EXPECT_EQ(ticketPrinter().target, printer);

    // Commands no template may carry, or carried half.
    for (const char* bad : {"[Raw:1D 56 00]", "[Raw:1B 70 00 19 FA]", "[Raw:1B 40]", "[Raw:1B 45]",
                            "[Raw:1B 74 0F]", "[Raw:GG]"}) {
        EXPECT_EQ(run({"pos", "template", write(QByteArray("[BillNo]\n") + bad + "\n")}, &out), 1) << bad;
        EXPECT_TRUE(out.contains(QStringLiteral("小票模板第2行：") + QString::fromLatin1(bad)))
            << out.toStdString();
    }
    // The template's own raw commands around the company line are kept. The raw escape byte typed
    // into the band text is not passed on; the expected text shows only the bar.
    ASSERT_EQ(run({"pos", "template",
                   write("[Raw:1B 61 01][Raw:1B 45 01][Company][Raw:1B 45 00]\n[Raw:1B 61 00]\n"
                         "[Band]\n[Name]\x1b|[Code]\n[EndBand]\n")},
                  &out),
              0)
        << out.toStdString();
    // The product name is bound as a parameter and carries control bytes. The printed name drops
    // them and keeps the ordinary characters, 毛i巾V0.
    bdb->exec("UPDATE 货品表 SET 货品名称 = ? WHERE 货品编号 = '1001'", {QStringLiteral("毛\x1bi巾\x1d"
                                                                                        "V0")});
    ASSERT_EQ(run({"pos", "pay", write(R"({"lines": [{"code": "1001"}]})"), "--print"}, &out), 0)
        << out.toStdString();

    const QList<PrintedTicket> printed = ticketsIn(printer);
    ASSERT_EQ(printed.size(), 1);
    const PrintedTicket& t = printed[0];
    // Only the template's raw commands appear, in the order they were written.
    EXPECT_EQ(t.inner, QStringList({"ESC a 01", "ESC E 01", "ESC E 00", "ESC a 00"}));
    EXPECT_EQ(iconvFromGb18030(t.text), companyName(*bdb) + QStringLiteral("\n毛i巾V0|1001\n"));
    // With feed 0, cut off and no drawer, no trailing command is sent at all.
    EXPECT_EQ(t.feed, QByteArray());
    EXPECT_EQ(t.cut, QByteArray());
    EXPECT_EQ(t.pulse, QByteArray());
}

}  // namespace

// A counter that keeps its open ticket in a file and goes away mid-sale leaves that ticket for
// open-ticket to show or drop.
TEST_P(PosCli, TheTicketACrashedCounterLeftIsShownAndDropped) {
    QString out;
    ASSERT_EQ(run({"pos", "open-ticket"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("本工作站没有未完成的前台交易"))) << out.toStdString();
    // A session as user 1 drives a PosCounter in-process, alongside the CLI.
    Session s(*bdb, TUser{1, QStringLiteral("管理员"), 1});
    {
        // A counter of this workstation rings up two towels and dies.
        PosCounter c(s);
        // The counter keeps its open ticket at openTicketPath for these books, the same place the
        // CLI reads.
        ASSERT_TRUE(c.keepOpenTicketIn(PosCounter::openTicketPath(*bdb)));
        for (int i = 0; i < 2; ++i) {
            // The mode is set before each entry so the text is read as a product code.
            c.setMode(InputMode::Code);
            ASSERT_TRUE(c.enter("1001").ok);
        }
        // Open, it keeps the file to itself.
        EXPECT_EQ(run({"pos", "open-ticket"}, &out), 1);
        EXPECT_TRUE(out.contains(QStringLiteral("前台零售正在使用"))) << out.toStdString();
    }
    // The counter went out of scope without paying, so its ticket is left behind: two towels at
    // 10.00 each, 20.00 due, each towel on its own row.
    ASSERT_EQ(run({"pos", "open-ticket"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("应收金额 20.00"))) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("1001\t毛巾\t1\t10.00")), 2) << out.toStdString();
    // Shown, not taken: the next counter still gets it.
    {
        PosCounter c(s);
        ASSERT_TRUE(c.keepOpenTicketIn(PosCounter::openTicketPath(*bdb)));
        // A later counter still recovers the ticket, so showing it did not consume it.
        EXPECT_EQ(c.recoverOpenTicket(), PosCounter::Recovery::Recovered);
    }
    // The ticket is still there after the second counter, so discard has something to drop.
    ASSERT_EQ(run({"pos", "open-ticket", "--discard"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("已丢弃未完成的交易"))) << out.toStdString();
    ASSERT_EQ(run({"pos", "open-ticket"}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("本工作站没有未完成的前台交易"))) << out.toStdString();
    // The discard is logged once and adds no stock-detail rows with IOFlag 9.
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 系统日志 WHERE 操作 = '丢弃未完成的交易'").toInt(), 1);
    EXPECT_EQ(bdb->scalar("SELECT COUNT(*) FROM 库存明细表 WHERE IOFlag = 9").toInt(), 0);
}

// Runs each PosCli test once for each parameter this macro supplies.
LANYI_INSTANTIATE_ENGINES(PosCli);

namespace {

// A CUPS queue gets the file through lp as an argument list: a name that lp
// could read as an option, or anything for a shell, never reaches it.
TEST(TicketPrinterQueue, LpGetsTheQueueAndTheFileAsArguments) {
    QTemporaryDir dir;
    const QString log = dir.filePath("lp.args");
    QFile lp(dir.filePath("lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // A fake lp, placed first on PATH, writes each argument it gets on its own line, so the exact
    // argument list can be compared.
    lp.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(log).toUtf8());
    lp.close();
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8() + ":" + path);
    const QString ticket = dir.filePath("pos.txt");
    QFile t(ticket);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("x\n");
    t.close();

    struct Case {
        const char* queue;
        bool valid;
    };
    // A plain name and one with a dot and a host pass. A leading dash, a space, shell characters
    // and an empty name are refused.
    const Case cases[] = {{"till_1", true}, {"Kitchen.2@host", true}, {"-o", false},
                          {"a b", false},   {"q;rm -rf x", false},    {"", false}};
    for (const Case& c : cases) EXPECT_EQ(validQueueName(c.queue), c.valid) << c.queue;

    // An empty string back means the send succeeded.
    EXPECT_EQ(sendToPrinter(ticket, TicketPrinter{"till_1", "UTF-8"}), QString());
    QFile args(log);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The queue follows -d, raw mode is requested, and -- ends the options, so the ticket path
    // cannot be taken as one.
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QStringLiteral("-d\ntill_1\n-o\nraw\n--\n%1\n").arg(ticket));
    // An invalid queue name gives back an error text.
    EXPECT_NE(sendToPrinter(ticket, TicketPrinter{"q;touch x", "UTF-8"}), QString());
    // Puts back the PATH saved before the fake lp was put first.
    qputenv("PATH", path);
}

}  // namespace
