/*
 * Exercises writeStockOperation, which applies one stock order to a category entry and records it
 * in the price history database and in the journal in the data folder. A refused order or a
 * failure leaves all three untouched. The Stock fixture builds the entry and offers helpers that
 * read back its fields, the history records for a key and price, the databases attached to the
 * category's connection, and the journal's movements. Each test writes an order and then checks
 * every place, so a failure shows whether the entry, the history and the journal stayed in step.
 */
#include "CategoryApp.h"
#include "common/KvlError.h"
#include "records/PriceHistory.h"
#include "records/StockWrite.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QFile>
#include <QTest>

using namespace kvl;
using kvl::test::CategoryApp;

namespace {

// The date each order carries; history records written by the tests show it as 05/03/2024.
const QDate today(2024, 3, 5);
// History key of the fixture's Bolt: particulars, date, brand, bin and the price 12.
const PriceHistoryKey boltAt12{"Bolt", "01/02/2024", "Acme", "B1", "12"};

// One entry "Bolt" at the price 12 in the open category, with the given price list.
struct Stock : CategoryApp
{
    explicit Stock(const QString &priceList = "N/A")
    {
        // Washer is added first, so Bolt is not the table's only row.
        rs()->addNew({{"Particulars", "Washer"}, {"Quantity", "1"}});
        rs()->addNew({{"Particulars", "Bolt"},
                      {"Date", "01/02/2024"},
                      {"Brand", "Acme"},
                      {"Bin", "B1"},
                      {"Qty Details", "0:0;"},
                      {"Price List", priceList},
                      {"Quantity", "10"},
                      {"Price", "12"},
                      {"Total", "120"}});
        // The stored field keeps N/A, but the StockEntry handed to the writer carries an empty
        // list for it.
        m_priceList = priceList == "N/A" ? QString() : priceList;
    }

    // The rowid is the current row's, so this describes Bolt only while the record set stands on
    // it; the quantity 10 and total 120 match the stored fields.
    StockEntry entry() { return {rs()->rowid(), "Bolt", "01/02/2024", "Acme", "B1", 12, {10, 120, m_priceList}}; }
    StockResult write(const StockOrder &order)
    {
        return writeStockOperation(Adodc1, app.paths().priceHistoryDb(), entry(), order);
    }
    QString field(const QString &name) { return rs()->value(name).toString(); }
    QStringList fields() { return {field("Quantity"), field("Total"), field("Price List"), field("Qty Details")}; }
    QList<PriceRecord> history(const QString &price, const PriceHistoryKey &key = boltAt12) const
    {
        Database db(app.paths().priceHistoryDb());
        return priceHistory::list(db, key, price);
    }
    void addHistory(const PriceHistoryKey &key, const QString &price) const
    {
        Database db(app.paths().priceHistoryDb());
        priceHistory::add(db, {key.Particulars, key.ODate, "01/01/2024", key.Brand, key.Bin, key.OPrice, price, "1"});
    }
    // The databases on the category's connection besides its own.
    QStringList attached()
    {
        QStringList names;
        for (const auto &row : Adodc1.database().rows("PRAGMA database_list"))
            names << row.value(1).toString();
        names.removeAll("main");
        names.removeAll("temp");
        return names;
    }
    // The journal's movements: kind, entry, before, change, after, price, value, note.
    QVector<QVector<QVariant>> movements() const
    {
        const QString file = journal::fileIn(app.paths().dataFolder());
        // No journal file means no movements, and opening it here would create one.
        if (!QFile::exists(file))
            return {};
        Database db(file);
        return db.rows("SELECT kind, entry, qty_before, qty_change, qty_after, price, value, note FROM movements "
                       "ORDER BY id");
    }

private:
    QString m_priceList;
};

const QString sevenPrices = "1;2;3;4;5;6;7;";

} // namespace

