#include "TextLines.h"

#include "KvlError.h"

#include <QFile>
#include <QSaveFile>

namespace kvl {

void writeTextLines(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    auto fail = [&] {
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
        fail();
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
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace kvl
