/*
 * Checks the stock arithmetic and the text helpers, with no database or widgets. totalText formats
 * amounts, leadingNumber and toNumber read numbers from field text, and the price-list helpers
 * handle the semicolon-terminated list of past prices. computeStockOperation turns an entry's
 * quantity, total and price list, plus one typed operation, into new values, an outcome and any
 * dropped price. The table-driven operation test traces each case through those results.
 */
#include "common/KvlError.h"
#include "records/StockLogic.h"

#include <QTest>

using namespace kvl;

// Declared as metatypes so the enums can be columns of QTest data tables.
Q_DECLARE_METATYPE(StockOperation)
Q_DECLARE_METATYPE(StockOutcome)

class TestStockLogic : public QObject
{
    Q_OBJECT

private slots:
    void totalTexts()
    {
        // Each total gets two decimals and at least two integer digits, so 5 becomes 05.00 and -5
        // becomes -05.00, and 0.125 rounds up to 00.13.
        QCOMPARE(totalText(5), QString("05.00"));
        QCOMPARE(totalText(1234.5), QString("1234.50"));
        QCOMPARE(totalText(0), QString("00.00"));
        QCOMPARE(totalText(0.125), QString("00.13"));
        QCOMPARE(totalText(180), QString("180.00"));
        QCOMPARE(totalText(-5), QString("-05.00"));
    }

    // leadingNumber reads as much of a number as the text starts with and gives 0 when there is
    // none. Blanks are skipped even between digits, so '  1 2' gives 12, a second point ends the
    // number, and an exponent mark with no digits is dropped.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << 12.5;
        QTest::newRow("with a unit") << "12.5 pcs" << 12.5;
        QTest::newRow("blanks skipped") << "  1 2" << 12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("negative") << "-3" << -3.0;
        QTest::newRow("second point ends it") << "1.2.3" << 1.2;
        QTest::newRow("dangling exponent") << "4e" << 4.0;
        QTest::newRow("total picture") << "05.00" << 5.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(kvl::leadingNumber(text), value);
    }

    void strictNumbers()
    {
        // Unlike leadingNumber, toNumber throws KvlError for text that is not a number, the empty
        // text included, but it accepts surrounding blanks.
        QCOMPARE(toNumber(" 12.00 "), 12.0);
        QVERIFY_THROWS_EXCEPTION(KvlError, toNumber("N/A"));
        QVERIFY_THROWS_EXCEPTION(KvlError, toNumber(""));
    }

    void priceList()
    {
        // Each price is closed by a semicolon, and N/A or empty text means no prices. Adding to
        // N/A starts a new list, and takeOldestPrice removes the first price from the list it is
        // given.
        QCOMPARE(separatePList("12.5;13;14.75;"), (QStringList{"12.5", "13", "14.75"}));
        QCOMPARE(separatePList("N/A"), QStringList{});
        QCOMPARE(separatePList(""), QStringList{});
        QCOMPARE(getPListLen("1;2;3;4;5;6;7;"), 7);
        QCOMPARE(addtoPList("N/A", 13.0), QString("13;"));
        QCOMPARE(addtoPList("12.5;", 13.25), QString("12.5;13.25;"));
        QString list = "1;2;3;";
        QCOMPARE(takeOldestPrice(list), QString("1"));
        QCOMPARE(list, QString("2;3;"));
    }

    // clang-format off
    void operation_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("list");
        QTest::addColumn<StockOperation>("op");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("newPrice");
        QTest::addColumn<StockOutcome>("outcome");
        QTest::addColumn<double>("newQty");
        QTest::addColumn<double>("newTotal");
        QTest::addColumn<QString>("newList");
        QTest::addColumn<QString>("dropped");

        const auto inc = StockOperation::Increase, dec = StockOperation::Decrease;
        const auto ok = StockOutcome::Written;
        QTest::newRow("increase at the current price")
            << 10.0 << 120.0 << "N/A" << inc << 5.0 << 12.0 << false << ok << 15.0 << 180.0 << "N/A" << "";
        QTest::newRow("decrease below zero refused")
            << 10.0 << 120.0 << "N/A" << dec << 11.0 << 12.0 << false << StockOutcome::QuantityBelowZero << 10.0
            << 120.0 << "N/A" << "";
        QTest::newRow("decrease to exactly zero")
            << 10.0 << 120.0 << "N/A" << dec << 10.0 << 12.0 << false << ok << 0.0 << 0.0 << "N/A" << "";
        // A total of 20 minus 2 at the old price 50 would leave -80, so the operation is refused
        // and every value comes back unchanged.
        QTest::newRow("total below zero at a higher old price refused")
            << 10.0 << 20.0 << "50;" << dec << 2.0 << 50.0 << false << StockOutcome::TotalBelowZero << 10.0 << 20.0
            << "50;" << "";
        QTest::newRow("new price on N/A")
            << 2.0 << 20.0 << "N/A" << inc << 1.0 << 13.0 << true << ok << 3.0 << 33.0 << "13;" << "";
        // A list holding seven prices gets 8 appended and loses its first price, 1, which is
        // reported as dropped; the total goes from 1 to 9.
        QTest::newRow("eighth price drops the oldest")
            << 1.0 << 1.0 << "1;2;3;4;5;6;7;" << inc << 1.0 << 8.0 << true << ok << 2.0 << 9.0
            << "2;3;4;5;6;7;8;" << "1";
        // 3 plus -5 gives -2 and a total of 30 - 50 = -20, and an increase is not refused for
        // going below zero.
        QTest::newRow("negative increase has no range test")
            << 3.0 << 30.0 << "N/A" << inc << -5.0 << 10.0 << false << ok << -2.0 << -20.0 << "N/A" << "";
        // 16777217 cannot be held in a float, so the expected value shows that quantities are
        // computed in double.
        QTest::newRow("quantity beyond single precision")
            << 16777216.0 << 0.0 << "N/A" << inc << 1.0 << 0.0 << false << ok << 16777217.0 << 0.0 << "N/A" << "";
        // 10000000 at 0.00001 gives a total of 100, and the price goes into the list as 0.00001,
        // not in exponent form.
        QTest::newRow("new price far below one")
            << 0.0 << 0.0 << "N/A" << inc << 10000000.0 << 0.00001 << true << ok << 10000000.0 << 100.0
            << "0.00001;" << "";
        // Price 9 without newPrice adds to the total, 30 + 9 = 39, but leaves the list 9;11; as it
        // is.
        QTest::newRow("old price keeps the list")
            << 3.0 << 30.0 << "9;11;" << inc << 1.0 << 9.0 << false << ok << 4.0 << 39.0 << "9;11;" << "";
    }
    // clang-format on
    void operation()
    {
        QFETCH(double, qty);
        QFETCH(double, total);
        QFETCH(QString, list);
        QFETCH(StockOperation, op);
        QFETCH(double, typed);
        QFETCH(double, price);
        QFETCH(bool, newPrice);
        QFETCH(StockOutcome, outcome);
        QFETCH(double, newQty);
        QFETCH(double, newTotal);
        QFETCH(QString, newList);
        QFETCH(QString, dropped);

        // The entry's quantity, total and price list go in as one value; the typed amount, the
        // price and the new-price flag go in beside them.
        const StockResult r = computeStockOperation({qty, total, list}, op, typed, price, newPrice);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.values.quantity, newQty);
        QCOMPARE(r.values.total, newTotal);
        QCOMPARE(r.values.priceList, newList);
        QCOMPARE(r.droppedPrice, dropped);
    }
};

QTEST_GUILESS_MAIN(TestStockLogic)
#include "tst_stocklogic.moc"
