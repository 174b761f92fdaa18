/*
 * Table-driven tests of decimalText, which writes a double in plain decimal form without an
 * exponent. The text is rounded to at most MaxSignificantDigits (15 in the cases shown)
 * significant digits, with trailing zeros and the sign of negative zero dropped. Non-finite values
 * come out as "inf", "-inf" and "nan". A second table checks that the text reads back as the value
 * rounded to the same number of digits.
 */
#include "common/NumberText.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace kvl;

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");

        // Values the stock operation and the entry form used to write in exponent form.
        QTest::newRow("9999999 + 1") << 9999999.0 + 1 << "10000000";
        // 16777216 is 2^24, and the sum just above it needs full double precision to be written
        // exactly.
        QTest::newRow("16777216 + 1") << 16777216.0 + 1 << "16777217";
        QTest::newRow("0 + 0.00001") << 0 + 0.00001 << "0.00001";
        QTest::newRow("0.00001") << 0.00001 << "0.00001";
        QTest::newRow("10000000") << 10000000.0 << "10000000";
        QTest::newRow("1e20") << 1e20 << "100000000000000000000";
        QTest::newRow("0.00002 x 0.50") << 0.00002 * 0.50 << "0.00001";
        QTest::newRow("100000000000 x 1000000000") << 100000000000.0 * 1000000000.0 << "100000000000000000000";

        // Ordinary values.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("7.5") << 7.5 << "7.5";
        QTest::newRow("3 x 2.5") << 3 * 2.5 << "7.5";
        QTest::newRow("12.00") << 12.00 << "12";
        QTest::newRow("10") << 10.0 << "10";
        QTest::newRow("1") << 1.0 << "1";
        QTest::newRow("0.5") << 0.5 << "0.5";
        QTest::newRow("13.25") << 13.25 << "13.25";
        QTest::newRow("1234.5") << 1234.5 << "1234.5";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";

        // Negative values.
        QTest::newRow("-5") << -5.0 << "-5";
        QTest::newRow("-7.5") << -7.5 << "-7.5";
        QTest::newRow("-0.00001") << -0.00001 << "-0.00001";
        QTest::newRow("-1e20") << -1e20 << "-100000000000000000000";
        QTest::newRow("3 - 5") << 3.0 - 5.0 << "-2";

        // At most 15 significant digits, rounded.
        QTest::newRow("1/3") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("2/3") << 2.0 / 3 << "0.666666666666667";
        QTest::newRow("-2/3") << -2.0 / 3 << "-0.666666666666667";
        QTest::newRow("15 digits kept") << 123456789012345.0 << "123456789012345";
        // Sixteen digits are rounded to fifteen (...3456 becomes ...346), and then a zero is
        // written so the magnitude is kept.
        QTest::newRow("16th digit rounded") << 1234567890123456.0 << "1234567890123460";
        // All sixteen digits are nines, so rounding to fifteen carries into a new leading digit.
        QTest::newRow("rounds up to a power of ten") << 99999999999999.99 << "100000000000000";
        QTest::newRow("fraction rounds away") << 1.0000000000000002 << "1";
        QTest::newRow("digits on both sides") << 123456.789012345678 << "123456.789012346";

        // Very large and very small values.
        QTest::newRow("1.5e25") << 1.5e25 << "15000000000000000000000000";
        QTest::newRow("1e-20") << 1e-20 << "0.00000000000000000001";
        QTest::newRow("1.25e-10") << 1.25e-10 << "0.000000000125";
        // The largest double, 1.7976931348623157e308, keeps 15 digits followed by 294 zeros,
        // giving 309 integer digits.
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << "179769313486232" + QString(294, '0');
        QTest::newRow("smallest normal double")
            << std::numeric_limits<double>::min() << "0." + QString(307, '0') + "22250738585072";
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(kvl::decimalText(value), text);
    }

    void readsBackAsTheSameRoundedNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("price") << 13.25;
        QTest::newRow("third") << 1.0 / 3;
        QTest::newRow("large") << 9.87654321e18;
        QTest::newRow("small") << -4.2e-9;
    }
    void readsBackAsTheSameRoundedNumber()
    {
        QFETCH(double, value);
        const QString text = kvl::decimalText(value);
        // A comma is refused too, so no locale group or decimal separator may appear in the text.
        QVERIFY2(!text.contains('e') && !text.contains('E') && !text.contains(','), qPrintable(text));
        bool ok = false;
        const double back = text.toDouble(&ok);
        QVERIFY(ok);
        // The text is compared with the value rounded to 15 digits, not the exact value. For 1/3,
        // the text 0.333333333333333 reads back equal to the 'g' form with 15 digits.
        QCOMPARE(back, QString::number(value, 'g', MaxSignificantDigits).toDouble());
    }

    void notANumber()
    {
        // Non-finite values get these short words instead of digits.
        QCOMPARE(kvl::decimalText(std::numeric_limits<double>::infinity()), QString("inf"));
        QCOMPARE(kvl::decimalText(-std::numeric_limits<double>::infinity()), QString("-inf"));
        QCOMPARE(kvl::decimalText(std::nan("")), QString("nan"));
    }
};

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
