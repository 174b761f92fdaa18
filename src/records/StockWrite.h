#pragma once

#include "records/StockLogic.h"
#include "store/Journal.h"

#include <QDate>
#include <QString>

namespace kvl {

class DataControl;
class Database;

// The entry a stock operation is made on, as the stock screen read it.
struct StockEntry
{
    qint64 rowid = -1;
    QString particulars, date, brand, bin;
    double price = 0;   // the entry's current price
    StockValues values; // its quantity, total and price list
};

// A stock operation as the stock screen hands it over.
struct StockOrder
{
    StockOperation operation = StockOperation::Increase;
    double quantity = 0;     // the quantity typed
    double price = 0;        // the chosen price
    bool newPrice = false;   // a new price: it is pushed onto the entry's price list
    bool otherPrice = false; // a price other than the current one: a price-history record is written
    QString qtyDetails;      // the entry's new "Qty Details"
    QDate date;              // the day of the operation, for the history record
};

// How the stock journal files an operation: Stock in / Stock out unless a kind is given (Receive or
// Sell for a scan, Undo for a scan taken back, with the movement it takes back), with a note (the
// narration the user typed, if any).
using StockJournalling = Journalling;

// Computes the operation on the entry (computeStockOperation) and, unless it is refused, writes
// it to the entry of the data control's record set: its "Qty Details", "Price List", "Quantity" and
// "Total"; the history of the price dropped from a full price list deleted (first in, first out);
// and the history record of an operation made at another price. All of it is one transaction on
// the category database, with the price history database (made when missing) attached to it for
// that time, so a failure writes nothing; it throws KvlError. The movement goes into the stock
// journal in the same transaction: a journal that cannot take it refuses the operation. Gives back what was computed,
// with the movement's id.
StockResult writeStockOperation(DataControl &control, const QString &priceHistoryFile, const StockEntry &entry,
                                const StockOrder &order, const StockJournalling &journalling = {});

// Deletes the price history of the entry's price dropped from its list. `schema` names the price
// history database on the connection.
void performFIFO(Database &db, const StockEntry &entry, const QString &oldestPrice, const QString &schema);

} // namespace kvl
