/*
 * Checks the CSV layer of the records: the low-level reader and writer, value checks for new
 * entries, export from a record set, and import into a category table. Most tests build an
 * EntryFixture holding the category Screws and drive CsvCommands, with file-dialog answers queued
 * in services().saveFiles and openFiles and the last message box kept in lastMessage. Some call
 * exportCsv and CsvImport directly. Import adds all of a file or nothing: on any fault the table
 * keeps its record count and the stock journal gains no rows. Entry codes are kept in the
 * kvl_codes table and travel in an extra last column of the file.
 */
#include "EntryFixture.h"
#include "JournalRows.h"
#include "FileSizeLimit.h"
#include "common/KvlError.h"
#include "records/CsvCommands.h"
#include "records/CsvExchange.h"
#include "records/EntryValues.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/Database.h"
#include "store/EntryCodes.h"

#include <QBuffer>
#include <QDate>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kvl;
using namespace kvl::test;

namespace {

// The line of field names for a category with only the default fields, in the column order an
// export writes them, so files built on it match the table column for column.
const QByteArray Header = "Particulars,Date,Brand,Bin,Quantity Measurement,Qty Details,Price List,Quantity,Price,Total,"
                          "Picture\r\n";

// A second, empty category beside Screws, opened in the grid.
void openEmptyCategory(EntryFixture &f, const QString &table = QStringLiteral("Nuts"),
                       const QStringList &userFields = {})
{
    // The table is created in the current category's .mdb file with the same column set
    // categoryColumns gives any category, plus the user fields.
    DBCreate dbc;
    dbc.startEditing(f.ctx().current.categoryDbPath + QStringLiteral(".mdb"));
    dbc.createNewTable(table);
    for (const QString &c : categoryColumns(userFields))
        dbc.appendField(c);
    dbc.update();
    f.Adodc1.openRecordset(table);
    // The context's table and field names are set after opening, so commands that read them act on
    // the new table and not on Screws.
    f.ctx().current.categoryTable = table;
    f.ctx().current.fieldNames = f.rs()->fieldNames();
}

// The codes of a table's entries as "rowid:code*pack", in the order given.
QStringList codesOf(Database &db, const QString &table)
{
    QStringList codes;
    // Before any code has been added the code table may not exist; an empty list is then given
    // instead of a failing query.
    if (!db.hasTable(entryCodes::tableName()))
        return codes;
    // Ordering by rowid gives the codes in the order they were added, which the expected lists
    // rely on.
    for (const auto &row : db.rows(QStringLiteral("SELECT entry, code, pack FROM kvl_codes WHERE tbl = ? ORDER BY rowid"),
                                   {table}))
        codes << QStringLiteral("%1:%2*%3").arg(row[0].toString(), row[1].toString(), row[2].toString());
    return codes;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every field of every record as text, in record order; comparing whole lists proves a round trip
// kept each value and each column.
QList<QStringList> allRows(RecordSet *rs)
{
    QList<QStringList> rows;
    for (int r = 0; r < rs->recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < rs->fieldCount(); ++c)
            row << rs->valueAt(r, c).toString();
        rows << row;
    }
    return rows;
}

} // namespace

class TestCsvExchange : public QObject
{
    Q_OBJECT

private slots:
    void readerReadsWhatWriterWrote_data();
    void readerReadsWhatWriterWrote();
    void malformedFilesAreReported_data();
    void malformedFilesAreReported();
    void hugeLineIsRefusedEarly();
    void importNamesTheFieldOfABadValue();
    void entryValueChecks_data();
    void entryValueChecks();
    void exportThenImportGivesEqualRows();
    void exportWritesOnlyTheSearchResult();
    void blockExportWritesWhatTheRecordSetHolds();
    void storedOrderExportWritesWhatTheRecordSetHolds();
    void failedWriteSaysWhy();
    void oneEntryIsSingular();
    void badDateRefusesTheWholeFile();
    void damagedJournalRefusesTheImport();
    void unknownAndMissingColumns();
    void malformedImportAddsNothing();
    void exportWritesTheEntriesCodes();
    void codesComeBackWithTheNewEntries();
    void importCodes_data();
    void importCodes();
};

void TestCsvExchange::readerReadsWhatWriterWrote_data()
{
    // The rows cover commas and quotes that need quoting, all three kinds of line break, leading
    // and trailing blanks, empty values and non-Latin text.
    QTest::addColumn<QStringList>("record");
    QTest::newRow("plain") << QStringList{"Bolt", "12.00", "B1"};
    QTest::newRow("comma and quotes") << QStringList{"Bolt, hex", "5\" long", "\"quoted\""};
    QTest::newRow("line breaks") << QStringList{"two\r\nlines", "lf\nonly", "cr\ronly"};
    QTest::newRow("blanks") << QStringList{"  leading", "trailing ", " "};
    QTest::newRow("empty values") << QStringList{"", "", ""};
    QTest::newRow("non-Latin") << QStringList{"Болт", "螺丝 M6", "Ελληνικά, ναι"};
}

void TestCsvExchange::readerReadsWhatWriterWrote()
{
    QFETCH(QStringList, record);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    CsvWriter writer(buffer);
    // The record under test sits between two plain ones, so the reader must resume correctly after
    // it and its line count must carry past it.
    writer.writeRecord({"a", "b", "c"});
    writer.writeRecord(record);
    writer.writeRecord({"last", "x", "y"});
    buffer.seek(0);

    CsvReader reader(buffer);
    QStringList got;
    QVERIFY(reader.readRecord(got));
    QCOMPARE(got, (QStringList{"a", "b", "c"}));
    QVERIFY(reader.readRecord(got));
    QCOMPARE(got, record);
    // recordLine gives the line on which the record just read began.
    QCOMPARE(reader.recordLine(), 2);
    QVERIFY(reader.readRecord(got));
    QCOMPARE(got, (QStringList{"last", "x", "y"}));
    // The last record starts on line 3 plus the line breaks inside the record before it.
    QCOMPARE(reader.recordLine(),
             3 + record.join(QString()).count(u'\n') +
                 record.join(QString()).replace(QLatin1String("\r\n"), QLatin1String("\n")).count(u'\r'));
    // The end of the input gives false with an empty error, which tells a clean end from a
    // failure.
    QVERIFY(!reader.readRecord(got));
    QVERIFY(reader.error().isEmpty());
}

