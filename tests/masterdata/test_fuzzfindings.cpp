// Workbooks the fuzzing of the .xlsx reader found mishandled: each is read
// and reported as a user would meet it, on both engines.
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

// A workbook made by libxlsxwriter whose first sheet is these rows.
QString workbookWithRows(const QTemporaryDir& dir, const QByteArray& rows) {
    const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    workbook_add_worksheet(wb, "货品");
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
        "</sheetData></worksheet>";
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

class FuzzFindings : public DbTest {
protected:
    QTemporaryDir dir;
};

// A row without its number follows the one before; after the largest number a
// sheet can carry, the count used to run over into negative row numbers.
TEST_P(FuzzFindings, RowsAfterTheLargestRowNumberKeepIt) {
    const QByteArray rows = "<row r=\"1\">" + text("A1", "货品编号") + text("B1", "货品名称") +
                            "</row>"
                            "<row r=\"2147483647\">" +
                            text("A2147483647", "G1") + text("B2147483647", "螺丝") +
                            "</row>"
                            "<row><c r=\"A1\" t=\"e\"><v>#N/A</v></c>" +
                            text("B1", "错误值") + "</row>";
    const ImportTable t = readImportFile(workbookWithRows(dir, rows));
    EXPECT_EQ(t.lines, QList<int>({2147483647}));
    ASSERT_EQ(t.unreadable.size(), 1);
    EXPECT_EQ(t.unreadable[0].line, 2147483647);
    const ImportOutcome out = importMasterData(session(), productTable(), t);
    QStringList got;
    for (const ImportProblem& p : out.problems) got << describeProblem(p);
    EXPECT_EQ(got, QStringList({"第2147483647行 货品编号：单元格 A2147483647：是错误值 #N/A"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 货品表").toInt(), 0);
}

LANYI_INSTANTIATE_ENGINES(FuzzFindings);

}  // namespace
