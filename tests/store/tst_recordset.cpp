/*
 * Exercises RecordSet, RecordSetModel, Database and DataControl against small tables that a fresh
 * StoreFixture builds in each test. The usual order is makeTable, then a Database on the returned
 * path, then openTable or openQuery on a RecordSet, then moves, edits or sorts checked through
 * value, valueAt and rowid. Where a RecordSetModel is used, it is built on the set before the set
 * is opened, so the model follows every change through the set's signals, and
 * QAbstractItemModelTester checks the model's consistency along the way. The shared columns and
 * threeRows data make numeric, case-blind and date orders each differ from the stored order.
 */
#include "StoreFixture.h"
#include "store/DataControl.h"
#include "store/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

using namespace kvl;
using kvl::test::errorOf;
using kvl::test::StoreFixture;

namespace {

// Quantity, Total and Date hold text, so their order as numbers or dates differs from text order:
// Quantity "10", "9", "100" sorts as 10, 100, 9 as text but 9, 10, 100 by value.
const QStringList columns{"Particulars", "Date", "Quantity", "Total"};
// Stored order is bolt, Nut, axe, so rowids 1 to 3 follow it; Total gives a leading number (12.5),
// a plain number (7) and no number at all ("abc").
const QList<QStringList> threeRows{
    {"bolt", "15/12/2023", "10", "12.5 pcs"},
    {"Nut", "02/01/2024", "9", "7"},
    {"axe", "30/06/2022", "100", "abc"},
};

// Reads one field by position r, from 0 to recordCount() - 1, through valueAt, so the list follows
// whatever order the set currently shows, sorted or stored; the field name is resolved with
// fieldIndex on every row.
QStringList column(const RecordSet &rs, const QString &field)
{
    QStringList values;
    for (int r = 0; r < rs.recordCount(); ++r)
        values << rs.valueAt(r, rs.fieldIndex(field)).toString();
    return values;
}

// A table "Hand" of rows "item 0", "item 1" … with their numbers as Quantity.
QString numberedTable(const StoreFixture &fx, int rows)
{
    // makeTable creates an empty two-column table and returns its file path; the rows go in below.
    const QString path = fx.makeTable("Hand", {"Particulars", "Quantity"});
    Database db(path);
    // All inserts share one transaction that commits at the end; a Transaction dropped without
    // commit takes its changes back, as changeRefusedBeforeItIsShown shows.
    Transaction t(db);
    for (int i = 0; i < rows; ++i)
        db.exec("INSERT INTO \"Hand\" VALUES (?, ?)", {QString("item %1").arg(i), QString::number(i)});
    t.commit();
    return path;
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows that the slot of
// the same name fetches with QFETCH.
class TestRecordSet : public QObject
{
    Q_OBJECT

private slots:
    // Positions are 1-based, with PosBOF and PosEOF for the two places outside the records; the
    // set opens on position 1.
    void navigationOverThreeRows()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        RecordSet rs;
        rs.openTable(db, "Hand");
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.fieldNames(), columns);
        QCOMPARE(rs.absolutePosition(), 1);
        QVERIFY(!rs.isBOF() && !rs.isEOF());
        QCOMPARE(rs.value("particulars").toString(), QString("bolt")); // field names ignore letter case

        rs.moveNext();
        rs.moveNext();
        QCOMPARE(rs.value("Particulars").toString(), QString("axe"));
        QCOMPARE(rs.absolutePosition(), 3);
        // The third moveNext goes past "axe" at position 3: EOF is set, BOF is not, and the
        // position becomes PosEOF.
        rs.moveNext();
        QVERIFY(rs.isEOF() && !rs.isBOF());
        QCOMPARE(rs.absolutePosition(), RecordSet::PosEOF);
        // With no current record, reading a field or moving further forward throws
        // NoCurrentRecord; errorOf returns the number of the error thrown.
        QCOMPARE(errorOf([&] { rs.value("Date"); }), dberr::NoCurrentRecord);
        QCOMPARE(errorOf([&] { rs.moveNext(); }), dberr::NoCurrentRecord);

        // From EOF one step back lands on the last record again, not on BOF.
        rs.movePrevious();
        QCOMPARE(rs.value("Particulars").toString(), QString("axe"));
        rs.moveFirst();
        // movePrevious from the first record steps onto BOF, and one more step back throws.
        rs.movePrevious();
        QVERIFY(rs.isBOF() && !rs.isEOF());
        QCOMPARE(rs.absolutePosition(), RecordSet::PosBOF);
        QCOMPARE(errorOf([&] { rs.movePrevious(); }), dberr::NoCurrentRecord);
        rs.moveLast();
        QCOMPARE(rs.value("Quantity").toString(), QString("100"));
        // An unknown field name is reported as KvlError::ItemNotFound, not as one of the dberr
        // numbers.
        QCOMPARE(errorOf([&] { rs.value("Nope"); }), int(KvlError::ItemNotFound));
    }

