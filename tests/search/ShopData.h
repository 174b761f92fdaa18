#pragma once

// A data folder made with plain SQL through the SQLite library, independent of the program's own
// store layer:
//
//   All Categories/Prs.mdb            price history with a "Total" and a "Bolt" (never walked)
//   Tools/Hand.mdb    Spanners: Bolt 100, O'Brien wrench 250.5      Saws: BOLT 1000, Rasp "", Hacksaw NULL
//                     Empty: no entries
//   Tools/Power.mdb   Drills: Bolt 49.5     Notes: no Total, no Particulars
//   Tools/Blank.mdb   a database without tables
//   Tools/junk.mdb, Tools/.mdb        not databases (left out and named)
//   Tools/Old.MDB, Tools/Hand.mdb.bak, Tools/Pictures/Stray.mdb   never walked
//   Paint/Colours.mdb Red: Bolt 30        Blue (lower-case field names): Bolt 20
//
// Totals: Spanners 350.5, Hand 1350.5, Tools 1400, all 1450.

#include "TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sqlite3.h>

namespace shop {

inline const char *defaultColumns = "\"Particulars\" TEXT, \"Date\" TEXT, \"Brand\" TEXT, \"Bin\" TEXT, "
                                    "\"Quantity Measurement\" TEXT, \"Qty Details\" TEXT, \"Price List\" TEXT, "
                                    "\"Quantity\" TEXT, \"Price\" TEXT, \"Total\" TEXT, \"Picture\" TEXT";

// Runs a script of SQL statements on a new or existing database file.
inline bool runSql(const QString &file, const QByteArray &script)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    char *error = nullptr;
    ok = ok && sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db, script.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (error) {
        qWarning("%s", error);
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return ok;
}

inline QByteArray table(const char *name, const QByteArray &rows = {})
{
    QByteArray sql = QByteArray("CREATE TABLE \"") + name + "\" (" + defaultColumns + ");";
    if (!rows.isEmpty())
        sql += QByteArray("INSERT INTO \"") + name +
               "\" (\"Particulars\", \"Date\", \"Brand\", \"Bin\", \"Quantity\", \"Price\", \"Total\") VALUES " + rows +
               ";";
    return sql;
}

// Fills the test application's data folder; fails the test when a file cannot be made.
inline void build(kvl::test::TestApp &app)
{
    const QString data = app.paths().dataFolder() + QLatin1Char('/');
    QVERIFY(
        runSql(data + "Prs.mdb", table("Details", "('Bolt', '01/01/2020', 'Acme', 'P1', '1', '1000000', '1000000')")));
    QVERIFY(runSql(data + "Tools/Hand.mdb",
                   table("Spanners", "('Bolt', '02/03/2021', 'Acme', 'A1', '10', '10.00', '100'),"
                                     "('O''Brien wrench', '05/06/2021', 'Irish', 'A2', '1', '250.50', '250.5')") +
                       table("Saws", "('BOLT', '02/03/2021', 'Saw Co', 'B1', '100', '10.00', '1000'),"
                                     "('Rasp', '02/03/2021', 'Saw Co', 'B2', '0', '0', ''),"
                                     "('Hacksaw', '02/03/2021', NULL, NULL, NULL, NULL, NULL)") +
                       table("Empty")));
    QVERIFY(
        runSql(data + "Tools/Power.mdb", table("Drills", "('Bolt', '07/08/2021', 'Volt', 'C1', '3', '16.50', '49.5')") +
                                             "CREATE TABLE \"Notes\" (\"Text\" TEXT);"
                                             "INSERT INTO \"Notes\" VALUES ('Bolt');"));
    QVERIFY(runSql(data + "Tools/Blank.mdb", "PRAGMA user_version = 1;"));
    app.writeFile("All Categories/Tools/junk.mdb", "this is not a database, just text that ends in .mdb\n");
    app.writeFile("All Categories/Tools/.mdb", QByteArray(4096, 'x'));
    QVERIFY(runSql(data + "Tools/Old.MDB", table("Kept", "('Bolt', '', '', '', '1', '1', '5000')")));
    QVERIFY(runSql(data + "Tools/Hand.mdb.bak", table("Kept", "('Bolt', '', '', '', '1', '1', '5000')")));
    QVERIFY(runSql(data + "Tools/Pictures/Stray.mdb", table("Kept", "('Bolt', '', '', '', '1', '1', '7777')")));
    QVERIFY(runSql(data + "Paint/Colours.mdb",
                   table("Red", "('Bolt', '09/09/2021', 'Dulux', 'D1', '2', '15.00', '30')") +
                       "CREATE TABLE \"Blue\" (particulars TEXT, date TEXT, brand TEXT, bin TEXT, quantity TEXT, "
                       "price TEXT, total TEXT);"
                       "INSERT INTO \"Blue\" VALUES ('Bolt', '09/09/2021', 'Dulux', 'D2', '1', '20.00', '20');"));
}

} // namespace shop
