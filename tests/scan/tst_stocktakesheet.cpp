/*
 * Drives the stocktake sheet through its widgets against a test shop: the scope dialog is answered
 * by whenModal, buttons are clicked by object name, and the fake services supply queued answers
 * and save paths and record each message. CountingShop builds a code index and the sheet over the
 * main window's record view, prices the pliers, and opens their category. Each test opens the
 * sheet, counts entries by CodeHolder, then checks the grid through shownRows, the messages said
 * and the stock in the category file. A count left in the data folder is resumed by the next sheet
 * that opens, without asking its scope.
 */
#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "scan/CodeStore.h"
#include "scan/FrmCountScope.h"
#include "scan/StocktakeSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// The rows of the sheet as shown: "Particulars|Counted|Difference|Value".
QStringList shownRows(const StocktakeSheet &sheet)
{
    const QAbstractItemModel *model = child<QTableView>(sheet, "GrdCount")->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        // Columns 1, 3, 4 and 5 give particulars, counted, difference and value; the other columns
        // are not compared.
        for (int c : {1, 3, 4, 5})
            cells << model->index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// A pliers entry in the hand tools file, picked by rowid.
CodeHolder pliers(qint64 rowid)
{
    return {"Tools/Hand.mdb", "Pliers", rowid, 1};
}

// The Shop's pliers at a price of 2 with a total of 10, and its category open in the main window.
struct CountingShop : Shop
{
    // Members are built in declaration order, so the index exists before the sheet that is given
    // it; both are built before the constructor body prices the pliers.
    CodeIndex index{data()};
    StocktakeSheet sheet{app.context(), mw->recordView(), index};

    CountingShop()
    {
        Database db(handFile());
        // At a price of 2, a book of 5 is worth 10, so a difference of -2 is worth -4.00 on the
        // sheet.
        db.exec("UPDATE Pliers SET Price = '2', Total = '10.00'");
        // With this category open, the scope dialog offers it as "the open category".
        open("TOOLSHANDPLIERS");
    }
    FakeServices &services() { return app.services(); }
};

} // namespace

