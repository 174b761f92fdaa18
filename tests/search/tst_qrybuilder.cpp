/*
 * Drives the single-category search screen QryBuilder on the Pliers table of the test shop. It
 * covers the field lists and the refusal messages, then the main window's search mode and the way
 * back to normal mode. Criteria are added as a field and a value, display fields are picked with
 * Combo2, and OK runs the search. Change Value goes through the modal FrmCV, and whenModal handles
 * each modal dialog while the call that opened it waits. Saved criteria live in Qrs.qrs and
 * display-field sets in Sets.set in the data folder, and the last test reaches the search across
 * categories through FrmQrySet.
 */
#include "ModalDialogs.h"
#include "Shop.h"
#include "Widgets.h"
#include "pictures/PictureCommands.h"
#include "records/NewEntry.h"
#include "search/CategorySearch.h"
#include "search/FrmCV.h"
#include "search/FrmQrySet.h"
#include "search/QryBuilder.h"
#include "search/QryBuilder2.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace kvl;
using namespace kvl::test;

namespace {

QStringList texts(const QListWidget *list)
{
    // Lists the texts of a list widget in display order.
    QStringList t;
    for (int i = 0; i < list->count(); ++i)
        t << list->item(i)->text();
    return t;
}

QStringList gridHeaders(const RecordSetModel *model)
{
    // Reads the grid model's horizontal header captions, one per column.
    QStringList h;
    for (int c = 0; c < model->columnCount(); ++c)
        h << model->headerData(c, Qt::Horizontal).toString();
    return h;
}

// The Pliers of the shop with brands, one of them with a quote.
struct SearchShop : Shop
{
    SearchShop()
    {
        // Gives the two other Pliers the brand O'Neil, whose quote the searches must handle, and
        // Combination the brand Acme, then opens Pliers. A Brand search for O'Neil therefore
        // matches 2 of the 3 entries.
        Database db(handFile());
        db.exec("UPDATE Pliers SET Brand = 'O''Neil' WHERE Particulars <> 'Combination'");
        db.exec("UPDATE Pliers SET Brand = 'Acme' WHERE Particulars = 'Combination'");
        open("TOOLSHANDPLIERS");
    }
    std::unique_ptr<QryBuilder> builder()
    {
        // Each call makes a new screen, parented to the main window, which reads the saved
        // criteria and sets as they are on disk at that moment.
        return std::make_unique<QryBuilder>(app.context(), mw->recordView(), mw.get());
    }
    void add(QryBuilder &b, const QString &field, const QString &value)
    {
        // Fills the field and value as the user would, then presses Add through onAdd.
        child<QComboBox>(b, "Combo1")->setCurrentText(field);
        child<QLineEdit>(b, "TxtVal")->setText(value);
        b.onAdd();
    }
    // A search of the Brand through the screen's OK.
    void searchBrand(const QString &brand)
    {
        auto b = builder();
        add(*b, "Brand", brand);
        b->onOK();
    }
};

} // namespace