void TestCsvExchange::malformedFilesAreReported_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("unterminated quote") << QByteArray("a,b\r\n1,\"open\r\nstill open\r\n")
                                        << "The quoted value that begins on line 2 is not closed.";
    QTest::newRow("quote inside plain value")
        << QByteArray("a,b\r\n1,x\"y\r\n")
        << "Line 2: a double quote stands inside a value that does not begin with one.";
    QTest::newRow("text after closing quote")
        << QByteArray("a,b\n\n1,\"x\"y\n") << "Line 3: text follows the closing double quote of a value.";
    // Bad UTF-8 is reported for the line as a whole, with no field number.
    QTest::newRow("not UTF-8") << QByteArray("a,b\r\n1,caf\xe9\r\n") << "Line 2 is not UTF-8 text.";
    QTest::newRow("ends inside a character")
        << QByteArray("a,b\r\n1,caf\xc3") << "Line 2, field 2: The file ends inside a character.";
    QTest::newRow("zero byte") << QByteArray("a,b\r\n1,x").append('\0').append("y\r\n")
                               << "Line 2, field 2: The value holds a zero byte.";
    QTest::newRow("value too long") << QByteArray("a,b\r\n1,\"" + QByteArray(256, 'x') + "\"\r\n")
                                    << "Line 2, field 2: The value is longer than 255 characters.";
    QTest::newRow("plain value too long")
        << QByteArray("a,b\r\n" + QByteArray(255, 'x') + ",y\n1," + QByteArray(256, 'x'))
        << "Line 3, field 2: The value is longer than 255 characters.";
    // Each value is 200 characters, under the 255 limit, but the line is 201 × 350 = 70350
    // characters, so the line limit fires first.
    QTest::newRow("line too long") << QByteArray("a,b\r\n" + QByteArray(200, 'x').append(',').repeated(350))
                                   << "Line 2 is longer than 65536 characters.";
}

void TestCsvExchange::malformedFilesAreReported()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    QStringList record;
    // Records are read until the first failure; after it, further reads keep returning false.
    while (reader.readRecord(record)) {
    }
    QCOMPARE(reader.error(), error);
    QVERIFY(!reader.readRecord(record));
}

void TestCsvExchange::hugeLineIsRefusedEarly()
{
    // A file of one endless line is refused after a few blocks, not read into memory whole.
    const qint64 size = 64 << 20;
    class Endless : public QIODevice
    {
    public:
        explicit Endless(qint64 size) : m_left(size) {}
        // A sequential device has no size to look at, so the reader can only find the fault by
        // reading.
        bool isSequential() const override { return true; }
        qint64 handed = 0;

    protected:
        qint64 readData(char *data, qint64 max) override
        {
            // Each read hands out as many bytes as asked for, all "x", until size is used up;
            // handed counts them.
            const qint64 n = std::min(max, m_left);
            std::fill_n(data, n, 'x');
            m_left -= n;
            handed += n;
            return n;
        }
        qint64 writeData(const char *, qint64) override { return -1; }

    private:
        qint64 m_left;
    } in(size);
    in.open(QIODevice::ReadOnly);
    CsvReader reader(in);
    QStringList record;
    QVERIFY(!reader.readRecord(record));
    // The single unquoted value runs past 255 characters long before the line limit, so the value
    // limit is what is reported.
    QCOMPARE(reader.error(), QStringLiteral("Line 1, field 1: The value is longer than 255 characters."));
    // At most 256 KiB of the 64 MiB may have been read when the refusal comes.
    QVERIFY2(in.handed <= 256 * 1024, qPrintable(QString::number(in.handed)));
}

void TestCsvExchange::importNamesTheFieldOfABadValue()
{
    EntryFixture f;
    // The Brand value is the third column and holds 300 characters.
    f.app.writeFile(QStringLiteral("long.csv"), Header + "Bolt,01/02/2024,\"" + QByteArray(300, 'A') +
                                                    "\",B1,Number,0:0;,N/A,4,12.00,48,Not Set\r\n");
    CsvImport import(f.app.path(QStringLiteral("long.csv")), f.rs()->fieldNames());
    QVERIFY(import.open());
    QVERIFY(!import.run(f.Adodc1.database(), QStringLiteral("Screws")));
    // Import messages name the field by its column name, where the bare reader gives only a field
    // number.
    QCOMPARE(import.problem().describe(),
             QStringLiteral("Line 2, field \"Brand\": The value is longer than 255 characters."));
    f.Adodc1.refresh();
    // The other values of that line are valid, yet no record was added.
    QCOMPARE(f.rs()->recordCount(), 0);
}

