#pragma once

#include "common/SafeFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The file work of the restore program. It links nothing of the main program: the file routines
// it shares with it are the small Qt-only library in common.
namespace rst {

// A step that failed; the text says what happened, for the user.
using RestoreError = kfs::FileError;

// The attribute values of the stored data: read-only clears every write bit (owner read only),
// archive (plain) gives the owner read and write and takes the name off its folder's ".hidden"
// list, hidden puts it on that list.
enum Attribute : int {
    AttrReadOnly = kfs::AttrReadOnly,
    AttrHidden = kfs::AttrHidden,
    AttrArchive = kfs::AttrPlain,
};

// Sets the attributes of one file or folder; a folder keeps its permissions, a link is left alone.
using kfs::setFileAttributes;

// Sets the attributes on every file directly in the folder, then in each subfolder, depth first.
// Links and the ".hidden" lists are left alone. Throws RestoreError.
inline void changeAllFilesAttributes(const QString &folder, int attributes)
{
    kfs::setTreeFileAttributes(folder, attributes);
}

// Renames every file directly in the folder whose name's last four characters are exactly the old
// ending (case-sensitive) to its name without them followed by the new ending; then the same in
// each subfolder, depth first. Throws RestoreError when a file cannot be renamed.
inline void changeAllFileNames(const QString &folder, const QString &newEnding, const QString &oldEnding)
{
    kfs::renameEndings(folder, newEnding, oldEnding);
}

// The first two lines of the backup profile as one text: line one, CR LF, line two. Only the
// head of the file that a profile can fill is read. A profile that cannot be read or has fewer
// than two lines there throws RestoreError.
QString readProfile(const QString &path);

// Removes a file or a folder with everything in it, read-only files included; a link is removed,
// never followed. Nothing to remove is no failure. Throws RestoreError.
using kfs::removeAll;

// Runs SQLite's integrity check on a database file, opened read-only. Throws RestoreError naming
// the file as shownAs when the check does not pass or the file is no database.
void checkDatabase(const QString &path, const QString &shownAs);

// Brings a file backup into an application folder without ever losing the data that is there:
// the backup is copied into a staging folder beside the data folder and checked file by file
// against the backup's manifest, every database in it passes SQLite's integrity check, and all of
// it is on the disk before the data folder and the category list file are swapped in by renames.
// Nothing is written to the backup, and nothing is changed through a link: a linked data folder or
// list file is replaced as a link, what it points at is left as it was. The old data is kept
// until the swap has succeeded; a journal written before the swap lets the next run put the old
// data back (or finish the clean-up) when a run was killed half way.
class RestoreJob
{
public:
    // The points between the steps of run(), in order; tests stop a run at any of them.
    enum class Step {
        FilesListed,    // the backup's files are known, nothing copied yet
        FileCopied,     // after each file copied into the staging folder
        Staged,         // the staging folder is whole and checked
        JournalWritten, // the swap is about to begin
        OldDataMoved,   // the old data folder is put aside
        OldListMoved,   // the old category list file is put aside
        NewDataPlaced,  // the new data folder is in place
        NewListPlaced,  // the new category list file is in place
        Committed,      // the journal says done; the old data is about to be removed
    };

    // What a run tells as it goes, so that the order of its work can be checked: each step reached,
    // with the file or folder it concerns where there is one, and each file and folder of the new
    // data as it is put on the disk. Either may be left empty.
    struct Watch
    {
        using StepWatch = std::function<void(Step, const QString &path)>;

        Watch() = default;
        Watch(StepWatch step, kfs::SyncWatch synced = {}) : step(std::move(step)), synced(std::move(synced)) {}

        StepWatch step;
        kfs::SyncWatch synced;
    };

    explicit RestoreJob(QString appFolder, Watch watch = {});

    QString dataFolder() const;    // <app>/All Categories
    QString listFile() const;      // <app>/Config.dll
    QString stagingFolder() const; // <app>/.restore-new: the backup's copy before the swap
    QString asideFolder() const;   // <app>/.restore-old: the old data during the swap
    QString journalFile() const;   // <app>/.restore-journal

    // What recoverLeftovers() found of an earlier run.
    enum class Leftover {
        None,
        StagingRemoved, // a run stopped before the swap; its unfinished copy is removed
        RolledBack,     // a run stopped during the swap; the old data is back in place
        Finished,       // a run stopped after the swap; only its clean-up is finished
    };
    // Puts an application folder left by a killed run in order. Throws RestoreError when the old
    // data cannot be put back; the journal then stays so that the next run tries again.
    Leftover recoverLeftovers();

    // Replaces the data folder and the category list file with the backup's "Data" folder (its
    // ".tyy" files becoming ".mdb") and "data.dll". A backup without a manifest is refused unless
    // allowUnlisted is set. On a RestoreError the data in place is as it was before.
    void run(const QString &backupFolder);

    // A backup made before manifests were written may be restored (after its databases' check).
    bool allowUnlisted = false;

private:
    void hook(Step step, const QString &path = {});
    void stage(const QString &backupFolder);
    void swapIn();
    void rollBack(bool dataExisted, bool listExisted);
    void finishCleanUp();
    void writeJournal(const QStringList &lines);

    QString m_app;
    Watch m_watch;
};

} // namespace rst
