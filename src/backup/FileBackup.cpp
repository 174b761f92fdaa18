/*
 * Builds file backups on a drive: it finds the drive that holds a folder, names the backup folder,
 * and writes the data folder's files, the category list file, a manifest and a dated profile.
 * makeBackup settles any swap left by an earlier run, asks before replacing, and refuses while a
 * database connection is open. It then has writeFolderBeside write a staged copy through
 * writeBackupFolder and put it in place only once synced. File operations run inside fileStep, and
 * failures reach the caller as exceptions.
 */
#include "FileBackup.h"

#include "common/AppPaths.h"
#include "common/KvlError.h"
#include "common/BackupManifest.h"
#include "common/SafeFiles.h"
#include "common/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include <cerrno>

namespace kvl {

bool isHardDrive(const Drive &drive)
{
    return !drive.readOnly && !drive.optical && QFileInfo(drive.rootPath).isDir();
}

int driveIndexOf(const QList<Drive> &drives, const QString &folder)
{
    int found = 0;
    qsizetype longest = -1;
    for (int i = 0; i < drives.size(); ++i) {
        QString root = drives.at(i).rootPath;
        // The added slash keeps a root of /media/a from claiming /media/ab; the folder gets one
        // too, so a folder equal to a root still matches.
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        // The longest matching root wins: with roots / and /home, the folder /home/u/ matches both
        // and picks /home (length 6) over / (length 1).
        if ((folder + QLatin1Char('/')).startsWith(root) && root.size() > longest) {
            longest = root.size();
            found = i;
        }
    }
    return found;
}

QString folderAtRootOf(const Drive &drive, const QString &name)
{
    QString root = drive.rootPath;
    // All trailing slashes are dropped, so a root of / gives /KVLFBackup rather than //KVLFBackup.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QLatin1Char('/') + name;
}

QString backupFolderOf(const Drive &drive)
{
    return folderAtRootOf(drive, QStringLiteral("KVLFBackup"));
}

void changeFileExtensions(const QString &folder, const QString &newEnding, const QString &oldEnding)
{
    fileStep([&] { kfs::renameEndings(folder, newEnding, oldEnding); });
}

QStringList profileLines(const QDateTime &when, const QLocale &locale)
{
    return {QStringLiteral("Date : ") + locale.toString(when.date(), QStringLiteral("MMMM,dd yyyy")),
            QStringLiteral("Time : ") + locale.toString(when.time(), QStringLiteral("hh:mm:ss AP"))};
}

void writeProfile(const QString &path, const QDateTime &when, const QLocale &locale)
{
    const QStringList lines = profileLines(when, locale);
    // Each line, the last one included, ends in CR LF, so the file reads Date : ...\r\nTime :
    // ...\r\n.
    fileStep([&] { kfs::writeFileWhole(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()); });
}

QStringList writeBackupFolder(const AppPaths &paths, const QString &folder, const QDateTime &when,
                              const QLocale &locale)
{
    return fileStep([&] {
        const QString data = folder + QStringLiteral("/Data");
        // A deleted category's folder waiting to be removed is no data.
        const kfs::TreeListing listing = kfs::listTree(paths.dataFolder(), kfs::isSetAside);
        // The empty entry stands for Data itself, created first so that an empty data folder still
        // gets it; mkpath also makes any missing parents.
        for (const QString &f : QStringList{QString()} + listing.folders) {
            const QString path = f.isEmpty() ? data : data + QLatin1Char('/') + f;
            if (!QDir().mkpath(path))
                throw kfs::FileError(QStringLiteral("Cannot create %1").arg(path));
        }
        kfs::BackupManifest manifest;
        for (const QString &file : listing.files) {
            const QString stored = QStringLiteral("Data/") + kfs::withEnding(file, QStringLiteral(".tyy"), QStringLiteral(".mdb"));
            // Two source names can map to one stored name, as a.mdb and a.tyy both become
            // Data/a.tyy; that is an error rather than an overwrite.
            if (manifest.files().contains(stored))
                throw kfs::FileError(QStringLiteral("File already exists: %1/%2").arg(folder, stored), EEXIST);
            manifest.add(stored, kfs::copyFileChecked(paths.dataFolder() + QLatin1Char('/') + file,
                                                      folder + QLatin1Char('/') + stored));
        }
        // The category list file may be a link of the user's own: what it points at is backed up.
        manifest.add(QStringLiteral("data.dll"),
                     kfs::copyFileChecked(paths.categoryListFile(), folder + QStringLiteral("/data.dll"),
                                          kfs::SourceLinks::Follow));
        manifest.write(folder);
        // Last: a folder with a profile is a whole backup.
        writeProfile(folder + QStringLiteral("/Pro01.pr"), when, locale);
        // This is reached only when every copy, the manifest and the profile have succeeded.
        return listing.skipped;
    });
}

void writeFolderBeside(const QString &folder, const std::function<void(const QString &)> &write,
                       const kfs::SyncWatch &synced)
{
    const QString staging = folder + QStringLiteral(".new");
    try {
        // A staging folder left by an earlier failed run is cleared first, so the new copy starts
        // empty.
        fileStep([&] { kfs::removeAll(staging); });
        write(staging);
        fileStep([&] {
            // Every file and folder written is on the disk before the old folder goes.
            kfs::syncTree(staging, synced);
            kfs::replaceFolder(staging, folder);
        });
    } catch (const KvlError &) {
        try {
            // A failure to remove is swallowed, so the caller sees the original error and not the
            // clean-up's.
            kfs::removeAll(staging);
        } catch (const kfs::FileError &) {
            // Removed on the next run.
        }
        throw;
    }
}

bool makeBackup(Services &services, const AppPaths &paths, const QString &backupFolder, const QDateTime &when,
                const QLocale &locale, const kfs::SyncWatch &synced)
{
    // A run that was stopped during its swap left the whole old backup aside: it is the backup.
    fileStep([&] { kfs::settleReplacement(backupFolder); });

    // This is checked after settling, so a backup set aside by a broken swap counts as existing.
    if (QFileInfo::exists(backupFolder)) {
        if (services.message(QStringLiteral("Backup exists.Do you want to replace the existing one."),
                             QStringLiteral("Backup Exists"), MsgIcon::Exclamation, MsgButtons::YesNo,
                             1) != MsgAnswer::Yes)
            return false;
    }

    // A database file is copied only while nobody has it open, so that no half-written page goes along.
    if (!QSqlDatabase::connectionNames().isEmpty())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("A category database is still open. Close it before making a backup."));

    // The list is filled inside the staged write and read only after it, so what is shown matches
    // the backup that was put in place.
    QStringList skipped;
    writeFolderBeside(
        backupFolder, [&](const QString &newFolder) { skipped = writeBackupFolder(paths, newFolder, when, locale); },
        synced);

    services.message(QStringLiteral("Backup created Successfully."), QStringLiteral("Backup Successfull"),
                     MsgIcon::Exclamation);
    // The success message comes first; the list of left-out items follows only when there are any.
    if (!skipped.isEmpty())
        services.message(QStringLiteral("These items of the data folder are neither files nor folders and were not "
                                        "backed up:") +
                             QStringLiteral("\r\n\r\n") + skipped.join(QStringLiteral("\r\n")),
                         QStringLiteral("File Backup"), MsgIcon::Information);
    return true;
}

} // namespace kvl
