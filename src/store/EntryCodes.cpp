/*
 * Keeps the codes of a file's entries in the kvl_codes table, reached through the Database
 * connection. The table is created only when a code is first added. Reads, updates and deletes
 * first check hasTable, so a file that never had a code returns an empty list and is left without
 * the table. Rows are keyed by category table name and entry rowid. replace clears an entry's rows
 * and adds the list again inside one Transaction.
 */
#include "EntryCodes.h"

#include "Database.h"

#include <algorithm>

namespace kvl {

namespace {

const QString CodesTable = QStringLiteral("kvl_codes");

// Both statements use IF NOT EXISTS, so running this before every insert does nothing after the
// first call; the index on (tbl, entry) serves the per-entry reads and deletes.
void ensureCodesTable(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kvl_codes (code TEXT NOT NULL PRIMARY KEY, "
                           "tbl TEXT NOT NULL, entry INTEGER NOT NULL, pack INTEGER NOT NULL DEFAULT 1)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS kvl_codes_entry ON kvl_codes (tbl, entry)"));
}

} // namespace

namespace entryCodes {

QString tableName()
{
    return CodesTable;
}

QList<EntryCode> of(Database &db, const QString &table, qint64 rowid)
{
    QList<EntryCode> codes;
    // A missing table means no entry has a code yet, so the empty list is returned and no table is
    // created.
    if (!db.hasTable(CodesTable))
        return codes;
    const auto rows =
        db.rows(QStringLiteral("SELECT code, pack FROM kvl_codes WHERE tbl = ? AND entry = ? ORDER BY rowid"), {table, rowid});
    for (const auto &row : rows)
        codes << EntryCode{row.value(0).toString(), std::max(1, row.value(1).toInt())};
    return codes;
}

void add(Database &db, const QString &table, qint64 rowid, const QString &code, int pack)
{
    ensureCodesTable(db);
    // code is the PRIMARY KEY, so one code can be stored only once per file, even across different
    // entries and tables.
    db.exec(QStringLiteral("INSERT INTO kvl_codes (code, tbl, entry, pack) VALUES (?, ?, ?, ?)"),
            {code, table, rowid, std::max(1, pack)});
}

void setPack(Database &db, const QString &table, qint64 rowid, const QString &code, int pack)
{
    if (db.hasTable(CodesTable))
        db.exec(QStringLiteral("UPDATE kvl_codes SET pack = ? WHERE code = ? AND tbl = ? AND entry = ?"),
                {std::max(1, pack), code, table, rowid});
}

void remove(Database &db, const QString &table, qint64 rowid, const QString &code)
{
    if (db.hasTable(CodesTable))
        db.exec(QStringLiteral("DELETE FROM kvl_codes WHERE code = ? AND tbl = ? AND entry = ?"), {code, table, rowid});
}

void replace(Database &db, const QString &table, qint64 rowid, const QList<EntryCode> &codes)
{
    // An empty list with no table has nothing to clear, so the table is not created just to stay
    // empty; a non-empty list goes on to add, which creates it.
    if (codes.isEmpty() && !db.hasTable(CodesTable))
        return;
    // The delete and every add share this transaction; commit is reached only after every add has
    // returned.
    Transaction transaction(db);
    removeEntry(db, table, rowid);
    for (const EntryCode &c : codes)
        add(db, table, rowid, c.code, c.pack);
    transaction.commit();
}

void removeEntry(Database &db, const QString &table, qint64 rowid)
{
    if (db.hasTable(CodesTable))
        db.exec(QStringLiteral("DELETE FROM kvl_codes WHERE tbl = ? AND entry = ?"), {table, rowid});
}

void removeTable(Database &db, const QString &table)
{
    if (db.hasTable(CodesTable))
        db.exec(QStringLiteral("DELETE FROM kvl_codes WHERE tbl = ?"), {table});
}

void renameTable(Database &db, const QString &from, const QString &to)
{
    if (db.hasTable(CodesTable))
        db.exec(QStringLiteral("UPDATE kvl_codes SET tbl = ? WHERE tbl = ?"), {to, from});
}

} // namespace entryCodes

} // namespace kvl