class TestStocktakeSheet : public QObject
{
    Q_OBJECT

private slots:
    // A new count asks its scope; the sheet lists the entries not yet counted first, counted
    // ones after, and sums them up in its totals line; a count is resumed without asking.
    void listsUncountedFirstWithTotals()
    {
        CountingShop shop;
        // Registered before open(), which shows the scope dialog modally; the callback checks its
        // defaults and presses Ok.
        whenModal<FrmCountScope>([](FrmCountScope *dialog) {
            QVERIFY(child<QRadioButton>(*dialog, "OptOpen")->isChecked());
            QCOMPARE(child<QRadioButton>(*dialog, "OptOpen")->text(),
                     QString("The &open category: Tools \\ Hand \\ Pliers"));
            QCOMPARE(child<QComboBox>(*dialog, "CmbCategory")->count(), 6);
            dialog->grab().save(QStringLiteral(KVL_GRAB_DIR "/FrmCountScope.png"));
            child<QDialogButtonBox>(*dialog, "Buttons")->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(shop.sheet.open());
        QVERIFY(shop.sheet.isOpen());
        QCOMPARE(shownRows(shop.sheet), (QStringList{"Long nose|||", "Combination|||", "Diagonal|||"}));
        QSignalSpy labels(&shop.sheet, &StocktakeSheet::labelsRequested);
        // Nothing is counted yet, so Labels only says so; the spy below sees one request, from the
        // later click.
        child<QPushButton>(shop.sheet, "CmdLabels")->click();
        QCOMPARE(shop.services().messages.last().text, QString("No counted entry differs from its book quantity."));

        const CountSheet::Step step = shop.sheet.count(pliers(2), 3);
        QCOMPARE(step.line, QString("\"Combination\" counted 3 (book 5, -2)"));
        QVERIFY(!step.problem);
        // 6 against a book of 5 is +1, worth 2.00 at a price of 2.
        shop.sheet.count(pliers(1), 6);
        child<QPushButton>(shop.sheet, "CmdLabels")->click();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0][0].value<QList<LabelSource>>(),
                 (QList<LabelSource>{{"Tools/Hand.mdb", "Pliers", 1}, {"Tools/Hand.mdb", "Pliers", 2}}));
        // Uncounted entries come first, then counted ones.
        QCOMPARE(shownRows(shop.sheet), (QStringList{"Diagonal|||", "Long nose|6|+1|2.00", "Combination|3|-2|-4.00"}));
        // +2.00 for Long nose and -4.00 for Combination give -2.00.
        QCOMPARE(shop.sheet.totalsText(), QString("Counted 2 of 3 entries; value of the differences -2.00"));
        child<QCheckBox>(shop.sheet, "ChkZero")->setChecked(true);
        // Counting Diagonal as 0 adds 5 × -2 = -10.00, giving -12.00.
        QCOMPARE(child<QLabel>(shop.sheet, "LblTotals")->text(),
                 QString("Counted 2 of 3 entries; value of the differences -12.00"));
        // A table outside the count's scope is refused.
        QVERIFY(shop.sheet.count({"Tools/Hand.mdb", "Empty", 1, 1}, 1).problem);
        shop.sheet.resize(900, 320);
        shop.sheet.grab().save(QStringLiteral(KVL_GRAB_DIR "/StocktakeSheet.png"));

        // The report goes where the user says, in the form its name ends with.
        const QString pdf = QStringLiteral(KVL_GRAB_DIR "/StocktakeReport.pdf");
        QFile::remove(pdf);
        shop.services().saveFiles.enqueue(pdf);
        // The form follows the chosen name's ending: .pdf gives a PDF.
        child<QPushButton>(shop.sheet, "CmdReport")->click();
        QCOMPARE(shop.services().openedDocuments, QStringList{pdf});
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.read(5) == "%PDF-");
        const QString csv = shop.app.path("report");
        shop.services().saveFiles.enqueue(csv + ".CSV");
        child<QPushButton>(shop.sheet, "CmdReport")->click();
        // The ending is matched regardless of case; a header, two differences and one uncounted
        // entry make four lines.
        QCOMPARE(shop.app.readFile("report.CSV").count('\n'), 4);
        shop.services().saveFiles.enqueue(csv);
        child<QPushButton>(shop.sheet, "CmdReport")->click();
        // A name with no known ending is saved as an RTF document with .doc added.
        QVERIFY(shop.app.readFile("report.doc").startsWith("{\\rtf1"));
        QVERIFY(shop.services().errors.isEmpty());

