#include "StoredPassword.h"

#include "PasswordHash.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Registry.h"

#include <QFile>

namespace kvl {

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
    try {
        return isPasswordHash(readRegistryString(context, passwordKeyPath(), passwordValueName()));
    } catch (const KvlError &) {
        return false; // no value stored yet
    }
}

bool isCorrectPassword(const AppContext &context, const QString &typed)
{
    return verifyPassword(readRegistryString(context, passwordKeyPath(), passwordValueName()), typed);
}

void storePassword(const AppContext &context, const QString &password)
{
    const QString hash = hashPassword(password);
    // The hash is no secret on its own, but nobody else should be able to try passwords against it:
    // the settings file is private before the write (which keeps the permissions of the file it
    // replaces) and after it (when the write made the file).
    const QString file = context.settings()->fileName();
    const auto privateFile = QFile::ReadOwner | QFile::WriteOwner;
    if (QFile::exists(file))
        QFile::setPermissions(file, privateFile);
    writeRegistryString(context, passwordValueName(), hash, passwordKeyPath());
    QFile::setPermissions(file, privateFile);
}

} // namespace kvl
