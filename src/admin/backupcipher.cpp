/*
 * Encrypts and decrypts a backup payload file as a libsodium XChaCha20-Poly1305 secretstream,
 * keyed by an Argon2id key derived from a password. BackupCipher holds the salt and cost figures:
 * fresh makes them, toJson and fromJson carry them through the entry's header, and fromJson
 * accepts only the figures this program writes. encryptBackupFile writes the stream header, an
 * empty key-check message, then chunk-sized data messages bound to the identity, the last one
 * tagged final. decryptBackupFile checks the size with sizeFits and the key with backupKeyOpens
 * before it writes anything, then pulls message by message. In all three stream functions,
 * StateGuard wipes the stream state on the way out.
 */
#include "admin/backupcipher.h"

#include <sodium.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <stdexcept>

#include "data/database.h"
#include "data/filelocks.h"
#include "data/refusal.h"

namespace lanyi {

namespace {

using State = crypto_secretstream_xchacha20poly1305_state;
constexpr qint64 kHeader = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
constexpr qint64 kTagBytes = crypto_secretstream_xchacha20poly1305_ABYTES;
// The settings this program writes, the only ones it reads: every backup
// with a password was made with them.
constexpr qint64 kChunk = 1 << 20;
// Argon2id's "interactive" figures, as numbers: a library that changed its
// figures must not make the backups already written unreadable.
constexpr quint64 kOps = 2;
constexpr quint64 kMem = quint64(64) << 20;

void ensureSodium() {
    // The static runs sodium_init once, on the first call; its result is kept, so a failed
    // initialisation throws on this call and on every later one.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium initialisation failed");
}

Refusal damaged() {
    return Refusal(QStringLiteral("备份文件已损坏，不能恢复！"));
}

// The message's verb follows the mode: any mode with WriteOnly reports a write failure, anything
// else a read failure.
void openOrThrow(QFile& f, QIODevice::OpenMode mode) {
    if (!f.open(mode)) {
        throw DbError(QStringLiteral("不能%1“%2”：%3")
                          .arg(mode & QIODevice::WriteOnly ? QStringLiteral("写入") : QStringLiteral("读取"),
                               f.fileName(), f.errorString()));
    }
}

void writeOrThrow(QFile& f, const QByteArray& data) {
    if (f.write(data) != data.size()) {
        throw DbError(QStringLiteral("不能写入“%1”：%2").arg(f.fileName(), f.errorString()));
    }
}

// Wipes the key material when the work is done, whichever way it ends.
struct StateGuard {
    // Built as s{}, so the state starts zeroed; the destructor also runs when a push, read or
    // write throws.
    State state;
    ~StateGuard() { sodium_memzero(&state, sizeof state); }
};

}  // namespace

// The header plus the tag of the empty key-check message, for example 24 + 17 = 41 bytes with
// libsodium's sizes.
qint64 backupStreamPrefix() {
    return kHeader + kTagBytes;
}

// Each call draws a new random salt, so one password gives a different key for every backup.
BackupCipher BackupCipher::fresh() {
    ensureSodium();
    BackupCipher c;
    c.salt.resize(crypto_pwhash_SALTBYTES);
    randombytes_buf(c.salt.data(), size_t(c.salt.size()));
    c.opslimit = kOps;
    c.memlimit = kMem;
    c.chunk = kChunk;
    return c;
}

QJsonObject BackupCipher::toJson() const {
    return QJsonObject{{QStringLiteral("kdf"), QStringLiteral("argon2id13")},
                       {QStringLiteral("cipher"), QStringLiteral("xchacha20poly1305-secretstream")},
                       {QStringLiteral("salt"), QString::fromLatin1(salt.toHex())},
                       {QStringLiteral("opslimit"), qint64(opslimit)},
                       {QStringLiteral("memlimit"), qint64(memlimit)},
                       {QStringLiteral("chunk"), chunk}};
}

// A missing number reads as 0 and a salt that is not valid hex comes back short, so either case
// returns nullopt, just like figures that are merely different.
std::optional<BackupCipher> BackupCipher::fromJson(const QJsonObject& o) {
    if (o.value(QStringLiteral("kdf")).toString() != QStringLiteral("argon2id13") ||
        o.value(QStringLiteral("cipher")).toString() != QStringLiteral("xchacha20poly1305-secretstream")) {
        return std::nullopt;
    }
    BackupCipher c;
    c.salt = QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1());
    const qint64 ops = o.value(QStringLiteral("opslimit")).toInteger();
    const qint64 mem = o.value(QStringLiteral("memlimit")).toInteger();
    c.chunk = o.value(QStringLiteral("chunk")).toInteger();
    if (c.salt.size() != crypto_pwhash_SALTBYTES || ops != qint64(kOps) || mem != qint64(kMem) ||
        c.chunk != kChunk) {
        return std::nullopt;
    }
    c.opslimit = quint64(ops);
    c.memlimit = quint64(mem);
    return c;
}

