#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QAction;
class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace kvl {

class CategoryTree;

// Where formatFrame puts the panes, in twips, for a window of a given size.
struct FrameLayout
{
    int treeHeight = 0;
    QRect frame1; // Frame1 "Details"
    QSize grid;   // DG1's width and height
    int frame2Top = 0;
    QPoint frame3; // Frame3's left and top
    QPoint frame4; // Frame4's left and top
    QPoint cmdSplit2;
    QPoint scrollDown;
    QPoint scrollUp;
};

// The main window's menus, tool bar, panes and timers: built once on the window, placed by the
// layout formulas and hidden or shown by the split buttons. Only the main window holds it, as it
// would a form class generated from a designer file; every widget carries its name as its
// objectName. Building connects nothing: the window wires the commands.
class MainFrmUi
{
public:
    explicit MainFrmUi(QMainWindow &window);
    MainFrmUi(const MainFrmUi &) = delete;
    MainFrmUi &operator=(const MainFrmUi &) = delete;

    // ---- Sizes and places of the panes (twips) ----
    static constexpr int treeLeft = 0, treeTop = 600, treeWidth = 3135;
    static constexpr int frame1Left = 3240, frame1Top = 300;
    static constexpr int frame2Width = 4335, frame2Height = 2535;
    static constexpr int frame3Width = 3855, frame3Height = 2535;
    static constexpr int frame4Width = 5295, frame4Height = 615;
    static constexpr int cmdSplitLeft = 3120, cmdSplit2Width = 615, cmdSplit2Height = 195;
    static constexpr int scrollWidth = 495, scrollHeight = 615;

    // The window's width and height as the layout formulas count them (twips).
    QSize windowSizeTwips() const;
    // The panes for a window of the given size, with Frame1 standing at frame1Pos.
    static FrameLayout computeFrameLayout(QSize windowTwips, QPoint frame1Pos);
    // Lays the panes out for the present window size, or for the given one.
    void formatFrame();
    void formatFrame(QSize windowTwips);
    // CmdSplit: hides or shows the tree, and CmdSplit2: hides or shows the picture,
    // data-operation and navigation panes.
    void split();
    void split2();

    // CmdNormal's back colour, which Timer1 switches between green and red.
    QColor normalBackColour() const { return m_normalBack; }
    void setNormalBackColour(const QColor &colour);
    void blinkNormal();

    // The tool bar's buttons by position from 1, separators included (nullptr for a separator).
    QWidget *toolbarButton(int position) const;
    const QList<QToolButton *> &toolbarButtons() const { return m_toolButtons; }

    // ---- Menus ----
    QMenu *mnuFile;
    QMenu *mnuCategory;
    QMenu *mnuAddNewCat;
    QMenu *mnuFields;
    QMenu *mnuBackup;
    QMenu *mnuFileBackup;
    QMenu *mnuNavigation;
    QMenu *mnuDataOperation;
    QMenu *mnuHelp;
    QMenu *mnuSort; // the sort pop-up; never on the menu bar

    QAction *mnuMainCat;
    QAction *mnuSubCat;
    QAction *mnuRenameCat;
    QAction *mnuDeleteCat;
    QAction *mnuAddField;
    QAction *mnuRenameField;
    QAction *mnuDeleteFields;
    QAction *mnuPaperBackup;
    QAction *mnuMakeBackup;
    QAction *mnuRestoreBackup;
    QAction *mnuChangePassword;
    QAction *mnuPrint;
    QAction *mnuWebPage;
    QAction *mnuPdf;       // the printed list as a PDF file
    QAction *mnuExportCsv; // the open category to and from a spreadsheet's CSV file
    QAction *mnuImportCsv;
    QAction *mnuLowStock; // entries outside their quantity limits, across all categories
    QAction *mnuGiveCodes; // in-store codes for the entries of the open category that have none
    QAction *mnuScanWindow; // the Scan window, for work at the counter with a hand scanner
    QAction *mnuMovements;  // the movements of the stock journal in a range of dates
    QAction *mnuExit;
    QAction *mnuNext;
    QAction *mnuPrevious;
    QAction *mnuFirst;
    QAction *mnuLast;
    QAction *mnuSearch;
    QAction *mnuAdd;
    QAction *mnuEdit;
    QAction *mnuDelete;
    QAction *mnuStock;
    QAction *mnuSetPicture;
    QAction *mnuSortCmd;
    QAction *mnuPictureList;
    QAction *mnuAbout;

    // ---- Tool bar (buttons named by their keys) ----
    QToolBar *Toolbar1;
    QToolButton *tlbAddCat;
    QAction *tlbMainCat;
    QAction *tlbSubCat;
    QToolButton *tlbRenCat;
    QToolButton *tlbDelCat;
    QToolButton *tlbAddFld;
    QToolButton *tlbDelFld;
    QToolButton *tlbPrint;
    QToolButton *tlbWebPage;
    QToolButton *tlbAbout;
    QToolButton *tlbScan; // the Scan window

    // ---- Panes ----
    QLabel *Label1;
    QPushButton *cmdShowAll;
    QPushButton *CmdShrinkAll;
    CategoryTree *TV1;
    QPushButton *CmdSplit;
    QPushButton *CmdSplit2;
    QGroupBox *Frame1;
    QTableView *DG1;
    QGroupBox *Frame2;
    QLabel *Img;
    QGroupBox *Frame3;
    QPushButton *CmdNormal;
    QPushButton *CmdAdd;
    QPushButton *CmdDelete;
    QPushButton *CmdEdit;
    QPushButton *CmdStock;
    QPushButton *CmdPicture;
    QPushButton *CmdPics;
    QPushButton *CmdTotal;
    QGroupBox *Frame4;
    QPushButton *CmdNext;
    QPushButton *CmdPrevious;
    QPushButton *CmdFirst;
    QPushButton *CmdLast;
    QPushButton *CmdSort;
    QPushButton *cmdSearch;
    QPushButton *cmdScrollUp;
    QPushButton *CmdScrollDown;
    QStatusBar *StatusBar1;
    QLabel *pnlDate;
    QLabel *pnlTime;

    // ---- Timers ----
    QTimer *Timer1;      // 500 ms: blinks CmdNormal in search mode
    QTimer *scrollTimer; // 150 ms: repeats Next or Previous while a scroll button is held

private:
    void buildMenus();
    void buildToolbar();
    void buildPanes();
    void placeScrollButtons();

    QMainWindow &m_window;
    QColor m_normalBack;
    QList<QWidget *> m_toolbarPositions;
    QList<QToolButton *> m_toolButtons;
};

} // namespace kvl
