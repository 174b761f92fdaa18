/*
 * Reads and writes the price history table "Details" through a caller's Database connection. Every
 * statement names the table under a schema, so the same code works on the main database or on one
 * attached under another name. ensureDatabase must have run on the file before the other functions
 * find the table. Records are matched on five key columns, which entryWhere and entryValues list
 * in the same fixed order, with the price added as a sixth condition where one price is meant.
 */
#include "PriceHistory.h"

#include "store/Database.h"

#include <QFileInfo>

namespace kvl::priceHistory {

namespace {

const QString table = QStringLiteral("Details");

// Joins the quoted schema name and the quoted table name with a dot, so each statement reaches the
// table under the schema the caller gives.
QString qualified(const QString &schema) { return quoteName(schema) + QLatin1Char('.') + quoteName(table); }

// Its five placeholders follow the order of entryValues; changing one without the other binds
// values to the wrong columns.
const QString entryWhere = QStringLiteral(" WHERE Particulars=? AND ODate=? AND Brand=? AND Bin=? AND OPrice=?");

QVariantList entryValues(const PriceHistoryKey &k) { return {k.Particulars, k.ODate, k.Brand, k.Bin, k.OPrice}; }

} // namespace

const QStringList &fieldNames()
{
    static const QStringList names{QStringLiteral("Particulars"), QStringLiteral("ODate"), QStringLiteral("PDate"),
                                   QStringLiteral("Brand"),       QStringLiteral("Bin"),   QStringLiteral("OPrice"),
                                   QStringLiteral("Price"),       QStringLiteral("Stock")};
    return names;
}

void ensureDatabase(const QString &path)
{
    const bool exists = QFileInfo::exists(path);
    // An existing file is opened as it is and only a missing one is created; either way the table
    // is added only when absent.
    Database db(path, exists ? Database::OpenMode::Existing : Database::OpenMode::Create);
    if (db.hasTable(table))
        return;
    QStringList columns;
    for (const QString &f : fieldNames())
        columns << quoteName(f) + QStringLiteral(" TEXT");
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), columns.join(QStringLiteral(", "))));
}

void add(Database &db, const PriceRecord &r, const QString &schema)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Particulars, ODate, PDate, Brand, Bin, OPrice, Price, Stock) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(qualified(schema)),
            {r.Particulars, r.ODate, r.PDate, r.Brand, r.Bin, r.OPrice, r.Price, r.Stock});
}

int deletePrice(Database &db, const PriceHistoryKey &entry, const QString &price, const QString &schema)
{
    QVariantList values = entryValues(entry);
    // The price fills the sixth placeholder, the " AND Price=?" appended after the five key
    // conditions.
    values << price;
    return db.exec(QStringLiteral("DELETE FROM %1").arg(qualified(schema)) + entryWhere + QStringLiteral(" AND Price=?"),
                   values);
}

QList<PriceRecord> list(Database &db, const PriceHistoryKey &entry, const QString &price, const QString &schema)
{
    QVariantList values = entryValues(entry);
    values << price;
    QList<PriceRecord> out;
    // Columns are selected in PriceRecord field order, so value(0) to value(7) fill the struct by
    // position; rows come in ascending rowid.
    const auto rows = db.rows(QStringLiteral("SELECT Particulars, ODate, PDate, Brand, Bin, OPrice, Price, Stock FROM %1")
                                      .arg(qualified(schema))
                                  + entryWhere + QStringLiteral(" AND Price=? ORDER BY rowid"),
                              values);
    for (const auto &row : rows) {
        out << PriceRecord{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                           row.value(3).toString(), row.value(4).toString(), row.value(5).toString(),
                           row.value(6).toString(), row.value(7).toString()};
    }
    return out;
}

int carryEdited(Database &db, const PriceHistoryKey &before, const PriceHistoryKey &after, const QString &schema)
{
    // The SET placeholders take the after values and the WHERE placeholders take the before
    // values, so after's list must come first. PDate, Price and Stock stay unchanged.
    QVariantList values = entryValues(after);
    values << entryValues(before);
    return db.exec(QStringLiteral("UPDATE %1 SET Particulars=?, ODate=?, Brand=?, Bin=?, OPrice=?").arg(qualified(schema))
                       + entryWhere,
                   values);
}

} // namespace kvl::priceHistory
