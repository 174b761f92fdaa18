/*
 * Checks the main window's label menu items, which open the Labels window modally with different
 * sets of entries. The items cover the whole category shown, the rows chosen in the grid, the
 * grid's current entry, and the entries below their minimum stock. openBy runs a handler while the
 * window is open. The handler records its caption and the rowids of its sources, optionally acts
 * on it, and rejects it.
 */
#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "app/LabelCommands.h"
#include "labels/FrmLabels.h"
#include "store/EntryCodes.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// What the Labels window opened by a menu item was given: its caption and its entries' rowids.
struct Opened
{
    QString caption;
    QList<qint64> rowids;
};

// The handler is registered before the item is triggered and ends with reject, so the window
// closes and control returns to the test; act runs while the window is still open.
Opened openBy(QAction *item, const std::function<void(FrmLabels *)> &act = {})
{
    Opened opened;
    whenModal<FrmLabels>([&](FrmLabels *w) {
        opened.caption = child<QLabel>(*w, "LblSource")->text();
        // Rowids are taken from the sources passed in, not from the entries that could be read.
        for (const LabelSource &s : w->entries().sources)
            opened.rowids << s.rowid;
        if (act)
            act(w);
        w->reject();
    });
    item->trigger();
    return opened;
}

} // namespace

class TestLabelCommands : public QObject
{
    Q_OBJECT

private slots:
    void theMenusGiveTheirEntries()
    {
        Shop shop;
        auto *labels = child<QAction>(*shop.mw, "mnuLabels");
        // The item stays disabled until a category is open.
        QVERIFY(!labels->isEnabled());
        shop.open("TOOLSHANDPLIERS");
        QVERIFY(labels->isEnabled());

        // Every entry shown.
        Opened all = openBy(labels);
        QCOMPARE(all.caption, QString("Labels for Tools \\ Hand \\ Pliers: 3 entries."));
        QCOMPARE(all.rowids, (QList<qint64>{1, 2, 3}));

        // Rows chosen in the grid.
        auto *grid = child<QTableView>(*shop.mw, "DG1");
        auto *model = grid->model();
        // Grid rows 0 and 2 are selected whole; with the rows shown in rowid order they are rowids
        // 1 and 3.
        grid->selectionModel()->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->selectionModel()->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Opened chosen = openBy(labels);
        QCOMPARE(chosen.caption, QString("Labels for the entries chosen in Tools \\ Hand \\ Pliers: 2 entries."));
        QCOMPARE(chosen.rowids, (QList<qint64>{1, 3}));

        // The entry of the grid's context menu.
        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        Opened one = openBy(child<QAction>(*shop.mw, "mnuEntryLabels"));
        QCOMPARE(one.caption, QString("Labels for the current entry of Tools \\ Hand \\ Pliers: 1 entry."));
        QCOMPARE(one.rowids, QList<qint64>{2});
    }

    void lowStockAndCodesFirst()
    {
        Shop shop;
        {
            Database db(shop.handFile());
            // Setting rowid 2's stock details makes it the only entry below its minimum stock.
            db.exec("UPDATE Pliers SET \"Qty Details\" = '50:10;' WHERE rowid = 2");
        }
        shop.open("TOOLSHANDPLIERS");
        Opened low = openBy(child<QAction>(*shop.mw, "mnuLowStockLabels"), [&](FrmLabels *w) {
            // The entry has no code: it is given one first, on the file the main window has open.
            child<QCheckBox>(*w, "ChkGiveCodes")->setChecked(true);
            shop.app.services().saveFiles.enqueue(shop.app.path("low.pdf"));
            w->onPdf();
            // With the tick set, onPdf gives the entry without a code its in-store code before
            // drawing, so the read entry carries it.
            QCOMPARE(w->entries().entries.first().code, inStoreEan13(0));
        });
        QCOMPARE(low.caption, QString("Labels for the entries below their minimum stock: 1 entry."));
        QCOMPARE(low.rowids, QList<qint64>{2});
        // The database is opened again after the window has closed, to show that the code was
        // stored for rowid 2 only.
        Database db(shop.handFile());
        QCOMPARE(entryCodes::of(db, "Pliers", 2), (QList<EntryCode>{{inStoreEan13(0), 1}}));
        QVERIFY(entryCodes::of(db, "Pliers", 1).isEmpty());
    }
};

QTEST_MAIN(TestLabelCommands)
#include "tst_labelcommands.moc"
