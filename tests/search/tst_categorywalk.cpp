/*
 * Checks the category walk against the shop that shop::build makes, in four areas: which files
 * count as sub category databases, the stock totals of one database, of one main category folder
 * or of the whole data folder, the plain writing of amounts, and the value search across
 * categories. init builds a fresh TestApp and its data before every test slot, so files that one
 * test changes or adds, such as the damaged Hand.mdb or the Big and Kitchen folders, never reach
 * another. Skipped files are compared by base name through fileNames, and search rows through
 * their joined text from rowTexts.
 */
#include "ShopData.h"
#include "TestApp.h"
#include "common/KvlError.h"
#include "search/CategoryWalk.h"
#include "store/Database.h"

#include <QTest>

using namespace kvl;

namespace {

// Reduces each skipped file to its base name and sorts the list, so a comparison holds whatever
// order or folder the walk met the files in; the skipped Tools/junk.mdb and Tools/.mdb give
// {".mdb", "junk.mdb"}, since '.' sorts before letters.
QStringList fileNames(const QList<SkippedFile> &skipped)
{
    QStringList names;
    for (const SkippedFile &s : skipped)
        names << QFileInfo(s.path).fileName();
    names.sort();
    return names;
}

// Records the count announced at the start and each index passed to databaseDone; each call also
// checks that the count it gets is the one announced, so the count cannot change during the walk.
struct CountingProgress : WalkProgress
{
    // Starts at -1 so that a walk which never calls walkStarted fails the later check that started
    // is above 0.
    int started = -1;
    QList<int> done;
    void walkStarted(int count) override { started = count; }
    void databaseDone(int d, int count, const QString &) override
    {
        QCOMPARE(count, started);
        done << d;
    }
};

// Joins the eight shown fields of each row with '|'; an empty or NULL field leaves two bars side
// by side, as in "Tools|Hand => Saws|Hacksaw|||||".
QStringList rowTexts(const QVector<SearchRow> &rows)
{
    QStringList texts;
    for (const SearchRow &r : rows)
        texts << QStringList{r.mainCategory, r.category, r.particulars, r.brand, r.bin, r.quantity, r.price, r.total}
                     .join(u'|');
    return texts;
}

} // namespace

class TestCategoryWalk : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    QString data(const QString &rel = {}) const { return m_app->paths().dataFolder() + QLatin1Char('/') + rel; }

