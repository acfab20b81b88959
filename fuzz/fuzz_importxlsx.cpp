// The .xlsx reader of the master data and opening stock imports. The input
// is either a whole file (the zip archive as it comes, for libzip's entries)
// or, when it begins with the byte 'P' (and not "PK"), the workbook's XML
// parts, separated by the byte 0x1E, packed into a fresh archive here, so that the
// mutations reach the sheet reader rather than die in the zip checksums.
// A workbook it refuses says why; what it reads is a table whose every row
// has its row number, and whose unreadable cells are reported, not lost.

#include <zip.h>

#include "fuzzsupport.h"
#include "masterdata/importfile.h"

using namespace lanyi;
using fuzz::require;

namespace {

const char* const kParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                              "xl/worksheets/sheet1.xml"};

// The parts as a stored (uncompressed) archive; empty when libzip refuses.
QByteArray packParts(const QByteArray& input) {
    const QList<QByteArray> parts = input.split('\x1e');
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* z = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!z) {
        if (target) zip_source_free(target);
        zip_error_fini(&error);
        return {};
    }
    zip_source_keep(target);
    for (int i = 0; i < int(std::size(kParts)) && i < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        zip_source_t* s = zip_source_buffer(z, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        if (!s) continue;
        const zip_int64_t at = zip_file_add(z, kParts[i], s, ZIP_FL_OVERWRITE);
        if (at < 0) {
            zip_source_free(s);
            continue;
        }
        zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_STORE, 0);
    }
    QByteArray out;
    if (zip_close(z) == 0) {
        zip_source_open(target);
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t n = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        if (n > 0) {
            out.resize(qsizetype(n));
            zip_source_read(target, out.data(), zip_uint64_t(n));
        }
        zip_source_close(target);
    } else {
        zip_discard(z);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    if (file.startsWith('P') && !file.startsWith("PK")) {
        file = packParts(file.mid(1));
        if (file.isEmpty()) return 0;
    }
    const QString path =
        fuzz::writeScratch(".xlsx", reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()));
    ImportTable t;
    try {
        t = readXlsx(path);
    } catch (const ImportFileError& err) {
        require(!err.message().trimmed().isEmpty(), "a refused workbook says why");
        return 0;
    }
    require(t.rows.size() == t.lines.size(), "a row number per row");
    require(t.encoding == "xlsx", "read as a workbook");
    for (const UnreadableRow& u : t.unreadable) {
        require(!u.reason.trimmed().isEmpty() && !u.column.trimmed().isEmpty(),
                "an unreadable cell says where and why");
    }
    return 0;
}
