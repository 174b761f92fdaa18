/*
 * Tests the low-stock rules at three levels. stockState compares a quantity with the limits in Qty
 * Details. LowStockReport walks the main category folders and collects the entries outside their
 * limits, with enough to find each one again. lowStockDocument lays those rows out as a table. The
 * rows are built with plain SQL, so the report is checked against data that it did not make.
 */
#include "ShopData.h"
#include "TestApp.h"
#include "output/Document.h"
#include "search/LowStock.h"
#include "store/Database.h"

#include <QTest>

using namespace kvl;

namespace {

// An entry with its quantity and "Qty Details".
QByteArray entry(const char *particulars, const char *quantity, const char *details)
{
    // Nothing is escaped here: a quote inside a value must already be doubled, as in "O''Brien
    // saw".
    return QByteArray("('") + particulars + "', '" + quantity + "', '" + details + "')";
}

QByteArray limitsTable(const char *name, const QList<QByteArray> &entries)
{
    // Builds one table with the default columns and fills only Particulars, Quantity and Qty
    // Details; the entries are joined with commas into a single INSERT, so the list must not be
    // empty.
    QByteArray sql = QByteArray("CREATE TABLE \"") + name + "\" (" + shop::defaultColumns + ");";
    sql += QByteArray("INSERT INTO \"") + name + "\" (\"Particulars\", \"Quantity\", \"Qty Details\") VALUES ";
    for (int i = 0; i < entries.size(); ++i)
        sql += (i ? "," : "") + entries.at(i);
    return sql + ";";
}

} // namespace

