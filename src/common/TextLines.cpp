/*
 * Reads and writes the program's small line-based text files through QSaveFile, so a file takes
 * its final name only on commit and the old file stays until then. writeAllBytes keeps writing
 * after short writes until every byte is taken. commitWhole adds a flush and an fsync before the
 * commit for callers holding their own QSaveFile. Reading decodes through the shared decodeText
 * and strips the line ends.
 */
#include "TextLines.h"

#include "KvlError.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace kvl {

void writeAllBytes(QIODevice &device, const QByteArray &bytes, const QString &what)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("%1: %2").arg(what, device.errorString()));
        done += qsizetype(written);
    }
}

QString commitWhole(QSaveFile &file)
{
    QString failure;
    if (!file.flush())
        failure = file.errorString();
    else if (::fsync(file.handle()) != 0)
        failure = qt_error_string(errno);
    if (!failure.isEmpty()) {
        // cancelWriting marks the save as failed, so the commit that follows discards the
        // temporary file and leaves any old file at the path untouched.
        file.cancelWriting();
        file.commit(); // drops the file
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

void writeTextLines(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    auto fail = [&] {
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail();
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    writeAllBytes(file, bytes, QStringLiteral("Cannot write %1").arg(path));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.commit())
        fail();
}

QStringList readTextLines(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QStringList lines = decodeText(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    // Lines are split at LF only and at most one CR is chopped, so "a\r\r" keeps "a\r" and a lone
    // CR inside a line stays.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace kvl
