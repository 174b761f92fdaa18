#pragma once

#include "store/Database.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace kvl {

// The stock journal: every change of an entry's Quantity, kept as a movement in one SQLite file of
// the data folder, "Journal.mdb" beside "Prs.mdb". A movement is written on the category file's own
// connection with the journal attached to it, in the same transaction as the change it records, so
// the file holds both or neither.
//
// Its tables:
//   journal_info (name, value)  "version" and "started" (UTC, ISO 8601: since when it holds movements)
//   categories (id, path, retired)  a category table by its path "Main\Sub\Table" as it is named now;
//       a rename changes the path here, a deleted category is retired (a new one of that name gets a
//       new id), so old movements are found under the new name and never under a stranger's
//   movements (id, local_time, utc_time, kind, category, path, entry, particulars, brand, bin,
//       qty_before, qty_change, qty_after, price, value, note, undoes)
//       id is the order of booking (a clock set back changes nothing of it); local_time is
//       "yyyy-MM-dd HH:mm:ss", utc_time "yyyy-MM-ddTHH:mm:ssZ"; path, particulars, brand and bin as
//       they were; entry the entry's rowid in its table; value = qty_change x price; undoes the id of
//       the movement this one takes back.

enum class MovementKind {
    Opening,   // a new entry (Add)
    Closing,   // an entry deleted
    StockIn,   // Stock Operation, increase
    StockOut,  // Stock Operation, decrease
    Edit,      // the entry form changed Quantity
    Receive,   // a scan in Receive mode
    Sell,      // a scan in Sell mode
    Stocktake, // a count applied
    Import,    // an entry brought in from a CSV file
    Undo,      // a movement taken back
};

// The kind as the journal stores and shows it ("Stock in", "Sell", ...), and back (nullopt for a
// text that names no kind).
QString movementKindText(MovementKind kind);
std::optional<MovementKind> movementKindOf(const QString &text);

// Which of the report's three totals a movement counts in.
enum class MovementDirection { In, Out, Adjusted };
MovementDirection directionOf(MovementKind kind);

// One movement as a writer hands it over; the journal adds the time, the category and the results.
struct Movement
{
    MovementKind kind = MovementKind::Edit;
    qint64 entry = -1; // the entry's rowid; -1 for an entry not yet written (setEntry follows)
    QString particulars, brand, bin;
    double before = 0; // Quantity before the change
    double change = 0; // what the change added (negative: took away)
    double price = 0;  // the price it was booked at
    QString note;
    qint64 undoes = 0;
    QDateTime when; // invalid: the moment the session books its first movement
};

// How a writer files its change when it is not its usual movement: another kind (a scan's Receive
// or Sell, an Undo), a note, and the movement it takes back.
struct Journalling
{
    Journalling() = default;
    Journalling(std::optional<MovementKind> kind, QString note = {}, qint64 undoes = 0,
                std::optional<double> price = {})
        : kind(kind), note(std::move(note)), undoes(undoes), price(price)
    {
    }

    std::optional<MovementKind> kind;
    QString note;
    qint64 undoes = 0;
    std::optional<double> price; // the price it is booked at, when not the entry's own (an undo: the movement's)
};

namespace journal {

class Booker;

QString fileName(); // "Journal.mdb"
QString fileIn(const QString &dataFolder);
// The data folder a category file lies in (<data folder>/<Main>/<Sub>.mdb).
QString dataFolderOf(const QString &categoryFile);
// A category table's path as the journal keeps it: "Main\Sub\Table".
QString categoryPath(const QString &categoryFile, const QString &table);
// The names of a category path ("Main", "Main\Sub" or "Main\Sub\Table"), or an empty list for a path
// that names no place below the data folder (an empty name, ".", "..", or one holding "/").
QStringList pathParts(const QString &path);

// Creates the journal with its tables when the file is missing; an existing file is left alone.
// Throws KvlError.
void ensure(const QString &journalFile);

// The message of a change refused because the journal cannot take its movement.
QString refusalText(const QString &journalFile, const QString &reason);

// The journal of a category file, attached to that file's connection for one piece of work, and
// the transaction the work and its movements are written in: it begins with the session (the
// connection must not be in a transaction yet: an attach cannot happen inside one) and rolls back
// unless commit() is called; the caller's own Transactions inside it become savepoints. A journal
// that cannot be made, read, locked or written (damaged, held by another program, a full disk)
// throws KvlError with refusalText, so nothing is half written. Movements go in through one
// prepared statement, so a session may book many thousands of them (an import) at little cost;
// those without a time of their own share the moment the first was booked.
class Session
{
public:
    Session(Database &db, const QString &categoryFile);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Appends a movement of an entry of the table; gives its id.
    qint64 append(const QString &table, const Movement &movement);
    // Books every entry of the table whose rowid is above afterRowid as come in whole (before 0, its
    // Quantity the change, at its Price), in one statement: the entries a bulk insert has just added.
    void appendIncoming(const QString &table, MovementKind kind, qint64 afterRowid, const QString &note);
    // Gives a movement appended before its entry was written the entry's rowid.
    void setEntry(qint64 movementId, qint64 rowid);
    // Commits the work and its movements together.
    void commit();

    const QString &file() const { return m_file; }

private:
    [[noreturn]] void refuse(const KvlError &error) const;
    Booker &booker();
    const QString &pathOf(const QString &table);

    Database &m_db;
    QString m_categoryFile;
    QString m_file;
    std::optional<AttachedDatabase> m_attached;
    std::optional<Transaction> m_transaction; // ends before the journal is detached
    QHash<QString, QString> m_paths;          // each table booked, by its path
    std::unique_ptr<Booker> m_booker;         // its statements end before the transaction
};

// The schema name a Session attaches the journal under.
QString schemaName();

// A category renamed at any level: every category at or below oldPath ("Main", "Main\Sub" or
// "Main\Sub\Table") takes the new path; its movements keep the path they were booked under.
// A journal that is missing is left missing. Throws KvlError.
void followRename(const QString &dataFolder, const QString &oldPath, const QString &newPath);
// When a movement was taken back by an Undo movement (its local time), or nullopt when it was not
// (or there is no journal). Throws KvlError.
std::optional<QString> undoneAt(const QString &dataFolder, qint64 movementId);
// A category deleted at any level: the categories at or below the path are retired.
void retire(const QString &dataFolder, const QString &path);

// The journal's side of deleting a category at any level ("Main", "Main\Sub" or "Main\Sub\Table"):
// every entry of its tables booked out with a Closing movement, and the categories at or below
// the path retired. It is made before the category files change, reading their entries, and is
// kept in a transaction of the journal until commit(), once the category is gone; destroyed
// without it, nothing of it is kept. A category file that cannot be read has no entries to book;
// a journal that is missing is left missing.
// A journal that cannot take it throws KvlError (refusalText) from the constructor, so the
// delete can be refused before anything changed.
class CategoryClosing
{
public:
    // The category files of the category (one, or every file of a main category's folder), and
    // for a third-level category its table (empty: every table of the files).
    CategoryClosing(const QString &dataFolder, const QString &path, const QStringList &categoryFiles,
                    const QString &table = {});
    ~CategoryClosing();
    CategoryClosing(const CategoryClosing &) = delete;
    CategoryClosing &operator=(const CategoryClosing &) = delete;

    // Commits the closings and the retirement. Throws KvlError.
    void commit();

private:
    QString m_file;
    std::unique_ptr<Database> m_db;
    std::optional<Transaction> m_transaction;
};

} // namespace journal

} // namespace kvl