void TestCsvExchange::entryValueChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    // checkNewEntryValue can rewrite the value it is given, as the empty picture, measurement, qty
    // details and price list rows show: the stored column is what the value holds after the call.
    QTest::addColumn<QString>("stored");  // the value written when accepted
    QTest::addColumn<QString>("refusal"); // empty when accepted
    QTest::newRow("particulars") << "Particulars"
                                 << "Bolt, 5\" hex"
                                 << "Bolt, 5\" hex"
                                 << "";
    // Particulars is the one field shown here that is refused when empty; empty user fields and an
    // empty brand are accepted.
    QTest::newRow("empty particulars") << "Particulars"
                                       << ""
                                       << ""
                                       << "Please provide a valid entry.";
    QTest::newRow("bracket in a user field") << "Colour"
                                             << "red (dark)"
                                             << "red (dark)"
                                             << "";
    QTest::newRow("angle bracket") << "Particulars"
                                   << "A<B"
                                   << "A<B"
                                   << "";
    QTest::newRow("empty user field") << "Colour"
                                      << ""
                                      << ""
                                      << "";
    QTest::newRow("empty brand") << "Brand"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("zero character") << "Brand" << QStringLiteral("Ac") + QChar(0) + QStringLiteral("me") << ""
                                    << "The value holds a zero character.";
    QTest::newRow("date") << "Date"
                          << "29/02/2024"
                          << "29/02/2024"
                          << "";
    // 2023 is not a leap year, so February has 28 days.
    QTest::newRow("bad date") << "Date"
                              << "29/02/2023"
                              << ""
                              << "You can't have more than 28 days in this month.";
    // An accepted price is left as typed, not written as "12.00".
    QTest::newRow("price kept as it stands") << "Price"
                                             << "12"
                                             << "12"
                                             << "";
    QTest::newRow("price with letters") << "Price"
                                        << "12 EUR"
                                        << ""
                                        << "Only digits and a full stop are allowed.";
    QTest::newRow("quantity") << "Quantity"
                              << "2.5"
                              << "2.5"
                              << "";
    QTest::newRow("empty picture") << "Picture"
                                   << ""
                                   << "Not Set"
                                   << "";
    QTest::newRow("picture outside its folder") << "Picture"
                                                << "../../Config.dll"
                                                << ""
                                                << "A picture is named by its file name alone.";
    QTest::newRow("empty measurement") << "Quantity Measurement"
                                       << ""
                                       << "Number"
                                       << "";
    QTest::newRow("other measurement") << "Quantity Measurement"
                                       << "Litres"
                                       << ""
                                       << "The measurement is Number, Numbers or Meters.";
    QTest::newRow("empty qty details") << "Qty Details"
                                       << ""
                                       << "0:0;"
                                       << "";
    // Empty maximum and minimum become 0 while the narration after ";" is kept.
    QTest::newRow("empty limits") << "Qty Details"
                                  << ":;keep (two)"
                                  << "0:0;keep (two)"
                                  << "";
    QTest::newRow("limit with a letter") << "Qty Details"
                                         << "1x:0;"
                                         << ""
                                         << "Only digits and a full stop are allowed.";
    // A value without ":" and ";" does not have the maximum, minimum and narration parts.
    QTest::newRow("no qty details") << "Qty Details"
                                    << "25"
                                    << ""
                                    << "Quantity details are maximum \":\" minimum \";\" narration.";
    QTest::newRow("price list") << "Price List"
                                << "12;12.5;"
                                << "12;12.5;"
                                << "";
    QTest::newRow("empty price list") << "Price List"
                                      << ""
                                      << "N/A"
                                      << "";
    QTest::newRow("two full stops") << "Price List"
                                    << "12;1..5;"
                                    << ""
                                    << "A price list is \"N/A\" or up to seven prices each followed by \";\".";
    // A price list holds at most seven prices, each a number with at most one full stop and each
    // followed by ";".
    QTest::newRow("eight prices") << "Price List"
                                  << "1;2;3;4;5;6;7;8;"
                                  << ""
                                  << "A price list is \"N/A\" or up to seven prices each followed by \";\".";
    // 256 characters is one over the limit.
    QTest::newRow("too long") << "Bin" << QString(256, u'x') << ""
                              << "The value is longer than 255 characters.";
}

void TestCsvExchange::entryValueChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QCOMPARE(checkNewEntryValue(field, value), refusal);
    if (refusal.isEmpty())
        QCOMPARE(value, stored);
}

void TestCsvExchange::exportThenImportGivesEqualRows()
{
    // "Colour" came after the entries, so most hold nothing there.
    EntryFixture f({"Colour"},
                   {{{"Particulars", "Bolt, hex \"M6\""}, {"Brand", "  Acme"}, {"Bin", "two\r\nlines"}},
                    {{"Particulars", "Болт 螺丝"}, {"Qty Details", "25:5;Keep two; or three"}, {"Price", "7.5"}},
                    {{"Price List", "N/A"}, {"Picture", "BOLT.JPG"}, {"Colour", "A<B"}},
                    {{"Particulars", "=cmd|' /C calc'!A0"}, {"Brand", "+Acme"}, {"Bin", "-5"}, {"Colour", "@SUM(1)"}},
                    {{"Particulars", "'=already guarded"}, {"Brand", "\tTab"}, {"Bin", "-B1"}, {"Colour", "''"}}});
    // The first two rows get a NULL Colour, so export must write NULL as an empty value.
    QSqlQuery(f.Adodc1.database().connection()).exec(QStringLiteral("UPDATE Screws SET Colour = NULL WHERE rowid < 3"));
    f.Adodc1.refresh();
    const QList<QStringList> before = allRows(f.rs());
    QCOMPARE(before.size(), 5);

    CsvCommands commands(f.ctx(), f.view, nullptr);
    const QString file = f.app.path(QStringLiteral("screws.csv"));
    // The dialog answer lacks an extension; the export adds ".csv", which gives the path held in
    // file.
    f.services().saveFiles.enqueue(f.app.path(QStringLiteral("screws"))); // ".csv" is added
    commands.onExportCsv();
    // The name suggested in the save dialog is the table name with ".csv".
    QCOMPARE(f.services().suggestedSavePaths.value(0).section(u'/', -1), QStringLiteral("Screws.csv"));
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("5 entries were written to %1.").arg(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    // The user field Colour is written where the table holds it, after Brand.
    QVERIFY(content.startsWith("Particulars,Date,Brand,Colour,Bin,"));
    // A comma and quotes force quoting with doubled quotes, leading blanks are quoted, the NULL
    // Colour is empty, and the CRLF stays inside its quoted value.
    QVERIFY(content.contains("\"Bolt, hex \"\"M6\"\"\",01/02/2024,\"  Acme\",,\"two\r\nlines\","));
    // A spreadsheet shows text where a value would start a formula; a plain number stays a number.
    QVERIFY(content.contains("'=cmd|' /C calc'!A0,01/02/2024,'+Acme,'@SUM(1),-5,"));
    // A value already starting with an apostrophe gets one more, and "-B1" is not a number, so it
    // is guarded too; import must strip exactly one apostrophe for the rows to come back equal.
    QVERIFY(content.contains("''=already guarded,01/02/2024,'\tTab,'','-B1,"));

    // The import goes into a new, empty Nuts table with the same Colour field, so the rows can be
    // compared one for one.
    openEmptyCategory(f, QStringLiteral("Nuts"), {"Colour"});
    QSignalSpy added(&commands, &CsvCommands::entriesAdded);
    f.services().openFiles.enqueue(file);
    commands.onImportCsv();
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("5 entries were added to Nuts."));
    QCOMPARE(added.size(), 1);
    // entriesAdded carries the number of entries added.
    QCOMPARE(added.first().first().toLongLong(), 5);
    f.Adodc1.refresh();
    // toString turns NULL into an empty string, so a NULL that came back as an empty value still
    // compares equal.
    QCOMPARE(allRows(f.rs()), before);
}

