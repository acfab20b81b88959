// Reading the files of the import: an .xlsx workbook's cells as the
// spreadsheet shows them (dates, codes padded with zeros, formulas, tick
// boxes), made by openpyxl; a row that cannot be read is a bad row with its
// number (the import then takes nothing); a workbook that would unpack to more
// than the import ever needs is refused before unpacking; the header found
// below a title; text files with a byte-order mark in every encoding, made by
// iconv; messages that show every character they quote.

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "data/session.h"
#include "masterdata/importfile.h"
#include "masterdata/masterimport.h"
#include "masterdata/masterrecords.h"
#include "support/cliargs.h"
#include "support/testdb.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

// A workbook made by libxlsxwriter whose first sheet is replaced by this XML.
QString workbookWithSheet(const QTemporaryDir& dir, const QString& name, const QByteArray& rows) {
    const QString path = dir.filePath(name);
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "货品");
    worksheet_write_string(ws, 0, 0, "共享的文字", nullptr);  // shared string 0
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>" +
        rows + "</sheetData></worksheet>";
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    EXPECT_NE(z, nullptr);
    if (!z) return path;
    zip_source_t* src = zip_source_buffer(z, sheet.constData(), zip_uint64_t(sheet.size()), 0);
    EXPECT_GE(zip_file_add(z, "xl/worksheets/sheet1.xml", src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0);
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

QByteArray text(const char* ref, const char* value) {
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

class ImportFile : public DbTest {
protected:
    QTemporaryDir dir;
};

TEST_P(ImportFile, UnreadableRowsAreBadRowsWithTheirNumbers) {
    const QByteArray rows = "<row r=\"1\">" + text("A1", "货品编号") + text("B1", "货品名称") +
                            "</row>"  //
                            "<row r=\"2\">" +
                            text("A2", "G1") + text("B2", "螺丝") +
                            "</row>"  //
                            "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>99</v></c>" +
                            text("B3", "没有的编号") +
                            "</row>"
                            "<row r=\"4\"><c r=\"A4\" t=\"e\"><v>#N/A</v></c>" +
                            text("B4", "错误值") +
                            "</row>"
                            "<row r=\"5\">" +
                            text("A5", "G5") +
                            "<c r=\"B5\"><v>abc</v></c></row>"
                            // Unreadable and otherwise empty: it used to pass for a blank row.
                            "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>x</v></c></row>"
                            "<row r=\"7\"><c r=\"A7\" t=\"s\"><v>0</v></c>" +
                            text("B7", "读得出") +
                            "</row>"
                            "<row r=\"8\">" +
                            text("A8", "G8") + "<c r=\"B8\" t=\"b\"><v>2</v></c></row>";
    const QString path = workbookWithSheet(dir, "bad.xlsx", rows);

    const ImportTable t = readImportFile(path);
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.lines, QList<int>({2, 7}));
    EXPECT_EQ(t.rows[1], QStringList({"共享的文字", "读得出"}));

    const ImportOutcome out = importMasterData(session(), productTable(), t);
    QStringList got;
    for (const ImportProblem& p : out.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第3行 货品编号：单元格 A3：共享字符串“99”不存在",
                                "第4行 货品编号：单元格 A4：是错误值 #N/A",
                                "第5行 货品名称：单元格 B5：不是数字：abc",
                                "第6行 货品编号：单元格 A6：共享字符串“x”不存在",
                                "第8行 货品名称：单元格 B8：不是逻辑值：2"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 货品表").toInt(), 0);
}

// A row without its number follows the one before; after the largest number a
// sheet can carry, the count used to run over into negative row numbers.
TEST_P(ImportFile, RowsAfterTheLargestRowNumberKeepIt) {
    const QByteArray rows = "<row r=\"1\">" + text("A1", "货品编号") + text("B1", "货品名称") +
                            "</row>"
                            "<row r=\"2147483647\">" +
                            text("A2147483647", "G1") + text("B2147483647", "螺丝") +
                            "</row>"
                            "<row><c r=\"A1\" t=\"e\"><v>#N/A</v></c>" +
                            text("B1", "错误值") + "</row>";
    const ImportTable t = readImportFile(workbookWithSheet(dir, QStringLiteral("rows.xlsx"), rows));
    EXPECT_EQ(t.lines, QList<int>({2147483647}));
    ASSERT_EQ(t.unreadable.size(), 1);
    EXPECT_EQ(t.unreadable[0].line, 2147483647);
    const ImportOutcome out = importMasterData(session(), productTable(), t);
    QStringList got;
    for (const ImportProblem& p : out.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第2147483647行 货品编号：单元格 A2147483647：是错误值 #N/A"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 货品表").toInt(), 0);
}

LANYI_INSTANTIATE_ENGINES(ImportFile);

// The sizes a member declares, set to what a zip bomb declares: the member
// itself stays small, so only the declared sizes can refuse it.
void declareSize(QByteArray& zip, const QByteArray& member, quint32 size) {
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    int patched = 0;
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4)) {
        if (zip.mid(at + 30, member.size()) == member) {
            put(at + 22);
            ++patched;
        }
    }
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        if (zip.mid(at + 46, member.size()) == member) {
            put(at + 24);
            ++patched;
        }
    }
    EXPECT_EQ(patched, 2);
}