private slots:
    void init()
    {
        m_app = std::make_unique<test::TestApp>();
        shop::build(*m_app);
    }

    void listsOnlyTheDatabasesOfMainCategoryFolders()
    {
        QStringList names;
        // The comparison is exact, so it also fixes the order. Only .mdb files lying directly in
        // main category folders are listed: Prs.mdb at the top, Old.MDB with its upper-case
        // suffix, Hand.mdb.bak and Pictures/Stray.mdb stay out, while junk.mdb and .mdb are listed
        // although they are not databases.
        for (const QString &f : allDatabaseFiles(data()))
            names << QDir(data()).relativeFilePath(f);
        QCOMPARE(names, (QStringList{"Paint/Colours.mdb", "Tools/.mdb", "Tools/Blank.mdb", "Tools/Hand.mdb",
                                     "Tools/junk.mdb", "Tools/Power.mdb"}));
        // A data folder that does not exist throws KvlError rather than giving an empty list.
        QVERIFY_THROWS_EXCEPTION(KvlError, mainCategoryFolders(data("Missing")));
    }

    void totalsOfEachScope_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("skipped");
        // Hand is Spanners 100 + 250.5 plus Saws 1000, where Rasp's '' and Hacksaw's NULL add
        // nothing, so 1350.5. Tools adds Power's 49.5 and Blank's 0 for 1400. All categories add
        // Paint's 30 + 20 for 1450, while the 1000000 of Prs.mdb and the 5000 and 7777 of the
        // files never walked stay out.
        QTest::newRow("sub category") << "db"
                                      << "Tools/Hand.mdb"
                                      << "1350.5" << QStringList{};
        QTest::newRow("sub category without tables") << "db"
                                                     << "Tools/Blank.mdb"
                                                     << "0" << QStringList{};
        QTest::newRow("not a database") << "db"
                                        << "Tools/junk.mdb"
                                        << "0" << QStringList{"junk.mdb"};
        // A file that does not exist is skipped with a reason, just like a file that cannot be
        // read, and the total stays 0.
        QTest::newRow("missing database") << "db"
                                          << "Tools/Gone.mdb"
                                          << "0" << QStringList{"Gone.mdb"};
        QTest::newRow("main category") << "folder"
                                       << "Tools"
                                       << "1400" << QStringList{".mdb", "junk.mdb"};
        QTest::newRow("all categories") << "all"
                                        << ""
                                        << "1450" << QStringList{".mdb", "junk.mdb"};
    }
    void totalsOfEachScope()
    {
        QFETCH(QString, scope);
        QFETCH(QString, path);
        StockTotal walk;
        CountingProgress progress;
        walk.setProgress(&progress);
        // Each scope goes through its own method: getTotalForAllCategories for one file,
        // calculateGrandTotal for one main category folder, and totalAllCategories for the whole
        // data folder.
        if (scope == "db")
            walk.getTotalForAllCategories(data(path));
        else if (scope == "folder")
            walk.calculateGrandTotal(data(path));
        else
            walk.totalAllCategories(data());
        QTEST(formatAmount(walk.total()), "amount");
        QTEST(fileNames(walk.skipped()), "skipped");
        // Progress must be reported even for a single database. done holds one index per database
        // and the last one equals the count, so the indexes run up to the count itself: a one-file
        // walk reports 1 of 1.
        QVERIFY(progress.started > 0);
        QCOMPARE(progress.done.size(), progress.started);
        QCOMPARE(progress.done.last(), progress.started);
        // Every skipped file must carry a reason; when one lacks it, its path is printed.
        for (const SkippedFile &s : walk.skipped())
            QVERIFY2(!s.reason.isEmpty(), qPrintable(s.path));
    }

    // An existing but empty data folder totals 0, while a folder that does not exist throws
    // KvlError.
    void emptyDataFolderTotalsZero()
    {
        test::TestApp empty;
        StockTotal walk;
        walk.totalAllCategories(empty.paths().dataFolder());
        QCOMPARE(formatAmount(walk.total()), "0");
        QVERIFY_THROWS_EXCEPTION(KvlError, walk.totalAllCategories(empty.path("nowhere")));
    }

    void amountsAreWrittenPlainly_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // The expected texts agree with rounding to 15 significant digits and dropping trailing
        // zeros. 0.1 + 0.2 is held as 0.30000000000000004 yet is written "0.3", while 12345678.25
        // keeps all ten of its digits.
        QTest::newRow("whole") << 1500.0 << "1500";
        QTest::newRow("decimals") << 1234.5 << "1234.5";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("sum of tenths") << (0.1 + 0.2) << "0.3";
        QTest::newRow("millions") << 12345678.25 << "12345678.25";
    }
    void amountsAreWrittenPlainly()
    {
        QFETCH(double, amount);
        QTEST(formatAmount(amount), "text");
    }

    void currentCategorySum()
    {
        // Spanners sums to 100 + 250.5 = 350.5. Empty has no rows, so its sum is a null QVariant
        // rather than 0. A table without Total, a table that does not exist and a file that is not
        // a database each throw KvlError.
        QCOMPARE(getTotalForCurrentCat(data("Tools/Hand.mdb"), "Spanners").toDouble(), 350.5);
        QVERIFY(getTotalForCurrentCat(data("Tools/Hand.mdb"), "Empty").isNull());
        QVERIFY_THROWS_EXCEPTION(KvlError, getTotalForCurrentCat(data("Tools/Power.mdb"), "Notes"));
        QVERIFY_THROWS_EXCEPTION(KvlError, getTotalForCurrentCat(data("Tools/Hand.mdb"), "Nothing"));
        QVERIFY_THROWS_EXCEPTION(KvlError, getTotalForCurrentCat(data("Tools/junk.mdb"), "Spanners"));
    }

    // Totals add as numbers with a fraction, as the engine of old did: no integer overflow, and a sum
    // that is no finite number is reported, never written.
    void bigTotals_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("amount"); // empty: the sum is no finite number
        // 9223372036854775807 + 1 does not fit a 64-bit integer, but it fits a double, which keeps
        // 15 digits here: 9.22337203685478e+18.
        QTest::newRow("beyond 64-bit integers") << QByteArray("('A','','','','1','1','9223372036854775807'),"
                                                              "('B','','','','1','1','1')")
                                                << "9.22337203685478e+18";
        // Two values of 1e308 add up past the largest double, so the sum is infinite.
        QTest::newRow("beyond doubles") << QByteArray("('A','','','','1','1','1e308'),('B','','','','1','1','1e308')")
                                        << "";
    }
    void bigTotals()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, amount);
        // Big becomes a fourth main category folder, so the whole walk counts it too: its total is
        // this sum plus the shop's 1450.
        const QString file = data("Big/Sums.mdb");
        QVERIFY(shop::runSql(file, shop::table("Sums", rows)));

        const QVariant sum = getTotalForCurrentCat(file, "Sums");
        StockTotal walk;
        walk.totalAllCategories(data());
        // The new file adds no skipped file; only the two non-databases of Tools are reported.
        QCOMPARE(fileNames(walk.skipped()), (QStringList{".mdb", "junk.mdb"}));
        if (amount.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(KvlError, formatAmount(sum.toDouble()));
            QVERIFY_THROWS_EXCEPTION(KvlError, formatAmount(walk.total()));
        } else {
            QCOMPARE(formatAmount(sum.toDouble()), amount);
            QCOMPARE(walk.total(), sum.toDouble() + 1450);
        }
    }

    void searchFindsRowsInEveryCategory_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("rows");
        // Bolt is found in both spellings, Bolt and BOLT, and in Blue with its lower-case field
        // names. It is not found in Notes, which has no Particulars, nor in Prs.mdb or the files
        // never walked. The category text joins the database name and the table with " => ".
        QTest::newRow("particulars in five tables") << "Particulars"
                                                    << "Bolt"
                                                    << QStringList{"Paint|Colours => Blue|Bolt|Dulux|D2|1|20.00|20",
                                                                   "Paint|Colours => Red|Bolt|Dulux|D1|2|15.00|30",
                                                                   "Tools|Hand => Saws|BOLT|Saw Co|B1|100|10.00|1000",
                                                                   "Tools|Hand => Spanners|Bolt|Acme|A1|10|10.00|100",
                                                                   "Tools|Power => Drills|Bolt|Volt|C1|3|16.50|49.5"};
        QTest::newRow("a value with a quote")
            << "Particulars"
            << "O'Brien wrench" << QStringList{"Tools|Hand => Spanners|O'Brien wrench|Irish|A2|1|250.50|250.5"};
        QTest::newRow("field name in other case") << "particulars"
                                                  << "hacksaw" << QStringList{"Tools|Hand => Saws|Hacksaw|||||"};
        QTest::newRow("date is searched")
            << "Date"
            << "07/08/2021" << QStringList{"Tools|Power => Drills|Bolt|Volt|C1|3|16.50|49.5"};
        // A lone quote and a value carrying SQL text are matched as plain text, so neither finds a
        // row or fails; a 300-character value matches no stored value.
        QTest::newRow("quote alone finds nothing") << "Brand"
                                                   << "'" << QStringList{};
        QTest::newRow("sql in the value is a value") << "Bin"
                                                     << "x' OR '1'='1" << QStringList{};
        QTest::newRow("longer than a field") << "Particulars" << QString(300, 'B') << QStringList{};
    }
    void searchFindsRowsInEveryCategory()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        ValueSearch search(field, value);
        search.searchAllCategories(data());
        QStringList rows = rowTexts(search.rows());
        rows.sort();
        QTEST(rows, "rows");
        // Every search walks the whole data folder, so the two non-databases are always reported
        // as skipped.
        QCOMPARE(fileNames(search.skipped()), (QStringList{".mdb", "junk.mdb"}));
    }

    void searchIgnoresCaseInEveryScript_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // Case is ignored beyond ASCII as well: in accented Latin, Greek and Cyrillic letters.
        // Accents are not ignored, so "Creme" does not find "Crème".
        QTest::newRow("ascii") << "Vise" << "VISE" << true;
        QTest::newRow("accented capitals") << "Crème brûlée torch" << "CRÈME BRÛLÉE TORCH" << true;
        QTest::newRow("greek") << "Σφυρί" << "σφυρί" << true;
        QTest::newRow("cyrillic") << "Болт" << "БОЛТ" << true;
        QTest::newRow("accent differs") << "Creme" << "Crème" << false;
    }
    void searchIgnoresCaseInEveryScript()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        const QString file = data("Kitchen/Tools.mdb");
        // The stored text is spliced into the SQL as UTF-8; none of these values holds a quote.
        QVERIFY(shop::runSql(file, shop::table("Torches", "('" + stored.toUtf8() + "','','Chef','K1','1','5','5')")));
        ValueSearch search("Particulars", typed);
        // Only the new Kitchen/Tools.mdb is searched, so the row count is 1 or 0.
        search.searchEachDB(file, "Kitchen", "Tools.mdb");
        QCOMPARE(search.rows().size(), found ? 1 : 0);
    }

    void searchOfOneDatabaseOrFolder()
    {
        ValueSearch one("Particulars", "bolt");
        // Results pile up across calls on one search object. The later call on junk.mdb adds a
        // skipped file but keeps the two rows that Hand.mdb gave (Bolt and BOLT).
        one.searchEachDB(data("Tools/Hand.mdb"), "Tools", "Hand.mdb");
        QCOMPARE(one.rows().size(), 2);
        QVERIFY(one.skipped().isEmpty());
        one.searchEachDB(data("Tools/junk.mdb"), "Tools", "junk.mdb");
        QCOMPARE(one.rows().size(), 2);
        QCOMPARE(fileNames(one.skipped()), QStringList{"junk.mdb"});

        ValueSearch folder("Particulars", "Bolt");
        // searchAll over one main category folder takes the main category from that folder's name.
        folder.searchAll(data("Paint"));
        QCOMPARE(folder.rows().size(), 2);
        QCOMPARE(folder.rows().first().mainCategory, "Paint");
    }

    void fieldTestIgnoresCase()
    {
        // Table and field names are compared without case; a table that does not exist gives false
        // rather than an error.
        Database db(data("Paint/Colours.mdb"));
        QVERIFY(fldExists(db, "Blue", "Particulars"));
        QVERIFY(fldExists(db, "red", "TOTAL"));
        QVERIFY(!fldExists(db, "Red", "Colour"));
        QVERIFY(!fldExists(db, "Green", "Total"));
    }

    void damagedDatabaseIsLeftOut()
    {
        // A real database whose pages after the header are overwritten.
        QFile f(data("Tools/Hand.mdb"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The first 100 bytes, the SQLite file header, stay intact, so the file still looks like a
        // database but its pages cannot be read. The walk must skip it and go on, leaving Power's
        // 49.5 plus Blank's 0.
        f.seek(100);
        f.write(QByteArray(int(f.size()) - 100, '\xff'));
        f.close();
        StockTotal walk;
        walk.calculateGrandTotal(data("Tools"));
        QCOMPARE(formatAmount(walk.total()), "49.5");
        QCOMPARE(fileNames(walk.skipped()), (QStringList{".mdb", "Hand.mdb", "junk.mdb"}));
    }
};

QTEST_GUILESS_MAIN(TestCategoryWalk)
#include "tst_categorywalk.moc"
