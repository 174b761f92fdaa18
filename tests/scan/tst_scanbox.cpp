#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "records/CsvCommands.h"
#include "scan/CodeCommands.h"
#include "scan/CodeStore.h"
#include "scan/ScanBox.h"
#include "store/RecordSet.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kvl;
using namespace kvl::test;

namespace {

// Plays a hand scanner: the code typed into the box, then the key that ends it.
void scan(Shop &shop, const QString &code, Qt::Key end = Qt::Key_Return)
{
    auto *box = child<QLineEdit>(*shop.mw, "txtScan");
    box->setFocus();
    QTest::keyClicks(box, code);
    QTest::keyClick(box, end);
}

QString currentParticulars(const Shop &shop)
{
    const RecordSet *records = shop.mw->recordView().Adodc1->recordSet();
    return records->isBOF() || records->isEOF() ? QString() : records->value("Particulars").toString();
}

} // namespace

class TestScanBox : public QObject
{
    Q_OBJECT

private slots:
    // A known code opens its category and makes its entry current, whatever is open; the box
    // is left empty for the next scan. A scanner that ends with Tab works the same.
    void scanShowsTheEntry()
    {
        Shop shop;
        {
            Database db(shop.handFile());
            entryCodes::add(db, "Pliers", 2, "4006381333931", 1);
            entryCodes::add(db, "Pliers", 3, "BOX-6", 6);
        }
        shop.mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(shop.mw.get()));
        shop.open("TOOLSHANDEMPTY");
        scan(shop, "4006381333931");
        QCOMPARE(shop.mw->recordView().openCategoryNode(), shop.node("TOOLSHANDPLIERS"));
        QCOMPARE(currentParticulars(shop), QString("Combination"));
        QCOMPARE(child<QLineEdit>(*shop.mw, "txtScan")->text(), QString());
        QCOMPARE(shop.mw->scanBox().lineText(), QString("4006381333931: \"Combination\" in Tools \\ Hand \\ Pliers"));
        QVERIFY(!shop.mw->scanBox().lineIsProblem());

