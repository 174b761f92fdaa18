#pragma once

#include "common/NumberText.h"

#include <QString>
#include <QStringList>

namespace kvl {

// A total with the picture "00.00" ("05.00", "1234.50"). Quantities and prices are written
// with decimalText().
QString totalText(double value);

// The number formed by the leading characters of a text: blanks are skipped, an empty or
// non-numeric text counts 0 ("12.5 pcs" -> 12.5).
double leadingNumber(const QString &text);

// A whole text as a number (blanks around it allowed). Throws KvlError "Type mismatch" otherwise.
double toNumber(const QString &text);

// The price list of an entry: prices each followed by ";", oldest first, or "N/A" for none.
constexpr int maxPrices = 7;
QStringList separatePList(const QString &priceList);
int getPListLen(const QString &priceList);
QString addtoPList(const QString &priceList, double price);
// Drops the oldest price from the list and gives it back.
QString takeOldestPrice(QString &priceList);

// One stock operation on an entry's values.
struct StockValues
{
    double quantity = 0;
    double total = 0;
    QString priceList; // "N/A" is read as the empty list
};

enum class StockOperation { Increase = 0, Decrease = 1 };
enum class StockOutcome { Written, QuantityBelowZero, TotalBelowZero };

struct StockResult
{
    StockOutcome outcome = StockOutcome::Written;
    StockValues values;   // what is to be written (the entry's own values when refused)
    QString droppedPrice; // the oldest price dropped to make room, if any
    qint64 movement = 0;  // once written: the id of its movement in the stock journal
};

// Raises or lowers the stock by the typed quantity valued at the chosen price. A decrease that
// would take the quantity or the total below 0 is refused and changes nothing; an increase has
// no range test. A new price is pushed onto the list, first in, first out.
StockResult computeStockOperation(const StockValues &entry, StockOperation operation, double typedQuantity,
                                  double chosenPrice, bool newPrice);

} // namespace kvl
