/*
 * Checks each entry's quantity against the limits in its "Qty Details" and gathers the entries
 * outside them into a report that can be laid out as a document. stockNumber parses both
 * quantities and limits, stockState compares them, and LowStockReport uses the CategoryWalk base
 * (walkFiles, openForWalk, skip) to read database files table by table into LowStockRow values. A
 * table's rows join the report only once the whole table has been read; a table that fails marks
 * its file as skipped while the file's other tables still count.
 */
#include "LowStock.h"

#include "common/KvlError.h"
#include "common/Validation.h"
#include "output/Document.h"
#include "store/Database.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace kvl {

std::optional<double> stockNumber(QStringView text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// A limit that is set: a number above 0.
std::optional<double> limit(const QString &text)
{
    const std::optional<double> value = stockNumber(text);
    // Zero or negative means no limit on that side: "0" and "-5" give nothing, "10" gives 10.
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

StockState stockState(QStringView quantity, QStringView qtyDetails)
{
    const std::optional<double> qty = stockNumber(quantity);
    // An unparsable quantity stops here, so its limits are never read.
    if (!qty)
        return StockState::WithinLimits;
    // The minimum is tested first and wins when both apply: with details "3:10;" (maximum 3,
    // minimum 10) and quantity 5, the result is BelowMinimum. Equal to a limit counts as within,
    // so quantity 10 against minimum 10 passes.
    if (const auto minimum = limit(getMinQty(qtyDetails)); minimum && *qty < *minimum)
        return StockState::BelowMinimum;
    if (const auto maximum = limit(getMaxQty(qtyDetails)); maximum && *qty > *maximum)
        return StockState::AboveMaximum;
    return StockState::WithinLimits;
}

QString stockStateText(StockState state)
{
    switch (state) {
    case StockState::BelowMinimum:
        return QStringLiteral("Below minimum");
    case StockState::AboveMaximum:
        return QStringLiteral("Above maximum");
    case StockState::WithinLimits:
        // WithinLimits falls out of the switch to the final return.
        break;
    }
    return QStringLiteral("Within limits");
}

QString LowStockRow::categoryPath() const
{
    return mainCategory + QStringLiteral(" \\ ") + subCategory + QStringLiteral(" \\ ") + table;
}

QString LowStockRow::nodeKey() const
{
    // No separator is placed between the names: "Tools", "Hand", "Spanners" give
    // "TOOLSHANDSPANNERS".
    return (mainCategory + subCategory + table).toUpper();
}

QString LowStockRow::treePath() const
{
    return QStringLiteral("All Categories\\") + mainCategory + QLatin1Char('\\') + subCategory + QLatin1Char('\\') +
           table;
}

void LowStockReport::clear()
{
    m_rows.clear();
    // Also empties the base class's list of skipped files, so a new run starts clean.
    clearSkipped();
}

void LowStockReport::readDatabase(const QString &dbPath, const QString &mainCategory)
{
    const std::unique_ptr<Database> db = openForWalk(dbPath);
    // A null connection ends this file with no rows.
    if (!db)
        return;
    const QString quantity = QStringLiteral("Quantity");
    const QString details = QStringLiteral("Qty Details");
    static const QStringList shown{QStringLiteral("Particulars"), QStringLiteral("Brand"), QStringLiteral("Bin")};
    // completeBaseName drops only the last suffix: "Hand.mdb" gives "Hand".
    const QString subCategory = QFileInfo(dbPath).completeBaseName();
    const QStringList tables = db->tables(); // a failure leaves the whole file out
    for (const QString &t : tables) {
        try {
            if (!fldExists(*db, t, quantity) || !fldExists(*db, t, details))
                continue; // not a category table
            // A display column the table lacks is selected as NULL, so every result row keeps the
            // fixed positions 0 to 5 that the callback below reads by index.
            QStringList select{QStringLiteral("rowid"), quoteName(quantity), quoteName(details)};
            for (const QString &f : shown)
                select << (fldExists(*db, t, f) ? quoteName(f) : QStringLiteral("NULL"));
            // Most entries keep the entry form's "0:0;" (no limits): the engine leaves them out.
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 NOT LIKE '0:0;%' ORDER BY rowid")
                                    .arg(select.join(QStringLiteral(", ")), quoteName(t), quoteName(details));
            QVector<LowStockRow> found; // a table that fails midway adds none of its rows
            // Returning true keeps the walk going; entries within their limits are passed by
            // without being recorded.
            db->walk(sql, {}, [&](const RowView &r) {
                const QString qty = QString::fromUtf8(r.text(1));
                const QString qtyDetails = QString::fromUtf8(r.text(2));
                const StockState state = stockState(qty, qtyDetails);
                if (state == StockState::WithinLimits)
                    return true;
                LowStockRow row;
                row.mainCategory = mainCategory;
                row.subCategory = subCategory;
                row.table = t;
                row.rowid = r.integer(0);
                row.quantity = qty;
                // The limits are kept as the text "Qty Details" holds, not as parsed numbers.
                row.maxQty = getMaxQty(qtyDetails);
                row.minQty = getMinQty(qtyDetails);
                row.particulars = QString::fromUtf8(r.text(3));
                row.brand = QString::fromUtf8(r.text(4));
                row.bin = QString::fromUtf8(r.text(5));
                row.state = state;
                found.append(row);
                return true;
            });
            // Reached only when the walk did not throw, so a failing table adds nothing to m_rows.
            m_rows += found;
        } catch (const KvlError &e) {
            // The other tables still count; the file is named as not read whole.
            skip(dbPath, KvlError(e.number(), QStringLiteral("%1 (table %2)").arg(e.description(), t)));
        }
    }
}

void LowStockReport::checkDatabase(const QString &dbPath, const QString &mainCategory)
{
    // Running the one file through walkFiles gives it the same failure handling as findAll, which
    // is how this call never throws.
    walkFiles({dbPath}, [&](const QString &path) { readDatabase(path, mainCategory); });
}

void LowStockReport::findAll(const QString &dataFolder)
{
    // The main category is the name of the file's parent folder: ".../Tools/Hand.mdb" gives
    // "Tools".
    walkFiles(allDatabaseFiles(dataFolder),
              [this](const QString &path) { readDatabase(path, QFileInfo(QFileInfo(path).path()).fileName()); });
}

const QStringList &lowStockColumns()
{
    // The order must match the values list built in lowStockDocument.
    static const QStringList columns{QStringLiteral("Category"), QStringLiteral("Particulars"),
                                     QStringLiteral("Brand"),    QStringLiteral("Bin"),
                                     QStringLiteral("Quantity"), QStringLiteral("Minimum"),
                                     QStringLiteral("Maximum"),  QStringLiteral("State")};
    return columns;
}

Document lowStockDocument(const QString &heading, const QVector<LowStockRow> &rows)
{
    const QStringList &columns = lowStockColumns();
    Document document = documentWithColumns(heading, columns, int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const LowStockRow &row = rows.at(r);
        const QStringList values{row.categoryPath(), row.particulars, row.brand,  row.bin,
                                 row.quantity,       row.minQty,      row.maxQty, stockStateText(row.state)};
        for (int c = 0; c < values.size(); ++c)
            document.table.cell(r + 2, c + 1).text = values.at(c);
        // The last column, State, is the one marked red.
        document.table.cell(r + 2, int(columns.size())).red = true;
    }
    return document;
}

} // namespace kvl
