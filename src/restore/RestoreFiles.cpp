#include "RestoreFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rst {

namespace {

const QString hiddenListName = QStringLiteral(".hidden");
const QString dataName = QStringLiteral("All Categories");
const QString listName = QStringLiteral("Config.dll");

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

[[noreturn]] void fail(const QString &what, const QString &why)
{
    throw RestoreError(QStringLiteral("%1: %2").arg(what, why));
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

void setHidden(const QString &path, bool hidden)
{
    const QFileInfo fi(path);
    const QString listPath = fi.absolutePath() + QLatin1Char('/') + hiddenListName;
    QStringList names = readLines(listPath);
    names.removeAll(QString());
    if (names.contains(fi.fileName()) == hidden)
        return;
    if (hidden)
        names << fi.fileName();
    else
        names.removeAll(fi.fileName());
    if (names.isEmpty()) {
        if (!QFile::remove(listPath) && QFile::exists(listPath))
            fail(QStringLiteral("Cannot update %1").arg(listPath), errnoText());
        return;
    }
    QSaveFile out(listPath);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot update %1").arg(listPath), out.errorString());
    out.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!out.commit())
        fail(QStringLiteral("Cannot update %1").arg(listPath), out.errorString());
}

QByteArray hashOf(QFile &file, const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            fail(QStringLiteral("Cannot read %1").arg(path), file.errorString());
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
    }
    return hash.result();
}

void renameOrFail(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("Cannot move %1 to %2").arg(from, to), errnoText());
}

void syncFolder(const QString &folder)
{
    // A rename counts once the folder that holds it is on the disk.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void setFileAttributes(const QString &path, int attributes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        fail(QStringLiteral("Cannot set the attributes of %1").arg(path), errnoText());
    if (!S_ISDIR(st.st_mode)) {
        const mode_t mode = (attributes & AttrReadOnly) ? S_IRUSR : (S_IRUSR | S_IWUSR);
        if (::chmod(native.constData(), mode) != 0)
            fail(QStringLiteral("Cannot set the attributes of %1").arg(path), errnoText());
    }
    setHidden(path, (attributes & AttrHidden) != 0);
}

void changeAllFilesAttributes(const QString &folder, int attributes)
{
    QDir dir(folder);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.fileName() != hiddenListName)
            setFileAttributes(fi.absoluteFilePath(), attributes);
    }
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : folders)
        changeAllFilesAttributes(fi.absoluteFilePath(), attributes);
}

void changeAllFileNames(const QString &folder, const QString &newEnding, const QString &oldEnding)
{
    QDir dir(folder);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        if (name.right(4) != oldEnding)
            continue;
        const QString target = dir.filePath(name.left(name.size() - 4) + newEnding);
        if (QFileInfo::exists(target))
            fail(QStringLiteral("Cannot rename %1").arg(fi.absoluteFilePath()),
                 QStringLiteral("%1 is there already").arg(target));
        renameOrFail(fi.absoluteFilePath(), target);
    }
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo &fi : folders)
        changeAllFileNames(fi.absoluteFilePath(), newEnding, oldEnding);
}

QString readProfile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read the backup profile %1").arg(path), f.errorString());
    const QStringList lines = readLines(path);
    // A file that ends with a line break gives one empty piece after it, which is no line.
    const qsizetype count = (!lines.isEmpty() && lines.last().isEmpty()) ? lines.size() - 1 : lines.size();
    if (count < 2)
        throw RestoreError(
            QStringLiteral("The backup profile %1 does not hold the date and time of the backup.").arg(path));
    return lines.at(0) + QStringLiteral("\r\n") + lines.at(1);
}

