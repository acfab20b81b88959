// The CSV reader of the master data and opening stock imports: UTF-8,
// UTF-16 or GB18030 (with or without a byte-order mark), comma or tab separated. A file it
// refuses says why; a table it reads, written again as CSV, reads the same.

#include "fuzzsupport.h"
#include "masterdata/importfile.h"

using namespace lanyi;
using fuzz::require;

namespace {

QString quoted(const QString& field) {
    return '"' + QString(field).replace('"', "\"\"") + '"';
}

QByteArray writeCsv(const ImportTable& t) {
    QString out;
    auto line = [&](const QStringList& row) {
        QStringList cells;
        for (const QString& c : row) cells << quoted(c);
        out += cells.join(',') + "\r\n";
    };
    line(t.header);
    for (const QStringList& r : t.rows) line(r);
    return out.toUtf8();
}

void check(const ImportTable& t) {
    require(t.rows.size() == t.lines.size(), "a line number per row");
    int last = t.headerLine;
    for (int l : t.lines) {
        require(l > last, "rows in file order after the header");
        last = l;
    }
    require(t.encoding == "UTF-8" || t.encoding == "GB18030" || t.encoding == "UTF-16LE" ||
                t.encoding == "UTF-16BE",
            "the encoding read is named");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (TextEncoding e : {TextEncoding::Auto, TextEncoding::Utf8, TextEncoding::Gb18030,
                           TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        ImportTable t;
        try {
            t = parseCsv(bytes, e);
        } catch (const ImportFileError& err) {
            require(!err.message().trimmed().isEmpty(), "a refused file says why");
            continue;
        }
        check(t);
        // Written back with every field quoted, the table reads the same,
        // as long as the header line still tells the separator (a comma).
        bool plainHeader = t.header.size() >= 2;
        for (const QString& h : t.header) plainHeader = plainHeader && !h.contains('\n') && !h.contains('\t');
        if (!plainHeader) continue;
        const ImportTable again = parseCsv(writeCsv(t), TextEncoding::Utf8);
        require(again.header == t.header, "header written back");
        require(again.rows == t.rows, "rows written back",
                QStringLiteral("%1 rows -> %2 rows").arg(t.rows.size()).arg(again.rows.size()));
    }
    return 0;
}
