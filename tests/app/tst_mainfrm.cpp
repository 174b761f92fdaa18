/*
 * Drives the main window through its constructor and public slots against a TestApp whose services
 * record messages, errors, quit requests and opened dialogs, so each check reads those records
 * instead of a real screen or process. Every test builds its own TestApp and MainFrm, so no
 * window, file or timer state passes from one test to the next. Data-driven checks pair a _data
 * table with a test that fetches its columns by name. Layout checks work in twips through
 * twipsGeometry and windowSizeTwips, with fifteen twips to the pixel as formatFrame shows. The
 * tests cover start state, control pad switching, the category list file, the way out and the pane
 * toggles.
 */
#include "ModalDialogs.h"
#include "TestApp.h"
#include "Widgets.h"
#include "app/MainFrm.h"
#include "app/MainFrmUi.h"
#include "common/FileAttributes.h"
#include "common/Twips.h"
#include "records/RecordCommands.h"
#include "store/DataControl.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using kvl::test::child;
using namespace kvl;

namespace {

// Only the owner's write bit is read, so a file that its owner cannot write counts as locked even
// if group or other bits would allow writing.
bool writable(const QString &path)
{
    return QFileInfo(path).permissions() & QFile::WriteOwner;
}

// The text a control shows: a menu item's or a button's caption.
QString captionOf(QObject *o)
{
    // QAction comes first because menu items are actions, not widgets. QAbstractButton covers both
    // the push buttons and the tool bar's QToolButtons. Any other kind of object yields an empty
    // caption.
    if (auto *a = qobject_cast<QAction *>(o))
        return a->text();
    if (auto *b = qobject_cast<QAbstractButton *>(o))
        return b->text();
    return {};
}

bool enabledOf(QObject *o)
{
    // The caller must pass a QAction or a QWidget. Every object in the pad and notPad lists,
    // including the CategoryTree, is one of these.
    if (auto *a = qobject_cast<QAction *>(o))
        return a->isEnabled();
    return qobject_cast<QWidget *>(o)->isEnabled();
}

} // namespace