void TestCsvExchange::exportWritesOnlyTheSearchResult()
{
    EntryFixture f({}, {{{"Particulars", "Bolt"}, {"Brand", "Acme"}},
                        {{"Particulars", "Nut"}, {"Brand", "Other"}},
                        {{"Particulars", "Washer"}, {"Brand", "Acme"}}});
    // Only the rows with Brand Acme are found, and only Particulars and Price are shown.
    QVERIFY(f.view.enterSearch(QStringLiteral("SELECT rowid, Particulars, Price FROM Screws WHERE Brand = ?"), {"Acme"},
                               {"Particulars", "Price"}));
    CsvCommands commands(f.ctx(), f.view, nullptr);
    const QString file = f.app.path(QStringLiteral("found.csv"));
    f.services().saveFiles.enqueue(file);
    commands.onExportCsv();
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The export writes just the shown columns of the found rows; rowid, though selected, is not
    // written.
    QCOMPARE(written.readAll(), QByteArray("Particulars,Price\r\nBolt,12\r\nWasher,12\r\n"));
}

void TestCsvExchange::blockExportWritesWhatTheRecordSetHolds()
{
    // More rows than one block, sorted so the order shown is not the stored one: the file read
    // in blocks equals the file read value by value.
    QList<QMap<QString, QString>> records;
    for (int i = 0; i < 600; ++i)
        records.append({{"Particulars", QStringLiteral("Item %1").arg((i * 7919) % 600, 3, 10, QLatin1Char('0'))},
                        {"Quantity", QString::number(i)}});
    EntryFixture f({}, records);
    // Sorting by Particulars makes the order shown differ from the stored order.
    f.rs()->setSort(QStringLiteral("Particulars"));
    const QString byValue = f.app.path(QStringLiteral("by-value.csv"));
    const QString byBlock = f.app.path(QStringLiteral("by-block.csv"));
    // Without a database exportCsv reads value by value; with one it reads the rows in blocks, and
    // both files must be identical.
    QCOMPARE(exportCsv(*f.rs(), byValue), 600);
    QCOMPARE(exportCsv(*f.rs(), f.Adodc1.database(), byBlock), 600);
    QFile a(byValue), b(byBlock);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray content = b.readAll();
    QCOMPARE(content, a.readAll());
    const QList<QByteArray> lines = content.split('\n');
    QVERIFY(lines.value(1).startsWith("Item 000,"));
    QVERIFY(lines.value(600).startsWith("Item 599,"));

    // A query is written as the record set holds it.
    f.Adodc1.openQuery(QStringLiteral("SELECT rowid, Particulars FROM Screws WHERE Quantity = ?"), {"5"});
    // Quantity 5 belongs to i = 5, and (5 × 7919) mod 600 = 39595 − 39000 = 595, so the one row is
    // "Item 595"; only the selected Particulars column is written.
    QCOMPARE(exportCsv(*f.rs(), f.Adodc1.database(), byBlock), 1);
    QFile c(byBlock);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), QByteArray("Particulars\r\nItem 595\r\n"));
}

