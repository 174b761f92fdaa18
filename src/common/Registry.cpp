#include "Registry.h"

#include "AppContext.h"
#include "KvlError.h"

namespace kvl {

namespace {

QString settingsKey(const QString &keyPath, const QString &valueName)
{
    return registryGroup(keyPath) + QLatin1Char('/') + valueName;
}

} // namespace

QString registryGroup(const QString &keyPath)
{
    QString group = keyPath;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    return group;
}

QString readRegistryString(const AppContext &context, const QString &keyPath, const QString &valueName)
{
    const auto settings = context.settings();
    if (settings->status() != QSettings::NoError)
        return {};
    const QString key = settingsKey(keyPath, valueName);
    if (!settings->contains(key))
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("The registry value %1\\%2 does not exist.").arg(keyPath, valueName));
    return settings->value(key).toString();
}

void writeRegistryString(const AppContext &context, const QString &valueName, const QString &text,
                         const QString &keyPath)
{
    const auto settings = context.settings();
    const auto refuse = [&] {
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("The registry value %1\\%2 cannot be stored in %3.")
                                                       .arg(keyPath, valueName, settings->fileName()));
    };
    // Settings that cannot be read would be written back without what they hold.
    if (settings->status() != QSettings::NoError || !settings->isWritable())
        refuse();
    const QString key = settingsKey(keyPath, valueName);
    const bool existed = settings->contains(key);
    const QVariant previous = settings->value(key);
    settings->setValue(key, text);
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        // A change that could not be written stays pending in the settings every QSettings of
        // this file shares: put the old value back, so the program goes on reading what the file
        // holds and a later write does not store this one after all.
        if (existed)
            settings->setValue(key, previous);
        else
            settings->remove(key);
        refuse();
    }
}

} // namespace kvl
