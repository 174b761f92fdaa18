#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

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

// Copies one file and checks that the copy arrived whole (same size, same SHA-256 as the bytes read);
// the copy is private to the user and flushed to the disk. Throws KvlError.
void copyFileChecked(const QString &from, const QString &to);

// Copies a folder with all its files and subfolders (links left out) into a new folder, each file
// checked. Throws KvlError.
void copyFolderChecked(const QString &from, const QString &to);

// Removes a file or a folder with everything in it, read-only files included; nothing there is no
// failure. Throws KvlError.
void removeAll(const QString &path);

// Makes the file backup of the data folder and the category list file in the backup folder. When a
// backup is there already the user is asked first; No keeps it and returns false. The new backup is
// written beside the old one ("KVLFBackup.new") and replaces it only when it is whole, its profile
// written last; a failure removes the unfinished copy and leaves the old backup as it was. Refused
// while any database connection is open, so that no file is copied half-written. Shows the success
// message and returns true. Throws KvlError.
bool makeBackup(Services &services, const AppPaths &paths, const QString &backupFolder,
                const QDateTime &when = QDateTime::currentDateTime(), const QLocale &locale = QLocale::system());

} // namespace kvl