class TestQryBuilder : public QObject
{
    Q_OBJECT

private slots:
    void opensWithSearchableFieldsOnly()
    {
        SearchShop shop;
        auto b = shop.builder();
        QStringList expected = Shop::pliersFields();
        for (const char *never : {"Quantity Measurement", "Qty Details", "Price List", "Picture"})
            QVERIFY(expected.removeAll(never) == 1);
        for (QComboBox *combo : {child<QComboBox>(*b, "Combo1"), child<QComboBox>(*b, "Combo2")}) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items, expected);
        }
        QCOMPARE(child<QListWidget>(*b, "FldList")->count(), 0);
        QCOMPARE(child<QListWidget>(*b, "ListFlds")->count(), 0);
    }

    // Every refusal of the screen and of Change Value, word for word.
    void messages_data()
    {
        // step picks the action in the switch of messages; an empty text leaves the text
        // unchecked, as for the bad date, where only the title is compared.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("blank value") << 0 << "You can't have a blank value." << "Invalid value";
        QTest::newRow("field twice") << 1 << "You have already specified the value for this field."
                                     << "Field Value Specified";
        QTest::newRow("delete nothing") << 2 << "No item selected." << "No Selection";
        QTest::newRow("clear empty") << 3 << "No entries to delete." << "Empty";
        QTest::newRow("change empty") << 4 << "No entries to edit." << "Empty";
        QTest::newRow("change nothing") << 5 << "No entry selected to edit." << "No Entry Selected";
        QTest::newRow("show twice") << 6 << "This field is already there in the list." << "Field Already There";
        QTest::newRow("hide nothing") << 7 << "No Field is selected to delete." << "No Field Selected";
        QTest::newRow("OK without criteria") << 8 << "All Parameters are not provided."
                                             << "Required Parameters Missing";
        QTest::newRow("nothing found") << 9 << "No Records Found meeting your criteria." << "Nothing Found";
        QTest::newRow("bad date") << 10 << "" << "Invalid Date Format";
        // After a removal nothing is selected, so a second press acts on nothing the user chose.
        QTest::newRow("delete twice") << 11 << "No item selected." << "No Selection";
        QTest::newRow("change after delete") << 12 << "No entry selected to edit." << "No Entry Selected";
        QTest::newRow("hide twice") << 13 << "No Field is selected to delete." << "No Field Selected";
        QTest::newRow("value longer than a field") << 14 << "No Records Found meeting your criteria."
                                                   << "Nothing Found";
    }
    void messages()
    {
        QFETCH(int, step);
        QFETCH(QString, text);
        QFETCH(QString, title);
        SearchShop shop;
        auto b = shop.builder();
        switch (step) {
        case 0: shop.add(*b, "Brand", ""); break;
        case 1: shop.add(*b, "Brand", "x"); shop.add(*b, "Brand", "y"); break;
        case 2: b->onDelete(); break;
        case 3: b->onClear(); break;
        case 4: b->onChange(); break;
        case 5: shop.add(*b, "Brand", "x"); b->onChange(); break;
        case 6:
            child<QComboBox>(*b, "Combo2")->setCurrentText("Bin");
            b->onShow();
            b->onShow();
            break;
        case 7: b->onHide(); break;
        case 8: b->onOK(); break;
        case 9: shop.add(*b, "Brand", "nobody"); b->onOK(); break;
        // 31/02/2024 has the right form but names no real day, and it is refused at Add.
        case 10: shop.add(*b, "Date", "31/02/2024"); break;
        case 11:
        case 12:
            shop.add(*b, "Brand", "x");
            shop.add(*b, "Bin", "y");
            child<QListWidget>(*b, "FldList")->setCurrentRow(0);
            // Deleting the selected first criterion leaves Bin with no selection, so the next
            // Delete or Change finds nothing chosen.
            b->onDelete();
            step == 11 ? b->onDelete() : b->onChange();
            break;
        case 13:
            for (const char *field : {"Bin", "Brand"}) {
                child<QComboBox>(*b, "Combo2")->setCurrentText(field);
                b->onShow();
            }
            child<QListWidget>(*b, "ListFlds")->setCurrentRow(0);
            b->onHide();
            b->onHide();
            // The second Hide removes nothing, so one of the two display fields remains.
            QCOMPARE(child<QListWidget>(*b, "ListFlds")->count(), 1);
            break;
        case 14: shop.add(*b, "Brand", QString(300, 'x')); b->onOK(); break;
        }
        // Each step must end in a warning with the Exclamation icon, and no refused step may leave
        // more than one criterion.
        const Message &m = shop.app.services().lastMessage();
        if (!text.isEmpty())
            QCOMPARE(m.text, text);
        QCOMPARE(m.title, title);
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QVERIFY(child<QListWidget>(*b, "FldList")->count() <= 1);
        if (step == 9) { // the whole table is back and nothing was saved
            QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
            QVERIFY(!QFileInfo::exists(b->queriesFile()));
            QVERIFY(child<QPushButton>(*shop.mw, "CmdNormal")->isHidden());
        }
    }

    void changeValueRefusesBracketsAndBadDates()
    {
        SearchShop shop;
        auto b = shop.builder();
        shop.add(*b, "Date", "01/02/2024");
        shop.add(*b, "Brand", "x");
        auto *fields = child<QListWidget>(*b, "FldList");
        auto *values = child<QListWidget>(*b, "ValList");
        fields->setCurrentRow(1);
        QCOMPARE(values->currentRow(), 1); // the lists select in step
        // whenModal queues this handler for the next FrmCV, which then runs inside the onChange
        // call below.
        whenModal<FrmCV>([&](FrmCV *cv) {
            auto *box = child<QLineEdit>(*cv, "TxtVal");
            auto *ok = child<QPushButton>(*cv, "CmdOK");
            QVERIFY(!cv->isDateSearch());
            QCOMPARE(box->text(), QString("x"));
            // Brackets are refused and the dialog stays open. Quotes and a comma are accepted, and
            // the new value replaces the old one in ValList.
            box->setText("(y)");
            ok->click();
            QVERIFY(cv->isVisible()); // refused, stays open
            box->setText("O'Neil, \"y\"");
            ok->click();
        });
        b->onChange();
        QCOMPARE(texts(values), QStringList({"01/02/2024", "O'Neil, \"y\""}));

        fields->setCurrentRow(0);
        // For the Date criterion FrmCV is in date mode: 32/01/2024 is refused with the date
        // message, and Cancel leaves 01/02/2024 in place.
        whenModal<FrmCV>([&](FrmCV *cv) {
            QVERIFY(cv->isDateSearch());
            child<QLineEdit>(*cv, "TxtVal")->setText("32/01/2024");
            child<QPushButton>(*cv, "CmdOK")->click();
            QCOMPARE(shop.app.services().lastMessage().title, QString("Invalid Date Format"));
            child<QPushButton>(*cv, "CmdCancel")->click();
        });
        b->onChange();
        QCOMPARE(texts(values).first(), QString("01/02/2024"));
    }

    // The whole way: a search with three display fields, search mode, Set Picture on a match,
    // sorting, normal mode.
    void searchModeAndBack()
    {
        SearchShop shop;
        MainFrm &mw = *shop.mw;
        auto b = shop.builder();
        shop.add(*b, "Brand", "O'Neil");
        // Three display fields are chosen; the grid then shows them, with Picture added after
        // them.
        for (const char *field : {"Particulars", "Quantity", "SKU"}) {
            child<QComboBox>(*b, "Combo2")->setCurrentText(field);
            b->onShow();
        }
        b->onOK();
        QCOMPARE(b->result(), int(QDialog::Accepted));

        RecordSet *rs = mw.recordView().Adodc1->recordSet();
        QCOMPARE(rs->recordCount(), 2);
        QCOMPARE(gridHeaders(mw.recordView().DG1Model), QStringList({"Particulars", "Quantity", "SKU", "Picture"}));
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Searching);
        QVERIFY(mw.recordView().hidesFields());
        QVERIFY(child<QPushButton>(mw, "CmdNormal")->isVisibleTo(&mw));
        QVERIFY(child<QTimer>(mw, "Timer1")->isActive());
        for (QWidget *on : std::initializer_list<QWidget *>{child<QPushButton>(mw, "CmdPicture"), child<QPushButton>(mw, "CmdPics"), child<QPushButton>(mw, "CmdNext"), child<QPushButton>(mw, "CmdSort"), child<QTableView>(mw, "DG1")})
            QVERIFY2(on->isEnabled() && on->isVisibleTo(&mw), qPrintable(on->objectName()));
        // The blinking normal-mode button covers none of the commands that search mode leaves on.
        for (QWidget *on : std::initializer_list<QWidget *>{child<QPushButton>(mw, "CmdPicture"), child<QPushButton>(mw, "CmdPics")})
            QCOMPARE(on->parentWidget()->childAt(on->geometry().center()), on);
        QVERIFY(!child<QAction>(mw, "mnuSortCmd")->isEnabled()); // the pop-up sort menu and the Sort button only
        mw.resize(1024, 700);
        QVERIFY(mw.grab().save(QCoreApplication::applicationDirPath() + "/searchmode.png"));
        for (QWidget *off : std::initializer_list<QWidget *>{child<QPushButton>(mw, "CmdAdd"), child<QPushButton>(mw, "CmdEdit"), child<QPushButton>(mw, "CmdDelete"), child<QPushButton>(mw, "CmdStock"),
                                                             child<QPushButton>(mw, "cmdSearch"), child<QPushButton>(mw, "CmdTotal"), child<CategoryTree>(mw, "TV1")})
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QVERIFY(!child<QMenu>(mw, "mnuCategory")->isEnabled() && !child<QMenu>(mw, "mnuFields")->isEnabled() && child<QAction>(mw, "mnuSetPicture")->isEnabled());
        QCOMPARE(mw.sortMenu().captions(), QStringList({"Particulars", "Quantity", "SKU"}));
        // The criteria are saved as a '(' line with the field and a ')' line with the value, each
        // ended by CR LF.
        QCOMPARE(shop.app.readFile("All Categories/Qrs.qrs"), QByteArray("(Brand\r\n)O'Neil\r\n"));

        // Set Picture on the second match writes that entry's row.
        rs->moveLast();
        const QString chosenEntry = rs->value("Particulars").toString();
        const QString picture = shop.app.path("shot.jpg");
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(picture));
        // openFiles supplies the next file choice, so onSetPicture takes shot.jpg without asking.
        shop.app.services().openFiles.enqueue(picture);
        mw.pictureCommands().onSetPicture();
        QCOMPARE(shop.app.services().errors.size(), 0);
        Database db(shop.handFile());
        // The stored picture name is the file name in capitals, SHOT.JPG. It is written to the
        // entry chosen in the search, and the open record set shows it at once.
        QCOMPARE(db.scalar("SELECT Picture FROM Pliers WHERE Particulars = ?", {chosenEntry}).toString(),
                 QString("SHOT.JPG"));
        QCOMPARE(rs->value("Picture").toString(), QString("SHOT.JPG"));

        // Normal mode: the whole table, every command back, the button hidden and still.
        child<QPushButton>(mw, "CmdNormal")->click();
        QCOMPARE(rs->recordCount(), 3);
        QCOMPARE(mw.recordView().DG1Model->columnCount(), Shop::pliersFields().size());
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Browsing);
        QVERIFY(child<QPushButton>(mw, "CmdNormal")->isHidden());
        QVERIFY(!child<QTimer>(mw, "Timer1")->isActive());
        QCOMPARE(mw.normalBackColour(), QColor(0, 255, 0));
        for (QWidget *on : std::initializer_list<QWidget *>{child<QPushButton>(mw, "CmdAdd"), child<QPushButton>(mw, "CmdEdit"), child<QPushButton>(mw, "cmdSearch"), child<QPushButton>(mw, "CmdTotal"), child<CategoryTree>(mw, "TV1")})
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        QVERIFY(child<QMenu>(mw, "mnuCategory")->isEnabled() && child<QMenu>(mw, "mnuFields")->isEnabled());
        // Normal mode gives the sort menu back its full 9 captions, where search mode offered only
        // the 3 display fields.
        QCOMPARE(mw.sortMenu().captions().size(), 9);
    }

    // A search that finds nothing leaves the category open as it was: closing the entry form
    // afterwards gives the control pad back.
    void searchThatFindsNothingKeepsTheCategoryOpen()
    {
        SearchShop shop;
        MainFrm &mw = *shop.mw;
        shop.searchBrand("Nobody");
        QCOMPARE(shop.app.services().lastMessage().text, QString("No Records Found meeting your criteria."));
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Browsing);
        QVERIFY(mw.recordView().Adodc1->isBound());
        QCOMPARE(mw.recordView().DG1Model->rowCount(), 3);
        // Opening the new-entry form turns Add off. Closing the form must turn Add and Edit on
        // again, which needs the category still bound after the failed search.
        mw.recordCommands().onAddMenu();
        QPointer<NewEntry> form = mw.recordCommands().frmNewEntry();
        QVERIFY(form && !child<QPushButton>(mw, "CmdAdd")->isEnabled());
        form->onClose();
        QVERIFY(child<QPushButton>(mw, "CmdAdd")->isEnabled() && child<QPushButton>(mw, "CmdEdit")->isEnabled());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // In search mode the tree stays locked: expanding it leaves it so, and collapsing it closes
    // the table, which ends search mode cleanly.
    void treeStaysLockedInSearchMode()
    {
        SearchShop shop;
        MainFrm &mw = *shop.mw;
        shop.searchBrand("O'Neil");
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Searching);
        // onShowAll expands the tree, yet the tree stays disabled. onShrinkAll then closes the
        // table, which ends search mode: the tree and menus come back on, while Add stays off and
        // the grid hidden because no table is open.
        mw.onShowAll();
        QVERIFY(!child<CategoryTree>(mw, "TV1")->isEnabled());
        QVERIFY(child<QPushButton>(mw, "CmdNormal")->isVisibleTo(&mw));

        mw.onShrinkAll();
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Closed);
        QVERIFY(child<CategoryTree>(mw, "TV1")->isEnabled());
        QVERIFY(child<QPushButton>(mw, "CmdNormal")->isHidden() && !child<QTimer>(mw, "Timer1")->isActive());
        QVERIFY(child<QMenu>(mw, "mnuCategory")->isEnabled() && child<QMenu>(mw, "mnuFields")->isEnabled() && child<QPushButton>(mw, "CmdTotal")->isEnabled());
        QVERIFY(!child<QPushButton>(mw, "CmdAdd")->isEnabled() && child<QTableView>(mw, "DG1")->isHidden());

        // Reopening the category gives normal browsing with every Pliers column.
        shop.open("TOOLSHANDPLIERS");
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Browsing);
        QVERIFY(child<QPushButton>(mw, "CmdAdd")->isEnabled() && child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        QCOMPARE(mw.recordView().DG1Model->columnCount(), Shop::pliersFields().size());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Criteria and sets come back on the next opening, without the names the category lacks;
    // a set that cannot be written is reported and the sets stay as on disk.
    void savedCriteriaAndSetsComeBack()
    {
        SearchShop shop;
        shop.app.writeFile("All Categories/Qrs.qrs", "(Brand\r\n)O'Neil, \"x\"\r\n(Weight\r\n)5\r\n");
        shop.app.writeFile("All Categories/Sets.set", "1SKU\r\n1Weight\r\n2Colour\r\n");
        {
            // On loading, Weight is dropped from both the criteria and set 1, while Colour
            // survives in set 2, as the expected lists show.
            auto b = shop.builder();
            QCOMPARE(texts(child<QListWidget>(*b, "FldList")), QStringList({"Brand"}));
            QCOMPARE(texts(child<QListWidget>(*b, "ValList")), QStringList({"O'Neil, \"x\""}));
            QCOMPARE(texts(child<QListWidget>(*b, "ListFlds")), QStringList({"SKU"}));
            // loadSet(2) replaces the display fields with set 2; Bin is then added, and the result
            // is saved as set 3.
            b->loadSet(2);
            QCOMPARE(texts(child<QListWidget>(*b, "ListFlds")), QStringList({"Colour"}));
            child<QComboBox>(*b, "Combo2")->setCurrentText("Bin");
            b->onShow();
            b->saveSet(3);
        }
        // Set1 keeps the name the category lacks: the file is rewritten from the sets.
        QCOMPARE(shop.app.readFile("All Categories/Sets.set"), QByteArray("1SKU\r\n1Weight\r\n2Colour\r\n3Colour\r\n3Bin\r\n"));

        const QString setFile = shop.data("Sets.set");
        QVERIFY(QFile::remove(setFile));
        // A folder with the sets file's name can be neither read nor written as a file.
        QVERIFY(QDir().mkdir(setFile));
        auto b = shop.builder(); // a folder cannot be read as the file: reported, the screen opens
        shop.app.services().errors.clear();
        // Saving set 1 then reports exactly one error, and sets()[0], which holds set 1, stays
        // empty as read.
        b->saveSet(1);
        QCOMPARE(shop.app.services().errors.size(), 1);
        QCOMPARE(b->sets()[0], QStringList{});
    }

    void escapeDoesNothingOnTheSearchScreen()
    {
        SearchShop shop;
        auto b = shop.builder();
        shop.add(*b, "Brand", "O'Neil");
        child<QComboBox>(*b, "Combo2")->setCurrentText("SKU");
        b->onShow();
        b->show();
        QVERIFY(b->grab().save(QCoreApplication::applicationDirPath() + "/qrybuilder.png"));
        // Escape leaves the screen open; only Cancel hides it.
        QTest::keyClick(b.get(), Qt::Key_Escape);
        QVERIFY(b->isVisible());
        child<QPushButton>(*b, "CmdCancel")->click();
        QVERIFY(!b->isVisible());
    }

    // "All Categories" in Qry Settings opens the search across categories; the open category
    // stays open.
    void allCategoriesOpensTheSearchAcrossCategories()
    {
        SearchShop shop;
        bool opened = false;
        // The FrmQrySet handler queues its own handler for QryBuilder2 before pressing OK, so the
        // nested dialog is met when it opens. Opt1 is the default, and Opt2 chooses all
        // categories.
        whenModal<FrmQrySet>([&](FrmQrySet *set) {
            QVERIFY(child<QRadioButton>(*set, "Opt1")->isChecked());
            child<QRadioButton>(*set, "Opt2")->setChecked(true);
            whenModal<QryBuilder2>([&](QryBuilder2 *all) {
                opened = true;
                child<QPushButton>(*all, "CmdClose")->click();
            });
            child<QPushButton>(*set, "CmdOK")->click();
        });
        shop.mw->categorySearch().onSearch();
        // QTRY lets events run, since the search across categories may open after onSearch
        // returns.
        QTRY_VERIFY(opened);
        // Afterwards Pliers is still open in browsing mode, and no message has been shown.
        QCOMPARE(shop.mw->recordView().mode(), RecordView::Mode::Browsing);
        QVERIFY(shop.app.services().messages.isEmpty());
    }
};

QTEST_MAIN(TestQryBuilder)
#include "tst_qrybuilder.moc"
