/*
 * Tests how the record view in the main window responds to opening tree nodes, a missing database
 * file, a table that cannot open, navigation, item pictures, search modes, large tables and
 * leaving the program. Each test builds a fresh Shop, opens nodes through Shop::open, and then
 * checks the CurrentCategory in the app context, the enabled state of actions and buttons, the
 * grid and its RecordSetModel, and the messages and errors recorded by the test services. The
 * helpers in the anonymous namespace gather whole groups of widget states so that one comparison
 * covers them. The data-driven tests pass rows from each *_data slot to the slot of the same name
 * through QFETCH.
 */
#include "Shop.h"
#include "Widgets.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using kvl::test::child;
using namespace kvl;
using test::Shop;

namespace {

// The enabled flags of the five category actions, taken as one value so that a single QCOMPARE
// checks all of them; the defaulted operator== compares them member by member.
struct MenuStates
{
    // The order of these fields is the order used by the brace-initialised values in menuStates
    // and in the expected rootMenus and nodeMenus.
    bool mainCat, subCat, deleteCat, tlbMainCat, tlbSubCat;
    bool operator==(const MenuStates &) const = default;
};

// Reads each action's current enabled flag by object name; the result is a snapshot and does not
// follow later changes.
MenuStates menuStates(const MainFrm &mw)
{
    return {child<QAction>(mw, "mnuMainCat")->isEnabled(), child<QAction>(mw, "mnuSubCat")->isEnabled(),
            child<QAction>(mw, "mnuDeleteCat")->isEnabled(), child<QAction>(mw, "tlbMainCat")->isEnabled(),
            child<QAction>(mw, "tlbSubCat")->isEnabled()};
}

// Every member of the control pad is on (or off), and the grid shown (or hidden) with them.
bool padIs(const MainFrm &mw, bool on)
{
    // The actions are checked first. The first one that disagrees returns false, so the result
    // says only whether the whole pad agrees, not which member differs.
    for (const QAction *a :
         {child<QAction>(mw, "mnuAdd"), child<QAction>(mw, "mnuNext"), child<QAction>(mw, "mnuAddField"),
          child<QAction>(mw, "mnuDeleteFields"), child<QAction>(mw, "mnuPrint")})
        if (a->isEnabled() != on)
            return false;
    // A QPushButton and a QToolButton are mixed in one list, so it holds const QWidget pointers.
    // This set differs from the actions: it has the search button and the add-field tool button.
    const QList<const QWidget *> buttons = {child<QPushButton>(mw, "CmdAdd"), child<QPushButton>(mw, "CmdNext"),
                                            child<QPushButton>(mw, "cmdSearch"), child<QToolButton>(mw, "tlbAddFld")};
    for (const QWidget *w : buttons)
        if (w->isEnabled() != on)
            return false;
    // isVisibleTo(&mw) rather than isVisible, so the grid's intended visibility is checked even
    // when the main window was never shown, as in most of these tests.
    return child<QTableView>(mw, "DG1")->isVisibleTo(&mw) == on;
}

// Header text of every column of whatever model the grid holds, in column order, for comparison
// with a list of field names.
QStringList gridHeadings(const QTableView *grid)
{
    QStringList headings;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headings << grid->model()->headerData(c, Qt::Horizontal).toString();
    return headings;
}

} // namespace

// Needed so that QTest::addColumn<MenuStates> and QFETCH can carry the struct through QVariant.
Q_DECLARE_METATYPE(MenuStates)

