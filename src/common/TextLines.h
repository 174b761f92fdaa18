#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace kvl {

// The program's small text files: UTF-8 without BOM, every line ended by CR LF.

// The text of a file: UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), and
// otherwise Windows-1252, the code page in which the files of a shop moving over from an older
// Windows program come ("Caf\xE9" reads "Café"). Files are always written in UTF-8.
QString decodeText(const QByteArray &bytes);

// Writes every byte to the device, again after a short write (a disk that fills up takes the
// start of a block before it refuses), so that a failure carries the system's reason: "No space
// left on device", "Permission denied". Throws KvlError "<what>: <reason>". Open files Unbuffered for
// this, so that nothing waits in a buffer whose failure would come too late to tell.
void writeAllBytes(QIODevice &device, const QByteArray &bytes, const QString &what);

// Writes the lines whole through a temporary file that replaces the old one only when all is
// written, so a failure leaves the old file as it was. Throws KvlError (PermissionDenied).
void writeTextLines(const QString &path, const QStringList &lines);

// The file's lines without their ends (CR LF or LF), decoded by decodeText(). A missing file gives no lines; a file that
// exists but cannot be read throws KvlError (PermissionDenied).
QStringList readTextLines(const QString &path);

} // namespace kvl
