#pragma once
// User passwords are kept as salted, memory-hard hashes (Argon2id); the
// password itself is never stored. The login, the password change and the
// user windows all go through these two functions.
#include <QString>

namespace pv {

// The hash to store in tblLogin.password1; empty if hashing failed (out of memory).
QString hashPassword(const QString& password);
// True when the typed password matches the stored hash.
bool verifyPassword(const QString& password, const QString& storedHash);
// True when the stored value is a hash this program can verify (a database of
// an earlier installation may still hold a password as typed).
bool isPasswordHash(const QString& stored);

} // namespace pv
