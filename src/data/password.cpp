/*
 * Wraps libsodium's password hashing: both hashing and verifying convert the QString to UTF-8
 * bytes, and verifying first checks through isPasswordHash that the stored text is a recognised
 * hash string. Every function first makes sure the library has been initialised.
 */
#include "data/password.h"

#include <QByteArray>
#include <sodium.h>

namespace pv {

namespace {

bool sodiumReady()
{
    // The static is set by the first call alone, so a failed initialisation is never retried and
    // every later call fails in the same way.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hashPassword(const QString& password)
{
    if (!sodiumReady())
        return {};
    const QByteArray plain = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.constData(), quint64(plain.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& storedHash)
{
    if (!sodiumReady() || !isPasswordHash(storedHash))
        return false;
    const QByteArray plain = password.toUtf8();
    const QByteArray hash = storedHash.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(), quint64(plain.size())) == 0;
}

bool isPasswordHash(const QString& stored)
{
    // A hash string must fit in crypto_pwhash_STRBYTES together with its terminating zero, so a
    // text of that length or longer cannot be one.
    if (!sodiumReady() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray hash = stored.toLatin1();
    // -1 means the text is no hash of a known kind at all.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

} // namespace pv
