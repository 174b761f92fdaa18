/*
 * Takes a booked movement back by reading it from the stock journal, finding the entry it moved in
 * its category file, and writing that entry's Quantity and Total together with an Undo movement. A
 * first look through a connection on the journal file alone finds which category file holds the
 * entry. The movement is then read again through the journal attached to that file, inside a
 * journal session, and every later check and the write use that second reading. Each refusal is
 * returned as a message rather than thrown, and the session is committed only on the one path that
 * writes.
 */
#include "MovementUndo.h"

#include "EntryHistory.h"
#include "common/AppPaths.h"
#include "common/NumberText.h"
#include "records/EntryStore.h"
#include "records/StockLogic.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace kvl {

namespace {

// A movement as an undo needs it, with its category as it is named now.
struct Booked
{
    qint64 id = 0;
    QString when;
    QString kind;
    qint64 category = 0;
    QString categoryPath; // as the category is named now; empty when it is retired
    QString bookedPath;   // as it was named when the movement was booked
    // -1 when the journal holds no entry for the movement (a null column); such a movement is
    // refused as having no entry.
    qint64 entry = -1;
    QString particulars;
    double change = 0;
    double price = 0;
    double value = 0;
};

// Reads a movement from the journal; `schema` is empty for the journal's own connection, or the
// name it is attached under followed by ".".
std::optional<Booked> readBooked(Database &db, const QString &schema, qint64 id)
{
    // The LEFT JOIN keeps a movement whose category row is gone. The CASE gives a null path both
    // for that and for a retired category, and it is read as an empty text, which the callers take
    // to mean the category was deleted.
    const auto rows = db.rows(
        QStringLiteral("SELECT m.id, m.local_time, m.kind, m.category, CASE WHEN c.retired = 0 THEN c.path END, "
                       "m.path, m.entry, m.particulars, m.qty_change, m.price, m.value FROM %1movements AS m "
                       "LEFT JOIN %1categories AS c ON c.id = m.category WHERE m.id = ?")
            .arg(schema),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    const auto &r = rows.first();
    // The columns are taken by position in the order of the SELECT, so a change to either must be
    // made in both.
    return Booked{r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toLongLong(), r[4].toString(),
                  r[5].toString(), r[6].isNull() ? -1 : r[6].toLongLong(), r[7].toString(), r[8].toDouble(),
                  r[9].toDouble(), r[10].toDouble()};
}

// Where a category path "Main\Sub\Table" lies: its file and table; nullopt for a path of another form.
std::optional<EntryLocation> locationOf(const AppPaths &paths, const QString &categoryPath, qint64 rowid)
{
    // Only a path of exactly three parts names a table: "Main\Sub\Table" gives the file
    // "Main/Sub.mdb" in the data folder and the table "Table", while "Main\Sub" gives nullopt.
    const QStringList parts = journal::pathParts(categoryPath);
    if (parts.size() != 3)
        return std::nullopt;
    return EntryLocation{QDir(paths.dataFolder()).filePath(parts[0] + QLatin1Char('/') + parts[1] +
                                                          QStringLiteral(".mdb")),
                         parts[2], rowid};
}

QString categoryGone(const Booked &m)
{
    // Shows the current path when there is one and falls back to the path as booked, because a
    // retired category has no current path.
    return QStringLiteral("The %1 of \"%2\" cannot be undone: its category %3 was deleted.")
        .arg(m.kind, m.particulars, shownCategoryPath(m.categoryPath.isEmpty() ? m.bookedPath : m.categoryPath));
}

QString entryGone(const Booked &m)
{
    return QStringLiteral("The %1 of \"%2\" cannot be undone: the entry was deleted.").arg(m.kind, m.particulars);
}

QString notANumber(const Booked &m, const QString &field, const QString &text)
{
    return QStringLiteral("The %1 of \"%2\" cannot be undone: its %3 is \"%4\", not a number.")
        .arg(m.kind, m.particulars, field, text);
}

} // namespace

QString undoMovement(DataControl &control, const AppPaths &paths, qint64 movementId)
{
    const QString notInJournal = QStringLiteral("The movement %1 is not in the stock journal.").arg(movementId);
    const QString journalFile = journal::fileIn(paths.dataFolder());
    if (!QFileInfo::exists(journalFile))
        return notInJournal;

    // Where the movement's entry lies; what is found here is read again inside the transaction.
    std::optional<Booked> found;
    {
        // This connection lives only for this block, so the journal file is closed again before
        // the entry's file is opened.
        Database journalDb(journalFile);
        found = readBooked(journalDb, {}, movementId);
    }
    if (!found)
        return notInJournal;
    if (found->categoryPath.isEmpty())
        return categoryGone(*found);
    // The entry's rowid is carried as it stands, -1 included; a movement without an entry is
    // refused only after the second reading.
    std::optional<EntryLocation> entry = locationOf(paths, found->categoryPath, found->entry);
    if (!entry || !QFileInfo::exists(entry->databaseFile))
        return categoryGone(*found);

    DataControl own;
    // `own` must outlive `use` and `db`, which may refer to it when the control is pointed at
    // another file.
    DataControl &use = controlFor(control, own, entry->databaseFile);
    Database &db = use.database();
    // The name is replaced by the one the file itself gives; an empty name means the file has no
    // such table, which is treated like a deleted category.
    entry->table = db.tableName(entry->table);
    if (entry->table.isEmpty())
        return categoryGone(*found);

    // From here on the journal is read through the schema it is attached under on the entry's
    // file, so the checks below and the write share the session.
    journal::Session session(db, entry->databaseFile);
    const QString jnl = journal::schemaName() + QLatin1Char('.');
    const std::optional<Booked> m = readBooked(db, jnl, movementId);
    if (!m)
        return notInJournal;
    if (m->categoryPath.isEmpty())
        return categoryGone(*m);
    // A Closing movement, or one without an entry, has nothing to move back.
    if (m->kind == movementKindText(MovementKind::Closing) || m->entry < 0)
        return entryGone(*m);
    // Finds the earliest later movement of the same entry that is either a Closing or an Undo of
    // this one. Because of ORDER BY id with LIMIT 1, a Closing booked before an undo reports the
    // entry as gone rather than as undone.
    const auto later = db.rows(QStringLiteral("SELECT kind, local_time FROM %1movements WHERE category = ? AND entry = ? "
                                              "AND id > ? AND (kind = ? OR undoes = ?) ORDER BY id LIMIT 1")
                                   .arg(jnl),
                               {m->category, m->entry, m->id, movementKindText(MovementKind::Closing), m->id});
    if (!later.isEmpty()) {
        if (later.first()[0].toString() == movementKindText(MovementKind::Closing))
            return entryGone(*m);
        return QStringLiteral("The %1 of \"%2\" was undone already, on %3.")
            .arg(m->kind, m->particulars, movementTimeText(later.first()[1].toString()));
    }
    const std::optional<EntryStock> stock = readEntryStock(db, entry->table, m->entry);
    if (!stock)
        return entryGone(*m);

    // The entry keeps its Quantity and Total as texts; one that is not a number refuses the undo
    // and names the field.
    double quantity = 0, total = 0;
    try {
        quantity = toNumber(stock->quantity);
    } catch (const KvlError &) {
        return notANumber(*m, QStringLiteral("Quantity"), stock->quantity);
    }
    try {
        total = toNumber(stock->total);
    } catch (const KvlError &) {
        return notANumber(*m, QStringLiteral("Total"), stock->total);
    }
    // The booked change is taken away. With 5 held and a change of +8 the result is -3, which is
    // refused; with a change of -2 it is 7.
    const double newQuantity = quantity - m->change;
    // A result that only rounds to 0 (a tiny negative left by floating arithmetic) is let through,
    // and the max below writes it as 0.
    if (newQuantity < 0 && decimalText(newQuantity) != QLatin1String("0")) {
        return QStringLiteral("Undoing the %1 of \"%2\" would take its Quantity below 0: it holds %3, and %4 would "
                              "be taken away.")
            .arg(m->kind, stock->particulars, decimalText(quantity), decimalText(m->change));
    }
    // Total 100 with a booked value of 150 gives 0, not -50.
    const double newTotal = std::max(0.0, total - m->value);

    // The entry and its Undo movement are written together; the movement takes back the
    // booked change at the price it was booked at.
    writeEntry(use, *entry,
               {{QStringLiteral("Quantity"), decimalText(std::max(0.0, newQuantity))},
                {QStringLiteral("Total"), totalText(newTotal)}},
               {MovementKind::Undo, QStringLiteral("Undo of the %1 of %2").arg(m->kind, movementTimeText(m->when)),
                m->id, m->price});
    // Committed only after writeEntry returns; a throw from it skips the commit.
    session.commit();
    return {};
}

} // namespace kvl
