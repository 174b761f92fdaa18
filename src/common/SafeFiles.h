#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The file routines that the main program and the restore program share. They link Qt only, so
// that the restore program stays free of the main program; they never change or write anything
// through a symbolic link.
namespace kfs {

// A file step that failed: the text names the file and says what happened; the number is the
// system's error number, or 0.
class FileError : public std::exception
{
public:
    explicit FileError(QString text, int number = 0)
        : m_text(std::move(text)), m_utf8(m_text.toUtf8()), m_number(number)
    {}
    const QString &text() const noexcept { return m_text; }
    int number() const noexcept { return m_number; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
    int m_number;
};

// The names the restore program leaves in the application folder while it works: its journal
// (the data may be half swapped) and the copy of the backup it makes before the swap.
inline QString restoreJournalName()
{
    return QStringLiteral(".restore-journal");
}
inline QString restoreStagingName()
{
    return QStringLiteral(".restore-new");
}

// The hidden name a deleted category's folder or file takes beside it while it is removed
// (".<name>.deleted-<stamp>-<n>"), and whether a name is one: such a store belongs to no category,
// and no walk of the data folder reads it.
QString setAsideName(const QString &name, qint64 stamp, int n);
bool isSetAside(const QString &name);

// The folder the programs keep their data in (the data folder "All Categories", the category list
// and the restore program's work files): the programs' own folder when the user can write there (a
// build, a private install, a folder copied from another machine), else $XDG_DATA_HOME/korvelle
// (~/.local/share/korvelle), as under /usr after a package install. The folder itself is not made.
QString dataRoot(const QString &programFolder);
// The data root as above, made (private to the user) when it is not there yet; the programs call this
// when they start.
QString makeDataRoot(const QString &programFolder);

// The lock that only one of the main program and the restore program holds at a time, keyed by
// the application folder. It lies in the user's private runtime folder ($XDG_RUNTIME_DIR, when
// that is a folder of the user's own that nobody else may enter), else in the application folder;
// never where another user could create it first.
QString instanceLockPath(const QString &appFolder);

// Whether a mounted volume is a system or pseudo file system rather than a drive a user keeps
// files on.
bool isPseudoFileSystem(const QByteArray &fileSystemType, const QString &rootPath);

// The size and SHA-256 of a file's bytes.
struct FileSum
{
    qint64 size = 0;
    QByteArray sha256;
    bool operator==(const FileSum &) const = default;
};

enum class SourceLinks { Refuse, Follow };

// Copies one regular file and checks that the copy arrived whole: same size and same SHA-256 as
// the bytes read. Anything but a regular file (a folder, a pipe, a socket, a device; a link unless
// allowed) is refused without being opened for reading, so nothing can block the copy. The copy is
// private to the user, never written through a link, and on the disk before this returns. Returns
// the sum of the bytes copied. Throws FileError.
FileSum copyFileChecked(const QString &from, const QString &to, SourceLinks links = SourceLinks::Refuse);

// The sum of a regular file, read without following a link. Throws FileError.
FileSum sumOfFile(const QString &path);

// Everything below a folder, by path relative to it, in name order: the folders (parents before
// their children), the regular files, and what is neither (links, pipes, sockets, devices), which
// is not entered. A folder the leave-out test names is left out with everything in it.
struct TreeListing
{
    QStringList folders;
    QStringList files;
    QStringList skipped;
};
TreeListing listTree(const QString &root, const std::function<bool(const QString &name)> &leaveOut = {});

// The text of a file: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), and
// otherwise Windows-1252, the code page in which the files of a shop moving over from an older
// Windows program come ("Caf\xE9" reads "Café"). Files are always written in UTF-8.
QString decodeText(const QByteArray &bytes);

// Reads at most maxBytes of a regular file (a link is not followed). Throws FileError.
QByteArray readFileHead(const QString &path, qint64 maxBytes);

// Gives the file the bytes as its whole content: a new file beside it, synced, then renamed over
// it. A link in its place is replaced, never written through. Throws FileError.
void writeFileWhole(const QString &path, const QByteArray &bytes);

// Renames, throwing FileError on failure.
void renamePath(const QString &from, const QString &to);

// Removes a file or a folder with everything in it, read-only files included; a link is removed,
// never followed. Nothing to remove is no failure. Throws FileError.
void removeAll(const QString &path);

// Told each path once it has been put on the disk; lets a caller check the order of its steps.
using SyncWatch = std::function<void(const QString &path)>;

// Puts a folder's entries on the disk (a rename or a new name counts once its folder is synced).
void syncFolder(const QString &folder, const SyncWatch &synced = {});
// Puts every file and folder below the folder, and the folder itself, on the disk. Throws FileError.
void syncTree(const QString &folder, const SyncWatch &synced = {});

// Replaces a folder by a whole new one made beside it: the old one is renamed to "<folder>.old",
// the new one takes its place, then the old one is removed (failing that, it is removed on the
// next replacement). When the new one cannot take its place, the old one is put back. A
// "<folder>.old" left by a replacement that was broken off is put back first when the folder is
// missing. Throws FileError.
void replaceFolder(const QString &newFolder, const QString &folder);
// Puts back the "<folder>.old" of a replacement broken off between its renames when the folder is
// missing; else removes it. Throws FileError.
void settleReplacement(const QString &folder);
// After a replacement that was broken off: the folder, or else the "<folder>.old" it left.
QString folderOrItsOld(const QString &folder);

// The name with its last four characters replaced when they are exactly the old ending.
QString withEnding(const QString &name, const QString &newEnding, const QString &oldEnding);
// Renames every file directly in the folder whose name's last four characters are exactly the old
// ending (case-sensitive) to its name without them followed by the new ending; then the same in
// each subfolder, depth first. Links are left alone. Throws FileError when a name is taken.
void renameEndings(const QString &folder, const QString &newEnding, const QString &oldEnding);

// The attribute values of the stored data. A value replaces every attribute the file had:
// read-only leaves the owner read permission alone (0400), plain gives the owner read and write
// (0600), hidden lists the name in the folder's ".hidden" file (honoured by the usual file
// managers) and plain takes it off again.
enum Attribute : int {
    AttrReadOnly = 1,
    AttrHidden = 2,
    AttrPlain = 32,
};

// Sets the attributes of one file or folder. A folder's permissions are left alone; a link is
// left alone altogether. Throws FileError.
void setFileAttributes(const QString &path, int attributes);
// Sets the value on every file in the folder and in every folder below it; folders keep their
// permissions, links and the ".hidden" lists are left alone. Throws FileError.
void setTreeFileAttributes(const QString &folder, int attributes);
// Whether the path is listed in its folder's ".hidden" file.
bool isHidden(const QString &path);

} // namespace kfs
