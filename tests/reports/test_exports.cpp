// Every report, document list and master list written by lanyi-cli to .xlsx, CSV
// and JSON, and by their windows' 导出, read back by programs nobody on this
// project wrote (openpyxl, Python's csv and json through
// tests/support/readback.py) and compared with what the grid shows: figures
// rounded to the set's decimals (the sums of 2.96 carry float noise), numbers
// as numbers with that many decimals, dates as dates, codes as text, the
// sheet named after the report with its title and dates above the header.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "data/datamodule.h"
#include "data/session.h"
#include "framework/exportwriters.h"
#include "framework/listcontroller.h"
#include "framework/listmodel.h"
#include "masterdata/masterrecords.h"
#include "reports/documentlists.h"
#include "reports/frmdocumentlist.h"
#include "reports/frmreport.h"
#include "reports/reportmodel.h"
#include "support/cliargs.h"
#include "support/scriptedmessages.h"
#include "support/widgets.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, with python3-openpyxl
// Written into 参数表 by SetUp and used to check every figure's decimals and number format.
constexpr int kDecimals = 3;                         // the set's 小数点位数 in these books

// The files, read by the outside readers: one object keyed by "kind:path".
QJsonObject readBack(const QStringList& files) {
    // Runs readback.py on every file at once, each argument given as "kind:path".
    QProcess p;
    p.start(kPython, QStringList{QStringLiteral(QT_TESTCASE_SOURCEDIR "/support/readback.py")} + files);
    // A timeout of 120 seconds or a non-zero exit adds a non-fatal failure and yields an empty
    // object, which callers can test for.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "readback.py failed (is python3-openpyxl installed? scripts/deps.sh): "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    // Standard output is parsed as one JSON object; anything else also gives an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// What the grid shows: captions, every row's texts, the 合计 row.
struct Grid {
    // Column captions in the order compared with the files.
    QStringList headers;
    // One list of display texts per data row, in the same column order as headers.
    QList<QStringList> rows;
    QStringList totals;  // empty without figures
    int noisy = 0;       // figures whose stored double is not the number shown
};

// Collects the given columns of any model offering headerData, displayText, value and the totals
// calls; a double counts as noisy when the text shown, read back, differs from it, e.g.
// 8.879999999999999 shown as 8.880.
template <class Model>
Grid gridOf(const Model& m, const QList<int>& cols) {
    Grid g;
    for (int c : cols) g.headers << m.headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList texts;
        for (int c : cols) {
            texts << m.displayText(r, c);
            const QVariant raw = m.value(r, c);
            if (raw.typeId() == QMetaType::Double && raw.toDouble() != texts.last().toDouble()) ++g.noisy;
        }
        g.rows << texts;
    }
    if (m.hasTotals()) {
        for (int c : cols) g.totals << m.totalText(c);
        // The first column of the totals row is replaced by 合计, so the files must carry that label
        // there.
        g.totals[0] = QStringLiteral("合计");
    }
    return g;
}

// A report's columns in their order, hidden ones left out.
Grid gridOf(const ReportModel& m) {
    QList<int> cols;
    for (int c = 0; c < m.columns().size(); ++c) {
        if (m.columns()[c].visible) cols << c;
    }
    return gridOf(m, cols);
}

// A list's visible columns in the order the list gives them.
Grid gridOf(const ListModel& m) {
    return gridOf(m, m.visibleColumns());
}

// Captions ending in 编号, 代码, 条形码 or 单号 mark columns whose values stay text.
const QRegularExpression kCode(QStringLiteral("(编号|代码|条形码|单号)$"));
const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
const QRegularExpression kDateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
// Group 1 captures the digits after the point, e.g. 880 for 8.880.
const QRegularExpression kFigure(QStringLiteral("^-?\\d+\\.(\\d+)$"));
const QRegularExpression kWhole(QStringLiteral("^-?\\d+$"));

// A code, a name, 是/否 or 合计: text in every file, even when it looks like a number.
bool isText(const QString& caption, const QString& text) {
    // A code column is always text; any other value is text unless it looks like a date, date and
    // time, decimal figure or whole number, so 000123 under 货品编号 is text while 3 under a quantity
    // caption is not.
    return kCode.match(caption).hasMatch() ||
           !(kDate.match(text).hasMatch() || kDateTime.match(text).hasMatch() ||
             kFigure.match(text).hasMatch() || kWhole.match(text).hasMatch());
}

