#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "journal/FrmHistory.h"
#include "journal/FrmMovements.h"
#include "records/NewEntry.h"
#include "scan/ScanWindow.h"
#include "store/EntryCodes.h"
#include "store/Journal.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// The shop with "Combination" (Pliers, rowid 2) priced, coded, and its 5 in stock booked in the
// journal as a stock in.
struct HistoryShop : Shop
{
    HistoryShop()
    {
        Database db(handFile());
        db.exec("UPDATE Pliers SET Price = '2.50', Total = '12.50', \"Price List\" = 'N/A' WHERE rowid = 2");
        entryCodes::add(db, "Pliers", 2, "4006381333931", 1);
        journal::Session session(db, handFile());
        Movement m;
        m.kind = MovementKind::StockIn;
        m.entry = 2;
        m.particulars = "Combination";
        m.change = 5;
        m.price = 2.5;
        session.append("Pliers", m);
        session.commit();
    }
};

// Closes the History window that the next step opens, keeping its title in `title`.
void closeHistory(QString &title)
{
    whenModal<FrmHistory>([&title](FrmHistory *history) {
        title = history->windowTitle();
        history->reject();
    });
}

QLineEdit *formBox(const NewEntry &form, const QString &caption)
{
    for (int i = 1;; ++i) {
        auto *label = form.findChild<QLabel *>(QString("Label1(%1)").arg(i));
        if (!label)
            return nullptr;
        if (label->text() == caption)
            return child<QLineEdit>(form, QString("Text1(%1)").arg(i));
    }
}

} // namespace

class TestHistoryHookups : public QObject
{
    Q_OBJECT

private slots:
    // The grid's menu opens the history of the entry it was opened on.
    void fromTheGrid()
    {
        HistoryShop shop;
        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        QString title;
        closeHistory(title);
        child<QAction>(*shop.mw, "mnuEntryHistory")->trigger();
        QCOMPARE(title, QString("History: Combination — Tools \\ Hand \\ Pliers"));
    }

    // The entry form's History button, in edit mode only; an undo in it shows in the form's boxes.
    void fromTheEntryForm()
    {
        HistoryShop shop;
        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordCommands().onAddMenu();
        QVERIFY(child<QPushButton>(*shop.mw->recordCommands().frmNewEntry(), "CmdHistory")->isHidden());
        shop.mw->recordCommands().unloadNewEntry();

        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        shop.mw->recordCommands().onEdit();
        NewEntry *form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(form);
        auto *history = child<QPushButton>(*form, "CmdHistory");
        QVERIFY(!history->isHidden());
        shop.app.services().setNextAnswer(MsgAnswer::Yes);
        whenModal<FrmHistory>([](FrmHistory *window) {
            window->onUndo();
            window->accept();
        });
        history->click();
        QCOMPARE(shop.column("Pliers", "Quantity").at(1), QString("0"));
        QCOMPARE(formBox(*form, "Quantity")->text(), QString("0"));
        QCOMPARE(formBox(*form, "Total")->text(), QString("00.00"));
    }

    // F9 in the Scan window: the history of the entry scanned last.
    void fromTheScanWindow()
    {
        HistoryShop shop;
        shop.mw->show();
        child<QAction>(*shop.mw, "mnuScanWindow")->trigger();
        ScanWindow *window = shop.mw->scanWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *box = child<QLineEdit>(*window, "txtScanCode");
        QTest::keyClick(box, Qt::Key_F9);
        QVERIFY(window->lineIsProblem());
        QVERIFY(window->lineText().contains("Scan an entry first"));

        QTest::keyClicks(box, "4006381333931");
        QTest::keyClick(box, Qt::Key_Return);
        QString title;
        closeHistory(title);
        QTest::keyClick(box, Qt::Key_F9);
        QCOMPARE(title, QString("History: Combination — Tools \\ Hand \\ Pliers"));
    }

    // The Movement Report opens on the category chosen in the tree and shows it at once; opened
    // again, it keeps what was chosen in it.
    void movementReportFromTheMenu()
    {
        HistoryShop shop;
        shop.open("TOOLSHANDPLIERS");
        child<QAction>(*shop.mw, "mnuMovements")->trigger();
        auto *report = shop.mw->findChild<FrmMovements *>();
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->query().scope, QString("Tools\\Hand\\Pliers"));
        QCOMPARE(report->summary().in.quantity, 5.0);
        MovementQuery all = report->query();
        all.scope.clear();
        report->setQuery(all);
        report->hide();
        child<QAction>(*shop.mw, "mnuMovements")->trigger();
        QVERIFY(report->query().allCategories());
    }
};

QTEST_MAIN(TestHistoryHookups)
#include "tst_historyhookups.moc"
