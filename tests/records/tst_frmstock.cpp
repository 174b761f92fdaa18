/*
 * Drives the stock operation form FrmStock and its price history dialog FrmPriceHistory against a
 * category database holding two entries and a separate price history database. Each test builds a
 * Shop, opens the form on the second, current entry, clicks radio buttons and sets boxes found by
 * object name, and presses OK. It then reads back the entry's fields, the history rows, and the
 * messages and errors collected by the test services. Modal dialogs are answered through
 * whenModal, which is set up before the click that opens them. The last tests reach the form
 * through openStockOperation and through the main window's button and menu action.
 */
#include "ModalDialogs.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "app/MainFrm.h"
#include "records/FrmPriceHistory.h"
#include "records/FrmQtyN.h"
#include "records/FrmStock.h"
#include "records/PriceHistory.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSetModel.h"
#include "view/RecordView.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using kvl::test::child;
using namespace kvl;
using kvl::test::child;
using kvl::test::TestApp;
using kvl::test::whenModal;

namespace {

// Holds both a single and a double quote, so every write and every lookup keyed on this text, in
// the record set and in the history queries, carries quote characters through.
const QString particulars = QStringLiteral("O'Brien's \"big\" bolt");

// One category database with two entries, open in a record view.
struct Shop : kvl::test::ViewApp
{
    // The view's data control; field reads go through its current record.
    DataControl &adodc = Adodc1;
    // Path of the price history database; each helper below opens it afresh, so every read sees
    // what the form has already committed.
    QString prs = app.paths().priceHistoryDb();

    // The defaults give an entry of 10 at 12.00 each with total 120, no earlier prices (N/A) and
    // Qty Details 0:0;, which means no maximum, no minimum and no narration. The second addNew
    // leaves the operated entry current. The first entry, Washer, only serves to show that an
    // operation touches nothing else.
    explicit Shop(const QString &quantity = "10", const QString &total = "120", const QString &price = "12.00",
                  const QString &priceList = "N/A", const QString &qtyDetails = "0:0;")
    {
        adodc.recordSet()->addNew({{"Particulars", "Washer"}, {"Quantity", "1"}});
        adodc.recordSet()->addNew({{"Particulars", particulars},
                                   {"Date", "01/02/2024"},
                                   {"Brand", "Acme"},
                                   {"Bin", "B1"},
                                   {"Quantity Measurement", "Number"},
                                   {"Qty Details", qtyDetails},
                                   {"Price List", priceList},
                                   {"Quantity", quantity},
                                   {"Price", price},
                                   {"Total", total},
                                   {"Picture", "Not Set"}});
    }

    // Reads from the current record, which is the second entry unless a test moves it.
    QString field(const QString &name) { return adodc.recordSet()->value(name).toString(); }

    // History key for this entry: particulars, date, brand and bin, plus the entry price the
    // record was made against. The default 12 is the plain form of the stored 12.00.
    PriceHistoryKey key(const QString &oprice = "12") { return {particulars, "01/02/2024", "Acme", "B1", oprice}; }

    // Stores one history record through priceHistory::add, at the given price and stock, against
    // the entry price oprice.
    void addHistory(const QString &price, const QString &stock, const QString &oprice = "12")
    {
        Database db(prs);
        priceHistory::add(db, {particulars, "01/02/2024", "03/04/2024", "Acme", "B1", oprice, price, stock});
    }

    // The entry's history as "price:stock", in stored order.
    QStringList history()
    {
        Database db(prs);
        QStringList out;
        // rowid order follows insertion, so the list shows both which records survived and which
        // one came last.
        const auto rows = db.rows("SELECT Price, Stock FROM Details WHERE Particulars=? ORDER BY rowid", {particulars});
        for (const auto &r : rows)
            out << r.value(0).toString() + ':' + r.value(1).toString();
        return out;
    }

