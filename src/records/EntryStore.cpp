#include "EntryStore.h"

#include "common/AppPaths.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/TextLines.h"
#include "records/StockLogic.h"
#include "store/DataControl.h"
#include "store/Database.h"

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
    for (const QString &f : selfFilledFields())
        fields.removeAll(f);
    return fields;
}

QString autoTotal(const QString &first, const QString &second)
{
    return decimalText(leadingNumber(first) * leadingNumber(second));
}

QString entryFailureText(const KvlError &error)
{
    return QStringLiteral("Entry could not be completed because the following error has occurred.\r\n\r\n") +
           error.reportText();
}

QString pictureTargetPath(const QString &picturesFolder, const QString &chosenFile)
{
    return QDir(picturesFolder).filePath(QFileInfo(chosenFile).fileName().toUpper());
}

void copyPicture(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("Cannot read the picture %1: %2").arg(source, in.errorString()));
    QSaveFile out(target);
    // Straight to disk: a write that fails (a full disk) is seen at once, with its reason.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
    for (QByteArray block; !(block = in.read(64 * 1024)).isEmpty();)
        writeAllBytes(out, block, QStringLiteral("Cannot write %1").arg(target));
    if (in.error() != QFileDevice::NoError)
        throw KvlError(KvlError::FileNotFound,
                       QStringLiteral("Cannot read the picture %1: %2").arg(source, in.errorString()));
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!out.commit())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write %1: %2").arg(target, out.errorString()));
}

void deletePictureFile(const QString &path)
{
    const QFileInfo info(path);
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
    Database db(priceHistoryFile);
    return priceHistory::carryEdited(db, before, after);
}

namespace {

bool showsTable(DataControl &control, const EntryLocation &entry)
{
    const RecordSet *rs = control.recordSet();
    return control.databaseFile() == entry.databaseFile && rs->isUpdatable() &&
           rs->tableName().compare(entry.table, Qt::CaseInsensitive) == 0;
}

template <typename Work>
auto onEntryDatabase(DataControl &control, const EntryLocation &entry, Work &&work)
{
    if (control.databaseFile() == entry.databaseFile)
        return work(control.database());
    Database db(entry.databaseFile);
    return work(db);
}

// Runs a statement on the entry's database: through the data control's connection when it
// names that file, else on a connection of its own for this one statement.
int execOnEntryDatabase(DataControl &control, const EntryLocation &entry, const QString &sql, const QVariantList &bound,
                        qint64 *rowid = nullptr)
{
    return onEntryDatabase(control, entry, [&](Database &db) {
        const int changed = db.exec(sql, bound);
        if (rowid)
            *rowid = db.lastInsertRowid();
        return changed;
    });
}

} // namespace

qint64 appendEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values)
{
    if (showsTable(control, entry))
        return control.recordSet()->addNew(values);
    QStringList names, marks;
    QVariantList bound;
    for (const auto &[field, value] : values) {
        names << quoteName(field);
        marks << QStringLiteral("?");
        bound << value;
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoteName(entry.table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    qint64 rowid = -1;
    execOnEntryDatabase(control, entry, sql, bound, &rowid);
    return rowid;
}

void writeEntry(DataControl &control, const EntryLocation &entry, const FieldValues &values)
{
    if (showsTable(control, entry)) {
        control.recordSet()->update(entry.rowid, values);
        return;
    }
    if (values.isEmpty())
        return;
    QStringList set;
    QVariantList bound;
    for (const auto &[field, value] : values) {
        set << quoteName(field) + QStringLiteral(" = ?");
        bound << value;
    }
    bound << entry.rowid;
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteName(entry.table), set.join(QStringLiteral(", ")));
    if (execOnEntryDatabase(control, entry, sql, bound) == 0)
        throw KvlError(dberr::RecordDeleted, QStringLiteral("Record is deleted."));
}

FieldValues changedFields(const EntryEdit &edit)
{
    FieldValues changed;
    for (const auto &field : edit.values) {
        const auto loaded = edit.loaded.constFind(field.first);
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
    writeEntry(control, entry, changedFields(edit));
}

} // namespace kvl
