/*
 * Checks how typed codes are judged and rewritten. checkCode trims a typed code and either takes
 * it as EAN-13, EAN-8, UPC-A, UPC-E or free Code 128 text, or refuses it with a sentence naming
 * the problem. upcEToUpcA writes an eight-digit UPC-E code out as twelve UPC-A digits, and
 * inStoreEan13 turns a number into an EAN-13 code of prefix 2. The accepted rows compare the
 * trimmed text and its kind; the refused rows compare the exact problem sentence.
 */
#include "store/ItemCode.h"

#include <QTest>

using namespace kvl;

// Registering CodeKind with the meta-type system lets it serve as a QTest column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(kvl::CodeKind)

class TestItemCode : public QObject
{
    Q_OBJECT

private slots:
    void acceptedCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<CodeKind>("kind");
        QTest::newRow("EAN-13") << "4006381333931" << "4006381333931" << CodeKind::Ean13;
        // The weighted sum of the first twelve digits is 5·1 + 5·3 = 20, so 10 − 0 would give 10;
        // the check digit must wrap to 0.
        QTest::newRow("EAN-13, check digit 0") << "5500000000000" << "5500000000000" << CodeKind::Ean13;
        QTest::newRow("EAN-8") << "96385074" << "96385074" << CodeKind::Ean8;
        QTest::newRow("UPC-A") << "036000291452" << "036000291452" << CodeKind::UpcA;
        QTest::newRow("UPC-E") << "01234505" << "01234505" << CodeKind::UpcE;
        // Eight digits that hold as EAN-8 and as UPC-E are taken as EAN-8.
        QTest::newRow("EAN-8 and UPC-E") << "01234565" << "01234565" << CodeKind::Ean8;
        QTest::newRow("blanks at the ends") << "  4006381333931\t" << "4006381333931" << CodeKind::Ean13;
        QTest::newRow("free text") << "BOLT-M8x40" << "BOLT-M8x40" << CodeKind::Code128;
        // Ten digits fit none of the numeric lengths 8, 12 or 13, so they fall through to free
        // text.
        QTest::newRow("digits of another length") << "1234567890" << "1234567890" << CodeKind::Code128;
        QTest::newRow("one character") << "A" << "A" << CodeKind::Code128;
        // 48 characters is the longest code taken; the "49 characters" row below is refused.
        QTest::newRow("48 characters") << QString(48, 'x') << QString(48, 'x') << CodeKind::Code128;
        QTest::newRow("signs") << "!~#{}*" << "!~#{}*" << CodeKind::Code128;
    }

    void acceptedCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(CodeKind, kind);
        const CodeCheck check = checkCode(typed);
        QVERIFY2(check.ok(), qPrintable(check.problem));
        QCOMPARE(check.code->text, code);
        QCOMPARE(check.code->kind, kind);
        QVERIFY(check.problem.isEmpty());
    }

    void refusedCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        // 400638133393 weighted 1,3,1,… sums to 89, and 10 − 9 = 1, so the typed 2 is refused with
        // 1 named as the right digit.
        QTest::newRow("EAN-13 check digit") << "4006381333932"
                                            << "The check digit of the EAN-13 code 4006381333932 is wrong: it should be "
                                               "1, not 2.";
        // UPC-A weights the first of its eleven digits by 3: 03600029145 sums to 58, so the check
        // digit is 2.
        QTest::newRow("UPC-A check digit") << "036000291453"
                                           << "The check digit of the UPC-A code 036000291453 is wrong: it should be 2, "
                                              "not 3.";
        // 9638507 weighted 3,1,3,… sums to 86, so the check digit is 4.
        QTest::newRow("EAN-8 check digit") << "96385075"
                                           << "The check digit of the EAN-8 code 96385075 is wrong: it should be 4, not "
                                              "5.";
        // Blanks alone trim to nothing, so they are reported as an empty code, not as a blank
        // inside.
        QTest::newRow("empty") << "  " << "The code is empty.";
        QTest::newRow("49 characters") << QString(49, 'x')
                                       << "The code is 49 characters long; a code holds at most 48.";
        QTest::newRow("blank inside") << "BOLT M8"
                                      << "The code holds a blank: a code is made of letters, digits and the signs of "
                                         "plain ASCII, without blanks.";
        QTest::newRow("control character") << QString("AB\x01" "C")
                                           << "The code holds a control character: a code is made of letters, digits "
                                              "and the signs of plain ASCII, without blanks.";
        // The newline counts as a control character, so two codes pasted on two lines are refused
        // as one code.
        QTest::newRow("line break inside") << "4006381333931\n4006381333931"
                                           << "The code holds a control character: a code is made of letters, digits "
                                              "and the signs of plain ASCII, without blanks.";
        // The semicolon is refused on its own, with a sentence of its own, apart from the other
        // signs.
        QTest::newRow("list separator") << "BOX;6"
                                        << "The code holds \";\", which parts the codes of an entry in a list.";
        QTest::newRow("not ASCII") << QString::fromUtf8("Écrou")
                                   << QString::fromUtf8("The code holds \"É\": a code is made of letters, digits and the "
                                                        "signs of plain ASCII, without blanks.");
    }

    void refusedCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        const CodeCheck check = checkCode(typed);
        QVERIFY(!check.ok());
        QCOMPARE(check.problem, problem);
    }

    void upcEWrittenOut()
    {
        // The six middle digits are 123456; their last, 6, is the item's last digit, and 12345 are
        // the maker's digits.
        QCOMPARE(upcEToUpcA(u"01234565"), QString("012345000065")); // last digit 5-9: the item's digit
        QCOMPARE(upcEToUpcA(u"01234505"), QString("012000003455")); // 0-2: the maker's digits split
        QCOMPARE(upcEToUpcA(u"01234531"), QString("012300000451")); // 3
        QCOMPARE(upcEToUpcA(u"01234543"), QString("012340000053")); // 4
        QVERIFY(upcEToUpcA(u"21234565").isEmpty()); // number system 2 is no UPC-E
        // Seven digits are too short for UPC-E, so nothing is written out.
        QVERIFY(upcEToUpcA(u"0123456").isEmpty());
    }

    // In-store codes carry prefix 2, are distinct and pass their own check.
    void inStoreCodes()
    {
        // Eleven zeros after the prefix weight to 2·1 = 2, so the check digit is 8.
        QCOMPARE(inStoreEan13(0), QString("2000000000008"));
        QSet<QString> seen;
        // The numbers run from 0 to eleven nines; eleven digits plus the prefix and the check
        // digit make the thirteen that are checked below.
        for (const qint64 n : {qint64(0), qint64(1), qint64(9), qint64(10), qint64(12345678901), qint64(99999999999)}) {
            const QString code = inStoreEan13(n);
            QCOMPARE(code.size(), 13);
            QVERIFY(code.startsWith('2'));
            const CodeCheck check = checkCode(code);
            QVERIFY2(check.ok() && check.code->kind == CodeKind::Ean13, qPrintable(code));
            seen.insert(code);
        }
        // Six different numbers must give six different codes, so no two inputs share a code.
        QCOMPARE(seen.size(), 6);
    }
};

QTEST_MAIN(TestItemCode)
#include "tst_itemcode.moc"
