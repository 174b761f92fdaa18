#pragma once

#include "Document.h"

#include <QByteArray>
#include <QStringView>

class QIODevice;

namespace kvl {

// Rich Text Format, which Word, LibreOffice and most word processors open, also under the name
// of a ".doc" file. The output is plain ASCII: every character outside it is written as a
// Unicode escape, so no text of a cell or heading can end a group or start a control word.

// A text as RTF: "\", "{" and "}" escaped, line breaks as \line, tabs as \tab, other control
// characters dropped, and every character above 127 as \uN? (one per UTF-16 unit).
QByteArray rtfText(QStringView text);

// Writes the document; throws KvlError when the device refuses the data.
void writeRtf(const Document &document, QIODevice &device);
// The same with rows walked as they are written; false when the walk was cancelled.
bool writeRtf(const QString &heading, const DocRows &rows, QIODevice &device);

// Writes the document into a file, whole or not at all; throws KvlError on failure.
void saveRtf(const Document &document, const QString &path);
// The same with rows walked as they are written; false, with no file written, when the walk was
// cancelled.
bool saveRtf(const QString &heading, const DocRows &rows, const QString &path);

} // namespace kvl
