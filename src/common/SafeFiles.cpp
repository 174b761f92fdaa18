/*
 * File routines for the stored data, built on POSIX calls: checked copies and SHA-256 sums,
 * whole-file writes through a temporary file and a rename, folder listings that never follow
 * links, removal, syncing, folder replacement through a ".old" sibling, and permission and
 * hidden-list attributes. Reads go through openRegular, which refuses links unless asked and
 * refuses anything but a regular file. Every failure is thrown as a FileError with its errno and
 * text. replaceFolder first calls settleReplacement, so a replacement that was broken off is
 * finished or undone before the next one starts.
 */
#include "SafeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kfs {

namespace {

// The characters of Windows-1252 at 0x80 to 0x9F; the five bytes it leaves free keep their code.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const QString hiddenListName = QStringLiteral(".hidden");
// A ".hidden" list is read only up to 1 << 20 = 1048576 bytes; names beyond that are not seen.
constexpr qint64 hiddenListLimit = 1 << 20;
// Copies and sums read in chunks of the same 1048576 bytes.
constexpr qint64 chunkSize = 1 << 20;

QByteArray native(const QString &path)
{
    // The path in the locale's file name encoding, the form the POSIX calls take.
    return QFile::encodeName(path);
}

// The default argument reads errno when the call is made, before building the message can change
// it.
[[noreturn]] void failErrno(const QString &what, int err = errno)
{
    throw FileError(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err))), err);
}

// A file descriptor closed on every way out.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Moving takes the descriptor and leaves the source at -1, so only one destructor closes it;
    // this is what lets openRegular return an Fd by value.
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd &operator=(Fd &&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives up ownership: the caller closes the descriptor, and the destructor then does nothing.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Opens a regular file for reading. A pipe opened without waiting for a writer, and checked
// before anything is read, cannot block; a socket or device is refused by its type.
Fd openRegular(const QString &path, const QString &what, bool followLinks = false)
{
    // O_NONBLOCK keeps a FIFO from waiting for a writer, O_NOCTTY keeps a terminal from becoming
    // the controlling one, and O_NOFOLLOW makes a final link fail with ELOOP unless followLinks is
    // set.
    Fd fd(::open(native(path).constData(),
                 O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW)));
    if (!fd.valid()) {
        if (errno == ELOOP)
            throw FileError(QStringLiteral("%1: it is a link, which is never followed").arg(what), ELOOP);
        failErrno(what);
    }
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0)
        failErrno(what);
    // Checked on the open descriptor, so the type tested is that of the file actually read, even
    // if the name was swapped meanwhile.
    if (!S_ISREG(st.st_mode))
        throw FileError(QStringLiteral("%1: it is not a regular file").arg(what));
    return fd;
}

// Reads the rest of an open file into the hash and hands each chunk on. Returns the size read.
qint64 readThrough(int fd, QCryptographicHash &hash, const QString &what,
                   const std::function<void(const char *, qint64)> &sink = {})
{
    // One buffer serves every read; the hash and the sink see only the n bytes each read returned.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(what);
        }
        if (n == 0)
            return size;
        hash.addData(QByteArrayView(buffer.constData(), n));
        size += n;
        if (sink)
            sink(buffer.constData(), n);
    }
}

void writeAll(int fd, const char *data, qint64 size, const QString &what)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was written until
        // everything is out, and retries after a signal.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(what);
        }
        data += n;
        size -= n;
    }
}

void syncFd(int fd, const QString &path, const QString &what, const SyncWatch &synced = {})
{
    // The watcher is told only after fsync has succeeded; a failure throws first.
    if (::fsync(fd) != 0)
        failErrno(what);
    if (synced)
        synced(path);
}

void closeChecked(Fd &fd, const QString &what)
{
    // Released before closing, so the Fd's destructor cannot close it again whatever close
    // returns; a close error, which can carry a delayed write failure, is thrown.
    if (::close(fd.release()) != 0)
        failErrno(what);
}

bool isPrivateFolder(const QByteArray &path)
{
    struct stat st{};
    // Private means a real folder, not a link, owned by the effective user and with no group or
    // other permission bits at all.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString hiddenListOf(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + hiddenListName;
}