void copyFileVerified(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read %1").arg(from), in.errorString());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                fail(QStringLiteral("Cannot read %1").arg(from), in.errorString());
            break;
        }
        hash.addData(chunk);
        size += chunk.size();
        if (out.write(chunk) != chunk.size())
            fail(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    }
    if (!out.flush())
        fail(QStringLiteral("Cannot write %1").arg(to), out.errorString());
    if (::fsync(out.handle()) != 0)
        fail(QStringLiteral("Cannot write %1").arg(to), errnoText());
    out.close();
    if (out.error() != QFileDevice::NoError)
        fail(QStringLiteral("Cannot write %1").arg(to), out.errorString());

    QFile check(to);
    if (!check.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read back %1").arg(to), check.errorString());
    if (check.size() != size || hashOf(check, to) != hash.result())
        throw RestoreError(QStringLiteral("The copy %1 does not match %2.").arg(to, from));
}

void removeAll(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return;
    if (fi.isDir() && !fi.isSymLink()) {
        // Folders must be writable to empty them; files need not be.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOwner);
        QDir dir(path);
        const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries)
            removeAll(e.absoluteFilePath());
        if (!QDir().rmdir(path))
            fail(QStringLiteral("Cannot remove %1").arg(path), errnoText());
    } else if (::unlink(QFile::encodeName(path).constData()) != 0) {
        fail(QStringLiteral("Cannot remove %1").arg(path), errnoText());
    }
}

// -------------------------------------------------------------------------------------------------

RestoreJob::RestoreJob(QString appFolder) : m_app(QDir::cleanPath(std::move(appFolder))) {}

QString RestoreJob::dataFolder() const
{
    return m_app + QLatin1Char('/') + dataName;
}
QString RestoreJob::listFile() const
{
    return m_app + QLatin1Char('/') + listName;
}
QString RestoreJob::stagingFolder() const
{
    return m_app + QStringLiteral("/.restore-new");
}
QString RestoreJob::asideFolder() const
{
    return m_app + QStringLiteral("/.restore-old");
}
QString RestoreJob::journalFile() const
{
    return m_app + QStringLiteral("/.restore-journal");
}

void RestoreJob::hook(Step step, const QString &path)
{
    if (testHook)
        testHook(step, path);
}

void RestoreJob::writeJournal(const QStringList &lines)
{
    QSaveFile out(journalFile());
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write %1").arg(journalFile()), out.errorString());
    out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!out.commit())
        fail(QStringLiteral("Cannot write %1").arg(journalFile()), out.errorString());
    syncFolder(m_app);
}

RestoreJob::Leftover RestoreJob::recoverLeftovers()
{
    if (QFileInfo::exists(journalFile())) {
        const QStringList lines = readLines(journalFile());
        if (lines.value(0) == QLatin1String("done")) {
            finishCleanUp();
            return Leftover::Finished;
        }
        // A journal that cannot be read whole is taken as the strictest case: both existed.
        rollBack(!lines.contains(QStringLiteral("data=0")), !lines.contains(QStringLiteral("list=0")));
        return Leftover::RolledBack;
    }
    // The aside folder is only made after the journal and removed before it, so without a journal
    // there is at most an unfinished copy in the staging folder.
    if (QFileInfo::exists(stagingFolder())) {
        removeAll(stagingFolder());
        return Leftover::StagingRemoved;
    }
    return Leftover::None;
}

void RestoreJob::makeDataWritable()
{
    if (QFileInfo(dataFolder()).isDir()) {
        changeAllFilesAttributes(dataFolder(), AttrArchive);
        setFileAttributes(dataFolder(), AttrArchive);
    }
    if (QFileInfo::exists(listFile()))
        setFileAttributes(listFile(), AttrArchive);
}