TEST(WorkbookSize, AWorkbookThatWouldUnpackBeyondTheLimitIsRefusedBeforeUnpacking) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        quint32 declared;  // 0: as written
        bool refused;
    } cases[] = {
        {"as written", 0, false},
        {"one member of 1 GiB", 1u << 30, true},
        {"just over the limit", quint32(kMaxWorkbookBytes) + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = workbookWithSheet(
            dir, QStringLiteral("%1.xlsx").arg(c.declared),
            "<row r=\"1\">" + text("A1", "货品编号") + "</row><row r=\"2\">" + text("A2", "G1") + "</row>");
        // A stored member, so that what the archive declares is all there is to change.
        {
            int err = 0;
            zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
            ASSERT_NE(z, nullptr);
            static const char body[] = "padding";
            zip_source_t* src = zip_source_buffer(z, body, sizeof body - 1, 0);
            const zip_int64_t i = zip_file_add(z, "xl/media/big.bin", src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(i, 0);
            ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0), 0);
            ASSERT_EQ(zip_close(z), 0);
        }
        if (c.declared) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            declareSize(bytes, "xl/media/big.bin", c.declared);
            f.seek(0);
            f.write(bytes);
        }
        try {
            const ImportTable t = readImportFile(path);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(t.rows.size(), 1);
        } catch (const ImportFileError& e) {
            EXPECT_TRUE(c.refused) << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("工作簿解压后超过 200 MB，不能导入"));
        }
    }
}

}  // namespace