// The names of a ".hidden" list; a list that is no regular file of its own (a link) is not read.
QStringList readHiddenList(const QString &listPath)
{
    QByteArray bytes;
    try {
        // Any read failure, including a missing list, counts as an empty list.
        bytes = readFileHead(listPath, hiddenListLimit);
    } catch (const FileError &) {
        return {};
    }
    QStringList names;
    // Splits on newlines and drops a trailing carriage return, so lists with CRLF endings read the
    // same; empty lines are skipped.
    const auto lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

void setHidden(const QString &path, bool hidden)
{
    const QString listPath = hiddenListOf(path);
    const QString name = QFileInfo(path).fileName();
    QStringList names = readHiddenList(listPath);
    // Nothing is written when the name is already in the wanted state.
    if (names.contains(name) == hidden)
        return;
    if (hidden)
        names << name;
    else
        names.removeAll(name);
    // A list left with no names is deleted rather than written empty; a list that is already
    // missing is fine.
    if (names.isEmpty()) {
        if (::unlink(native(listPath).constData()) != 0 && errno != ENOENT)
            failErrno(QStringLiteral("Cannot update %1").arg(listPath));
        return;
    }
    // One name per line with a final newline, replaced whole through writeFileWhole.
    writeFileWhole(listPath, names.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void listInto(TreeListing &listing, const QString &root, const QString &relative,
              const std::function<bool(const QString &)> &leaveOut)
{
    // relative is empty only for the root itself; every recorded name is relative to the root.
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList subfolders;
    for (const QString &name : names) {
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        struct stat st{};
        // lstat, so a link to a folder is recorded as skipped and never entered.
        if (::lstat(native(root + QLatin1Char('/') + rel).constData(), &st) != 0)
            failErrno(QStringLiteral("Cannot read %1/%2").arg(root, rel));
        if (S_ISDIR(st.st_mode)) {
            // leaveOut is asked with the bare folder name, not its relative path; a left-out
            // folder is neither listed nor entered, and files are never passed to it.
            if (leaveOut && leaveOut(name))
                continue;
            listing.folders << rel;
            subfolders << rel;
        } else if (S_ISREG(st.st_mode)) {
            listing.files << rel;
        } else {
            listing.skipped << rel;
        }
    }
    // Subfolders are entered only after the whole folder has been listed, so each folder's entries
    // come before those of its subfolders, in name order.
    for (const QString &rel : std::as_const(subfolders))
        listInto(listing, root, rel, leaveOut);
}

} // namespace

QString setAsideName(const QString &name, qint64 stamp, int n)
{
    // setAsideName("data", 17, 2) gives ".data.deleted-17-2".
    return QStringLiteral(".%1.deleted-%2-%3").arg(name).arg(stamp).arg(n);
}

bool isSetAside(const QString &name)
{
    // Any name that starts with a dot and contains ".deleted-" matches, so every name made by
    // setAsideName does.
    return name.startsWith(QLatin1Char('.')) && name.contains(QLatin1String(".deleted-"));
}

QString dataRoot(const QString &programFolder)
{
    // The program folder is used when the process may create entries in it and enter it; otherwise
    // the data goes under the user's data home.
    const QString folder = QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath());
    // access() rather than the permission bits: a folder on a read-only mount cannot be written either.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return folder;
    QString home = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is not a usable base folder: it is ignored, as desktops do.
    if (home.isEmpty() || QFileInfo(home).isRelative())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(home + QStringLiteral("/korvelle"));
}

QString makeDataRoot(const QString &programFolder)
{
    const QString root = dataRoot(programFolder);
    // The owner-only permissions are set only when this call created the folder; an existing
    // folder keeps its own.
    if (!QFileInfo(root).isDir() && QDir().mkpath(root))
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return root;
}

QString instanceLockPath(const QString &appFolder)
{
    const QString app = QDir::cleanPath(QFileInfo(appFolder).absoluteFilePath());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is used only when it is private to the user; the lock name then carries
    // the SHA-1 of the absolute application folder, so each installation gets its own lock.
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(app.toUtf8(), QCryptographicHash::Sha1).toHex());
        return QFile::decodeName(runtime) + QStringLiteral("/korvelle-") + hash + QStringLiteral(".lock");
    }
    // Otherwise the lock sits inside the application folder itself.
    return app + QStringLiteral("/.korvelle.lock");
}