    QStringList messages() const
    {
        QStringList out;
        // services() is reached through a const_cast because this helper is const. Each message
        // becomes text|title, to compare against the constants below.
        for (const Message &m : const_cast<Shop *>(this)->app.services().messages)
            out << m.text + '|' + m.title;
        return out;
    }
};

// Expected text|title pairs, compared exactly as the form produces them, including spelling and
// titles.
const QString belowZeroQty = "Quantity can't be less than 0.|Invalid Specification";
const QString belowZeroTotal = "Total can't be less than 0.|Invalid Specification";
const QString overMax = "Your quantity now is greater than the maximum quantity value specified.|Max.Qty Exceeded";
const QString underMin = "Your quantity now is less than the miniimum quantity value specified.|Max.Qty Exceeded";

// Folder next to the test binary for the form screenshots; mkpath succeeds without change when the
// folder already exists.
QString shotFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + "/shots";
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Each slot builds its own Shop, so no test sees the records or history of another.
class TestFrmStock : public QObject
{
    Q_OBJECT

private slots:
    // Table for operation(). Each row gives the entry, the history stored before, the price
    // choice, the direction and every quantity typed before OK, followed by the expected outcome.
    // The total moves by quantity times the chosen price and is written with two decimals.
    void operation_data()
    {
        QTest::addColumn<QStringList>("entry");    // Quantity, Total, Price, Price List, Qty Details
        QTest::addColumn<QStringList>("seeded");   // history records "price:stock" before
        QTest::addColumn<QString>("choice");       // CP, OP (oldest price) or NP:<new price>
        QTest::addColumn<int>("operation");        // 0 Increase, 1 Decrease
        QTest::addColumn<QStringList>("attempts"); // quantities typed, OK pressed after each
        QTest::addColumn<bool>("historyRefused");  // the history database refuses new records
        QTest::addColumn<QStringList>("written");  // Quantity, Total, Price List afterwards
        QTest::addColumn<QStringList>("history");  // history records afterwards
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("closed");

        // plain: quantity 10, total 120, price 12.00, no earlier prices and no limits.
        const QStringList plain{"10", "120", "12.00", "N/A", "0:0;"};
        const QStringList none;
        // 10 + 5 = 15, and 120 + 5 x 12 = 180, written as 180.00. Using the current price adds
        // nothing to the price list or the history.
        QTest::newRow("increase at the current price")
            << plain << none << "CP" << 0 << QStringList{"5"} << false << QStringList{"15", "180.00", "N/A"} << none
            << none << 0 << true;
        // Typing 11 would leave 10 - 11 = -1, so the first OK is refused with a message and the
        // form stays up. Then 10 - 10 = 0 closes it, with the total 120 - 120 written as 00.00.
        QTest::newRow("decrease below zero, then to zero")
            << plain << none << "CP" << 1 << QStringList{"11", "10"} << false << QStringList{"0", "00.00", "N/A"}
            << none << QStringList{belowZeroQty} << 0 << true;
        // A refused attempt on its own leaves every field as it was, and the form stays open and
        // not accepted.
        QTest::newRow("decrease only refused")
            << plain << none << "CP" << 1 << QStringList{"11"} << false << QStringList{"10", "120", "N/A"} << none
            << QStringList{belowZeroQty} << 0 << false;
        // OP takes the oldest listed price, 15. First 20 - 2 x 15 = -10 is refused; then 20 - 1 x
        // 15 = 5 gives 05.00 and quantity 9, and the sale at 15 is stored as history 15:1.
        QTest::newRow("total below zero at a higher old price, then a smaller one")
            << QStringList{"10", "20", "2", "15;", "0:0;"} << none << "OP" << 1 << QStringList{"2", "1"} << false
            << QStringList{"9", "05.00", "15;"} << QStringList{"15:1"} << QStringList{belowZeroTotal} << 0 << true;
        // A new price replaces N/A, making the price list 13;, and is recorded as 13:4. The
        // quantity becomes 10 + 4 = 14 and the total 120 + 4 x 13 = 172.
        QTest::newRow("new price on N/A")
            << plain << none << "NP:13" << 0 << QStringList{"4"} << false << QStringList{"14", "172.00", "13;"}
            << QStringList{"13:4"} << none << 0 << true;
        // The list already holds seven prices, so adding 8.50 drops the oldest, 1, together with
        // every history record at price 1 (1:3 and 1:4), while 2:5 stays. The new price is kept as
        // 8.5, and the total is 120 + 8.5 = 128.50.
        QTest::newRow("eighth price drops the oldest with its history")
            << QStringList{"10", "120", "12", "1;2;3;4;5;6;7;", "0:0;"} << QStringList{"1:3", "2:5", "1:4"} << "NP:8.50"
            << 0 << QStringList{"1"} << false << QStringList{"11", "128.50", "2;3;4;5;6;7;8.5;"}
            << QStringList{"2:5", "8.5:1"} << none << 0 << true;
        // A trigger set up by the test makes every history insert fail. The result is one error,
        // the entry and its price list unchanged, and the form left open.
        QTest::newRow("history refused: nothing written")
            << QStringList{"10", "120", "12", "1;2;3;4;5;6;7;", "0:0;"} << QStringList{"1:3"} << "NP:8" << 0
            << QStringList{"1"} << true << QStringList{"10", "120", "1;2;3;4;5;6;7;"} << QStringList{"1:3"} << none << 1
            << false;
        // Qty Details 20:0;note sets a maximum of 20. Reaching 25 goes over it but only warns, so
        // the change is still written.
        QTest::newRow("maximum exceeded")
            << QStringList{"10", "120", "12", "N/A", "20:0;note"} << none << "CP" << 0 << QStringList{"15"} << false
            << QStringList{"25", "300.00", "N/A"} << none << QStringList{overMax} << 0 << true;
        // A maximum of N/A, like a maximum of 0, never warns however large the quantity gets: 1010
        // x 12 = 12120.
        QTest::newRow("maximum 0 and N/A never warn")
            << QStringList{"10", "120", "12", "N/A", "N/A:0;"} << none << "CP" << 0 << QStringList{"1000"} << false
            << QStringList{"1010", "12120.00", "N/A"} << none << none << 0 << true;
        // A minimum of 5 against 10 - 7.5 = 2.5 warns but still writes; the total becomes 120 -
        // 7.5 x 12 = 30.
        QTest::newRow("minimum undershot")
            << QStringList{"10", "120", "12", "N/A", "0:5;"} << none << "CP" << 1 << QStringList{"7.5"} << false
            << QStringList{"2.5", "30.00", "N/A"} << none << QStringList{underMin} << 0 << true;
        // A typed -5 is added as it stands, so an increase of -5 gives quantity 5 and total 60.00
        // with no message.
        QTest::newRow("negative quantity taken as typed")
            << plain << none << "CP" << 0 << QStringList{"-5"} << false << QStringList{"5", "60.00", "N/A"} << none
            << none << 0 << true;
        // Text that is not a number counts as one error and changes nothing.
        QTest::newRow("quantity not a number") << plain << none << "CP" << 0 << QStringList{"abc"} << false
                                               << QStringList{"10", "120", "N/A"} << none << none << 1 << false;
        // An oldest price that does not parse gives two errors over the run, and nothing is
        // written.
        QTest::newRow("old price that is not a number")
            << QStringList{"10", "120", "12", "1x;", "0:0;"} << none << "OP" << 0 << QStringList{"1"} << false
            << QStringList{"10", "120", "1x;"} << none << none << 2 << false;
        // Choosing a new price but leaving its box empty gives one error, and nothing is written.
        QTest::newRow("new price left empty") << plain << none << "NP:" << 0 << QStringList{"2"} << false
                                              << QStringList{"10", "120", "N/A"} << none << none << 1 << false;
    }

