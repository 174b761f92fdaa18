/*
 * Builds the main window's widgets and places them: a menu bar whose actions are also registered
 * on the window, a fixed tool bar whose buttons are indexed by position, the panes placed at
 * absolute positions in twips, the date and time panels of the status bar, and two timers. The
 * constructor runs buildMenus, buildToolbar and buildPanes in that order, then makes the timers.
 * computeFrameLayout is pure arithmetic on the window size in twips and Frame1's top-left corner,
 * and formatFrame applies its result to the widgets. split and split2 hide or show groups of
 * panes, and each one reads the caption of its own button ("<<" or ">>") as the state to switch
 * from. setNormalBackColour stores the colour of the normal-mode button, and blinkNormal swaps
 * that colour between green and red.
 */
#include "MainFrmUi.h"

#include "common/Twips.h"
#include "tree/CategoryTree.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kvl {
namespace {

// blinkNormal compares the stored colour exactly against normalGreen, so any colour other than
// this green turns green on the next blink.
const QColor normalGreen(0, 255, 0);
const QColor normalRed(255, 0, 0);

// The formulas count the window's outer size. The panes stand in the area between the tool bar
// and the status bar, so the outer size is that area plus the borders, menu, tool and status bars
// that the formulas allow for.
constexpr int chromeWidth = 120;
// Worked example: a central area of 10000 by 6000 twips is counted as a window of 10120 by 6900
// twips.
constexpr int chromeHeight = 900;

// Turning auto-default off keeps the button from becoming a default button that Enter presses when
// it has focus. Most callers also pass enabled = false, so the button starts off.
QPushButton *button(QWidget *parent, const char *name, const QString &caption, bool enabled = true)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setEnabled(enabled);
    b->setAutoDefault(false);
    return b;
}

// A thin upright button that shows its caption's characters one above the other.
class UprightButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // The style draws the button's frame with the caption text cleared, so no horizontal caption
    // appears. Each character is then drawn centred in its own row. Rows are 3 pixels shorter than
    // the font height, which packs them tighter. The first row starts so that the whole block is
    // centred: a 73-pixel-high button with the caption "<<" and 13-pixel rows starts at (73 − 26)
    // / 2 = 23. A caption taller than the button gives a negative start, and its ends are clipped.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        const QString caption = text();
        const QFontMetrics fm(font());
        const int lineHeight = fm.height() - 3;
        int y = (height() - lineHeight * int(caption.size())) / 2;
        // The pen takes the disabled button-text colour when the button is off, so the characters
        // grey out like those of an ordinary button.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        for (const QChar c : caption) {
            p.drawText(QRect(0, y, width(), lineHeight), Qt::AlignCenter, QString(c));
            y += lineHeight;
        }
    }
};

