/*
 * Does the window-free work of the entry form and the record commands: the form's field lists, the
 * automatic total, copying and deleting picture files, moving price history keys, and writing
 * entries with their codes. Every entry write runs through journalled. It opens a journal::Session
 * on the entry's database, which is the data control's own connection when the file matches and a
 * temporary one otherwise, and it commits after the work. When the shown record set holds the
 * entry's table, the write goes through the record set, and the record set's callback commits the
 * session first. An append books an Opening movement, a Quantity change books an Edit (or the
 * journalling's kind), and a delete books a Closing.
 */
#include "EntryStore.h"

#include "common/AppPaths.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/TextLines.h"
#include "records/StockLogic.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kvl {

const QStringList &selfFilledFields()
{
    static const QStringList fields{QStringLiteral("Quantity Measurement"), QStringLiteral("Qty Details"),
                                    QStringLiteral("Price List")};
    return fields;
}

QStringList entryFormFields(const QStringList &fieldNames)
{
    QStringList fields = fieldNames;
    // removeAll drops every copy of each self-filled name, matching case exactly, so a field named
    // "price list" stays in the form.
    for (const QString &f : selfFilledFields())
        fields.removeAll(f);
    return fields;
}

QString autoTotal(const QString &first, const QString &second)
{
    // For example, "2.5 kg" and "3" give 2.5 × 3 = 7.5, written "7.5"; an empty box counts 0, so
    // the total is "0".
    return decimalText(leadingNumber(first) * leadingNumber(second));
}

QString entryFailureText(const KvlError &error)
{
    return QStringLiteral("Entry could not be completed because the following error has occurred.\r\n\r\n") +
           error.reportText();
}

QString pictureTargetPath(const QString &picturesFolder, const QString &chosenFile)
{
    // Only the file name is kept, so "C:/x/photo.jpg" becomes "PHOTO.JPG" in the pictures folder,
    // and two files of the same name from different folders share one target.
    return QDir(picturesFolder).filePath(QFileInfo(chosenFile).fileName().toUpper());
}

void copyPicture(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("Cannot read the picture %1: %2").arg(source, in.errorString()));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a copy that
    // fails partway leaves any existing picture whole.
    QSaveFile out(target);
    // Straight to disk: a write that fails (a full disk) is seen at once, with its reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    // read() returns an empty block both at end of file and on a read error, so the check after
    // the loop is what tells the two apart.
    for (QByteArray block; !(block = in.read(64 * 1024)).isEmpty();)
        writeAllBytes(out, block, QStringLiteral("Cannot write %1").arg(target));
    if (in.error() != QFileDevice::NoError)
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("Cannot read the picture %1: %2").arg(source, in.errorString()));
    // The copy gets owner read and write permission only.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!out.commit())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

void deletePictureFile(const QString &path)
{
    const QFileInfo info(path);
    // Writability is checked before remove(), so a read-only picture is reported and left
    // untouched, whatever remove() would have done with it.
    if (!info.isWritable())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Permission denied: %1 is read-only.").arg(path));
    QFile file(path);
    if (!file.remove())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
}

void ensurePriceHistoryDatabase(const AppPaths &paths)
{
    priceHistory::ensureDatabase(paths.priceHistoryDb());
}

PriceHistoryKey entryKeyValues(const RecordSet &rs)
{
    const auto text = [&rs](const char *field) { return rs.value(QLatin1String(field)).toString(); };
    return {text("Particulars"), text("Date"), text("Brand"), text("Bin"), text("Price")};
}

int updatePHistoryComp(const QString &priceHistoryFile, const PriceHistoryKey &before, const PriceHistoryKey &after)
{
    // The connection lives only for this call and is closed when db goes out of scope.
    Database db(priceHistoryFile);
    return priceHistory::carryEdited(db, before, after);
}

