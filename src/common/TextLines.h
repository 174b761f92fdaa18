#pragma once

#include "SafeFiles.h"

#include <QString>
#include <QStringList>

class QIODevice;
class QSaveFile;

namespace kvl {

// The program's small text files: UTF-8 without BOM, every line ended by CR LF.

// The text of a file as the file library reads it: UTF-8, or Windows-1252 when not valid UTF-8.
using kfs::decodeText;

// Writes every byte to the device, again after a short write (a disk that fills up takes the
// start of a block before it refuses), so that a failure carries the system's reason: "No space
// left on device", "Permission denied". Throws KvlError "<what>: <reason>". Open files Unbuffered for
// this, so that nothing waits in a buffer whose failure would come too late to tell; end them with
// commitWhole().
void writeAllBytes(QIODevice &device, const QByteArray &bytes, const QString &what);

// Ends the writing of a file opened through QSaveFile: the data still buffered is written out
// and forced onto the disk before the file takes its name, so a full or failing disk never
// leaves a short or empty file in place. Returns the reason of a failure, after which the file
// is dropped; empty when the file is in place.
QString commitWhole(QSaveFile &file);

// Writes the lines whole through a temporary file that replaces the old one only when all is
// written, so a failure leaves the old file as it was. Throws KvlError (PermissionDenied).
void writeTextLines(const QString &path, const QStringList &lines);

// The file's lines without their ends (CR LF or LF), decoded by decodeText(). A missing file gives no lines; a file that
// exists but cannot be read throws KvlError (PermissionDenied).
QStringList readTextLines(const QString &path);

} // namespace kvl
