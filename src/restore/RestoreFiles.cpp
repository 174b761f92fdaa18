#include "RestoreFiles.h"

#include "common/BackupManifest.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace rst {

namespace {

const QString dataName = QStringLiteral("All Categories");
const QString listName = QStringLiteral("Config.dll");
// A profile holds two short lines; nothing beyond this is read or shown.
constexpr qint64 profileLimit = 512;

QStringList readLines(const QString &path)
{
    QStringList lines = QString::fromUtf8(kfs::readFileHead(path, 4096)).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

} // namespace

QString readProfile(const QString &path)
{
    QByteArray head;
    try {
        head = kfs::readFileHead(path, profileLimit);
    } catch (const RestoreError &e) {
        throw RestoreError(QStringLiteral("Cannot read the backup profile %1: %2").arg(path, e.text()));
    }
    QList<QByteArray> lines = head.split('\n');
    // Only lines whose end lies within the head count; what follows the last break is cut off or
    // an unended last line of a short file.
    if (head.size() == profileLimit)
        lines.removeLast();
    else if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a file that ends with a line break gives one empty piece after it
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (lines.size() < 2)
        throw RestoreError(
            QStringLiteral("The backup profile %1 does not hold the date and time of the backup.").arg(path));
    // A profile written by an older Windows program is in its code page.
    return kfs::decodeText(lines.at(0) + "\r\n" + lines.at(1));
}

void checkDatabase(const QString &path, const QString &shownAs)
{
    static int checks = 0;
    const QString connection = QStringLiteral("restore-check-%1").arg(++checks);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA integrity_check"))) {
                problem = query.lastError().text();
            } else {
                QStringList rows;
                while (query.next() && rows.size() < 3)
                    rows << query.value(0).toString();
                if (rows != QStringList{QStringLiteral("ok")})
                    problem = rows.isEmpty() ? query.lastError().text() : rows.join(QStringLiteral("; "));
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!problem.isEmpty())
        throw RestoreError(QStringLiteral("The database %1 in the backup is damaged: %2").arg(shownAs, problem));
}

// -------------------------------------------------------------------------------------------------

RestoreJob::RestoreJob(QString appFolder, Watch watch)
    : m_app(QDir::cleanPath(std::move(appFolder))), m_watch(std::move(watch))
{}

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
    return m_app + QLatin1Char('/') + kfs::restoreStagingName();
}
QString RestoreJob::asideFolder() const
{
    return m_app + QStringLiteral("/.restore-old");
}
QString RestoreJob::journalFile() const
{
    return m_app + QLatin1Char('/') + kfs::restoreJournalName();
}

void RestoreJob::hook(Step step, const QString &path)
{
    if (m_watch.step)
        m_watch.step(step, path);
}