// A spreadsheet cell (as readback.py gives it) against the grid's text.
void expectXlsxCell(const QString& where, const QString& caption, const QString& text,
                    const QJsonValue& cell) {
    SCOPED_TRACE(where.toStdString() + " " + caption.toStdString() + " «" + text.toStdString() + "»");
    // An empty grid text must leave the cell empty.
    if (text.isEmpty()) {
        EXPECT_TRUE(cell.isNull() || cell.isUndefined());
        return;
    }
    // The assertion returns from this helper only, so the caller goes on with the next cell.
    ASSERT_TRUE(cell.isObject());
    const QJsonObject o = cell.toObject();
    const QString v = o.value("v").toString(), type = o.value("t").toString(),
                  format = o.value("f").toString();
    if (isText(caption, text)) {
        EXPECT_EQ(type, "str");
        EXPECT_EQ(o.value("dt").toString(), "s");
        EXPECT_EQ(v, text);
    } else if (kDate.match(text).hasMatch()) {
        EXPECT_EQ(type, "datetime");
        EXPECT_EQ(format, "yyyy-mm-dd");
        EXPECT_EQ(v, text + " 00:00:00");
    } else if (kDateTime.match(text).hasMatch()) {
        EXPECT_EQ(type, "datetime");
        EXPECT_EQ(format, "yyyy-mm-dd hh:mm:ss");
        EXPECT_EQ(v, text);
    } else if (const auto fig = kFigure.match(text); fig.hasMatch()) {
        // The grid shows the set's decimals; the cell holds that number (its
        // shortest text has no more digits) in a format of as many decimals.
        EXPECT_EQ(fig.captured(1).size(), kDecimals);
        EXPECT_TRUE(type == "float" || type == "int") << type.toStdString();
        EXPECT_EQ(format, QStringLiteral("0.") + QString(kDecimals, '0'));
        EXPECT_EQ(v.toDouble(), text.toDouble()) << v.toStdString();
        // The part after the point in the reader's text must not be longer than the set's
        // decimals.
        EXPECT_LE(v.section('.', 1).size(), kDecimals) << v.toStdString();
    } else {
        // Whole numbers must be integers with the format 0.
        EXPECT_EQ(type, "int");
        EXPECT_EQ(format, "0");
        EXPECT_EQ(v, text);
    }
}

