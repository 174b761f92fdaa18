#include "CategoryApp.h"
#include "JournalRows.h"
#include "TestApp.h"
#include "common/KvlError.h"
#include "output/Document.h"
#include "scan/CodeStore.h"
#include "scan/Stocktake.h"
#include "store/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>

#include <tuple>

using namespace kvl;
using namespace kvl::test;

namespace {

// A data folder with "Tools\Hand" (tables "Pliers" with three entries, "Spanners" with two) and
// "Paint\Brushes" (table "Flat" with two). Every entry holds 5 at a price of 2.5, a total of 12.5.
struct Counted
{
    TestApp app;
    QString data = app.paths().dataFolder();
    QString hand = data + "/Tools/Hand.mdb";
    QString paint = data + "/Paint/Brushes.mdb";

    Counted()
    {
        makeCategoryTable(hand, "Pliers");
        makeCategoryTable(hand, "Spanners");
        makeCategoryTable(paint, "Flat");
        add(hand, "Pliers", {"Long nose", "Combination", "Diagonal"});
        add(hand, "Spanners", {"Open 10", "Ring 12"});
        add(paint, "Flat", {"Flat 20", "Flat 40"});
    }

    static void add(const QString &file, const QString &table, const QStringList &names)
    {
        Database db(file);
        for (const QString &name : names)
            db.exec(QString("INSERT INTO %1 (Particulars, Quantity, Price, Total) VALUES (?, '5', '2.5', '12.50')")
                        .arg(quoteName(table)),
                    {name});
    }

    // Quantity and Total of each entry of a table, by row: "5/12.50".
    static QStringList stock(const QString &file, const QString &table)
    {
        Database db(file);
        QStringList values;
        for (const auto &row : db.rows(QString("SELECT Quantity, Total FROM %1 ORDER BY rowid").arg(quoteName(table))))
            values << row.value(0).toString() + "/" + row.value(1).toString();
        return values;
    }

    static CodeHolder holder(const QString &file, const QString &table, qint64 rowid)
    {
        return {file, table, rowid, 1};
    }
};

QStringList particulars(const Stocktake &count)
{
    QStringList names;
    for (const CountEntry &e : count.entries())
        names << e.particulars;
    return names;
}

} // namespace

class TestStocktake : public QObject
{
    Q_OBJECT

private slots:
    // A count holds the entries of its scope, in the tree's order, as they stood when it began.
    void scopeListsItsEntries_data()
    {
        QTest::addColumn<QString>("treePath");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("everything") << "All Categories"
                                    << "All Categories"
                                    << QStringList{"Flat 20",  "Flat 40", "Long nose", "Combination",
                                                   "Diagonal", "Open 10", "Ring 12"};
        QTest::newRow("main") << "All Categories\\Tools"
                              << "Tools" << QStringList{"Long nose", "Combination", "Diagonal", "Open 10", "Ring 12"};
        QTest::newRow("sub") << "All Categories\\Paint\\Brushes"
                             << "Paint \\ Brushes" << QStringList{"Flat 20", "Flat 40"};
        QTest::newRow("category") << "All Categories\\Tools\\Hand\\Spanners"
                                  << "Tools \\ Hand \\ Spanners" << QStringList{"Open 10", "Ring 12"};
    }
    void scopeListsItsEntries()
    {
        QFETCH(QString, treePath);
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        Counted shop;
        Stocktake count(shop.data);
        QVERIFY(!count.resume());
        const CountScope scope = CountScope::ofTreePath(treePath);
        QCOMPARE(scope.text(), text);
        count.start(scope);
        QVERIFY(count.isOpen());
        QCOMPARE(particulars(count), entries);
        QCOMPARE(count.entries().first().book, 5.0);
        QCOMPARE(count.entries().first().price, 2.5);
        QCOMPARE(count.countedEntries(), 0);
    }