    // Plays one row in order: seed the history, optionally block history inserts, open the form,
    // set the price choice and direction, then type each quantity and press OK.
    void operation()
    {
        QFETCH(QStringList, entry);
        QFETCH(QStringList, seeded);
        QFETCH(QString, choice);
        QFETCH(int, operation);
        QFETCH(QStringList, attempts);
        QFETCH(bool, historyRefused);
        QFETCH(QStringList, written);
        QFETCH(QStringList, history);
        QFETCH(QStringList, messages);
        QFETCH(int, errors);
        QFETCH(bool, closed);

        Shop shop(entry[0], entry[1], entry[2], entry[3], entry[4]);
        // Seeded records use the default entry price 12 as their oprice.
        for (const QString &h : seeded)
            shop.addHistory(h.section(':', 0, 0), h.section(':', 1));
        if (historyRefused) {
            Database db(shop.prs);
            // RAISE(ABORT) in this BEFORE INSERT trigger rejects each new Details row and leaves
            // the seeded rows in place.
            db.exec("CREATE TRIGGER refuse BEFORE INSERT ON Details BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }

        FrmStock form(shop.app.context(), shop.adodc);
        form.show();
        // Opening the form must raise no error of its own, so any errors counted later come from
        // the operation.
        QVERIFY(shop.app.services().errors.isEmpty());
        if (choice == "OP") {
            child<QRadioButton>(form, "OptOP")->click();
        } else if (choice.startsWith("NP:")) {
            child<QRadioButton>(form, "OptNP")->click();
            child<QLineEdit>(form, "TxtNP")->setText(choice.mid(3));
        }
        // The direction buttons are named by index: 0 increases, 1 decreases.
        child<QRadioButton>(form, QString("OptOperation(%1)").arg(operation))->click();
        for (const QString &quantity : attempts) {
            // Each attempt needs the form still open, so an OK that closes it before the last
            // attempt fails here.
            QVERIFY(form.isVisible());
            child<QLineEdit>(form, "TxtQty")->setText(quantity);
            child<QPushButton>(form, "CmdOK")->click();
        }

        // Visibility and acceptance are both checked, because a refused OK neither closes nor
        // accepts the form.
        QCOMPARE(form.isVisible(), !closed);
        QCOMPARE(form.result() == QDialog::Accepted, closed);
        QCOMPARE(shop.messages(), messages);
        QCOMPARE(shop.app.services().errors.size(), errors);
        QCOMPARE((QStringList{shop.field("Quantity"), shop.field("Total"), shop.field("Price List")}), written);
        // The operation may warn about the limits in Qty Details, but it never rewrites them.
        QCOMPARE(shop.field("Qty Details"), entry[4]);
        QCOMPARE(shop.history(), history);
        QCOMPARE(shop.field("Price"), entry[2]); // never changed here
        // The other entry is untouched.
        QCOMPARE(shop.adodc.recordSet()->valueAt(0, shop.adodc.recordSet()->fieldIndex("Quantity")).toString(),
                 QString("1"));
    }

    // Quantities and prices are written as a person writes them, never in exponent form, in the
    // entry (as the grid shows it) and in its price history.
    // clang-format off
    void numbersWrittenInPlainDecimal_data()
    {
        // Each row picks numbers that a short float format or single precision would put in
        // exponent form or round. 10000000 reaches eight digits, 16777217 is the first integer a
        // 32-bit float cannot hold, and 0.1 + 0.2 is not exactly 0.3 in binary doubles.
        QTest::addColumn<QStringList>("entry"); // Quantity, Total, Price, Price List
        QTest::addColumn<QString>("choice");    // CP, OP (oldest price) or NP:<new price>
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("written"); // Quantity, Total, Price List
        QTest::addColumn<QString>("history");     // OPrice|Price|Stock, or empty for none

        // 9999999 + 1 = 10000000. The total stays 0 because the price is 0, and is written as
        // 00.00.
        QTest::newRow("quantity 9999999 + 1")
            << QStringList{"9999999", "0", "0", "N/A"} << "CP" << "1" << QStringList{"10000000", "00.00", "N/A"}
            << "";
        QTest::newRow("quantity 16777216 + 1")
            << QStringList{"16777216", "0", "0", "N/A"} << "CP" << "1" << QStringList{"16777217", "00.00", "N/A"}
            << "";
        QTest::newRow("quantity 0 + 0.00001")
            << QStringList{"0", "0", "12", "N/A"} << "CP" << "0.00001" << QStringList{"0.00001", "00.00", "N/A"}
            << "";
        // 10000000 x 0.00001 = 100, written as 100.00. The history keeps the entry price 12 as
        // OPrice, plus the new price and the stock as typed.
        QTest::newRow("10000000 at the new price 0.00001")
            << QStringList{"0", "0", "12", "N/A"} << "NP:0.00001" << "10000000"
            << QStringList{"10000000", "100.00", "0.00001;"} << "12|0.00001|10000000";
        // The twenty-one-digit entry price goes into the history in full as OPrice. One more at
        // the oldest price 5 gives quantity 2 and total 5 + 5 = 10.
        QTest::newRow("entry price 100000000000000000000")
            << QStringList{"1", "5", "100000000000000000000", "5;"} << "OP" << "1"
            << QStringList{"2", "10.00", "5;"} << "100000000000000000000|5|1";
        // 0.1 + 0.2 = 0.3, and 1 + 0.2 x -2.5 = 0.5, written as 00.50. A negative new price is
        // accepted and listed as -2.5.
        QTest::newRow("fractions and negatives")
            << QStringList{"0.1", "1", "10", "N/A"} << "NP:-2.5" << "0.2" << QStringList{"0.3", "00.50", "-2.5;"}
            << "10|-2.5|0.2";
    }
    // clang-format on
    void numbersWrittenInPlainDecimal()
    {
        // Types with real key events rather than setText, so whatever filtering the boxes apply is
        // part of the result. It then checks the record, a grid model and the history database.
        QFETCH(QStringList, entry);
        QFETCH(QString, choice);
        QFETCH(QString, typed);
        QFETCH(QStringList, written);
        QFETCH(QString, history);

        Shop shop(entry[0], entry[1], entry[2], entry[3]);
        // A model over the same record set, used to read the text as the grid shows it.
        RecordSetModel grid(shop.adodc.recordSet());
        FrmStock form(shop.app.context(), shop.adodc);
        form.show();
        if (choice == "OP") {
            child<QRadioButton>(form, "OptOP")->click();
        } else if (choice.startsWith("NP:")) {
            child<QRadioButton>(form, "OptNP")->click();
            QTest::keyClicks(child<QLineEdit>(form, "TxtNP"), choice.mid(3));
        }
        QTest::keyClicks(child<QLineEdit>(form, "TxtQty"), typed);
        QTest::mouseClick(child<QPushButton>(form, "CmdOK"), Qt::LeftButton);

        QCOMPARE(shop.app.services().errors.size(), 0);
        QVERIFY(!form.isVisible());
        QCOMPARE((QStringList{shop.field("Quantity"), shop.field("Total"), shop.field("Price List")}), written);
        // Finds the edited entry's row in the model by its rowid.
        const int row = grid.rowOf(shop.adodc.recordSet()->rowid());
        const auto shown = [&](const QString &field) {
            return grid.index(row, shop.adodc.recordSet()->fieldIndex(field)).data().toString();
        };
        QCOMPARE((QStringList{shown("Quantity"), shown("Total"), shown("Price List")}), written);

        Database db(shop.prs);
        QStringList records;
        for (const auto &r : db.rows("SELECT OPrice, Price, Stock FROM Details"))
            records << r.value(0).toString() + '|' + r.value(1).toString() + '|' + r.value(2).toString();
        // An empty history column means no record at all.
        QCOMPARE(records, history.isEmpty() ? QStringList() : QStringList{history});
    }

    // The form takes the narration from the text after the semicolon in Qty Details. Editing it
    // through FrmQtyN and then confirming a stock operation rewrites only that part and keeps the
    // limits 20:2.
    void historyRecordAndNarrationWritten()
    {
        Shop shop("10", "120", "12.00", "9.5;", "20:2;old note");
        FrmStock form(shop.app.context(), shop.adodc);
        QCOMPARE(form.particulars(), particulars);
        QCOMPARE(form.narration(), QString("old note"));
        // Runs once the narration dialog goes modal: it checks the dialog starts from the stored
        // narration, then confirms a new one.
        whenModal<FrmQtyN>([](FrmQtyN *narration) {
            auto *box = child<QLineEdit>(*narration, "TxtVal");
            QCOMPARE(box->text(), QString("old note"));
            box->setText("boxes of 50");
            child<QPushButton>(*narration, "CmdOK")->click();
        });
        child<QPushButton>(form, "CmdNarration")->click();
        QCOMPARE(form.narration(), QString("boxes of 50"));
        // The only old price is 9.5, so the increase of 3 is recorded at 9.5.
        child<QRadioButton>(form, "OptOP")->click();
        child<QLineEdit>(form, "TxtQty")->setText("3");
        child<QPushButton>(form, "CmdOK")->click();
        QCOMPARE(shop.field("Qty Details"), QString("20:2;boxes of 50"));
        QCOMPARE(form.newQtyDetails(), QString("20:2;boxes of 50"));
        Database db(shop.prs);
        // The record is keyed on OPrice 12, the plain form of the entry's 12.00, and filtered to
        // price 9.5. Its record date is the day of the operation.
        const auto records = priceHistory::list(db, shop.key("12"), "9.5");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0], (PriceRecord{particulars, "01/02/2024", QDate::currentDate().toString("dd/MM/yyyy"),
                                          "Acme", "B1", "12", "9.5", "3"}));
    }