// The three files of one table against the grid; `range` is the line above the header.
void expectFiles(const QString& title, const QString& range, const Grid& g, const QJsonObject& xlsx,
                 const QJsonObject& csv, const QJsonValue& json) {
    SCOPED_TRACE(title.toStdString());
    // The workbook: its sheet named after the table, title, dates, header, rows, 合计.
    EXPECT_EQ(xlsx.value("sheets").toArray(), QJsonArray{title});
    const QJsonArray rows = xlsx.value("rows").toArray();
    // Title, range line and header come before the data rows, then an optional totals row; five
    // data rows with totals make nine rows.
    ASSERT_EQ(rows.size(), 3 + g.rows.size() + (g.totals.isEmpty() ? 0 : 1));
    EXPECT_EQ(rows[0].toArray()[0].toObject().value("v").toString(), title);
    const QJsonValue second = rows[1].toArray()[0];
    // When the range is empty, as for the master lists, the second row's first cell may be absent,
    // which compares as an empty text.
    EXPECT_EQ(second.isObject() ? second.toObject().value("v").toString() : QString(), range);
    const QJsonArray header = rows[2].toArray();
    ASSERT_EQ(header.size(), g.headers.size());
    for (int c = 0; c < g.headers.size(); ++c)
        EXPECT_EQ(header[c].toObject().value("v").toString(), g.headers[c]);
    // The totals row is checked like a data row in the workbook and the CSV.
    QList<QStringList> shown = g.rows;
    if (!g.totals.isEmpty()) shown << g.totals;
    for (int r = 0; r < shown.size(); ++r) {
        const QJsonArray cells = rows[3 + r].toArray();
        for (int c = 0; c < g.headers.size(); ++c) {
            expectXlsxCell(QStringLiteral("xlsx row %1").arg(r + 1), g.headers[c], shown[r][c], cells.at(c));
        }
    }

    // The CSV file: a byte-order mark, then exactly the grid's texts.
    EXPECT_TRUE(csv.value("bom").toBool());
    const QJsonArray lines = csv.value("rows").toArray();
    // One header line plus one line per shown row, totals included.
    ASSERT_EQ(lines.size(), 1 + shown.size());
    EXPECT_EQ(lines[0].toVariant().toStringList(), g.headers);
    for (int r = 0; r < shown.size(); ++r)
        EXPECT_EQ(lines[1 + r].toVariant().toStringList(), shown[r]) << "csv row " << r + 1;

    // JSON: a number in the grid's very digits, text as text.
    if (json.isUndefined()) return;  // record list prints the texts it always printed
    const QJsonArray objects = json.toArray();
    // JSON holds only the data rows, not the totals.
    ASSERT_EQ(objects.size(), g.rows.size());
    for (int r = 0; r < g.rows.size(); ++r) {
        const QJsonObject o = objects[r].toObject();
        // Each row object is keyed by the column captions, one member per column.
        EXPECT_EQ(o.size(), g.headers.size());
        for (int c = 0; c < g.headers.size(); ++c) {
            const QString& text = g.rows[r][c];
            const QJsonValue v = o.value(g.headers[c]);
            SCOPED_TRACE("json row " + std::to_string(r + 1) + " " + g.headers[c].toStdString());
            if (text.isEmpty()) {
                // toString("x") returns x for a non-string, so an empty text must be null or an
                // empty string, never a number.
                EXPECT_TRUE(v.isNull() || v.toString("x").isEmpty());
            } else if (isText(g.headers[c], text) || kDate.match(text).hasMatch() ||
                       kDateTime.match(text).hasMatch()) {
                EXPECT_EQ(v.toString(), text);
            } else {
                // A number is reported as an object whose number member must hold exactly the
                // grid's digits.
                EXPECT_EQ(v.toObject().value("number").toString(), text);
            }
        }
    }
}