void TestCsvExchange::storedOrderExportWritesWhatTheRecordSetHolds()
{
    // Rows in stored order are read in one walk over the table: every kind of value comes out as
    // the record set's values give it.
    EntryFixture f(
        {}, {{{"Particulars", "Bolt, hex \"M6\""}, {"Brand", "Acme "}, {"Bin", "-5"}},
             {{"Particulars", QStringLiteral("\u00a0Болт 螺丝\u00a0")}, {"Brand", "=1+2"}},
             {{"Particulars", "Gone"}, {"Brand", QStringLiteral("M3 \u00c9crou, \"zinc\" 螺丝 A")}, {"Bin", "\tB1"}},
             {{"Particulars", "''@x"}, {"Brand", "\"quoted\""}, {"Bin", "two\r\nlines"}},
             {{"Particulars", "Last"}, {"Brand", "-B1"}, {"Bin", " "}}});
    // Row 5's Bin becomes NULL, which the export writes as an empty value.
    QSqlQuery(f.Adodc1.database().connection()).exec(QStringLiteral("UPDATE Screws SET Bin = NULL WHERE rowid = 5"));
    f.Adodc1.refresh();
    const QString byValue = f.app.path(QStringLiteral("by-value.csv"));
    const QString byWalk = f.app.path(QStringLiteral("by-walk.csv"));
    QCOMPARE(exportCsv(*f.rs(), byValue), 5);
    QCOMPARE(exportCsv(*f.rs(), f.Adodc1.database(), byWalk), 5);
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray content = read(byWalk);
    QCOMPARE(content, read(byValue));
    const QList<QByteArray> lines = content.split('\n');
    QCOMPARE(lines.size(), 8); // the header, a value on two lines, and the end of the last line
    QVERIFY(lines[1].startsWith("\"Bolt, hex \"\"M6\"\"\",01/02/2024,\"Acme \",-5,"));
    // The non-breaking spaces at both ends get the value quoted, and "=1+2" is guarded with an
    // apostrophe.
    QVERIFY(lines[2].startsWith(QStringLiteral("\"\u00a0Болт 螺丝\u00a0\",01/02/2024,'=1+2,B1,").toUtf8()));
    QVERIFY(
        lines[3].startsWith(QStringLiteral("Gone,01/02/2024,\"M3 \u00c9crou, \"\"zinc\"\" 螺丝 A\",'\tB1,").toUtf8()));
    // "''@x" already starts with an apostrophe and gets one more; the record's Bin carries a CRLF,
    // so it goes on to the next line.
    QVERIFY(lines[4].startsWith("'''@x,01/02/2024,\"\"\"quoted\"\"\",\"two\r"));
    QVERIFY(lines[6].startsWith("Last,01/02/2024,'-B1,,"));

    // A row deleted from the table behind the record set's back leaves an empty line in its place;
    // rows added behind its back are none of its rows.
    QSqlQuery change(f.Adodc1.database().connection());
    QVERIFY(change.exec(QStringLiteral("DELETE FROM Screws WHERE rowid = 3")));
    QVERIFY(change.exec(QStringLiteral("INSERT INTO Screws (Particulars) VALUES ('Behind')")));
    // One row is added after the others and one with rowid 0 before all of them.
    QVERIFY(change.exec(QStringLiteral("INSERT INTO Screws (rowid, Particulars) VALUES (0, 'Before')")));
    // The count stays 5: the record set's rows are the ones it held, not what the table holds now.
    QCOMPARE(exportCsv(*f.rs(), f.Adodc1.database(), byWalk), 5);
    const QList<QByteArray> after = read(byWalk).split('\n');
    QCOMPARE(after.size(), 8);
    // The deleted row gives eleven empty values, that is ten commas; the "\r" is left because the
    // text was split at "\n".
    QCOMPARE(after[3], QByteArray(",,,,,,,,,,\r"));
    QCOMPARE(after.mid(0, 3), lines.mid(0, 3));
    // Every other line is unchanged, so neither inserted row appears or moves the others.
    QCOMPARE(after.mid(4), lines.mid(4));
}

void TestCsvExchange::failedWriteSaysWhy()
{
    // The file may not grow beyond 4 KB, as on a disk that is full: the message gives the system's reason.
    QList<QMap<QString, QString>> records;
    for (int i = 0; i < 200; ++i)
        records.append({{"Particulars", QStringLiteral("Item %1").arg(i)}});
    EntryFixture f({}, records);
    const QString file = f.app.path(QStringLiteral("big.csv"));
    QString why;
    {
        // The limit holds only while limit lives in this block, so the rest of the test writes
        // freely.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.active());
        try {
            exportCsv(*f.rs(), f.Adodc1.database(), file);
        } catch (const KvlError &e) {
            why = e.description();
        }
    }
    // If exportCsv threw no KvlError, why stays empty and this check fails.
    QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
    // The partly written file is removed after the failure.
    QVERIFY(!QFile::exists(file));
}

void TestCsvExchange::oneEntryIsSingular()
{
    EntryFixture f({}, {{{"Particulars", "Bolt"}}});
    CsvCommands commands(f.ctx(), f.view, nullptr);
    const QString file = f.app.path(QStringLiteral("one.csv"));
    f.services().saveFiles.enqueue(file);
    commands.onExportCsv();
    // One entry gives the singular wording, "1 entry was", on export and on import alike.
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("1 entry was written to %1.").arg(file));
    openEmptyCategory(f);
    f.services().openFiles.enqueue(file);
    commands.onImportCsv();
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("1 entry was added to Nuts."));
}

void TestCsvExchange::badDateRefusesTheWholeFile()
{
    EntryFixture f;
    f.app.writeFile(QStringLiteral("in.csv"), Header +
                                                  "Bolt,01/02/2024,Acme,B1,Number,0:0;,N/A,4,12.00,48,Not Set\r\n"
                                                  "Nut,\"31/04/2024\",Acme,B2,Number,0:0;,N/A,1,1.00,1,Not Set\r\n"
                                                  "Washer,01/02/2024,Acme,B3,Number,0:0;,N/A,1,1.00,1,Not Set\r\n");
    CsvCommands commands(f.ctx(), f.view, nullptr);
    QSignalSpy added(&commands, &CsvCommands::entriesAdded);
    f.services().openFiles.enqueue(f.app.path(QStringLiteral("in.csv")));
    commands.onImportCsv();
    const Message &m = f.services().lastMessage();
    QCOMPARE(m.text, QStringLiteral("Nothing was imported.\r\n\r\nLine 3, field \"Date\": You can't have more than 30 "
                                    "days in this month."));
    QCOMPARE(m.icon, MsgIcon::Exclamation);
    // entriesAdded is not emitted when nothing was added.
    QCOMPARE(added.size(), 0);
    f.Adodc1.refresh();
    QCOMPARE(f.rs()->recordCount(), 0);
}

