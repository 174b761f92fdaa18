#pragma once

#include "pictures/PictureFiles.h"

#include "records/PriceHistory.h"
#include "store/EntryCodes.h"
#include "store/Journal.h"
#include "store/RecordSet.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kvl {

class AppPaths;
class DataControl;
class KvlError;

// The logic of the entry form and of the record commands that needs no window: which fields
// the form shows, the automatic total, the picture files of a category, writing an entry and
// carrying its changed key values into the price history.

// The three fields the entry form fills itself and shows no row for.
const QStringList &selfFilledFields();

// The form's field list: the table's fields in table order without the self-filled ones.
QStringList entryFormFields(const QStringList &fieldNames);

// The automatic total of two boxes: the product of the numbers their texts begin with (blanks
// skipped, an empty or non-numeric text counts 0), as a plain decimal number ("7.5", "10").
QString autoTotal(const QString &first, const QString &second);

// The message shown when saving an entry fails after its checks passed.
QString entryFailureText(const KvlError &error);

// Where a chosen picture is stored: its file name, upper-cased, inside the pictures folder.
QString pictureTargetPath(const QString &picturesFolder, const QString &chosenFile);

// Copies a chosen picture into the pictures folder, replacing a file of that name whole.
// Throws KvlError when the picture cannot be read or written.
void copyPicture(const QString &source, const QString &target);

// Deletes a picture file; a file without write permission is left alone and reported.
// Throws KvlError when it cannot be deleted.
void deletePictureFile(const QString &path);

// Makes sure the price history database Prs.mdb with its table "Details" is there. The main
// window calls this at start-up, once the data folder exists. Throws KvlError on failure.
void ensurePriceHistoryDatabase(const AppPaths &paths);

// Moves the price history records of an edited entry from its old key values to its new ones;
// returns how many records were changed. Opens and closes its own connection. Throws KvlError.
int updatePHistoryComp(const QString &priceHistoryFile, const PriceHistoryKey &before, const PriceHistoryKey &after);

// The key values of the record set's current record that its price history is filed under: its
// "Particulars", "Date", "Brand", "Bin" and "Price" as stored. Throws KvlError.
PriceHistoryKey entryKeyValues(const RecordSet &rs);

// Where an entry lives: its category database file (with ".mdb"), its table and its rowid.
struct EntryLocation
{
    QString databaseFile;
    QString table;
    qint64 rowid = -1;
};

// Every write below goes into the stock journal with the change, in one transaction: a journal
// that cannot take the movement refuses the change (KvlError), and the table and the grid stay as
// they were.

// Appends a new entry with all its values in one statement and returns its rowid. When the data
// control's record set shows that table the entry goes in through it and becomes the current
// record, so the grid follows; otherwise (a search result is shown) straight into the table. The entry's history begins with
// its Opening movement of the Quantity given (also of 0). Throws KvlError.
qint64 appendEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values);

// Rewrites the named fields of one entry. When the data control's record set shows that table
// the write goes through it, so the grid follows; otherwise (the view shows a search result)
// straight into the table. A Quantity that differs in number from the stored one is booked as an
// Edit movement, or as the journalling says. Throws KvlError, RecordDeleted when the entry is gone.
void writeEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values,
                const Journalling &journalling = {});

// Deletes the current entry of the data control's record set with its codes (RecordSet::deleteCurrent),
// its Quantity booked out with a Closing movement. Throws KvlError.
void deleteCurrentEntry(DataControl &control);

// The codes an entry holds, read from its category database. Throws KvlError.
QList<EntryCode> readEntryCodes(DataControl &control, const EntryLocation &entry);
// Makes the entry's codes exactly the list (each checked, and unique in the data folder), in one
// transaction on its category database. Throws KvlError.
void writeEntryCodes(DataControl &control, const EntryLocation &entry, const QList<EntryCode> &codes);

// An edited entry as the entry form hands it over for Update: what each field's box held when
// the form opened, and what the boxes hold now.
struct EntryEdit
{
    QHash<QString, QString> loaded;
    FieldValues values;
};

// The fields to be written for an edit: those whose text differs from what the form read when it
// opened; a field the form did not read counts as changed.
FieldValues changedFields(const EntryEdit &edit);

// Update: rewrites only the changed fields of the entry (writeEntry), so what was changed
// elsewhere while the form was open (a stock operation, a new picture) is kept. Throws KvlError.
void updateEntry(DataControl &control, const EntryLocation &entry, const EntryEdit &edit);

} // namespace kvl
