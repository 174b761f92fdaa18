#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

// The readers under test take a path: each input is written to one scratch file per process.
inline QString fuzzFile(const uint8_t *data, size_t size, const char *name)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("kvl-fuzz-%1-%2").arg(getpid()).arg(QLatin1String(name)));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}