// A journal that cannot take the entries' movements refuses the import: nothing is added.
void TestCsvExchange::damagedJournalRefusesTheImport()
{
    EntryFixture f;
    f.app.writeFile(QStringLiteral("in.csv"), Header + "Bolt,01/02/2024,Acme,B1,Number,0:0;,N/A,4,12.00,48,Not Set\r\n");
    // damageJournal gives the journal's bytes after damaging it, so they can be compared after the
    // refused import.
    const QByteArray damaged = damageJournal(f.app.paths().dataFolder());
    CsvCommands commands(f.ctx(), f.view, nullptr);
    f.services().openFiles.enqueue(f.app.path(QStringLiteral("in.csv")));
    commands.onImportCsv();
    QVERIFY2(f.services().lastMessage().text.startsWith(QStringLiteral("Nothing was imported.\r\n\r\nThe stock journal ")),
             qPrintable(f.services().lastMessage().text));
    f.Adodc1.refresh();
    QCOMPARE(f.rs()->recordCount(), 0);
    // The refused import leaves the damaged journal byte for byte as it was.
    QCOMPARE(journalBytes(f.app.paths().dataFolder()), damaged);
}

void TestCsvExchange::unknownAndMissingColumns()
{
    EntryFixture f;
    // The upper-case "PARTICULARS" is matched to the Particulars field, Colour is no field of
    // Screws, and the empty line in the file adds no entry.
    f.app.writeFile(QStringLiteral("short.csv"), "PARTICULARS,Brand,Bin,Colour,Quantity,Price,Total\r\n"
                                                 "Bolt,Acme,B1,red,4,12.00,48\r\n"
                                                 "\r\n"
                                                 "Nut,Acme,B2,blue,1,1.00,1\r\n");
    CsvCommands commands(f.ctx(), f.view, nullptr);

    // Declining the question adds nothing.
    f.services().openFiles.enqueue(f.app.path(QStringLiteral("short.csv")));
    f.services().setNextAnswer(MsgAnswer::No);
    commands.onImportCsv();
    const Message question = f.services().lastMessage();
    QCOMPARE(question.text, QStringLiteral("These columns are not fields of this category and will be left out: "
                                           "\"Colour\".\r\n\r\nImport the other columns?"));
    QCOMPARE(question.buttons, MsgButtons::YesNo);
    // The question's default button is button index 1.
    QCOMPARE(question.defaultButton, 1);
    f.Adodc1.refresh();
    QCOMPARE(f.rs()->recordCount(), 0);

    // Accepting it adds both entries with the entry form's defaults for the missing fields.
    f.services().openFiles.enqueue(f.app.path(QStringLiteral("short.csv")));
    f.services().setNextAnswer(MsgAnswer::Yes);
    commands.onImportCsv();
    QVERIFY(f.services().lastMessage().text.startsWith(QStringLiteral("2 entries were added to Screws.")));
    // The message names the fields that had no column and were given default values.
    QVERIFY(f.services().lastMessage().text.contains(QStringLiteral("\"Date\", \"Quantity Measurement\"")));
    f.Adodc1.refresh();
    QCOMPARE(f.column("Particulars"), (QStringList{"Bolt", "Nut"}));
    // A missing date becomes today, written as dd/MM/yyyy.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(f.column("Date"), (QStringList{today, today}));
    QCOMPARE(f.column("Picture"), (QStringList{"Not Set", "Not Set"}));
    QCOMPARE(f.column("Price List"), (QStringList{"N/A", "N/A"}));
    QCOMPARE(f.column("Qty Details"), (QStringList{"0:0;", "0:0;"}));
    QCOMPARE(f.column("Quantity Measurement"), (QStringList{"Number", "Number"}));
    // Each entry is booked in with what it holds.
    const QString note = QStringLiteral("Imported from short.csv");
    // Each entry starts at 0 and moves up by its quantity; its value is quantity × price, 4 × 12 =
    // 48 for Bolt, and the note names the file without its folder.
    QCOMPARE(journalRows(f.app.paths().dataFolder(), QStringLiteral("kind, entry, particulars, brand, bin, qty_before, "
                                                                    "qty_change, qty_after, price, value, note")),
             (QList<QStringList>{{"Import", "1", "Bolt", "Acme", "B1", "0", "4", "4", "12", "48", note},
                                 {"Import", "2", "Nut", "Acme", "B2", "0", "1", "1", "1", "1", note}}));

    // A missing field that every entry needs refuses the file.
    f.app.writeFile(QStringLiteral("noname.csv"), "Brand,Bin,Quantity,Price,Total\r\nAcme,B1,4,12.00,48\r\n");
    f.services().openFiles.enqueue(f.app.path(QStringLiteral("noname.csv")));
    commands.onImportCsv();
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("Nothing was imported.\r\n\r\nThe file has no column for "
                                                             "\"Particulars\". Every entry needs a value there."));
    f.Adodc1.refresh();
    // The two entries of the accepted import are still all there is.
    QCOMPARE(f.rs()->recordCount(), 2);
}

