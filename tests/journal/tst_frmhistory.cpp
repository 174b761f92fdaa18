/*
 * Widget tests of the FrmHistory window over a category open in a ViewApp with its grid. Fixture
 * stock operations build a history, and the tests read the window's title, history table, Note
 * colouring and Undo button. An undo is driven through the fake services' prepared answers, then
 * checked both in the grid's model and in the window's own model. Rows are chosen by setting the
 * table's current index, which is what enables or disables Undo.
 */
#include "JournalFixture.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "journal/EntryHistoryModel.h"
#include "journal/FrmHistory.h"
#include "store/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

using ViewShop = ShopOn<ViewApp>;

// What the grid shows in a field of an entry.
QString gridText(ViewShop &shop, qint64 rowid, const QString &field)
{
    // The field's column is found by its header caption, and the row by the record set's rowOf.
    // When no caption matches, an empty string is returned.
    const QAbstractItemModel *model = shop.grid.model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == field)
            return model->index(shop.rs()->rowOf(rowid), column).data().toString();
    }
    return {};
}

// Sets the current index with whole-row selection, the same as a click would, so the window
// updates its Undo button.
void choose(FrmHistory &form, int row)
{
    auto *table = child<QTableView>(form, "tblHistory");
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

class TestFrmHistory : public QObject
{
    Q_OBJECT

private slots:
    void showsTheHistory()
    {
        ViewShop shop;
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        shop.setField(shop.bolt, "Quantity", "20");
        shop.stock(shop.bolt, StockOperation::Decrease, 2, MovementKind::Sell);

        FrmHistory form(shop.ctx(), shop.Adodc1, shop.location(shop.bolt));
        QVERIFY(form.windowTitle().contains("Bolt"));
        QVERIFY(form.windowTitle().contains("Tools \\ Hand \\ Screws"));
        auto *table = child<QTableView>(form, "tblHistory");
        // The tester checks the model's consistency for as long as it lives and reports any break
        // as a QtTest failure.
        QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList captions;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            captions << table->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"When", "Kind", "Before", "Change", "After", "Price", "Value", "Note"}));

        // Newest first; the change the journal did not see stands out in red.
        QStringList kinds;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            kinds << table->model()->index(row, EntryHistoryModel::Kind).data().toString();
        QCOMPARE(kinds, (QStringList{"Sell", "Outside change", "Stock in", "Brought forward"}));
        const QModelIndex outside = table->model()->index(1, EntryHistoryModel::Note);
        // The note shows the balance the journal expected, 10 + 5 = 15, against the 20 written
        // with plain SQL.
        QCOMPARE(outside.data().toString(), QString("Changed outside the journal: 15 → 20"));
        QCOMPARE(outside.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
        // A sale of 2 at the price 12 has the value -2 × 12 = -24.00.
        QCOMPARE(table->model()->index(0, EntryHistoryModel::Value).data().toString(), QString("-24.00"));

        // Only a movement can be undone.
        auto *undo = child<QPushButton>(form, "cmdUndo");
        choose(form, 0);
        QVERIFY(undo->isEnabled());
        // Row 1 is the outside change, which is not a movement, so Undo is disabled there.
        choose(form, 1);
        QVERIFY(!undo->isEnabled());
    }

    // Undo in the window writes through the grid's record set: the grid shows the new Quantity at once.
    void undoFollowsInTheGrid()
    {
        ViewShop shop;
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        QCOMPARE(gridText(shop, shop.bolt, "Quantity"), QString("15"));

        FrmHistory form(shop.ctx(), shop.Adodc1, shop.location(shop.bolt));
        choose(form, 0);
        // The prepared Yes answers the confirmation the window asks before undoing.
        shop.services().setNextAnswer(MsgAnswer::Yes);
        child<QPushButton>(form, "cmdUndo")->click();
        QCOMPARE(shop.services().lastMessage().title, QString("Undo"));
        // Undoing the stock in of 5 puts Quantity back to 10, and Total to 10 × 12 = 120.00.
        QCOMPARE(gridText(shop, shop.bolt, "Quantity"), QString("10"));
        QCOMPARE(gridText(shop, shop.bolt, "Total"), QString("120.00"));
        QVERIFY(form.changed());

        const QList<HistoryLine> &lines = form.model().lines();
        QCOMPARE(lines.first().kind, QString("Undo"));
        // The undone line records the id of the Undo line that reversed it.
        QCOMPARE(lines.at(1).undoneBy, lines.first().id);
        QVERIFY(form.model().index(1, EntryHistoryModel::Note).data().toString().startsWith("Undone on "));
        choose(form, 1);
        // A movement that has been undone cannot be undone again.
        QVERIFY(!child<QPushButton>(form, "cmdUndo")->isEnabled());
    }

    // No answer Yes, nothing undone; a refusal is said and changes nothing.
    void declinedAndRefused()
    {
        ViewShop shop;
        shop.stock(shop.bolt, StockOperation::Increase, 5);
        FrmHistory form(shop.ctx(), shop.Adodc1, shop.location(shop.bolt));
        choose(form, 0);
        shop.services().setNextAnswer(MsgAnswer::No);
        child<QPushButton>(form, "cmdUndo")->click();
        QCOMPARE(gridText(shop, shop.bolt, "Quantity"), QString("15"));

        // Undoing +5 from 3 would leave -2, so the undo is refused. Total keeps 15 × 12 = 180.00
        // from before the plain-SQL change.
        shop.setField(shop.bolt, "Quantity", "3");
        shop.services().setNextAnswer(MsgAnswer::Yes);
        child<QPushButton>(form, "cmdUndo")->click();
        const Message &said = shop.services().lastMessage();
        QCOMPARE(said.icon, MsgIcon::Exclamation);
        QVERIFY2(said.text.contains("below 0"), qPrintable(said.text));
        QVERIFY(!form.changed());
        QCOMPARE(shop.stockOf(shop.bolt), (QStringList{"3", "180.00"}));
    }
};

// The window is a widget, so this main creates a QApplication.
QTEST_MAIN(TestFrmHistory)
#include "tst_frmhistory.moc"