    // Tracks, as the price choice changes, whether the new price box, the old price combo and the
    // Details button are enabled, as a three-digit string in that order. It also tracks the price
    // the form would use.
    void priceChoiceStates()
    {
        Shop shop("10", "120", "12", "11;13.25;");
        FrmStock form(shop.app.context(), shop.adodc);
        form.show();
        auto *newPrice = child<QLineEdit>(form, "TxtNP");
        auto *oldPrices = child<QComboBox>(form, "CmbOP");
        auto *useOld = child<QRadioButton>(form, "OptOP");
        // Each bool reaches arg as 0 or 1, so 011 means only the combo and Details are enabled.
        const auto state = [&] {
            return QString("%1%2%3")
                .arg(newPrice->isEnabled())
                .arg(oldPrices->isEnabled())
                .arg(child<QPushButton>(form, "CmdDetails")->isEnabled());
        };
        QVERIFY(child<QRadioButton>(form, "OptCP")->isChecked());
        QVERIFY(child<QRadioButton>(form, "OptOperation(0)")->isChecked());
        QVERIFY(useOld->isEnabled());
        // The price list 11;13.25; gives two old prices, and the first one is selected.
        QCOMPARE(oldPrices->count(), 2);
        QCOMPARE(oldPrices->currentText(), QString("11"));
        QCOMPARE(state(), QString("000"));
        // With the current price chosen, the entry's own price 12 is used.
        QCOMPARE(form.chosenPrice(), 12.0);
        QVERIFY(child<QPushButton>(form, "CmdOK")->isDefault());
        form.grab().save(shotFolder() + "/FrmStock-current.png");

        useOld->click();
        QCOMPARE(state(), QString("011"));
        QCOMPARE(form.chosenPrice(), 11.0);
        oldPrices->setCurrentIndex(1);
        QCOMPARE(form.chosenPrice(), 13.25);
        form.grab().save(shotFolder() + "/FrmStock-old.png");

        child<QRadioButton>(form, "OptNP")->click();
        QCOMPARE(state(), QString("100"));
        QCOMPARE(form.chosenPrice(), 13.25); // until the box changes
        newPrice->setText("14.5");
        QCOMPARE(form.chosenPrice(), 14.5);
        // While enabled, the new price box is painted with a base colour different from the
        // window's.
        QVERIFY(newPrice->palette().color(QPalette::Base) != form.palette().color(QPalette::Window));
        form.grab().save(shotFolder() + "/FrmStock-new.png");

        child<QRadioButton>(form, "OptCP")->click();
        QCOMPARE(state(), QString("000"));
        QCOMPARE(form.chosenPrice(), 12.0);
        QCOMPARE(newPrice->palette().color(QPalette::Base), QColor(212, 208, 200)); // the grey of inactive borders

        // A second Shop with the default N/A price list has nothing to choose from, so OP is
        // disabled and the combo is empty.
        Shop empty; // no old prices
        FrmStock plain(empty.app.context(), empty.adodc);
        QVERIFY(!child<QRadioButton>(plain, "OptOP")->isEnabled());
        QCOMPARE(child<QComboBox>(plain, "CmbOP")->count(), 0);
    }