namespace {

bool showsTable(DataControl &control, const EntryLocation &entry)
{
    // The data control must have a record set, because it is dereferenced without a check. The
    // file must match exactly, the set must be updatable, and the table name matches ignoring
    // case.
    const RecordSet *rs = control.recordSet();
    return control.databaseFile() == entry.databaseFile && rs->isUpdatable() &&
           rs->tableName().compare(entry.table, Qt::CaseInsensitive) == 0;
}

template <typename Work>
auto onEntryDatabase(DataControl &control, const EntryLocation &entry, Work &&work)
{
    // Reusing the control's open database keeps the work on the same connection the record set
    // uses; any other file gets a temporary connection for the call.
    if (control.databaseFile() == entry.databaseFile)
        return work(control.database());
    Database db(entry.databaseFile);
    return work(db);
}

} // namespace

namespace {

// An entry's values as the journal books them.
struct BookedValues
{
    QString particulars, brand, bin;
    double quantity = 0, price = 0;
};

QString fieldText(const FieldValues &values, QLatin1String field)
{
    // The first name that matches ignoring case wins. A missing field reads empty, which
    // bookedValues turns into 0.
    for (const auto &[name, value] : values) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value.toString();
    }
    return {};
}

const FieldValues::value_type *findField(const FieldValues &values, QLatin1String field)
{
    for (const auto &value : values) {
        if (value.first.compare(field, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

BookedValues bookedValues(const FieldValues &values)
{
    return {fieldText(values, QLatin1String("Particulars")), fieldText(values, QLatin1String("Brand")),
            fieldText(values, QLatin1String("Bin")), leadingNumber(fieldText(values, QLatin1String("Quantity"))),
            leadingNumber(fieldText(values, QLatin1String("Price")))};
}

// The entry as its table holds it now; nullopt when it is gone. A field the table lacks reads empty.
std::optional<BookedValues> storedValues(Database &db, const QString &table, qint64 rowid)
{
    QStringList columns;
    for (const char *field : {"Particulars", "Brand", "Bin", "Quantity", "Price"})
        columns << db.columnOrNull(table, QLatin1String(field));
    const auto rows = db.rows(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QStringLiteral(", ")), quoteName(table)),
        {rowid});
    if (rows.isEmpty())
        return std::nullopt;
    const auto &row = rows.front();
    return BookedValues{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                        leadingNumber(row.value(3).toString()), leadingNumber(row.value(4).toString())};
}

Movement movementOf(MovementKind kind, qint64 rowid, const BookedValues &entry, double change)
{
    Movement m;
    m.kind = kind;
    m.entry = rowid;
    m.particulars = entry.particulars;
    m.brand = entry.brand;
    m.bin = entry.bin;
    // Only an Opening starts from 0; other kinds start from the stored quantity. For example, a
    // Closing of stored 4 has before 4 and change −4.
    m.before = kind == MovementKind::Opening ? 0 : entry.quantity;
    m.change = change;
    m.price = entry.price;
    return m;
}

// Runs a change of the entry's table in one transaction with its movements in the stock journal.
// When the record set shows the entry its own steps commit the session (BeforeShown), so that a
// failure leaves the grid as it was.
template <typename Work>
auto journalled(DataControl &control, const EntryLocation &entry, Work &&work)
{
    return onEntryDatabase(control, entry, [&](Database &db) {
        journal::Session session(db, entry.databaseFile);
        auto result = work(db, session);
        session.commit(); // done already where the record set's steps committed it
        return result;
    });
}

} // namespace

qint64 appendEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values)
{
    const BookedValues booked = bookedValues(values);
    return journalled(control, entry, [&](Database &db, journal::Session &session) {
        // The Opening is booked before the row exists, with entry −1; written later sets its rowid
        // and commits. A Quantity of "12" gives before 0 and change 12.
        const qint64 opening =
            session.append(entry.table, movementOf(MovementKind::Opening, -1, booked, booked.quantity));
        const auto written = [&](qint64 rowid) {
            session.setEntry(opening, rowid);
            session.commit();
        };
        // A search result shown takes no new entries: the entry goes straight into its table.
        if (showsTable(control, entry) && !control.recordSet()->isQuery())
            return control.recordSet()->addNew(values, written);
        QStringList names, marks;
        QVariantList bound;
        // Values are bound to "?" placeholders rather than put into the text, and field names go
        // through quoteName.
        for (const auto &[field, value] : values) {
            names << quoteName(field);
            marks << QStringLiteral("?");
            bound << value;
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoteName(entry.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                bound);
        const qint64 rowid = db.lastInsertRowid();
        written(rowid);
        return rowid;
    });
}

void writeEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values,
                const Journalling &journalling)
{
    // With nothing to write, no transaction is opened and no movement is booked.
    if (values.isEmpty())
        return;
    journalled(control, entry, [&](Database &db, journal::Session &session) {
        // A change of Quantity is booked against the entry as it stood.
        if (const auto *quantity = findField(values, QLatin1String("Quantity"))) {
            // When the row is gone, nothing is booked. On the direct path the UPDATE below then
            // matches no row and throws RecordDeleted.
            if (const auto stored = storedValues(db, entry.table, entry.rowid)) {
                // For example, stored 10 and a new "7" give change −3. A new "10.0" gives 0 and
                // books nothing.
                const double change = leadingNumber(quantity->second.toString()) - stored->quantity;
                if (change != 0) {
                    Movement m = movementOf(journalling.kind.value_or(MovementKind::Edit), entry.rowid, *stored, change);
                    m.note = journalling.note;
                    m.undoes = journalling.undoes;
                    if (journalling.price)
                        m.price = *journalling.price;
                    session.append(entry.table, m);
                }
            }
        }
        if (showsTable(control, entry)) {
            // The lambda returns 0 only so that journalled has a result type; the callback commits
            // once the record set has written.
            control.recordSet()->update(entry.rowid, values, [&](qint64) { session.commit(); });
            return 0;
        }
        QStringList set;
        QVariantList bound;
        for (const auto &[field, value] : values) {
            set << quoteName(field) + QStringLiteral(" = ?");
            bound << value;
        }
        bound << entry.rowid;
        // exec returns the number of rows changed, so 0 means no row has this rowid.
        if (db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                        .arg(quoteName(entry.table), set.join(QStringLiteral(", "))),
                    bound) == 0)
            throw KvlError(dberr::RecordDeleted, QStringLiteral("Record is deleted."));
        return 0;
    });
}

