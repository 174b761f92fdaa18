/*
 * Checks the two print layouts built from a record set. printWithoutPicture gives one column per
 * chosen field, with a header row, a row per entry and a total row at the end. printWithPicture
 * gives one row per entry, with the entry's field lines on the left, its picture on the right, and
 * a total row at the end. Each test builds an OutputFixture, lays out its record set and reads
 * cell texts and flags back through DocTable's one-based cell(row, column). picturesFolderLookup
 * maps a stored picture value to a path inside the pictures folder, or to an empty string.
 */
#include "DocReaders.h"
#include "OutputFixture.h"
#include "output/PrintLayouts.h"
#include "store/RecordSet.h"

#include <QTest>

using namespace kvl;
using namespace kvl::test;

class TestPrintLayouts : public QObject
{
    Q_OBJECT

private:
    // Gathers the texts of columns 1 to columns() of one row, so that a whole row can be compared
    // against a single list.
    static QStringList texts(const DocTable &table, int row)
    {
        QStringList out;
        for (int c = 1; c <= table.columns(); ++c)
            out << table.cell(row, c).text;
        return out;
    }

private slots:
    void columnsLayout()
    {
        OutputFixture f(OutputFixture::threeEntries());
        // Fixes a known current row so that the last check can show the layout leaves it there.
        f.rs()->moveTo(1);
        const Document doc = printWithoutPicture(
            QStringLiteral("Pliers list"),
            {QStringLiteral("Colour"), QStringLiteral("Particulars"), QStringLiteral("Price")}, *f.rs());
        QCOMPARE(doc.heading, QStringLiteral("Pliers list"));
        const DocTable &t = doc.table;
        // One header row, three entry rows and the total row.
        QCOMPARE(t.rows(), 5);
        QCOMPARE(t.columns(), 3);
        QVERIFY(t.outsideBorders);
        QCOMPARE(texts(t, 1), (QStringList{"Colour", "Particulars", "Price"}));
        // Texts come through exactly as stored, with no escaping at this stage: markup, quotes,
        // braces and non-Latin letters are all unchanged.
        QCOMPARE(texts(t, 2), (QStringList{"<b>red</b>", "Long nose", "5"}));
        QCOMPARE(texts(t, 3), (QStringList{"Blue & \"Green\"", "{\\b Combination}", "2.5"}));
        // The third entry has no colour, so its first cell is empty.
        QCOMPARE(texts(t, 4), (QStringList{"", QString::fromUtf8("Клещи 鉗子"), "1"}));
        // Total is summed though it is not printed.
        QCOMPARE(texts(t, 5), (QStringList{"", "TOTAL: ", "Rs. 12.5"}));
        // Header cells are bold, centred and never red; entry cells are centred but not bold.
        for (int c = 1; c <= 3; ++c) {
            QVERIFY(t.cell(1, c).bold && t.cell(1, c).centreVertically && !t.cell(1, c).red);
            QVERIFY(!t.cell(2, c).bold && t.cell(2, c).centreVertically);
        }
        // Only the label and the amount of the total row are bold red; column 1 of that row stays
        // plain.
        QVERIFY(t.cell(5, 2).bold && t.cell(5, 2).red);
        QVERIFY(t.cell(5, 3).bold && t.cell(5, 3).red);
        QVERIFY(!t.cell(5, 1).bold && !t.cell(5, 1).red);
        // The record view stays on its entry.
        QCOMPARE(f.rs()->currentRow(), 1);
    }

    // With a single field the total row has no label cell: its only cell holds the amount, still
    // bold and red.
    void singleFieldGivesTheAmountOnly()
    {
        OutputFixture f(OutputFixture::threeEntries());
        const Document doc = printWithoutPicture({}, {QStringLiteral("Particulars")}, *f.rs());
        QCOMPARE(doc.table.columns(), 1);
        QCOMPARE(texts(doc.table, 5), QStringList{"Rs. 12.5"});
        QVERIFY(doc.table.cell(5, 1).red && doc.table.cell(5, 1).bold);
    }

