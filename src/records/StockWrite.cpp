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

// The price history database attached to a category database's connection for the length of
// one operation, so the entry and its history change in one transaction.
class AttachedDatabase
{
public:
    AttachedDatabase(Database &db, const QString &path, const QString &schema) : m_db(db), m_schema(schema)
    {
        const auto attached = db.rows(QStringLiteral("PRAGMA database_list"));
        for (const auto &row : attached) {
            if (row.value(1).toString() == schema)
                return; // already there: left as it was found
        }
        // The file path is bound like any value, but it may be longer than a field's text.
        QSqlQuery q(db.connection());
        if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoteName(schema)))
            fail(q.lastError());
        q.addBindValue(path);
        if (!q.exec())
            fail(q.lastError());
        m_owned = true;
    }
    ~AttachedDatabase()
    {
        if (!m_owned)
            return;
        try {
            m_db.exec(QStringLiteral("DETACH DATABASE ") + quoteName(m_schema));
        } catch (...) {
            // The connection keeps it attached; the next attach finds it there.
        }
    }
    AttachedDatabase(const AttachedDatabase &) = delete;
    AttachedDatabase &operator=(const AttachedDatabase &) = delete;

private:
    [[noreturn]] static void fail(const QSqlError &error)
    {
        bool ok = false;
        const int number = error.nativeErrorCode().toInt(&ok);
        throw KvlError(ok ? number : KvlError::Unexpected, error.text());
    }

    Database &m_db;
    QString m_schema;
    bool m_owned = false;
};

} // namespace

StockResult writeStockOperation(DataControl &control, const QString &priceHistoryFile, const StockEntry &entry,
                                const StockOrder &order)
{
    const StockResult result =
        computeStockOperation(entry.values, order.operation, order.quantity, order.price, order.newPrice);
    if (result.outcome != StockOutcome::Written)
        return result;

    Database &db = control.database();
    RecordSet *rs = control.recordSet();
    const bool dropsPrice = !result.droppedPrice.isEmpty();

    std::optional<AttachedDatabase> prs;
    if (order.otherPrice || dropsPrice) {
        priceHistory::ensureDatabase(priceHistoryFile);
        prs.emplace(db, priceHistoryFile, prsSchema);
    }

    Transaction transaction(db);
    if (dropsPrice)
        performFIFO(db, entry, result.droppedPrice, prsSchema);
    rs->update(entry.rowid, {{QStringLiteral("Qty Details"), order.qtyDetails},
                             {QStringLiteral("Price List"), result.values.priceList},
                             {QStringLiteral("Quantity"), decimalText(result.values.quantity)},
                             {QStringLiteral("Total"), totalText(result.values.total)}});
    if (order.otherPrice) {
        priceHistory::add(db,
                          {entry.particulars, entry.date, order.date.toString(QStringLiteral("dd/MM/yyyy")),
                           entry.brand, entry.bin, decimalText(entry.price), decimalText(order.price),
                           decimalText(order.quantity)},
                          prsSchema);
    }
    transaction.commit();
    return result;
}

void performFIFO(Database &db, const StockEntry &entry, const QString &oldestPrice, const QString &schema)
{
    priceHistory::deletePrice(db, {entry.particulars, entry.date, entry.brand, entry.bin, decimalText(entry.price)},
                              oldestPrice, schema);
}

} // namespace kvl
