/*
 * Tests undoMovement(), which reverses a journal movement on its entry and books an Undo movement,
 * or else returns a refusal text and writes nothing. Each test builds a Shop fixture and books a
 * stock change on its bolt entry with shop.stock(), which returns the movement's journal id. It
 * then undoes that id through a data control and checks the entry's Quantity and Total and the
 * journal's rows. An empty string from undoMovement() means the undo went through.
 */
#include "JournalFixture.h"
#include "journal/MovementUndo.h"

#include <QTest>

using namespace kvl;
using kvl::test::Shop;

class TestMovementUndo : public QObject
{
    Q_OBJECT

private slots:
    // An undo moves Quantity and Total back and books an Undo movement that names what it undoes.
    void undo_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("sell");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("totalBefore"); // the Total set by hand before the undo; empty: as written
        QTest::addColumn<QStringList>("afterUndo"); // Quantity, Total
        QTest::addColumn<double>("change");         // of the Undo movement
        QTest::addColumn<double>("value");

        // The bolt returns to Quantity 10 and Total 120.00, which is 12 each: undoing a stock in
        // of 5 books -5 worth -60, and undoing a sale of 2.5 books +2.5 worth 30.
        const int in = int(StockOperation::Increase), out = int(StockOperation::Decrease);
        QTest::newRow("stock in") << in << false << 5.0 << "" << QStringList{"10", "120.00"} << -5.0 << -60.0;
        QTest::newRow("sell") << out << true << 2.5 << "" << QStringList{"10", "120.00"} << 2.5 << 30.0;
        // With Total set to 40 and 15 in stock, taking 60 away would go negative, so Total stops
        // at 00.00.
        QTest::newRow("total never below 0") << in << false << 5.0 << "40" << QStringList{"10", "00.00"} << -5.0
                                             << -60.0;
    }
    void undo()
    {
        QFETCH(int, operation);
        QFETCH(bool, sell);
        QFETCH(double, quantity);
        QFETCH(QString, totalBefore);
        QFETCH(QStringList, afterUndo);
        QFETCH(double, change);
        QFETCH(double, value);

        Shop shop;
        const qint64 id = shop.stock(shop.bolt, StockOperation(operation), quantity,
                                     sell ? std::optional(MovementKind::Sell) : std::nullopt);
        // This is done after the booking, so only the undo sees the Total set by hand.
        if (!totalBefore.isEmpty())
            shop.setField(shop.bolt, "Total", totalBefore);
        QCOMPARE(undoMovement(shop.Adodc1, shop.app.paths(), id), QString());
        QCOMPARE(shop.stockOf(shop.bolt), afterUndo);
        // The record set shows what was written.
        QCOMPARE(shop.rs()->valueAt(shop.rs()->rowOf(shop.bolt), shop.rs()->fieldIndex("Quantity")).toString(),
                 afterUndo.first());

        // The first row is the booked change and the last is the Undo; the columns read as kind,
        // entry, before, change, quantity left, value and the undone id.
        const auto moves = shop.movements();
        QCOMPARE(moves.size(), 2);
        const auto &undo = moves.last();
        QCOMPARE(undo[0].toString(), QString("Undo"));
        QCOMPARE(undo[1].toLongLong(), shop.bolt);
        QCOMPARE(undo[2].toDouble(), moves.first()[4].toDouble()); // before = what the movement left
        QCOMPARE(undo[3].toDouble(), change);
        // 10 is the quantity left after the undo in every data row.
        QCOMPARE(undo[4].toDouble(), 10.0);
        QCOMPARE(undo[5].toDouble(), value);
        // The Undo names the movement it reverses by its id.
        QCOMPARE(undo[6].toLongLong(), id);
    }

    // A refused undo says why and writes nothing, neither to the entry nor to the journal.
    void refused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("says");
        QTest::newRow("below zero") << "sold by hand" << "would take its Quantity below 0: it holds 3, and 5";
        QTest::newRow("entry deleted") << "deleted" << "the entry was deleted";
        QTest::newRow("rowid given to a new entry") << "reused" << "the entry was deleted";
        QTest::newRow("category deleted") << "retired" << "its category Tools \\ Hand \\ Screws was deleted";
        QTest::newRow("undone already") << "undone" << "was undone already";
        QTest::newRow("not in the journal") << "unknown" << "is not in the stock journal";
        QTest::newRow("quantity no number") << "garbled" << "its Quantity is \"many\", not a number";
    }
    void refused()
    {
        QFETCH(QString, situation);
        QFETCH(QString, says);

        Shop shop;
        // Every case starts from a stock in of 5 to be undone, and each branch then breaks one
        // condition the undo needs.
        qint64 id = shop.stock(shop.bolt, StockOperation::Increase, 5);
        qint64 rowid = shop.bolt;
        if (situation == "sold by hand") {
            // A Quantity of 3 cannot give back 5.
            shop.setField(shop.bolt, "Quantity", "3");
        } else if (situation == "deleted") {
            shop.rs()->deleteRow(shop.bolt);
        } else if (situation == "reused") {
            // The bolt is closed and deleted, and then a new entry receives the same rowid, which
            // the undo still refuses.
            shop.book(shop.bolt, MovementKind::Closing, 15, -15);
            shop.rs()->deleteRow(shop.bolt);
            rowid = shop.add("Screw", "20", "240");
            QCOMPARE(rowid, shop.bolt);
        } else if (situation == "retired") {
            journal::retire(shop.app.paths().dataFolder(), "Tools\\Hand");
        } else if (situation == "undone") {
            QCOMPARE(undoMovement(shop.Adodc1, shop.app.paths(), id), QString());
        } else if (situation == "unknown") {
            // An id beyond any booked movement.
            id += 100;
        } else if (situation == "garbled") {
            shop.setField(shop.bolt, "Quantity", "many");
        }
        // The snapshots are taken after the setup, so only writes made by the undo itself would
        // show.
        const QStringList stock = shop.stockOf(rowid);
        const auto moves = shop.movements();

        const QString refusal = undoMovement(shop.Adodc1, shop.app.paths(), id);
        QVERIFY2(refusal.contains(says), qPrintable(refusal));
        QCOMPARE(shop.stockOf(rowid), stock);
        QCOMPARE(shop.movements(), moves);
    }

    // An Undo is a movement like any other: undoing it books the first change again, once.
    void undoOfAnUndo()
    {
        Shop shop;
        const qint64 stockIn = shop.stock(shop.bolt, StockOperation::Increase, 5);
        QCOMPARE(undoMovement(shop.Adodc1, shop.app.paths(), stockIn), QString());
        const qint64 undo = shop.lastMovement();
        // Undoing the Undo books the +5 again, taking 10 back to 15, worth 180.00 at 12 each.
        QCOMPARE(undoMovement(shop.Adodc1, shop.app.paths(), undo), QString());
        QCOMPARE(shop.stockOf(shop.bolt), (QStringList{"15", "180.00"}));
        // Neither the Undo nor the first stock in can be undone a second time, and the refusals
        // leave the stock unchanged.
        QVERIFY(!undoMovement(shop.Adodc1, shop.app.paths(), undo).isEmpty());
        QVERIFY(!undoMovement(shop.Adodc1, shop.app.paths(), stockIn).isEmpty());
        QCOMPARE(shop.stockOf(shop.bolt), (QStringList{"15", "180.00"}));
    }

    // With the data control pointed elsewhere, the entry's file is written on a connection of its own.
    void entryOfAnotherFile()
    {
        Shop shop;
        const qint64 id = shop.stock(shop.bolt, StockOperation::Increase, 5);
        // A DataControl that is bound to nothing.
        DataControl elsewhere;
        QCOMPARE(undoMovement(elsewhere, shop.app.paths(), id), QString());
        QCOMPARE(shop.stockOf(shop.bolt), (QStringList{"10", "120.00"}));
        // The undo works on its own connection and leaves the given control unbound.
        QVERIFY(!elsewhere.isBound());
    }
};

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestMovementUndo)
#include "tst_movementundo.moc"