bool isPseudoFileSystem(const QByteArray &type, const QString &rootPath)
{
    static const QList<QByteArray> pseudo = {
        "proc",     "sysfs",       "tmpfs",           "devtmpfs",  "devpts",   "cgroup",     "cgroup2", "securityfs",
        "debugfs",  "tracefs",     "pstore",          "bpf",       "configfs", "fusectl",    "mqueue",  "hugetlbfs",
        "autofs",   "binfmt_misc", "efivarfs",        "ramfs",     "nsfs",     "rpc_pipefs", "nfsd",    "overlay",
        "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "selinuxfs", "none",
    };
    // Matched first by exact file system type, then by mount point; a prefix counts only before a
    // slash, so "/procfs" does not match "/proc".
    if (pseudo.contains(type))
        return true;
    for (const char *system : {"/proc", "/sys", "/dev", "/run/user", "/snap"}) {
        const QString s = QString::fromLatin1(system);
        if (rootPath == s || rootPath.startsWith(s + QLatin1Char('/')))
            return true;
    }
    return false;
}

FileSum copyFileChecked(const QString &from, const QString &to, SourceLinks links)
{
    const QString readWhat = QStringLiteral("Cannot read %1").arg(from);
    const QString writeWhat = QStringLiteral("Cannot write %1").arg(to);
    Fd in = openRegular(from, readWhat, links == SourceLinks::Follow);
    // O_NOFOLLOW refuses a link at the destination, and O_TRUNC empties a file already there.
    Fd out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.valid())
        failErrno(writeWhat);
    // The creation mode applies only to a new file and is narrowed by the umask; fchmod sets 0600
    // in every case.
    if (::fchmod(out.get(), 0600) != 0)
        failErrno(writeWhat);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    FileSum sum;
    // Each chunk is hashed as it is read and written straight out, so the source is read once.
    sum.size = readThrough(in.get(), hash, readWhat,
                           [&](const char *data, qint64 size) { writeAll(out.get(), data, size, writeWhat); });
    sum.sha256 = hash.result();
    syncFd(out.get(), to, writeWhat);
    closeChecked(out, writeWhat);
    // The copy is synced, closed and read back from the file, then compared by size and SHA-256
    // with what was read; a mismatch throws.
    if (sumOfFile(to) != sum)
        throw FileError(QStringLiteral("The copy %1 does not match %2.").arg(to, from));
    return sum;
}

FileSum sumOfFile(const QString &path)
{
    const QString what = QStringLiteral("Cannot read %1").arg(path);
    Fd fd = openRegular(path, what);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    FileSum sum;
    sum.size = readThrough(fd.get(), hash, what);
    sum.sha256 = hash.result();
    return sum;
}

