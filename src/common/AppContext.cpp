/*
 * Bundles the program's paths, a reference to its services and an optional settings file path; the
 * Services object is only referred to, so it must outlive the context.
 */
#include "AppContext.h"

namespace kvl {

AppContext::AppContext(AppPaths paths, Services &services, QString settingsFile)
    : m_paths(std::move(paths)), m_services(services), m_settingsFile(std::move(settingsFile))
{
}

std::unique_ptr<QSettings> AppContext::settings() const
{
    // Each call builds a new QSettings owned by the caller; a given file is used directly,
    // otherwise the user-scope INI location.
    if (!m_settingsFile.isEmpty())
        return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvelle"),
                                       QStringLiteral("Korvelle"));
}

} // namespace kvl