QGroupBox *frame(QWidget *parent, const char *name, const QString &caption)
{
    auto *f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

// The menus, tool bar and panes must exist before anything reads the widget pointers. Both timers
// are children of the window, so they are deleted with it.
MainFrmUi::MainFrmUi(QMainWindow &window) : m_window(window)
{
    buildMenus();
    buildToolbar();
    buildPanes();

    // Timer1 is only configured here and is not started: showMode starts it in search mode and
    // stops it on return to normal mode. Each 500 ms tick drives one blink of the normal-mode
    // button.
    Timer1 = new QTimer(&window);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    // The scroll timer ticks every 150 ms while it runs. It is not started here either.
    scrollTimer = new QTimer(&window);
    scrollTimer->setObjectName(QStringLiteral("scrollTimer"));
    scrollTimer->setInterval(150);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void MainFrmUi::buildMenus()
{
    // menuBar() makes the window's menu bar if the window has none yet.
    QMenuBar *bar = m_window.menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    auto menu = [](QWidget *parent, const char *name, const QString &caption) {
        auto *m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // Each item gets a window-wide shortcut context and its starting enabled state. The commands
    // that need an open table start off here and are switched on later by the window's control pad
    // and by showMode.
    auto item = [this](QMenu *m, const char *name, const QString &caption, const QKeySequence &keys, bool enabled) {
        auto *a = new QAction(caption, &m_window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(enabled);
        m->addAction(a);
        m_window.addAction(a); // shortcuts work while the menu bar is closed
        return a;
    };

    mnuFile = menu(bar, "mnuFile", QStringLiteral("&File"));
    bar->addMenu(mnuFile);
    mnuCategory = menu(mnuFile, "mnuCategory", QStringLiteral("&Category"));
    mnuFile->addMenu(mnuCategory);
    mnuAddNewCat = menu(mnuCategory, "mnuAddNewCat", QStringLiteral("&Add New Category"));
    mnuCategory->addMenu(mnuAddNewCat);
    mnuMainCat =
        item(mnuAddNewCat, "mnuMainCat", QStringLiteral("&Main Category"), QKeySequence(Qt::CTRL | Qt::Key_M), true);
    // Sub Category starts off, like the tool bar's Sub Category item. setCategoryMenus switches
    // the two together as the tree selection changes.
    mnuSubCat =
        item(mnuAddNewCat, "mnuSubCat", QStringLiteral("&Sub Category"), QKeySequence(Qt::CTRL | Qt::Key_S), false);
    mnuRenameCat =
        item(mnuCategory, "mnuRenameCat", QStringLiteral("&Rename Category"), QKeySequence(Qt::CTRL | Qt::Key_R), true);
    mnuDeleteCat =
        item(mnuCategory, "mnuDeleteCat", QStringLiteral("&Delete Category"), QKeySequence(Qt::Key_Delete), true);

    mnuFields = menu(mnuFile, "mnuFields", QStringLiteral("&Fields"));
    mnuFile->addMenu(mnuFields);
    mnuAddField =
        item(mnuFields, "mnuAddField", QStringLiteral("&Add Field"), QKeySequence(Qt::CTRL | Qt::Key_F), false);
    mnuRenameField =
        item(mnuFields, "mnuRenameField", QStringLiteral("&Rename Field"), QKeySequence(Qt::CTRL | Qt::Key_N), false);
    mnuDeleteFields =
        item(mnuFields, "mnuDeleteFields", QStringLiteral("&Delete Fields"), QKeySequence(Qt::CTRL | Qt::Key_D), false);
    mnuFile->addSeparator();

    mnuBackup = menu(mnuFile, "mnuBackup", QStringLiteral("&Backup"));
    mnuFile->addMenu(mnuBackup);
    mnuPaperBackup =
        item(mnuBackup, "mnuPaperBackup", QStringLiteral("&Paper Backup"), QKeySequence(Qt::SHIFT | Qt::Key_F1), true);
    mnuFileBackup = menu(mnuBackup, "mnuFileBackup", QStringLiteral("&File Backup"));
    mnuBackup->addMenu(mnuFileBackup);
    mnuMakeBackup = item(mnuFileBackup, "mnuMakeBackup", QStringLiteral("&Make Backup"),
                         QKeySequence(Qt::SHIFT | Qt::Key_F2), true);
    mnuRestoreBackup = item(mnuFileBackup, "mnuRestoreBackup", QStringLiteral("&Restore Backup"),
                            QKeySequence(Qt::SHIFT | Qt::Key_F3), true);
    mnuFile->addSeparator();

    mnuChangePassword =
        item(mnuFile, "mnuChangePassword", QStringLiteral("&Change Secret Password"), QKeySequence(Qt::Key_F9), true);
    mnuFile->addSeparator();
    mnuPrint = item(mnuFile, "mnuPrint", QStringLiteral("&Generate Print"), QKeySequence(Qt::CTRL | Qt::Key_P), false);
    mnuWebPage =
        item(mnuFile, "mnuWebPage", QStringLiteral("&Generate Web Page"), QKeySequence(Qt::CTRL | Qt::Key_W), false);
    // An empty QKeySequence means that Generate PDF has no shortcut. The same holds for the CSV,
    // Low Stock, Give Codes, Scan Window and Movement Report items below.
    mnuPdf = item(mnuFile, "mnuPdf", QStringLiteral("Generate P&DF"), QKeySequence(), false);
    mnuFile->addSeparator();
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_X), true);

    mnuNavigation = menu(bar, "mnuNavigation", QStringLiteral("&Navigation"));
    bar->addMenu(mnuNavigation);
    mnuNext = item(mnuNavigation, "mnuNext", QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_F1), false);
    mnuPrevious =
        item(mnuNavigation, "mnuPrevious", QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_F2), false);
    mnuFirst = item(mnuNavigation, "mnuFirst", QStringLiteral("&First"), QKeySequence(Qt::CTRL | Qt::Key_F3), false);
    mnuLast = item(mnuNavigation, "mnuLast", QStringLiteral("&Last"), QKeySequence(Qt::CTRL | Qt::Key_F4), false);
    mnuSearch = item(mnuNavigation, "mnuSearch", QStringLiteral("&Search"), QKeySequence(Qt::CTRL | Qt::Key_F5), false);

    mnuDataOperation = menu(bar, "mnuDataOperation", QStringLiteral("&Data Operation"));
    bar->addMenu(mnuDataOperation);
    mnuAdd = item(mnuDataOperation, "mnuAdd", QStringLiteral("&Add"), QKeySequence(Qt::Key_F1), false);
    mnuEdit = item(mnuDataOperation, "mnuEdit", QStringLiteral("&Edit"), QKeySequence(Qt::Key_F2), false);
    mnuDelete = item(mnuDataOperation, "mnuDelete", QStringLiteral("&Delete"), QKeySequence(Qt::Key_F3), false);
    mnuStock = item(mnuDataOperation, "mnuStock", QStringLiteral("&Stock Operation"), QKeySequence(Qt::Key_F4), false);
    mnuSetPicture =
        item(mnuDataOperation, "mnuSetPicture", QStringLiteral("&Set Picture"), QKeySequence(Qt::Key_F5), false);
    mnuSortCmd = item(mnuDataOperation, "mnuSortCmd", QStringLiteral("&Sort"), QKeySequence(Qt::Key_F6), false);
    mnuPictureList =
        item(mnuDataOperation, "mnuPictureList", QStringLiteral("&Picture List"), QKeySequence(Qt::Key_F7), false);
    mnuDataOperation->addSeparator();
    mnuExportCsv = item(mnuDataOperation, "mnuExportCsv", QStringLiteral("E&xport to CSV..."), QKeySequence(), false);
    mnuImportCsv = item(mnuDataOperation, "mnuImportCsv", QStringLiteral("&Import from CSV..."), QKeySequence(), false);
    mnuLowStock = item(mnuDataOperation, "mnuLowStock", QStringLiteral("&Low Stock Report..."), QKeySequence(), true);
    mnuGiveCodes = item(mnuDataOperation, "mnuGiveCodes", QStringLiteral("&Give Codes..."), QKeySequence(), false);
    mnuScanWindow = item(mnuDataOperation, "mnuScanWindow", QStringLiteral("Scan &Window"), QKeySequence(), true);
    mnuMovements =
        item(mnuDataOperation, "mnuMovements", QStringLiteral("&Movement Report..."), QKeySequence(), true);

    mnuHelp = menu(bar, "mnuHelp", QStringLiteral("&Help"));
    bar->addMenu(mnuHelp);
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&About"), QKeySequence(Qt::CTRL | Qt::Key_Insert), true);

    // The sort pop-up is a menu of the window that never shows on the menu bar. Item 0 is a
    // template that stays; the field items follow it.
    mnuSort = menu(&m_window, "mnuSort", QStringLiteral("&Sort"));
    // The template item is parented to the sort menu itself, so it lives and dies with the menu.
    auto *templateItem = new QAction(QStringLiteral("Menu1"), mnuSort);
    templateItem->setObjectName(QStringLiteral("sortmenu1_0"));
    mnuSort->addAction(templateItem);
}

