#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

// A scratch file of this process, one for each name.
inline QString scratchPath(const char *name)
{
    return QDir::temp().filePath(QStringLiteral("kvl-fuzz-%1-%2").arg(getpid()).arg(QLatin1String(name)));
}

// The readers under test take a path: each input is written to the scratch file of that name.
inline QString fuzzFile(const uint8_t *data, size_t size, const char *name)
{
    const QString path = scratchPath(name);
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
    const QString path = scratchPath(name);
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
