#pragma once

#include <QString>
#include <QStringList>

namespace kvl {

// The program's small text files: UTF-8 without BOM, every line ended by CR LF.

// Writes the lines whole through a temporary file that replaces the old one only when all is
// written, so a failure leaves the old file as it was. Throws KvlError (PermissionDenied).
void writeTextLines(const QString &path, const QStringList &lines);

// The file's lines without their ends (CR LF or LF). A missing file gives no lines; a file that
// exists but cannot be read throws KvlError (PermissionDenied).
QStringList readTextLines(const QString &path);

} // namespace kvl