void MainFrmUi::buildToolbar()
{
    // The tool bar cannot be moved, floated or hidden by the user: the context menu is blocked and
    // the toggle action is hidden.
    Toolbar1 = new QToolBar(QStringLiteral("Toolbar1"), &m_window);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->toggleViewAction()->setVisible(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_window.addToolBar(Qt::TopToolBarArea, Toolbar1);

    // A separator takes a position too, stored as nullptr. Because of this, toolbarButton counts
    // separators. The order built below gives these positions: 2 Category, 4 Rename, 6 Delete, 8
    // Add Field, 10 Delete Field, 12 Print, 14 Make Web, 16 About, 18 Scan, with odd positions for
    // separators. showMode relies on positions 2, 4, 6, 12 and 14, so inserting a button or
    // separator shifts what it switches.
    auto separator = [this] {
        Toolbar1->addSeparator();
        m_toolbarPositions << nullptr;
    };
    auto tool = [this](const char *key, const QString &caption, const char *image, bool enabled) {
        auto *b = new QToolButton(Toolbar1);
        b->setObjectName(QString::fromLatin1(key));
        b->setText(caption);
        b->setToolTip(caption);
        // Icons come from the resource path :/icons/<image>.png, with the image name given by each
        // call below.
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(image))));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        b->setEnabled(enabled);
        Toolbar1->addWidget(b);
        m_toolbarPositions << b;
        // m_toolButtons holds the buttons alone, without the nullptr entries of the separators.
        m_toolButtons << b;
        return b;
    };

    separator();
    tlbAddCat = tool("tlbAddCat", QStringLiteral("Category"), "category", true);
    auto *drop = new QMenu(tlbAddCat);
    drop->setObjectName(QStringLiteral("tlbAddCatMenu"));
    tlbMainCat = drop->addAction(QStringLiteral("Main Category"));
    tlbMainCat->setObjectName(QStringLiteral("tlbMainCat"));
    tlbSubCat = drop->addAction(QStringLiteral("Sub Category"));
    tlbSubCat->setObjectName(QStringLiteral("tlbSubCat"));
    tlbSubCat->setEnabled(false);
    tlbAddCat->setMenu(drop);
    // With InstantPopup, a click on the Category button opens its drop-down at once. The button
    // has no command of its own; its two menu items carry the commands.
    tlbAddCat->setPopupMode(QToolButton::InstantPopup);
    separator();
    tlbRenCat = tool("tlbRenCat", QStringLiteral("Rename"), "rename", true);
    separator();
    tlbDelCat = tool("tlbDelCat", QStringLiteral("Delete"), "delete", true);
    separator();
    tlbAddFld = tool("tlbAddFld", QStringLiteral("Add Field"), "addfield", false);
    separator();
    tlbDelFld = tool("tlbDelFld", QStringLiteral("Delete Field"), "deletefield", false);
    separator();
    tlbPrint = tool("tlbPrint", QStringLiteral("Print"), "print", false);
    separator();
    tlbWebPage = tool("tlbWebPage", QStringLiteral("Make Web"), "web", false);
    separator();
    tlbAbout = tool("tlbAbout", QStringLiteral("About"), "about", true);
    separator();
    tlbScan = tool("tlbScan", QStringLiteral("Scan"), "scan", true);
    separator();
}

