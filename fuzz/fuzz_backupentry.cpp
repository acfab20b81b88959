// The .QZB reader: the entries of a backup file (marker, lengths, header
// checksum, header JSON, payload framing), found past damaged ones, and each
// entry's payload check. Whatever the bytes, the entries it finds lie inside
// the file one after another, the damaged ranges lie between them, and a file
// it refuses is named in a clear message.

#include "admin/backupcipher.h"
#include "admin/backupservice.h"
#include "data/refusal.h"
#include "fuzzsupport.h"

using namespace lanyi;
using fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::writeScratch(".QZB", data, size);
    const BackupFileScan s = scanBackupFile(path);
    require(s.size == qint64(size), "the whole file is scanned");
    require(s.intactEnd >= 0 && s.intactEnd <= s.size, "the intact part lies in the file");
    qint64 at = 0;
    int index = 0;
    for (const BackupEntry& e : s.entries) {
        require(e.index == ++index, "entries numbered in file order");
        require(e.offset >= at && e.payloadOffset > e.offset && e.payloadSize >= 0 && e.end() <= s.size,
                "an entry lies in the file after the one before",
                QStringLiteral("%1 %2 %3").arg(e.offset).arg(e.payloadOffset).arg(e.payloadSize));
        require(e.format >= 1 && e.format <= 4, "a known format");
        at = e.end();
        // The payload check reads only the entry's own bytes, and an
        // encrypted entry is intact only with parameters this program would use.
        if (backupPayloadIntact(path, e) && e.encrypted) {
            const auto c = BackupCipher::fromJson(e.encryption);
            require(c && c->sizeFits(e.payloadSize), "an intact encrypted payload fits its parameters");
        }
    }
    if (!s.entries.isEmpty()) require(s.intactEnd == s.entries.last().end(), "intact up to the last entry");
    qint64 last = -1;
    for (const auto& [from, to] : s.damaged) {
        require(from > last && from < to && to <= s.size, "damaged ranges in order inside the file");
        for (const BackupEntry& e : s.entries) {
            require(to <= e.offset || from >= e.end(), "no entry inside a damaged range");
        }
        last = to;
    }
    try {
        const QList<BackupEntry> entries = readBackupEntries(path);
        require(s.ours && entries.size() == s.entries.size(), "a file of ours lists its entries");
    } catch (const Refusal& r) {
        require(!s.ours && r.message().contains(path), "a file not ours is refused by name", r.message());
    }
    return 0;
}