class TestStockWrite : public QObject
{
    Q_OBJECT

private slots:
    // One operation: the entry's fields afterwards and the history records of the chosen price.
    void operation_data()
    {
        QTest::addColumn<QString>("priceList");
        QTest::addColumn<int>("operation");
        QTest::addColumn<float>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("newPrice");
        QTest::addColumn<bool>("otherPrice");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("fields"); // Quantity, Total, Price List, Qty Details
        QTest::addColumn<int>("records");        // history records of the chosen price

        // The enums are passed as ints, so this table needs no metatype declarations.
        const int inc = int(StockOperation::Increase), dec = int(StockOperation::Decrease);
        const int written = int(StockOutcome::Written);
        // 10 + 5 at 12 gives 15 and 180.00; with otherPrice false no history record is written.
        QTest::newRow("increase at the current price") << "N/A" << inc << 5.0f << 12.0 << false << false << written
                                                       << QStringList{"15", "180.00", "N/A", "5:1;note"} << 0;
        // 10 - 2 at 9.5 gives 8 and 120 - 19 = 101.00; the list keeps 9.5, and one record of price
        // 9.5 is written.
        QTest::newRow("decrease at an old price") << "9.5;" << dec << 2.0f << 9.5 << false << true << written
                                                  << QStringList{"8", "101.00", "9.5;", "5:1;note"} << 1;
        // 10 + 1.5 at 14 gives 11.5 and 120 + 21 = 141.00, and 14 starts the list.
        QTest::newRow("new price joins the list") << "N/A" << inc << 1.5f << 14.0 << true << true << written
                                                  << QStringList{"11.5", "141.00", "14;", "5:1;note"} << 1;
        // Refused rows keep the stored texts, including the unformatted 120 and the old Qty
        // Details.
        QTest::newRow("quantity below 0 writes nothing")
            << "N/A" << dec << 11.0f << 12.0 << false << false << int(StockOutcome::QuantityBelowZero)
            << QStringList{"10", "120", "N/A", "0:0;"} << 0;
        // 120 - 3 × 50 = -30 would put the total below zero, so nothing is written.
        QTest::newRow("total below 0 writes nothing")
            << "50;" << dec << 3.0f << 50.0 << false << true << int(StockOutcome::TotalBelowZero)
            << QStringList{"10", "120", "50;", "0:0;"} << 0;
    }
    void operation()
    {
        QFETCH(QString, priceList);
        QFETCH(int, operation);
        QFETCH(float, quantity);
        QFETCH(double, price);
        QFETCH(bool, newPrice);
        QFETCH(bool, otherPrice);
        QFETCH(int, outcome);
        QFETCH(QStringList, fields);
        QFETCH(int, records);

        Stock s(priceList);
        const StockResult r =
            s.write({StockOperation(operation), quantity, price, newPrice, otherPrice, "5:1;note", today});
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(s.fields(), fields);
        const QList<PriceRecord> history = s.history(QString::number(price));
        QCOMPARE(history.size(), records);
        // A written record carries the order's date, the entry's own price 12, the chosen price
        // and the quantity as text.
        if (records > 0)
            QCOMPARE(history.first(), (PriceRecord{"Bolt", "01/02/2024", "05/03/2024", "Acme", "B1", "12",
                                                   QString::number(price), QString::number(quantity)}));
        QCOMPARE(s.attached(), QStringList()); // the price history is attached only while it is written

        // The journal holds the movement exactly when the entry changed.
        const auto moves = s.movements();
        const bool written = outcome == int(StockOutcome::Written);
        QCOMPARE(moves.size(), written ? 1 : 0);
        if (written) {
            // The movement starts from the stored 10, and its value is the change times the chosen
            // price, for example -2 × 9.5 = -19 for the decrease at an old price.
            const double after = fields.first().toDouble();
            QCOMPARE(moves[0][0].toString(), QString(operation == int(StockOperation::Increase) ? "Stock in" : "Stock out"));
            QCOMPARE(moves[0][1].toLongLong(), s.rs()->rowid());
            QCOMPARE(moves[0][2].toDouble(), 10.0);
            QCOMPARE(moves[0][3].toDouble(), after - 10.0);
            QCOMPARE(moves[0][4].toDouble(), after);
            QCOMPARE(moves[0][5].toDouble(), price);
            QCOMPARE(moves[0][6].toDouble(), (after - 10.0) * price);
        }
    }