QWidget *MainFrmUi::toolbarButton(int position) const
{
    // Positions count from 1, so position 2 reads index 1, which is tlbAddCat. QList::value
    // returns nullptr for a separator's slot and for any position out of range, such as 0 or 20.
    return m_toolbarPositions.value(position - 1);
}

// ---------------------------------------------------------------------------------------------
// Building the panes

void MainFrmUi::buildPanes()
{
    // Nothing here uses a Qt layout. Every pane is placed at absolute twips geometry, and
    // formatFrame and the split commands move the panes later.
    auto *central = new QWidget(&m_window);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_window.setCentralWidget(central);

    Label1 = new QLabel(QStringLiteral("Product Categories"), central);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: rgb(64, 64, 64);"
                                         " border: 1px solid black; font-weight: bold; }"));
    setTwipsGeometry(Label1, QRect(treeLeft, 300, treeWidth, 300));

    const QString pink = QStringLiteral("QPushButton { background-color: rgb(255, 192, 192); font-weight: bold;"
                                        " border: 1px solid rgb(96, 64, 64); padding: 0; }"
                                        " QPushButton:disabled { color: rgb(150, 120, 120); }"
                                        " QPushButton:pressed { background-color: rgb(230, 160, 160); }");
    // The S and H buttons sit inside Label1's strip (top 300, height 300): they start 15 twips
    // below its top, are 270 high, and are inset 15 twips from its left and right edges.
    cmdShowAll = button(central, "cmdShowAll", QStringLiteral("S"));
    cmdShowAll->setStyleSheet(pink);
    cmdShowAll->setToolTip(QStringLiteral("Expand all categories"));
    setTwipsGeometry(cmdShowAll, QRect(treeLeft + 15, 315, 300, 270));
    CmdShrinkAll = button(central, "CmdShrinkAll", QStringLiteral("H"));
    CmdShrinkAll->setStyleSheet(pink);
    CmdShrinkAll->setToolTip(QStringLiteral("Collapse all categories"));
    setTwipsGeometry(CmdShrinkAll, QRect(treeLeft + treeWidth - 315, 315, 300, 270));

    TV1 = new CategoryTree(central);
    TV1->setObjectName(QStringLiteral("TV1"));
    // The height of 4000 holds only until formatFrame sets the tree's height to the window height
    // minus 1620.
    setTwipsGeometry(TV1, QRect(treeLeft, treeTop, treeWidth, 4000));

    // The caption "<<" is also the state that split() tests: it means the tree is shown.
    CmdSplit = new UprightButton(QStringLiteral("<<"), central);
    CmdSplit->setObjectName(QStringLiteral("CmdSplit"));
    CmdSplit->setAutoDefault(false);
    QFont splitFont = CmdSplit->font();
    splitFont.setPixelSize(9);
    splitFont.setBold(true);
    CmdSplit->setFont(splitFont);
    CmdSplit->setToolTip(QStringLiteral("Hide or show the categories"));
    CmdSplit->setFocusPolicy(Qt::NoFocus);
    setTwipsGeometry(CmdSplit, QRect(cmdSplitLeft, 3360, 135, 1095));

    CmdSplit2 = button(central, "CmdSplit2", QStringLiteral("<<"));
    CmdSplit2->setStyleSheet(QStringLiteral("QPushButton { background-color: black; color: white; font-size: 9px;"
                                            " font-weight: bold; border: none; padding: 0; }"));
    CmdSplit2->setToolTip(QStringLiteral("Hide or show the lower panes"));
    CmdSplit2->setFocusPolicy(Qt::NoFocus);
    // The button starts at 0,0 and is moved by formatFrame to 50 twips below Frame1. Its "<<"
    // caption is the state that split2() tests.
    setTwipsGeometry(CmdSplit2, QRect(0, 0, cmdSplit2Width, cmdSplit2Height));

    Frame1 = frame(central, "Frame1", QStringLiteral("Details"));
    setTwipsGeometry(Frame1, QRect(frame1Left, frame1Top, 6000, 3000));
    DG1 = new QTableView(Frame1);
    DG1->setObjectName(QStringLiteral("DG1"));
    DG1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DG1->setSelectionMode(QAbstractItemView::SingleSelection);
    DG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DG1->setAlternatingRowColors(true);
    DG1->verticalHeader()->setDefaultSectionSize(22);
    // The grid stays hidden until the window shows a table, for example when the entry form opens
    // or when search mode starts.
    DG1->hide();
    setTwipsGeometry(DG1, QRect(120, 240, 5750, 2700));

    Frame2 = frame(central, "Frame2", QStringLiteral("Item Picture"));
    setTwipsGeometry(Frame2, QRect(frame1Left, 3600, frame2Width, frame2Height));
    Img = new QLabel(Frame2);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setScaledContents(true);
    Img->setFrameShape(QFrame::Box);
    Img->setFrameShadow(QFrame::Plain);
    Img->setLineWidth(1);
    setTwipsGeometry(Img, QRect(120, 270, frame2Width - 240, frame2Height - 390));

    Frame3 = frame(central, "Frame3", QStringLiteral("Data Operation"));
    setTwipsGeometry(Frame3, QRect(9000, 3600, frame3Width, frame3Height));
    // The two columns, each of width col, fill Frame3 exactly apart from rounding: 120 margin +
    // col + 120 gap + col + 120 margin = frame3Width.
    const int col = (frame3Width - 240 - 120) / 2;
    const int row = 435, gap = 105;
    // Rows are 435 high with 105 between them, so row r starts at 270 + 540·r. For example,
    // cell(2, 1) starts at top 1350, one column width plus 240 from the left. A span of 2 covers
    // both columns and the 120-twip gap between them.
    auto cell = [&](int r, int c, int span = 1) {
        return QRect(120 + c * (col + 120), 270 + r * (row + gap), span == 1 ? col : 2 * col + 120, row);
    };
    CmdAdd = button(Frame3, "CmdAdd", QStringLiteral("&Add"), false);
    setTwipsGeometry(CmdAdd, cell(0, 0));
    CmdEdit = button(Frame3, "CmdEdit", QStringLiteral("&Edit"), false);
    setTwipsGeometry(CmdEdit, cell(0, 1));
    CmdDelete = button(Frame3, "CmdDelete", QStringLiteral("&Delete"), false);
    setTwipsGeometry(CmdDelete, cell(1, 0));
    CmdStock = button(Frame3, "CmdStock", QStringLiteral("&Stock Operation"), false);
    setTwipsGeometry(CmdStock, cell(1, 1));
    CmdPicture = button(Frame3, "CmdPicture", QStringLiteral("Set &Picture"), false);
    setTwipsGeometry(CmdPicture, cell(2, 0));
    CmdTotal = button(Frame3, "CmdTotal", QStringLiteral("Total"), true);
    setTwipsGeometry(CmdTotal, cell(2, 1));
    CmdPics = button(Frame3, "CmdPics", QStringLiteral("Show Small Pictures"), false);
    setTwipsGeometry(CmdPics, cell(3, 0, 2));
    // Search mode shows this button and makes it blink, over the entry and stock commands that it
    // switches off; Set Picture and Show Small Pictures below it work on the entries found.
    CmdNormal = button(Frame3, "CmdNormal", QStringLiteral("N O R M A L      M O D E"));
    // The union of rows 0 and 1 runs from 270 down to 1245. This covers Add, Edit, Delete and
    // Stock Operation and leaves Set Picture, Total and Show Small Pictures visible below.
    setTwipsGeometry(CmdNormal, cell(0, 0, 2).united(cell(1, 0, 2)));
    setNormalBackColour(normalGreen);
    CmdNormal->hide();

    Frame4 = frame(central, "Frame4", QString());
    setTwipsGeometry(Frame4, QRect(6000, 3000, frame4Width, frame4Height));
    const int navGap = 45;
    // Six buttons with five 45-twip gaps and a 90-twip margin on each side fill Frame4: 90 +
    // 6·navWidth + 5·45 + 90 = frame4Width, apart from rounding.
    const int navWidth = (frame4Width - 180 - 5 * navGap) / 6;
    int navLeft = 90;
    QFont navFont = Frame4->font();
    navFont.setPointSizeF(navFont.pointSizeF() * 0.9);
    auto nav = [&](const char *name, const QString &caption) {
        QPushButton *b = button(Frame4, name, caption, false);
        b->setFont(navFont);
        setTwipsGeometry(b, QRect(navLeft, 120, navWidth, frame4Height - 195));
        // navLeft is captured by reference, so the order of the nav calls below sets the buttons'
        // left-to-right order.
        navLeft += navWidth + navGap;
        return b;
    };
    CmdNext = nav("CmdNext", QStringLiteral("&Next"));
    CmdPrevious = nav("CmdPrevious", QStringLiteral("P&revious"));
    CmdFirst = nav("CmdFirst", QStringLiteral("F&irst"));
    CmdLast = nav("CmdLast", QStringLiteral("Las&t"));
    CmdSort = nav("CmdSort", QStringLiteral("S&ort"));
    cmdSearch = nav("cmdSearch", QStringLiteral("Searc&h"));

    // Both scroll buttons start at 0,0. formatFrame and placeScrollButtons later put Scroll Down
    // 50 twips right of Frame4 and Scroll Up 550 twips left of it, level with Frame4's top.
    cmdScrollUp = button(central, "cmdScrollUp", QString(), false);
    cmdScrollUp->setIcon(QIcon(QStringLiteral(":/icons/scrollup.png")));
    cmdScrollUp->setIconSize(QSize(22, 22));
    cmdScrollUp->setToolTip(QStringLiteral("Hold to step back through the entries"));
    setTwipsGeometry(cmdScrollUp, QRect(0, 0, scrollWidth, scrollHeight));
    CmdScrollDown = button(central, "CmdScrollDown", QString(), false);
    CmdScrollDown->setIcon(QIcon(QStringLiteral(":/icons/scrolldown.png")));
    CmdScrollDown->setIconSize(QSize(22, 22));
    CmdScrollDown->setToolTip(QStringLiteral("Hold to step forward through the entries"));
    setTwipsGeometry(CmdScrollDown, QRect(0, 0, scrollWidth, scrollHeight));

    StatusBar1 = m_window.statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // The two panels are sunken labels at least 110 pixels wide. They start empty.
    auto panel = [this](const char *name) {
        auto *l = new QLabel(StatusBar1);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(110);
        StatusBar1->addWidget(l);
        return l;
    };
    pnlDate = panel("pnlDate");
    pnlTime = panel("pnlTime");
}