class TestRecordView : public QObject
{
    Q_OBJECT

private slots:
    // A click on each level, with or without a table open before it.
    void openMainData_data()
    {
        QTest::addColumn<QString>("before"); // key of a node opened first; empty for none
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("values"); // mainFolderPath, categoryDbPath, categoryTable, picturesPath
        QTest::addColumn<QStringList>("fields");
        // pad is the expected state of padIs; dbConnected is compared with RecordView::isOpen,
        // fileHeld with Adodc1->isConnected, and rows with the grid model's row count.
        QTest::addColumn<bool>("pad");
        QTest::addColumn<bool>("dbConnected");
        QTest::addColumn<bool>("fileHeld");
        QTest::addColumn<int>("rows");
        QTest::addColumn<MenuStates>("menus");

        // Paths are relative to the data folder; openMainData turns the non-empty ones into full
        // paths and leaves empty ones empty. The pictures path keeps its trailing slash.
        const QStringList pliers = {"Tools", "Tools/Hand", "Pliers", "Tools/Pictures/"};
        const QStringList none = {"", "", "", ""};
        // Fields in MenuStates order: at the root only the main-category actions are on, and on
        // any node they swap for sub category and delete.
        const MenuStates rootMenus{true, false, false, true, false};
        const MenuStates nodeMenus{false, true, true, false, true};
        // The field list of a table made with no user fields, as Shop makes "Empty".
        const QStringList defaults = categoryColumns({});

        // "main" is the root key; with nothing opened before, every value is empty and the pad is
        // off.
        QTest::newRow("root at start") << ""
                                       << "main" << none << QStringList() << false << false << false << 0 << rootMenus;
        QTest::newRow("main category") << ""
                                       << "TOOLS" << QStringList{"Tools", "", "", ""} << QStringList() << false << false
                                       << false << 0 << nodeMenus;
        QTest::newRow("sub category") << ""
                                      << "TOOLSHAND" << QStringList{"Tools", "Tools/Hand", "", ""} << QStringList()
                                      << false << false << false << 0 << nodeMenus;
        // Only a third-level node opens a table: Pliers with its three entries, its user fields,
        // and its file held.
        QTest::newRow("third level") << ""
                                     << "TOOLSHANDPLIERS" << pliers << Shop::pliersFields() << true << true << true << 3
                                     << nodeMenus;
        // Empty has no rows yet the pad is on, so the pad follows an open table, not the presence
        // of entries.
        QTest::newRow("empty table") << ""
                                     << "TOOLSHANDEMPTY"
                                     << QStringList{"Tools", "Tools/Hand", "Empty", "Tools/Pictures/"} << defaults
                                     << true << true << true << 0 << nodeMenus;
        // Going straight from one table to another must give the same state as opening Pliers
        // first.
        QTest::newRow("other table after a table")
            << "TOOLSHANDEMPTY"
            << "TOOLSHANDPLIERS" << pliers << Shop::pliersFields() << true << true << true << 3 << nodeMenus;
        // The table stays bound under the root; only the grid goes.
        QTest::newRow("root after a table")
            << "TOOLSHANDPLIERS"
            << "main" << pliers << Shop::pliersFields() << false << true << true << 3 << rootMenus;
        // A main or sub category closes the table and releases its file; the table's values stay.
        QTest::newRow("main after a table")
            << "TOOLSHANDPLIERS"
            << "TOOLS" << pliers << Shop::pliersFields() << false << false << false << 0 << nodeMenus;
        QTest::newRow("sub after a table")
            << "TOOLSHANDPLIERS"
            << "TOOLSHAND" << pliers << Shop::pliersFields() << false << false << false << 0 << nodeMenus;
    }
    // Opens the optional node and then the tested one, and compares the state left behind with the
    // row's expectations.
    void openMainData()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QStringList, values);
        QFETCH(QStringList, fields);
        QFETCH(bool, pad);
        QFETCH(bool, dbConnected);
        QFETCH(bool, fileHeld);
        QFETCH(int, rows);
        QFETCH(MenuStates, menus);

        Shop shop;
        MainFrm &mw = *shop.mw;
        // Opened first so that the checks see what the second click leaves from the first one.
        if (!before.isEmpty())
            shop.open(before);
        shop.open(key);

        const CurrentCategory &cur = shop.app.context().current;
        // Maps a relative expected path to the full one, keeping empty as empty, as
        // CurrentCategory holds empty strings for levels that are not set.
        const auto place = [&](const QString &v) { return v.isEmpty() ? QString() : shop.data(v); };
        QCOMPARE(cur.mainFolderPath, place(values[0]));
        QCOMPARE(cur.categoryDbPath, place(values[1]));
        QCOMPARE(cur.categoryTable, values[2]);
        QCOMPARE(cur.picturesPath, place(values[3]));
        QCOMPARE(cur.fieldNames, fields);
        QVERIFY(padIs(mw, pad));
        QCOMPARE(mw.recordView().isOpen(), dbConnected);
        QCOMPARE(mw.recordView().Adodc1->isConnected(), fileHeld);
        QCOMPARE(mw.recordView().DG1Model->rowCount(), rows);
        // Headings are compared only when the grid is expected to be shown.
        if (pad)
            QCOMPARE(gridHeadings(child<QTableView>(mw, "DG1")), fields);
        QCOMPARE(menuStates(mw), menus);
        // The opened node becomes current and selected in the tree, and the tree's cursor is back
        // to the arrow after the open.
        QCOMPARE(child<CategoryTree>(mw, "TV1")->currentItem(), shop.node(key));
        QVERIFY(child<CategoryTree>(mw, "TV1")->currentItem()->isSelected());
        QCOMPARE(child<CategoryTree>(mw, "TV1")->cursor().shape(), Qt::ArrowCursor);
        // No row of the table may raise a message box or an error report.
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // A main category, a sub category and the root close an open entry form; a third-level
    // category opens it afresh.
    void entryFormClosesOnOtherLevels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("root") << "main";
        QTest::newRow("main") << "TOOLS";
        QTest::newRow("sub") << "TOOLSHAND";
    }
    void entryFormClosesOnOtherLevels()
    {
        QFETCH(QString, key);
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        // Opens the new-entry form on the open Pliers table; frmNE() is non-null while the form is
        // open.
        shop.mw->recordCommands().onAddMenu();
        QVERIFY(shop.mw->recordCommands().frmNE());
        shop.open(key);
        // After opening a non-third-level node, the form must be gone.
        QVERIFY(!shop.mw->recordCommands().frmNE());
    }

    // The database file of a third-level category is missing: the message, and nothing else changes.
    void missingDatabaseKeepsTheView_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing open") << "";
        QTest::newRow("table open") << "TOOLSHANDPLIERS";
    }
    void missingDatabaseKeepsTheView()
    {
        QFETCH(QString, before);
        Shop shop;
        MainFrm &mw = *shop.mw;
        if (!before.isEmpty())
            shop.open(before);
        // A copy taken before the failing open, so each field can be compared with the state after
        // it.
        const CurrentCategory was = shop.app.context().current;
        const bool padWas = child<QAction>(mw, "mnuNext")->isEnabled();
        const bool connectedWas = mw.recordView().isOpen();
        const int rowsWere = mw.recordView().DG1Model->rowCount();

        child<CategoryTree>(mw, "TV1")->setCurrentItem(shop.node("TOOLSPOWERDRILLS")); // as the click selects it
        // Shop lists Power in the config but makes no Power.mdb, so opening Drills has to fail.
        shop.open("TOOLSPOWERDRILLS");

        // The last message box recorded by the test services.
        const Message &m = shop.app.services().lastMessage();
        QCOMPARE(m.text, QString("This database doesn't exist on the disk."));
        QCOMPARE(m.title, QString("No Database"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        const CurrentCategory &now = shop.app.context().current;
        QCOMPARE(now.mainFolderPath, was.mainFolderPath);
        QCOMPARE(now.categoryDbPath, was.categoryDbPath);
        QCOMPARE(now.categoryTable, was.categoryTable);
        QCOMPARE(now.picturesPath, was.picturesPath);
        QCOMPARE(now.fieldNames, was.fieldNames);
        QCOMPARE(mw.recordView().isOpen(), connectedWas);
        QCOMPARE(child<QAction>(mw, "mnuNext")->isEnabled(), padWas);
        QCOMPARE(mw.recordView().DG1Model->rowCount(), rowsWere);
        // The tree's selection goes back to the node opened before, or to none if nothing was
        // open, even though Drills was made current just before the open.
        QCOMPARE(child<CategoryTree>(mw, "TV1")->currentItem(), before.isEmpty() ? nullptr : shop.node(before));
        QVERIFY(!QFileInfo::exists(shop.data("Tools/Power.mdb"))); // nothing made on the way
        QCOMPARE(child<CategoryTree>(mw, "TV1")->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // A table that cannot be opened goes to the error report and leaves the commands off.
    void tableThatCannotOpen()
    {
        Shop shop;
        // Rewrites the config so the tree lists a table "Gone" under Hand, whose file exists but
        // holds no such table; a new MainFrm is built so that it reads this config.
        shop.app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Gone\r\n");
        MainFrm mw(shop.app.context());
        QTreeWidgetItem *gone = child<CategoryTree>(mw, "TV1")->nodeByKey("TOOLSHANDGONE");
        // Opening runs through runCommand, and the test expects exactly one entry in the error
        // report afterwards.
        mw.runCommand([&] { mw.recordView().openMainData(gone); });
        QCOMPARE(shop.app.services().errors.size(), 1);
        QVERIFY(padIs(mw, false));
        QCOMPARE(child<CategoryTree>(mw, "TV1")->cursor().shape(), Qt::ArrowCursor);
    }

    // Three entries: the commands move with their wraps, and the grid selects the current row.
    void navigation_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QList<int>>("rows"); // the current row after each command
        // With three entries, Next from row 1 goes 2, 0, 1: it wraps from the last row to the
        // first.
        QTest::newRow("next wraps") << 1 << QStringList{"next", "next", "next"} << QList<int>{2, 0, 1};
        // Previous from row 0 wraps to the last row 2, then goes to 1.
        QTest::newRow("previous wraps") << 0 << QStringList{"previous", "previous"} << QList<int>{2, 1};
        QTest::newRow("first and last") << 1 << QStringList{"last", "first", "last"} << QList<int>{2, 0, 2};
    }
    void navigation()
    {
        QFETCH(int, start);
        QFETCH(QStringList, commands);
        QFETCH(QList<int>, rows);
        Shop shop;
        MainFrm &mw = *shop.mw;
        shop.open("TOOLSHANDPLIERS");
        // The record set is taken once after opening; the navigation commands move this same
        // object.
        RecordSet *records = mw.recordView().Adodc1->recordSet();
        // Sets the starting row directly, before any command runs.
        records->moveTo(start);
        const QHash<QString, QAction *> actions = {{"next", child<QAction>(mw, "mnuNext")},
                                                   {"previous", child<QAction>(mw, "mnuPrevious")},
                                                   {"first", child<QAction>(mw, "mnuFirst")},
                                                   {"last", child<QAction>(mw, "mnuLast")}};
        for (int i = 0; i < commands.size(); ++i) {
            actions.value(commands[i])->trigger();
            QCOMPARE(records->currentRow(), rows[i]);
            QCOMPARE(child<QTableView>(mw, "DG1")->currentIndex().row(), rows[i]);
            // The grid selects whole rows, so exactly one row is selected after each move.
            QCOMPARE(child<QTableView>(mw, "DG1")->selectionModel()->selectedRows().size(), 1);
            // No command may leave the record set in quiet mode.
            QVERIFY(!records->movingQuietly());
        }
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // A mouse click on the tree node opens its table; a click on a row of the grid makes that
    // entry current.
    void clicksOnTheTreeAndTheGrid()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        // The window is shown at a real size so the node and the cells have geometry for mouse
        // clicks; expandAll makes the third-level node reachable.
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        child<CategoryTree>(mw, "TV1")->expandAll();
        const QRect node = child<CategoryTree>(mw, "TV1")->nodeRect(shop.node("TOOLSHANDPLIERS"));
        QTest::mouseClick(child<CategoryTree>(mw, "TV1")->viewport(), Qt::LeftButton, {}, node.center());
        QCOMPARE(shop.app.context().current.categoryTable, QString("Pliers"));
        QVERIFY(child<QTableView>(mw, "DG1")->isVisible());
        QCOMPARE(mw.recordView().Adodc1->recordSet()->currentRow(), 0);
        QCOMPARE(child<QTableView>(mw, "DG1")->currentIndex().row(), 0);
        // Row 2 of the grid, column 1; in insertion order row 2 is "Diagonal".
        const QRect cell = child<QTableView>(mw, "DG1")->visualRect(mw.recordView().DG1Model->index(2, 1));
        QTest::mouseClick(child<QTableView>(mw, "DG1")->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(mw.recordView().Adodc1->recordSet()->currentRow(), 2);
        QCOMPARE(mw.recordView().Adodc1->recordSet()->value("Particulars").toString(), QString("Diagonal"));
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // The item picture follows the current entry, except while code moves the record set quietly;
    // the navigation commands then show the picture themselves.
    void itemPictureFollowsTheCurrentEntry()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        {
            Database db(shop.handFile());
            // Only Diagonal gets a picture name, so the first entry has none.
            db.exec("UPDATE Pliers SET Picture = ? WHERE Particulars = ?", {"diag.jpg", "Diagonal"});
        }
        shop.app.writeFile("All Categories/Tools/Pictures/DIAG.JPG", {});
        shop.open("TOOLSHANDPLIERS");
        const QString pictures = shop.data("Tools/Pictures/");
        const auto tag = [&] { return child<QLabel>(mw, "Img")->property("tag").toString(); };
        // The Img label's "tag" property is the pictures folder followed by the current entry's
        // picture name, or the folder alone when the entry names none.
        QCOMPARE(tag(), pictures); // the first entry has no picture named

        RecordSet *records = mw.recordView().Adodc1->recordSet();
        records->moveTo(2); // a move by the user
        QCOMPARE(tag(), pictures + "diag.jpg");

        {
            // While the returned object lives, moves are quiet; leaving the block ends quiet mode,
            // as checked right after it.
            const auto quiet = records->quietMoves();
            records->moveTo(0); // a move by code: the picture stays
            // The grid still follows a quiet move; only the picture stays as it was.
            QCOMPARE(child<QTableView>(mw, "DG1")->currentIndex().row(), 0);
            QCOMPARE(tag(), pictures + "diag.jpg");
        }
        QVERIFY(!records->movingQuietly());

        // mnuLast goes from row 0 to row 2, Diagonal, so the tag stays the same.
        child<QAction>(mw, "mnuLast")->trigger();
        QCOMPARE(tag(), pictures + "diag.jpg");
        // Next from the last row wraps to row 0, whose empty picture name leaves only the folder
        // in the tag.
        child<QAction>(mw, "mnuNext")->trigger(); // wraps to the first entry and shows its picture
        QCOMPARE(tag(), pictures);
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Opening a category paints its rows without waiting for the first entry's picture, which
    // follows when it has been read.
    void openingDoesNotWaitForThePicture()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        {
            Database db(shop.handFile());
            // Every entry gets the same picture, so the first entry shown has one.
            db.exec("UPDATE Pliers SET Picture = ?", {"RED.JPG"});
        }
        // A large plain red image, so that after JPEG compression the centre pixel still reads red
        // above 200.
        QImage red(600, 400, QImage::Format_RGB32);
        red.fill(Qt::red);
        QDir().mkpath(shop.data("Tools/Pictures"));
        QVERIFY(red.save(shop.data("Tools/Pictures/RED.JPG"), "JPG"));
        mw.show();
        for (int round = 0; round < 2; ++round) { // the second opening reads the picture again
            // Opening the main category clears the picture, so each round starts with no pixmap.
            shop.open("TOOLS");
            QVERIFY(child<QLabel>(mw, "Img")->pixmap().isNull());
            shop.open("TOOLSHANDPLIERS");
            // The tag is set at once while the pixmap is still null, which shows the image is read
            // after opening returns; QTRY_VERIFY then runs the event loop until it arrives.
            QCOMPARE(child<QLabel>(mw, "Img")->property("tag").toString(), shop.data("Tools/Pictures/RED.JPG"));
            QVERIFY(child<QLabel>(mw, "Img")->pixmap().isNull());
            QTRY_VERIFY(!child<QLabel>(mw, "Img")->pixmap().isNull());
            const QImage shown = child<QLabel>(mw, "Img")->pixmap().toImage();
            QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2).red() > 200);
        }
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // An empty table: every move says so, and Next or Previous stop a held scroll button.
    void emptyTable_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("stopsScrolling");
        // Next and Previous stop the scroll timer on an empty table; First and Last leave it
        // running.
        QTest::newRow("next") << "next" << true;
        QTest::newRow("previous") << "previous" << true;
        QTest::newRow("first") << "first" << false;
        QTest::newRow("last") << "last" << false;
    }
    void emptyTable()
    {
        QFETCH(QString, command);
        QFETCH(bool, stopsScrolling);
        Shop shop;
        MainFrm &mw = *shop.mw;
        shop.open("TOOLSHANDEMPTY");
        QVERIFY(padIs(mw, true));
        // A running scrollTimer stands for a scroll button held down.
        child<QTimer>(mw, "scrollTimer")->start();
        const QHash<QString, QPushButton *> buttons = {{"next", child<QPushButton>(mw, "CmdNext")},
                                                       {"previous", child<QPushButton>(mw, "CmdPrevious")},
                                                       {"first", child<QPushButton>(mw, "CmdFirst")},
                                                       {"last", child<QPushButton>(mw, "CmdLast")}};
        // The buttons are clicked rather than the actions, so the button handlers are what is
        // tested.
        buttons.value(command)->click();
        QCOMPARE(shop.app.services().messages.size(), 1);
        const Message &m = shop.app.services().lastMessage();
        QCOMPARE(m.text, QString("No records available to perform this task"));
        QCOMPARE(m.title, QString("Empty Records"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        // The timer is stopped only where stopsScrolling is true.
        QCOMPARE(child<QTimer>(mw, "scrollTimer")->isActive(), !stopsScrolling);
        QVERIFY(!mw.recordView().Adodc1->recordSet()->movingQuietly());
        // A failed move on an empty table shows no picture.
        QVERIFY(child<QLabel>(mw, "Img")->pixmap().isNull());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Columns fit their headings and first values without reading the table, and the grid
    // cannot be edited in place.
    void gridColumnsAndEditing()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        shop.open("TOOLSHANDPLIERS");
        // Widths are measured against the header font: each column at least as wide as its
        // heading, and at most 300.
        const QFontMetrics fm(child<QTableView>(mw, "DG1")->horizontalHeader()->font());
        for (int c = 0; c < mw.recordView().DG1Model->columnCount(); ++c) {
            const QString heading = mw.recordView().DG1Model->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(child<QTableView>(mw, "DG1")->columnWidth(c) >= fm.horizontalAdvance(heading),
                     qPrintable(heading));
            QVERIFY2(child<QTableView>(mw, "DG1")->columnWidth(c) <= 300, qPrintable(heading));
        }
        QCOMPARE(child<QTableView>(mw, "DG1")->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(child<QTableView>(mw, "DG1")->selectionBehavior(), QAbstractItemView::SelectRows);
        // Editing is off in the model's flags too, not only in the view's triggers.
        QVERIFY(!(mw.recordView().DG1Model->flags(mw.recordView().DG1Model->index(0, 0)) & Qt::ItemIsEditable));
    }

    // The view owns what is open and in which mode: a search that finds nothing leaves the table
    // open as it was; one that finds entries is search mode until normal mode or until the table
    // closes; each change of mode is told once.
    void modes()
    {
        using Mode = RecordView::Mode;
        Shop shop;
        RecordView &view = shop.mw->recordView();
        QList<Mode> told;
        // The view is the context object, so the lambda is disconnected with it; told records each
        // modeChanged in order.
        connect(&view, &RecordView::modeChanged, &view, [&](Mode mode) { told << mode; });
        const auto search = [&](const QString &particulars, const QStringList &shown) {
            // The query selects rowid first; an empty shown list means all fields are shown.
            return view.enterSearch("SELECT rowid, * FROM Pliers WHERE Particulars = ?", {particulars}, shown);
        };
        QCOMPARE(view.mode(), Mode::Closed);
        shop.open("TOOLSHANDPLIERS");
        QCOMPARE(view.mode(), Mode::Browsing);

        // A search with no match returns false, and the table stays bound and open with its three
        // rows.
        QVERIFY(!search("No such pliers", {}));
        QCOMPARE(view.mode(), Mode::Browsing);
        QVERIFY(view.isOpen() && view.Adodc1->isBound() && view.holdsDatabase());
        QCOMPARE(view.DG1Model->rowCount(), 3);

        QVERIFY(search("Diagonal", {}));
        QCOMPARE(view.mode(), Mode::Searching);
        QVERIFY(!view.hidesFields());
        QVERIFY(view.isOpen() && view.Adodc1->isBound());
        QCOMPARE(view.DG1Model->rowCount(), 1);
        view.leaveSearch();
        QCOMPARE(view.mode(), Mode::Browsing);
        QCOMPARE(view.DG1Model->rowCount(), 3);

        QVERIFY(search("Diagonal", {}));
        // Releasing during a search goes straight to Closed with one signal.
        view.release();
        QCOMPARE(view.mode(), Mode::Closed);
        QVERIFY(!view.holdsDatabase() && !view.Adodc1->isBound());
        // Five signals for five changes; the search that found nothing added none.
        QCOMPARE(told, (QList<Mode>{Mode::Browsing, Mode::Searching, Mode::Browsing, Mode::Searching, Mode::Closed}));

        // A query that cannot run leaves the whole table shown.
        shop.open("TOOLSHANDPLIERS");
        // A query naming an unknown column throws KvlError to the caller, leaves the mode and rows
        // as they were, and adds nothing to the error report.
        QVERIFY_THROWS_EXCEPTION(KvlError, view.enterSearch("SELECT rowid, Nothing FROM Pliers", {}, {}));
        QCOMPARE(view.mode(), Mode::Browsing);
        QCOMPARE(view.DG1Model->rowCount(), 3);
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Showing every field after a search that showed some only reads the whole table again on
    // the same file, ends search mode and keeps the entry that was current.
    void showAllFields()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        RecordView &view = mw.recordView();
        shop.open("TOOLSHANDPLIERS");
        // Showing only Particulars makes hidesFields true; the grid then has two columns.
        QVERIFY(view.enterSearch("SELECT rowid, Particulars, Picture FROM Pliers WHERE Particulars = ?", {"Diagonal"},
                                 {"Particulars"}));
        QVERIFY(view.hidesFields());
        QCOMPARE(view.DG1Model->columnCount(), 2);
        // Reads the whole table again: the full heading list and three rows, Diagonal still
        // current, and the same database file.
        view.showAllFields();
        QVERIFY(!view.hidesFields());
        QCOMPARE(view.mode(), RecordView::Mode::Browsing);
        QCOMPARE(gridHeadings(child<QTableView>(mw, "DG1")), Shop::pliersFields());
        QCOMPARE(view.DG1Model->rowCount(), 3);
        QCOMPARE(view.Adodc1->recordSet()->value("Particulars").toString(), QString("Diagonal"));
        QCOMPARE(view.Adodc1->databaseFile(), shop.handFile());
        view.showAllFields(); // all are shown: nothing changes
        QCOMPARE(view.Adodc1->recordSet()->value("Particulars").toString(), QString("Diagonal"));
    }

    // The model tester is attached before opening, so every change the model reports through
    // opening, moving, adding, deleting, sorting, switching tables and closing is checked, with
    // failures reported through QtTest.
    void gridModel()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        QAbstractItemModelTester tester(mw.recordView().DG1Model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        shop.open("TOOLSHANDPLIERS");
        mw.recordView().onLast();
        // The new entry has only Particulars set; it is then deleted as the current entry.
        mw.recordView().Adodc1->recordSet()->addNew({{"Particulars", "Flat nose"}});
        mw.recordView().Adodc1->recordSet()->deleteCurrent();
        mw.recordView().Adodc1->recordSet()->setSort("Particulars");
        shop.open("TOOLSHANDEMPTY");
        // Opening a main category leaves the model with no rows.
        shop.open("TOOLS");
        QCOMPARE(mw.recordView().DG1Model->rowCount(), 0);
    }

    // A large category shows its first rows at once and every row when its count arrives; a key
    // or a press on the scroll bar before then reaches the real last row.
    void largeCategoryReachesItsLastRowBeforeItIsCounted_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("event loop") << "";
        QTest::newRow("Ctrl+End") << "key";
        QTest::newRow("scroll bar dragged to the end") << "drag";
    }
    void largeCategoryReachesItsLastRowBeforeItIsCounted()
    {
        QFETCH(QString, way);
        // Three entries from Shop plus the ones inserted below, 3000 in all.
        constexpr int entries = 3000;
        Shop shop;
        {
            Database db(shop.handFile());
            // One transaction, so all the inserts are committed together.
            Transaction t(db);
            // Starts at 3 so the names run from "Pliers 4" to "Pliers 3000", the last one checked
            // at the end.
            for (int i = 3; i < entries; ++i)
                db.exec("INSERT INTO Pliers (Particulars) VALUES (?)", {QString("Pliers %1").arg(i + 1)});
            t.commit();
        }
        MainFrm &mw = *shop.mw;
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        auto *grid = child<QTableView>(mw, "DG1");
        RecordSetModel *model = mw.recordView().DG1Model;
        // Attached before opening, so the model's row growth while counting is checked too.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        shop.open("TOOLSHANDPLIERS");
        // Right after opening the model holds fewer rows than the table; the rest arrive with the
        // count.
        QVERIFY(model->rowCount() < entries);
        QCOMPARE(model->index(0, 0).data().toString(), QString("Long nose"));
        const int numbersWidth = grid->verticalHeader()->sizeHint().width(); // room for "3000" already
        if (way == "key") {
            // Ctrl+End must reach row 2999, the real last row; absolutePosition counts from 1, so
            // it is 3000.
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(grid->currentIndex().row(), entries - 1);
            QCOMPARE(mw.recordView().Adodc1->recordSet()->absolutePosition(), entries);
        } else if (way == "drag") {
            QScrollBar *bar = grid->verticalScrollBar();
            // The press, the jump to the maximum and the release stand for a drag of the handle to
            // the end; the top visible row must then be among the last 100.
            QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
            bar->setValue(bar->maximum());
            QTest::mouseRelease(bar, Qt::LeftButton);
            QVERIFY2(grid->rowAt(0) > entries - 100, qPrintable(QString::number(grid->rowAt(0)))); // the last screen
        }
        // Every way ends with all 3000 rows in the model once the count has arrived.
        QTRY_COMPARE(model->rowCount(), entries);
        QCOMPARE(model->index(entries - 1, 0).data().toString(), QString("Pliers %1").arg(entries));
        // The row-number header keeps the width it had before the count arrived.
        QCOMPARE(grid->verticalHeader()->sizeHint().width(), numbersWidth);
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Exit and closing the window close the open table before the data is made read-only.
    void waysOutCloseTheTableFirst_data()
    {
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("close") << false;
    }
    void waysOutCloseTheTableFirst()
    {
        QFETCH(bool, byExit);
        Shop shop;
        MainFrm &mw = *shop.mw;
        mw.show();
        shop.open("TOOLSHANDPLIERS");
        // Set when the record set reloads as the table closes, to tell whether the file was still
        // writable at that moment.
        bool writableWhenClosed = false;
        connect(mw.recordView().Adodc1->recordSet(), &RecordSet::reloaded, &mw,
                [&] { writableWhenClosed = QFileInfo(shop.handFile()).permissions() & QFile::WriteOwner; });
        if (byExit)
            child<QAction>(mw, "mnuExit")->trigger();
        else
            QVERIFY(mw.close());
        // The file was writable when the table closed and is read-only afterwards, so closing came
        // first.
        QVERIFY(writableWhenClosed);
        QVERIFY(!mw.recordView().Adodc1->isConnected());
        QVERIFY(!mw.recordView().Adodc1->recordSet()->isOpen());
        QVERIFY(!mw.recordView().isOpen());
        QVERIFY(!(QFileInfo(shop.handFile()).permissions() & QFile::WriteOwner));
        QVERIFY(shop.app.services().errors.isEmpty());
    }
};

// Creates the application object and runs every private slot of TestRecordView.
QTEST_MAIN(TestRecordView)
#include "tst_recordview.moc"