        // From search mode: the search ends, as when another category is opened.
        QVERIFY(shop.mw->recordView().enterSearch("SELECT rowid, * FROM Pliers WHERE Particulars = ?", {"Long nose"},
                                                  {}));
        QCOMPARE(shop.mw->recordView().mode(), RecordView::Mode::Searching);
        // Two known codes sent without Enter between them: said so, nothing offered.
        {
            Database db(shop.handFile());
            entryCodes::add(db, "Pliers", 1, "96385074", 1);
        }
        scan(shop, "400638133393196385074");
        QCOMPARE(shop.mw->scanBox().lineText(),
                 QString("Two codes ran together (4006381333931 and 96385074): scan one at a time."));
        QVERIFY(child<QToolButton>(*shop.mw, "cmdAddCode")->isHidden());
        scan(shop, "BOX-6", Qt::Key_Tab);
        QCOMPARE(shop.mw->recordView().mode(), RecordView::Mode::Browsing);
        QVERIFY(child<QWidget>(*shop.mw, "TV1")->isEnabled());
        QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
        QCOMPARE(currentParticulars(shop), QString("Diagonal"));
        QCOMPARE(shop.mw->scanBox().lineText(), QString("BOX-6 (a pack of 6): \"Diagonal\" in Tools \\ Hand \\ Pliers"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*shop.mw, "txtScan"));
    }

    // An unknown code says so in the line and offers to give it to the current entry; a code
    // refused by its check says why; neither opens a dialog.
    void unknownAndRefusedCodes()
    {
        Shop shop;
        shop.mw->resize(1280, 800);
        shop.mw->show();
        QVERIFY(QTest::qWaitForWindowActive(shop.mw.get()));
        auto *offer = child<QToolButton>(*shop.mw, "cmdAddCode");
        // Nothing open: no entry to give the code to.
        scan(shop, "96385074");
        QCOMPARE(shop.mw->scanBox().lineText(), QString("No entry holds the code 96385074."));
        QVERIFY(shop.mw->scanBox().lineIsProblem());
        QVERIFY(offer->isHidden());

        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        scan(shop, "96385074");
        QVERIFY(!offer->isHidden());
        // Without the mouse: Alt+U from the box.
        QTest::keyClick(child<QLineEdit>(*shop.mw, "txtScan"), Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(shop.mw->scanBox().lineText(), QString("96385074 now belongs to \"Combination\"."));
        {
            Database db(shop.handFile());
            QCOMPARE(entryCodes::of(db, "Pliers", 2).size(), 1);
        }
        // Found now, from anywhere.
        shop.open("TOOLSHANDEMPTY");
        scan(shop, "96385074");
        QCOMPARE(currentParticulars(shop), QString("Combination"));

        // A category file whose codes cannot be read is named with the unknown code.
        {
            Database db(shop.handFile());
            db.exec("DROP TABLE kvl_codes");
            db.exec("CREATE TABLE kvl_codes (code TEXT)");
        }
        scan(shop, "BOX-9");
        QVERIFY(shop.mw->scanBox().lineText().startsWith(
            "No entry holds the code BOX-9. The codes of Tools/Hand.mdb could not be read: "));

        scan(shop, "4006381333932");
        QCOMPARE(shop.mw->scanBox().lineText(),
                 QString("The check digit of the EAN-13 code 4006381333932 is wrong: it should be 1, not 2."));
        QVERIFY(offer->isHidden());
        QCOMPARE(shop.app.services().messages.size(), 0);
    }

    // "New entry with this code" opens the entry form; the entry it saves gets the code, and a form
    // closed without saving gives it to no entry.
    void newEntryWithTheCode()
    {
        Shop shop;
        shop.mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(shop.mw.get()));
        shop.open("TOOLSHANDPLIERS");
        RecordCommands &commands = shop.mw->recordCommands();
        RecordSet *records = shop.mw->recordView().Adodc1->recordSet();
        scan(shop, "96385074");
        auto *offer = child<QToolButton>(*shop.mw, "cmdNewWithCode");
        QVERIFY(!offer->isHidden());
        offer->click();
        QVERIFY(commands.frmNE());
        QCOMPARE(shop.mw->scanBox().lineText(), QString("The new entry gets the code 96385074 when it is saved."));
        // What the form does when it saves an entry.
        const qint64 added = records->addNew({{"Particulars", QString("Slip joint")}});
        emit commands.entrySaved();
        QCOMPARE(shop.mw->scanBox().lineText(), QString("The new entry holds the code 96385074."));
        {
            Database db(shop.handFile());
            QCOMPARE(entryCodes::of(db, "Pliers", added).size(), 1);
        }
        // Only the first entry saved gets it.
        const qint64 second = records->addNew({{"Particulars", QString("Water pump")}});
        emit commands.entrySaved();

        scan(shop, "BOX-7");
        child<QToolButton>(*shop.mw, "cmdNewWithCode")->click();
        commands.closeEntryForm();
        const qint64 third = records->addNew({{"Particulars", QString("Fencing")}});
        emit commands.entrySaved();
        Database db(shop.handFile());
        QVERIFY(entryCodes::of(db, "Pliers", second).isEmpty());
        QVERIFY(entryCodes::of(db, "Pliers", third).isEmpty());
        QCOMPARE(db.scalar("SELECT count(*) FROM kvl_codes").toInt(), 1);
    }

    // An import that gives codes checks them against every category of the data folder.
    void importChecksCodesEverywhere()
    {
        Shop shop;
        {
            Database db(shop.handFile());
            entryCodes::add(db, "Pliers", 2, "4006381333931", 1);
        }
        shop.open("TOOLSHANDEMPTY");
        auto *csv = shop.mw->findChild<CsvCommands *>("csvCommands");
        const QString file = shop.app.path("in.csv");
        const auto importLines = [&](const QByteArray &rows) {
            shop.app.writeFile("in.csv", "Particulars,Codes\r\n" + rows);
            shop.app.services().openFiles.enqueue(file);
            csv->onImportCsv();
            return shop.app.services().lastMessage().text;
        };
        QCOMPARE(importLines("Bolt,4006381333931\r\n"),
                 QString("Nothing was imported.\r\n\r\nLine 2, field \"Codes\": The code 4006381333931 is held by "
                         "\"Combination\" in Tools \\ Hand \\ Pliers."));
        QVERIFY(importLines("Bolt,96385074; BOX-6*6\r\n").startsWith("1 entry was added to Empty."));
        scan(shop, "BOX-6");
        QCOMPARE(currentParticulars(shop), QString("Bolt"));
    }

    // Give Codes: the whole category or the current entry, each entry without a code once.
    void giveCodes()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        auto *give = shop.mw->findChild<QAction *>("mnuGiveCodes");
        QVERIFY(give->isEnabled());
        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        shop.app.services().setNextAnswer(MsgAnswer::No);
        give->trigger();
        QCOMPARE(shop.app.services().lastMessage().text, QString("1 entry was given a code."));
        shop.app.services().setNextAnswer(MsgAnswer::Yes);
        give->trigger();
        QCOMPARE(shop.app.services().lastMessage().text, QString("2 entries were given codes."));
        shop.app.services().setNextAnswer(MsgAnswer::Yes);
        give->trigger();
        QCOMPARE(shop.app.services().lastMessage().text, QString("Every entry holds a code already."));
        Database db(shop.handFile());
        QCOMPARE(entryCodes::of(db, "Pliers", 2)[0].code, inStoreEan13(0));
        QCOMPARE(db.scalar("SELECT count(DISTINCT code) FROM kvl_codes").toInt(), 3);
        // The grid's menu shows the current entry's codes, with the pack quantity when above one.
        entryCodes::add(db, "Pliers", 2, "BOX-6", 6);
        auto *codes = shop.mw->findChild<CodeCommands *>("codeCommands");
        shop.mw->recordView().Adodc1->recordSet()->moveTo(1);
        std::unique_ptr<QMenu> menu(codes->entryMenu(nullptr, {give}));
        QStringList shown;
        for (const QAction *a : menu->actions())
            shown << a->text();
        QCOMPARE(shown, QStringList({"Codes", inStoreEan13(0), "BOX-6  (a pack of 6)", "", "&Give Codes..."}));
        // Nothing open: nothing to give codes to.
        shop.open("TOOLSHAND");
        QVERIFY(!give->isEnabled());
    }

    // Rows chosen in the grid (Ctrl+click) are offered instead of the current entry alone; a move
    // within the choice keeps it, a move elsewhere chooses that row alone.
    void giveCodesToChosenRows()
    {
        Shop shop;
        shop.mw->show();
        QVERIFY(QTest::qWaitForWindowExposed(shop.mw.get()));
        shop.open("TOOLSHANDPLIERS");
        auto *grid = child<QTableView>(*shop.mw, "DG1");
        RecordSet *records = shop.mw->recordView().Adodc1->recordSet();
        const auto chosen = [grid] { return grid->selectionModel()->selectedRows().size(); };
        records->moveTo(0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(2, 0)).center());
        QCOMPARE(chosen(), 2);
        QCOMPARE(records->currentRow(), 2);
        records->moveTo(0);
        QCOMPARE(chosen(), 2);
        shop.app.services().setNextAnswer(MsgAnswer::No);
        shop.mw->findChild<QAction *>("mnuGiveCodes")->trigger();
        const auto &asked = shop.app.services().messages;
        QVERIFY2(asked[asked.size() - 2].text.endsWith("No: the 2 entries chosen."), qPrintable(asked[asked.size() - 2].text));
        QCOMPARE(shop.app.services().lastMessage().text, QString("2 entries were given codes."));
        Database db(shop.handFile());
        QCOMPARE(db.scalar("SELECT group_concat(entry) FROM (SELECT entry FROM kvl_codes ORDER BY entry)").toString(),
                 QString("1,3"));
        records->moveTo(1);
        QCOMPARE(chosen(), 1);
    }

    // F8 and Ctrl+B reach the box from anywhere in the window; while a dialog of the program is
    // open they do nothing, and what a scanner types goes to the dialog.
    void shortcutsReachTheBox()
    {
        Shop shop;
        shop.mw->show();
        QVERIFY(QTest::qWaitForWindowActive(shop.mw.get()));
        auto *box = child<QLineEdit>(*shop.mw, "txtScan");
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_F8), QKeySequence(Qt::CTRL | Qt::Key_B)}) {
            child<QWidget>(*shop.mw, "TV1")->setFocus();
            QVERIFY(!box->hasFocus());
            QTest::keySequence(shop.mw.get(), keys);
            QVERIFY(box->hasFocus());
        }
        QDialog dialog(shop.mw.get());
        auto *field = new QLineEdit(&dialog);
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        field->setFocus();
        QTest::keySequence(&dialog, QKeySequence(Qt::Key_F8));

        QTest::keyClicks(field, "4006381333931");
        QCOMPARE(field->text(), QString("4006381333931"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(box->text(), QString());
    }
};

QTEST_MAIN(TestScanBox)
#include "tst_scanbox.moc"