// The password is hashed as its UTF-8 bytes; the key is as long as the secretstream key size.
QByteArray BackupCipher::deriveKey(const QString& password) const {
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    QByteArray key(crypto_secretstream_xchacha20poly1305_KEYBYTES, '\0');
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), quint64(key.size()), pw.constData(),
                      quint64(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()), opslimit,
                      size_t(memlimit), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("key derivation ran out of memory");
    }
    return key;
}

// Each full message is chunk + 17 bytes. With chunk 1048576: a 10-byte plain file gives data 27,
// rest 27, which fits; data 1048593 + 5 leaves rest 5 < 17, which does not; data of exactly
// 1048593 gives rest 0 and fits, a full last message.
bool BackupCipher::sizeFits(qint64 payloadSize) const {
    const qint64 data = payloadSize - backupStreamPrefix();
    // Even an empty source ends in one final message, so the data is at least one tag long.
    if (chunk < 1 || data < kTagBytes) return false;
    // Full messages, then a last one of 0 to chunk plain bytes.
    const qint64 rest = data % (chunk + kTagBytes);
    return rest >= kTagBytes || (rest == 0 && data > 0);
}

void encryptBackupFile(const QString& source, const QString& target, const BackupCipher& c,
                       const QByteArray& key, const QByteArray& identity) {
    ensureSodium();
    QFile in(source);
    openOrThrow(in, QIODevice::ReadOnly);
    QFile out(target);
    openOrThrow(out, QIODevice::WriteOnly | QIODevice::Truncate);
    StateGuard s{};
    QByteArray header(kHeader, '\0');
    crypto_secretstream_xchacha20poly1305_init_push(&s.state, reinterpret_cast<unsigned char*>(header.data()),
                                                    reinterpret_cast<const unsigned char*>(key.constData()));
    writeOrThrow(out, header);
    // This is the largest output a push makes: a full chunk plus its tag.
    QByteArray cipher(c.chunk + kTagBytes, '\0');
    auto push = [&](const QByteArray& plain, unsigned char tag, const QByteArray& ad) {
        unsigned long long length = 0;
        crypto_secretstream_xchacha20poly1305_push(
            &s.state, reinterpret_cast<unsigned char*>(cipher.data()), &length,
            reinterpret_cast<const unsigned char*>(plain.constData()), quint64(plain.size()),
            reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()), tag);
        writeOrThrow(out, cipher.left(qsizetype(length)));
    };
    push(QByteArray(), crypto_secretstream_xchacha20poly1305_TAG_MESSAGE, {});  // the key check
    // The loop runs at least once, so an empty source still writes one zero-length final message.
    // The size is taken once, so bytes added to the file while it is read are not encrypted.
    for (qint64 left = in.size();;) {
        const QByteArray plain = in.read(std::min(left, c.chunk));
        // A short read would leave left positive forever, or end the stream early, so it stops the
        // work here.
        if (plain.size() < std::min(left, c.chunk)) {
            throw DbError(QStringLiteral("不能读取“%1”：%2").arg(source, in.errorString()));
        }
        left -= plain.size();
        const bool last = left == 0;
        push(plain,
             last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                  : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE,
             identity);
        if (last) break;
    }
    if (!out.flush()) throw DbError(QStringLiteral("不能写入“%1”：%2").arg(target, out.errorString()));
}