    // Three records at 13 and one at 14 are stored. FrmPriceHistory, opened for the old price 13,
    // should list only those three, in stored order, and only on its second timer tick.
    void detailsListsHistoryAfterTwoTicks()
    {
        Shop shop("10", "120", "12.00", "13;");
        for (const char *stock : {"5", "2", "7"})
            shop.addHistory("13", stock);
        shop.addHistory("14", "1");
        FrmStock form(shop.app.context(), shop.adodc);
        form.show();
        child<QRadioButton>(form, "OptOP")->click();

        bool checked = false;
        whenModal<FrmPriceHistory>([&](FrmPriceHistory *history) {
            auto *timer = child<QTimer>(*history, "Timer1");
            auto *list = child<QTreeWidget>(*history, "LV1");
            QCOMPARE(history->windowTitle(), QString("Pricing History"));
            // The dialog receives the entry key with OPrice 12 and the chosen price 13.
            QCOMPARE(history->entry().OPrice, QString("12"));
            QCOMPARE(history->price(), QString("13"));
            QCOMPARE(timer->interval(), 1000);
            QSignalSpy ticks(timer, &QTimer::timeout);
            // wait returns at each timeout; 2500 ms leaves room above the 1000 ms interval.
            QVERIFY(ticks.wait(2500)); // one tick: nothing read yet
            QCOMPARE(list->topLevelItemCount(), 0);
            QVERIFY(ticks.wait(2500)); // the second reads the history
            QCOMPARE(list->topLevelItemCount(), 3);
            // The timer stops after the read, so the list is filled only once.
            QVERIFY(!timer->isActive());
            const QTreeWidgetItem *header = list->headerItem();
            QCOMPARE((QStringList{header->text(0), header->text(1), header->text(2)}),
                     (QStringList{"Price", "Date", "Stock"}));
            // The three columns share the viewport width equally, rounded down by integer
            // division: a 400-pixel viewport gives 133 each.
            const int third = list->viewport()->width() / 3;
            for (int c = 0; c < 3; ++c)
                QCOMPARE(list->columnWidth(c), third);
            QStringList rows;
            for (int i = 0; i < 3; ++i) {
                const QTreeWidgetItem *item = list->topLevelItem(i);
                rows << item->text(0) + ' ' + item->text(1) + ' ' + item->text(2);
            }
            QCOMPARE(rows, (QStringList{"13 03/04/2024 5", "13 03/04/2024 2", "13 03/04/2024 7"}));
            history->grab().save(shotFolder() + "/FrmPriceHistory.png");
            checked = true;
            child<QPushButton>(*history, "CmdOK")->click();
        });
        child<QPushButton>(form, "CmdDetails")->click();
        QVERIFY(checked);
        // A non-empty history produces no No Record message.
        QVERIFY(shop.messages().isEmpty());
    }

