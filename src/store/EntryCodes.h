#pragma once

#include <functional>

#include <QList>
#include <QString>

namespace kvl {

class Database;

// The codes of the entries of a category file are kept in the file itself, in the table
// `kvl_codes` beside its category tables (a name no category can take, and one that the list of
// a file's category tables leaves out): the code, the category table's name, the entry's rowid and
// the pack quantity. So a code goes in the same transaction as its entry, and follows the file
// through every rename, backup and restore.

// One code of an entry, with how many items a scan of it stands for.
struct EntryCode
{
    QString code;
    int pack = 1;
    bool operator==(const EntryCode &) const = default;
};

// Who holds a code in the data folder: a text that names the entry (to refuse the code with), or
// an empty text when no entry holds it.
using CodeHolderOf = std::function<QString(const QString &code)>;

// The codes of one category file, read and written on its open connection. Writes join the
// connection's transaction when one is open.
namespace entryCodes {

// The name of the table that holds them.
QString tableName();
// The codes of one entry, in the order they were given.
QList<EntryCode> of(Database &db, const QString &table, qint64 rowid);
// Gives the entry a code (already checked, and unique in the data folder) with its pack quantity.
void add(Database &db, const QString &table, qint64 rowid, const QString &code, int pack);
// Changes the pack quantity of one of the entry's codes.
void setPack(Database &db, const QString &table, qint64 rowid, const QString &code, int pack);
void remove(Database &db, const QString &table, qint64 rowid, const QString &code);
// Makes the entry's codes exactly the list (each already checked and unique in the data folder), in
// that order, in one transaction.
void replace(Database &db, const QString &table, qint64 rowid, const QList<EntryCode> &codes);
// Every code of an entry that is deleted, or of every entry of a table that is deleted.
void removeEntry(Database &db, const QString &table, qint64 rowid);
void removeTable(Database &db, const QString &table);
// A category table renamed in the file.
void renameTable(Database &db, const QString &from, const QString &to);

} // namespace entryCodes

} // namespace kvl