TreeListing listTree(const QString &root, const std::function<bool(const QString &)> &leaveOut)
{
    TreeListing listing;
    // QFileInfo follows links, so a root that is a link to a folder is accepted, although links
    // below it are never followed.
    if (!QFileInfo(root).isDir())
        throw FileError(QStringLiteral("Path not found: %1").arg(root), ENOENT);
    listInto(listing, root, {}, leaveOut);
    return listing;
}

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Strict UTF-8 first, with a leading byte order mark dropped.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // On any decoding error each byte becomes one character: bytes outside 0x80 to 0x9F keep their
    // Latin-1 value, and those inside take the table's character.
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray readFileHead(const QString &path, qint64 maxBytes)
{
    const QString what = QStringLiteral("Cannot read %1").arg(path);
    Fd fd = openRegular(path, what);
    // Allocated at the full limit and cut to what was read, so a longer file gives only its first
    // maxBytes bytes.
    QByteArray bytes(maxBytes, Qt::Uninitialized);
    qint64 got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, maxBytes - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failErrno(what);
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

void writeFileWhole(const QString &path, const QByteArray &bytes)
{
    const QString what = QStringLiteral("Cannot write %1").arg(path);
    const QFileInfo fi(path);
    // A hidden sibling in the same folder, so the rename stays on one file system; mkostemp fills
    // in the six X characters and creates the file with owner-only permissions.
    QByteArray temp = native(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid())
        failErrno(what);
    try {
        writeAll(fd.get(), bytes.constData(), bytes.size(), what);
        // Synced before the rename, so the name never points at content that is not yet on disk.
        syncFd(fd.get(), QFile::decodeName(temp), what);
        closeChecked(fd, what);
        // rename() replaces a link in the way itself, not what it points at.
        if (::rename(temp.constData(), native(path).constData()) != 0)
            failErrno(what);
    } catch (const FileError &) {
        ::unlink(temp.constData());
        // On a failure before the rename is done, the temporary file is removed, the file at the
        // path stays as it was, and the error goes on.
        throw;
    }
    // Syncing the folder makes the rename itself durable; a failure here is not reported.
    syncFolder(fi.absolutePath());
}

void renamePath(const QString &from, const QString &to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        failErrno(QStringLiteral("Cannot move %1 to %2").arg(from, to));
}

void removeAll(const QString &path)
{
    struct stat st{};
    // A path that does not exist counts as already removed.
    if (::lstat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return;
        failErrno(QStringLiteral("Cannot remove %1").arg(path));
    }
    if (S_ISDIR(st.st_mode)) {
        // Emptying a folder needs its write and search permission; read-only files go all the same.
        if ((st.st_mode & S_IRWXU) != S_IRWXU)
            ::chmod(native(path).constData(), (st.st_mode & 07777) | S_IRWXU);
        // Every entry, hidden ones included, goes depth first, then the folder itself; lstat above
        // means a link is unlinked and never followed.
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names)
            removeAll(path + QLatin1Char('/') + name);
        if (::rmdir(native(path).constData()) != 0)
            failErrno(QStringLiteral("Cannot remove %1").arg(path));
    } else if (::unlink(native(path).constData()) != 0) {
        failErrno(QStringLiteral("Cannot remove %1").arg(path));
    }
}

