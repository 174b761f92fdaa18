/*
 * Derives every program path by string concatenation from two folders normalized once by the
 * constructor. Data files hang off the data root and its "All Categories" folder. Programs and
 * Default.jpg hang off the application folder. Tree paths become disk paths by swapping
 * separators.
 */
#include "AppPaths.h"

#include "SafeFiles.h"

#include <QDir>

namespace kvl {

// m_root can read m_app here because m_app is declared, and so initialized, first. cleanPath drops
// a trailing slash, so "C:/App/" becomes "C:/App" and each "/" + name below gives exactly one
// separator.
AppPaths::AppPaths(QString applicationFolder, QString dataRoot)
    : m_app(QDir::cleanPath(std::move(applicationFolder))),
      m_root(dataRoot.isEmpty() ? m_app : QDir::cleanPath(std::move(dataRoot)))
{
}

// Built on the data root, not the application folder; with an empty dataRoot both are the same
// folder.
QString AppPaths::dataFolder() const { return m_root + QLatin1Char('/') + dataFolderName(); }
QString AppPaths::categoryListFile() const { return m_root + QStringLiteral("/Config.dll"); }
QString AppPaths::defaultPicture() const { return program(QStringLiteral("Default.jpg")); }
QString AppPaths::priceHistoryDb() const { return dataFolder() + QStringLiteral("/Prs.mdb"); }
QString AppPaths::brandFile() const { return dataFolder() + QStringLiteral("/Brnd.brd"); }
QString AppPaths::queriesFile() const { return dataFolder() + QStringLiteral("/Qrs.qrs"); }
QString AppPaths::fieldSetsFile() const { return dataFolder() + QStringLiteral("/Sets.set"); }
QString AppPaths::passwordFile() const { return dataFolder() + QStringLiteral("/Password.key"); }
// program names resolve against the application folder even when the data root is elsewhere.
QString AppPaths::program(const QString &name) const { return m_app + QLatin1Char('/') + name; }

QString AppPaths::restoreJournal() const
{
    return m_root + QLatin1Char('/') + kfs::restoreJournalName();
}

QString AppPaths::restoreStaging() const
{
    return m_root + QLatin1Char('/') + kfs::restoreStagingName();
}

QString AppPaths::fromTreePath(const QString &fullPath) const
{
    // For example "All Categories\Tools\Hand" becomes "<root>/All Categories/Tools/Hand".
    return m_root + QLatin1Char('/') + treePathToDisk(fullPath);
}

QString treePathToDisk(const QString &fullPath)
{
    QString p = fullPath;
    // Only backslashes are replaced; the path is otherwise taken as given.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace kvl