    // getData reports an empty history as a message with the exclamation icon. With the file gone,
    // it counts one error and leaves the list empty.
    void noHistoryAndMissingDatabase()
    {
        Shop shop;
        FrmPriceHistory history(shop.app.context(), shop.key("12"), "13");
        history.getData();
        QCOMPARE(shop.messages(), QStringList{"No History available.|No Record"});
        QCOMPARE(shop.app.services().lastMessage().icon, MsgIcon::Exclamation);

        QFile::remove(shop.prs);
        history.getData();
        QCOMPARE(shop.app.services().errors.size(), 1);
        QCOMPARE(child<QTreeWidget>(history, "LV1")->topLevelItemCount(), 0);
        QVERIFY(!QFile::exists(shop.prs)); // reading never creates it
    }

    // openStockOperation works on the view's current entry even when a search shows only some
    // fields, and refuses with a message when the view has no records.
    void openingCommand()
    {
        Shop shop;
        QWidget owner;
        // A search that shows some fields only: the operation works on the whole entry found.
        QVERIFY(shop.search(particulars, {"Particulars"}));
        bool shown = false;
        whenModal<FrmStock>([&](FrmStock *form) {
            QCOMPARE(form->windowTitle(), QString("Stock Operation"));
            // By the time the form is modal, the view no longer hides any fields.
            QVERIFY(!shop.view.hidesFields());
            shown = true;
            QTest::keyClick(form, Qt::Key_Escape); // Cancel: nothing written
        });
        openStockOperation(shop.app.context(), shop.view, &owner);
        QVERIFY(shown);
        QCOMPARE(shop.field("Particulars"), particulars);
        QCOMPARE(shop.field("Quantity"), QString("10"));

        // A query that matches no row leaves the view empty.
        shop.adodc.openQuery("SELECT * FROM \"Screws\" WHERE Particulars = ?", {"nothing"});
        openStockOperation(shop.app.context(), shop.view, &owner);
        QCOMPARE(shop.messages(), QStringList{"No records available to perform this task|Empty Records"});
    }