void deleteCurrentEntry(DataControl &control)
{
    RecordSet *rs = control.recordSet();
    // A record set that cannot be changed is asked anyway so that it raises its own refusal; no
    // journal session is opened.
    if (!rs->isUpdatable()) {
        rs->deleteCurrent(); // refused, as a record set that cannot be changed refuses it
        return;
    }
    const EntryLocation entry{control.databaseFile(), rs->tableName(), rs->rowid()};
    journalled(control, entry, [&](Database &db, journal::Session &session) {
        // The Closing is read and booked before deleteRow, because storedValues needs the row
        // still in the table.
        if (const auto stored = storedValues(db, entry.table, entry.rowid))
            session.append(entry.table, movementOf(MovementKind::Closing, entry.rowid, *stored, -stored->quantity));
        rs->deleteRow(entry.rowid, [&](qint64) { session.commit(); });
        return 0;
    });
}

FieldValues changedFields(const EntryEdit &edit)
{
    FieldValues changed;
    for (const auto &field : edit.values) {
        const auto loaded = edit.loaded.constFind(field.first);
        // A field the form never loaded counts as changed. For example, loaded "5" and a box now
        // holding "5" is skipped, while "5.0" is written.
        if (loaded == edit.loaded.constEnd() || *loaded != field.second.toString())
            changed.append(field);
    }
    return changed;
}

QList<EntryCode> readEntryCodes(DataControl &control, const EntryLocation &entry)
{
    return onEntryDatabase(control, entry, [&](Database &db) { return entryCodes::of(db, entry.table, entry.rowid); });
}

void writeEntryCodes(DataControl &control, const EntryLocation &entry, const QList<EntryCode> &codes)
{
    onEntryDatabase(control, entry, [&](Database &db) { entryCodes::replace(db, entry.table, entry.rowid, codes); });
}

void updateEntry(DataControl &control, const EntryLocation &entry, const EntryEdit &edit)
{
    // Default journalling, so a changed Quantity is booked as an Edit movement.
    writeEntry(control, entry, changedFields(edit));
}

} // namespace kvl