// ---------------------------------------------------------------------------------------------
// Layout

QSize MainFrmUi::windowSizeTwips() const
{
    // The size is measured from the central widget, the area between the tool bar and the status
    // bar, and converted from pixels to twips before the chrome allowance is added.
    const QWidget *area = m_window.centralWidget();
    return QSize(twips(area->width()) + chromeWidth, twips(area->height()) + chromeHeight);
}

// Worked example with a window of 12000 by 9000 twips and Frame1 at (3000, 700): the tree is 7380
// high; Frame1 is 8800 by 4400; the grid is 8550 by 4100; Frame1's bottom is at 5100; and
// CmdSplit2 sits at (11800 − cmdSplit2Width, 5150).
FrameLayout MainFrmUi::computeFrameLayout(QSize window, QPoint frame1Pos)
{
    const int W = window.width();
    const int H = window.height();
    FrameLayout l;
    l.treeHeight = H - 1620;
    const int f1w = W - frame1Pos.x() - 200;
    const int f1h = H / 2 - 100;
    l.frame1 = QRect(frame1Pos.x(), frame1Pos.y(), f1w, f1h);
    l.grid = QSize(f1w - 250, f1h - 300);
    const int f1bottom = frame1Pos.y() + f1h;
    // Frame2 is centred in the space below Frame1 and then raised by 200. Frame3 shares its top
    // and sits 290 twips further right than Frame2's width counted back from the right edge.
    l.frame2Top = f1bottom + (H - f1bottom - frame2Height) / 2 - 200;
    l.frame3 = QPoint(W - frame2Width + 290, l.frame2Top);
    // Frame4's bottom edge overlaps Frame3's top by 10 twips. Frame4 is centred across the width
    // to the right of the tree.
    const int f4top = l.frame3.y() - frame4Height + 10;
    l.cmdSplit2 = QPoint(W - cmdSplit2Width - 200, f1bottom + 50);
    const int f4left = treeLeft + treeWidth + (W - (treeLeft + treeWidth) - frame4Width) / 2;
    l.frame4 = QPoint(f4left, f4top);
    l.scrollDown = QPoint(f4left + frame4Width + 50, f4top);
    l.scrollUp = QPoint(f4left - 550, f4top);
    return l;
}

