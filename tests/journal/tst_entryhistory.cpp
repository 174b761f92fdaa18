#include "JournalFixture.h"
#include "journal/EntryHistory.h"
#include "journal/EntryHistoryModel.h"

#include <QTest>

using namespace kvl;
using kvl::test::Shop;

namespace {

// The history of an entry as the window shows it: "Kind|Before|Change|After" per line, newest first.
QStringList shown(Shop &shop, qint64 rowid)
{
    const EntryHistory history = readEntryHistory(shop.Adodc1, shop.app.paths(), shop.location(rowid));
    QStringList lines;
    for (const HistoryLine &line : history.lines) {
        QStringList cells;
        for (int column : {EntryHistoryModel::Kind, EntryHistoryModel::Before, EntryHistoryModel::Change,
                           EntryHistoryModel::After})
            cells << EntryHistoryModel::text(line, column);
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

class TestEntryHistory : public QObject
{
    Q_OBJECT

private slots:
    // Changes made where the journal did not see them break the running balance; each break is
    // a line of its own, and so is what the entry held before its first movement.
    void breaksInTheChainAreShown()
    {
        Shop shop;
        const qint64 nut = shop.add("Nut", "4", "48");
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        shop.stock(nut, StockOperation::Increase, 1); // another entry's movements stay out
        shop.setField(shop.bolt, "Quantity", "20");
        shop.stock(shop.bolt, StockOperation::Decrease, 2, MovementKind::Sell);
        QCOMPARE(shown(shop, shop.bolt), (QStringList{"Sell|20|-2|18", "Outside change|15|+5|20",
                                                      "Stock in|10|+5|15", "Brought forward|||10"}));

        shop.setField(shop.bolt, "Quantity", "17");
        QCOMPARE(shown(shop, shop.bolt).first(), QString("Outside change|18|-1|17"));

        // An entry the journal never saw: all it holds was brought forward.
        const qint64 washer = shop.add("Washer", "7", "0");
        QCOMPARE(shown(shop, washer), QStringList{"Brought forward|||7"});
    }

    // SQLite gives a deleted last entry's rowid to the next new entry: its history begins after
    // the deleted entry's Closing, with its own Opening.
    void reusedRowidStartsAFreshHistory()
    {
        Shop shop;
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        shop.book(shop.bolt, MovementKind::Closing, 15, -15);
        shop.rs()->deleteRow(shop.bolt);
        const qint64 again = shop.add("Screw", "3", "36");
        QCOMPARE(again, shop.bolt);
        shop.book(again, MovementKind::Opening, 0, 3);
        QCOMPARE(shown(shop, again), QStringList{"Opening|0|+3|3"});
    }

    // The movements are found under the category's name of today, after a rename.
    void followsARenamedCategory()
    {
        Shop shop;
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        shop.Adodc1.closeRecordset();
        shop.Adodc1.database().exec("ALTER TABLE Screws RENAME TO Fasteners");
        journal::followRename(shop.app.paths().dataFolder(), "Tools\\Hand\\Screws", "Tools\\Hand\\Fasteners");
        const EntryHistory history = readEntryHistory(shop.Adodc1, shop.app.paths(),
                                                      {shop.databaseFile(), "Fasteners", shop.bolt});
        QCOMPARE(history.categoryPath, QString("Tools\\Hand\\Fasteners"));
        QCOMPARE(history.lines.size(), 2); // the stock in and what was brought forward
        QCOMPARE(history.lines.first().kind, QString("Stock in"));
        QCOMPARE(history.entry->particulars, QString("Bolt"));
    }
};

QTEST_GUILESS_MAIN(TestEntryHistory)
#include "tst_entryhistory.moc"
