#include "FileBackup.h"

#include "common/AppPaths.h"
#include "common/KvlError.h"
#include "common/Services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kvl {

namespace {

[[noreturn]] void fileFailure(const QString &what, const QString &why)
{
    throw KvlError(KvlError::PermissionDenied, QStringLiteral("%1: %2").arg(what, why));
}

void renameOrThrow(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throwErrno(QStringLiteral("Cannot rename %1 to %2").arg(from, to));
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray hashOfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fileFailure(QStringLiteral("Cannot read back %1").arg(path), f.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        fileFailure(QStringLiteral("Cannot read back %1").arg(path), f.errorString());
    return hash.result();
}

} // namespace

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
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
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
    QDir dir(folder);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        if (name.right(4) != oldEnding)
            continue;
        const QString target = dir.filePath(name.left(name.size() - 4) + newEnding);
        if (QFileInfo::exists(target))
            throw KvlError(KvlError::FileAlreadyExists, QStringLiteral("File already exists: %1").arg(target));
        renameOrThrow(fi.absoluteFilePath(), target);
    }
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &fi : folders)
        changeFileExtensions(fi.absoluteFilePath(), newEnding, oldEnding);
}

QStringList profileLines(const QDateTime &when, const QLocale &locale)
{
    return {QStringLiteral("Date : ") + locale.toString(when.date(), QStringLiteral("MMMM,dd yyyy")),
            QStringLiteral("Time : ") + locale.toString(when.time(), QStringLiteral("hh:mm:ss AP"))};
}

void writeProfile(const QString &path, const QDateTime &when, const QLocale &locale)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        fileFailure(QStringLiteral("Cannot write %1").arg(path), out.errorString());
    const QStringList lines = profileLines(when, locale);
    out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!out.commit())
        fileFailure(QStringLiteral("Cannot write %1").arg(path), out.errorString());
}

void copyFileChecked(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fileFailure(QStringLiteral("Cannot read %1").arg(from), in.errorString());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fileFailure(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                fileFailure(QStringLiteral("Cannot read %1").arg(from), in.errorString());
            break;
        }
        hash.addData(chunk);
        size += chunk.size();
        if (out.write(chunk) != chunk.size())
            fileFailure(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    }
    if (!out.flush())
        fileFailure(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    if (::fsync(out.handle()) != 0)
        throwErrno(QStringLiteral("Cannot write %1").arg(to));
    out.close();
    if (QFileInfo(to).size() != size || hashOfFile(to) != hash.result())
        throw KvlError(KvlError::Unexpected, QStringLiteral("The copy %1 does not match %2.").arg(to, from));
}

void copyFolderChecked(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isDir())
        throw KvlError(KvlError::PathNotFound, QStringLiteral("Path not found: %1").arg(from));
    if (!QDir().mkpath(to))
        throwErrno(QStringLiteral("Cannot create %1").arg(to));
    QDir dir(from);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : files)
        copyFileChecked(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : folders)
        copyFolderChecked(fi.absoluteFilePath(), to + QLatin1Char('/') + fi.fileName());
}

void removeAll(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return;
    if (fi.isDir() && !fi.isSymLink()) {
        // Emptying a folder needs its write permission; read-only files go all the same.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries)
            removeAll(e.absoluteFilePath());
        if (!QDir().rmdir(path))
            throwErrno(QStringLiteral("Cannot remove %1").arg(path));
    } else if (::unlink(QFile::encodeName(path).constData()) != 0) {
        throwErrno(QStringLiteral("Cannot remove %1").arg(path));
    }
}

bool makeBackup(Services &services, const AppPaths &paths, const QString &backupFolder, const QDateTime &when,
                const QLocale &locale)
{
    const QString staging = backupFolder + QStringLiteral(".new");
    const QString aside = backupFolder + QStringLiteral(".old");
    const QString root = QFileInfo(backupFolder).absolutePath();

    // A run that was stopped during its swap left the whole old backup aside: it is the backup.
    if (QFileInfo::exists(aside)) {
        if (QFileInfo::exists(backupFolder))
            removeAll(aside);
        else
            renameOrThrow(aside, backupFolder);
    }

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

    removeAll(staging);
    try {
        copyFolderChecked(paths.dataFolder(), staging + QStringLiteral("/Data"));
        changeFileExtensions(staging + QStringLiteral("/Data"), QStringLiteral(".tyy"), QStringLiteral(".mdb"));
        copyFileChecked(paths.categoryListFile(), staging + QStringLiteral("/data.dll"));
        // Last: a folder with a profile is a whole backup.
        writeProfile(staging + QStringLiteral("/Pro01.pr"), when, locale);
        syncFolder(staging);

        const bool replacing = QFileInfo::exists(backupFolder);
        if (replacing)
            renameOrThrow(backupFolder, aside);
        try {
            renameOrThrow(staging, backupFolder);
        } catch (const KvlError &) {
            if (replacing)
                renameOrThrow(aside, backupFolder);
            throw;
        }
        syncFolder(root);
    } catch (const KvlError &) {
        try {
            removeAll(staging);
        } catch (const KvlError &) {
            // Removed on the next backup.
        }
        throw;
    }
    // The new backup is in place; the old one may go. Failing that, the next backup removes it.
    try {
        removeAll(aside);
    } catch (const KvlError &) {
    }

    services.message(QStringLiteral("Backup created Successfully."), QStringLiteral("Backup Successfull"),
                     MsgIcon::Exclamation);
    return true;
}

} // namespace kvl