    // Scans add up, a negative quantity takes one back (never below 0, never past the first scan),
    // an entry outside the scope is refused; a count opened again after the program ends holds
    // every scan.
    void countsTakesBackRefusesAndResumes()
    {
        Counted shop;
        {
            Stocktake count(shop.data);
            count.start(CountScope::ofTreePath("All Categories\\Tools"));
            const CodeHolder pliers = Counted::holder("Tools/Hand.mdb", "Pliers", 2);
            QCOMPARE(count.count(pliers, 6).line, QString("\"Combination\" counted 6 (book 5, +1)"));
            CountStep step = count.count(pliers, 1);
            QCOMPARE(step.counted, 7.0);
            QCOMPARE(step.book, 5.0);
            QVERIFY(!step.problem);
            QCOMPARE(count.count(pliers, -4).line, QString("\"Combination\" counted 3 (book 5, -2)"));
            QCOMPARE(count.count(pliers, -6).line, QString("\"Combination\" not counted (book 5)"));
            step = count.count(pliers, -1);
            QVERIFY(step.problem);
            QCOMPARE(count.countedEntries(), 0);

            count.count(Counted::holder("Tools/Hand.mdb", "Spanners", 1), 4);
            CodeIndex index(shop.data);
            Stocktake named(shop.data, &index);
            QVERIFY(named.resume());
            step = named.count(Counted::holder("Paint/Brushes.mdb", "Flat", 1), 1);
            QVERIFY(step.problem);
            QCOMPARE(step.line,
                     QString("\"Flat 20\" in Paint \\ Brushes \\ Flat is outside this count (Tools): not counted."));
        }
        Stocktake again(shop.data);
        QVERIFY(again.resume());
        QCOMPARE(again.scope().text(), QString("Tools"));
        QCOMPARE(again.countedEntries(), 1);
        QCOMPARE(again.entries().at(3).counted, 4.0);
        QCOMPARE(again.entries().at(3).particulars, QString("Open 10"));
        QCOMPARE(again.differenceValue(false), -2.5);
        QCOMPARE(again.differenceValue(true), -2.5 - 4 * 12.5);
    }

