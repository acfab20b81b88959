// Reading .xlsx workbooks for the import: a row that cannot be read is a bad
// row with its number (the import then takes nothing), and a workbook that
// would unpack to more than the import ever needs is refused before unpacking.

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/session.h"
#include "masterdata/importfile.h"
#include "masterdata/masterimport.h"
#include "masterdata/masterrecords.h"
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