    // The main window's CmdStock button and mnuStock action use the main window's own record view,
    // not the Shop's.
    void mainWindowCommand()
    {
        Shop shop;
        MainFrm mw(shop.app.context());
        // The control pad is enabled first, so the click below reaches a view with nothing open
        // and only reports empty records.
        mw.EnableDisableControlPad(true);
        child<QPushButton>(mw, "CmdStock")->click(); // nothing open in the record view
        QCOMPARE(shop.messages(), QStringList{"No records available to perform this task|Empty Records"});

        // Opens the Shop's database in the main window's view, passing the file name without its
        // last four characters.
        mw.recordView().Adodc1->openDBase(shop.adodc.databaseFile().chopped(4));
        mw.recordView().Adodc1->openRecordset("Screws");
        // The last row is the second entry: 10 + 2 = 12, and 120 + 2 x 12 = 144.00.
        mw.recordView().Adodc1->recordSet()->moveLast();
        bool shown = false;
        whenModal<FrmStock>([&](FrmStock *form) {
            child<QLineEdit>(*form, "TxtQty")->setText("2");
            shown = true;
            child<QPushButton>(*form, "CmdOK")->click();
        });
        child<QAction>(mw, "mnuStock")->trigger();
        QVERIFY(shown);
        QCOMPARE(mw.recordView().Adodc1->recordSet()->value("Quantity").toString(), QString("12"));
        QCOMPARE(mw.recordView().Adodc1->recordSet()->value("Total").toString(), QString("144.00"));
        QCOMPARE(shop.app.services().errors.size(), 0);
    }
};

// QTEST_MAIN gives the binary its application object and runs every private slot in declaration
// order.
QTEST_MAIN(TestFrmStock)
#include "tst_frmstock.moc"
