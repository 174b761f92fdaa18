#include "../view/Shop.h"
#include "JournalRows.h"
#include "ModalDialogs.h"
#include "journal/MovementUndo.h"
#include "pictures/ItemPicture.h"
#include "scan/CountSheet.h"
#include "scan/CodeStore.h"
#include "scan/ScanBox.h"
#include "scan/ScanWindow.h"
#include "store/RecordSet.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace kvl;
using namespace kvl::test;

namespace {

// A count sheet that keeps what it was handed.
class FakeSheet : public CountSheet
{
public:
    bool agrees = true; // whether open() starts a count
    int opens = 0;
    bool opened = false;
    QList<std::pair<qint64, double>> counts;
    double counted = 0;

    bool open() override
    {
        ++opens;
        opened = agrees;
        return agrees;
    }
    bool isOpen() const override { return opened; }
    Step count(const CodeHolder &holder, double quantity) override
    {
        if (holder.table != "Pliers")
            return {QString("Not in the count: %1").arg(holder.table), true, 0, 0};
        counts.append({holder.rowid, quantity});
        counted += quantity;
        return {QString("counted %1").arg(counted), false, counted, 5};
    }
};

// The shop with codes on "Combination" (a single item and a box of 6), its stock values set, and
// on an entry of another category.
struct ScanShop : Shop
{
    ScanShop()
    {
        Database db(handFile());
        db.exec("UPDATE Pliers SET Price = '2.50', Total = '12.5', \"Qty Details\" = '20:3;keep a box', "
                "\"Price List\" = 'N/A', Brand = 'Knipex', Bin = 'A4', Picture = 'pliers.jpg' WHERE rowid = 2");
        db.exec("INSERT INTO Empty (Particulars, Quantity, Price, Total) VALUES ('Rope', '1', '1', '01.00')");
        entryCodes::add(db, "Pliers", 2, "4006381333931", 1);
        entryCodes::add(db, "Pliers", 2, "BOX-6", 6);
        entryCodes::add(db, "Empty", 1, "ROPE", 1);
    }

    // Quantity, Total, "Qty Details" and "Price List" of Combination, read from the file.
    QStringList stock() const
    {
        Database db(handFile());
        const auto row = db.rows("SELECT Quantity, Total, \"Qty Details\", \"Price List\" FROM Pliers WHERE rowid = 2")[0];
        return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()};
    }
};

const QStringList before = {"5", "12.5", "20:3;keep a box", "N/A"};

void type(ScanWindow &window, const QString &text, Qt::Key end = Qt::Key_Return)
{
    auto *box = child<QLineEdit>(window, "txtScanCode");
    QTest::keyClicks(box, text);
    QTest::keyClick(box, end);
}

void press(ScanWindow &window, QKeySequence keys)
{
    QTest::keySequence(child<QLineEdit>(window, "txtScanCode"), keys);
}

QStringList lastListed(ScanWindow &window)
{
    auto *list = child<QTreeWidget>(window, "lstScans");
    QStringList row;
    if (QTreeWidgetItem *item = list->topLevelItem(list->topLevelItemCount() - 1))
        for (int c = 1; c < list->columnCount(); ++c) // all but the time
            row << item->text(c);
    return row;
}

ScanWindow &openScanWindow(Shop &shop)
{
    shop.mw->show();
    shop.mw->findChild<QAction *>("mnuScanWindow")->trigger();
    ScanWindow *window = shop.mw->scanWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("The Scan window did not become active.");
    return *window;
}

} // namespace

