#pragma once
// The payload of a backup made with a restore password, encrypted with a key
// derived from that password (Argon2id), as an XChaCha20-Poly1305
// secretstream:
//   24 bytes   the stream's header
//   17 bytes   an empty first message: it opens only with the right key
//   messages   of chunk plain bytes each (+17), the last one shorter or
//              equal and tagged final, so a cut-off payload is noticed
// The password is needed to read a single byte of the backup: taking the
// password out of the entry's header takes nothing off the payload. Each
// data message carries the entry's identity as additional data (entries of
// the current format; see backupservice.h), so a payload copied into another
// entry, whatever checksums are recomputed, does not open there; the key
// check stays without it, so that a wrong password is told from a payload
// that is not the entry's.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace lanyi {

struct BackupCipher {
    QByteArray salt;
    quint64 opslimit = 0;
    quint64 memlimit = 0;
    qint64 chunk = 0;

    // Fresh parameters with a random salt: the settings this program writes.
    static BackupCipher fresh();
    // The parameters as the entry's header carries them, and back; nullopt
    // when they are missing or other than the settings this program writes
    // (a crafted header must not make it spend a minute and a gigabyte on
    // each attempt at the password).
    QJsonObject toJson() const;
    static std::optional<BackupCipher> fromJson(const QJsonObject& o);

    // The key for the password (32 bytes); throws std::runtime_error when
    // the memory for the derivation cannot be had.
    QByteArray deriveKey(const QString& password) const;

    // Whether a payload of that many bytes can be a stream of these
    // parameters; the nearest check there is without the password.
    bool sizeFits(qint64 payloadSize) const;
};

// Encrypts the file into target, each data message bound to `identity`;
// throws DbError with the reason.
void encryptBackupFile(const QString& source, const QString& target, const BackupCipher& c,
                       const QByteArray& key, const QByteArray& identity = {});
// True when the key opens the stream whose first bytes are given (at least
// the header and the first message).
bool backupKeyOpens(const QByteArray& streamStart, const QByteArray& key);
// Decrypts the file into target; throws Refusal "备份文件已损坏，不能恢复！"
// when any message fails to open (also under another identity than it was
// written with) or the stream is cut off, DbError when a file cannot be read
// or written.
void decryptBackupFile(const QString& source, const QString& target, const BackupCipher& c,
                       const QByteArray& key, const QByteArray& identity = {});

// Bytes before the first data message: the header and the key-check message.
qint64 backupStreamPrefix();

}  // namespace lanyi
