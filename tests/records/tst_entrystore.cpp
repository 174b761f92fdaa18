/*
 * Tests how entries of a category table are changed: which form fields count as changed, how an
 * update writes only those over values changed elsewhere, how each add, edit and delete books a
 * Quantity movement in the stock journal, and how a journal failure leaves the table, the grid and
 * the journal as they were. The Edited fixture builds a two-entry table and holds "Bolt" as the
 * entry form read it. Its helpers make a change, read stored values on a connection of their own
 * and take a snapshot of the state. Copying a picture onto a size-limited disk and updating a
 * deleted entry are checked for the errors they raise.
 */
#include "CategoryApp.h"
#include "FileSizeLimit.h"
#include "JournalRows.h"
#include "common/KvlError.h"
#include "records/EntryStore.h"
#include "store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kvl;
using kvl::test::CategoryApp;
using kvl::test::journalRows;

namespace {

// The entry "Bolt" in the open category, as the entry form read it when it opened.
struct Edited : CategoryApp
{
    // Names the database file, the table "Screws" and Bolt's rowid, set once both entries exist.
    EntryLocation location;
    // Bin and Price are left out, so the form's values for them are compared against nothing it
    // read.
    QHash<QString, QString> loaded{
        {"Particulars", "Bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}, {"Qty Details", "10:2;"}};

    Edited()
    {
        rs()->addNew({{"Particulars", "Washer"}});
        // Washer is added first, so Bolt gets rowid 2 and a later add gets rowid 3, the entry
        // numbers the expected movements use.
        rs()->addNew({{"Particulars", "Bolt"},
                      {"Brand", "Acme"},
                      {"Bin", "B1"},
                      {"Quantity", "4"},
                      {"Price", "12"},
                      {"Qty Details", "10:2;"}});
        // The record set's current entry here is Bolt, the last one added.
        location = {databaseFile(), "Screws", rs()->rowid()};
    }
    // The entry's stored values, read on a connection of their own.
    QString stored(const QString &field) const
    {
        Database db(location.databaseFile);
        // quoteName is needed because names such as "Qty Details" hold a space. With no matching
        // row, the missing first value gives an empty string.
        return db.rows(QString("SELECT %1 FROM Screws WHERE rowid = ?").arg(quoteName(field)), {location.rowid})
            .value(0)
            .value(0)
            .toString();
    }
    // Shows the entry as a search result, changeable through the record set.
    void search() { Adodc1.openQuery("SELECT rowid, * FROM Screws WHERE Particulars = ?", {"Bolt"}, "Screws"); }
    // What a change is made with: "add" (a new entry "Saw"), "edit" (the values written over
    // "Bolt") or "delete" ("Bolt", the current entry).
    void make(const QString &change, const FieldValues &values)
    {
        // Any change other than "add" or "edit" deletes the current entry. An add is given only
        // the file and the table, with no rowid.
        if (change == "add")
            appendEntry(Adodc1, {databaseFile(), "Screws"}, values);
        else if (change == "edit")
            writeEntry(Adodc1, location, values);
        else
            deleteCurrentEntry(Adodc1);
    }
    // The table as stored and as the grid shows it, and the grid's current entry.
    QStringList state()
    {
        QStringList out;
        Database db(location.databaseFile);
        // Stored rows in rowid order, then every grid row, then the current rowid, so a comparison
        // catches a difference in any of the three.
        for (const auto &row : db.rows("SELECT rowid, Particulars, Quantity FROM Screws ORDER BY rowid"))
            out << row.value(0).toString() + "|" + row.value(1).toString() + "|" + row.value(2).toString();
        for (int r = 0; r < rs()->recordCount(); ++r)
            out << "shown " + rs()->valueAt(r, rs()->fieldIndex("Particulars")).toString() + "|" +
                       rs()->valueAt(r, rs()->fieldIndex("Quantity")).toString();
        out << "current " + QString::number(rs()->rowid());
        return out;
    }
    QList<QStringList> movements() const
    {
        // Columns in this order line up with the ten strings of each expected movement.
        return journalRows(app.paths().dataFolder(), "kind, entry, qty_before, qty_change, qty_after, particulars, "
                                                     "brand, bin, price, value");
    }
};

} // namespace

class TestEntryStore : public QObject
{
    Q_OBJECT

private slots:
    void changedFields_data()
    {
        QTest::addColumn<FieldValues>("values");
        QTest::addColumn<QStringList>("changed");

        // Brand is left out here and nothing is reported, so only fields present in the new values
        // are compared.
        QTest::newRow("nothing changed") << FieldValues{{"Particulars", "Bolt"}, {"Quantity", "4"}} << QStringList{};
        QTest::newRow("one box changed") << FieldValues{{"Particulars", "Bolt"}, {"Brand", "Apex"}, {"Quantity", "4"}}
                                         << QStringList{"Brand"};
        // The comparison is case-sensitive: "BOLT" differs from "Bolt".
        QTest::newRow("letter case counts") << FieldValues{{"Particulars", "BOLT"}} << QStringList{"Particulars"};
        QTest::newRow("emptied box") << FieldValues{{"Brand", ""}} << QStringList{"Brand"};
        // Bin was never loaded, so even an empty value counts as changed.
        QTest::newRow("field the form did not read")
            << FieldValues{{"Bin", ""}, {"Quantity", "4"}} << QStringList{"Bin"};
    }
    void changedFields()
    {
        QFETCH(FieldValues, values);
        QFETCH(QStringList, changed);

        const EntryEdit edit{{{"Particulars", "Bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}}, values};
        QStringList names;
        for (const auto &field : kvl::changedFields(edit))
            names << field.first;
        QCOMPARE(names, changed);
    }

    // What changed elsewhere while the form was open (a stock operation) is kept; what the user
    // changed is written, through the record view's record set or straight into the table when
    // the view shows a search result.
    void updateKeepsOtherChanges_data()
    {
        QTest::addColumn<bool>("searchShown");
        QTest::newRow("table shown") << false;
        QTest::newRow("search result shown") << true;
    }
    void updateKeepsOtherChanges()
    {
        QFETCH(bool, searchShown);
        Edited e;
        // Acts as a stock operation made after the form read Quantity 4.
        e.rs()->update(e.location.rowid, {{"Quantity", "9"}, {"Qty Details", "10:2;stock"}});
        if (searchShown)
            e.Adodc1.openQuery("SELECT * FROM Screws WHERE Particulars = ?", {"Bolt"});

        // Quantity and Qty Details equal what the form loaded, so they are not changed and the
        // stock values stay. Only Particulars is written.
        updateEntry(
            e.Adodc1, e.location,
            {e.loaded, {{"Particulars", "Hex bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}, {"Qty Details", "10:2;"}}});
        QCOMPARE(e.stored("Particulars"), QString("Hex bolt"));
        QCOMPARE(e.stored("Quantity"), QString("9"));
        QCOMPARE(e.stored("Qty Details"), QString("10:2;stock"));
        // The grid is checked only when it shows the table.
        if (!searchShown)
            QCOMPARE(e.rs()->value("Particulars").toString(), QString("Hex bolt")); // the grid follows
    }

    // Every change of a Quantity is a movement of the entry, with what it was as it stood; a change
    // that leaves the Quantity's number alone is none.
    void quantityChangesAreJournalled_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<FieldValues>("values");
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<QStringList>("movement");

        const FieldValues saw{{"Particulars", "Saw"}, {"Brand", "Apex"}, {"Bin", "C3"}, {"Quantity", "5"}, {"Price", "2"}};
        // Opening for entry 3: 0 before, +5, 5 after, value 5 × price 2 = 10.
        const QStringList opening{"Opening", "3", "0", "5", "5", "Saw", "Apex", "C3", "2", "10"};
        QTest::newRow("add") << "add" << saw << false << opening;
        QTest::newRow("add, search shown") << "add" << saw << true << opening;
        // Missing Quantity and Price are booked as 0 with value 0; missing text fields stay empty.
        QTest::newRow("add of nothing in stock")
            << "add" << FieldValues{{"Particulars", "Saw"}} << false
            << QStringList{"Opening", "3", "0", "0", "0", "Saw", "", "", "0", "0"};
        // Bolt goes from 4 to 9: change 5, value 5 × 12 = 60.
        const QStringList edit{"Edit", "2", "4", "5", "9", "Bolt", "Acme", "B1", "12", "60"};
        QTest::newRow("edit") << "edit" << FieldValues{{"Quantity", "9"}} << false << edit;
        QTest::newRow("edit, search shown") << "edit" << FieldValues{{"Quantity", "9"}} << true << edit;
        // The movement carries "Bolt", the name as it stood before the edit.
        QTest::newRow("edit of the name too, booked as it was")
            << "edit" << FieldValues{{"Particulars", "Hex bolt"}, {"Quantity", "9"}} << false << edit;
        // "4.0" equals 4 as a number, so there is no movement even though the text differs.
        QTest::newRow("edit to the same number") << "edit" << FieldValues{{"Quantity", "4.0"}} << false << QStringList();
        QTest::newRow("edit of another field") << "edit" << FieldValues{{"Brand", "Apex"}} << false << QStringList();
        // Closing takes 4 to 0: change -4, value -4 × 12 = -48.
        const QStringList closing{"Closing", "2", "4", "-4", "0", "Bolt", "Acme", "B1", "12", "-48"};
        QTest::newRow("delete") << "delete" << FieldValues() << false << closing;
        QTest::newRow("delete, search shown") << "delete" << FieldValues() << true << closing;
    }
    void quantityChangesAreJournalled()
    {
        QFETCH(QString, change);
        QFETCH(FieldValues, values);
        QFETCH(bool, searchShown);
        QFETCH(QStringList, movement);
        Edited e;
        if (searchShown)
            e.search();
        e.make(change, values);
        // An empty expectation means the journal holds no rows at all.
        QCOMPARE(e.movements(), movement.isEmpty() ? QList<QStringList>() : QList<QStringList>{movement});
    }

    // A journal that cannot take the movement refuses the change, also where it fails only once
    // the entry is written: the table, the grid and the journal stay as they were.
    void refusedByTheJournal_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<bool>("failsLate");

        // Each change runs against a damaged journal, once with the table shown and once with a
        // search result shown.
        for (const char *change : {"add", "edit", "delete"}) {
            QTest::addRow("%s", change) << change << false << false;
            QTest::addRow("%s, search shown", change) << change << true << false;
        }
        QTest::newRow("add, journal fails after the insert") << "add" << false << true;
        QTest::newRow("add, journal fails after the insert, search shown") << "add" << true << true;
    }
    void refusedByTheJournal()
    {
        QFETCH(QString, change);
        QFETCH(bool, searchShown);
        QFETCH(bool, failsLate);
        Edited e;
        if (searchShown)
            e.search();
        const QString folder = e.app.paths().dataFolder();
        if (failsLate) {
            // The trigger aborts any UPDATE of movements, so the journal fails only after its
            // insert, once the entry is written.
            journal::ensure(journal::fileIn(folder));
            Database(journal::fileIn(folder))
                .exec("CREATE TRIGGER full BEFORE UPDATE ON movements BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        } else {
            // The case goes on only if damageJournal returns something non-empty.
            QVERIFY(!test::damageJournal(folder).isEmpty());
        }
        // Journal bytes and state are taken before the change so the refusal can be shown to leave
        // both as they were.
        const QByteArray journal = test::journalBytes(folder);
        const QStringList before = e.state();
        try {
            // The same values serve every change: add and edit write them, delete ignores them.
            e.make(change, {{"Particulars", "Saw"}, {"Quantity", "9"}});
            QFAIL("the change was made without its movement");
        } catch (const KvlError &error) {
            // If the prefix does not match, the actual description is shown.
            QVERIFY2(error.description().startsWith("The stock journal "), qPrintable(error.description()));
        }
        QCOMPARE(e.state(), before);
        QCOMPARE(test::journalBytes(folder), journal);
    }

    void pictureCopyOnAFullDiskSaysWhy()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("BIG.JPG"), target = dir.filePath("COPY.JPG");
        QFile big(source);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 200 KiB, twice the limit set below.
        big.write(QByteArray(200 * 1024, 'x'));
        big.close();
        QString why;
        {
            // The limit object lives only in this block, so the checks after it run outside it.
            const test::FileSizeLimit limit(100 * 1024);
            QVERIFY(limit.active());
            try {
                copyPicture(source, target);
            } catch (const KvlError &e) {
                why = e.description();
            }
        }
        // The message must carry the system's own text for EFBIG, and no partial copy may remain.
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
        QVERIFY(!QFileInfo::exists(target));
    }

    void updateOfDeletedEntryFails()
    {
        Edited e;
        // The row is deleted on a separate connection, so the record set still holds Bolt.
        Database(e.location.databaseFile).exec("DELETE FROM Screws WHERE Particulars = 'Bolt'");
        try {
            // Brand differs from the loaded "Acme", so there is a change to write.
            updateEntry(e.Adodc1, e.location, {e.loaded, {{"Brand", "Apex"}}});
            QFAIL("an update of a deleted entry succeeded");
        } catch (const KvlError &e) {
            QCOMPARE(e.number(), int(dberr::RecordDeleted));
        }
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
