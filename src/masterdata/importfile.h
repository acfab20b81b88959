#pragma once
// Reading a table of master data from a file: CSV (UTF-8, UTF-16 or GB18030
// as spreadsheet programs on Chinese systems write it, with or without a
// byte-order mark) or the first sheet of an .xlsx workbook, each cell as the
// spreadsheet shows it.

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace lanyi {

enum class TextEncoding { Auto, Utf8, Gb18030, Utf16Le, Utf16Be };

// "auto", "utf-8"/"utf8", "gb18030"/"gbk", "utf-16"/"utf-16le", "utf-16be";
// false when unknown.
bool parseTextEncoding(const QString& name, TextEncoding& out);

// A row of the file that could not be read (an .xlsx cell that names a
// missing shared string, holds an error value, a formula never calculated,
// …): never imported, and reported with its row number so that it is not
// silently lost.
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
    QString encoding;  // what a CSV file was read as ("UTF-8", "UTF-16LE", "UTF-16BE", "GB18030")
    QList<UnreadableRow> unreadable;
};

// The most an .xlsx workbook may unpack to, all its parts together: a larger
// one is refused by the sizes its archive declares, before anything is unpacked.
inline constexpr qint64 kMaxWorkbookBytes = 200LL * 1024 * 1024;

// Given the captions a kind of import needs, the header is the first row
// among the file's first this many rows that holds them all; the rows above
// it (a title, the date it was made) are passed over.
inline constexpr int kHeaderSearchRows = 10;

class ImportFileError : public std::runtime_error {
public:
    explicit ImportFileError(const QString& m) : std::runtime_error(m.toStdString()), m_message(m) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A caption as the import compares it: trimmed, without invisible marks
// (a stray byte-order mark, zero-width spaces) and without a closing colon.
QString importCaption(const QString& caption);

// Text from a file made fit for a message: a byte-order mark dropped, every
// other invisible or control character written as [U+XXXX], so that what
// the message quotes is what the file holds.
QString visibleText(const QString& text);

// A text file's bytes as text: a byte-order mark dropped (and obeyed), else
// the encoding named, or UTF-8 or GB18030 as they decode. Throws ImportFileError.
QString decodeImportText(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Auto);

// By the file's extension (.xlsx, otherwise CSV). Without required captions
// the first row that is not blank is the header. Throws ImportFileError.
ImportTable readImportFile(const QString& path, TextEncoding encoding = TextEncoding::Auto,
                           const QStringList& required = {});
// CSV from bytes already read.
ImportTable parseCsv(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Auto,
                     const QStringList& required = {});
ImportTable readXlsx(const QString& path, const QStringList& required = {});

}  // namespace lanyi
