#pragma once

#include "common/SafeFiles.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvl {

class AppPaths;
class Services;
struct Drive;

// The drive check: a backup is written only to a volume that can be written and is no optical
// medium. The drive is one of the drive list's entries.
bool isHardDrive(const Drive &drive);

// The entry of the drive list that holds the folder (the longest root that contains it); 0 when none.
int driveIndexOf(const QList<Drive> &drives, const QString &folder);

// The folder of that name directly under the drive's root.
QString folderAtRootOf(const Drive &drive, const QString &name);

// The backup folder on a drive: "KVLFBackup" at the drive's root.
QString backupFolderOf(const Drive &drive);

// For each file directly in the folder whose name's last four characters equal the old ending
// exactly (case-sensitive), renames it to its name without them followed by the new ending; then
// the same in each subfolder, depth first. Throws KvlError when a file cannot be renamed.
void changeFileExtensions(const QString &folder, const QString &newEnding, const QString &oldEnding);

// The two lines of the backup profile: "Date : " with the date as full month name, comma, two-digit
// day, space, year ("March,03 2004"), and "Time : " with the 12-hour time ("05:07:09 PM").
QStringList profileLines(const QDateTime &when, const QLocale &locale = QLocale::system());

// Writes the profile, each line ended by CR LF, replacing any file of that name. Throws KvlError.
void writeProfile(const QString &path, const QDateTime &when = QDateTime::currentDateTime(),
                  const QLocale &locale = QLocale::system());

// Writes the whole file backup into a new folder: "Data" with every regular file and folder of
// the data folder (".mdb" endings become ".tyy"), "data.dll", the manifest with each file's size
// and SHA-256, and last the profile that marks the backup complete. Returns what was left out: anything in the data folder that is neither a regular
// file nor a folder (links, pipes, sockets, devices), by path relative to it. Throws KvlError.
QStringList writeBackupFolder(const AppPaths &paths, const QString &folder, const QDateTime &when,
                              const QLocale &locale);

// Writes a new version of a folder beside it ("<folder>.new") and puts it in the folder's place only
// when the writing has succeeded and all of it is synced to the disk; a failure removes the
// unfinished copy and leaves the folder as it was. synced is told each file and folder of the new
// version as it is put on the disk. Throws KvlError.
void writeFolderBeside(const QString &folder, const std::function<void(const QString &newFolder)> &write,
                       const kfs::SyncWatch &synced = {});

// Makes the file backup of the data folder and the category list file in the backup folder. When a
// backup is there already the user is asked first; No keeps it and returns false. The new backup is
// written beside the old one ("KVLFBackup.new") and replaces it only when it is whole, its profile
// written last; a failure removes the unfinished copy and leaves the old backup as it was. Refused
// while any database connection is open, so that no file is copied half-written. Shows the success
// message, then the list of what was left out, if anything, and returns true. synced is told each
// file and folder of the new backup as it is put on the disk. Throws KvlError.
bool makeBackup(Services &services, const AppPaths &paths, const QString &backupFolder,
                const QDateTime &when = QDateTime::currentDateTime(), const QLocale &locale = QLocale::system(),
                const kfs::SyncWatch &synced = {});

} // namespace kvl