    // Two columns, text then picture, and no outside borders. Each text cell starts with a line
    // break, and every field follows on a line of its own as "name : value". An empty value leaves
    // nothing after the colon.
    void pictureLayout()
    {
        OutputFixture f(OutputFixture::threeEntries());
        const Document doc =
            printWithPicture(QStringLiteral("Pliers"), {QStringLiteral("Particulars"), QStringLiteral("Colour")},
                             *f.rs(), picturesFolderLookup(f.pictures()));
        const DocTable &t = doc.table;
        QCOMPARE(t.rows(), 4);
        QCOMPARE(t.columns(), 2);
        QVERIFY(!t.outsideBorders);
        QCOMPARE(t.cell(1, 1).text, QStringLiteral("\r\nParticulars : Long nose\r\nColour : <b>red</b>"));
        QCOMPARE(t.cell(3, 1).text, QString::fromUtf8("\r\nParticulars : Клещи 鉗子\r\nColour : "));
        // Pictures found under their upper-cased names; "Not Set" finds none.
        QCOMPARE(t.cell(1, 2).picture, f.pictures() + QStringLiteral("BOLT.JPG"));
        QCOMPARE(t.cell(2, 2).picture, f.pictures() + QStringLiteral("NUT.BMP"));
        QCOMPARE(t.cell(3, 2).picture, QString());
        for (int r = 1; r <= 3; ++r)
            QVERIFY(t.cell(r, 2).centreVertically && t.cell(r, 2).text.isEmpty());
        // The label here differs from the column layout's "TOTAL: ".
        QCOMPARE(texts(t, 4), (QStringList{"TOTAL AMOUNT : ", "Rs. 12.5"}));
        QVERIFY(t.cell(4, 1).red && t.cell(4, 1).bold && t.cell(4, 2).red && t.cell(4, 2).bold);
    }

    // A value as stored and the same value in lower case find the picture. A path that climbs out
    // of the folder, an absolute path, the "Not Set" marker and an empty value all give an empty
    // path.
    void pictureLookupStaysInTheFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::newRow("as stored") << "BOLT.JPG" << true;
        QTest::newRow("lower case") << "bolt.jpg" << true;
        QTest::newRow("up a folder") << "../Pictures/BOLT.JPG" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("no picture") << "Not Set" << false;
        QTest::newRow("empty") << "" << false;
    }

    void pictureLookupStaysInTheFolder()
    {
        QFETCH(QString, value);
        QFETCH(bool, found);
        OutputFixture f;
        // picturesFolderLookup returns a function, which is called here with the value; "found"
        // means that it gave a non-empty path.
        QCOMPARE(!picturesFolderLookup(f.pictures())(value).isEmpty(), found);
    }

    void unknownFieldAndEmptyCategory()
    {
        OutputFixture f;
        // The default fixture has no entries, so the table holds only the header and the total,
        // and the total is Rs. 0.
        Document doc = printWithoutPicture({}, {QStringLiteral("Particulars"), QStringLiteral("Total")}, *f.rs());
        QCOMPARE(doc.table.rows(), 2);
        QCOMPARE(texts(doc.table, 2), (QStringList{"TOTAL: ", "Rs. 0"}));

        OutputFixture g(OutputFixture::threeEntries());
        // An unknown field name still takes a column, left empty; the second column still shows
        // the first entry's price.
        doc = printWithoutPicture({}, {QStringLiteral("Gone"), QStringLiteral("Price")}, *g.rs());
        QCOMPARE(texts(doc.table, 2), (QStringList{"", "5"}));
    }
};

// Runs under a QCoreApplication: the layouts are checked as data, with nothing drawn.
QTEST_GUILESS_MAIN(TestPrintLayouts)
#include "tst_printlayouts.moc"
