#include "PasswordHash.h"

#include "common/KvlError.h"

#include <sodium.h>

namespace kvl {

namespace {

// sodium_init() once for the whole program; it is safe to call from any thread.
void startSodium()
{
    static const int started = sodium_init();
    if (started < 0)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The password library cannot be started."));
}

QByteArray passwordBytes(const QString &password)
{
    return password.normalized(QString::NormalizationForm_C).toUtf8();
}

// The hash string as the library takes it: ASCII, shorter than crypto_pwhash_STRBYTES and
// without any zero character, or empty when the text cannot be one.
QByteArray hashBytes(const QString &stored)
{
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES) ||
        !stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX)))
        return {};
    for (QChar c : stored) {
        if (c.unicode() == 0 || c.unicode() > 0x7e)
            return {};
    }
    return stored.toLatin1();
}

} // namespace

bool isSamePassword(const QString &first, const QString &second)
{
    return passwordBytes(first) == passwordBytes(second);
}

QString hashPassword(const QString &password)
{
    startSodium();
    const QByteArray bytes = passwordBytes(password);
    char out[crypto_pwhash_STRBYTES];
    // The library's default algorithm is argon2id.
    static_assert(crypto_pwhash_ALG_DEFAULT == crypto_pwhash_ALG_ARGON2ID13);
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw KvlError(KvlError::Unexpected,
                       QStringLiteral("The password cannot be stored: there is not enough memory to protect it."));
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    const QByteArray bytes = hashBytes(stored);
    if (bytes.isEmpty())
        return false;
    startSodium();
    // -1 means the text is no argon2id hash string; 0 or 1 only say whether its limits are ours.
    return crypto_pwhash_argon2id_str_needs_rehash(bytes.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                   crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

bool verifyPassword(const QString &stored, const QString &password)
{
    if (!isPasswordHash(stored))
        return false;
    const QByteArray hash = hashBytes(stored);
    const QByteArray bytes = passwordBytes(password);
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

} // namespace kvl