void RestoreJob::writeJournal(const QStringList &lines)
{
    kfs::writeFileWhole(journalFile(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

RestoreJob::Leftover RestoreJob::recoverLeftovers()
{
    const QFileInfo journal(journalFile());
    if (journal.exists() || journal.isSymLink()) {
        QStringList lines;
        try {
            lines = readLines(journalFile());
        } catch (const RestoreError &) {
            // Unreadable: taken as the strictest case below.
        }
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
    if (QFileInfo::exists(stagingFolder()) || QFileInfo(stagingFolder()).isSymLink()) {
        removeAll(stagingFolder());
        return Leftover::StagingRemoved;
    }
    return Leftover::None;
}

void RestoreJob::stage(const QString &backupFolder)
{
    const std::optional<kfs::BackupManifest> manifest = kfs::BackupManifest::read(backupFolder);
    if (!manifest && !allowUnlisted)
        throw RestoreError(QStringLiteral("The backup %1 holds no list of its files, so it cannot be verified.")
                               .arg(backupFolder));
    QMap<QString, kfs::FileSum> expected = manifest ? manifest->files() : QMap<QString, kfs::FileSum>{};
    // Each file as copied must be the file the backup listed, byte for byte.
    const auto check = [&](const QString &stored, const kfs::FileSum &sum) {
        if (!manifest)
            return;
        const auto it = expected.constFind(stored);
        if (it == expected.cend())
            throw RestoreError(QStringLiteral("The backup file %1/%2 is not in the backup's list of files: the "
                                              "backup has been changed since it was made.")
                                   .arg(backupFolder, stored));
        if (it.value() != sum)
            throw RestoreError(QStringLiteral("The backup file %1/%2 is damaged: it is not as it was when the "
                                              "backup was made.")
                                   .arg(backupFolder, stored));
        expected.erase(it);
    };

    const QString from = backupFolder + QStringLiteral("/Data");
    const QString newData = stagingFolder() + QLatin1Char('/') + dataName;
    // The whole list first, so that a file that goes missing meanwhile is noticed, not skipped.
    // Links are never written by a backup; what they point at is not the backup's to bring in.
    // A deleted category's folder that an older backup took along is not brought back.
    const kfs::TreeListing listing = kfs::listTree(from, kfs::isSetAside);
    for (const QString &f : QStringList{QString()} + listing.folders) {
        const QString path = f.isEmpty() ? newData : newData + QLatin1Char('/') + f;
        if (!QDir().mkpath(path))
            throw RestoreError(QStringLiteral("Cannot create %1").arg(path));
    }
    hook(Step::FilesListed, from);
    for (const QString &f : listing.files) {
        check(QStringLiteral("Data/") + f, kfs::copyFileChecked(from + QLatin1Char('/') + f, newData + QLatin1Char('/') + f));
        hook(Step::FileCopied, f);
    }
    check(QStringLiteral("data.dll"), kfs::copyFileChecked(backupFolder + QStringLiteral("/data.dll"),
                                                           stagingFolder() + QLatin1Char('/') + listName));
    if (!expected.isEmpty())
        throw RestoreError(QStringLiteral("The backup file %1/%2 is missing.").arg(backupFolder, expected.firstKey()));

    changeAllFileNames(newData, QStringLiteral(".mdb"), QStringLiteral(".tyy"));
    for (const QString &f : listing.files) {
        const QString placed = kfs::withEnding(f, QStringLiteral(".mdb"), QStringLiteral(".tyy"));
        if (placed.right(4) == QLatin1String(".mdb"))
            checkDatabase(newData + QLatin1Char('/') + placed, from + QLatin1Char('/') + f);
    }
    changeAllFilesAttributes(stagingFolder(), AttrArchive);
    // Every file and folder of the new data is on the disk before the old data is given up.
    kfs::syncTree(stagingFolder(), m_watch.synced);
    kfs::syncFolder(m_app);
}

void RestoreJob::run(const QString &backupFolder)
{
    // An earlier run that was killed is put in order first: its old data is back in place.
    recoverLeftovers();
    try {
        stage(backupFolder);
        hook(Step::Staged);
    } catch (const RestoreError &) {
        try {
            removeAll(stagingFolder());
        } catch (const RestoreError &) {
            // The unfinished copy is removed on the next run.
        }
        throw;
    }
    swapIn();
}

void RestoreJob::swapIn()
{
    // A linked data folder or list file is moved aside as the link itself.
    const auto present = [](const QString &path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); };
    const bool dataExisted = present(dataFolder());
    const bool listExisted = present(listFile());
    const QString aside = asideFolder();
    const QString staging = stagingFolder();
    writeJournal({QStringLiteral("swap"), dataExisted ? QStringLiteral("data=1") : QStringLiteral("data=0"),
                  listExisted ? QStringLiteral("list=1") : QStringLiteral("list=0")});
    try {
        hook(Step::JournalWritten);
        if (!QDir().mkpath(aside))
            throw RestoreError(QStringLiteral("Cannot create %1").arg(aside));
        if (dataExisted) {
            kfs::renamePath(dataFolder(), aside + QLatin1Char('/') + dataName);
            hook(Step::OldDataMoved);
        }
        if (listExisted) {
            kfs::renamePath(listFile(), aside + QLatin1Char('/') + listName);
            hook(Step::OldListMoved);
        }
        kfs::renamePath(staging + QLatin1Char('/') + dataName, dataFolder());
        hook(Step::NewDataPlaced);
        kfs::renamePath(staging + QLatin1Char('/') + listName, listFile());
        kfs::syncFolder(m_app);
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
            const QFileInfo keptInfo(kept);
            if (keptInfo.exists() || keptInfo.isSymLink()) {
                removeAll(live);
                kfs::renamePath(kept, live);
            }
        } else {
            removeAll(live); // there was none before: what is there now came from the backup
        }
    };
    putBack(dataFolder(), dataName, dataExisted);
    putBack(listFile(), listName, listExisted);
    kfs::syncFolder(m_app);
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