// Needs the header and the 17-byte first message. It succeeds only if that message authenticates
// with no additional data, is empty and carries the plain MESSAGE tag.
bool backupKeyOpens(const QByteArray& streamStart, const QByteArray& key) {
    ensureSodium();
    if (streamStart.size() < backupStreamPrefix() ||
        key.size() != crypto_secretstream_xchacha20poly1305_KEYBYTES)
        return false;
    StateGuard s{};
    if (crypto_secretstream_xchacha20poly1305_init_pull(
            &s.state, reinterpret_cast<const unsigned char*>(streamStart.constData()),
            reinterpret_cast<const unsigned char*>(key.constData())) != 0) {
        return false;
    }
    unsigned char tag = 0;
    unsigned long long length = 0;
    unsigned char none = 0;
    return crypto_secretstream_xchacha20poly1305_pull(
               &s.state, &none, &length, &tag,
               reinterpret_cast<const unsigned char*>(streamStart.constData()) + kHeader, kTagBytes, nullptr,
               0) == 0 &&
           length == 0 && tag == crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
}

void decryptBackupFile(const QString& source, const QString& target, const BackupCipher& c,
                       const QByteArray& key, const QByteArray& identity) {
    ensureSodium();
    QFile in(source);
    openOrThrow(in, QIODevice::ReadOnly);
    // Checks the file size before the expensive steps and before the target is created or
    // truncated.
    if (!c.sizeFits(in.size())) throw damaged();
    const QByteArray start = in.read(backupStreamPrefix());
    if (!backupKeyOpens(start, key)) throw damaged();
    QFile out(target);
    openOrThrow(out, QIODevice::WriteOnly | QIODevice::Truncate);
    // The state is set up again because backupKeyOpens wiped its own; the same bytes and key just
    // passed that check, so these two calls repeat a step that succeeded.
    StateGuard s{};
    crypto_secretstream_xchacha20poly1305_init_pull(&s.state,
                                                    reinterpret_cast<const unsigned char*>(start.constData()),
                                                    reinterpret_cast<const unsigned char*>(key.constData()));
    // The key check again, so that the state stands where the data begins.
    unsigned char tag = 0;
    unsigned long long length = 0;
    unsigned char none = 0;
    crypto_secretstream_xchacha20poly1305_pull(
        &s.state, &none, &length, &tag, reinterpret_cast<const unsigned char*>(start.constData()) + kHeader,
        kTagBytes, nullptr, 0);
    // A message read below is at most chunk + 17 bytes, so its plain text fits in chunk bytes.
    QByteArray plain(c.chunk, '\0');
    for (qint64 left = in.size() - backupStreamPrefix();;) {
        // Messages are read back in the sizes the encryptor wrote them; the last read takes
        // whatever is left.
        const qint64 want = std::min(left, c.chunk + kTagBytes);
        const QByteArray cipher = in.read(want);
        // want < 17 catches a trailing fragment too short to hold even a tag.
        if (cipher.size() != want || want < kTagBytes) throw damaged();
        left -= want;
        if (crypto_secretstream_xchacha20poly1305_pull(
                &s.state, reinterpret_cast<unsigned char*>(plain.data()), &length, &tag,
                reinterpret_cast<const unsigned char*>(cipher.constData()), quint64(cipher.size()),
                reinterpret_cast<const unsigned char*>(identity.constData()),
                quint64(identity.size())) != 0) {
            throw damaged();
        }
        writeOrThrow(out, plain.left(qsizetype(length)));
        const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        // A final tag with bytes still left means data was added after the end; reaching the end
        // without a final tag means the stream was cut off.
        if (final != (left == 0)) throw damaged();  // cut off, or something after the end
        if (final) break;
    }
    // The plain copy may be put in place of a set: it must be on the disk.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        throw DbError(QStringLiteral("不能写入“%1”：%2").arg(target, ioErrorText(errno)));
    }
}

}  // namespace lanyi
