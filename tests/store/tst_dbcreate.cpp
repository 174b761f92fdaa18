/*
 * Tests the schema editor DBCreate against real database files made by StoreFixture. A file is
 * first created empty with StartCreating and endCreating, then changed in a sequence:
 * startEditing, pick a table with getCurrentTable or make one with createNewTable, queue column or
 * table changes, and apply them all with update. A step that fails keeps its error in
 * pendingError, and later steps such as update throw it again. The cases check that changes keep
 * the other values, and that a failure or a dropped editor applies nothing. They also cover the
 * helpers categoryColumns, capitalizeFirst, getParentPath and isDefaultField.
 */
#include "StoreFixture.h"
#include "store/CategoryLayout.h"

#include <QFileInfo>
#include <QTest>

using namespace kvl;
using kvl::test::errorOf;
using kvl::test::StoreFixture;

namespace {

// Runs one schema editor step written as {operation, arguments...}.
void run(DBCreate &dbc, const QStringList &op)
{
    // op[0] picks the DBCreate call and the rest are its arguments, so a data row such as
    // {"renameColumn", "Size", "Width [mm]"} becomes dbc.renameColumn("Size", "Width [mm]"). Rows
    // must carry as many arguments as the call reads, because op[1] and op[2] are not
    // bounds-checked.
    const QString &name = op[0];
    // An unknown operation name fails the test and names the operation, so a misspelt data row
    // cannot pass silently.
    if (name == QLatin1String("getCurrentTable"))
        dbc.getCurrentTable(op[1]);
    else if (name == QLatin1String("appendField"))
        dbc.appendField(op[1]);
    else if (name == QLatin1String("deleteColumn"))
        dbc.deleteColumn(op[1]);
    else if (name == QLatin1String("renameColumn"))
        dbc.renameColumn(op[1], op[2]);
    else if (name == QLatin1String("renameTable"))
        dbc.renameTable(op[1]);
    else if (name == QLatin1String("deleteTable"))
        dbc.deleteTable(op[1]);
    else if (name == QLatin1String("createNewTable"))
        dbc.createNewTable(op[1]);
    else
        QFAIL(qPrintable(name));
}

// A four-column table shared by several cases, with two rows below. rowsOf reports each row as its
// values joined by '|', for example "Saw|12|red|9.50".
const QStringList toolColumns{"Particulars", "Size", "Colour", "Price"};
const QList<QStringList> toolRows{{"Saw", "12", "red", "9.50"}, {"Hammer", "3", "blue", "4.00"}};

} // namespace

class TestDBCreate : public QObject
{
    Q_OBJECT

private slots:
    // A new sub-category file must be a real, empty SQLite database that only the owner can read
    // or write, and the editor must be closed once endCreating returns.
    void newSubCategoryIsAnEmptyPrivateDatabase()
    {
        StoreFixture fx;
        DBCreate dbc;
        dbc.StartCreating(fx.file());
        dbc.endCreating();

        QFile f(fx.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // "SQLite format 3" followed by a NUL fills the 16-byte header that every SQLite database
        // file starts with.
        QVERIFY(f.read(16) == QByteArray("SQLite format 3", 16)); // a real database file, not an empty one
        // None of the group or other read and write bits may be set.
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        Database db(fx.file());
        QCOMPARE(db.tables(), QStringList());
        QVERIFY(!dbc.isOpen());
    }

    // StartCreating on a path that already holds a table does not throw at once. endCreating then
    // throws DatabaseExists, and the two rows already in Saws are still there.
    void creatingOverAnExistingFileFailsAndKeepsIt()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        DBCreate dbc;
        dbc.StartCreating(path); // kept, not thrown: the next step reports it
        QVERIFY(dbc.pendingError());
        QCOMPARE(errorOf([&] { dbc.endCreating(); }), dberr::DatabaseExists);
        QCOMPARE(StoreFixture::rowsOf(path, "Saws").size(), 2);
    }

