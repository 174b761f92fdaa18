#pragma once

#include "records/EntryStore.h"

#include <QList>
#include <QString>

#include <optional>

namespace kvl {

class AppPaths;
class Database;
class DataControl;

// The history of one entry's Quantity as the stock journal keeps it: its movements, newest first,
// each with the quantity before it, the change and the quantity after it. Read one after another
// these are a running balance; where one movement's "before" is not the "after" of the one before
// it (or the newest "after" is not the Quantity the entry holds now), the entry was changed where
// the journal did not see it, and the history says so with a line of its own rather than hide it.

struct HistoryLine
{
    enum class Type {
        Movement,       // a movement of the journal
        OutsideChange,  // the Quantity changed where the journal did not see it
        BroughtForward, // what the entry held before its first movement (not an Opening)
    };
    Type type = Type::Movement;
    qint64 id = 0;     // the movement's id (0 for the other lines)
    QString when;      // the movement's local time "yyyy-MM-dd HH:mm:ss"; empty for the other lines
    QString kind;      // the movement's kind as the journal keeps it ("Stock in", "Undo", ...)
    double before = 0;
    double change = 0;
    double after = 0;
    double price = 0;
    double value = 0;
    QString note;
    qint64 undoes = 0;    // the movement this one takes back
    qint64 undoneBy = 0;  // the movement that took this one back
    QString undoneWhen;   // and its local time
};

// The stock fields of one entry as its table holds them now.
struct EntryStock
{
    QString particulars, brand, bin;
    QString quantity, total; // as stored
};

struct EntryHistory
{
    QString categoryPath; // "Main\Sub\Table"
    std::optional<EntryStock> entry; // nullopt: the entry is gone
    QList<HistoryLine> lines;        // newest first
};

// The entry's stock fields; nullopt when the table holds no such entry. Throws KvlError.
std::optional<EntryStock> readEntryStock(Database &db, const QString &table, qint64 rowid);

// The data control an entry's category file is reached through: `control` when it is pointed at
// that file (then its connection is used and its record set follows what is written), else `own`,
// pointed at the file here. Gives the file's name as that control names it in `file`.
DataControl &controlFor(DataControl &control, DataControl &own, QString &file);

// Reads the history of an entry: its category by the category's current path, and of that entry
// only the movements after the last Closing of its rowid (a rowid SQLite gave a deleted entry
// belongs to a new entry then). One statement reads the movements. A missing journal gives no
// movements. Throws KvlError when a file cannot be read.
EntryHistory readEntryHistory(DataControl &control, const AppPaths &paths, const EntryLocation &entry);

// The lines of a history from its movements (newest first, Type::Movement each) and the Quantity
// the entry holds now (none when it is not a number): the outside changes and the quantity brought
// forward put in, undone movements marked.
QList<HistoryLine> historyLines(QList<HistoryLine> movements, std::optional<double> quantityNow);

// A movement's local time as the program shows it: "13/12/2026 10:05".
QString movementTimeText(const QString &localTime);

// The category path as the program shows it: "Tools \ Hand \ Screws".
QString shownCategoryPath(const QString &path);

} // namespace kvl
