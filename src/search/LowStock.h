#pragma once

#include "CategoryWalk.h"

#include <QString>
#include <QVector>

#include <optional>

namespace kvl {

struct Document;

// ---- Stock limits -------------------------------------------------------------------------
//
// An entry keeps its limits in "Qty Details" as maximum ":" minimum ";" narration ("50:10;
// reorder from Acme"). A limit counts only when it is a number above 0: the entry form's
// default "0:0;" means no limits, and a limit of 0, an empty or missing limit or one that is
// not a number means that side has none. So an entry with a maximum of 0 and a minimum of 10
// is checked only against its minimum. A quantity that is not a number (empty, "N/A", "abc")
// cannot be compared and is never listed.

// A number as an entry's quantity or limit holds it ("12", "2.5", " 7 "); nothing for any
// other text, infinity or NaN.
std::optional<double> stockNumber(QStringView text);

// Where a quantity stands against the limits of its "Qty Details".
enum class StockState {
    WithinLimits, // inside the limits, no limits set, or the quantity is not a number
    BelowMinimum, // below a minimum that is set
    AboveMaximum, // above a maximum that is set
};
StockState stockState(QStringView quantity, QStringView qtyDetails);

// ---- The report ---------------------------------------------------------------------------

// One entry outside its limits.
struct LowStockRow
{
    QString mainCategory; // the main category's folder name
    QString subCategory;  // the database's name without ".mdb"
    QString table;        // the third-level category
    qint64 rowid = 0;     // the entry's row in its table
    QString particulars;
    QString brand;
    QString bin;
    QString quantity;
    QString maxQty; // as "Qty Details" holds them
    QString minQty;
    StockState state = StockState::BelowMinimum;

    // "Tools \ Hand \ Spanners"
    QString categoryPath() const;
    // The category tree's key of the third-level node: the names upper-cased, run together.
    QString nodeKey() const;
    // The tree's full path of that node: "All Categories\Tools\Hand\Spanners".
    QString treePath() const;
};

// The words a report shows for a state: "Below minimum", "Above maximum".
QString stockStateText(StockState state);

// Finds the entries whose Quantity is below their minimum or above their maximum in every
// category table of every sub category database (tables that lack "Quantity" or "Qty Details"
// are passed by). One connection per database; the entries with the default "0:0;" are left out
// by the engine, the rest are checked here. Databases that cannot be read are left out and
// listed in skipped().
class LowStockReport : public CategoryWalk
{
public:
    const QVector<LowStockRow> &rows() const { return m_rows; }
    // No rows, nothing skipped.
    void clear();

    // Checks one database file of the main category folder `mainCategory`. Never throws.
    void checkDatabase(const QString &dbPath, const QString &mainCategory);
    // Checks every database of every main category folder of the data folder, in the walk's
    // order (folders, files and tables by name, entries by row). Throws KvlError when the data
    // folder cannot be listed (nothing is found then).
    void findAll(const QString &dataFolder);

private:
    void readDatabase(const QString &dbPath, const QString &mainCategory);
    QVector<LowStockRow> m_rows;
};

// The columns of the report, in order.
const QStringList &lowStockColumns();
// The report as a document: the heading, a bold header row of lowStockColumns(), then one row
// per entry, the state red.
Document lowStockDocument(const QString &heading, const QVector<LowStockRow> &rows);

} // namespace kvl
