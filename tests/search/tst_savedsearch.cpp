/*
 * Checks the saved-search helpers against a real database and real files in a temporary folder.
 * buildSearchQuery and buildSelectClause must quote table and column names and bind the values, so
 * each matching row comes back as rowid, the chosen fields and Picture. writeQueries/readQueries
 * and writeSets/readSets must give back exactly the Criteria and FieldSets they were given. The
 * tests also check the exact CRLF layout on disk, the skipping of lines the readers cannot use,
 * Windows-1252 input, and a KvlError when the target cannot be written. Each test makes its own
 * QTemporaryDir, so nothing carries over between rows.
 */
#include "TestApp.h"
#include "search/SavedSearch.h"
#include "search/SearchQuery.h"
#include "store/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

// Lets Criteria serve as a QTest data column and as a QFETCH type in filesRoundTrip.
Q_DECLARE_METATYPE(kvl::Criteria)

class TestSavedSearch : public QObject
{
    Q_OBJECT

private slots:
    // The values are bound and the names quoted: odd names and values find exactly their entries.
    void queryFindsExactlyTheMatches_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote in the value") << "Brand" << "O'Neil" << QStringList{"a", "c"};
        // Matching is case-sensitive, so the lowercase value matches neither O'Neil row.
        QTest::newRow("letter case counts") << "Brand" << "o'neil" << QStringList{};
        QTest::newRow("blank in the name") << "Shelf No" << "7" << QStringList{"b"};
        QTest::newRow("brackets in the name") << "Size [mm]" << "10" << QStringList{"c"};
        // The value is bound, so the whole string is compared as text and equals no Brand.
        QTest::newRow("SQL in the value") << "Brand" << "x' OR '1'='1" << QStringList{};
        // In the SQL the column is created as Maker""s, where the doubled quote stands for one.
        // This row passes only if the builder's quoting of the name reaches that same column and
        // so finds row a.
        QTest::newRow("quote in the name") << "Maker\"s" << "Z" << QStringList{"a"};
    }
    void queryFindsExactlyTheMatches()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        QTemporaryDir dir;
        Database db(dir.filePath("Shop.mdb"), Database::OpenMode::Create);
        // Every column name here needs quoting: one has a blank, one has brackets and one has a
        // double quote. Picture is the column the select clause adds last.
        db.exec(R"(CREATE TABLE "Odd Table" ("Particulars" TEXT, "Brand" TEXT, "Shelf No" TEXT, "Size [mm]" TEXT,
                   "Maker""s" TEXT, "Picture" TEXT))");
        for (const QVariantList &row : {QVariantList{"a", "O'Neil", "1", "9", "Z", "Not Set"},
                                         QVariantList{"b", "Acme", "7", "9", "Y", "Not Set"},
                                         QVariantList{"c", "O'Neil", "2", "10", "Y", "p.jpg"}})
            db.exec(R"(INSERT INTO "Odd Table" VALUES (?, ?, ?, ?, ?, ?))", row);

        // For field Brand the display fields are Particulars and Brand, so the query asks for
        // rowid, Particulars, Brand and Picture, which is the four columns checked below.
        const SearchQuery q = buildSearchQuery("Odd Table", {{field, value}}, {"Particulars", field});
        QStringList names;
        for (const auto &row : db.rows(q.sql, q.values)) {
            QCOMPARE(row.size(), 4); // rowid, the two display fields, the picture
            QVERIFY(row[0].toLongLong() > 0);
            names << row[1].toString();
        }
        // Compared as lists, so order counts: in the first row a must come before c.
        QCOMPARE(names, found);
    }

    void selectClause()
    {
        // With no display fields the clause takes every column and keeps a trailing blank before
        // FROM.
        QCOMPARE(buildSelectClause({}), QString("SELECT rowid, * "));
        // Picture is added last when the display fields leave it out.
        QCOMPARE(buildSelectClause({"Brand", "Bin"}), QString(R"(SELECT rowid, "Brand", "Bin", "Picture")"));
        // When Picture is listed it is moved to the end and appears only once.
        QCOMPARE(buildSelectClause({"Picture", "Brand"}), QString(R"(SELECT rowid, "Brand", "Picture")"));
        const SearchQuery q = buildSearchQuery("T", {{"Brand", "X1"}, {"Bin", "7"}}, {});
        // There is one placeholder per criterion, joined by AND in the given order, and q.values
        // holds the values in that same order.
        QCOMPARE(q.sql, QString(R"(SELECT rowid, * FROM "T" WHERE "Brand" = ? AND "Bin" = ?)"));
        QCOMPARE(q.values, QVariantList({"X1", "7"}));
    }

    // What is written comes back exactly, whatever the names and values hold.
    void filesRoundTrip_data()
    {
        QTest::addColumn<Criteria>("criteria");
        QTest::newRow("plain") << Criteria{{"Brand", "X1"}, {"Bin", "7"}};
        QTest::newRow("comma, blanks, quotes")
            << Criteria{{"Brand", "a, b"}, {"Bin", "   7"}, {"Particulars", "\"quoted\""}, {"Colour", "("}};
        QTest::newRow("value starting with a bracket") << Criteria{{"Note", ")("}, {"Size [mm]", "1\"2, 3"}};
        QTest::newRow("non-ASCII") << Criteria{{"Größe", "Ærø – 5 €"}};
    }
    void filesRoundTrip()
    {
        QFETCH(Criteria, criteria);
        QTemporaryDir dir;
        const QString qrs = dir.filePath("Qrs.qrs");
        writeQueries(qrs, criteria);
        QCOMPARE(readQueries(qrs), criteria);

        // FieldSets holds three lists. Values go to the first and names to the third, so the empty
        // second list must come back empty too.
        FieldSets sets;
        for (const Criterion &c : criteria) {
            sets[0] << c.value;
            sets[2] << c.field;
        }
        const QString set = dir.filePath("Sets.set");
        writeSets(set, sets);
        QCOMPARE(readSets(set), sets);
    }

    void filesAreWrittenAsStated()
    {
        QTemporaryDir dir;
        writeQueries(dir.filePath("Qrs.qrs"), {{"Brand", "X1"}});
        writeSets(dir.filePath("Sets.set"), {QStringList{"Brand", "Bin"}, {}, {"Price"}});
        QFile qrs(dir.filePath("Qrs.qrs")), set(dir.filePath("Sets.set"));
        QVERIFY(qrs.open(QIODevice::ReadOnly) && set.open(QIODevice::ReadOnly));
        // Each criterion takes two CRLF lines: the name after an opening bracket, then the value
        // after a closing one.
        QCOMPARE(qrs.readAll(), QByteArray("(Brand\r\n)X1\r\n"));
        // Each name is preceded by the number of its set, counted from 1, and the empty second set
        // writes nothing.
        QCOMPARE(set.readAll(), QByteArray("1Brand\r\n1Bin\r\n3Price\r\n"));
    }

    void readersSkipWhatTheyCannotUse()
    {
        QTemporaryDir dir;
        const QString qrs = dir.filePath("Qrs.qrs"), set = dir.filePath("Sets.set");
        // A missing file reads as empty rather than failing.
        QCOMPARE(readQueries(qrs), Criteria{}); // no file
        QCOMPARE(readSets(set), FieldSets{});
        QFile f(qrs);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\r\n)orphan\n(Brand\nnoise\n\n)X1\r\n(Bin\n(Price\n)9\n(Brand\n)again\n(\n)empty name\n(Last\n\xff\xfe\x00\x01");
        f.close();
        // Traced: the orphan value is dropped, and after (Brand the noise and blank lines are
        // passed over until )X1. Bin is replaced by Price before it gets a value, so Price takes
        // 9. The second Brand, the empty name and Last with no value are all dropped. LF and CRLF
        // endings both work.
        QCOMPARE(readQueries(qrs), (Criteria{{"Brand", "X1"}, {"Price", "9"}}));
        QFile s(set);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("1Brand\n\n4Bin\nxPrice\n1\n3Total\r\n2\xc3\xa9t\xc3\xa9\n\x00\x01");
        s.close();
        // The blank line, set number 4, the x prefix and the number with no name are dropped. The
        // CR after Total is stripped, and the UTF-8 text is kept.
        QCOMPARE(readSets(set), (FieldSets{QStringList{"Brand"}, {QString::fromUtf8("été")}, {"Total"}}));
    }

    void windows1252FilesKeepTheirAccents()
    {
        QTemporaryDir dir;
        const QString qrs = dir.filePath("Qrs.qrs"), set = dir.filePath("Sets.set");
        QFile q(qrs);
        QVERIFY(q.open(QIODevice::WriteOnly));
        q.write("(Particulars\r\n)Caf\xe9 cr\xe8me\r\n");
        q.close();
        QFile s(set);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The e is a separate escape, because a hex escape would otherwise take it as a further
        // digit.
        s.write("1Ann\xe9\x65\r\n2Prix \x80\r\n");
        s.close();
        const Criteria criteria = readQueries(qrs);
        QCOMPARE(criteria, (Criteria{{"Particulars", QString::fromUtf8("Café crème")}}));
        QCOMPARE(readSets(set), (FieldSets{QStringList{QString::fromUtf8("Année")}, {QString::fromUtf8("Prix €")}, {}}));
        // Written back, they are UTF-8.
        writeQueries(qrs, criteria);
        // q was closed after writing, so it can be reopened to read what writeQueries put there.
        QVERIFY(q.open(QIODevice::ReadOnly));
        QCOMPARE(q.readAll(), QByteArray("(Particulars\r\n)Caf\xc3\xa9 cr\xc3\xa8me\r\n"));
    }

    void unwritableFileFails()
    {
        QTemporaryDir dir;
        const QString set = dir.filePath("Sets.set");
        // A directory at the file's path makes opening it for writing fail.
        QVERIFY(QDir().mkdir(set)); // a folder where the file should be
        bool failed = false;
        try {
            writeSets(set, {QStringList{"Bin"}, {}, {}});
        } catch (const KvlError &) {
            failed = true;
        }
        QVERIFY(failed);
        // The failed write must leave the directory where it was.
        QVERIFY(QFileInfo(set).isDir());
    }
};

// No widgets are used here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSavedSearch)
#include "tst_savedsearch.moc"
