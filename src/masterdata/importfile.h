#pragma once
// Reading a table of master data from a file: CSV (UTF-8 with or without a
// byte-order mark, or GB18030 as spreadsheet programs on Chinese systems
// write it) or the first sheet of an .xlsx workbook.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lanyi {

enum class TextEncoding { Auto, Utf8, Gb18030 };

// "auto", "utf-8"/"utf8", "gb18030"/"gbk"; false when unknown.
bool parseTextEncoding(const QString& name, TextEncoding& out);

// A row of the file that could not be read (an .xlsx cell that names a
// missing shared string, holds an error value, …): never imported, and
// reported with its row number so that it is not silently lost.
struct UnreadableRow {
    int line = 0;
    QString column;  // the header's text of the cell's column, else the cell reference
    QString reason;
};

struct ImportTable {
    QStringList header;
    int headerLine = 1;
    QList<QStringList> rows;
    QList<int> lines;  // the file's line (CSV) or row number (xlsx) of each row
    QString encoding;  // what a CSV file was read as: "UTF-8" or "GB18030"
    QList<UnreadableRow> unreadable;
};

// The most an .xlsx workbook may unpack to, all its parts together: a larger
// one is refused by the sizes its archive declares, before anything is unpacked.
inline constexpr qint64 kMaxWorkbookBytes = 200LL * 1024 * 1024;

class ImportFileError : public std::runtime_error {
public:
    explicit ImportFileError(const QString& m) : std::runtime_error(m.toStdString()), m_message(m) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// By the file's extension (.xlsx, otherwise CSV). Throws ImportFileError.
ImportTable readImportFile(const QString& path, TextEncoding encoding = TextEncoding::Auto);
// CSV from bytes already read.
ImportTable parseCsv(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Auto);
ImportTable readXlsx(const QString& path);

}  // namespace lanyi