    // A failed startEditing must not create the missing file. Its FileNotFound error is thrown by
    // each later step up to update, and a new startEditing clears it.
    void failedStartIsThrownByTheNextStep()
    {
        StoreFixture fx;
        DBCreate dbc;
        dbc.startEditing(fx.file("Missing"));
        QCOMPARE(errorOf([&] { dbc.getCurrentTable("Saws"); }), dberr::FileNotFound);
        QVERIFY(!QFileInfo::exists(fx.file("Missing")));
        QCOMPARE(errorOf([&] { dbc.update(); }), dberr::FileNotFound);
        // The next sequence starts afresh.
        fx.makeTable("Saws", toolColumns);
        // fx.file() with no argument is expected to name the file that makeTable has just written.
        dbc.startEditing(fx.file());
        dbc.getCurrentTable("Saws");
        dbc.update();
    }

    void newCategoryColumns_data()
    {
        QTest::addColumn<QStringList>("userFields");
        QTest::addColumn<QStringList>("expected");
        // With no user fields the result is exactly the default field list.
        QTest::newRow("defaults only") << QStringList{} << defaultFields();
        // User fields go after the first three defaults (Particulars, Date, Brand) and before the
        // other eight. Two user fields therefore give 13 columns, with Size and Colour at
        // positions 3 and 4.
        QTest::newRow("two user fields")
            << QStringList{"Size", "Colour"}
            << QStringList{"Particulars", "Date",       "Brand",    "Size",  "Colour", "Bin",    "Quantity Measurement",
                           "Qty Details", "Price List", "Quantity", "Price", "Total",  "Picture"};
    }
    void newCategoryColumns()
    {
        QFETCH(QStringList, userFields);
        QFETCH(QStringList, expected);
        // categoryColumns is checked on its own first, then as the real column order of a table
        // built field by field.
        QCOMPARE(categoryColumns(userFields), expected);

        StoreFixture fx;
        DBCreate dbc;
        dbc.StartCreating(fx.file());
        dbc.endCreating();
        dbc.startEditing(fx.file());
        dbc.createNewTable("Hand Saws"); // a name with a blank is kept exactly
        for (const QString &c : categoryColumns(userFields))
            dbc.appendField(c);
        dbc.update();
        QCOMPARE(Database(fx.file()).columns("Hand Saws"), expected);

        // A field added later comes after the last column.
        dbc.startEditing(fx.file());
        dbc.getCurrentTable("Hand Saws");
        dbc.appendField("Grade");
        dbc.update();
        QCOMPARE(Database(fx.file()).columns("Hand Saws"), expected + QStringList{"Grade"});
    }

    void changesKeepTheOtherValues_data()
    {
        QTest::addColumn<QList<QStringList>>("ops");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        // Each row gives the operations after Saws is chosen, the name the table should end with,
        // its expected columns and its expected rows. <null> marks a value that is SQL NULL.
        QTest::newRow("rename field") << QList<QStringList>{{"renameColumn", "Size", "Width [mm]"}} << "Saws"
                                      << QStringList{"Particulars", "Width [mm]", "Colour", "Price"}
                                      << QStringList{"Saw|12|red|9.50", "Hammer|3|blue|4.00"};
        // A rename that only changes the letter case must still go through, even though the name
        // matches without regard to case.
        QTest::newRow("rename field, letter case only")
            << QList<QStringList>{{"renameColumn", "Size", "SIZE"}} << "Saws"
            << QStringList{"Particulars", "SIZE", "Colour", "Price"}
            << QStringList{"Saw|12|red|9.50", "Hammer|3|blue|4.00"};
        QTest::newRow("delete two fields")
            << QList<QStringList>{{"deleteColumn", "Size"}, {"deleteColumn", "Colour"}} << "Saws"
            << QStringList{"Particulars", "Price"} << QStringList{"Saw|9.50", "Hammer|4.00"};
        // A new column is appended last and holds NULL in the existing rows.
        QTest::newRow("add field") << QList<QStringList>{{"appendField", "Grade"}} << "Saws"
                                   << QStringList{"Particulars", "Size", "Colour", "Price", "Grade"}
                                   << QStringList{"Saw|12|red|9.50|<null>", "Hammer|3|blue|4.00|<null>"};
        // Embedded double quotes in a table name are kept exactly.
        QTest::newRow("rename table") << QList<QStringList>{{"renameTable", "Power \"Saws\""}} << "Power \"Saws\""
                                      << toolColumns << QStringList{"Saw|12|red|9.50", "Hammer|3|blue|4.00"};
        QTest::newRow("rename table, letter case only")
            << QList<QStringList>{{"renameTable", "SAWS"}} << "SAWS" << toolColumns
            << QStringList{"Saw|12|red|9.50", "Hammer|3|blue|4.00"};
    }
    void changesKeepTheOtherValues()
    {
        QFETCH(QList<QStringList>, ops);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);

        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        // A second table in the same file shows that a change to Saws leaves the other tables and
        // their rows alone.
        fx.makeTable("Drills", {"Particulars"}, {{"Bit"}});
        DBCreate dbc;
        dbc.startEditing(path);
        dbc.getCurrentTable("saws"); // found without regard to letter case
        for (const QStringList &op : ops)
            run(dbc, op);
        dbc.update();

