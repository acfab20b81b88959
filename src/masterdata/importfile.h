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

struct ImportTable {
    QStringList header;
    int headerLine = 1;
    QList<QStringList> rows;
    QList<int> lines;  // the file's line (CSV) or row number (xlsx) of each row
    QString encoding;  // what a CSV file was read as: "UTF-8" or "GB18030"
};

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
