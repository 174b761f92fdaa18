/*
 * Checks the main window's sort menu through a Shop fixture: which field captions it lists for an
 * opened table, how it behaves when the table has no records, how it empties at the root, and that
 * triggering an item reorders the grid's record set. Each test builds its own Shop, so no state
 * carries over between rows or tests.
 */
#include "Shop.h"
#include "Widgets.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

class TestSortMenu : public QObject
{
    Q_OBJECT

private slots:
    void menuOffersTheSortableFields()
    {
        Shop shop;
        // An empty table still fills the menu with its sortable field names.
        shop.open("TOOLSHANDEMPTY");
        QCOMPARE(shop.mw->sortMenu().captions(),
                 QStringList({"Particulars", "Date", "Brand", "Bin", "Quantity", "Price", "Total"}));
        // The first action is checked on its own, apart from the caption list.
        QCOMPARE(shop.mw->sortMenu().items().first()->text(), QString("Menu1"));
        // No entries: the menu does not pop up.
        shop.mw->onSort();
        QCOMPARE(shop.app.services().lastMessage().text, QString("No records available to perform this task"));
        QCOMPARE(shop.app.services().lastMessage().title, QString("Empty Records"));
        // The refusal shows a message but leaves the first item visible.
        QVERIFY(shop.mw->sortMenu().items().first()->isVisible());
        shop.open("TOOLS");
        shop.open("main"); // the root empties the menu
        QCOMPARE(shop.mw->sortMenu().captions(), QStringList{});
        // One item remains even though the caption list is now empty.
        QCOMPARE(shop.mw->sortMenu().items().size(), 1);
    }

    // Choosing an item sorts the grid: numbers by value, dates by year, texts without letter case.
    void choosingAnItemSorts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        // Numeric order puts 9.00 first; plain text order would give 10.00, 100.00, 9.00.
        QTest::newRow("Price") << "Price" << QStringList{"9.00", "10.00", "100.00"};
        // Text order would put 01/01/2023 before 31/12/2022; the year decides instead.
        QTest::newRow("Date") << "Date" << QStringList{"31/12/2022", "01/01/2023", "02/01/2023"};
        // A case-sensitive order would put Clamp before bolt.
        QTest::newRow("Particulars") << "Particulars" << QStringList{"bolt", "Clamp", "nut"};
        // The blank in "Shelf No" forces the quoted column name in the INSERT below.
        QTest::newRow("user field with a blank") << "Shelf No" << QStringList{"A2", "a10", "B1"};
    }
    void choosingAnItemSorts()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        Shop shop;
        shop.makeTable("Parts", {"Shelf No"});
        {
            Database db(shop.handFile());
            for (const QVariantList &r :
                 {QVariantList{"Clamp", "01/01/2023", "10.00", "a10"}, QVariantList{"bolt", "02/01/2023", "9.00", "B1"},
                  QVariantList{"nut", "31/12/2022", "100.00", "A2"}})
                db.exec(R"(INSERT INTO Parts (Particulars, Date, Price, "Shelf No") VALUES (?, ?, ?, ?))", r);
        }
        shop.app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Parts\r\n");
        // The window is created only after the config file is written.
        shop.mw = std::make_unique<MainFrm>(shop.app.context());
        shop.open("TOOLSHANDPARTS");
        QAction *item = nullptr;
        // If several actions share the text, the last one wins; none found fails at QVERIFY.
        for (QAction *a : shop.mw->sortMenu().items())
            if (a->text() == field)
                item = a;
        QVERIFY(item);
        item->trigger();
        const RecordSet *rs = shop.mw->recordView().Adodc1->recordSet();
        QStringList got;
        for (int r = 0; r < rs->recordCount(); ++r)
            got << rs->valueAt(r, rs->fieldIndex(field)).toString();
        QCOMPARE(got, expected);
        // With records present, sorting shows no message at all.
        QVERIFY(shop.app.services().messages.isEmpty());
    }
};

QTEST_MAIN(TestSortMenu)
#include "tst_sortmenu.moc"
