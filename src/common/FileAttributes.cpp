#include "FileAttributes.h"

#include "KvlError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>

namespace kvl {

namespace {

const QString hiddenListName = QStringLiteral(".hidden");

QString hiddenListOf(const QString &path)
{
    return QFileInfo(path).absolutePath() + QLatin1Char('/') + hiddenListName;
}

QStringList readHiddenList(const QString &listPath)
{
    QFile f(listPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    const auto lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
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
    if (names.contains(name) == hidden)
        return;
    if (hidden)
        names << name;
    else
        names.removeAll(name);

    if (names.isEmpty()) {
        if (!QFile::remove(listPath) && QFile::exists(listPath))
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot update %1").arg(listPath));
        return;
    }
    QSaveFile out(listPath);
    if (!out.open(QIODevice::WriteOnly))
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot update %1: %2").arg(listPath, out.errorString()));
    out.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    if (!out.commit())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot update %1: %2").arg(listPath, out.errorString()));
}

} // namespace

bool isHidden(const QString &path)
{
    return readHiddenList(hiddenListOf(path)).contains(QFileInfo(path).fileName());
}

void setFileAttributes(const QString &path, int attributes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        throwErrno(QStringLiteral("Cannot set the attributes of %1").arg(path));
    // A link is left alone, as the walk leaves it: its permissions are those of what it points
    // at, which may be a folder of the user's own or the data folder itself.
    if (S_ISLNK(st.st_mode))
        return;

    if (!S_ISDIR(st.st_mode)) {
        // The stored data is private to the user: owner read and write, or owner read only.
        const mode_t mode = (attributes & AttrReadOnly) ? S_IRUSR : (S_IRUSR | S_IWUSR);
        if (::chmod(native.constData(), mode) != 0)
            throwErrno(QStringLiteral("Cannot set the attributes of %1").arg(path));
    }
    setHidden(path, (attributes & AttrHidden) != 0);
}

void setTreeFileAttributes(const QString &folder, int attributes)
{
    // Links are left alone: a linked folder may hold the user's own files, or lead back up the tree.
    QDir dir(folder);
    const auto files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : files) {
        if (fi.fileName() != hiddenListName)
            setFileAttributes(fi.absoluteFilePath(), attributes);
    }
    const auto folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &fi : folders)
        setTreeFileAttributes(fi.absoluteFilePath(), attributes);
}

void removeFromCollection(QStringList &collection, const QString &text)
{
    for (qsizetype i = collection.size() - 1; i >= 0; --i) {
        if (collection.at(i) == text)
            collection.removeAt(i);
    }
}

bool isDatabaseFile(const QString &path)
{
    return path.right(4) == QLatin1String(".mdb");
}

} // namespace kvl
