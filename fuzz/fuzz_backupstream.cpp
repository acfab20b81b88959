// The encrypted payload of a backup made with a restore password. Random
// bytes never pass the stream's authentication, so the input is what gets
// encrypted (its first bytes choose the message size and a change made to
// the stream afterwards): the stream must open to exactly what went in, and
// any change to it (a flipped byte, a cut, bytes appended, a message left
// out, another entry's identity) must be refused as damaged rather than
// restored. The header's parameters, written and read again, must be the
// same parameters, and no others are read.

#include <QFile>
#include <QtEndian>

#include "admin/backupcipher.h"
#include "data/refusal.h"
#include "fuzzsupport.h"

using namespace lanyi;
using fuzz::require;

namespace {

QByteArray fixedKey() {
    return QByteArray(32, '\x5a');
}

BackupCipher cipherWithChunk(qint64 chunk) {
    BackupCipher c = BackupCipher::fresh();
    c.chunk = chunk;
    return c;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fuzz::broken("read", path);
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fuzz::broken("write", path);
    f.write(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    const qint64 chunk = 1 + qFromBigEndian<quint16>(data) % 512;
    const int change = data[2] % 6;
    const quint32 where = qFromBigEndian<quint16>(data + 3);
    const quint8 what = data[5];
    const QByteArray plain(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));

    const BackupCipher written = BackupCipher::fresh();
    const auto back = BackupCipher::fromJson(written.toJson());
    require(back && back->salt == written.salt && back->opslimit == written.opslimit &&
                back->memlimit == written.memlimit && back->chunk == written.chunk,
            "the parameters read back as written");
    // Small messages reach every path of the stream; a header asking for them is not read.
    const BackupCipher c = cipherWithChunk(chunk);
    require(!BackupCipher::fromJson(c.toJson()), "only the settings this program writes are read");
    const QByteArray identity = QByteArray("entry-") + QByteArray::number(where);

    const QString source = fuzz::scratchFile(".plain");
    const QString sealed = fuzz::scratchFile(".sealed");
    const QString opened = fuzz::scratchFile(".opened");
    writeAll(source, plain);
    encryptBackupFile(source, sealed, c, fixedKey(), identity);
    QByteArray stream = readAll(sealed);
    require(c.sizeFits(stream.size()), "a whole stream fits its parameters");
    decryptBackupFile(sealed, opened, c, fixedKey(), identity);
    require(readAll(opened) == plain, "the stream opens to what went in");

    // The same stream changed: never opened as if it were whole.
    const qsizetype at = qsizetype(where % quint32(stream.size()));
    switch (change) {
        case 0:
            stream[at] = char(stream[at] ^ (what | 1));
            break;
        case 1:
            stream.truncate(at);
            break;
        case 2:
            stream.append(char(what));
            break;
        case 3: {
            // A whole message left out (the key check, or a data message).
            const qint64 message = chunk + (backupStreamPrefix() - 24);
            const qint64 from = 24 + (qint64(where) % 4) * message;
            if (from + message > stream.size()) return 0;
            stream.remove(from, message);
            break;
        }
        case 4: {
            // Opened as another entry's: the same key, another identity.
            try {
                decryptBackupFile(sealed, opened, c, fixedKey(), identity + char(what));
            } catch (const Refusal& r) {
                require(r.message() == QStringLiteral("备份文件已损坏，不能恢复！"),
                        "another entry's refused", r.message());
                return 0;
            }
            fuzz::broken("a stream opened as another entry's");
        }
        default: {
            // Decrypted with another key.
            QByteArray other = fixedKey();
            other[qsizetype(where % 32)] = char(other[qsizetype(where % 32)] ^ (what | 1));
            try {
                decryptBackupFile(sealed, opened, c, other, identity);
            } catch (const Refusal& r) {
                require(!r.message().isEmpty(), "a wrong key is refused with a message");
                return 0;
            }
            fuzz::broken("a wrong key opened the stream");
        }
    }
    writeAll(sealed, stream);
    try {
        decryptBackupFile(sealed, opened, c, fixedKey(), identity);
    } catch (const Refusal& r) {
        require(r.message() == QStringLiteral("备份文件已损坏，不能恢复！"), "damage refused as damage",
                r.message());
        return 0;
    }
    fuzz::broken("a changed stream was opened", QStringLiteral("change %1 at %2").arg(change).arg(at));
}