void MainFrmUi::formatFrame()
{
    formatFrame(windowSizeTwips());
}

void MainFrmUi::formatFrame(QSize window)
{
    // Frame1's present top-left corner is kept, so a Frame1 that split() moved stays where split()
    // put it after a resize. In the same way, the grid's and Frame2's left edges and CmdSplit2's
    // size are kept.
    const QRect f1 = twipsGeometry(Frame1);
    const FrameLayout l = computeFrameLayout(window, f1.topLeft());
    setTwipsGeometry(TV1, QRect(treeLeft, treeTop, treeWidth, l.treeHeight));
    setTwipsGeometry(Frame1, l.frame1);
    setTwipsGeometry(DG1, QRect(twipsGeometry(DG1).topLeft(), l.grid));
    const QRect f2 = twipsGeometry(Frame2);
    setTwipsGeometry(Frame2, QRect(f2.left(), l.frame2Top, frame2Width, frame2Height));
    setTwipsGeometry(Frame3, QRect(l.frame3, QSize(frame3Width, frame3Height)));
    setTwipsGeometry(Frame4, QRect(l.frame4, QSize(frame4Width, frame4Height)));
    setTwipsGeometry(CmdSplit2, QRect(l.cmdSplit2, twipsGeometry(CmdSplit2).size()));
    setTwipsGeometry(CmdScrollDown, QRect(l.scrollDown, QSize(scrollWidth, scrollHeight)));
    setTwipsGeometry(cmdScrollUp, QRect(l.scrollUp, QSize(scrollWidth, scrollHeight)));
}