void RestoreJob::copyTree(const QString &from, const QString &to)
{
    // The whole list first, so that a file that goes missing meanwhile is noticed, not skipped.
    QStringList folders;
    QStringList files;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(from);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink())
            continue; // links are never written by a backup; what they point to is not ours to copy
        const QString relative = base.relativeFilePath(fi.absoluteFilePath());
        if (fi.isDir())
            folders << relative;
        else
            files << relative;
    }
    if (!QDir().mkpath(to))
        fail(QStringLiteral("Cannot create %1").arg(to), errnoText());
    for (const QString &f : std::as_const(folders)) {
        if (!QDir().mkpath(to + QLatin1Char('/') + f))
            fail(QStringLiteral("Cannot create %1/%2").arg(to, f), errnoText());
    }
    hook(Step::FilesListed, from);
    for (const QString &f : std::as_const(files)) {
        const QString source = from + QLatin1Char('/') + f;
        if (!QFileInfo(source).isFile())
            throw RestoreError(QStringLiteral("The backup file %1 is missing or is not a file.").arg(source));
        copyFileVerified(source, to + QLatin1Char('/') + f);
        hook(Step::FileCopied, f);
    }
}

void RestoreJob::run(const QString &backupFolder)
{
    // An earlier run that was killed is put in order first: its old data is back in place.
    recoverLeftovers();
    makeDataWritable();

    const QString staging = stagingFolder();
    const QString newData = staging + QLatin1Char('/') + dataName;
    const QString newList = staging + QLatin1Char('/') + listName;
    try {
        copyTree(backupFolder + QStringLiteral("/Data"), newData);
        changeAllFileNames(newData, QStringLiteral(".mdb"), QStringLiteral(".tyy"));
        copyFileVerified(backupFolder + QStringLiteral("/data.dll"), newList);
        changeAllFilesAttributes(staging, AttrArchive);
        syncFolder(staging);
        hook(Step::Staged);
    } catch (const RestoreError &) {
        try {
            removeAll(staging);
        } catch (const RestoreError &) {
            // The unfinished copy is removed on the next run.
        }
        throw;
    }
    swapIn();
}

void RestoreJob::swapIn()
{
    const bool dataExisted = QFileInfo::exists(dataFolder());
    const bool listExisted = QFileInfo::exists(listFile());
    const QString aside = asideFolder();
    const QString staging = stagingFolder();
    writeJournal({QStringLiteral("swap"), dataExisted ? QStringLiteral("data=1") : QStringLiteral("data=0"),
                  listExisted ? QStringLiteral("list=1") : QStringLiteral("list=0")});
    try {
        hook(Step::JournalWritten);
        if (!QDir().mkpath(aside))
            fail(QStringLiteral("Cannot create %1").arg(aside), errnoText());
        if (dataExisted) {
            renameOrFail(dataFolder(), aside + QLatin1Char('/') + dataName);
            hook(Step::OldDataMoved);
        }
        if (listExisted) {
            renameOrFail(listFile(), aside + QLatin1Char('/') + listName);
            hook(Step::OldListMoved);
        }
        renameOrFail(staging + QLatin1Char('/') + dataName, dataFolder());
        hook(Step::NewDataPlaced);
        renameOrFail(staging + QLatin1Char('/') + listName, listFile());
        syncFolder(m_app);
        hook(Step::NewListPlaced);
        writeJournal({QStringLiteral("done")});
    } catch (const RestoreError &) {
        rollBack(dataExisted, listExisted);
        throw;
    }
    hook(Step::Committed);
    finishCleanUp();
}

void RestoreJob::rollBack(bool dataExisted, bool listExisted)
{
    const QString aside = asideFolder();
    const auto putBack = [&](const QString &live, const QString &name, bool existed) {
        const QString kept = aside + QLatin1Char('/') + name;
        if (existed) {
            // Either the old one is still in place, or it is aside and whatever is in place is new.
            if (QFileInfo::exists(kept)) {
                removeAll(live);
                renameOrFail(kept, live);
            }
        } else {
            removeAll(live); // there was none before: what is there now came from the backup
        }
    };
    putBack(dataFolder(), dataName, dataExisted);
    putBack(listFile(), listName, listExisted);
    syncFolder(m_app);
    removeAll(aside);
    removeAll(stagingFolder());
    removeAll(journalFile());
}

void RestoreJob::finishCleanUp()
{
    removeAll(asideFolder());
    removeAll(stagingFolder());
    removeAll(journalFile());
}

} // namespace rst