class TestScanWindow : public QObject
{
    Q_OBJECT

private slots:
    void quantityBeforeTheCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("code alone") << "4006381333931" << 0 << "4006381333931" << false;
        QTest::newRow("quantity and code") << "5*4006381333931" << 5 << "4006381333931" << false;
        QTest::newRow("blanks around") << " 12 * BOX-6 " << 12 << "BOX-6" << false;
        QTest::newRow("quantity alone") << "5*" << 5 << "" << false;
        QTest::newRow("largest") << "9999*X" << 9999 << "X" << false;
        QTest::newRow("leading zero") << "07*X" << 7 << "X" << false;
        QTest::newRow("zero") << "0*X" << 0 << "X" << true;
        QTest::newRow("too large") << "10000*X" << 0 << "X" << true;
        QTest::newRow("fraction") << "1.5*X" << 0 << "X" << true;
        QTest::newRow("negative") << "-2*X" << 0 << "X" << true;
        QTest::newRow("plus sign") << "+3*X" << 0 << "X" << true;
        QTest::newRow("code holding a star") << "AB*5" << 0 << "AB*5" << false;
        QTest::newRow("star first") << "*5" << 0 << "*5" << false;
    }
    void quantityBeforeTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QFETCH(QString, code);
        QFETCH(bool, refused);
        const ScanQuantity read = splitQuantity(typed);
        QCOMPARE(read.quantity, quantity);
        QCOMPARE(read.code, code);
        QCOMPARE(!read.problem.isEmpty(), refused);
    }

    // Receive adds the pack, Sell takes one, at the current price; selling more than the stock is
    // refused; Undo puts back the exact values, going back scan by scan.
    void receiveSellAndUndo()
    {
        ScanShop shop;
        ScanWindow &window = openScanWindow(shop);
        QCOMPARE(window.windowTitle(), QString("Scan"));
        press(window, Qt::Key_F6);
        QCOMPARE(window.mode(), ScanWindow::Mode::Receive);
        type(window, "BOX-6");
        QCOMPARE(shop.stock(), QStringList({"11", "27.50", "20:3;keep a box", "N/A"}));
        QCOMPARE(window.lineText(), QString("Received 6 of \"Combination\": 11 in stock."));
        QVERIFY(!window.lineIsProblem());
        QCOMPARE(lastListed(window), QStringList({"Receive", "BOX-6", "Combination", "+6", "11"}));
        // The main window follows; the window shows the entry.
        const RecordSet *records = shop.mw->recordView().Adodc1->recordSet();
        QCOMPARE(shop.mw->recordView().openCategoryNode(), shop.node("TOOLSHANDPLIERS"));
        QCOMPARE(records->value("Particulars").toString(), QString("Combination"));
        QCOMPARE(child<QLabel>(window, "lblScanStock")->text(), QString("In stock: 11"));
        QCOMPARE(child<QLabel>(window, "lblScanBin")->text(), QString("Bin: A4"));
        QVERIFY(pictureTag(*child<QLabel>(window, "imgScanItem")).endsWith("/pliers.jpg"));

        press(window, Qt::Key_F7);
        type(window, "4006381333931", Qt::Key_Tab);
        QCOMPARE(shop.stock(), QStringList({"10", "25.00", "20:3;keep a box", "N/A"}));
        QCOMPARE(lastListed(window), QStringList({"Sell", "4006381333931", "Combination", "-1", "10"}));
        // More than the stock: nothing written, said in red, not listed.
        type(window, "2*BOX-6");
        QCOMPARE(shop.stock(), QStringList({"10", "25.00", "20:3;keep a box", "N/A"}));
        QVERIFY(window.lineIsProblem());
        QCOMPARE(window.lineText(), QString("Not sold: \"Combination\" has 10 in stock, 12 cannot be taken."));
        QCOMPARE(child<QTreeWidget>(window, "lstScans")->topLevelItemCount(), 2);

        press(window, QKeySequence::Undo);
        QCOMPARE(shop.stock(), QStringList({"11", "27.50", "20:3;keep a box", "N/A"}));
        QCOMPARE(lastListed(window), QStringList({"Undo Sell", "4006381333931", "Combination", "+1", "11"}));
        child<QWidget>(window, "cmdUndoScan")->setFocus(); // the button works as the key does
        QTest::mouseClick(child<QWidget>(window, "cmdUndoScan"), Qt::LeftButton);
        QCOMPARE(shop.stock(), before); // exactly as they were, the Total's text too
        QCOMPARE(window.lineText(), QString("Taken back: received 6 of \"Combination\": 5 in stock."));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "txtScanCode"));
        press(window, QKeySequence::Undo);
        QCOMPARE(window.lineText(), QString("Nothing to take back."));
        QCOMPARE(shop.stock(), before);

        // The entry changed after the scan: the opposite operation takes it back.
        type(window, "4006381333931");
        QCOMPARE(shop.stock()[0], QString("4"));
        shop.mw->recordView().Adodc1->recordSet()->update(2, {{"Quantity", QString("10")}, {"Total", QString("25")}});
        press(window, QKeySequence::Undo);
        QCOMPARE(shop.stock(), QStringList({"11", "27.50", "20:3;keep a box", "N/A"}));
        QCOMPARE(shop.app.services().messages.size(), 0);

        // Each scan is a movement of the entry, and each Undo one that names the scan it takes back.
        QCOMPARE(journalRows(shop.data(), "id, kind, entry, qty_before, qty_change, qty_after, undoes"),
                 QList<QStringList>({{"1", "Receive", "2", "5", "6", "11", ""},
                                     {"2", "Sell", "2", "11", "-1", "10", ""},
                                     {"3", "Undo", "2", "10", "1", "11", "2"},
                                     {"4", "Undo", "2", "11", "-6", "5", "1"},
                                     {"5", "Sell", "2", "5", "-1", "4", ""},
                                     {"6", "Undo", "2", "10", "1", "11", "5"}}));

        // A scan undone meanwhile from its history is not taken back a second time.
        type(window, "4006381333931");
        QCOMPARE(child<QLabel>(window, "lblScanStock")->text(), QString("In stock: 10"));
        QCOMPARE(undoMovement(*shop.mw->recordView().Adodc1, shop.app.paths(), 7), QString());
        QCOMPARE(shop.stock()[0], QString("11"));
        QCOMPARE(child<QLabel>(window, "lblScanStock")->text(), QString("In stock: 11")); // follows the undo
        press(window, QKeySequence::Undo);
        QVERIFY(window.lineIsProblem());
        QVERIFY2(window.lineText().startsWith("Not taken back: the scan was undone already, on "),
                 qPrintable(window.lineText()));
        QCOMPARE(shop.stock()[0], QString("11"));

        // A journal that cannot take the Undo leaves the scan booked, to be taken back later.
        type(window, "4006381333931");
        QVERIFY(!damageJournal(shop.data()).isEmpty());
        press(window, QKeySequence::Undo);
        QVERIFY(window.lineIsProblem());
        QVERIFY2(window.lineText().startsWith("Not taken back: \"Combination\" could not be written: The stock journal "),
                 qPrintable(window.lineText()));
        QCOMPARE(shop.stock()[0], QString("10"));
        QVERIFY(child<QWidget>(window, "cmdUndoScan")->isEnabled());
    }

    // A quantity typed on its own counts for the next scan; the limits of "Qty Details" warn in
    // the line; refused quantities and unknown codes book nothing.
    void quantitiesLimitsAndUnknownCodes()
    {
        ScanShop shop;
        ScanWindow &window = openScanWindow(shop);
        press(window, Qt::Key_F7);
        type(window, "3*4006381333931");
        QCOMPARE(shop.stock()[0], QString("2"));
        QCOMPARE(window.lineText(), QString("Sold 3 of \"Combination\": 2 in stock. Below the minimum of 3."));
        QVERIFY(window.lineIsProblem());

        press(window, Qt::Key_F6);
        type(window, "3*");
        QCOMPARE(child<QLabel>(window, "lblScanQuantity")->text(), QString("× 3"));
        type(window, "BOX-6");
        QCOMPARE(shop.stock()[0], QString("20"));
        QVERIFY(!window.lineIsProblem());
        QCOMPARE(child<QLabel>(window, "lblScanQuantity")->text(), QString());
        type(window, "BOX-6");
        QCOMPARE(window.lineText(), QString("Received 6 of \"Combination\": 26 in stock. Above the maximum of 20."));
        QVERIFY(window.lineIsProblem());

        const int listed = child<QTreeWidget>(window, "lstScans")->topLevelItemCount();
        for (const QString &typed : {QString("0*BOX-6"), QString("96385074"), QString("4006381333932")}) {
            type(window, typed);
            QVERIFY2(window.lineIsProblem(), qPrintable(typed));
        }
        QCOMPARE(window.lineText(),
                 QString("The check digit of the EAN-13 code 4006381333932 is wrong: it should be 1, not 2."));
        type(window, "96385074");
        QCOMPARE(window.lineText(), QString("No entry holds the code 96385074."));
        QCOMPARE(shop.stock()[0], QString("26"));
        QCOMPARE(child<QTreeWidget>(window, "lstScans")->topLevelItemCount(), listed);

        // While the entry form is open its save would write over a booking: nothing is booked.
        RecordCommands &commands = shop.mw->recordCommands();
        commands.onAddMenu();
        QVERIFY(commands.frmNE());
        type(window, "BOX-6");
        QCOMPARE(window.lineText(), QString("Not booked: close the entry form first."));
        QCOMPARE(shop.stock()[0], QString("26"));
        commands.closeEntryForm();
        QCOMPARE(shop.app.services().messages.size(), 0);
    }

    // The window's own keys choose the modes; the main window's F8 does not act in it.
    void ownKeys()
    {
        ScanShop shop;
        ScanWindow &window = openScanWindow(shop);
        QSignalSpy mainF8(shop.mw->findChild<QAction *>("mnuScanBox"), &QAction::triggered);
        QSignalSpy stockKey(shop.mw->findChild<QAction *>("mnuStock"), &QAction::triggered);
        ModalScript scopes;
        scopes.steps = {[](QDialog &d) { d.reject(); }, [](QDialog &d) { d.reject(); }};
        const std::pair<Qt::Key, ScanWindow::Mode> keys[] = {{Qt::Key_F8, ScanWindow::Mode::Count},
                                                             {Qt::Key_F6, ScanWindow::Mode::Receive},
                                                             {Qt::Key_F7, ScanWindow::Mode::Sell},
                                                             {Qt::Key_F5, ScanWindow::Mode::Find},
                                                             {Qt::Key_F4, ScanWindow::Mode::Find}};
        for (const auto &[key, mode] : keys) {
            press(window, key);
            QCOMPARE(window.mode(), mode);
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(window, "txtScanCode"));
        }
        QCOMPARE(mainF8.count(), 0);
        QCOMPARE(stockKey.count(), 0);
        // Count mode asks what a new count covers; declined, no count is open, said in red.
        press(window, Qt::Key_F8);
        QCOMPARE(window.lineText(), QString("No count is open: press F8 to start one."));
        QVERIFY(window.lineIsProblem());
        QCOMPARE(scopes.shown, QStringList(2, "FrmCountScope:Start a Count"));
        // The menu command and the tool bar button raise the one window.
        shop.mw->findChild<QAction *>("mnuScanWindow")->trigger();
        child<QToolButton>(*shop.mw, "tlbScan")->click();
        QCOMPARE(shop.mw->findChildren<ScanWindow *>().size(), 1);
        QVERIFY(window.isVisible());
    }

    // Count mode hands each scan to the sheet, pack times the typed quantity, and Undo hands the
    // opposite; the sheet is opened when no count is open.
    void countMode()
    {
        ScanShop shop;
        shop.mw->show();
        CodeIndex index(shop.data());
        auto *sheet = new FakeSheet;
        sheet->agrees = false;
        ScanWindow window(shop.app.context(), shop.mw->recordView(), shop.mw->recordCommands(), index, sheet);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        press(window, Qt::Key_F8);
        QCOMPARE(sheet->opens, 1);
        QCOMPARE(window.lineText(), QString("No count is open: press F8 to start one."));
        sheet->agrees = true;
        press(window, Qt::Key_F8);
        QCOMPARE(sheet->opens, 2);
        QCOMPARE(child<QStackedWidget>(window, "stkScanList")->currentWidget(), sheet);
        type(window, "2*BOX-6");
        type(window, "4006381333931");
        QCOMPARE(window.lineText(), QString("counted 13"));
        QVERIFY(!window.lineIsProblem());
        type(window, "ROPE");
        QCOMPARE(window.lineText(), QString("Not in the count: Empty"));
        QVERIFY(window.lineIsProblem());
        press(window, QKeySequence::Undo);
        QCOMPARE(sheet->counts, (QList<std::pair<qint64, double>>{{2, 12}, {2, 1}, {2, -1}}));
        QCOMPARE(window.lineText(), QString("Taken back: counted 12"));
        QCOMPARE(shop.stock(), before);
        press(window, Qt::Key_F8);
        QCOMPARE(sheet->opens, 2);
        press(window, Qt::Key_F5);
        QCOMPARE(child<QStackedWidget>(window, "stkScanList")->currentWidget(), child<QWidget>(window, "lstScans"));
    }

    // A scanner's pace: every scan booked once, whether it ends with Enter, Tab or CR LF, and the
    // open category is not read again for each.
    void hundredScansBookHundred()
    {
        ScanShop shop;
        ScanWindow &window = openScanWindow(shop);
        press(window, Qt::Key_F6);
        type(window, "4006381333931");
        QSignalSpy reloads(shop.mw->recordView().Adodc1->recordSet(), &RecordSet::reloaded);
        auto *box = child<QLineEdit>(window, "txtScanCode");
        for (int i = 0; i < 100; ++i) {
            QTest::keyClicks(box, "4006381333931");
            QTest::keyClick(box, i % 3 == 1 ? Qt::Key_Tab : Qt::Key_Return);
            if (i % 3 == 2)
                QTest::keyClick(box, Qt::Key_Enter); // the line feed after the carriage return
        }
        QCOMPARE(shop.stock()[0], QString("106"));
        QCOMPARE(child<QTreeWidget>(window, "lstScans")->topLevelItemCount(), 101);
        QCOMPARE(reloads.count(), 0);
    }
};

QTEST_MAIN(TestScanWindow)
#include "tst_scanwindow.moc"