// Fixture that builds the books through the command line, so every report and list has data.
class Exports : public CliBooksTest {
protected:
    void SetUp() override {
        CliBooksTest::SetUp();
        // Stops when the base set-up failed or skipped the test.
        if (HasFatalFailure() || IsSkipped()) return;
        auto bdb = cli->openBooks();
        // Sets the decimals on every row of 参数表.
        bdb->exec("UPDATE 参数表 SET 小数点位数 = ?", {kDecimals});
        bdb->exec("INSERT INTO 仓库表 (仓库名称, 排序) VALUES ('总仓', 1), ('门店', 2)");
        bdb->exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
        // A code and a bar code made of digits, a leading zero in each; limits
        // that put one product over its upper limit and the other short.
        bdb->exec(
            "INSERT INTO 货品表 (货品编号, 货品名称, 类别ID, 条形码, 单位, 采购价, 批发价, 库存上限, "
            "库存下限, 排序) "
            "VALUES ('000123', '螺丝', (SELECT MAX(ID) FROM 货品类别表), '012345678905', '个', 2.96, 2.96, "
            "5, "
            "0, 1), ('A01', '螺母', 0, NULL, '只', 1.1, 1.5, 0, 100, 2), ('K01', '套件', 0, NULL, '套', 0, "
            "0, 0, "
            "0, 3)");
        bdb->exec("INSERT INTO 部门表 (部门代码, 部门名称, 排序) VALUES ('01', '采购部', 1)");
        bdb->exec("INSERT INTO 员工表 (员工代码, 员工姓名, 排序) VALUES ('007', '张三', 1)");
        bdb->exec("INSERT INTO 帐户表 (帐户代码, 帐户名称, 排序) VALUES ('1001', '工商银行', 1)");
        bdb->exec(
            "INSERT INTO 往来单位表 (单位代码, 单位名称, 供应商, 客户, 排序) VALUES ('0815', '甲厂', 1, 1, "
            "1)");
        QString out;
        // Turns every feature on before any documents are imported.
        ASSERT_EQ(cli->onBooks({"features", "on"}, &out), 0) << out.toStdString();
        // Opening stock as warehouse, product code, quantity and price.
        ASSERT_EQ(
            cli->onBooks({"opening", "import",
                          cli->write("o.csv", "总仓,000123,10,2.96\n总仓,A01,20,1.1\n门店,000123,1,2.96\n")},
                         &out),
            0)
            << out.toStdString();
        // Goes live in period 6 of 2026, before the documents dated from the tenth.
        ASSERT_EQ(cli->onBooks({"go-live", "--year", "2026", "--period", "6", "--date", "2026-06-01"}, &out),
                  0)
            << out.toStdString();
        // Three of everything at 2.96: their sums are 8.879999999999999 in a double.
        QByteArray docs = "[";
        // Four documents on each of three days; each object ends with a comma so the array
        // continues into the block below.
        for (int day : {10, 11, 12}) {
            docs += QStringLiteral(R"(
                {"type": "采购收货单", "date": "2026-06-%1", "warehouse": "总仓", "partner": "0815",
                 "department": "01", "salesman": "007", "lines": [{"product": "000123", "quantity": 1, "price": 2.96}]},
                {"type": "销售出货单", "date": "2026-06-%1", "warehouse": "总仓", "partner": "0815",
                 "department": "01", "salesman": "007", "lines": [{"product": "000123", "quantity": 1, "price": 2.96}]},
                {"type": "收款单", "date": "2026-06-%1", "account": "1001", "partner": "0815", "iotype": "收货款",
                 "amount": 2.96},
                {"type": "付款单", "date": "2026-06-%1", "account": "1001", "partner": "0815", "iotype": "付货款",
                 "amount": 2.96},)")
                        .arg(day)
                        .toUtf8();
        }
        // The issue's quantities 0.1 and 0.2 do not add up to exactly 0.3 in a double, another
        // figure with noise behind it.
        docs += R"(
            {"type": "入库单", "date": "2026-06-13", "warehouse": "总仓", "department": "01", "iotype": "其他入库",
             "lines": [{"product": "A01", "quantity": 3, "price": 2.96}]},
            {"type": "出库单", "date": "2026-06-13", "warehouse": "总仓", "department": "01", "iotype": "领料出库",
             "lines": [{"product": "A01", "quantity": 0.1}, {"product": "A01", "quantity": 0.2}]},
            {"type": "调拨单", "date": "2026-06-14", "from": "总仓", "to": "门店",
             "lines": [{"product": "000123", "quantity": 1}]},
            {"type": "组装拆卸单", "date": "2026-06-14", "warehouse": "总仓", "kind": "组装", "product": "K01",
             "quantity": 1, "price": 4.06, "amount": 4.06,
             "lines": [{"product": "000123", "quantity": 1}, {"product": "A01", "quantity": 1}]},
            {"type": "采购退货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "0815",
             "lines": [{"product": "000123", "quantity": 1, "price": 2.96}]},
            {"type": "销售退货单", "date": "2026-06-15", "warehouse": "总仓", "partner": "0815",
             "lines": [{"product": "000123", "quantity": 1, "price": 2.96}]}
        ])";
        ASSERT_EQ(cli->onBooks({"bill", "import", cli->write("b.json", docs)}, &out), 0) << out.toStdString();
        // Keeps the output lines that look like document numbers: capital letters followed by
        // digits.
        const QStringList numbers = out.split('\n').filter(QRegularExpression("^[A-Z]+\\d+$"));
        // Twelve documents from the loop plus six here.
        ASSERT_EQ(numbers.size(), 18) << out.toStdString();
        // Approves all of them, so lists queried with --approved see them.
        ASSERT_EQ(cli->onBooks(QStringList{"bill", "approve"} + numbers, &out), 0) << out.toStdString();
    }

    // Path of a file in the command line's working place.
    QString file(const QString& name) const { return cli->filePath(name); }
};

// What the command line is given for a box a report cannot run without.
QString requiredBoxValue(BoxSubject s) {
    // The values are rows created in SetUp, so each required box names something that exists; an
    // unlisted subject gets an empty text.
    switch (s) {
        case BoxSubject::Product:
            return QStringLiteral("000123");
        case BoxSubject::Partner:
            return QStringLiteral("0815");
        case BoxSubject::Account:
            return QStringLiteral("1001");
        case BoxSubject::Warehouse:
            return QStringLiteral("总仓");
        case BoxSubject::Department:
            return QStringLiteral("01");
        case BoxSubject::Salesman:
            return QStringLiteral("007");
        case BoxSubject::Operator:
            return QStringLiteral("管理员");
        case BoxSubject::ProductType:
            return QStringLiteral("五金");
        case BoxSubject::BusinessType:
            return QStringLiteral("销售出货");
    }
    return {};
}