namespace {

const QString kFixtures = QStringLiteral(QT_TESTCASE_SOURCEDIR "/masterdata/fixtures");

// The workbooks as committed beside their generator and, where Debian's
// openpyxl is installed, as the generator makes them now.
QStringList workbookDirs(const QTemporaryDir& scratch) {
    QStringList dirs{kFixtures};
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import openpyxl"});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return dirs;
    QProcess make;
    make.start("/usr/bin/python3", {kFixtures + "/make_xlsx.py", scratch.path()});
    EXPECT_TRUE(make.waitForFinished(120000));
    EXPECT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    dirs << scratch.path();
    return dirs;
}

// The cell of the row with this line number under this caption.
QString cellOf(const ImportTable& t, int line, const QString& caption) {
    const int r = int(t.lines.indexOf(line));
    const int c = int(t.header.indexOf(caption));
    if (r < 0 || c < 0) return QStringLiteral("<no line %1 or caption %2>").arg(line).arg(caption);
    return t.rows[r].value(c);
}

const QStringList kShopHeader = {"货品编号", "货品名称", "类别", "条形码", "零售价",
                                 "规格",     "备注",     "停用", "型号"};

TEST(Workbooks, CellsReadAsTheSpreadsheetShowsThem) {
    QTemporaryDir scratch;
    struct Case {
        const char* file;
        int line;
        const char* caption;
        const char* shown;
        const char* what;
    } cases[] = {
        {"shop-products.xlsx", 5, "货品编号", "000123", "a code formatted 000000"},
        {"shop-products.xlsx", 6, "条形码", "0000000000123", "a bar code formatted with 13 zeros"},
        {"shop-products.xlsx", 5, "条形码", "6901234567892", "a long number in the General format"},
        {"shop-products.xlsx", 5, "零售价", "9", "a formula with the result a program stored"},
        {"shop-products.xlsx", 5, "型号", "M6-10", "a text formula (t=str) with its result"},
        {"shop-products.xlsx", 5, "货品名称", "螺丝", "an inline string"},
        {"shop-products.xlsx", 5, "备注", "2026-01-15", "a date cell (yyyy-mm-dd) in a text field"},
        {"shop-products.xlsx", 6, "备注", "2026-01-15", "a date in the built-in format 14"},
        {"shop-products.xlsx", 6, "型号", "2026-01-15", "a date formatted yyyy\"年\"m\"月\"d\"日\""},
        {"shop-products.xlsx", 6, "规格", "2026-01-15 10:30:00", "a date and time"},
        {"shop-products.xlsx", 5, "停用", "否", "a tick box left empty"},
        {"shop-products.xlsx", 6, "停用", "是", "a tick box ticked"},
        {"date1904.xlsx", 2, "备注", "2026-01-15", "a date of the 1904 date system"},
        {"date1904.xlsx", 2, "型号", "10:30:00", "a time of day"},
    };
    for (const QString& dir : workbookDirs(scratch)) {
        QHash<QString, ImportTable> read;
        for (const char* file : {"shop-products.xlsx", "date1904.xlsx"}) {
            SCOPED_TRACE((dir + "/" + file).toStdString());
            const ImportTable t = readMasterImportFile(productTable(), dir + "/" + file);
            EXPECT_TRUE(t.unreadable.isEmpty()) << t.unreadable.value(0).reason.toStdString();
            read.insert(file, t);
        }
        // A title, the date the list was made (with a formula never calculated) and a
        // blank row stand above the header.
        const ImportTable& shop = read.value("shop-products.xlsx");
        EXPECT_EQ(shop.headerLine, 4);
        EXPECT_EQ(shop.header, kShopHeader);
        EXPECT_EQ(shop.lines, QList<int>({5, 6}));
        for (const Case& c : cases) {
            SCOPED_TRACE((dir + "/" + c.file + ": " + c.what).toStdString());
            EXPECT_EQ(cellOf(read.value(c.file), c.line, c.caption), QString(c.shown));
        }
    }
}

TEST(Workbooks, TheHeaderIsFoundBelowATitleOrTheRowItShouldBeIsNamed) {
    const QString bothMissing =
        "找不到标题行：第1行缺少“货品名称”、“货品编号”；标题行须在表格的前10行之内，并写有列名“货品名称”、“货"
        "品编号”";
    const QString codeMissing =
        "找不到标题行：第2行缺少“货品编号”；标题行须在表格的前10行之内，并写有列名“货品名称”、“货品编号”";
    QByteArray notes;
    for (int i = 1; i <= 10; ++i) notes += "说明第" + QByteArray::number(i) + "行\n";
    struct Case {
        const char* what;
        QString file;    // a workbook of the fixtures, else
        QByteArray csv;  // a CSV file
        int headerLine;  // 0: refused with
        QString message;
        QStringList header;
        QList<QStringList> rows;
    } cases[] = {
        {"a title, a date line and a blank line above",
         {},
         "货品清单\n制表：张三\n\n货品编号,货品名称,类别\nC1,钉,五金\n",
         4,
         {},
         {"货品编号", "货品名称", "类别"},
         {{"C1", "钉", "五金"}}},
        {"tab separated below a title",
         {},
         "货品清单\n货品编号\t货品名称\nC1\t钉, 长\n",
         2,
         {},
         {"货品编号", "货品名称"},
         {{"C1", "钉, 长"}}},
        {"captions with a colon and zero-width spaces",
         {},
         "\xE2\x80\x8B货品编号：,货品名称\xE2\x80\x8B\nC1,钉\n",
         1,
         {},
         {"货品编号：", "货品名称"},
         {{"C1", "钉"}}},
        {"CSV: the header on line 11", {}, notes + "货品编号,货品名称\nC1,钉\n", 0, bothMissing, {}, {}},
        {"CSV: a header without the code", {}, "货品清单\n编号,货品名称\nC1,钉\n", 0, codeMissing, {}, {}},
        {"CSV: nothing at all", {}, "", 0, bothMissing, {}, {}},
        {"workbook: the header on row 12", "header-too-low.xlsx", {}, 0, bothMissing, {}, {}},
        {"workbook: a header without the code", "header-without-code.xlsx", {}, 0, codeMissing, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const ImportTable t = c.file.isEmpty()
                                      ? parseCsv(c.csv, TextEncoding::Auto, requiredCaptions(productTable()))
                                      : readMasterImportFile(productTable(), kFixtures + "/" + c.file);
            ASSERT_NE(c.headerLine, 0) << "read with the header on line " << t.headerLine;
            EXPECT_EQ(t.headerLine, c.headerLine);
            EXPECT_EQ(t.header, c.header);
            EXPECT_EQ(t.rows, c.rows);
            EXPECT_EQ(t.lines.value(0), c.headerLine + 1);
        } catch (const ImportFileError& e) {
            EXPECT_EQ(c.headerLine, 0) << e.message().toStdString();
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_P(ImportFile, AShopsWorkbookGoesInAsItShowsAndWhatItCannotTellIsRefused) {
    db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
    const ImportOutcome out = importMasterData(
        session(), productTable(), readMasterImportFile(productTable(), kFixtures + "/shop-products.xlsx"));
    ASSERT_TRUE(out.ok()) << describeProblem(out.problems.value(0)).toStdString();
    EXPECT_EQ(out.inserted, 2);
    const auto row = [&](const char* code) {
        const auto r =
            db().row("SELECT 货品名称, 条形码, 零售价, 规格, 备注, 停用, 型号 FROM 货品表 WHERE 货品编号 = ?",
                     {QString(code)});
        QStringList got;
        for (int i = 0; r && i < r->count(); ++i) got << r->value(i).toString();
        return got;
    };
    EXPECT_EQ(row("000123"), QStringList({"螺丝", "6901234567892", "9", "M6", "2026-01-15", "0", "M6-10"}));
    EXPECT_EQ(row("A-07"), QStringList({"垫片", "0000000000123", "1.5", "2026-01-15 10:30:00", "2026-01-15",
                                        "1", "2026-01-15"}));

    // A formula no program calculated is refused by row and cell, as is a date where a price belongs.
    const std::pair<const char*, const char*> refused[] = {
        {"formula-without-value.xlsx",
         "第2行 零售价：单元格 D2：公式没有计算结果：请在表格程序中保存后再导入"},
        {"date-as-price.xlsx", "第2行 零售价：“2026-01-15”不是有效的数字"},
    };
    for (const auto& [file, message] : refused) {
        const ImportOutcome out = importMasterData(
            session(), productTable(), readMasterImportFile(productTable(), kFixtures + "/" + file));
        QStringList got;
        for (const ImportProblem& p : out.problems) got << describeProblem(p);
        EXPECT_EQ(got, QStringList({message})) << file;
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 货品表").toInt(), 2);
}

// What a message quotes from a file it shows character for character, the
// invisible ones written out; a caption is read without them.
TEST_P(ImportFile, MessagesShowEveryCharacterTheyQuote) {
    db().insert("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
    QByteArray csv =
        "\xEF\xBB\xBF\xEF\xBB\xBF货品编号,货品名称\xE2\x80\x8B,类别,零售价,\xE2\x80\x8E品名\xC2\xAD\n"
        "Z1,钉,五金,\"1\xE2\x80\x8B\x32\",\n"
        "Z2,钉,五金,\"3\t4\",\n";
    const QStringList required = requiredCaptions(productTable());
    const ImportOutcome out =
        importMasterData(session(), productTable(), parseCsv(csv, TextEncoding::Auto, required));
    QStringList got;
    for (const ImportProblem& p : out.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第1行 品名：没有这一列"}));
    csv.replace("\xE2\x80\x8E品名\xC2\xAD", "规格");
    const ImportOutcome cells =
        importMasterData(session(), productTable(), parseCsv(csv, TextEncoding::Auto, required));
    got.clear();
    for (const ImportProblem& p : cells.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第2行 零售价：“1[U+200B]2”不是有效的数字",
                                "第3行 零售价：“3[U+0009]4”不是有效的数字"}));
    for (const QString& m : got) {
        for (QChar ch : m) {
            EXPECT_FALSE(ch.category() == QChar::Other_Format || ch.category() == QChar::Other_Control)
                << m.toStdString();
        }
    }
}

// A byte-order mark in UTF-8, UTF-16 and GB18030, as iconv writes each from
// a UTF-8 file that starts with one: dropped, whether the encoding is left
// to the reader or named, and named wrongly the mark still decides.
TEST(TextFiles, AByteOrderMarkIsDroppedInEveryEncodingLeftToTheReaderOrNamed) {
    QTemporaryDir dir;
    const QByteArray utf8 = "\xEF\xBB\xBF货品编号,货品名称,类别,规格\r\nG1,\"钢钉, 长\",五金,10mm\r\n";
    {
        QFile f(dir.filePath("utf8.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
    }
    struct Case {
        const char* iconvName;
        QByteArray mark;
        TextEncoding named;
        TextEncoding wrong;  // a name the mark overrules
        const char* read;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF", TextEncoding::Utf8, TextEncoding::Gb18030, "UTF-8"},
        {"UTF-16LE", "\xFF\xFE", TextEncoding::Utf16Le, TextEncoding::Utf8, "UTF-16LE"},
        {"UTF-16BE", "\xFE\xFF", TextEncoding::Utf16Be, TextEncoding::Utf16Le, "UTF-16BE"},
        // iconv's UTF-16 writes a mark of its own before the one of the file.
        {"UTF-16", "\xFF\xFE\xFF\xFE", TextEncoding::Utf16Le, TextEncoding::Gb18030, "UTF-16LE"},
        {"GB18030", "\x84\x31\x95\x33", TextEncoding::Gb18030, TextEncoding::Utf8, "GB18030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iconvName);
        const QString path = dir.filePath(QStringLiteral("%1.csv").arg(c.iconvName));
        QProcess iconv;
        iconv.start("iconv", {"-f", "UTF-8", "-t", c.iconvName, "-o", path, dir.filePath("utf8.csv")});
        ASSERT_TRUE(iconv.waitForFinished(30000));
        ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.readAll().startsWith(c.mark)) << "iconv wrote no mark";
        const std::pair<const char*, TextEncoding> modes[] = {
            {"auto", TextEncoding::Auto}, {"named", c.named}, {"named wrongly", c.wrong}};
        for (const auto& [mode, encoding] : modes) {
            SCOPED_TRACE(mode);
            const ImportTable t = readMasterImportFile(productTable(), path, encoding);
            EXPECT_EQ(t.encoding, QString(c.read));
            EXPECT_EQ(t.header, QStringList({"货品编号", "货品名称", "类别", "规格"}));
            EXPECT_EQ(t.rows, QList<QStringList>({{"G1", "钢钉, 长", "五金", "10mm"}}));
        }
    }
}

// The command line finds the header below a title, and takes a GB18030 file
// with its mark under either encoding name, for master data and opening stock.
class CliImportFile : public CliBooksTest {};

TEST_P(CliImportFile, ImportsAShopsFilesAsTheWindowsDo) {
    cli->openBooks()->exec("INSERT INTO 货品类别表 (类别名称, 排序) VALUES ('五金', 1)");
    CliRun r = cli->onBooks({"import", "products", kFixtures + "/shop-products.xlsx"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "导入完成：新增2条，修改0条");

    // The file of the report: UTF-8 with its mark, turned into GB18030 by iconv.
    const QString utf8 = cli->write("utf8.csv", "\xEF\xBB\xBF货品编号,货品名称,类别\nG1,钢钉,五金\n");
    const QString path = cli->filePath("gb.csv");
    QProcess iconv;
    iconv.start("iconv", {"-f", "UTF-8", "-t", "GB18030", "-o", path, utf8});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    for (const char* encoding : {"auto", "gb18030"}) {
        r = cli->onBooks({"import", "products", path, "--encoding", encoding});
        ASSERT_EQ(r.code, 0) << encoding << ": " << r.err.toStdString();
    }
    EXPECT_EQ(cli->openBooks()->scalar("SELECT 货品名称 FROM 货品表 WHERE 货品编号 = 'G1'").toString(),
              "钢钉");

    // The opening stock's file too, its heading line behind the mark.
    cli->openBooks()->exec("INSERT INTO 仓库表 (仓库名称) VALUES ('总仓')");
    const QString opening =
        cli->write("opening-utf8.csv", "\xEF\xBB\xBF仓库,货品编号,数量,成本价\n总仓,G1,10,1\n");
    iconv.start("iconv", {"-f", "UTF-8", "-t", "GB18030", "-o", cli->filePath("opening.csv"), opening});
    ASSERT_TRUE(iconv.waitForFinished(30000));
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    r = cli->onBooks({"opening", "import", cli->filePath("opening.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "已导入期初库存 1 条");

    r = cli->onBooks({"import", "products", kFixtures + "/header-without-code.xlsx"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(
        r.err.trimmed(),
        "找不到标题行：第2行缺少“货品编号”；标题行须在表格的前10行之内，并写有列名“货品名称”、“货品编号”");
}

LANYI_INSTANTIATE_ENGINES(CliImportFile);

}  // namespace