void syncFolder(const QString &folder, const SyncWatch &synced)
{
    Fd fd(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failing to open or sync is ignored; the watcher hears only of a folder that synced.
    if (fd.valid() && ::fsync(fd.get()) == 0 && synced)
        synced(folder);
}

void syncTree(const QString &folder, const SyncWatch &synced)
{
    const TreeListing listing = listTree(folder);
    for (const QString &file : listing.files) {
        const QString path = folder + QLatin1Char('/') + file;
        const QString what = QStringLiteral("Cannot write %1").arg(path);
        Fd fd(::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A listed file that cannot be opened stops the whole sync with an error.
        if (!fd.valid())
            failErrno(what);
        syncFd(fd.get(), path, what, synced);
    }
    // Deepest folders first, the folder itself last.
    for (auto it = listing.folders.crbegin(); it != listing.folders.crend(); ++it)
        syncFolder(folder + QLatin1Char('/') + *it, synced);
    syncFolder(folder, synced);
}

QString folderOrItsOld(const QString &folder)
{
    const QString old = folder + QStringLiteral(".old");
    struct stat st{};
    // The ".old" sibling stands in only when nothing is at the folder's path, not even a dangling
    // link, and the sibling is a folder.
    if (::lstat(native(folder).constData(), &st) != 0 && QFileInfo(old).isDir())
        return old;
    return folder;
}

// With the folder gone and its ".old" present, the old folder is moved back; otherwise any
// leftover ".old" is removed.
void settleReplacement(const QString &folder)
{
    const QString old = folder + QStringLiteral(".old");
    // A replacement broken off between its renames left the whole old folder aside.
    if (folderOrItsOld(folder) == old)
        renamePath(old, folder);
    else
        removeAll(old);
}

void replaceFolder(const QString &newFolder, const QString &folder)
{
    const QString old = folder + QStringLiteral(".old");
    const QString parent = QFileInfo(folder).absolutePath();
    settleReplacement(folder);

    // A dangling link also counts as something to set aside.
    const bool replacing = QFileInfo::exists(folder) || QFileInfo(folder).isSymLink();
    if (replacing)
        renamePath(folder, old);
    try {
        renamePath(newFolder, folder);
    } catch (const FileError &) {
        // If moving the new folder in fails, the old one goes back under its name, so the folder
        // is not left missing.
        if (replacing)
            renamePath(old, folder);
        throw;
    }
    // The parent is synced so that both renames are on disk before the old copy is deleted.
    syncFolder(parent);
    // The new folder is in place; failing to remove the old one, the next replacement does.
    try {
        removeAll(old);
    } catch (const FileError &) {
    }
}

QString withEnding(const QString &name, const QString &newEnding, const QString &oldEnding)
{
    // The old ending is matched and cut as the last four characters: withEnding("a.mdb", ".bak",
    // ".mdb") gives "a.bak".
    if (name.right(4) != oldEnding)
        return name;
    return name.left(name.size() - 4) + newEnding;
}

void renameEndings(const QString &folder, const QString &newEnding, const QString &oldEnding)
{
    const TreeListing listing = listTree(folder);
    for (const QString &file : listing.files) {
        const QString renamed = withEnding(file, newEnding, oldEnding);
        if (renamed == file)
            continue;
        const QString target = folder + QLatin1Char('/') + renamed;
        struct stat st{};
        // An existing target, even a link, stops the renaming with EEXIST; files renamed before it
        // stay renamed.
        if (::lstat(native(target).constData(), &st) == 0)
            throw FileError(QStringLiteral("File already exists: %1").arg(target), EEXIST);
        renamePath(folder + QLatin1Char('/') + file, target);
    }
}

void setFileAttributes(const QString &path, int attributes)
{
    const QByteArray name = native(path);
    const QString what = QStringLiteral("Cannot set the attributes of %1").arg(path);
    struct stat st{};
    if (::lstat(name.constData(), &st) != 0)
        failErrno(what);
    // A link is left alone: its permissions are those of what it points at, which may be a folder
    // of the user's own or the data folder itself.
    if (S_ISLNK(st.st_mode))
        return;
    if (S_ISREG(st.st_mode)) {
        // Read-only gives 0400 and anything else 0600; the group and other bits are cleared either
        // way.
        const mode_t mode = (attributes & AttrReadOnly) ? S_IRUSR : (S_IRUSR | S_IWUSR);
        // Changed through a descriptor of the file itself, so that a link put in its place
        // meanwhile is not followed; a file without read permission is changed by its name.
        Fd fd(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd.valid()) {
            struct stat opened{};
            // Something other than a regular file took the name after lstat: nothing is changed,
            // not even the hidden state.
            if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
                return;
            if (::fchmod(fd.get(), mode) != 0)
                failErrno(what);
        } else if (errno == EACCES) {
            // EACCES means the file has no read permission, so the mode is set through its name.
            if (::chmod(name.constData(), mode) != 0)
                failErrno(what);
        } else if (errno != ELOOP) {
            failErrno(what);
        } else {
            // ELOOP means a link took the name after lstat; it is left alone.
            return;
        }
    }
    // Folders and other non-link types reach here with their permissions untouched, and only their
    // hidden state follows the value.
    setHidden(path, (attributes & AttrHidden) != 0);
}

void setTreeFileAttributes(const QString &folder, int attributes)
{
    const TreeListing listing = listTree(folder);
    for (const QString &file : listing.files) {
        // The ".hidden" list of every folder in the tree, the top folder's included, is skipped by
        // its bare file name.
        if (QFileInfo(file).fileName() != hiddenListName)
            setFileAttributes(folder + QLatin1Char('/') + file, attributes);
    }
}

bool isHidden(const QString &path)
{
    // The bare name is looked up in the list beside the path; a list that cannot be read means not
    // hidden.
    return readHiddenList(hiddenListOf(path)).contains(QFileInfo(path).fileName());
}

} // namespace kfs
