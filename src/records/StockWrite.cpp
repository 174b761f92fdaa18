/*
 * Writes a stock operation computed by computeStockOperation to the current category's database in
 * one transaction. The price history file is attached under the schema "prs" only when the
 * operation writes or deletes history. The journal session then opens the transaction, and the
 * movement, the history changes and the entry's new values follow. The commit runs from the record
 * set's update callback. A refused operation returns before anything is opened.
 */
#include "StockWrite.h"

#include "common/KvlError.h"
#include "common/NumberText.h"
#include "records/PriceHistory.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace kvl {

namespace {

const QString prsSchema = QStringLiteral("prs");

} // namespace

StockResult writeStockOperation(DataControl &control, const QString &priceHistoryFile, const StockEntry &entry,
                                const StockOrder &order, const StockJournalling &journalling)
{
    StockResult result =
        computeStockOperation(entry.values, order.operation, order.quantity, order.price, order.newPrice);
    if (result.outcome != StockOutcome::Written)
        return result;

    Database &db = control.database();
    RecordSet *rs = control.recordSet();
    const bool dropsPrice = !result.droppedPrice.isEmpty();

    std::optional<AttachedDatabase> prs;
    // Attaching comes before the journal session starts, so the history statements run inside its
    // transaction; declared first, the attachment is destroyed after the session.
    if (order.otherPrice || dropsPrice) {
        priceHistory::ensureDatabase(priceHistoryFile);
        prs.emplace(db, priceHistoryFile, prsSchema);
    }

    journal::Session journal(db, control.databaseFile()); // the transaction of both files
    Movement movement;
    movement.kind = journalling.kind.value_or(order.operation == StockOperation::Increase ? MovementKind::StockIn
                                                                                     : MovementKind::StockOut);
    movement.entry = entry.rowid;
    movement.particulars = entry.particulars;
    movement.brand = entry.brand;
    movement.bin = entry.bin;
    movement.before = entry.values.quantity;
    // The change is signed: a decrease of 2 from 5 gives 3 - 5 = -2.
    movement.change = result.values.quantity - entry.values.quantity;
    movement.price = order.price;
    movement.note = journalling.note;
    movement.undoes = journalling.undoes;
    result.movement = journal.append(rs->tableName(), movement);
    if (dropsPrice)
        performFIFO(db, entry, result.droppedPrice, prsSchema);
    if (order.otherPrice) {
        // The history record stores the entry's date as ODate, the operation day as PDate in
        // dd/MM/yyyy, the current price as OPrice, and the chosen price and the quantity as Price
        // and Stock.
        priceHistory::add(db,
                          {entry.particulars, entry.date, order.date.toString(QStringLiteral("dd/MM/yyyy")),
                           entry.brand, entry.bin, decimalText(entry.price), decimalText(order.price),
                           decimalText(order.quantity)},
                          prsSchema);
    }
    // The entry last, committing all of it before the grid shows it: a failure leaves the grid as it was.
    rs->update(entry.rowid,
               {{QStringLiteral("Qty Details"), order.qtyDetails},
                {QStringLiteral("Price List"), result.values.priceList},
                {QStringLiteral("Quantity"), decimalText(result.values.quantity)},
                {QStringLiteral("Total"), totalText(result.values.total)}},
               [&](qint64) { journal.commit(); });
    return result;
}

void performFIFO(Database &db, const StockEntry &entry, const QString &oldestPrice, const QString &schema)
{
    // OPrice is decimalText of the entry's price, so it must match the text that
    // writeStockOperation stored for that same price.
    priceHistory::deletePrice(db, {entry.particulars, entry.date, entry.brand, entry.bin, decimalText(entry.price)},
                              oldestPrice, schema);
}

} // namespace kvl
