/*
 * Drives the record commands (add, edit, update and delete of a category entry) against a fixture
 * that holds a real category table, a record view and recorded message services. Each test builds
 * an EntryFixture, makes a RecordCommands on its context and view, lets the fixture follow the
 * commands, then calls a command slot and checks the form, the table rows, the messages and the
 * files that result. Answers to questions are queued on the services before the command that asks
 * them, and they are taken in the order the questions come. Forms are watched through QPointer,
 * because a closed form goes away only after events are processed, so its end is awaited with
 * QTRY_VERIFY.
 */
#include "EntryFixture.h"
#include "JournalRows.h"
#include "app/MainFrm.h"
#include "store/DataControl.h"
#include "store/RecordSetModel.h"
#include "view/RecordView.h"
#include "records/PriceHistory.h"
#include "records/RecordCommands.h"
#include "store/Database.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

using namespace kvl;
using test::child;
using test::EntryFixture;
using test::fieldBox;

namespace {

// Text of the message that edit and delete show when the table has no entries; its title is Empty
// Records.
const QString NoRecords = "No records available to perform this task";

// Three entries in table order Bolt, Nut and Washer, and only Nut has a price of its own, 12. The
// tests below expect the fixture to give every row Quantity 4, Total 48, Bin B1, Qty Details
// 10:2;Keep and Price List 12;13;.
QList<QMap<QString, QString>> threeEntries()
{
    return {{{"Particulars", "Bolt"}}, {{"Particulars", "Nut"}, {"Price", "12"}}, {{"Particulars", "Washer"}}};
}

} // namespace

class TestRecordCommands : public QObject
{
    Q_OBJECT

private slots:
    // The Add button and the Add menu item open the same form; the rows differ only in whether a
    // search that shows part of the table is undone first.
    void addButtonAndMenuItem_data()
    {
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("showsAllFields");

        QTest::newRow("menu item") << false << false;
        QTest::newRow("button") << true << true;
    }

    // The button shows the whole table first when a search shows some fields only.
    void addButtonAndMenuItem()
    {
        QFETCH(bool, button);
        QFETCH(bool, showsAllFields);
        EntryFixture f({}, threeEntries());
        // The search leaves one of the three entries visible with its Particulars field only, so
        // the view hides fields until the whole table is shown again.
        QVERIFY(f.search("Nut", {"Particulars"}));
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);