void TestCsvExchange::malformedImportAddsNothing()
{
    EntryFixture f;
    const QByteArray good = "Bolt,01/02/2024,Acme,B1,Number,0:0;,N/A,4,12.00,48,Not Set\r\n";
    QByteArray content = Header;
    // 1200 good lines make the import report progress at least once before it meets the fault.
    for (int i = 0; i < 1200; ++i) // more than one progress step before the fault
        content += good;
    content += "Nut,01/02/2024,\"Acme,B1,Number\r\n";
    f.app.writeFile(QStringLiteral("bad.csv"), content);
    // One header line plus 1200 good lines puts the bad line at 1202.
    const qint64 badLine = 1202;

    CsvImport import(f.app.path(QStringLiteral("bad.csv")), f.rs()->fieldNames());
    QVERIFY(import.open());
    int reports = 0;
    // The progress callback returns true each time, so the run goes on until the fault.
    QVERIFY(!import.run(f.Adodc1.database(), QStringLiteral("Screws"), [&](qint64, qint64) { return ++reports > 0; }));
    QVERIFY(reports > 0);
    // The run failed on the fault, not because the callback stopped it.
    QVERIFY(!import.cancelled());
    QCOMPARE(import.problem().describe(),
             QStringLiteral("The quoted value that begins on line %1 is not closed.").arg(badLine));
    f.Adodc1.refresh();
    QCOMPARE(f.rs()->recordCount(), 0);
    // The 1200 good lines added no entries and no journal rows.
    QCOMPARE(journalRows(f.app.paths().dataFolder()), QList<QStringList>());

    // A wrong number of values names its line.
    f.app.writeFile(QStringLiteral("short.csv"), Header + good + "Nut,01/02/2024\r\n");
    CsvImport shortLine(f.app.path(QStringLiteral("short.csv")), f.rs()->fieldNames());
    QVERIFY(shortLine.open());
    QVERIFY(!shortLine.run(f.Adodc1.database(), QStringLiteral("Screws")));
    // The second data line has 2 values against the header's 11.
    QCOMPARE(shortLine.problem().describe(), QStringLiteral("Line 3: The line has 2 values where the line of field "
                                                            "names has 11."));
}

void TestCsvExchange::exportWritesTheEntriesCodes()
{
    EntryFixture f({}, {{{"Particulars", "Bolt"}}, {{"Particulars", "Nut"}}, {{"Particulars", "Washer"}}});
    Database &db = f.Adodc1.database();
    const QString file = f.app.path(QStringLiteral("codes.csv"));
    const QString plainFile = f.app.path(QStringLiteral("plain.csv"));
    QCOMPARE(exportCsv(*f.rs(), plainFile), 3);
    const QByteArray plain = readAll(plainFile);

    // Codes of another table of the file leave the export as it was.
    entryCodes::add(db, QStringLiteral("Nuts"), 1, QStringLiteral("ELSEWHERE"), 1);
    QCOMPARE(exportCsv(*f.rs(), db, file), 3);
    QCOMPARE(readAll(file), plain);

    entryCodes::add(db, QStringLiteral("Screws"), 3, QStringLiteral("4006381333931"), 1);
    entryCodes::add(db, QStringLiteral("Screws"), 1, QStringLiteral("BOX-6"), 6);
    entryCodes::add(db, QStringLiteral("Screws"), 3, QStringLiteral("BOX-12"), 12);
    // Pack 1 is left out for a plain code but written for "A*B", so the last "*" of a value always
    // marks the pack.
    entryCodes::add(db, QStringLiteral("Screws"), 1, QStringLiteral("A*B"), 1); // a "*" of its own
    QCOMPARE(exportCsv(*f.rs(), db, file), 3);
    // The codes column comes after all fields; within an entry the codes keep the order they were
    // added, joined by "; ", and an entry without codes gets an empty value.
    const QList<QByteArray> added{",Codes", ",BOX-6*6; A*B*1", ",", ",4006381333931; BOX-12*12"};
    QByteArray expected;
    const QList<QByteArray> lines = plain.split('\n');
    for (qsizetype i = 0; i < added.size(); ++i)
        expected += lines[i].chopped(1) + added[i] + "\r\n";
    QCOMPARE(readAll(file), expected);
}

void TestCsvExchange::codesComeBackWithTheNewEntries()
{
    // A field of the same name comes first; the entries' codes follow it.
    EntryFixture f({"Codes"}, {{{"Particulars", "Bolt"}, {"Codes", "red"}}, {{"Particulars", "Nut"}},
                               {{"Particulars", "Washer"}, {"Codes", "X-1"}}});
    const QList<QStringList> rows = allRows(f.rs());
    Database &db = f.Adodc1.database();
    entryCodes::add(db, QStringLiteral("Screws"), 1, QStringLiteral("4006381333931"), 1);
    entryCodes::add(db, QStringLiteral("Screws"), 1, QStringLiteral("BOX-6"), 6);
    // "-5" is guarded on export and must be read back as "-5".
    entryCodes::add(db, QStringLiteral("Screws"), 3, QStringLiteral("-5"), 1); // looks like a formula
    CsvCommands commands(f.ctx(), f.view, nullptr);
    const QString file = f.app.path(QStringLiteral("screws.csv"));
    f.services().saveFiles.enqueue(file);
    commands.onExportCsv();

    // The codes move: the old entries give them up, and the new table holds an entry already.
    entryCodes::removeTable(db, QStringLiteral("Screws"));
    openEmptyCategory(f, QStringLiteral("Nuts"), {"Codes"});
    // Nuts already holds entry 1, so the imported Bolt, Nut and Washer become entries 2, 3 and 4.
    f.rs()->addNew({{"Particulars", "Old"}});
    QStringList asked;
    int lookUps = 0;
    // The holder function is made once per import, and the lookup it gives is asked once for each
    // code; an empty answer means nobody holds it.
    commands.setCodeHolderOf([&] {
        ++lookUps;
        return [&](const QString &code) {
            asked << code;
            return QString();
        };
    });
    f.services().openFiles.enqueue(file);
    commands.onImportCsv();
    QCOMPARE(f.services().lastMessage().text, QStringLiteral("3 entries were added to Nuts."));
    QCOMPARE(codesOf(db, QStringLiteral("Nuts")), (QStringList{"2:4006381333931*1", "2:BOX-6*6", "4:-5*1"}));
    // The lookup is asked the codes as read back, "-5" without its guard.
    QCOMPARE(asked, (QStringList{"4006381333931", "BOX-6", "-5"}));
    QCOMPARE(lookUps, 1);
    f.Adodc1.refresh();
    // Past the old entry, the imported rows equal the exported ones, the user field Codes
    // included.
    QCOMPARE(allRows(f.rs()).mid(1), rows);
}

