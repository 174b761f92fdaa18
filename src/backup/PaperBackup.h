#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kvl {

class AppPaths;
class KvlError;
class Services;
struct Drive;

// The paper backup folder on a drive: "KVLPBackup" at the drive's root.
QString paperBackupFolderOf(const Drive &drive);

// The fields a paper backup lists: the table's fields in table order without "Quantity
// Measurement", "Price List" and "Picture".
QStringList paperBackupFields(const QStringList &tableFields);

// Receives each category database that cannot be read; the walk goes on without it.
using ReadFailure = std::function<void(const KvlError &)>;

// Writes the paper backup of every category database under the data folder's main category
// folders (subfolders included, depth first; the price history in the data folder itself is left
// out): for "<main>/<sub>.mdb", the folder "<paper>/<main>/<sub>" with one document
// "<table>.doc" per table: its name as the first page's heading, then the printed list in columns
// (output/PrintLayouts.h) of its records in stored order and of the fields paperBackupFields()
// names, written as the records are read (the heading alone when no field is listed). Names that a folder or file name cannot hold are made safe, so nothing
// is written outside the paper backup folder. A database that cannot be read goes to
// readFailure, naming its file, and is skipped. Throws KvlError when a folder or document cannot
// be written: the walk stops there. Returns the number of documents written.
int writePaperBackup(const QString &dataFolder, const QString &paperFolder, const ReadFailure &readFailure);

// The paper backup into the folder, after the drive check: asks before replacing a paper backup
// that is there ("Backup Exists"; No keeps it and returns false), writes the documents into a new
// folder beside it (a database that cannot be read goes to the error report), swaps it in and
// shows the success message. Throws KvlError, without the success message and with the old paper
// backup as it was, when anything cannot be written.
bool makePaperBackup(Services &services, const AppPaths &paths, const QString &paperFolder);

} // namespace kvl