    // A scan books under its own kind with the note it is given.
    void scanKindAndNote()
    {
        Stock s;
        // The extra argument sets the movement kind and note; without it the kind follows the
        // operation as Stock in or Stock out.
        writeStockOperation(s.Adodc1, s.app.paths().priceHistoryDb(), s.entry(),
                            {StockOperation::Decrease, 2, 12, false, false, "0:0;", today},
                            {MovementKind::Sell, "for the counter"});
        const auto moves = s.movements();
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0][0].toString(), QString("Sell"));
        QCOMPARE(moves[0][7].toString(), QString("for the counter"));
    }

    // A journal that cannot take the movement refuses the operation: the entry and the price
    // history stay as they were.
    void damagedJournalRefusesTheOperation()
    {
        // A full list with the new price 8 would drop price 1 and its history, so the surviving
        // price-1 record shows the drop was not written either.
        Stock s(sevenPrices);
        s.addHistory(boltAt12, "1");
        QFile f(journal::fileIn(s.app.paths().dataFolder()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Filler bytes replace the journal file, so booking the movement throws.
        f.write(QByteArray(2048, '\x7f'));
        f.close();
        QVERIFY_THROWS_EXCEPTION(KvlError, s.write({StockOperation::Increase, 1, 8, true, true, "0:0;", today}));
        QCOMPARE(s.fields(), (QStringList{"10", "120", sevenPrices, "0:0;"}));
        QCOMPARE(s.history("1").size(), 1);
        QCOMPARE(s.attached(), QStringList());
    }

    void fullListDropsTheOldestPriceAndItsHistory()
    {
        Stock s(sevenPrices);
        s.addHistory(boltAt12, "1");
        s.addHistory(boltAt12, "1");
        s.addHistory(boltAt12, "2");
        const PriceHistoryKey otherEntry{"Nut", "01/02/2024", "Acme", "B1", "12"};
        // The Nut key differs from Bolt's in particulars only, so it shows whose records a drop
        // may remove.
        s.addHistory(otherEntry, "1");

        // Adding 8 to the seven-price list drops 1: both of Bolt's price-1 records go, the price-2
        // record stays and one price-8 record is added.
        const StockResult r = s.write({StockOperation::Increase, 1, 8, true, true, "0:0;", today});
        QCOMPARE(r.droppedPrice, QString("1"));
        QCOMPARE(s.field("Price List"), QString("2;3;4;5;6;7;8;"));
        QCOMPARE(s.history("1").size(), 0);
        QCOMPARE(s.history("2").size(), 1);
        QCOMPARE(s.history("8").size(), 1);
        QCOMPARE(s.history("1", otherEntry).size(), 1); // first in, first out of this entry only
    }

    // A failure on the way undoes the deletion of the dropped price's history: one transaction.
    void failureWritesNothing()
    {
        Stock s(sevenPrices);
        s.addHistory(boltAt12, "1");
        // The entry is read before its row is deleted with plain SQL, so the writer gets a rowid
        // the table no longer has.
        const StockEntry gone = s.entry();
        s.Adodc1.database().exec("DELETE FROM Screws WHERE Particulars = 'Bolt'");
        try {
            writeStockOperation(s.Adodc1, s.app.paths().priceHistoryDb(), gone,
                                {StockOperation::Increase, 1, 8, true, true, "0:0;", today});
            QFAIL("an operation on a deleted entry was written");
        } catch (const KvlError &e) {
            // The writer reports the missing row as dberr::RecordDeleted.
            QCOMPARE(e.number(), int(dberr::RecordDeleted));
        }
        // The price-1 history that the drop would remove is still there, no price-8 record exists,
        // the history is detached and the journal holds no movement.
        QCOMPARE(s.history("1").size(), 1);
        QCOMPARE(s.history("8").size(), 0);
        QCOMPARE(s.attached(), QStringList());
        QCOMPARE(s.movements().size(), 0);
    }

    // The price history database is made when it is missing.
    void missingPriceHistoryIsMade()
    {
        Stock s;
        // Removing the file before the write and finding a price-9 record after it shows that the
        // writer creates the database.
        QVERIFY(QFile::remove(s.app.paths().priceHistoryDb()));
        s.write({StockOperation::Increase, 1, 9, false, true, "0:0;", today});
        QCOMPARE(s.history("9").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStockWrite)
#include "tst_stockwrite.moc"