    // With no rows, BOF and EOF are both set at once, yet the field names still come from the
    // table's columns; moveFirst and moveLast have nothing to land on and throw.
    void emptyTableIsBothBOFAndEOF()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns));
        RecordSet rs;
        rs.openTable(db, "Hand");
        QCOMPARE(rs.recordCount(), 0);
        QVERIFY(rs.isBOF() && rs.isEOF());
        QCOMPARE(rs.fieldNames(), columns);
        QCOMPARE(errorOf([&] { rs.moveFirst(); }), dberr::NoCurrentRecord);
        QCOMPARE(errorOf([&] { rs.moveLast(); }), dberr::NoCurrentRecord);
    }

    // update, deleteRow and addNew take rowids, so a change reaches its record whatever the
    // current position is.
    void editsGoToTheRowidNotThePosition()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Hand", columns, threeRows);
        Database db(path);
        RecordSet rs;
        rs.openTable(db, "Hand");
        // Current is now "Nut", so the update below goes to Nut's rowid and its new values show at
        // once.
        rs.moveNext();
        rs.update(rs.rowid(), {{"Quantity", "11"}, {"Total", "It's \"[x]\""}});
        QCOMPARE(rs.value("Quantity").toString(), QString("11"));
        QCOMPARE(rs.value("Total").toString(), QString("It's \"[x]\""));

        // addNew returns the new rowid and appends the record as position 4; fields not given read
        // back as NULL.
        const qint64 added = rs.addNew({{"Particulars", "Saw"}, {"Quantity", "4"}});
        QCOMPARE(rs.recordCount(), 4);
        QCOMPARE(rs.absolutePosition(), 4); // the new record is current
        QCOMPARE(rs.rowid(), added);
        QVERIFY(rs.value("Date").isNull());

        rs.moveLast();
        rs.movePrevious(); // "axe"
        const qint64 axe = rs.rowid();
        rs.moveFirst();
        // Deleting a record other than the current one leaves the current record where it was.
        rs.deleteRow(axe);
        QCOMPARE(rs.value("Particulars").toString(), QString("bolt")); // still current
        rs.moveNext();
        rs.deleteCurrent(); // "Nut": the record after it becomes current
        QCOMPARE(rs.value("Particulars").toString(), QString("Saw"));
        rs.deleteCurrent(); // the last one: the one before it becomes current
        QCOMPARE(rs.value("Particulars").toString(), QString("bolt"));
        // A rowid that has already been deleted is refused with RecordDeleted rather than ignored.
        QCOMPARE(errorOf([&] { rs.deleteRow(axe); }), dberr::RecordDeleted);
        // The file is read again on a separate path once the set's connection is closed: only bolt
        // is left, with its values unchanged.
        db.close();
        QCOMPARE(StoreFixture::rowsOf(path, "Hand"), QStringList{"bolt|15/12/2023|10|12.5 pcs"});
    }


    // A change is part of the caller's transaction: what the caller does before the record set
    // shows it may fail, and then the rows, the current record and the values shown stay as they
    // were (the caller's transaction takes the table back).
    void changeRefusedBeforeItIsShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("add") << "add";
        QTest::newRow("update") << "update";
        QTest::newRow("delete") << "delete";
    }
    // The BeforeShown callback gets the rowid before the change is shown and throws KvlError(1),
    // so each change fails with error 1 from inside the caller's transaction.
    void changeRefusedBeforeItIsShown()
    {
        QFETCH(QString, change);
        StoreFixture fx;
        const QString path = fx.makeTable("Hand", columns, threeRows);
        Database db(path);
        RecordSet rs;
        rs.openTable(db, "Hand");
        rs.moveNext(); // "Nut"
        const qint64 nut = rs.rowid();
        // These spies prove that a refused change emits none of the set's row signals.
        QSignalSpy inserted(&rs, &RecordSet::rowInserted), removed(&rs, &RecordSet::rowRemoved),
            changed(&rs, &RecordSet::rowChanged);
        qint64 told = -1;
        const RecordSet::BeforeShown refuse = [&](qint64 rowid) {
            told = rowid;
            throw KvlError(1, "refused");
        };
        {
            // The caller's Transaction leaves scope without commit, so the write is undone; that
            // is why the file still holds three rows at the end.
            Transaction caller(db);
            if (change == "add")
                QCOMPARE(errorOf([&] { rs.addNew({{"Particulars", "Saw"}}, refuse); }), 1);
            else if (change == "update")
                QCOMPARE(errorOf([&] { rs.update(nut, {{"Quantity", "1"}}, refuse); }), 1);
            else
                QCOMPARE(errorOf([&] { rs.deleteCurrent(refuse); }), 1);
        }
        QVERIFY(told > 0);
        // For add, told holds the rowid of the record just written, which is not Nut's; for update
        // and delete it is Nut's own rowid.
        QCOMPARE(told == nut, change != "add"); // told the new record's rowid, or the changed one's
        QCOMPARE(inserted.size() + removed.size() + changed.size(), 0);
        QCOMPARE(rs.recordCount(), 3);
        // After the refusal the current record is still Nut, and Quantity still reads 10, 9, 100
        // in stored order.
        QCOMPARE(rs.rowid(), nut);
        QCOMPARE(column(rs, "Quantity"), QStringList({"10", "9", "100"}));
        QCOMPARE(StoreFixture::rowsOf(path, "Hand").size(), 3);
    }
    void longValuesAreRefused()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Hand", columns, threeRows);
        Database db(path);
        RecordSet rs;
        rs.openTable(db, "Hand");
        // 255 characters is the largest value accepted, and the limit counts characters: é takes
        // two bytes in UTF-8 yet counts once.
        const QString max(255, QChar(0x00E9)); // 255 letters, non-ASCII: counted as letters, not bytes
        rs.update(rs.rowid(), {{"Particulars", max}});
        QCOMPARE(rs.value("Particulars").toString(), max);
        // One character over, 256, fails with ValueTooLong, and the stored 255-character value
        // stays.
        QCOMPARE(errorOf([&] { rs.update(rs.rowid(), {{"Particulars", max + "x"}}); }), int(KvlError::ValueTooLong));
        QCOMPARE(errorOf([&] {
                     // addNew checks every value it is given, so the long Total refuses the whole
                     // record, even though Particulars is fine.
                     rs.addNew({{"Particulars", "ok"}, {"Total", QString(256, 'x')}});
                 }),
                 int(KvlError::ValueTooLong));
        // The refused addNew added nothing and left the current record unchanged.
        QCOMPARE(rs.recordCount(), 3);
        QCOMPARE(rs.value("Particulars").toString(), max);

        // A value that is only looked for has no limit: it simply matches nothing.
        const QVariantList longer{QString(300, 'x')};
        const QString find = "SELECT rowid, * FROM \"Hand\" WHERE \"Particulars\" = ?";
        // rows, scalar and openQuery each take the 300-character parameter: no rows, NULL and a
        // count of 0.
        QVERIFY(db.rows(find, longer).isEmpty());
        QVERIFY(db.scalar(find, longer).isNull());
        RecordSet found;
        found.openQuery(db, find, longer);
        QCOMPARE(found.recordCount(), 0);
    }

    // Each row names a field and the order a person expects. Total puts 7 before 12.5 by its
    // leading numbers and "abc" last; the dates compare year first, so "02/01/2024" (2024) comes
    // after "15/12/2023", where text order would put it first.
    void sortAsAPersonReads_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbers by value") << "Quantity" << QStringList{"9", "10", "100"};
        QTest::newRow("leading number, then text") << "Total" << QStringList{"7", "12.5 pcs", "abc"};
        QTest::newRow("letter case ignored") << "Particulars" << QStringList{"axe", "bolt", "Nut"};
        QTest::newRow("dates by year, month, day") << "Date" << QStringList{"30/06/2022", "15/12/2023", "02/01/2024"};
    }
    void sortAsAPersonReads()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        RecordSet rs;
        rs.openTable(db, "Hand");
        // The set is moved to the last record first, to show that setSort puts the current record
        // back on position 1.
        rs.moveLast();
        rs.setSort(field);
        QCOMPARE(column(rs, field), expected);
        QCOMPARE(rs.absolutePosition(), 1);
        // An empty sort key brings back stored order: bolt, Nut, axe.
        rs.setSort({});
        QCOMPARE(column(rs, "Particulars"), QStringList({"bolt", "Nut", "axe"}));
    }

    void badSortKeyFailsAndKeepsTheOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("error");
        QTest::newRow("no such field") << "Colour" << int(KvlError::ItemNotFound);
    }
    // A failed setSort keeps the previous key and order: sort() still returns "Particulars" and
    // the rows stay a, b.
    void badSortKeyFailsAndKeepsTheOrder()
    {
        QFETCH(QString, field);
        QFETCH(int, error);
        StoreFixture fx;
        // The second field has a blank in its name, so a bad key is refused here even where field
        // names contain blanks.
        Database db(fx.makeTable("Hand", {"Particulars", "Qty Details"}, {{"b", "1"}, {"a", "2"}}));
        RecordSet rs;
        rs.openTable(db, "Hand");
        rs.setSort("Particulars");
        QCOMPARE(errorOf([&] { rs.setSort(field); }), error);
        QCOMPARE(column(rs, "Particulars"), QStringList({"a", "b"}));
        QCOMPARE(rs.sort(), QString("Particulars"));
    }

    void sortByAFieldWithABlankAndInAQuery()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", {"Particulars", "Qty Details", "Price"},
                                 {{"b", "10:1;x", "10.00"}, {"a", "9:1;y", "9.00"}, {"c", "2:1;z", "100.00"}}));
        RecordSet rs;
        rs.openTable(db, "Hand");
        rs.setSort("Qty Details");
        // Digit runs compare by value inside text: 2 < 9 < 10 gives "2:1;z", "9:1;y", "10:1;x",
        // where plain text would put "10:1;x" first.
        QCOMPARE(column(rs, "Qty Details"), QStringList({"2:1;z", "9:1;y", "10:1;x"})); // text, digit runs by value
        // The fourth argument names the table the query reads; dropping "c" leaves b and a, and
        // Price then sorts 9.00 before 10.00 by value, not as text.
        rs.openQuery(db, R"(SELECT rowid, "Price" FROM "Hand" WHERE "Particulars" <> ?)", {"c"}, "Hand");
        rs.setSort("Price");
        QCOMPARE(column(rs, "Price"), QStringList({"9.00", "10.00"}));
    }

    // The values as the engine stores them, NULLs among them, read for the sort of a table and of a
    // query without rowids alike.
    void sortStoredValues_data()
    {
        // Traced through the rows: NULL and "" both read as empty strings. In texts they come
        // first and É sorts among the e's, with 9 before 10. In numbers and dates they come after
        // every value that reads as a number or date but before other text. Leading blanks, a
        // no-break space included, are skipped, giving 3, 7, 12 and 31/12/2023 before 01/02/2024.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("stored"); // "NULL" is stored as NULL
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("texts, accented and empty") << "Particulars"
                                                   << QStringList{"\u00c9crou 10", "NULL", "ecrou 9", "", "\u00d6l", "bolt"}
                                                   << QStringList{"", "", "bolt", "ecrou 9", "\u00c9crou 10", "\u00d6l"};
        QTest::newRow("numbers, then texts") << "Quantity" << QStringList{" 12", "NULL", "\u00a07", "x", "3 pcs"}
                                             << QStringList{"3 pcs", "\u00a07", " 12", "", "x"};
        QTest::newRow("dates, then texts") << "Date" << QStringList{" 01/02/2024", "NULL", "31/12/2023", "bad"}
                                           << QStringList{"31/12/2023", " 01/02/2024", "", "bad"};
    }
    void sortStoredValues()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        StoreFixture fx;
        QList<QStringList> rows;
        for (const QString &value : stored)
            rows.append({value});
        Database db(fx.makeTable("Hand", {field}, rows));
        // makeTable stored the text "NULL"; this turns that one row into a real NULL, and exec
        // returns the number of rows changed, 1. quoteName quotes the field for SQL.
        QCOMPARE(db.exec(QString("UPDATE \"Hand\" SET %1 = NULL WHERE %1 = 'NULL'").arg(quoteName(field))), 1);
        RecordSet table, query;
        table.openTable(db, "Hand");
        // The query selects no rowid, so the same sort must work from the values the query returns
        // alone.
        query.openQuery(db, "SELECT * FROM \"Hand\"");
        for (RecordSet *rs : {&table, &query}) {
            rs->setSort(field);
            QCOMPARE(column(*rs, field), expected);
        }
    }

    void queryWithRowidsChangesItsTable()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        RecordSet rs;
        // The table is named here in lower case; tableName() below gives the stored spelling
        // "Hand". Only axe has Quantity 100, so the set holds rowid 3.
        rs.openQuery(db, R"(SELECT rowid, "Particulars" FROM "Hand" WHERE "Quantity" = ?)", {"100"}, "hand");
        QVERIFY(rs.isUpdatable() && rs.isQuery());
        QCOMPARE(rs.tableName(), QString("Hand"));
        rs.update(rs.rowid(), {{"Particulars", "hatchet"}});
        QCOMPARE(rs.value("Particulars").toString(), QString("hatchet"));
        // The update went to the table itself through the query's rowid, as this separate read
        // shows.
        QCOMPARE(db.scalar("SELECT Particulars FROM Hand WHERE rowid = 3").toString(), QString("hatchet"));
        // A query set can change and delete rows, but adding to it is refused with NotUpdatable.
        QCOMPARE(errorOf([&] { rs.addNew({{"Particulars", "x"}}); }), dberr::NotUpdatable);
        // Deleting the only record empties the set and takes the table from 3 rows to 2.
        rs.deleteCurrent();
        QCOMPARE(rs.recordCount(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Hand").toInt(), 2);
    }

    void namesAndValuesReachTheDatabaseUnchanged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Each row puts characters that need quoting or could be read as SQL or as format markers
        // into the table name, a field name and a value.
        QTest::newRow("blanks") << "Hand Tools"
                                << "Qty Details"
                                << "two words";
        QTest::newRow("quotes") << "Bob's \"best\""
                                << "It's \"x\""
                                << "O'Neil \"Jr\"";
        QTest::newRow("square brackets") << "[Hand] ]Tools["
                                         << "Size [mm]"
                                         << "[10]";
        QTest::newRow("non-ASCII letters") << QString::fromUtf8("Werkzeug Größe") << QString::fromUtf8("Ünits ñ")
                                           << QString::fromUtf8("Çà et là 日本");
        QTest::newRow("percent signs") << "100% %1 Tools"
                                       << "%2 Size"
                                       << "50% %1";
        QTest::newRow("SQL text") << "x; DROP TABLE y"
                                  << "a) --"
                                  << "'); DELETE FROM x; --";
    }
    void namesAndValuesReachTheDatabaseUnchanged()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        StoreFixture fx;
        const QString path = fx.makeTable(table, {"Particulars", field}, {{"a", value}});
        Database db(path);
        QCOMPARE(db.tables(), QStringList{table});
        QCOMPARE(db.columns(table), QStringList({"Particulars", field}));
        // The two-argument arg fills %1 and %2 in one pass, so a "%2" inside the quoted field name
        // is not replaced a second time.
        QCOMPARE(db.scalar(QString("SELECT %1 FROM %2").arg(quoteName(field), quoteName(table))).toString(), value);
        RecordSet rs;
        rs.openTable(db, table);
        // The doubled value is written, then requery reads it back from the database rather than
        // from the set's copy.
        rs.update(rs.rowid(), {{field, value + value}});
        rs.requery();
        QCOMPARE(rs.value(field).toString(), value + value);
        QCOMPARE(rs.fieldNames(), QStringList({"Particulars", field}));
    }

    // SUM reads each text value's leading number; the table name in square brackets and the
    // Expr1000 alias are accepted as written.
    void sumAddsTheLeadingNumbersOfText()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Hand", columns, threeRows);
        fx.makeTable("Empty", columns);
        Database db(path);
        // "12.5 pcs" counts 12.5, "7" counts 7, "abc" counts nothing.
        QCOMPARE(db.scalar("SELECT SUM(Total) AS Expr1000 FROM [Hand]").toDouble(), 19.5);
        // A SUM over no rows is NULL, not 0.
        QVERIFY(db.scalar("SELECT SUM(Total) AS Expr1000 FROM [Empty]").isNull());
    }

    // The engine's own tables (names beginning with sqlite) are left out; "counter" before "Saws"
    // shows the list is sorted without regard to letter case, though Saws was created first.
    void tablesHideTheEnginesOwn()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", {"Particulars"}, {{"a"}});
        Database db(path);
        db.exec("CREATE TABLE counter (id INTEGER PRIMARY KEY AUTOINCREMENT, x TEXT)"); // adds sqlite_sequence
        db.exec("INSERT INTO counter (x) VALUES (?)", {"a"});
        db.exec("ANALYZE"); // adds sqlite_stat1
        QVERIFY(db.scalar("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'sqlite%'").toInt() >= 2);
        QCOMPARE(db.tables(), QStringList({"counter", "Saws"}));
        // A table name given in any letter case is turned into its stored spelling.
        QCOMPARE(db.tableName("SAWS"), QString("Saws"));
    }

    // A double-quoted name that matches no column fails with error 1; SQLite's fallback of reading
    // such a name as a string literal would otherwise make the count quietly 0.
    void misspeltNameFailsInsteadOfBecomingText()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        QCOMPARE(errorOf([&] { db.scalar("SELECT count(*) FROM \"Hand\" WHERE \"Brnad\" = 'x'"); }), 1);
    }

    // 1000 rows are more than one block, so valueAt(999) reads beyond the first block read.
    void rowsAreReadInBlocks()
    {
        StoreFixture fx;
        const QString path = numberedTable(fx, 1000);
        Database db(path);
        RecordSet rs;
        rs.openTable(db, "Hand");
        QCOMPARE(rs.recordCount(), 1000);
        QCOMPARE(rs.valueAt(999, 1).toString(), QString("999"));
        QCOMPARE(rs.valueAt(0, 0).toString(), QString("item 0"));
        // The update changes only row 500; row 501 still reads as before.
        rs.update(rs.rowidAt(500), {{"Quantity", "x"}});
        QCOMPARE(rs.valueAt(500, 1).toString(), QString("x"));
        QCOMPARE(rs.valueAt(501, 1).toString(), QString("501"));
        // Sorting by Particulars compares the digit runs by value: "item 2" is at position 2,
        // where text order would put "item 10" there.
        rs.setSort("Particulars");
        QCOMPARE(rs.valueAt(1, 0).toString(), QString("item 1"));
        QCOMPARE(rs.valueAt(2, 0).toString(), QString("item 2"));
    }

    // Opened for an entry anywhere in it, a table reads every rowid at once: positions at the end are
    // known without another read, and another connection's rows added since then are not there.
    void tableOpenedWithEveryRowid()
    {
        StoreFixture fx;
        const QString path = numberedTable(fx, 6000);
        Database db(path);
        RecordSet rs;
        // KeysAtOpen::All reads every rowid while the table opens, instead of in blocks.
        rs.openTable(db, "Hand", RecordSet::KeysAtOpen::All);
        QCOMPARE(rs.recordCount(), 6000);
        Database other(path);
        // A row added by another connection after the open gets rowid 6001, which the set does not
        // know: rowOf(6001) is -1 and the count stays 6000.
        other.exec("INSERT INTO Hand (Particulars) VALUES ('late')");
        // rowOf maps a rowid to a 0-based position: rowid 5999 holds item 5998 at position 5998.
        QCOMPARE(rs.rowOf(5999), 5998);
        QCOMPARE(rs.rowOf(6001), -1);
        QCOMPARE(rs.recordCount(), 6000);
        QCOMPARE(rs.valueAt(5999, 0).toString(), QString("item 5999"));
        QCOMPARE(rs.valueAt(0, 0).toString(), QString("item 0"));
    }

    // Read at once, the rowids of a table whose entries were deleted here and there come in their
    // order, each once: positions and rowids agree, and a deleted rowid has no row.
    void everyRowidReadAcrossGaps()
    {
        StoreFixture fx;
        const QString path = numberedTable(fx, 6000);
        Database db(path);
        // Removes every rowid divisible by 7 and the whole run 3000 to 3500, leaving gaps of both
        // kinds.
        db.exec("DELETE FROM Hand WHERE rowid % 7 = 0 OR rowid BETWEEN 3000 AND 3500");
        const QVector<qint64> stored = db.integers("SELECT rowid FROM Hand ORDER BY rowid");
        RecordSet rs;
        rs.openTable(db, "Hand", RecordSet::KeysAtOpen::All);
        QCOMPARE(rs.recordCount(), int(stored.size()));
        for (int r = 0; r < stored.size(); ++r)
            QCOMPARE(rs.rowidAt(r), stored[r]);
        QCOMPARE(rs.rowOf(3501), int(stored.indexOf(3501)));
        // Rowid 3500 lies in the deleted run and 7 is a multiple of 7, so neither has a position;
        // 3501 does.
        QCOMPARE(rs.rowOf(3500), -1);
        QCOMPARE(rs.rowOf(7), -1);
        // Rowid 6000 is not a multiple of 7, so it survives and holds item 5999.
        QCOMPARE(rs.valueAt(rs.rowOf(6000), 0).toString(), QString("item 5999"));
        // rowidsAfter returns the rowids above 5990 in order; 5991 survives, so the expected list
        // starts there.
        QCOMPARE(db.rowidsAfter("Hand", 5990), stored.mid(stored.indexOf(5991)));
        QVERIFY(db.rowidsAfter("Hand", 6000).isEmpty());
    }

    // A large table in stored order shows its first rows before it is counted: the count is taken
    // on a thread of its own, and the grid's model adds the other rows when it arrives. A move beyond
    // the rows known counts it at once, and the model has the row before it is told of the move.
    void largeTableIsCountedAfterItsFirstRowsShow()
    {
        StoreFixture fx;
        const QString path = numberedTable(fx, 6000);
        Database db(path);
        RecordSet rs;
        RecordSetModel model(&rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rs.openTable(db, "Hand");
        // Only the first rows are known right after opening: more than none and fewer than all
        // 6000.
        const int first = model.rowCount();
        QVERIFY2(first > 0 && first < 6000, qPrintable(QString::number(first)));
        QCOMPARE(model.index(first - 1, 0).data().toString(), QString("item %1").arg(first - 1));
        QCOMPARE(rs.absolutePosition(), 1);
        QVERIFY(!rs.isEmpty() && !rs.isBOF() && !rs.isEOF());
        rs.moveTo(first - 1);
        // countSoFar still equals the rows first shown, so moving to the last of them did not
        // start a full count.
        QCOMPARE(rs.countSoFar(), first); // nothing above needed the count

        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // QTRY_COMPARE lets the event loop run until the thread's count arrives; the remaining
        // rows then come as one rowsInserted from first to 5999, without a reset, and the current
        // position stays.
        QTRY_COMPARE(model.rowCount(), 6000);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), first);
        QCOMPARE(inserted.at(0).at(2).toInt(), 5999);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.index(5999, 0).data().toString(), QString("item 5999"));
        QCOMPARE(rs.absolutePosition(), first);

        // Reopening brings the model back to just the first rows, so the move below has to count
        // at once.
        rs.openTable(db, "Hand");
        QCOMPARE(model.rowCount(), first);
        int rowsWhenTold = -1;
        // The handler records rowCount when the model announces the new current row, to check that
        // the rows were inserted before that signal.
        connect(&model, &RecordSetModel::currentRowChanged, &model, [&] { rowsWhenTold = model.rowCount(); });
        rs.moveLast();
        QCOMPARE(rs.absolutePosition(), 6000);
        QCOMPARE(rowsWhenTold, 6000);
        QCOMPARE(model.index(5999, 0).data().toString(), QString("item 5999"));

        // The thread's count; where it cannot read, the table is counted on the set's own connection.
        const QString absolute = QFileInfo(path).absoluteFilePath();
        // countOnItsOwn returns the row count, or -1 for a missing table or a missing file, and it
        // does not create the missing file.
        QCOMPARE(Database::countOnItsOwn(absolute, "Hand"), 6000);
        QCOMPARE(Database::countOnItsOwn(absolute, "Saws"), -1);
        QCOMPARE(Database::countOnItsOwn(absolute + ".gone", "Hand"), -1);
        QVERIFY(!QFileInfo::exists(absolute + ".gone"));
    }

    // A large table in stored order opens with its first rowids; its count and the rest arrive from
    // the event loop. Positions asked for before then, edits, and rows another connection adds or
    // removes meanwhile all stay exact: no row shows twice or out of place.
    void largeTableOpensBeforeItsRowidsHaveArrived_data()
    {
        QTest::addColumn<QString>("step"); // what happens before the rest of the rowids arrive
        QTest::addColumn<int>("count");    // the rows there are afterwards
        QTest::newRow("nothing") << "" << 6000;
        QTest::newRow("last row asked for") << "last" << 6000;
        QTest::newRow("row looked up by rowid") << "rowid" << 6000;
        QTest::newRow("entry added") << "add" << 6001;
        QTest::newRow("entry deleted") << "delete" << 5999;
        QTest::newRow("rows added by another connection") << "other add" << 6002;
        QTest::newRow("rows removed by another connection") << "other delete" << 5990;
    }
    // Each step runs while the remaining rowids are still on their way; afterwards the count, the
    // model's rows and the positions must all agree.
    void largeTableOpensBeforeItsRowidsHaveArrived()
    {
        QFETCH(QString, step);
        QFETCH(int, count);
        StoreFixture fx;
        const QString path = numberedTable(fx, 6000);
        Database db(path);
        RecordSet rs;
        RecordSetModel model(&rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reloads(&rs, &RecordSet::reloaded);
        // recordCount is already exact before the remaining rowids have arrived.
        rs.openTable(db, "Hand");
        QCOMPARE(rs.recordCount(), 6000);
        QCOMPARE(rs.valueAt(0, 0).toString(), QString("item 0"));
        // Reloads from the open itself are dropped, so only those caused by the step are counted.
        reloads.clear();

        if (step == "last") {
            QCOMPARE(rs.valueAt(5999, 0).toString(), QString("item 5999"));
            rs.moveLast();
            QCOMPARE(rs.absolutePosition(), 6000);
        } else if (step == "rowid") {
            QCOMPARE(rs.rowOf(5000), 4999);
        } else if (step == "add") {
            rs.addNew({{"Particulars", "new"}});
            QCOMPARE(rs.absolutePosition(), 6001);
        } else if (step == "delete") {
            // Rowid 3000 is item 2999, so after the delete position 2999 holds item 3000.
            rs.deleteRow(3000);
        } else if (step.startsWith("other")) {
            Database other(path);
            if (step == "other add")
                other.exec("INSERT INTO \"Hand\" (\"Particulars\") VALUES ('late 1'), ('late 2')");
            else
                other.exec("DELETE FROM \"Hand\" WHERE rowid > 5990");
        }
        QTRY_COMPARE(rs.recordCount(), count);
        QTRY_COMPARE(model.rowCount(), count);
        // Only changes made on another connection produce a reloaded signal, once; the set's own
        // edits do not.
        const bool told = step.startsWith("other");
        QTRY_COMPARE(reloads.count(), told ? 1 : 0);

        QStringList shown;
        QSet<QString> seen;
        // Every position shows a distinct record, and rowOf(rowidAt(r)) returns r for each.
        for (int r = 0; r < count; ++r) {
            const QString particulars = model.index(r, 0).data().toString();
            QVERIFY2(!seen.contains(particulars), qPrintable(particulars));
            seen.insert(particulars);
            QCOMPARE(rs.rowOf(rs.rowidAt(r)), r);
        }
        QCOMPARE(model.index(0, 0).data().toString(), QString("item 0"));
        if (step == "add")
            QCOMPARE(model.index(6000, 0).data().toString(), QString("new"));
        if (step == "delete")
            QCOMPARE(model.index(2999, 0).data().toString(), QString("item 3000"));
        if (step == "other add")
            QCOMPARE(model.index(6001, 0).data().toString(), QString("late 2"));
    }

    // A walk gives every record in the order shown with the values the set gives, whichever way
    // it was opened; a record another connection deleted meanwhile reads as empty values, while a
    // query read whole gives what it holds.
    void walkReadsEveryRecordAsShown_data()
    {
        // held marks a query opened without a table name, whose values are read whole rather than
        // by rowid.
        QTest::addColumn<QString>("sql"); // empty: the table
        QTest::addColumn<QString>("sort");
        QTest::addColumn<bool>("held");
        QTest::newRow("stored order") << QString() << QString() << false;
        QTest::newRow("sorted") << QString() << "Particulars" << false;
        QTest::newRow("search result") << R"(SELECT rowid, * FROM "Hand" WHERE Quantity <> ? ORDER BY Quantity DESC)"
                                       << QString() << false;
        QTest::newRow("search result in stored order") << R"(SELECT rowid, * FROM "Hand" WHERE Quantity <> ?)"
                                                       << QString() << false;
        QTest::newRow("sorted search result") << R"(SELECT rowid, * FROM "Hand" WHERE Quantity <> ?)"
                                              << "Quantity" << false;
        QTest::newRow("query read whole") << R"(SELECT Particulars, Quantity FROM "Hand" WHERE Quantity <> ?)"
                                          << "Particulars" << true;
    }
    void walkReadsEveryRecordAsShown()
    {
        QFETCH(QString, sql);
        QFETCH(QString, sort);
        QFETCH(bool, held);
        StoreFixture fx;
        const QString path = numberedTable(fx, 700); // blocks of rows, and more than one of them
        Database db(path);
        RecordSet rs;
        if (sql.isEmpty())
            rs.openTable(db, "Hand");
        else
            rs.openQuery(db, sql, {"9"}, held ? QString() : QStringLiteral("Hand"));
        // An empty sort key keeps the stored or query order.
        rs.setSort(sort);
        QList<QStringList> expected;
        // The expected values are read through valueAt before anything is deleted.
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c)
                values << rs.valueAt(r, c).toString();
            expected << values;
        }
        // Another connection deletes the sixth record shown; a set that reads by rowid then walks
        // it as empty strings, while a held query keeps its values.
        Database(path).exec(R"(DELETE FROM "Hand" WHERE Particulars = ?)", {expected.at(5).first()});
        if (!held)
            expected[5] = QStringList(rs.fieldCount(), QString());

        QList<QStringList> walked;
        bool unknownColumnEmpty = true;
        QVERIFY(rs.walk([&](const WalkedRecord &record) {
            QStringList values;
            for (int c = 0; c < rs.fieldCount(); ++c)
                values << record.string(c);
            // Asking a walked record for column -1 gives empty text rather than failing.
            unknownColumnEmpty = unknownColumnEmpty && record.text(-1).isEmpty();
            walked << values;
            return true;
        }));
        QCOMPARE(walked, expected);
        QVERIFY(unknownColumnEmpty);

        int seen = 0;
        // The callback returns false once seen reaches 3, which stops the walk, and walk then
        // returns false.
        QVERIFY(!rs.walk([&](const WalkedRecord &) { return ++seen < 3; }));
        QCOMPARE(seen, 3);
    }

    void queriesAreReadOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("withRowids");
        // The parameter "9" leaves out Nut; the trailing space in one statement and the semicolon
        // in the other are both accepted.
        QTest::newRow("with rowids") << "SELECT rowid, * FROM [Hand] WHERE Quantity <> ? " << columns << true;
        QTest::newRow("without rowids") << "SELECT [Particulars],[Total] FROM [Hand] WHERE Quantity <> ?;"
                                        << QStringList{"Particulars", "Total"} << false;
    }
    void queriesAreReadOnly()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, fields);
        QFETCH(bool, withRowids);
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        RecordSet rs;
        rs.openQuery(db, sql, {"9"});
        QCOMPARE(rs.fieldNames(), fields);
        QCOMPARE(column(rs, "Particulars"), QStringList({"bolt", "axe"}));
        // Only a query that selects rowid gives positive rowids; without one, rowidAt gives no
        // rowid.
        QCOMPARE(rs.rowidAt(1) > 0, withRowids);
        rs.setSort("Particulars");
        QCOMPARE(column(rs, "Particulars"), QStringList({"axe", "bolt"}));
        // Opened without a table name, a query is read-only even when it selects rowid.
        QVERIFY(!rs.isUpdatable());
        QCOMPARE(errorOf([&] { rs.addNew({{"Particulars", "x"}}); }), dberr::NotUpdatable);
        QCOMPARE(errorOf([&] { rs.deleteCurrent(); }), dberr::NotUpdatable);
    }

    void modelFollowsTheRecordSet()
    {
        StoreFixture fx;
        Database db(fx.makeTable("Hand", columns, threeRows));
        RecordSet rs;
        RecordSetModel model(&rs);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rs.openTable(db, "Hand");
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QString("Quantity"));
        QCOMPARE(model.index(1, 0).data().toString(), QString("Nut"));
        // The grid's cells are not editable; changes come only through the record set.
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

        QSignalSpy current(&model, &RecordSetModel::currentRowChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        rs.moveLast();
        // Model rows are 0-based, so the last of three records is row 2 while absolutePosition is
        // 3.
        QCOMPARE(current.takeLast().at(0).toInt(), 2);

        // The added record appears as row 3, and RowIdRole gives its rowid.
        const qint64 id = rs.addNew({{"Particulars", "Saw"}});
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.rowOf(id), 3);
        QCOMPARE(model.index(3, 0).data(RecordSetModel::RowIdRole).toLongLong(), id);
        QCOMPARE(current.takeLast().at(0).toInt(), 3);

        // Updating one record emits exactly one dataChanged, for its row only.
        rs.update(rs.rowidAt(1), {{"Quantity", "8"}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.index(1, 2).data().toString(), QString("8"));

        // Deleting row 0 removes just that row, so Nut moves up to row 0 without a reset.
        rs.deleteRow(rs.rowidAt(0));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0, 0).data().toString(), QString("Nut"));
        QCOMPARE(resets.size(), 0); // single changes never reset the grid

        // A new sort reorders every row, which the model shows with one reset.
        rs.setSort("Particulars");
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QString("axe"));
        rs.close();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 0);
    }

    void dataControlReleasesTheFile()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Hand", columns, threeRows);
        DataControl dc;
        RecordSetModel model(dc.recordSet());
        // openDBase takes the path without its last four characters, and no connection is opened
        // yet.
        dc.openDBase(fx.file().chopped(4));
        QVERIFY(!dc.isConnected()); // nothing is opened yet
        dc.openRecordset("Hand");
        QCOMPARE(model.rowCount(), 3);
        dc.openQuery("SELECT rowid, * FROM [Hand] WHERE Particulars = ?", {"Nut"});
        QCOMPARE(model.rowCount(), 1);
        dc.close();
        QVERIFY(!dc.isConnected());
        QCOMPARE(model.rowCount(), 0);
        // After close no Qt SQL connection remains registered, so the file can be renamed and no
        // -journal file is left next to it.
        QVERIFY(QSqlDatabase::connectionNames().isEmpty()); // the connection is gone, not only idle
        QVERIFY(QFile::rename(path, fx.file("Renamed")));
        QVERIFY(!QFileInfo::exists(path + "-journal"));

        // A database file that is not there is reported and never created.
        QCOMPARE(errorOf([&] { dc.openRecordset("Hand"); }), dberr::FileNotFound);
        QVERIFY(!QFileInfo::exists(path));
        // Pointing the control at the renamed file works again, opening lazily at openRecordset.
        dc.openDBase(fx.file("Renamed").chopped(4));
        dc.openRecordset("Hand");
        QCOMPARE(dc.recordSet()->recordCount(), 3);
        // A table that is not there fails with error 1.
        QCOMPARE(errorOf([&] { dc.openRecordset("Nope"); }), 1);
    }

    void fileThatIsNoDatabaseFails()
    {
        StoreFixture fx;
        QFile f(fx.file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
        f.close();
        // The Database constructor throws on the 2048 bytes of 'x', and errorOf catches the error
        // number.
        QCOMPARE(errorOf([&] { Database db(fx.file()); }), 26); // SQLITE_NOTADB
    }
};

// Runs the tests without a GUI; the event loop that QTRY_COMPARE drives is the one that delivers
// the counts made on another thread.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