class TestMainFrm : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one control by object name and gives its expected caption, shortcut text and
    // enabled state right after construction. The shortcut column is left empty for tool bar
    // buttons and push buttons, since only actions have their shortcut compared.
    void startState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        // A local table keeps each control's four expected values on one line, so a changed menu
        // item is edited in one place.
        const struct
        {
            const char *name, *caption, *shortcut;
            bool enabled;
        } rows[] = {
            // Menu items.
            {"mnuMainCat", "&Main Category", "Ctrl+M", true},
            {"mnuSubCat", "&Sub Category", "Ctrl+S", false},
            {"mnuRenameCat", "&Rename Category", "Ctrl+R", true},
            {"mnuDeleteCat", "&Delete Category", "Del", true},
            {"mnuAddField", "&Add Field", "Ctrl+F", false},
            {"mnuRenameField", "&Rename Field", "Ctrl+N", false},
            {"mnuDeleteFields", "&Delete Fields", "Ctrl+D", false},
            {"mnuPaperBackup", "&Paper Backup", "Shift+F1", true},
            {"mnuMakeBackup", "&Make Backup", "Shift+F2", true},
            {"mnuRestoreBackup", "&Restore Backup", "Shift+F3", true},
            {"mnuChangePassword", "&Change Secret Password", "F9", true},
            {"mnuPrint", "&Generate Print", "Ctrl+P", false},
            {"mnuWebPage", "&Generate Web Page", "Ctrl+W", false},
            {"mnuExit", "&Exit", "Ctrl+X", true},
            {"mnuNext", "&Next", "Ctrl+F1", false},
            {"mnuPrevious", "&Previous", "Ctrl+F2", false},
            {"mnuFirst", "&First", "Ctrl+F3", false},
            {"mnuLast", "&Last", "Ctrl+F4", false},
            {"mnuSearch", "&Search", "Ctrl+F5", false},
            {"mnuAdd", "&Add", "F1", false},
            {"mnuEdit", "&Edit", "F2", false},
            {"mnuDelete", "&Delete", "F3", false},
            {"mnuStock", "&Stock Operation", "F4", false},
            {"mnuSetPicture", "&Set Picture", "F5", false},
            {"mnuSortCmd", "&Sort", "F6", false},
            {"mnuPictureList", "&Picture List", "F7", false},
            {"mnuScanWindow", "Scan &Window", "", true},
            {"mnuAbout", "&About", "Ctrl+Ins", true},
            // Tool bar buttons and the Category drop-down.
            {"tlbAddCat", "Category", "", true},
            {"tlbMainCat", "Main Category", "", true},
            {"tlbSubCat", "Sub Category", "", false},
            {"tlbRenCat", "Rename", "", true},
            {"tlbDelCat", "Delete", "", true},
            {"tlbAddFld", "Add Field", "", false},
            {"tlbDelFld", "Delete Field", "", false},
            {"tlbPrint", "Print", "", false},
            {"tlbWebPage", "Make Web", "", false},
            {"tlbAbout", "About", "", true},
            {"tlbScan", "Scan", "", true},
            // Buttons.
            {"CmdAdd", "&Add", "", false},
            {"CmdDelete", "&Delete", "", false},
            {"CmdEdit", "&Edit", "", false},
            {"CmdStock", "&Stock Operation", "", false},
            {"CmdPicture", "Set &Picture", "", false},
            {"CmdPics", "Show Small Pictures", "", false},
            {"CmdTotal", "Total", "", true},
            {"CmdNext", "&Next", "", false},
            {"CmdPrevious", "P&revious", "", false},
            {"CmdFirst", "F&irst", "", false},
            {"CmdLast", "Las&t", "", false},
            {"CmdSort", "S&ort", "", false},
            {"cmdSearch", "Searc&h", "", false},
            {"cmdScrollUp", "", "", false},
            {"CmdScrollDown", "", "", false},
            {"cmdShowAll", "S", "", true},
            {"CmdShrinkAll", "H", "", true},
            {"CmdSplit", "<<", "", true},
            {"CmdSplit2", "<<", "", true},
            {"CmdNormal", "N O R M A L      M O D E", "", true},
        };
        // The row tag is the object name, so a failing row names the control that differs.
        for (const auto &r : rows)
            QTest::newRow(r.name) << r.name << r.caption << r.shortcut << r.enabled;
    }
    // Looks the name up first as an action, then as a widget. This lets the same table hold menu
    // items, which findChild<QWidget *> cannot return, alongside buttons. If an action and a
    // widget shared a name, the action would be the one checked.
    void startState()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        test::TestApp app;
        MainFrm mw(app.context());
        QObject *control = mw.findChild<QAction *>(name);
        if (!control)
            control = mw.findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(captionOf(control), caption);
        QCOMPARE(enabledOf(control), enabled);
        // QKeySequence::toString gives text such as "Ctrl+M", and an empty sequence gives an empty
        // string. That is why mnuScanWindow's empty shortcut column means it has no key.
        if (auto *a = qobject_cast<QAction *>(control))
            QCOMPARE(a->shortcut().toString(), shortcut);
    }

    // Checks the window as the constructor leaves it, before show or load. The grid and
    // normal-mode button are hidden, both timers are idle with their intervals set, and the status
    // panels and frame titles are filled.
    void windowAtStart()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        QCOMPARE(mw.windowTitle(), QString("Korvelle"));
        QVERIFY(app.services().errors.isEmpty());
        // isVisibleTo(&mw) is used because the window is never shown. isVisible would report false
        // for every child here, while isVisibleTo reflects whether the child itself is hidden
        // inside the window.
        QVERIFY(!child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        QVERIFY(!child<QPushButton>(mw, "CmdNormal")->isVisibleTo(&mw));
        QVERIFY(!child<QTimer>(mw, "Timer1")->isActive());
        QCOMPARE(child<QTimer>(mw, "Timer1")->interval(), 500);
        QVERIFY(!child<QTimer>(mw, "scrollTimer")->isActive());
        QCOMPARE(child<QTimer>(mw, "scrollTimer")->interval(), 150);
        QCOMPARE(child<QLabel>(mw, "pnlDate")->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        // Only non-empty is checked, since the time text changes from second to second.
        QVERIFY(!child<QLabel>(mw, "pnlTime")->text().isEmpty());
        QCOMPARE(child<QGroupBox>(mw, "Frame1")->title(), QString("Details"));
        QCOMPARE(child<QGroupBox>(mw, "Frame2")->title(), QString("Item Picture"));
        QCOMPARE(child<QGroupBox>(mw, "Frame3")->title(), QString("Data Operation"));
        QCOMPARE(child<QLabel>(mw, "Label1")->text(), QString("Product Categories"));

        // The File menu's order and separators; the sort pop-up stays off the menu bar.
        QStringList file;
        // Separators are recorded as "-", so one list comparison checks both the order of the
        // items and where the separators sit.
        for (QAction *a : child<QMenu>(mw, "mnuFile")->actions())
            file << (a->isSeparator() ? QString("-") : a->text());
        QCOMPARE(file, (QStringList{"&Category", "&Fields", "-", "&Backup", "-", "&Change Secret Password", "-",
                                    "&Generate Print", "&Generate Web Page", "Generate P&DF", "-", "&Exit"}));
        QCOMPARE(child<QMenu>(mw, "mnuSort")->title(), QString("&Sort"));
        // At start the sort pop-up holds a single placeholder item, "Menu1".
        QCOMPARE(mw.sortMenu().items().size(), 1);
        QCOMPARE(mw.sortMenu().items().first()->text(), QString("Menu1"));
        QStringList bar;
        for (QAction *a : mw.menuBar()->actions())
            bar << a->text();
        QCOMPARE(bar, (QStringList{"&File", "&Navigation", "&Data Operation", "&Help"}));

        // Tool bar positions: buttons at the even ones, separators at the odd ones.
        const QList<QToolButton *> byPosition = {
            child<QToolButton>(mw, "tlbAddCat"),  child<QToolButton>(mw, "tlbRenCat"),
            child<QToolButton>(mw, "tlbDelCat"),  child<QToolButton>(mw, "tlbAddFld"),
            child<QToolButton>(mw, "tlbDelFld"),  child<QToolButton>(mw, "tlbPrint"),
            child<QToolButton>(mw, "tlbWebPage"), child<QToolButton>(mw, "tlbAbout")};
        // Positions 1 to 17 alternate. Odd positions must have no button, and even position p maps
        // to byPosition[p / 2 - 1]. For example, 2 gives tlbAddCat, 8 gives tlbAddFld and 16 gives
        // tlbAbout. Position 17 is one more odd position that must also be empty.
        for (int position = 1; position <= 17; ++position) {
            if (position % 2)
                QVERIFY(!mw.toolbarButton(position));
            else
                QCOMPARE(mw.toolbarButton(position), byPosition.at(position / 2 - 1));
        }
    }

    // Switches the control pad on and then off. Every control in pad must follow the flag, and
    // every control in notPad must keep the state it had at construction.
    void controlPadSwitchesTogether()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        const QList<QObject *> pad = {
            child<QPushButton>(mw, "CmdAdd"),
            child<QPushButton>(mw, "CmdDelete"),
            child<QPushButton>(mw, "CmdEdit"),
            child<QPushButton>(mw, "CmdStock"),
            child<QPushButton>(mw, "CmdPicture"),
            child<QPushButton>(mw, "CmdPics"),
            child<QPushButton>(mw, "CmdNext"),
            child<QPushButton>(mw, "CmdPrevious"),
            child<QPushButton>(mw, "CmdFirst"),
            child<QPushButton>(mw, "CmdLast"),
            child<QPushButton>(mw, "CmdSort"),
            child<QPushButton>(mw, "cmdSearch"),
            child<QPushButton>(mw, "CmdScrollDown"),
            child<QPushButton>(mw, "cmdScrollUp"),
            child<QAction>(mw, "mnuAdd"),
            child<QAction>(mw, "mnuEdit"),
            child<QAction>(mw, "mnuDelete"),
            child<QAction>(mw, "mnuStock"),
            child<QAction>(mw, "mnuSetPicture"),
            child<QAction>(mw, "mnuSortCmd"),
            child<QAction>(mw, "mnuPictureList"),
            child<QAction>(mw, "mnuNext"),
            child<QAction>(mw, "mnuPrevious"),
            child<QAction>(mw, "mnuFirst"),
            child<QAction>(mw, "mnuLast"),
            child<QAction>(mw, "mnuSearch"),
            child<QAction>(mw, "mnuAddField"),
            child<QAction>(mw, "mnuRenameField"),
            child<QAction>(mw, "mnuDeleteFields"),
            child<QAction>(mw, "mnuPrint"),
            child<QAction>(mw, "mnuWebPage"),
            child<QToolButton>(mw, "tlbAddFld"),
            child<QToolButton>(mw, "tlbDelFld"),
            child<QToolButton>(mw, "tlbPrint"),
            child<QToolButton>(mw, "tlbWebPage"),
        };
        // These controls, including the category tree, must not take part in
        // EnableDisableControlPad.
        const QList<QObject *> notPad = {child<QPushButton>(mw, "CmdTotal"),  child<QPushButton>(mw, "CmdNormal"),
                                         child<QAction>(mw, "mnuMainCat"),    child<QAction>(mw, "mnuRenameCat"),
                                         child<QAction>(mw, "mnuDeleteCat"),  child<QToolButton>(mw, "tlbAddCat"),
                                         child<QToolButton>(mw, "tlbRenCat"), child<QToolButton>(mw, "tlbDelCat"),
                                         child<QToolButton>(mw, "tlbAbout"),  child<CategoryTree>(mw, "TV1")};
        // The states are recorded before any switching, so the comparison is against what
        // construction set, not against an assumed value.
        QHash<QObject *, bool> before;
        for (QObject *o : notPad)
            before[o] = enabledOf(o);

        // Running true then false shows that switching off undoes switching on. The grid's
        // visibility must follow the flag as well.
        for (bool on : {true, false}) {
            mw.EnableDisableControlPad(on);
            for (QObject *o : pad)
                QVERIFY2(enabledOf(o) == on, qPrintable(o->objectName()));
            QCOMPARE(child<QTableView>(mw, "DG1")->isVisibleTo(&mw), on);
            for (QObject *o : notPad)
                QVERIFY2(enabledOf(o) == before[o], qPrintable(o->objectName()));
        }
    }

    // There are three starts: no data folder, a folder with no list file, and a folder with a list
    // file. Each must end with a data folder on disk and a root node called All Categories.
    void loadCreatesDataFolderAndReadsTheList_data()
    {
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<QByteArray>("list"); // empty: no list file
        QTest::addColumn<QStringList>("mainCategories");
        QTest::newRow("no data folder") << false << QByteArray() << QStringList{};
        QTest::newRow("no list file") << true << QByteArray() << QStringList{};
        // Lines carry a level digit before the name. Only level-1 names, Tools and Garden, become
        // children of the root. The expected order is Garden then Tools, which differs from their
        // order in the file.
        QTest::newRow("list file") << true << QByteArray("1Tools\r\n2Hand\r\n3Pliers\r\n1Garden\r\n")
                                   << QStringList{"Garden", "Tools"};
    }
    void loadCreatesDataFolderAndReadsTheList()
    {
        QFETCH(bool, dataFolder);
        QFETCH(QByteArray, list);
        QFETCH(QStringList, mainCategories);
        // The TestApp flag follows the dataFolder column. In the "no data folder" row,
        // constructing MainFrm must create the folder, as the isDir check below requires.
        test::TestApp app(dataFolder);
        if (!list.isEmpty())
            app.writeFile("Config.dll", list);
        MainFrm mw(app.context());
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(QFileInfo(app.paths().dataFolder()).isDir());
        QTreeWidgetItem *root = child<CategoryTree>(mw, "TV1")->root();
        QVERIFY(root);
        // After loading, newNode points at the root, and the root's key is "main".
        QCOMPARE(mw.newNode, root);
        QCOMPARE(CategoryTree::keyOf(root), QString("main"));
        QCOMPARE(root->text(0), QString("All Categories"));
        // The root is expanded only when a list was read. With no list file, or an empty one, it
        // stays collapsed.
        QCOMPARE(root->isExpanded(), !list.isEmpty()); // reading the list expands the root
        QStringList children;
        for (int i = 0; i < root->childCount(); ++i)
            children << root->child(i)->text(0);
        QCOMPARE(children, mainCategories);
        // Construction alone opens no record view and no new-entry form.
        QCOMPARE(mw.recordView().mode(), RecordView::Mode::Closed);
        QVERIFY(!mw.recordCommands().frmNE());
    }

    // The file is written back in a different order. Garden, which has no children, now comes
    // before Tools, and Tools is still followed by its children at levels 2 and 3. CRLF line
    // endings are kept.
    void performSaveRewritesTheListFile()
    {
        test::TestApp app;
        app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Pliers\r\n1Garden\r\n");
        MainFrm mw(app.context());
        mw.performSave();
        QCOMPARE(app.readFile("Config.dll"), QByteArray("1Garden\r\n1Tools\r\n2Hand\r\n3Pliers\r\n"));
    }

    // The way out, by Exit or by closing the window: data read-only, data folder and list hidden.
    void waysOut_data()
    {
        // Both ways out must leave the same state on disk. Only Exit asks the services to quit the
        // application.
        QTest::addColumn<bool>("byExit");
        QTest::newRow("Exit") << true;
        QTest::newRow("close") << false;
    }
    // Opens a table and switches the pad on before leaving, so the way out has an open table and a
    // visible grid to undo.
    void waysOut()
    {
        QFETCH(bool, byExit);
        test::TestApp app;
        app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n");
        app.writeFile("All Categories/Prs.mdb", "x");
        app.writeFile("All Categories/Tools/Hand.mdb", "x");
        app.writeFile("All Categories/Tools/Pictures/A.JPG", "x");
        MainFrm mw(app.context());
        mw.show();
        // The database path is passed without its .mdb extension.
        mw.recordView().Adodc1->openDBase(app.path("All Categories/Tools/Hand")); // a table is open
        mw.EnableDisableControlPad(true);

        // Exit triggers the menu action and must call quit. A plain close must be accepted, since
        // QWidget::close returns true when the window accepts it, and it must not call quit.
        if (byExit) {
            child<QAction>(mw, "mnuExit")->trigger();
            QVERIFY(app.services().quitCalled);
        } else {
            QVERIFY(mw.close());
            QVERIFY(!app.services().quitCalled);
        }
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(!mw.recordView().isOpen());
        QVERIFY(!child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        // Each data file must be read-only but not hidden. Only the data folder and the list file
        // get the hidden attribute.
        for (const char *f :
             {"All Categories/Prs.mdb", "All Categories/Tools/Hand.mdb", "All Categories/Tools/Pictures/A.JPG"}) {
            QVERIFY2(!writable(app.path(f)), f);
            QVERIFY2(!isHidden(app.path(f)), f);
        }
        QVERIFY(isHidden(app.paths().dataFolder()));
        QVERIFY(isHidden(app.paths().categoryListFile()));
        // The list file is hidden yet keeps its owner write bit, unlike the data files.
        QVERIFY(writable(app.paths().categoryListFile())); // hidden, not read-only
        // The list file is never written on the way out.
        QCOMPARE(app.readFile("Config.dll"), QByteArray("1Tools\r\n2Hand\r\n"));
    }

    // A data folder or category list file that is a link to a place of the user's own is left as
    // it is on the way out: the folder keeps its search permission, so the next start finds the data.
    void linkedDataFolderAndListAreLeftAlone()
    {
        // The data folder and list file are replaced by symbolic links to a temporary place
        // outside the app folder. The way out must then leave the link targets' permissions and
        // attributes unchanged.
        test::TestApp app;
        QTemporaryDir elsewhere;
        const QString data = elsewhere.filePath("data");
        const QString list = elsewhere.filePath("list.txt");
        QVERIFY(QDir().mkpath(data + "/Tools"));
        QFile hand(data + "/Tools/Hand.mdb");
        QVERIFY(hand.open(QIODevice::WriteOnly));
        hand.close();
        QFile listFile(list);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.write("1Tools\r\n2Hand\r\n");
        listFile.close();
        // Permissions are recorded before the window exists, so the later comparisons show that
        // closing changed nothing at the targets.
        const auto dataMode = QFileInfo(data).permissions();
        const auto listMode = QFileInfo(list).permissions();
        // The real data folder is removed first, because QFile::link will not create a link over
        // an existing folder.
        QVERIFY(QDir(app.paths().dataFolder()).removeRecursively());
        QVERIFY(QFile::link(data, app.paths().dataFolder()));
        QVERIFY(QFile::link(list, app.paths().categoryListFile()));

        MainFrm mw(app.context());
        mw.show();
        QVERIFY(mw.close());
        QVERIFY(app.services().errors.isEmpty());
        QCOMPARE(QFileInfo(data).permissions(), dataMode);
        QCOMPARE(QFileInfo(list).permissions(), listMode);
        QVERIFY(!isHidden(app.paths().dataFolder()));
        QVERIFY(!isHidden(app.paths().categoryListFile()));
        // The data inside is the program's own and is locked as always.
        QVERIFY(!writable(data + "/Tools/Hand.mdb"));
    }

    // With the data folder removed, closing has nothing left to hide. The failure must produce
    // exactly one error report, and the window must still close and hide.
    void failureOnTheWayOutIsReportedAndTheWindowCloses()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.show();
        QVERIFY(QDir(app.paths().dataFolder()).removeRecursively()); // nothing left to hide
        QVERIFY(mw.close());
        QCOMPARE(app.services().errors.size(), 1);
        QVERIFY(!mw.isVisible());
    }

    // computeFrameLayout takes the window size and the top-left of Frame1, both in twips. Frame1's
    // right edge is 3240 + 15760 = 19000, which is 200 short of the 19200 width. CmdSplit2 sits
    // 615 to the left of that edge (18385) and 50 below Frame1 (300 + 5900 + 50 = 6250). Frame4 is
    // centred right of the 3135-twip tree: 3135 + (19200 - 3135 - 5295) / 2 = 8520. The scroll
    // buttons sit at 8520 + 5295 + 50 = 13865 and 8520 - 550 = 7970.
    void formatFrame()
    {
        const FrameLayout l = MainFrmUi::computeFrameLayout(QSize(19200, 12000), QPoint(3240, 300));
        QCOMPARE(l.treeHeight, 10380);
        QCOMPARE(l.frame1, QRect(3240, 300, 15760, 5900));
        QCOMPARE(l.grid, QSize(15510, 5600));
        QCOMPARE(l.frame2Top, 7632);
        QCOMPARE(l.frame3, QPoint(15155, 7632));
        QCOMPARE(l.frame4, QPoint(8520, 7027));
        QCOMPARE(l.cmdSplit2, QPoint(18385, 6250));
        QCOMPARE(l.scrollDown, QPoint(13865, 7027));
        QCOMPARE(l.scrollUp, QPoint(7970, 7027));

        test::TestApp app;
        MainFrm mw(app.context());
        mw.formatFrame(QSize(19200, 12000));
        // Applying the same size to a real window must place each control at the computed twips.
        // The tree starts at 600 twips down and is 3135 wide.
        QCOMPARE(twipsGeometry(child<CategoryTree>(mw, "TV1")), QRect(0, 600, 3135, 10380));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")), QRect(3240, 300, 15760, 5900));
        QCOMPARE(twipsGeometry(child<QTableView>(mw, "DG1")).size(), QSize(15510, 5600));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame2")), QRect(3240, 7632, 4335, 2535));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame3")), QRect(15155, 7632, 3855, 2535));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame4")), QRect(8520, 7027, 5295, 615));
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit2")), QRect(18385, 6250, 615, 195));
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdScrollDown")), QRect(13865, 7027, 495, 615));
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "cmdScrollUp")), QRect(7970, 7027, 495, 615));
        // 15 twips to the pixel.
        QCOMPARE(child<QGroupBox>(mw, "Frame3")->geometry(), QRect(1010, 509, 257, 169));
    }

    // The panes must stay inside the central widget at a normal size and again at the window's
    // minimum size. The navigation frame must stand between the grid's frame and the lower panes.
    void resizeKeepsEveryPaneInsideTheWindow()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        const QRect area = mw.centralWidget()->rect();
        for (QWidget *w : std::initializer_list<QWidget *>{
                 child<CategoryTree>(mw, "TV1"), child<QGroupBox>(mw, "Frame1"), child<QGroupBox>(mw, "Frame2"),
                 child<QGroupBox>(mw, "Frame3"), child<QGroupBox>(mw, "Frame4"), child<QPushButton>(mw, "CmdSplit2"),
                 child<QPushButton>(mw, "cmdScrollUp"), child<QPushButton>(mw, "CmdScrollDown")})
            QVERIFY2(area.contains(w->geometry()), qPrintable(w->objectName()));
        // The navigation pane stands between the grid's frame and the lower panes.
        QVERIFY(child<QGroupBox>(mw, "Frame4")->geometry().top() > child<QGroupBox>(mw, "Frame1")->geometry().bottom());
        // The two twips of slack let Frame4's bottom edge reach one pixel row past Frame3's top
        // without failing.
        QVERIFY(child<QGroupBox>(mw, "Frame4")->geometry().bottom() <
                child<QGroupBox>(mw, "Frame3")->geometry().top() + 2);
        QVERIFY(!child<QGroupBox>(mw, "Frame2")->geometry().intersects(child<QGroupBox>(mw, "Frame3")->geometry()));

        // At the minimum size, only the frames and the tree are checked for fit, not the small
        // buttons. Frame4 must still clear Frame1.
        mw.resize(mw.minimumSize());
        QCoreApplication::processEvents(); // the window system's answer to the resize
        const QRect small = mw.centralWidget()->rect();
        for (QWidget *w : std::initializer_list<QWidget *>{
                 child<CategoryTree>(mw, "TV1"), child<QGroupBox>(mw, "Frame1"), child<QGroupBox>(mw, "Frame2"),
                 child<QGroupBox>(mw, "Frame3"), child<QGroupBox>(mw, "Frame4")})
            QVERIFY2(small.contains(w->geometry()), qPrintable(w->objectName()));
        QVERIFY(!child<QGroupBox>(mw, "Frame4")->geometry().intersects(child<QGroupBox>(mw, "Frame1")->geometry()));
    }

    // Clicking CmdSplit hides the tree side and gives its width to the right side. Frame1 moves to
    // (300, 10) with width W - 530, and the grid is 250 narrower. Frame2 moves 2600 left. Frame4
    // is centred in the whole width: with W = 19200 it sits at (19200 - 5295) / 2 = 6952. The
    // scroll buttons flank it 50 to the right and 550 to the left.
    void treeToggle()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        const QRect frame2 = twipsGeometry(child<QGroupBox>(mw, "Frame2"));

        QTest::mouseClick(child<QPushButton>(mw, "CmdSplit"), Qt::LeftButton);
        // W is read after the click, because the expected positions are based on the window's
        // current width in twips.
        const int W = mw.windowSizeTwips().width();
        QCOMPARE(child<QPushButton>(mw, "CmdSplit")->text(), QString(">>"));
        for (QWidget *w : std::initializer_list<QWidget *>{
                 child<CategoryTree>(mw, "TV1"), child<QLabel>(mw, "Label1"), child<QToolBar>(mw, "Toolbar1"),
                 child<QPushButton>(mw, "cmdShowAll"), child<QPushButton>(mw, "CmdShrinkAll")})
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")).topLeft(), QPoint(300, 10));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")).width(), W - 530);
        QCOMPARE(twipsGeometry(child<QTableView>(mw, "DG1")).width(), W - 530 - 250);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit")).left(), 0);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit2")).height(), 90);
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame2")).left(), frame2.left() - 2600);
        const QRect f4 = twipsGeometry(child<QGroupBox>(mw, "Frame4"));
        QCOMPARE(f4.left(), (W - 5295) / 2);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdScrollDown")).topLeft(),
                 QPoint(f4.left() + 5295 + 50, f4.top()));
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "cmdScrollUp")).topLeft(), QPoint(f4.left() - 550, f4.top()));

        // A second click must bring back the tree side and the start positions. Frame4 is again
        // centred in the width to the right of the 3135-twip tree.
        QTest::mouseClick(child<QPushButton>(mw, "CmdSplit"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>(mw, "CmdSplit")->text(), QString("<<"));
        for (QWidget *w : std::initializer_list<QWidget *>{
                 child<CategoryTree>(mw, "TV1"), child<QLabel>(mw, "Label1"), child<QToolBar>(mw, "Toolbar1"),
                 child<QPushButton>(mw, "cmdShowAll"), child<QPushButton>(mw, "CmdShrinkAll")})
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")).topLeft(), QPoint(3240, 300));
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame2")).left(), 3240);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit")).left(), 3120);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit2")).height(), 195);
        const int W2 = mw.windowSizeTwips().width();
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame4")).left(), 3135 + (W2 - 3135 - 5295) / 2);
    }

    // Clicking CmdSplit2 hides the lower panes and stretches Frame1 to H - 1700, with the grid at
    // H - 2000. After a resize, Frame1 goes back to H / 2 - 100 while the panes stay hidden and
    // the caption stays ">>". For example, H = 12000 gives 5900, the height formatFrame gives.
    void lowerPaneToggleSurvivesAResize()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        const QList<QWidget *> lower = {child<QGroupBox>(mw, "Frame2"), child<QGroupBox>(mw, "Frame3"),
                                        child<QGroupBox>(mw, "Frame4"), child<QPushButton>(mw, "cmdScrollUp"),
                                        child<QPushButton>(mw, "CmdScrollDown")};

        QTest::mouseClick(child<QPushButton>(mw, "CmdSplit2"), Qt::LeftButton);
        int H = mw.windowSizeTwips().height();
        QCOMPARE(child<QPushButton>(mw, "CmdSplit2")->text(), QString(">>"));
        for (QWidget *w : lower)
            QVERIFY(!w->isVisible());
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")).height(), H - 1700);
        QCOMPARE(twipsGeometry(child<QTableView>(mw, "DG1")).height(), H - 2000);
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit2")).top(), H - 1400);

        // A resize gives the grid's frame half the height again; the panes stay hidden.
        mw.resize(1200, 760);
        QCoreApplication::processEvents(); // the window system's answer to the resize
        H = mw.windowSizeTwips().height();
        QCOMPARE(twipsGeometry(child<QGroupBox>(mw, "Frame1")).height(), H / 2 - 100);
        QCOMPARE(child<QPushButton>(mw, "CmdSplit2")->text(), QString(">>"));
        for (QWidget *w : lower)
            QVERIFY(!w->isVisible());

        QTest::mouseClick(child<QPushButton>(mw, "CmdSplit2"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>(mw, "CmdSplit2")->text(), QString("<<"));
        for (QWidget *w : lower)
            QVERIFY(w->isVisible());
        const QRect f1 = twipsGeometry(child<QGroupBox>(mw, "Frame1"));
        QCOMPARE(f1.height(), H / 2 - 100);
        // When shown again, the toggle sits 50 twips below Frame1's bottom edge.
        QCOMPARE(twipsGeometry(child<QPushButton>(mw, "CmdSplit2")).top(), f1.top() + f1.height() + 50);
    }

    // In this test, node keys are the names along a node's path joined in upper case, for example
    // TOOLSHANDPLIERS for Tools, Hand, Pliers. At start, only the root may be expanded.
    void collapseAndExpandAll()
    {
        test::TestApp app;
        app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Pliers\r\n1Garden\r\n2Seeds\r\n");
        MainFrm mw(app.context());
        mw.show();
        CategoryTree *tree = child<CategoryTree>(mw, "TV1");
        QTreeWidgetItem *pliers = tree->nodeByKey("TOOLSHANDPLIERS");
        QVERIFY(pliers);
        QVERIFY(!pliers->parent()->isExpanded());

        // Shift with "/" on the tree expands everything first, since nothing is expanded yet.
        emit tree->expandCollapseKey();
        QVERIFY(mw.allExpanded);
        QVERIFY(tree->nodeByKey("TOOLSHAND")->isExpanded());
        QVERIFY(tree->nodeByKey("GARDEN")->isExpanded());
        QVERIFY(!child<QPushButton>(mw, "cmdShowAll")->isEnabled());
        QVERIFY(child<QPushButton>(mw, "CmdShrinkAll")->isEnabled());

        // Collapse with a table open: the table closes and the pad goes off; the selected node stays
        // selected and visible.
        tree->setCurrentItem(pliers);
        // A table is opened and the pad switched on, so the collapse must also close the table,
        // hide the grid and switch the pad off.
        mw.recordView().Adodc1->openDBase(app.path("All Categories/Tools/Hand"));
        mw.EnableDisableControlPad(true);
        emit tree->expandCollapseKey();
        QVERIFY(!mw.allExpanded);
        QVERIFY(child<QPushButton>(mw, "cmdShowAll")->isEnabled());
        QVERIFY(!mw.recordView().isOpen());
        QVERIFY(!child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        QVERIFY(!child<QPushButton>(mw, "CmdNext")->isEnabled());
        QCOMPARE(tree->currentItem(), pliers);
        QVERIFY(tree->root()->isExpanded());
        // After collapsing, only the path to the selected node is reopened, so Pliers stays
        // visible while Garden stays closed.
        QVERIFY(pliers->parent()->isExpanded()); // opened again to show the selected node
        QVERIFY(!tree->nodeByKey("GARDEN")->isExpanded());
    }

    // Pressing the right button on the tree only shows a message. Its text is compared character
    // for character, CRLF pairs included, so any change in wording fails this check.
    void rightButtonOnTheTreeExplainsItself()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        emit child<CategoryTree>(mw, "TV1")->rightButtonPressed();
        const Message &m = app.services().lastMessage();
        QCOMPARE(m.text, QString("The author of this software has disable this functionality due to errors. You can "
                                 "accompalish this task by one of the following ways : \r\n\r\n"
                                 "1. Choose 'Delete' button from the toolbar.\r\n"
                                 "2. Select File >> Category >> Delete Category.\r\n"
                                 "3. Press the 'Delete' key on the keyboard."));
        QCOMPARE(m.title, QString("Function Disabled"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
    }

    // The pad is switched on first, because the scroll buttons start disabled and Qt does not
    // deliver mouse presses to a disabled widget. For each button, a press starts scrollTimer and
    // sets scrollUp to match the button pressed. The release stops the timer.
    void scrollButtonsRunTheTimerWhileHeld()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.show();
        mw.EnableDisableControlPad(true);
        for (QPushButton *b : {child<QPushButton>(mw, "cmdScrollUp"), child<QPushButton>(mw, "CmdScrollDown")}) {
            QTest::mousePress(b, Qt::LeftButton);
            QVERIFY(child<QTimer>(mw, "scrollTimer")->isActive());
            QCOMPARE(mw.scrollUp, b == child<QPushButton>(mw, "cmdScrollUp"));
            QTest::mouseRelease(b, Qt::LeftButton);
            QVERIFY(!child<QTimer>(mw, "scrollTimer")->isActive());
        }
    }

    // Each tick swaps the normal-mode colour between green and red. A colour that is neither, here
    // (10, 20, 30), becomes green on the next tick.
    void normalModeButtonBlinks()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        QCOMPARE(mw.normalBackColour(), QColor(0, 255, 0));
        mw.Timer1_Timer();
        QCOMPARE(mw.normalBackColour(), QColor(255, 0, 0));
        mw.Timer1_Timer();
        QCOMPARE(mw.normalBackColour(), QColor(0, 255, 0));
        mw.setNormalBackColour(QColor(10, 20, 30));
        mw.Timer1_Timer();
        QCOMPARE(mw.normalBackColour(), QColor(0, 255, 0));
    }

    // Tool bar buttons are clicked by key. ModalWatch closes the dialog that opens and records its
    // object name. An unknown key must open nothing and record no message or error.
    void toolbarAboutOpensTheAboutBox()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.show();
        test::ModalWatch opened([](QDialog *d) { d->close(); });
        mw.toolbarButtonClick("tlbAbout");
        QCOMPARE(opened.seen, QString("frmAbout"));
        mw.toolbarButtonClick("no such key"); // does nothing
        QVERIFY(app.services().messages.isEmpty());
        QVERIFY(app.services().errors.isEmpty());
    }

    // runCommand must catch both KvlError and std::runtime_error and record them in order. The
    // number comes from the KvlError, and the description of the second is the runtime_error's
    // what() text.
    void failingCommandGoesToTheErrorReport()
    {
        test::TestApp app;
        MainFrm mw(app.context());
        mw.runCommand([] { throw KvlError(76, "Path not found"); });
        mw.runCommand([] { throw std::runtime_error("bad"); });
        QCOMPARE(app.services().errors.size(), 2);
        QCOMPARE(app.services().errors.at(0).number(), 76);
        QCOMPARE(app.services().errors.at(1).description(), QString("bad"));
    }

    // Every caption is wide enough for its control in the fonts chosen.
    void captionsFit()
    {
        // Every button with a caption must fit its text at the shown size. The ampersands are
        // removed first because they mark mnemonics and are not drawn as text. Four pixels are
        // left for the button's margin.
        test::TestApp app;
        MainFrm mw(app.context());
        mw.resize(1280, 800);
        mw.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mw));
        for (QPushButton *b : mw.findChildren<QPushButton *>()) {
            if (b->text().isEmpty())
                continue;
            // CmdSplit is a thin upright button whose caption stands in a column. One '<' must fit
            // its width, and two characters, each allowed three pixels less than the font's line
            // height, must fit its height.
            if (b == child<QPushButton>(mw, "CmdSplit")) { // the thin upright toggle stacks its characters
                QVERIFY(b->fontMetrics().horizontalAdvance('<') <= b->width());
                QVERIFY(2 * (b->fontMetrics().height() - 3) <= b->height());
                continue;
            }
            const QString text = QString(b->text()).remove('&');
            const int need = b->fontMetrics().horizontalAdvance(text) + 4;
            QVERIFY2(need <= b->width(),
                     qPrintable(QString("%1: %2 > %3").arg(b->objectName()).arg(need).arg(b->width())));
            // A caption's line height may exceed the button's height by up to two pixels.
            QVERIFY2(b->fontMetrics().height() <= b->height() + 2, qPrintable(b->objectName()));
        }
        // Label1's text, plus room for two buttons as wide as cmdShowAll, must fit inside the
        // label's width.
        QVERIFY(child<QLabel>(mw, "Label1")->fontMetrics().horizontalAdvance(child<QLabel>(mw, "Label1")->text()) +
                    2 * child<QPushButton>(mw, "cmdShowAll")->width() <=
                child<QLabel>(mw, "Label1")->width());
    }
};

// QTEST_MAIN builds the main function that creates the application object, which the windows need,
// and then runs every private slot in order.
QTEST_MAIN(TestMainFrm)
#include "tst_mainfrm.moc"