TEST_P(Exports, EveryReportAndListReadsInASpreadsheetAsTheGridShowsIt) {
    // Checks that openpyxl imports before any file is written.
    QProcess probe;
    probe.start(kPython, {"-c", "import openpyxl"});
    ASSERT_TRUE(probe.waitForFinished(60000) && probe.exitCode() == 0)
        << "the test reads the files with Debian's python3-openpyxl (scripts/deps.sh installs it)";

    TDM dm(server->admin().openDatabase(books));
    struct Table {
        QString title, range, stem;
        Grid grid;
    };
    QList<Table> tables;
    QStringList files;
    // Adds the workbook and CSV paths, asks for JSON on standard output, stores that output as the
    // stem's JSON file, and registers all three files for reading back.
    auto run = [&](const QStringList& args, const QString& stem) {
        const CliRun r = cli->onBooks(
            args + QStringList{"--xlsx", file(stem + ".xlsx"), "--csv", file(stem + ".csv"), "--json"});
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.text().toStdString();
        QFile json(file(stem + ".json"));
        EXPECT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(r.out.toUtf8());
        files << "xlsx:" + file(stem + ".xlsx") << "csv:" + file(stem + ".csv")
              << "json:" + file(stem + ".json");
    };

    // Every report of the program, with the time and the boxes it needs.
    int n = 0;
    // The command line and the in-process model get the same time and required boxes, so their
    // results can be compared.
    for (const ReportDef& def : reportDefs()) {
        ReportParams p = defaultParams(dm.db(), def);
        QStringList args{"report", def.title};
        QString range;
        if (def.time == ReportTime::DateRange) {
            args << "--from"
                 << "2026-06-01"
                 << "--to"
                 << "2026-06-30";
            p.from = QDate(2026, 6, 1), p.to = QDate(2026, 6, 30);
            range = QStringLiteral("查询日期：2026-06-01 至 2026-06-30");
        } else if (def.time == ReportTime::Period) {
            args << "--year"
                 << "2026"
                 << "--period"
                 << "6";
            p.year = 2026, p.period = 6;
            range = QStringLiteral("年度：2026 期间：6");
        }
        for (const ReportBox& box : def.boxes) {
            // Only boxes with a required message are filled; the rest keep their defaults on both
            // sides.
            if (box.requiredMessage.isEmpty()) continue;
            args << "--" + box.key << requiredBoxValue(box.subject);
            p.set(box.key, requiredBoxValue(box.subject));
        }
        // One counter runs through reports, lists and master lists, so every stem is unique.
        const QString stem = QStringLiteral("r%1").arg(++n);
        run(args, stem);
        ReportModel m(dm.session(), def);
        m.open(p);
        tables << Table{def.title, range, stem, gridOf(m)};
    }
    // Every document list, its approved documents of the month.
    const QList<DocumentListDef> lists = documentListDefs();
    ASSERT_FALSE(lists.isEmpty());
    for (const DocumentListDef& def : lists) {
        const QString stem = QStringLiteral("l%1").arg(++n);
        // The month's approved documents; the parameters below match these options.
        run({"list", def.title, "--from", "2026-06-01", "--to", "2026-06-30", "--approved"}, stem);
        DocListParams p;
        p.from = QDate(2026, 6, 1), p.to = QDate(2026, 6, 30), p.approved = true;
        // The list as its window reads it: stored columns, the set's decimals.
        ListQuery q = documentListQuery(def);
        q.filter = documentListCondition(dm.db(), def, p);
        ListController list(dm.db(), def.title, q);
        list.setSession(&dm.session());
        list.open();
        tables << Table{def.title, QStringLiteral("起始日期：2026-06-01 终止日期：2026-06-30"), stem,
                        gridOf(list.model())};
    }

    // The master lists through record list, as their windows read them.
    for (const MasterTableDecl* decl : {&productTable(), &partnerTable(), &accountTable()}) {
        const QString stem = QStringLiteral("m%1").arg(++n);
        run({"record", "list", decl->title}, stem);
        // Drops the JSON entry just added, so that file is not read back and its JSON is not
        // compared.
        files.removeLast();  // its JSON is the texts, as before
        ListController list(dm.db(), decl->table, masterTableQuery(*decl));
        list.setSession(&dm.session());
        list.open();
        tables << Table{decl->title, QString(), stem, gridOf(list.model())};
    }

    // One run of the reader for every file of every table.
    const QJsonObject read = readBack(files);
    ASSERT_FALSE(read.isEmpty());
    int rows = 0, noisy = 0, codes = 0;
    for (const Table& t : tables) {
        expectFiles(t.title, t.range, t.grid, read.value("xlsx:" + file(t.stem + ".xlsx")).toObject(),
                    read.value("csv:" + file(t.stem + ".csv")).toObject(),
                    read.value("json:" + file(t.stem + ".json")));
        rows += int(t.grid.rows.size());
        noisy += t.grid.noisy;
        // Counts rows with a cell that is exactly 000123, the digit code with a leading zero.
        for (const QStringList& r : t.grid.rows) codes += int(r.contains("000123"));
    }
    // The fixture does what it is for: rows everywhere, sums with float
    // noise behind the figures shown, a code of digits with a leading zero.
    EXPECT_GE(rows, int(tables.size()));
    EXPECT_GT(noisy, 0);
    EXPECT_GT(codes, 0);

    // Standard output carries no byte-order mark.
    const CliRun plain =
        cli->onBooks({"report", "商品销售汇总表", "--from", "2026-06-01", "--to", "2026-06-30"});
    ASSERT_EQ(plain.code, 0) << plain.text().toStdString();
    EXPECT_TRUE(plain.out.startsWith(QStringLiteral("序号,"))) << plain.out.left(20).toStdString();
}