void MainFrmUi::placeScrollButtons()
{
    const QRect f4 = twipsGeometry(Frame4);
    // These offsets match the scrollDown and scrollUp points of computeFrameLayout. split() uses
    // this function after it moves Frame4.
    setTwipsGeometry(CmdScrollDown, QRect(f4.left() + f4.width() + 50, f4.top(), scrollWidth, scrollHeight));
    setTwipsGeometry(cmdScrollUp, QRect(f4.left() - 550, f4.top(), scrollWidth, scrollHeight));
}

void MainFrmUi::split()
{
    // The captions decide the direction: "<<" hides the tree and everything tied to it, and ">>"
    // shows them again. Frame1 keeps its height in both directions.
    const QSize window = windowSizeTwips();
    const int W = window.width();
    QRect f1 = twipsGeometry(Frame1);
    QRect f2 = twipsGeometry(Frame2);
    QRect f4 = twipsGeometry(Frame4);
    QRect split = twipsGeometry(CmdSplit);
    QRect split2 = twipsGeometry(CmdSplit2);
    if (CmdSplit->text() == QLatin1String("<<")) {
        TV1->hide();
        Label1->hide();
        // With the tree hidden, Frame1 starts at left 300, top 10 and stretches to 230 twips short
        // of the right edge. Frame2 moves 2600 twips left, and Frame4 is centred across the whole
        // width.
        f1 = QRect(300, 10, W - 530, f1.height());
        split.moveLeft(0);
        CmdSplit->setText(QStringLiteral(">>"));
        split2.setHeight(90);
        f2.moveLeft(f2.left() - 2600);
        f4.moveLeft((W - frame4Width) / 2);
        Toolbar1->hide();
        cmdShowAll->hide();
        CmdShrinkAll->hide();
    } else {
        TV1->show();
        Label1->show();
        // Back to where the window opened, clear of the tree's right edge.
        f1 = QRect(frame1Left, frame1Top, W - frame1Left - 200, f1.height());
        CmdSplit->setText(QStringLiteral("<<"));
        split.moveLeft(cmdSplitLeft);
        split2.setHeight(cmdSplit2Height);
        // Frame2's left edge returns to Frame1's restored left edge, and Frame4 is again centred
        // right of the tree, by the same formula as computeFrameLayout.
        f2.moveLeft(f1.left());
        f4.moveLeft(treeLeft + treeWidth + (W - (treeLeft + treeWidth) - frame4Width) / 2);
        Toolbar1->show();
        cmdShowAll->show();
        CmdShrinkAll->show();
    }
    setTwipsGeometry(Frame1, f1);
    const QRect grid = twipsGeometry(DG1);
    // The grid stays 250 twips narrower than Frame1, as in computeFrameLayout.
    setTwipsGeometry(DG1, QRect(grid.left(), grid.top(), f1.width() - 250, grid.height()));
    setTwipsGeometry(CmdSplit, split);
    setTwipsGeometry(CmdSplit2, split2);
    setTwipsGeometry(Frame2, f2);
    setTwipsGeometry(Frame4, f4);
    placeScrollButtons();
}