    // A count file cut short or not a count at all is put aside under a new name, said, and a new
    // count can begin.
    void damagedCountFileIsKeptAside_data()
    {
        QTest::addColumn<bool>("truncate");
        QTest::newRow("cut short") << true;
        QTest::newRow("not a database") << false;
    }
    void damagedCountFileIsKeptAside()
    {
        QFETCH(bool, truncate);
        Counted shop;
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << QString("Brush %1 ").arg(i).repeated(8);
        Counted::add(shop.paint, "Flat", many);
        {
            Stocktake count(shop.data);
            count.start(CountScope::ofTreePath("All Categories"));
            count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 1), 1);
        }
        const QString file = shop.data + "/Stocktake.cnt";
        QFile damaged(file);
        QVERIFY(damaged.size() > 4 * 4096);
        if (truncate) {
            QVERIFY(damaged.resize(damaged.size() / 2));
        } else {
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray("Pliers;7\r\n").repeated(50));
            damaged.close();
        }
        const qint64 size = QFileInfo(file).size();

        Stocktake count(shop.data);
        QVERIFY(!count.resume());
        QVERIFY(!count.isOpen());
        QVERIFY2(count.problem().startsWith("The saved count could not be read ("), qPrintable(count.problem()));
        QVERIFY(count.problem().endsWith("a new count can be started."));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(QFileInfo(count.keptAside()).size(), size);
        QCOMPARE(QFileInfo(count.keptAside()).path(), shop.data);

        count.start(CountScope::ofTreePath("All Categories\\Tools\\Hand\\Pliers"));
        QCOMPARE(count.entries().size(), 3);
        QVERIFY(Stocktake(shop.data).resume());
        // A count saved is never started over.
        QVERIFY_THROWS_EXCEPTION(KvlError, Stocktake(shop.data).start(CountScope::ofTreePath("All Categories")));
        QVERIFY(Stocktake(shop.data).resume());
    }

    // Apply writes the counted quantity of every entry whose count differs from its Quantity as it
    // is now in the file; Total moves by the difference at the current price and stays at 0 or
    // above. Entries not counted are left alone, or set to 0 when asked. The count then closes and
    // its file is kept as a dated archive.
    void applyWritesWhatDiffers_data()
    {
        QTest::addColumn<bool>("zeroUncounted");
        QTest::addColumn<QStringList>("pliers");
        QTest::addColumn<QStringList>("spanners");
        QTest::addColumn<int>("changed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QList<QStringList>>("movements");
        // Long nose: sold one since the count began (4 left, total 10), counted 7: +3 at 2.5.
        // Combination: counted as booked. Diagonal (total 2.00) and the spanners: not counted.
        const QStringList longNose{"Tools\\Hand\\Pliers", "1", "Long nose", "4", "3", "7", "7.5"};
        QTest::newRow("uncounted left alone")
            << false << QStringList{"7/17.50", "5/12.50", "5/2.00"} << QStringList{"5/12.50", "5/12.50"} << 1 << 7.5
            << QList<QStringList>{longNose};
        QTest::newRow("uncounted set to 0")
            << true << QStringList{"7/17.50", "5/12.50", "0/00.00"} << QStringList{"0/00.00", "0/00.00"} << 4
            << 7.5 - 3 * 12.5
            << QList<QStringList>{longNose,
                                  {"Tools\\Hand\\Pliers", "3", "Diagonal", "5", "-5", "0", "-12.5"},
                                  {"Tools\\Hand\\Spanners", "1", "Open 10", "5", "-5", "0", "-12.5"},
                                  {"Tools\\Hand\\Spanners", "2", "Ring 12", "5", "-5", "0", "-12.5"}};
    }
    void applyWritesWhatDiffers()
    {
        QFETCH(bool, zeroUncounted);
        QFETCH(QStringList, pliers);
        QFETCH(QStringList, spanners);
        QFETCH(int, changed);
        QFETCH(double, value);
        QFETCH(QList<QStringList>, movements);
        Counted shop;
        {
            Database db(shop.hand);
            db.exec("UPDATE Pliers SET Total = '2.00' WHERE rowid = 3"); // a total below its quantity's value
        }
        Stocktake count(shop.data);
        count.start(CountScope::ofTreePath("All Categories\\Tools\\Hand"));
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 1), 7);
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 2), 5);
        {
            Database db(shop.hand);
            db.exec("UPDATE Pliers SET Quantity = '4', Total = '10.00' WHERE rowid = 1");
        }
        const ApplyPlan plan = count.plan(zeroUncounted);
        QCOMPARE(plan.entries, changed);
        QCOMPARE(plan.value, value);
        const ApplyOutcome outcome = count.apply(zeroUncounted);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.entries, changed);
        QCOMPARE(outcome.value, plan.value);
        QCOMPARE(Counted::stock(shop.hand, "Pliers"), pliers);
        QCOMPARE(Counted::stock(shop.hand, "Spanners"), spanners);
        QCOMPARE(Counted::stock(shop.paint, "Flat"), (QStringList{"5/12.50", "5/12.50"}));
        // Each entry changed is a Stocktake movement of its difference, noted with the count's day.
        const QString note = "Count of " + QDate::currentDate().toString("dd/MM/yyyy");
        for (QStringList &m : movements)
            m = QStringList{"Stocktake"} + m + QStringList{note};
        QCOMPARE(journalRows(shop.data, "kind, path, entry, particulars, qty_before, qty_change, qty_after, value, note"),
                 movements);
        QVERIFY(!count.isOpen());
        QVERIFY(!QFileInfo::exists(count.countFile()));
        QVERIFY(QFileInfo(count.archive()).fileName().startsWith("Stocktake applied "));
        QVERIFY(!Stocktake(shop.data).resume());
    }

    // A file that refuses a change keeps every entry as it was while the other files take theirs;
    // the count stays open, and a second Apply once the file is mended writes the rest only. An
    // entry deleted since the count began, or whose category file is gone, is passed by and named.
    void aFileThatFailsIsLeftWhole()
    {
        Counted shop;
        {
            Database db(shop.paint);
            db.exec("CREATE TRIGGER refuse AFTER UPDATE ON Flat WHEN new.rowid = 2 "
                    "BEGIN SELECT RAISE(ABORT, 'the disk refused'); END");
        }
        Stocktake count(shop.data);
        makeCategoryTable(shop.data + "/Garden/Tools.mdb", "Rakes");
        Counted::add(shop.data + "/Garden/Tools.mdb", "Rakes", {"Leaf rake"});
        count.start(CountScope::ofTreePath("All Categories"));
        count.count(Counted::holder("Garden/Tools.mdb", "Rakes", 1), 2);
        QVERIFY(QFile::remove(shop.data + "/Garden/Tools.mdb"));
        for (const auto &[file, table, rowid] : {std::tuple{"Paint/Brushes.mdb", "Flat", 1},
                                                 {"Paint/Brushes.mdb", "Flat", 2},
                                                 {"Tools/Hand.mdb", "Pliers", 1},
                                                 {"Tools/Hand.mdb", "Spanners", 2}})
            count.count(Counted::holder(file, table, rowid), 9);
        {
            Database db(shop.hand);
            db.exec("DELETE FROM Spanners WHERE rowid = 2");
        }
        ApplyOutcome outcome = count.apply(false);
        QCOMPARE(outcome.failed.size(), 1);
        QVERIFY2(outcome.failed.first().startsWith("Paint/Brushes.mdb: "), qPrintable(outcome.failed.first()));
        QVERIFY(outcome.failed.first().contains("the disk refused"));
        QCOMPARE(outcome.passed, (QStringList{"\"Leaf rake\" in Garden \\ Tools \\ Rakes is no longer there.",
                                              "\"Ring 12\" in Tools \\ Hand \\ Spanners is no longer there."}));
        QCOMPARE(outcome.entries, 1);
        QCOMPARE(journalRows(shop.data, "path, entry"), (QList<QStringList>{{"Tools\\Hand\\Pliers", "1"}}));
        QCOMPARE(Counted::stock(shop.paint, "Flat"), (QStringList{"5/12.50", "5/12.50"}));
        QCOMPARE(Counted::stock(shop.hand, "Pliers"), (QStringList{"9/22.50", "5/12.50", "5/12.50"}));
        QVERIFY(count.isOpen());
        QVERIFY(QFileInfo::exists(count.countFile()));

        {
            Database db(shop.paint);
            db.exec("DROP TRIGGER refuse");
        }
        outcome = count.apply(false);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.entries, 2);
        QCOMPARE(journalRows(shop.data, "path, entry"),
                 (QList<QStringList>{{"Tools\\Hand\\Pliers", "1"}, {"Paint\\Brushes\\Flat", "1"},
                                     {"Paint\\Brushes\\Flat", "2"}}));
        QCOMPARE(Counted::stock(shop.paint, "Flat"), (QStringList{"9/22.50", "9/22.50"}));
        QCOMPARE(Counted::stock(shop.hand, "Pliers"), (QStringList{"9/22.50", "5/12.50", "5/12.50"}));
        QVERIFY(!count.isOpen());
    }

    // A journal that cannot take the count's movements leaves every file as it was, and the count
    // open to be applied once the journal is mended.
    void damagedJournalLeavesTheFiles()
    {
        Counted shop;
        Stocktake count(shop.data);
        count.start(CountScope::ofTreePath("All Categories\\Tools\\Hand"));
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 1), 7);
        QVERIFY(!damageJournal(shop.data).isEmpty());
        const ApplyOutcome outcome = count.apply(false);
        QCOMPARE(outcome.failed.size(), 1);
        QVERIFY2(outcome.failed.first().startsWith("Tools/Hand.mdb: The stock journal "),
                 qPrintable(outcome.failed.first()));
        QCOMPARE(Counted::stock(shop.hand, "Pliers"), (QStringList{"5/12.50", "5/12.50", "5/12.50"}));
        QVERIFY(count.isOpen());
    }

    // The count report lists the entries whose count differs from the book, then those not
    // counted; an entry counted as booked is left out. Shortfalls are red in the document.
    void reportListsDifferencesThenUncounted()
    {
        Counted shop;
        Stocktake count(shop.data);
        count.start(CountScope::ofTreePath("All Categories\\Tools\\Hand\\Pliers"));
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 3), 5);
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 2), 3);
        count.count(Counted::holder("Tools/Hand.mdb", "Pliers", 2), 1.5);
        const QVector<CountEntry> rows = countDifferences(count.entries());
        const QString csv = shop.app.path("count.csv");
        saveCountReportCsv(rows, csv);
        QCOMPARE(shop.app.readFile("count.csv"),
                 QByteArray("Category,Particulars,Book,Counted,Difference,Price,Value\r\n"
                            "Tools \\ Hand \\ Pliers,Combination,5,4.5,-0.5,2.5,-1.25\r\n"
                            "Tools \\ Hand \\ Pliers,Long nose,5,Not counted,,2.5,\r\n"));

        const Document document = countReportDocument("Count of Tools \\ Hand \\ Pliers", rows);
        QCOMPARE(document.table.rows(), 3);
        QVERIFY(document.table.cell(1, 1).bold);
        QCOMPARE(document.table.cell(2, 5).text, QString("-0.5"));
        QVERIFY(document.table.cell(2, 5).red && document.table.cell(2, 7).red && !document.table.cell(2, 4).red);
        QVERIFY(!document.table.cell(3, 5).red);
    }
};

QTEST_GUILESS_MAIN(TestStocktake)
#include "tst_stocktake.moc"