// The windows' 导出 writes what lanyi-cli writes: the same bytes of CSV, the
// same cells of the workbook.
TEST_P(Exports, TheWindowsExportWhatTheCommandLineWrites) {
    TDM dm(server->admin().openDatabase(books));
    ScriptedMessages msgs;
    QStringList files;
    // Writes the command line's files beside the window's, compares the CSV texts, and queues both
    // workbooks for comparison after reading back.
    auto same = [&](const QString& stem, const QStringList& args) {
        const CliRun r = cli->onBooks(
            args + QStringList{"--xlsx", file(stem + "-cli.xlsx"), "--csv", file(stem + "-cli.csv")});
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        QFile a(file(stem + ".csv")), b(file(stem + "-cli.csv"));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(a.readAll()), QString::fromUtf8(b.readAll())) << stem.toStdString();
        files << "xlsx:" + file(stem + ".xlsx") << "xlsx:" + file(stem + "-cli.xlsx");
    };

    // Opens the report window, sets its dates, and runs the query with its button.
    TfrmReport* report = openReport(dm.session(), *findReport("商品销售汇总表"));
    ASSERT_TRUE(report);
    child<QDateEdit>(report, "pdate1")->setDate(QDate(2026, 6, 1));
    child<QDateEdit>(report, "pdate2")->setDate(QDate(2026, 6, 30));
    QTest::mouseClick(child<QAbstractButton>(report, "SpeedButton1"), Qt::LeftButton);
    ASSERT_GT(report->model().rowCount(), 0);
    for (int index : {1, 2}) {
        // Each pass picks another filter in the chooser and returns the stem report; together they
        // must produce report.csv and report.xlsx for same().
        TfrmReport::setFileChooser([&](QWidget*, const QString&, int* filter) {
            *filter = index;
            return file("report");
        });
        // Queues false as the answer to the next scripted message of the export.
        msgs.answerWith({false});
        QTest::mouseClick(child<QAbstractButton>(report, "btnAsSave"), Qt::LeftButton);
    }
    // Clears the chooser, since the lambda refers to locals of this test.
    TfrmReport::setFileChooser({});
    same("report", {"report", "商品销售汇总表", "--from", "2026-06-01", "--to", "2026-06-30"});
    delete report;

    const DocumentListDef& def = *findDocumentList("出货单查询");
    TfrmDocumentList list(dm.session(), def);
    child<QDateEdit>(&list, "pdate1")->setDate(QDate(2026, 6, 1));
    child<QDateEdit>(&list, "pdate2")->setDate(QDate(2026, 6, 30));
    // The checkbox named chkSH is set to match --approved on the command line.
    child<QCheckBox>(&list, "chkSH")->setChecked(true);
    list.Query();
    ASSERT_GT(list.model().rowCount(), 0);
    ASSERT_TRUE(list.exportTo(file("list.xlsx"), ExportFormat::Xlsx));
    ASSERT_TRUE(list.exportTo(file("list.csv"), ExportFormat::Text));
    same("list", {"list", def.title, "--from", "2026-06-01", "--to", "2026-06-30", "--approved"});

    const QJsonObject read = readBack(files);
    // Files come in pairs, the window's then the command line's; each pair must read back the
    // same, with more than title, range and header rows.
    for (int i = 0; i + 1 < files.size(); i += 2) {
        EXPECT_EQ(read.value(files[i]), read.value(files[i + 1])) << files[i].toStdString();
        EXPECT_GT(read.value(files[i]).toObject().value("rows").toArray().size(), 3);
    }
}

