/*
 * Builds the stock history of one entry. readEntryHistory picks the data control for the entry's
 * category file and reads the entry's current stock fields from its table. When the journal file
 * exists, it also reads, in one statement, that entry's movements after its last Closing, newest
 * first. historyLines turns those movements and the current Quantity into display lines: it marks
 * each movement that a later Undo took back, puts an OutsideChange line wherever neighbouring
 * balances do not meet, and ends with a BroughtForward line for stock held before the first
 * movement. Quantities are compared through their decimal text, not as raw doubles.
 */
#include "EntryHistory.h"

#include "common/AppPaths.h"
#include "common/NumberText.h"
#include "records/StockLogic.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace kvl {

namespace {

// Two paths name the same file when their canonical paths agree. canonicalFilePath is empty for a
// missing file, so when either file is missing the absolute paths are compared instead, without
// resolving links.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// Two quantities count as equal when decimalText writes them alike, so the comparison follows the
// shown text rather than exact double equality.
bool sameQuantity(double a, double b)
{
    return decimalText(a) == decimalText(b);
}

// Worked: from 5 to 8 gives before 5, change +3 and after 8, with a note naming both values. id
// stays 0 and when stays empty, so the model shows no movement fields for this line.
HistoryLine outsideChange(double from, double to)
{
    HistoryLine line;
    line.type = HistoryLine::Type::OutsideChange;
    line.before = from;
    line.change = to - from;
    line.after = to;
    line.note = QStringLiteral("Changed outside the journal: %1 → %2").arg(decimalText(from), decimalText(to));
    return line;
}

// Only after is set; before and change stay 0, and the model leaves those columns blank for this
// type.
HistoryLine broughtForward(double quantity)
{
    HistoryLine line;
    line.type = HistoryLine::Type::BroughtForward;
    line.after = quantity;
    line.note = QStringLiteral("Held before its first movement");
    return line;
}

// The column positions follow the SELECT in readEntryHistory: id, local_time, kind, qty_before,
// qty_change, qty_after, price, value, note, undoes. Changing one means changing the other.
HistoryLine movementOf(const QVector<QVariant> &row)
{
    HistoryLine line;
    line.id = row[0].toLongLong();
    line.when = row[1].toString();
    line.kind = row[2].toString();
    line.before = row[3].toDouble();
    line.change = row[4].toDouble();
    line.after = row[5].toDouble();
    line.price = row[6].toDouble();
    line.value = row[7].toDouble();
    line.note = row[8].toString();
    line.undoes = row[9].toLongLong();
    return line;
}

} // namespace

std::optional<EntryStock> readEntryStock(Database &db, const QString &table, qint64 rowid)
{
    // The table name is put into the SQL text through quoteName, while the rowid is bound as a
    // parameter. Quantity and Total are kept as the stored text, so each caller decides how to
    // read them.
    const auto rows = db.rows(QStringLiteral("SELECT \"Particulars\", \"Brand\", \"Bin\", \"Quantity\", \"Total\" FROM %1 "
                                             "WHERE rowid = ?")
                                  .arg(quoteName(table)),
                              {rowid});
    // No row means the entry was deleted; its journal movements are still read and shown.
    if (rows.isEmpty())
        return std::nullopt;
    const auto &row = rows.first();
    return EntryStock{row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString()};
}