        Database db(path);
        // After the change, the file must list Drills and the renamed or unchanged table, in this
        // order.
        QCOMPARE(db.tables(), QStringList({"Drills", table}));
        QCOMPARE(db.columns(table), columns);
        // The connection is closed before rowsOf opens the file again.
        db.close();
        QCOMPARE(StoreFixture::rowsOf(path, table), rows);
        QCOMPARE(StoreFixture::rowsOf(path, "Drills"), QStringList{"Bit"});
    }

    // Deleting a table needs no getCurrentTable first and leaves the other table and its rows in
    // place.
    void deleteTableKeepsTheOthers()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        fx.makeTable("Drills", {"Particulars"}, {{"Bit"}});
        DBCreate dbc;
        dbc.startEditing(path);
        dbc.deleteTable("Saws");
        dbc.update();
        QCOMPARE(Database(path).tables(), QStringList{"Drills"});
        QCOMPARE(StoreFixture::rowsOf(path, "Drills"), QStringList{"Bit"});
    }

    void failedChangeLeavesTheTableAsItWas_data()
    {
        QTest::addColumn<QList<QStringList>>("ops");
        // Each row fails on one operation. In most rows an earlier operation has already
        // succeeded, to show that it is not applied either.
        QTest::newRow("delete a missing field after a good one")
            << QList<QStringList>{{"deleteColumn", "Size"}, {"deleteColumn", "Nope"}};
        QTest::newRow("rename onto an existing field")
            << QList<QStringList>{{"renameColumn", "Colour", "Shade"}, {"renameColumn", "Size", "Price"}};
        // "size" clashes with the existing "Size" because field names are compared without regard
        // to letter case.
        QTest::newRow("add a field that is there")
            << QList<QStringList>{{"appendField", "Grade"}, {"appendField", "size"}};
        QTest::newRow("a missing table") << QList<QStringList>{{"deleteColumn", "Size"}, {"getCurrentTable", "Nope"}};
        // rowid is refused as a field name, since SQLite reserves it for the implicit row key.
        QTest::newRow("a reserved field name") << QList<QStringList>{{"appendField", "rowid"}};
    }
    void failedChangeLeavesTheTableAsItWas()
    {
        QFETCH(QList<QStringList>, ops);
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        DBCreate dbc;
        dbc.startEditing(path);
        dbc.getCurrentTable("Saws");
        // errorOf returns the error number a call throws, or 0 if it throws nothing. The loop
        // stops at the first failing operation.
        int error = 0;
        for (const QStringList &op : ops) {
            error = errorOf([&] { run(dbc, op); });
            if (error)
                break;
        }
        QVERIFY(error != 0);
        // The error is thrown by the failing step and also kept as pending, with the same number.
        QCOMPARE(dbc.pendingError()->number(), error);
        QCOMPARE(errorOf([&] { dbc.update(); }), error); // never applies part of the changes

        // The file is released: another connection can write at once.
        Database db(path);
        // Opening and committing a write transaction right away shows that the failed sequence
        // holds no lock on the file.
        Transaction t(db);
        t.commit();
        QCOMPARE(db.columns("Saws"), toolColumns);
        db.close();
        QCOMPARE(StoreFixture::rowsOf(path, "Saws"), QStringList({"Saw|12|red|9.50", "Hammer|3|blue|4.00"}));
    }

    // Building a new table field by field must stop at a clashing name and must never leave a
    // table with only some of its fields.
    void failedNewTableLeavesNoTable()
    {
        // A user field named like a default field: the table is never half built.
        StoreFixture fx;
        DBCreate dbc;
        dbc.StartCreating(fx.file());
        dbc.endCreating();
        dbc.startEditing(fx.file());
        dbc.createNewTable("Saws");
        int error = 0;
        // categoryColumns({"Size", "Date"}) puts the user field Date beside the default Date, so
        // appendField meets a name that is already there.
        for (const QString &c : categoryColumns({"Size", "Date"})) {
            if ((error = errorOf([&] { dbc.appendField(c); })))
                break;
        }
        // The duplicate appendField is expected to fail with error number 1.
        QCOMPARE(error, 1);
        QVERIFY(errorOf([&] { dbc.update(); }) != 0);
        // No table exists, because createNewTable and the fields appended before the failure were
        // never applied.
        QCOMPARE(Database(fx.file()).tables(), QStringList());
    }

    void openSequenceLetsTheRecordViewSave()
    {
        // The field list of a new category stays open while the grid shows another table of
        // the same file: saving an entry there must not wait for the schema editor.
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        DBCreate dbc;
        dbc.startEditing(path);
        dbc.createNewTable("Drills");
        dbc.appendField("Particulars");
        {
            Database db(path);
            RecordSet rs;
            rs.openTable(db, "Saws");
            rs.addNew({{"Particulars", "Jigsaw"}});
        }
        dbc.update();
        QCOMPARE(Database(path).tables(), QStringList({"Drills", "Saws"}));
        // The Saws table now has the two original rows plus Jigsaw.
        QCOMPARE(StoreFixture::rowsOf(path, "Saws").size(), 3);
    }

    // An editor destroyed without update applies nothing, and a second startEditing drops the
    // changes already queued.
    void droppedEditorAppliesNothing()
    {
        StoreFixture fx;
        const QString path = fx.makeTable("Saws", toolColumns, toolRows);
        {
            DBCreate dbc;
            dbc.startEditing(path);
            dbc.getCurrentTable("Saws");
            dbc.deleteColumn("Size");
            dbc.startEditing(path); // replaces the open sequence, which is dropped
            dbc.getCurrentTable("Saws");
            dbc.renameTable("Bench Saws");
            dbc.createNewTable("Drills");
            dbc.appendField("Particulars");
        }
        // Neither the deleted column, the rename, nor the new Drills table reached the file.
        QCOMPARE(Database(path).tables(), QStringList{"Saws"});
        QCOMPARE(Database(path).columns("Saws"), toolColumns);
    }

    void capitalizeFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Only the first character is upper-cased and the rest is left as it is, so "PRICE" stays
        // "PRICE". An empty name stays empty, and a non-ASCII first letter such as ä becomes Ä.
        QTest::newRow("lower") << "price"
                               << "Price";
        QTest::newRow("all capitals") << "PRICE"
                                      << "PRICE";
        QTest::newRow("one letter") << "x"
                                    << "X";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("ärmel länge") << QString::fromUtf8("Ärmel länge");
    }
    void capitalizeFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(kvl::capitalizeFirst(name), expected);
    }

    void getParentPath_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The text is cut at its last separator, and '/' and '\' both count. In "C:\app/All
        // Categories\Tools" the last one is the '\' before Tools. Text with no separator gives an
        // empty string.
        QTest::newRow("disk path") << "/app/All Categories/Tools/Hand.mdb"
                                   << "/app/All Categories/Tools";
        QTest::newRow("tree path") << "All Categories\\Tools\\Hand"
                                   << "All Categories\\Tools";
        QTest::newRow("mixed") << "C:\\app/All Categories\\Tools"
                               << "C:\\app/All Categories";
        QTest::newRow("no separator") << "Tools"
                                      << "";
    }
    void getParentPath()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(kvl::getParentPath(text), expected);
    }

    void defaultFieldsAreExact()
    {
        // Eleven defaults matches the 13 columns of the two-user-field case above less its two
        // user fields.
        QCOMPARE(defaultFields().size(), 11);
        // The check is exact, so a default name in another letter case is not a default field.
        QVERIFY(isDefaultField("Qty Details"));
        QVERIFY(!isDefaultField("qty details"));
        QVERIFY(!isDefaultField("Size"));
    }
};

// A GUI-less main is enough because no widget is created here.
QTEST_GUILESS_MAIN(TestDBCreate)
#include "tst_dbcreate.moc"
