#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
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

// What a reader gives back after the program's own writer wrote value to a scratch file: the
// round trip of a file the program keeps. The scratch file is always writable, so a failure
// there is a finding.
template<typename Value, typename Write, typename Read>
Value rewritten(const Value &value, const char *name, Write write, Read read)
{
    static const QString path = fuzzFile(nullptr, 0, name);
    try {
        write(path, value);
        return read(path);
    } catch (...) {
        abort();
    }
}

inline bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
