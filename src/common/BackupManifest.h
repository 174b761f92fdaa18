#pragma once

#include "SafeFiles.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace kfs {

// The list of files a file backup holds, written into the backup before its profile, so that a
// backup can be checked whole before anything of the data in place is given up. Each file is
// named by its path relative to the backup folder ("Data/Tools/Hand.tyy", "data.dll").
class BackupManifest
{
public:
    // The manifest's file name in the backup folder.
    static QString fileName() { return QStringLiteral("Manifest.txt"); }
    // The version of the program that writes manifests.
    static QString programVersion();

    void add(const QString &path, const FileSum &sum) { m_files.insert(path, sum); }
    const QMap<QString, FileSum> &files() const { return m_files; }
    const QString &version() const { return m_version; }

    // Writes the manifest into the backup folder. Throws FileError.
    void write(const QString &backupFolder) const;
    // The manifest of a backup folder; none for a backup made before manifests were written.
    // Throws FileError when the manifest is there but damaged.
    static std::optional<BackupManifest> read(const QString &backupFolder);

    // The text of the manifest and back; parse throws FileError naming the source.
    QByteArray text() const;
    static BackupManifest parse(const QByteArray &text, const QString &source);

private:
    QString m_version = programVersion();
    QMap<QString, FileSum> m_files;
};

} // namespace kfs