DataControl &controlFor(DataControl &control, DataControl &own, QString &file)
{
    // The caller's control is reused only when it is bound and points at the same file. file then
    // takes that control's own spelling of the name, so later comparisons match it exactly.
    if (control.isBound() && sameFile(control.databaseFile(), file)) {
        file = control.databaseFile();
        return control;
    }
    // openDBase is given the name without a trailing .mdb, matched in any case, so those four
    // characters are cut. Afterwards file takes the name the opened control reports.
    QString withoutMdb = file;
    if (withoutMdb.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        withoutMdb.chop(4);
    own.openDBase(withoutMdb);
    file = own.databaseFile();
    return own;
}

EntryHistory readEntryHistory(DataControl &control, const AppPaths &paths, const EntryLocation &entry)
{
    EntryHistory history;
    history.categoryPath = journal::categoryPath(entry.databaseFile, entry.table);

    // own lives until this function returns, which keeps db valid for the read below; a control
    // opened here is not kept.
    DataControl own;
    QString file = entry.databaseFile;
    Database &db = controlFor(control, own, file).database();
    history.entry = readEntryStock(db, entry.table, entry.rowid);

    QList<HistoryLine> movements;
    const QString journalFile = journal::fileIn(paths.dataFolder());
    if (QFileInfo::exists(journalFile)) {
        // The parameters, in order, are the category path, the rowid for the last Closing, the
        // Closing kind text, and the rowid again for the movements. closed.id is 0 when the entry
        // has no Closing, so every movement of the entry counts then.
        Database journalDb(journalFile);
        // The category as it is named now; its movements of the entry after the entry's last
        // Closing, newest first (by the order of booking, never by a clock).
        const auto rows = journalDb.rows(
            QStringLiteral(
                "WITH c AS (SELECT id FROM categories WHERE retired = 0 AND path = ? COLLATE FOLDED ORDER BY id LIMIT 1), "
                "closed AS (SELECT coalesce(max(x.id), 0) AS id FROM movements AS x, c "
                "WHERE x.category = c.id AND x.entry = ? AND x.kind = ?) "
                "SELECT m.id, m.local_time, m.kind, m.qty_before, m.qty_change, m.qty_after, m.price, m.value, m.note, "
                "m.undoes FROM movements AS m, c, closed WHERE m.category = c.id AND m.entry = ? AND m.id > closed.id "
                "ORDER BY m.id DESC"),
            {history.categoryPath, entry.rowid, movementKindText(MovementKind::Closing), entry.rowid});
        movements.reserve(rows.size());
        for (const auto &row : rows)
            movements.append(movementOf(row));
    }

    // quantityNow stays empty when the entry is gone or its Quantity text is not a number.
    // historyLines then adds no outside-change or brought-forward line measured against it.
    std::optional<double> quantityNow;
    if (history.entry) {
        try {
            quantityNow = toNumber(history.entry->quantity);
        } catch (const KvlError &) {
            // A Quantity that is no number has no balance to compare with.
        }
    }
    history.lines = historyLines(std::move(movements), quantityNow);
    return history;
}

QList<HistoryLine> historyLines(QList<HistoryLine> movements, std::optional<double> quantityNow)
{
    // Each movement id is mapped to its index, so an Undo's undoes field finds the movement it
    // takes back in one lookup. A target that is not in this list, such as one before the last
    // Closing, is left unmarked.
    QHash<qint64, qsizetype> byId;
    byId.reserve(movements.size());
    for (qsizetype i = 0; i < movements.size(); ++i)
        byId.insert(movements[i].id, i);
    for (const HistoryLine &m : std::as_const(movements)) {
        if (m.undoes <= 0)
            continue;
        if (const auto taken = byId.constFind(m.undoes); taken != byId.constEnd()) {
            movements[*taken].undoneBy = m.id;
            movements[*taken].undoneWhen = m.when;
        }
    }

    QList<HistoryLine> lines;
    lines.reserve(movements.size() + 2);
    // With no movements, only a nonzero current Quantity gives a line. Quantity 12 gives a single
    // BroughtForward line of 12; Quantity 0, or none, gives an empty list.
    if (movements.isEmpty()) {
        if (quantityNow && !sameQuantity(*quantityNow, 0))
            lines.append(broughtForward(*quantityNow));
        return lines;
    }
    // The list runs newest first, so the first movement's after should equal the Quantity now.
    // Worked: newest after 10 and Quantity 7 put an OutsideChange 10 → 7 (change -3) at the top.
    if (quantityNow && !sameQuantity(movements.first().after, *quantityNow))
        lines.append(outsideChange(movements.first().after, *quantityNow));
    for (qsizetype i = 0; i < movements.size(); ++i) {
        lines.append(movements[i]);
        // Each older movement's after must meet the newer one's before. Worked: older after 4 and
        // newer before 6 put an OutsideChange 4 → 6 right below the newer line.
        if (i + 1 < movements.size() && !sameQuantity(movements[i + 1].after, movements[i].before))
            lines.append(outsideChange(movements[i + 1].after, movements[i].before));
    }
    const HistoryLine &oldest = movements.last();
    // An oldest movement that is not an Opening and starts from a nonzero before means stock was
    // held before the journal saw it. That amount ends the list as BroughtForward.
    if (oldest.kind != movementKindText(MovementKind::Opening) && !sameQuantity(oldest.before, 0))
        lines.append(broughtForward(oldest.before));
    return lines;
}

QString movementTimeText(const QString &localTime)
{
    // A text that does not parse in this format is returned unchanged, and an empty when, as on
    // lines that are no movement, stays empty. Parsed times lose their seconds and are written day
    // first.
    const QDateTime when = QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return when.isValid() ? when.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : localTime;
}

QString shownCategoryPath(const QString &path)
{
    return path.split(QLatin1Char('\\')).join(QStringLiteral(" \\ "));
}

} // namespace kvl