void TestCsvExchange::importCodes_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QString>("problem");
    // given lists the codes expected as "entry:code*pack" once the import has run.
    QTest::addColumn<QStringList>("given");

    // Blanks around codes and packs are trimmed, and the empty item between ";;" and the one after
    // the trailing ";" are skipped.
    QTest::newRow("blanks and packs") << QByteArray(" BOX-6 * 6 ;; 4006381333931 ;") << QString()
                                      << QStringList{"2:GOOD-1*1", "3:BOX-6*6", "3:4006381333931*1"};
    QTest::newRow("none") << QByteArray("") << QString() << QStringList{"2:GOOD-1*1"};
    QTest::newRow("check digit") << QByteArray("4006381333932")
                                 << "The check digit of the EAN-13 code 4006381333932 is wrong: it should be 1, not 2."
                                 << QStringList();
    // OK-1 could be given, yet HELD-1 on the same line refuses the whole file.
    QTest::newRow("held") << QByteArray("OK-1;HELD-1") << "The code HELD-1 is held by \"Bolt\" in Tools \\ Hand \\ Screws."
                          << QStringList();
    QTest::newRow("twice in the file") << QByteArray("GOOD-1") << "The code GOOD-1 is given on line 2 already."
                                       << QStringList();
    // A repeat within one line names that same line.
    QTest::newRow("twice on a line") << QByteArray("X-1;X-1*2") << "The code X-1 is given on line 3 already."
                                     << QStringList();
    // A pack must be a whole number from 1 to 100000; these rows try below, not a number, and just
    // above.
    QTest::newRow("pack 0") << QByteArray("BOX*0")
                            << "The pack of the code BOX must be a whole number from 1 to 100000, not \"0\"."
                            << QStringList();
    QTest::newRow("pack x") << QByteArray("BOX*x")
                            << "The pack of the code BOX must be a whole number from 1 to 100000, not \"x\"."
                            << QStringList();
    QTest::newRow("pack too big") << QByteArray("BOX*100001")
                                  << "The pack of the code BOX must be a whole number from 1 to 100000, not \"100001\"."
                                  << QStringList();
    QTest::newRow("blank inside") << QByteArray("BO X")
                                  << "The code holds a blank: a code is made of letters, digits and the signs of "
                                     "plain ASCII, without blanks."
                                  << QStringList();
}

void TestCsvExchange::importCodes()
{
    QFETCH(QByteArray, codes);
    QFETCH(QString, problem);
    QFETCH(QStringList, given);
    EntryFixture f({}, {{{"Particulars", "Bolt"}}});
    Database &db = f.Adodc1.database();
    entryCodes::add(db, QStringLiteral("Screws"), 1, QStringLiteral("HELD-1"), 1);
    // The values start with the comma after Particulars and end with the comma before the codes
    // column.
    const QByteArray values = ",01/02/2024,,,Number,0:0;,N/A,0,12,0,Not Set,";
    f.app.writeFile(QStringLiteral("in.csv"), QByteArray(Header).replace("Picture", "Picture,cODES") + "Nut" + values +
                                                  "GOOD-1\r\nWasher" + values + '"' + codes + "\"\r\n");
    CsvImport import(f.app.path(QStringLiteral("in.csv")), f.rs()->fieldNames());
    import.setCodeHolderOf([&](const QString &code) {
        // A code counts as held when any row of kvl_codes has it.
        const QVariant entry = db.scalar(QStringLiteral("SELECT entry FROM kvl_codes WHERE code = ?"), {code});
        return entry.isNull() ? QString()
                              : QStringLiteral("The code %1 is held by \"Bolt\" in Tools \\ Hand \\ Screws.").arg(code);
    });
    QVERIFY(import.open());
    // The codes column is not reported as unknown.
    QVERIFY(import.unknownColumns().isEmpty());
    // run succeeds exactly when the row expects no problem.
    QCOMPARE(import.run(db, QStringLiteral("Screws")), problem.isEmpty());
    if (!problem.isEmpty()) {
        QCOMPARE(import.problem().describe(), QStringLiteral("Line 3, field \"cODES\": ") + problem);
        // After a refusal only the code that was there before remains, and Nut's GOOD-1 is not
        // added either.
        given = QStringList{"1:HELD-1*1"};
    } else {
        // After success the earlier code of entry 1 comes first, since codesOf lists codes in the
        // order they were added.
        given.prepend(QStringLiteral("1:HELD-1*1"));
    }
    QCOMPARE(codesOf(db, QStringLiteral("Screws")), given);
    f.Adodc1.refresh();
    // Bolt, Nut and Washer on success; Bolt alone after a refusal.
    QCOMPARE(f.rs()->recordCount(), problem.isEmpty() ? 3 : 1);

    // Without a way to find who holds a code, codes are refused.
    if (!codes.isEmpty() && problem.isEmpty()) {
        CsvImport blind(f.app.path(QStringLiteral("in.csv")), f.rs()->fieldNames());
        QVERIFY(blind.open());
        QVERIFY(!blind.run(db, QStringLiteral("Screws")));
        QCOMPARE(blind.problem().describe(), QStringLiteral("Line 2, field \"cODES\": The codes cannot be checked "
                                                            "against the other categories here."));
    }
}

// A full application object is made, not the GUI-less one of the brand list test, since the
// fixture opens record views.
QTEST_MAIN(TestCsvExchange)
#include "tst_csvexchange.moc"
