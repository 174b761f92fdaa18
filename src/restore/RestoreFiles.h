#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The file work of the restore program. It links nothing of the main program, so the few file
// routines it needs are its own.
namespace rst {

// A step that failed; the text says what happened, for the user.
class RestoreError : public std::exception
{
public:
    explicit RestoreError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The attribute values of the stored data: read-only clears every write bit (owner read only),
// archive (plain) gives the owner read and write and takes the name off its folder's ".hidden"
// list, hidden puts it on that list.
enum Attribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrArchive = 32,
};

// Sets the attributes of one file or folder; a folder keeps its permissions. Throws RestoreError.
void setFileAttributes(const QString &path, int attributes);

// Sets the attributes on every file directly in the folder, then in each subfolder, depth first.
// Links and the ".hidden" lists are left alone. Throws RestoreError.
void changeAllFilesAttributes(const QString &folder, int attributes);

// Renames every file directly in the folder whose name's last four characters are exactly the old
// ending (case-sensitive) to its name without them followed by the new ending; then the same in
// each subfolder, depth first. Throws RestoreError when a file cannot be renamed.
void changeAllFileNames(const QString &folder, const QString &newEnding, const QString &oldEnding);

// The first two lines of the backup profile as one text: line one, CR LF, line two. A profile
// that cannot be read or has fewer than two lines throws RestoreError.
QString readProfile(const QString &path);

// Copies one regular file and checks that the copy arrived whole: same size and same SHA-256 as
// the bytes read. The copy is flushed to the disk before it counts as written. Throws RestoreError.
void copyFileVerified(const QString &from, const QString &to);

// Removes a file or a folder with everything in it, read-only files included. Nothing to remove
// is no failure. Throws RestoreError.
void removeAll(const QString &path);

// Brings a file backup into an application folder without ever losing the data that is there:
// the backup is copied into a staging folder beside the data folder and checked file by file,
// then the data folder and the category list file are swapped in by renames. The old data is kept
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

    explicit RestoreJob(QString appFolder);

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

    // Makes the data in place writable (it is read-only between runs of the main program).
    void makeDataWritable();

    // Replaces the data folder and the category list file with the backup's "Data" folder (its
    // ".tyy" files becoming ".mdb") and "data.dll". On a RestoreError the data in place is as it
    // was before.
    void run(const QString &backupFolder);

    // Called at each step; a test may end the process here to see what a kill leaves behind.
    std::function<void(Step, const QString &path)> testHook;

private:
    void hook(Step step, const QString &path = {});
    void copyTree(const QString &from, const QString &to);
    void swapIn();
    void rollBack(bool dataExisted, bool listExisted);
    void finishCleanUp();
    void writeJournal(const QStringList &lines);

    QString m_app;
};

} // namespace rst
