#include "StoredPassword.h"

#include "PasswordHash.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Registry.h"
#include "common/TextLines.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace kvl {

namespace {

// What the settings hold once the password lives in the data folder.
QString storedMark()
{
    return QStringLiteral("in the data folder");
}

// The settings' value, or nothing when there is none (or the settings cannot be read).
std::optional<QString> settingsValue(const AppContext &context)
{
    try {
        const QString value = readRegistryString(context, passwordKeyPath(), passwordValueName());
        if (context.settings()->status() == QSettings::NoError)
            return value;
    } catch (const KvlError &) {
    }
    return std::nullopt;
}

// The stored hash string and whether it still stands in the settings. Throws when there is none.
std::pair<QString, bool> storedHash(const AppContext &context)
{
    const QString file = context.paths().passwordFile();
    if (QFileInfo::exists(file)) {
        const QStringList lines = readTextLines(file);
        return {lines.isEmpty() ? QString() : lines.first().trimmed(), false};
    }
    const std::optional<QString> value = settingsValue(context);
    if (value && isPasswordHash(*value))
        return {*value, true};
    if (value)
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("The stored password is missing: %1 does not exist.").arg(file));
    throw KvlError(KvlError::FileNotFound, QStringLiteral("No password has been stored."));
}

void writeHash(const AppContext &context, const QString &hash)
{
    // The mark comes first: when it cannot be written nothing has changed yet.
    const std::optional<QString> before = settingsValue(context);
    writeRegistryString(context, passwordValueName(), storedMark(), passwordKeyPath());
    try {
        QDir().mkpath(context.paths().dataFolder());
        writeTextLines(context.paths().passwordFile(), {hash});
    } catch (const KvlError &) {
        if (!before) // no password then, and none now
            context.settings()->remove(registryGroup(passwordKeyPath()) + QLatin1Char('/') + passwordValueName());
        throw;
    }
}

} // namespace

QString passwordKeyPath()
{
    return QStringLiteral("SOFTWARE\\Classes\\CLSID\\{01P12-RGFM-QJU4-4439-1OJ9UI6-DHY01}\\ProgID");
}

QString passwordValueName()
{
    return QStringLiteral("P1R4G6");
}

bool isPasswordSet(const AppContext &context)
{
    return QFileInfo::exists(context.paths().passwordFile()) || settingsValue(context).has_value();
}

bool isCorrectPassword(const AppContext &context, const QString &typed)
{
    const auto [hash, inSettings] = storedHash(context);
    const bool correct = verifyPassword(hash, typed);
    if (correct && inSettings) {
        try {
            writeHash(context, hash);
        } catch (const KvlError &) {
            // It stays in the settings and moves at a later start.
        }
    }
    return correct;
}

void storePassword(const AppContext &context, const QString &password)
{
    writeHash(context, hashPassword(password));
}

} // namespace kvl
