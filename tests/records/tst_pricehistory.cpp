/*
 * Qt tests for the priceHistory functions against a database file in a temporary directory. They
 * cover creating the file, adding rows, listing rows by key and new price, carrying rows to an
 * edited key, deleting by price, and reaching the table through an attached schema name. Each test
 * slot begins with ensureDatabase on a file that init has removed.
 */
#include "records/PriceHistory.h"
#include "store/Database.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

class TestPriceHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString path() const { return dir.filePath("Prs.mdb"); }

private slots:
    // QTest runs init before every test slot, so removing the file gives each test a fresh
    // database.
    void init() { QFile::remove(path()); }

    void createdWhenMissingAndKeptWhenThere()
    {
        priceHistory::ensureDatabase(path());
        {
            Database db(path());
            QCOMPARE(db.columns("Details"), priceHistory::fieldNames());
            priceHistory::add(db, {"Bolt", "01/02/2024", "03/04/2024", "Acme", "B1", "12", "13", "5"});
        }
        // Calling ensureDatabase on an existing file must keep its rows: the count of 1 shows the
        // earlier add survived.
        priceHistory::ensureDatabase(path()); // a second start keeps the records
        Database db(path());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Details").toInt(), 1);
    }

    void listDeleteAndCarry()
    {
        priceHistory::ensureDatabase(path());
        Database db(path());
        // The name holds an apostrophe and brackets, and every later lookup must still match it
        // exactly.
        const PriceHistoryKey entry{"O'Brien's [big] bolt", "01/02/2024", "Acme", "B1", "12"};
        for (const char *stock : {"5", "2", "7"})
            priceHistory::add(db, {entry.Particulars, entry.ODate, "03/04/2024", entry.Brand, entry.Bin, "12", "13", stock});
        priceHistory::add(db, {entry.Particulars, entry.ODate, "03/04/2024", entry.Brand, entry.Bin, "12", "14", "1"});
        priceHistory::add(db, {"Other", entry.ODate, "03/04/2024", entry.Brand, entry.Bin, "12", "13", "9"});

        // Only the three "13" rows of this key are returned, in insertion order 5, 2, 7; the "14"
        // row and the "Other" row are left out.
        const auto thirteen = priceHistory::list(db, entry, "13");
        QCOMPARE(thirteen.size(), 3);
        QCOMPARE(thirteen.at(0).Stock, QString("5"));
        QCOMPARE(thirteen.at(2).Stock, QString("7"));
        QVERIFY(priceHistory::list(db, entry, "15").isEmpty());

        // The price text must match exactly: "12.00" is not the stored "12".
        PriceHistoryKey typedPrice = entry;
        typedPrice.OPrice = "12.00";
        PriceHistoryKey renamed = entry;
        renamed.Particulars = "Bolt M8";
        QCOMPARE(priceHistory::carryEdited(db, typedPrice, renamed), 0);
        // With the exact key all four rows of the entry move to the new name, three at "13" and
        // one at "14", while "Other" stays as it was.
        QCOMPARE(priceHistory::carryEdited(db, entry, renamed), 4);
        QCOMPARE(priceHistory::list(db, renamed, "13").size(), 3);

        // Three "13" rows are deleted, leaving the "14" row and "Other", so two rows remain.
        QCOMPARE(priceHistory::deletePrice(db, renamed, "13"), 3);
        QCOMPARE(priceHistory::list(db, renamed, "14").size(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Details").toInt(), 2);
    }

    void attachedUnderAnotherName()
    {
        priceHistory::ensureDatabase(path());
        Database cat(dir.filePath("Cat.mdb"), Database::OpenMode::Create);
        // Passing the schema name "prs" to add and list points them at the attached file rather
        // than at Cat's own tables.
        cat.exec("ATTACH DATABASE ? AS prs", {path()});
        priceHistory::add(cat, {"A", "01/01/2024", "02/01/2024", "B", "C", "1", "2", "3"}, "prs");
        QCOMPARE(priceHistory::list(cat, {"A", "01/01/2024", "B", "C", "1"}, "2", "prs").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPriceHistory)
#include "tst_pricehistory.moc"