        StocktakeSheet again(shop.app.context(), shop.mw->recordView(), shop.index);
        QVERIFY(again.open()); // no dialog: whenModal would have failed the test
        QCOMPARE(shownRows(again), shownRows(shop.sheet));
        QVERIFY(child<QLabel>(again, "LblScope")->text().startsWith("Count of Tools \\ Hand \\ Pliers, begun "));
    }

    // Apply asks once with what will change, writes it, says what it did, shows the new values
    // in the open category and closes the count. Declining changes nothing.
    void applyAsksThenWritesAndShows()
    {
        CountingShop shop;
        {
            Stocktake count(shop.data());
            count.start(CountScope::ofTreePath("All Categories\\Tools\\Hand\\Pliers"));
        }
        QVERIFY(shop.sheet.open());
        // 8 against 5 is +3, worth 6.00; rowid 2, counted as booked, does not change.
        shop.sheet.count(pliers(1), 8);
        shop.sheet.count(pliers(2), 5);
        shop.services().setNextAnswer(MsgAnswer::No);
        child<QPushButton>(shop.sheet, "CmdApply")->click();
        QCOMPARE(shop.services().lastMessage().text,
                 QString("Apply the count of Tools \\ Hand \\ Pliers?\r\n\r\nThe Quantity of 1 entry changes, by a "
                         "value of 6.00.\r\nEntries not counted are left as they are."));
        QCOMPARE(shop.services().lastMessage().defaultButton, 1);
        QCOMPARE(shop.column("Pliers", "Quantity"), (QStringList{"5", "5", "5"}));
        QVERIFY(shop.sheet.isOpen());

        QSignalSpy closed(&shop.sheet, &StocktakeSheet::countClosed);
        child<QCheckBox>(shop.sheet, "ChkZero")->setChecked(true);
        shop.services().setNextAnswer(MsgAnswer::Yes);
        // With uncounted entries set to 0, Diagonal's -5 adds -10.00, so 6.00 becomes -4.00 over 2
        // entries.
        child<QPushButton>(shop.sheet, "CmdApply")->click();
        QCOMPARE(shop.column("Pliers", "Quantity"), (QStringList{"8", "5", "0"}));
        // 10.00 + 3 × 2 = 16.00; a zero total is written as "00.00".
        QCOMPARE(shop.column("Pliers", "Total"), (QStringList{"16.00", "10.00", "00.00"}));
        QVERIFY(shop.services().lastMessage().text.startsWith("2 entries changed, by a value of -4.00.\r\n\r\n"
                                                              "The count is closed and kept as \"Stocktake applied "));
        QCOMPARE(closed.count(), 1);
        QVERIFY(!shop.sheet.isOpen());
        const RecordSet *shown = shop.mw->recordView().Adodc1->recordSet();
        // The open category's record view is reread, so it shows the new quantity.
        QCOMPARE(shown->value("Quantity").toString(), QString("8"));
        QVERIFY(shop.services().errors.isEmpty());
    }

    // A saved count that cannot be read is said, and a new one is offered; abandoning a count
    // asks first and changes no entry.
    void damagedCountIsSaidAndAbandonAsks()
    {
        CountingShop shop;
        // A file that is not a count stands where the count is saved, so open() reports it and
        // then asks for a new scope.
        shop.app.writeFile("All Categories/Stocktake.cnt", "not a count");
        whenModal<FrmCountScope>([](FrmCountScope *dialog) {
            child<QRadioButton>(*dialog, "OptAll")->setChecked(true);
            dialog->accept();
        });
        QVERIFY(shop.sheet.open());
        QVERIFY(shop.services().messages.first().text.startsWith("The saved count could not be read ("));
        QCOMPARE(shop.sheet.stocktake().scope().text(), QString("All Categories"));
        QCOMPARE(shop.sheet.stocktake().entries().size(), 3);
        shop.sheet.count(pliers(1), 9);

        shop.services().setNextAnswer(MsgAnswer::No);
        // A declined abandon leaves the count open.
        child<QPushButton>(shop.sheet, "CmdAbandon")->click();
        QCOMPARE(shop.services().lastMessage().text,
                 QString("Abandon the count of All Categories?\r\n\r\nThe counts of 1 entry are forgotten; no entry is "
                         "changed."));
        QVERIFY(shop.sheet.isOpen());
        shop.services().setNextAnswer(MsgAnswer::Yes);
        child<QPushButton>(shop.sheet, "CmdAbandon")->click();
        QVERIFY(!shop.sheet.isOpen());
        // Once abandoned, Apply is disabled, the count file is gone, no quantity has changed, and
        // further scans are refused.
        QVERIFY(!child<QPushButton>(shop.sheet, "CmdApply")->isEnabled());
        QVERIFY(!QFileInfo::exists(shop.data("Stocktake.cnt")));
        QCOMPARE(shop.column("Pliers", "Quantity"), (QStringList{"5", "5", "5"}));
        QVERIFY(shop.sheet.count(pliers(1), 1).problem);
    }
};

// QTEST_MAIN, not the GUI-less form, because the sheet and dialogs are widgets.
QTEST_MAIN(TestStocktakeSheet)
#include "tst_stocktakesheet.moc"