// Runs the command line fixture's tests once per database engine.
LANYI_INSTANTIATE_ENGINES(Exports);

// Titles Excel would refuse as sheet names, dates with a time, codes of digits.
TEST(ExportCells, SheetNamesDatesAndCodesAsASpreadsheetReadsThem) {
    QTemporaryDir dir;
    ExportTable t;
    // A title with every character a sheet name may not hold, and longer than a sheet name may be.
    t.title = QStringLiteral("进/出:[汇总]*?\\表 'abcdefghijklmnopqrstuvwxyz0123456789");
    t.range = QStringLiteral("查询日期：2026-06-01 至 2026-06-30");
    t.headers = {"时间", "日期", "货品编号", "金额"};
    t.rowCount = 1;
    // One row: a date with time and a plain date, both as dates, a digit code as text, and a
    // figure with two decimals.
    t.cell = [](int, int c) -> ExportCell {
        switch (c) {
            case 0:
                return {"2026-06-15 10:20:30", CellKind::Date};
            case 1:
                return {"2026-06-15", CellKind::Date};
            case 2:
                return {"000123", CellKind::Text};
            default:
                return {"8.88", CellKind::Figure, 2};
        }
    };
    const QString path = dir.filePath("t.xlsx");
    writeExport(path, ExportFormat::Xlsx, t);
    const QJsonObject read = readBack({"xlsx:" + path});
    const QJsonObject book = read.value("xlsx:" + path).toObject();
    // 31 characters, each of []:*?/\ made "_".
    EXPECT_EQ(book.value("sheets").toArray(),
              QJsonArray{QStringLiteral("进_出__汇总____表 'abcdefghijklmnopq")});
    // Index 3 is the first data row after title, range and header.
    const QJsonArray row = book.value("rows").toArray().at(3).toArray();
    auto cell = [&](int c, const char* key) { return row.at(c).toObject().value(key).toString(); };
    EXPECT_EQ(cell(0, "v"), "2026-06-15 10:20:30");
    EXPECT_EQ(cell(0, "t"), "datetime");
    EXPECT_EQ(cell(0, "f"), "yyyy-mm-dd hh:mm:ss");
    // The plain date gets midnight and a date-only format.
    EXPECT_EQ(cell(1, "v"), "2026-06-15 00:00:00");
    EXPECT_EQ(cell(1, "f"), "yyyy-mm-dd");
    EXPECT_EQ(cell(2, "v"), "000123");
    EXPECT_EQ(cell(2, "t"), "str");
    // A figure with two decimals is stored as 8.88 with format 0.00.
    EXPECT_EQ(cell(3, "v"), "8.88");
    EXPECT_EQ(cell(3, "f"), "0.00");
    // A quote at the start or end becomes an underscore, the name history gets one appended, and a
    // blank name becomes Sheet1.
    EXPECT_EQ(sheetNameOf(QStringLiteral("'History'")), "_History_");
    EXPECT_EQ(sheetNameOf(QStringLiteral("history")), "history_");
    EXPECT_EQ(sheetNameOf(QStringLiteral(" ")), "Sheet1");
}

}  // namespace
