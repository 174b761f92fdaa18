#include "OutputFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvl {

QString webPageFolder(const QString &driveRoot)
{
    return QDir(driveRoot).filePath(QStringLiteral("InventoryWeb"));
}

QString webPagePath(const QString &driveRoot, const QString &pageName)
{
    return webPageFolder(driveRoot) + QLatin1Char('/') + pageName + QStringLiteral(".htm");
}

QString defaultPrintFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Korvelle"));
}

QString safeFileName(const QString &name, const QString &prefix)
{
    QString safe;
    for (const QChar c : name)
        safe += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) ? QLatin1Char('_') : c;
    safe = safe.trimmed();
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(prefix);
    return safe;
}

QString newPrintedListPath(const QString &folder, const QString &name, const QDateTime &when)
{
    const QString safe = safeFileName(name, QStringLiteral("List"));
    const QString stem =
        QDir(folder).filePath(safe + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    QString path = stem + QStringLiteral(".doc");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).doc").arg(n);
    return path;
}

} // namespace kvl