void MainFrmUi::split2()
{
    // Worked example with a window height of 9000: hiding the lower panes makes Frame1 7300 high
    // and puts the button's top at 7600; showing them gives Frame1 a height of 4400, as
    // computeFrameLayout does, with the button 50 twips below Frame1.
    const int H = windowSizeTwips().height();
    QRect f1 = twipsGeometry(Frame1);
    QRect split2 = twipsGeometry(CmdSplit2);
    const bool hide = CmdSplit2->text() == QLatin1String("<<");
    if (hide) {
        CmdSplit2->setText(QStringLiteral(">>"));
        split2.moveTop(H - 1400);
        f1.setHeight(H - 1700);
    } else {
        CmdSplit2->setText(QStringLiteral("<<"));
        f1.setHeight(H / 2 - 100);
        split2.moveTop(f1.top() + f1.height() + 50);
    }
    // Frame2, Frame3, Frame4 and both scroll buttons hide and show together. The grid's height
    // follows Frame1's height minus 300.
    for (QWidget *w : std::initializer_list<QWidget *>{Frame2, Frame3, Frame4, cmdScrollUp, CmdScrollDown})
        w->setVisible(!hide);
    setTwipsGeometry(Frame1, f1);
    const QRect grid = twipsGeometry(DG1);
    setTwipsGeometry(DG1, QRect(grid.left(), grid.top(), grid.width(), f1.height() - 300));
    setTwipsGeometry(CmdSplit2, split2);
}

void MainFrmUi::setNormalBackColour(const QColor &colour)
{
    m_normalBack = colour;
    // The selector #CmdNormal limits the style to this one button. colour.name() gives the #rrggbb
    // form. The colour is stored so that blinkNormal can tell which colour comes next.
    CmdNormal->setStyleSheet(QStringLiteral("QPushButton#CmdNormal { background-color: %1; font-weight: bold;"
                                            " font-size: 13px; border: 2px outset rgb(80, 80, 80); }")
                                 .arg(colour.name()));
}

void MainFrmUi::blinkNormal()
{
    // Each call swaps the colour: green becomes red, and red or any other colour becomes green.
    // Timer1's 500 ms ticks drive the blinking through this call.
    setNormalBackColour(m_normalBack == normalGreen ? normalRed : normalGreen);
}

} // namespace kvl
