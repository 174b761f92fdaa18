#pragma once

#include "SafeFiles.h"

#include <QString>
#include <QStringList>

namespace kvl {

// The attribute values the program sets on its stored data. A value replaces every attribute
// the file had. On Linux the stored data stays private to the user: read-only leaves the owner
// read permission alone (0400), plain gives the owner read and write (0600), hidden lists the name in the parent folder's ".hidden" file (honoured by the usual
// file managers) and plain removes it again.
enum FileAttribute : int {
    AttrReadOnly = kfs::AttrReadOnly,
    AttrHidden = kfs::AttrHidden,
    AttrPlain = kfs::AttrPlain,
};

// Sets the attributes of one file or folder. A folder's permissions are left alone; only its
// hidden state follows the value. A symbolic link is left alone altogether. Throws KvlError on
// failure.
void setFileAttributes(const QString &path, int attributes);

// Whether the path is listed in its parent folder's ".hidden" file.
bool isHidden(const QString &path);

// Sets the value on every file in the folder and in every folder below it; folders keep
// their own attributes. The ".hidden" lists themselves are left alone.
void setTreeFileAttributes(const QString &folder, int attributes);

// Removes every item equal to the text (exact, case-sensitive).
void removeFromCollection(QStringList &collection, const QString &text);

// True when the last four characters of the path are exactly ".mdb".
bool isDatabaseFile(const QString &path);

} // namespace kvl
