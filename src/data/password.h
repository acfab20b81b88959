#pragma once
// Passwords are kept as salted slow hashes (Argon2id, libsodium).

#include <QString>

namespace lanyi {

QString hashPassword(const QString& password);
// True when the password matches the stored hash. An empty stored value never matches.
bool verifyPassword(const QString& password, const QString& storedHash);

}  // namespace lanyi
