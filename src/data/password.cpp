/*
 * Hashes passwords into libsodium's self-describing crypto_pwhash string, and checks a password
 * against such a string, after making sure libsodium has been initialised.
 */
#include "data/password.h"

#include <sodium.h>

#include <stdexcept>

namespace lanyi {

namespace {
void ensureSodium() {
    // A function-local static, so sodium_init runs once per process and later calls only reread
    // its result.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium initialisation failed");
}
}  // namespace

QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    // The hash string is ASCII and NUL-terminated, so Latin-1 reads it unchanged.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& storedHash) {
    ensureSodium();
    if (storedHash.isEmpty()) return false;
    const QByteArray h = storedHash.toLatin1();
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

}  // namespace lanyi