        // Both paths open the form in Add mode, with OK shown and Update hidden, and raise the
        // fixture's opened counter once.
        button ? commands.onAdd() : commands.onAddMenu();
        QPointer<NewEntry> form = commands.frmNewEntry();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->mode(), NewEntry::Mode::Add);
        QVERIFY(!child<QPushButton>(*form, "CmdOK")->isHidden());
        QVERIFY(child<QPushButton>(*form, "CmdUpdate")->isHidden());
        QVERIFY(commands.frmNE());
        QCOMPARE(f.openedCalls, 1);
        QCOMPARE(!f.view.hidesFields(), showsAllFields);
        QCOMPARE(f.rs()->recordCount(), showsAllFields ? 3 : 1);
        QCOMPARE(f.tree.focusWidget(), &f.tree);

        // Unloading clears the form flag at once, while the form itself goes away only once events
        // are processed, hence QTRY_VERIFY.
        commands.unloadNewEntry();
        QVERIFY(!commands.frmNE());
        QTRY_VERIFY(!form);
    }

    void editAndDeleteNeedARecord_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit") << true;
        QTest::newRow("delete") << false;
    }

    void editAndDeleteNeedARecord()
    {
        QFETCH(bool, edit);
        // A fixture with no entries, so each command shows a single Empty Records message and
        // opens no form.
        EntryFixture f;
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        edit ? commands.onEdit() : commands.onDelete();
        QCOMPARE(f.services().messages.size(), 1);
        QCOMPARE(f.services().lastMessage().text, NoRecords);
        QCOMPARE(f.services().lastMessage().title, QString("Empty Records"));
        QVERIFY(!commands.frmNewEntry());
        QVERIFY(!commands.frmNE());
    }

    void updateWritesTheRecordEditOpened()
    {
        EntryFixture f({}, threeEntries());
        f.app.writeFile("All Categories/Brnd.brd", "Acme\r\n");
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        // Row 1 is Nut. Edit remembers the key values it opened on, Nut at price 12, and Update
        // must write to that entry even after the main window moves to Bolt.
        f.rs()->moveTo(1);
        commands.onEdit();
        QPointer<NewEntry> form = commands.frmNewEntry();
        QVERIFY(form);
        QCOMPARE(form->openedKeyValues().Particulars, QString("Nut"));
        QCOMPARE(form->openedKeyValues().OPrice, QString("12"));
        QVERIFY(commands.frmNE());
        QCOMPARE(f.openedCalls, 0); // the control pad stays on
        QVERIFY(child<QPushButton>(*form, "CmdOK")->isHidden());

        f.rs()->moveFirst(); // the user moves on in the main window
        fieldBox(*form, "Particulars")->setText("Hex nut");
        fieldBox(*form, "Quantity")->setText("5");
        // TxtMaxQty replaces the first part of Qty Details, so 10:2;Keep becomes 2.5:2;Keep on the
        // Nut row only.
        child<QLineEdit>(*form, "TxtMaxQty")->setText("2.5");
        child<QPushButton>(*form, "CmdUpdate")->click();

        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        QCOMPARE(f.column("Particulars"), QStringList({"Bolt", "Hex nut", "Washer"}));
        QCOMPARE(f.column("Quantity"), QStringList({"4", "5", "4"}));
        QCOMPARE(f.column("Total"), QStringList({"48", "48", "48"})); // Auto Total is off in edit mode
        QCOMPARE(f.column("Qty Details"), QStringList({"10:2;Keep", "2.5:2;Keep", "10:2;Keep"}));
        QCOMPARE(f.column("Price List"), QStringList({"12;13;", "12;13;", "12;13;"}));
        // The write leaves the record set where the user put it, on row 0.
        QCOMPARE(f.rs()->currentRow(), 0);
        // The brand file that held one Acme line holds two after Update.
        QCOMPARE(f.app.readFile("All Categories/Brnd.brd"), QByteArray("Acme\r\nAcme\r\n"));
        QCOMPARE(f.refreshCalls, 1);
        QTRY_VERIFY(!form);           // Update closes the form
        QVERIFY(commands.frmNE()); // left as it was
    }

    // A stock operation or a new picture made while the form is open for an edit is kept: Update
    // writes only what the user changed in the form.
    void updateKeepsChangesMadeMeanwhile()
    {
        EntryFixture f({}, threeEntries());
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        f.rs()->moveTo(1);
        commands.onEdit();
        QPointer<NewEntry> form = commands.frmNewEntry();
        QVERIFY(form);
        const qint64 rowid = f.rs()->rowid();
        // These values are written behind the form's back while it still shows the old ones, so
        // the expectations below tell the form's change apart from the others.
        f.rs()->update(rowid, {{"Quantity", "9"}, {"Total", "108.00"}, {"Price List", "12;13;14;"},
                               {"Picture", "NUT.JPG"}});
        fieldBox(*form, "Particulars")->setText("Hex nut");
        child<QPushButton>(*form, "CmdUpdate")->click();

        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        QCOMPARE(f.column("Particulars"), QStringList({"Bolt", "Hex nut", "Washer"}));
        QCOMPARE(f.column("Quantity"), QStringList({"4", "9", "4"}));
        QCOMPARE(f.column("Total"), QStringList({"48", "108.00", "48"}));
        QCOMPARE(f.column("Picture").at(1), QString("NUT.JPG"));
        QCOMPARE(f.column("Qty Details"), QStringList({"10:2;Keep", "10:2;Keep", "10:2;Keep"}));
        QTRY_VERIFY(!form);
    }

    void updateOfADeletedRecordIsRefused()
    {
        EntryFixture f({}, threeEntries());
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        commands.onEdit();
        QPointer<NewEntry> form = commands.frmNewEntry();
        // Edit opened on Bolt, the first row; removing that row before Update makes the write
        // fail, and the message carries error number 3167.
        f.rs()->deleteCurrent();
        fieldBox(*form, "Particulars")->setText("Hex bolt");
        child<QPushButton>(*form, "CmdUpdate")->click();
        QVERIFY(f.services().lastMessage().text.startsWith(
            "Entry could not be completed because the following error has occurred.\r\n\r\nError Number : 3167"));
        // The failed Update leaves the form open, so the test deletes it itself.
        QVERIFY(form && !form->isHidden());
        QCOMPARE(f.column("Particulars"), QStringList({"Nut", "Washer"}));
        delete form;
    }

    void editAgainReopensOnTheNewRecord()
    {
        EntryFixture f({}, threeEntries());
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        commands.onEdit();
        QPointer<NewEntry> first = commands.frmNewEntry();
        // A second Edit on Washer closes the form opened on Bolt and opens a new one, whose key
        // values and Bin change apply to Washer only.
        f.rs()->moveLast();
        commands.onEdit();
        QTRY_VERIFY(!first);
        NewEntry *form = commands.frmNewEntry();
        QCOMPARE(fieldBox(*form, "Particulars")->text(), QString("Washer"));
        QCOMPARE(form->openedKeyValues().Particulars, QString("Washer"));
        fieldBox(*form, "Bin")->setText("C3");
        child<QPushButton>(*form, "CmdUpdate")->click();
        QCOMPARE(f.column("Bin"), QStringList({"B1", "B1", "C3"}));
    }

    void editAfterASearchKeepsTheChosenRecord()
    {
        EntryFixture f({}, threeEntries());
        QVERIFY(f.search("Washer", {"Particulars"}));
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        // Edit undoes the search: the view returns to Browsing over all three entries, yet the
        // form keeps Washer, the entry the search had chosen.
        commands.onEdit();
        QCOMPARE(f.view.mode(), RecordView::Mode::Browsing);
        QCOMPARE(f.rs()->recordCount(), 3);
        QCOMPARE(fieldBox(*commands.frmNewEntry(), "Particulars")->text(), QString("Washer"));
        QCOMPARE(commands.frmNewEntry()->openedKeyValues().Particulars, QString("Washer"));
    }

    // An entry found by a search and gone from the table since (another program removed it): the
    // command stops instead of acting on the table's first entry.
    void commandsAfterASearchWithoutRowidsStop_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edit") << true;
        QTest::newRow("delete") << false;
    }
    void commandsAfterASearchWithoutRowidsStop()
    {
        QFETCH(bool, edit);
        EntryFixture f({}, threeEntries());
        QVERIFY(f.search("Washer", {"Particulars"}));
        // Removing Washer with plain SQL after the search leaves the view on an entry the table no
        // longer has.
        f.Adodc1.database().exec("DELETE FROM Screws WHERE Particulars = 'Washer'");
        // The Yes answer stands ready for a delete confirmation; the empty message list below
        // shows that delete stops before asking.
        f.services().setNextAnswer(MsgAnswer::Yes);
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        edit ? commands.onEdit() : commands.onDelete();
        QVERIFY(!commands.frmNewEntry());
        // The failure goes to the error list with number 3167, not to a message box, and no other
        // row is edited or removed in its place.
        QCOMPARE(f.services().errors.size(), 1);
        QCOMPARE(f.services().errors.at(0).number(), 3167);
        QVERIFY(f.services().messages.isEmpty());
        QCOMPARE(f.column("Particulars"), QStringList({"Bolt", "Nut"}));
    }

    // The history records are found by the entry's stored price text. A stored 12 matches the
    // history's 12, so both Nut records take the new name; a stored 12.00 matches nothing, so they
    // keep Nut. The Bolt record keeps its name in both rows.
    void updateCarriesThePriceHistory_data()
    {
        QTest::addColumn<QString>("storedPrice");
        QTest::addColumn<QString>("historyPrice");
        QTest::addColumn<QStringList>("particulars");

        QTest::newRow("same price text") << "12"
                                         << "12" << QStringList{"Nut M6", "Nut M6", "Bolt"};
        QTest::newRow("other price text") << "12.00"
                                          << "12" << QStringList{"Nut", "Nut", "Bolt"};
    }

    void updateCarriesThePriceHistory()
    {
        QFETCH(QString, storedPrice);
        QFETCH(QString, historyPrice);
        QFETCH(QStringList, particulars);
        EntryFixture f({}, {{{"Particulars", "Nut"}, {"Price", storedPrice}}});
        {
            // The handle lives only in this block, so it is gone before the commands open the same
            // price history file.
            Database prs(f.app.paths().priceHistoryDb());
            // Two Nut records with stocks 5 and 2, then one Bolt record with stock 1, all at the
            // history price.
            for (const char *stock : {"5", "2"})
                priceHistory::add(prs, {"Nut", "01/02/2024", "03/04/2024", "Acme", "B1", historyPrice, "13", stock});
            priceHistory::add(prs, {"Bolt", "01/02/2024", "03/04/2024", "Acme", "B1", historyPrice, "13", "1"});
        }
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        commands.onEdit();
        fieldBox(*commands.frmNewEntry(), "Particulars")->setText("Nut M6");
        child<QPushButton>(*commands.frmNewEntry(), "CmdUpdate")->click();
        QVERIFY(f.services().messages.isEmpty());

        Database prs(f.app.paths().priceHistoryDb());
        QStringList stored;
        // Reading in rowid order keeps the two Nut records ahead of Bolt, as they were added.
        for (const auto &row : prs.rows("SELECT Particulars FROM Details ORDER BY rowid"))
            stored << row.value(0).toString();
        QCOMPARE(stored, particulars);
    }

    // Confirm Delete comes first, and Delete Picture follows only for an entry whose picture is
    // not Not Set. The file goes only after a Yes to both, for a name that exists in the Pictures
    // folder and stays inside it. A missing file or a name that leads out of the folder keeps the
    // file and reports no error.
    void deleteAsksAndRemoves_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QList<MsgAnswer>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("fileKept");

        const QStringList both{"Confirm Delete", "Delete Picture"};
        QTest::newRow("no picture") << "Not Set" << QList<MsgAnswer>{MsgAnswer::Yes} << QStringList{"Confirm Delete"}
                                    << QStringList{"Bolt", "Washer"} << true;
        QTest::newRow("picture deleted") << "photo.jpg" << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::Yes} << both
                                         << QStringList{"Bolt", "Washer"} << false;
        QTest::newRow("picture kept") << "photo.jpg" << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::No} << both
                                      << QStringList{"Bolt", "Washer"} << true;
        QTest::newRow("picture file missing") << "gone.jpg" << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::Yes} << both
                                              << QStringList{"Bolt", "Washer"} << true;
        QTest::newRow("not confirmed") << "photo.jpg" << QList<MsgAnswer>{MsgAnswer::No}
                                       << QStringList{"Confirm Delete"} << QStringList{"Bolt", "Nut", "Washer"} << true;
        QTest::newRow("name leading out of the folder")
            << "../Pictures/PHOTO.JPG" << QList<MsgAnswer>{MsgAnswer::Yes, MsgAnswer::Yes} << both
            << QStringList{"Bolt", "Washer"} << true;
    }

    void deleteAsksAndRemoves()
    {
        QFETCH(QString, picture);
        QFETCH(QList<MsgAnswer>, answers);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, left);
        QFETCH(bool, fileKept);
        auto entries = threeEntries();
        entries[1]["Picture"] = picture;
        EntryFixture f({}, entries);
        // The file on disk is named in upper case while the entry names photo.jpg, and the picture
        // deleted row expects this file gone.
        f.app.writeFile("All Categories/Tools/Pictures/PHOTO.JPG", "jpg");
        for (MsgAnswer a : answers)
            f.services().setNextAnswer(a);
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.follow(commands);
        f.rs()->moveTo(1);
        // The category node is unmarked first, so the last check can see delete mark it again.
        f.screwsNode()->setSelected(false);

        commands.onDelete();

        QStringList shown;
        for (const Message &m : f.services().messages) {
            shown << m.title;
            QCOMPARE(m.buttons, MsgButtons::YesNo);
            QCOMPARE(m.defaultButton, 1); // No
            QCOMPARE(m.icon, MsgIcon::Exclamation);
        }
        QCOMPARE(shown, titles);
        QVERIFY(f.services().errors.isEmpty());
        QCOMPARE(f.column("Particulars"), left);
        QCOMPARE(QFileInfo::exists(f.ctx().current.picturesPath + "PHOTO.JPG"), fileKept);
        QCOMPARE(f.screwsNode()->isSelected(), left.size() == 2); // the node is marked again
    }

    // Delete books the entry's stock out; a journal that cannot take it keeps the entry, and the
    // error report says why.
    void deleteGoesIntoTheJournal_data()
    {
        QTest::addColumn<bool>("journalDamaged");
        QTest::newRow("journal") << false;
        QTest::newRow("damaged journal") << true;
    }
    void deleteGoesIntoTheJournal()
    {
        QFETCH(bool, journalDamaged);
        // This test never calls follow on the fixture.
        EntryFixture f({}, threeEntries());
        const QString folder = f.app.paths().dataFolder();
        if (journalDamaged)
            QVERIFY(!test::damageJournal(folder).isEmpty());
        f.services().setNextAnswer(MsgAnswer::Yes);
        RecordCommands commands(f.ctx(), f.view, nullptr);
        f.rs()->moveTo(1);
        const qint64 nut = f.rs()->rowid();
        commands.onDelete();
        // With a damaged journal the entry stays, and the record set stays on Nut.
        if (journalDamaged) {
            QCOMPARE(f.services().errors.size(), 1);
            QVERIFY(f.services().errors.at(0).description().startsWith("The stock journal "));
            QCOMPARE(f.column("Particulars"), QStringList({"Bolt", "Nut", "Washer"}));
            QCOMPARE(f.rs()->rowid(), nut);
            return;
        }
        QVERIFY(f.services().errors.isEmpty());
        QCOMPARE(f.column("Particulars"), QStringList({"Bolt", "Washer"}));
        // One Closing movement for Nut's rowid: 4 before, a change of -4 and 0 after, so its whole
        // stock is booked out.
        QCOMPARE(test::journalRows(folder), QList<QStringList>({{"Closing", QString::number(nut), "4", "-4", "0"}}));
    }

    void startUpCreatesThePriceHistory()
    {
        test::TestApp app;
        MainFrm window(app.context());
        // Constructing the main window alone must create the Details table with exactly the price
        // history field names.
        Database prs(app.paths().priceHistoryDb());
        QCOMPARE(prs.columns("Details"), priceHistory::fieldNames());
    }

    void wiredIntoTheMainWindow()
    {
        EntryFixture f({}, threeEntries());
        // The config file names the categories, and the window opens the node with key
        // TOOLSHANDSCREWS before its buttons are used.
        f.app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Screws\r\n");
        MainFrm window(f.ctx());
        window.recordView().openMainData(child<CategoryTree>(window, "TV1")->nodeByKey("TOOLSHANDSCREWS"));

        child<QPushButton>(window, "CmdAdd")->click();
        QPointer<NewEntry> form = window.findChild<NewEntry *>();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->mode(), NewEntry::Mode::Add);
        QVERIFY(window.recordCommands().frmNE());
        // While an Add form is open the Add button is disabled and the grid DG1 stays visible;
        // Cancel enables the button again and clears the form flag.
        QVERIFY(!child<QPushButton>(window, "CmdAdd")->isEnabled());
        QVERIFY(!child<QTableView>(window, "DG1")->isHidden());
        child<QPushButton>(*form, "CmdCancel")->click();
        QTRY_VERIFY(!form);
        QVERIFY(child<QPushButton>(window, "CmdAdd")->isEnabled());
        QVERIFY(!window.recordCommands().frmNE());

        window.recordView().Adodc1->recordSet()->moveLast();
        child<QAction>(window, "mnuEdit")->trigger();
        form = window.findChild<NewEntry *>();
        QVERIFY(form && form->mode() == NewEntry::Mode::Edit);
        QCOMPARE(fieldBox(*form, "Particulars")->text(), QString("Washer"));
        // An Edit form, unlike an Add form, leaves the Add button enabled.
        QVERIFY(child<QPushButton>(window, "CmdAdd")->isEnabled());

        // Yes answers the Confirm Delete question for Washer, the current entry, so the table goes
        // from three entries to two.
        f.services().setNextAnswer(MsgAnswer::Yes);
        child<QPushButton>(window, "CmdDelete")->click();
        QCOMPARE(f.services().lastMessage().title, QString("Confirm Delete"));
        QCOMPARE(window.recordView().Adodc1->recordSet()->recordCount(), 2);
    }
};

// QTEST_MAIN gives the tests a full application object, which the windows and forms need.
QTEST_MAIN(TestRecordCommands)
#include "tst_recordcommands.moc"
#include "Widgets.h"
