/*
 * Writes and reads a backup's file list as CRLF-separated text: a fixed heading, a "version" line,
 * one "file <size> <sha256 hex> <path>" line per entry in the map's sorted path order, and an "end
 * <count>" line. parse accepts LF or CRLF and rejects any line not matching this shape exactly,
 * throwing FileError with the source's name. read treats a missing manifest as none and refuses
 * one larger than the limit before parsing.
 */
#include "BackupManifest.h"

#include <QFileInfo>
#include <QUrl>

namespace kfs {

namespace {

// The first line must equal this exactly for a text to be parsed as a manifest.
const QByteArray heading = "Korvelle backup manifest 1";
// A manifest larger than this is no manifest of ours.
constexpr qint64 manifestLimit = 64 << 20;

// A path must be relative and every "/"-separated piece non-empty and not "." or "..":
// "Data/Tools/Hand.tyy" passes, "/x", "Data//x" and "../x" fail.
bool isPlainPath(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &piece : parts) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString BackupManifest::programVersion()
{
    return QStringLiteral(KVL_PROGRAM_VERSION);
}

QByteArray BackupManifest::text() const
{
    QByteArray out = heading + "\r\nversion " + m_version.toUtf8() + "\r\n";
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        // The path is percent-encoded except for "/", so a space in a name becomes %20 and each
        // entry line keeps exactly four space-separated fields.
        out += "file " + QByteArray::number(it.value().size) + ' ' + it.value().sha256.toHex() + ' ' +
               QUrl::toPercentEncoding(it.key(), "/") + "\r\n";
    }
    // The count lets parse tell a whole list from one cut short.
    out += "end " + QByteArray::number(m_files.size()) + "\r\n";
    return out;
}

BackupManifest BackupManifest::parse(const QByteArray &text, const QString &source)
{
    const auto damaged = [&source](const QString &why) {
        return FileError(QStringLiteral("The list of files of the backup, %1, is damaged: %2.").arg(source, why));
    };
    // Splitting at "\n" and dropping a trailing "\r" accepts files with either line ending.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // The text's final newline leaves one empty piece, which is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The heading, the version line and the end line make three lines at least; an empty list is
    // three lines.
    if (lines.size() < 3 || lines.first() != heading || !lines.at(1).startsWith("version "))
        throw damaged(QStringLiteral("it does not begin as a list of files does"));
    BackupManifest manifest;
    manifest.m_version = QString::fromUtf8(lines.at(1).mid(8));
    // Every line between the version line and the end line is an entry, so six lines must end with
    // "end 3".
    const QByteArray end = "end " + QByteArray::number(lines.size() - 3);
    if (lines.last() != end)
        throw damaged(QStringLiteral("it does not end as a whole list does"));
    for (qsizetype i = 2; i < lines.size() - 1; ++i) {
        const QList<QByteArray> fields = lines.at(i).split(' ');
        bool sizeOk = false;
        // QList::value gives an empty array for a missing field, so a short line is read without
        // going out of range and is rejected by the combined check below.
        const qint64 size = fields.value(1).toLongLong(&sizeOk);
        const QByteArray sha = QByteArray::fromHex(fields.value(2));
        const QString path = QUrl::fromPercentEncoding(fields.value(3));
        // fromHex skips invalid characters, so the round trip through toHex also demands exactly
        // 64 lowercase hex digits; a path already listed is refused as well.
        if (fields.size() != 4 || fields.at(0) != "file" || !sizeOk || size < 0 || sha.size() != 32 ||
            sha.toHex() != fields.at(2) || !isPlainPath(path) || manifest.m_files.contains(path))
            throw damaged(QStringLiteral("line %1 is not a file entry").arg(i + 1));
        manifest.m_files.insert(path, FileSum{size, sha});
    }
    return manifest;
}

void BackupManifest::write(const QString &backupFolder) const
{
    writeFileWhole(backupFolder + QLatin1Char('/') + fileName(), text());
}

std::optional<BackupManifest> BackupManifest::read(const QString &backupFolder)
{
    const QString path = backupFolder + QLatin1Char('/') + fileName();
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return std::nullopt;
    // Reading one byte more than the limit (64 << 20, that is 67,108,864 bytes) shows an oversized
    // file without reading all of it.
    const QByteArray bytes = readFileHead(path, manifestLimit + 1);
    if (bytes.size() > manifestLimit)
        throw FileError(QStringLiteral("The list of files of the backup, %1, is too large.").arg(path));
    return parse(bytes, path);
}

} // namespace kfs