class TestLowStock : public QObject
{
    Q_OBJECT

private slots:
    void stockStateAgainstTheLimits_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("state");
        const int within = int(StockState::WithinLimits);
        const int below = int(StockState::BelowMinimum);
        const int above = int(StockState::AboveMaximum);
        // Qty Details read "maximum:minimum;", and free text after the ';' ("order") is ignored.
        // Both limits are inclusive, so 2 and 10 against "10:2;" are within. A limit that is 0,
        // negative, blank or not a number counts as no limit, so "0:5;" flags only quantities
        // below 5. "10:2" without the ';', empty details, or a quantity that is not a finite
        // number leaves the entry within; "-1" is a number and falls below 2.
        QTest::newRow("inside") << "5" << "10:2;" << within;
        QTest::newRow("at the minimum") << "2" << "10:2;" << within;
        QTest::newRow("at the maximum") << "10" << "10:2;" << within;
        QTest::newRow("below") << "1" << "10:2;order" << below;
        QTest::newRow("above") << "11" << "10:2;" << above;
        QTest::newRow("fractions") << "2.5" << "10:2.75;" << below;
        QTest::newRow("blanks around") << " 1 " << " 10 : 2 ;" << below;
        QTest::newRow("no limits") << "0" << "0:0;" << within;
        QTest::newRow("no limits, much stock") << "100000" << "0:0;" << within;
        QTest::newRow("minimum only, below") << "3" << "0:5;" << below;
        QTest::newRow("minimum only, much stock") << "1000" << "0:5;" << within;
        QTest::newRow("maximum only, above") << "60" << "50:0;" << above;
        QTest::newRow("maximum only, none left") << "0" << "50:0;" << within;
        QTest::newRow("empty limits") << "0" << ":;" << within;
        QTest::newRow("limits not numbers") << "0" << "ten:two;" << within;
        QTest::newRow("minimum missing (no ;)") << "1" << "10:2" << within;
        QTest::newRow("no details") << "1" << "" << within;
        QTest::newRow("quantity not a number") << "abc" << "10:2;" << within;
        QTest::newRow("quantity empty") << "" << "10:2;" << within;
        QTest::newRow("quantity N/A") << "N/A" << "10:2;" << within;
        QTest::newRow("negative quantity") << "-1" << "10:2;" << below;
        QTest::newRow("infinite quantity") << "inf" << "10:2;" << within;
        QTest::newRow("negative limits count as none") << "5" << "-1:-10;" << within;
    }
    void stockStateAgainstTheLimits()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, details);
        QTEST(int(stockState(quantity, details)), "state");
    }

    void reportListsExactlyTheEntriesOutsideTheirLimits()
    {
        test::TestApp app;
        const QString data = app.paths().dataFolder() + QLatin1Char('/');
        // In Spanners, Low (1 < 2), High (12 > 10) and Minimum only (3 < 4) are flagged; Inside,
        // Unset ("0:0;") and Counted ("abc") are not. O'Brien saw (0 < 1) is flagged in Saws.
        QVERIFY(shop::runSql(data + "Tools/Hand.mdb",
                             limitsTable("Spanners", {entry("Inside", "5", "10:2;"), entry("Low", "1", "10:2;buy"),
                                                      entry("High", "12", "10:2;"), entry("Unset", "0", "0:0;"),
                                                      entry("Counted", "abc", "10:2;"), entry("Minimum only", "3", "0:4;")}) +
                                 limitsTable("Saws", {entry("O''Brien saw", "0", "8:1;")}) +
                                 // No "Qty Details": not a category table of the report.
                                 "CREATE TABLE Notes (Particulars TEXT, Quantity TEXT);"
                                 "INSERT INTO Notes VALUES ('Note', '0');"));
        // Crimson's 100 is above the maximum of 50. Scarlet's 20 is within, as "50:0;" sets no
        // minimum.
        QVERIFY(shop::runSql(data + "Paint/Colours.mdb",
                             limitsTable("Red", {entry("Crimson", "100", "50:0;"), entry("Scarlet", "20", "50:0;")})));
        // Price history and files that are not sub category databases are never read.
        QVERIFY(shop::runSql(data + "Prs.mdb", limitsTable("Details", {entry("History", "0", "9:9;")})));
        QVERIFY(shop::runSql(data + "Tools/Pictures/Stray.mdb", limitsTable("Kept", {entry("Stray", "0", "9:9;")})));
        app.writeFile("All Categories/Tools/junk.mdb", "not a database, just text that ends in .mdb\n");

        struct Progress : WalkProgress
        {
            int started = -1;
            QStringList done;
            void walkStarted(int count) override { started = count; }
            void databaseDone(int, int, const QString &path) override { done << path; }
        } progress;

        LowStockReport report;
        report.setProgress(&progress);
        report.findAll(app.paths().dataFolder());

        QStringList found;
        for (const LowStockRow &r : report.rows())
            found << r.categoryPath() + " | " + r.particulars + " | " + r.quantity + " | " + r.minQty + " | " +
                         r.maxQty + " | " + stockStateText(r.state);
        // Rows come ordered by main category, then database, then table name: Saws precedes
        // Spanners although it was created after it, and within a table the entries keep their
        // order. minQty and maxQty show the limits as parsed, so "0:4;" gives a minimum of 4 and a
        // maximum of 0.
        QCOMPARE(found, QStringList({"Paint \\ Colours \\ Red | Crimson | 100 | 0 | 50 | Above maximum",
                                     "Tools \\ Hand \\ Saws | O'Brien saw | 0 | 1 | 8 | Below minimum",
                                     "Tools \\ Hand \\ Spanners | Low | 1 | 2 | 10 | Below minimum",
                                     "Tools \\ Hand \\ Spanners | High | 12 | 2 | 10 | Above maximum",
                                     "Tools \\ Hand \\ Spanners | Minimum only | 3 | 4 | 0 | Below minimum"}));

        // Each row leads to its entry: the tree node and the rowid of that very entry.
        const LowStockRow &high = report.rows().at(3);
        QCOMPARE(high.nodeKey(), "TOOLSHANDSPANNERS");
        QCOMPARE(high.treePath(), "All Categories\\Tools\\Hand\\Spanners");
        Database db(data + "Tools/Hand.mdb");
        for (const LowStockRow &r : report.rows()) {
            if (r.subCategory != "Hand")
                continue;
            // Looking up each Hand row's rowid in its own table, with the table name quoted by
            // quoteName, yields the same Particulars, so the rowid points at that very entry.
            QCOMPARE(db.scalar(QString("SELECT Particulars FROM %1 WHERE rowid = ?").arg(quoteName(r.table)), {r.rowid})
                         .toString(),
                     r.particulars);
        }

        // Only junk.mdb is skipped; Notes, which lacks Qty Details, is passed over without being
        // reported.
        QCOMPARE(report.skipped().size(), 1);
        QCOMPARE(report.skipped().first().path, data + "Tools/junk.mdb");
        QVERIFY(!report.skipped().first().reason.isEmpty());
        // Three databases are counted: Hand, Colours and junk. Prs.mdb and Pictures/Stray.mdb are
        // not part of the walk.
        QCOMPARE(progress.started, 3);
        QCOMPARE(progress.done.size(), 3);

        // Asked again, the report starts afresh.
        report.clear();
        QVERIFY(report.rows().isEmpty() && report.skipped().isEmpty());
        // checkDatabase on Colours alone finds only Crimson, since Scarlet's 20 is under its
        // maximum of 50.
        report.checkDatabase(data + "Paint/Colours.mdb", "Paint");
        QCOMPARE(report.rows().size(), 1);
    }

    void missingDataFolderThrows()
    {
        test::TestApp app(false);
        LowStockReport report;
        // With the app made from false, findAll on its data folder must throw KvlError rather than
        // return an empty report.
        QVERIFY_THROWS_EXCEPTION(KvlError, report.findAll(app.paths().dataFolder()));
    }

    void documentHasAHeaderRowAndTheStatesInRed()
    {
        LowStockRow row;
        row.mainCategory = "Tools";
        row.subCategory = "Hand";
        row.table = "Spanners";
        row.particulars = "Low";
        row.quantity = "1";
        row.minQty = "2";
        row.maxQty = "10";
        const Document doc = lowStockDocument("Low Stock", {row});
        QCOMPARE(doc.heading, "Low Stock");
        // Cells are numbered from 1. The table holds a bold header row of the lowStockColumns()
        // titles, then one row per entry, so one entry gives 2 rows.
        QCOMPARE(doc.table.rows(), 2);
        QCOMPARE(doc.table.columns(), int(lowStockColumns().size()));
        for (int c = 1; c <= doc.table.columns(); ++c) {
            QCOMPARE(doc.table.cell(1, c).text, lowStockColumns().at(c - 1));
            QVERIFY(doc.table.cell(1, c).bold);
        }
        QCOMPARE(doc.table.cell(2, 1).text, "Tools \\ Hand \\ Spanners");
        QCOMPARE(doc.table.cell(2, 5).text, "1");
        QCOMPARE(doc.table.cell(2, 8).text, "Below minimum");
        // Column 8 holds the state text and is red; other columns, such as the particulars in
        // column 2, are not.
        QVERIFY(doc.table.cell(2, 8).red);
        QVERIFY(!doc.table.cell(2, 2).red);
    }
};

QTEST_GUILESS_MAIN(TestLowStock)
#include "tst_lowstock.moc"
