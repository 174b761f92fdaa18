#pragma once

#include "CategoryApp.h"
#include "journal/EntryHistory.h"
#include "records/StockWrite.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDate>
#include <QTest>

namespace kvl::test {

// The category "Tools\Hand\Screws" open in a data control (CategoryApp, or ViewApp with its grid)
// with the entry "Bolt": Quantity 10, Price 12, Total 120; stock operations on it write the journal
// as the stock screen does.
template<typename App> struct ShopOn : App
{
    ShopOn() { bolt = add(QStringLiteral("Bolt"), QStringLiteral("10"), QStringLiteral("120")); }

    qint64 add(const QString &particulars, const QString &quantity, const QString &total)
    {
        return this->rs()->addNew({{QStringLiteral("Particulars"), particulars},
                             {QStringLiteral("Date"), QStringLiteral("01/02/2024")},
                             {QStringLiteral("Brand"), QStringLiteral("Acme")},
                             {QStringLiteral("Bin"), QStringLiteral("B1")},
                             {QStringLiteral("Qty Details"), QStringLiteral("0:0;")},
                             {QStringLiteral("Price List"), QStringLiteral("N/A")},
                             {QStringLiteral("Quantity"), quantity},
                             {QStringLiteral("Price"), QStringLiteral("12")},
                             {QStringLiteral("Total"), total}});
    }

    EntryLocation location(qint64 rowid) const { return {this->databaseFile(), QStringLiteral("Screws"), rowid}; }
    QString journalFile() const { return journal::fileIn(this->app.paths().dataFolder()); }

    // A stock operation at the price 12 on the entry as its table holds it now; gives the movement's id.
    qint64 stock(qint64 rowid, StockOperation operation, double quantity, std::optional<MovementKind> kind = {})
    {
        const EntryStock now = readEntryStock(this->Adodc1.database(), QStringLiteral("Screws"), rowid).value();
        const StockEntry entry{rowid, now.particulars, QStringLiteral("01/02/2024"), now.brand, now.bin, 12,
                               {toNumber(now.quantity), toNumber(now.total), QStringLiteral("N/A")}};
        const StockOrder order{operation, quantity, 12, false, false, QStringLiteral("0:0;"), QDate(2024, 3, 5)};
        const StockResult result =
            writeStockOperation(this->Adodc1, this->app.paths().priceHistoryDb(), entry, order, {kind, QString()});
        if (result.outcome != StockOutcome::Written)
            qFatal("the stock operation of the fixture was refused");
        return lastMovement();
    }

    // A movement written straight into the journal, as a writer of the entry would book it.
    qint64 book(qint64 rowid, MovementKind kind, double before, double change)
    {
        journal::Session session(this->Adodc1.database(), this->databaseFile());
        Movement m;
        m.kind = kind;
        m.entry = rowid;
        m.particulars = QStringLiteral("Bolt");
        m.before = before;
        m.change = change;
        m.price = 12;
        const qint64 id = session.append(QStringLiteral("Screws"), m);
        session.commit();
        return id;
    }

    // Changes a field with plain SQL, where the journal does not see it.
    void setField(qint64 rowid, const QString &field, const QString &text)
    {
        this->Adodc1.database().exec(QStringLiteral("UPDATE Screws SET %1 = ? WHERE rowid = ?").arg(quoteName(field)),
                               {text, rowid});
    }

    // The entry's Quantity and Total as its table holds them.
    QStringList stockOf(qint64 rowid)
    {
        const auto now = readEntryStock(this->Adodc1.database(), QStringLiteral("Screws"), rowid);
        return now ? QStringList{now->quantity, now->total} : QStringList();
    }

    // Every movement: kind, entry, before, change, after, value, undoes.
    QVector<QVector<QVariant>> movements() const
    {
        Database db(journalFile());
        return db.rows(QStringLiteral("SELECT kind, entry, qty_before, qty_change, qty_after, value, undoes "
                                      "FROM movements ORDER BY id"));
    }
    qint64 lastMovement() const
    {
        Database db(journalFile());
        return db.scalar(QStringLiteral("SELECT max(id) FROM movements")).toLongLong();
    }

    qint64 bolt = -1;
};

using Shop = ShopOn<CategoryApp>;

} // namespace kvl::test
