#pragma once

#include <QList>
#include <QString>

namespace kvl {

class Database;

// One record of the price history table "Details": a stock operation made at a price other
// than the entry's current one. Every field is text.
struct PriceRecord
{
    QString Particulars, ODate, PDate, Brand, Bin, OPrice, Price, Stock;
    bool operator==(const PriceRecord &) const = default;
};

// The entry a history belongs to: its Particulars, Date, Brand and Bin, and its price as text.
struct PriceHistoryKey
{
    QString Particulars, ODate, Brand, Bin, OPrice;
};

// The price history database (Prs.mdb in the data folder). The functions work on an open
// connection; `schema` names the database within it ("main", or the name it is attached under),
// so a stock operation can write the entry and its history in one transaction.
namespace priceHistory {

// The field names of "Details", in table order.
const QStringList &fieldNames();

// Creates the database file with its table when it is missing, and the table when the file
// has none. Throws KvlError on failure.
void ensureDatabase(const QString &path);

void add(Database &db, const PriceRecord &record, const QString &schema = QStringLiteral("main"));

// Deletes the records of one price of an entry (the price dropped from its list); returns how many.
int deletePrice(Database &db, const PriceHistoryKey &entry, const QString &price,
                const QString &schema = QStringLiteral("main"));

// The records of one price of an entry, in the order the database returns them.
QList<PriceRecord> list(Database &db, const PriceHistoryKey &entry, const QString &price,
                        const QString &schema = QStringLiteral("main"));

// Carries an entry's changed values into its history records; returns how many changed.
int carryEdited(Database &db, const PriceHistoryKey &before, const PriceHistoryKey &after,
                const QString &schema = QStringLiteral("main"));

} // namespace priceHistory
} // namespace kvl
