#pragma once

#include "store/DBCreate.h"
#include "view/RecordView.h"

#include <QMainWindow>
#include <QRect>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

namespace kvl {

class AppContext;
class BackupCommands;
class CategoryCommands;
class OutputCommands;
class PasswordCommands;
class RecordCommands;
class CategoryTree;
class PictureCommands;
class KvlError;
class FieldCommands;
class RecordView;
class SortMenu;
class CategorySearch;
class SearchCommands;
class CsvCommands;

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

// The main window: menus, tool bar, category tree, the record grid with the picture, data-operation
// and navigation panes, and the status bar with the date and time.
class MainFrm : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainFrm(AppContext &context, QWidget *parent = nullptr);
    ~MainFrm() override;

    AppContext &context() const { return m_ctx; }

    // Shows the window maximised and hands over to the password prompt.
    void startUp();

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
    // Lays the panes out for the present window size; throws nothing.
    void formatFrame();
    void formatFrame(QSize windowTwips);

    // ---- Category list file ----
    // Reads the category list file into the tree; a line that cannot be placed goes to the error report.
    void openCategories(const QString &path);
    // Rewrites the category list file from the tree. Throws KvlError on failure.
    void performSave();

    // ---- Control pad: the commands that need an open table ----
    void EnableDisableControlPad(bool on);

    // ---- Tool bar ----
    // Runs the command of a tool bar button or drop-down item by its key; an unknown key does nothing.
    void toolbarButtonClick(const QString &key);
    void toolbarMenuClick(const QString &key);

    // Runs a command: a failure goes to the error report, never further.
    void runCommand(const std::function<void()> &command);

    // ---- Commands implemented here ----
    void onExit();      // "&Exit": the way-out steps, then the program ends at once
    void onAbout();     // "&About": the About box
    void onSplit();     // CmdSplit: hides or shows the tree
    void onSplit2();    // CmdSplit2: hides or shows the picture, data-operation and navigation panes
    void onShrinkAll(); // CmdShrinkAll "H": collapses the tree and closes the open table
    void onShowAll();   // cmdShowAll "S": expands every node
    void scrollTimer_Timer();
    void Timer1_Timer(); // the blinking normal-mode button

    // The way-out steps shared by Exit and closing the window: close the open table, make the data
    // read-only and hide the data folder and the category list file. Throws KvlError.
    void shutDownData();

    // ---- Record view ----
    // The data control, the grid's model, the current category and moving through the entries.
    RecordView &recordView() const { return *m_recordView; }
    PictureCommands &pictureCommands() const { return *m_pictureCommands; }
    // The category menus and the tool bar's Category drop-down for the root or any other node.
    void setCategoryMenus(bool rootSelected);
    // Shows the current entry's item picture in Img; a failure goes to the error report.

    // ---- Hooks for the commands and procedures that later work fills in ----
    // Each is called by its menu item, button or event already; a failure it throws goes to the
    // error report.
    void onMainCategory();                    // "&Main Category", tool bar "Main Category"
    void onSubCategory();                     // "&Sub Category", tool bar "Sub Category"
    void onRenameCategory();                  // "&Rename Category", tool bar "Rename"
    void onDeleteCategory();                  // "&Delete Category", tool bar "Delete", Del
    void onStock();                           // CmdStock and "&Stock Operation"
    void onSort();                            // CmdSort and "&Sort"
    // A search found entries: the commands that work on them stay on, the others go off, and
    // CmdNormal shows and blinks.
    // The window's look follows the record view's mode (search mode and back).
    void showMode(RecordView::Mode mode);
    SortMenu &sortMenu() const { return *m_sortMenu; }
    CategorySearch &categorySearch() const { return *m_categorySearch; }
    void askPassword();                       // the password prompt at start-up

    // ---- State of the window ----
    QTreeWidgetItem *newNode = nullptr; // the node added last
    DBCreate dbc;                       // the schema editor of the category and field commands
    // Adding categories, and the category menus' state for a selected node (setCategoryMenus).
    CategoryCommands &categoryCommands();
    // Add, Edit and Delete, and the entry form they open.
    RecordCommands &recordCommands();
    bool allExpanded = false;           // true after expand-all, false after collapse
    bool scrollUp = false;              // the held scroll button goes backwards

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
    QMenu *mnuSort;             // the sort pop-up; never on the menu bar
    QList<QAction *> sortmenu1; // its items; item 0 is the template "Menu1"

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
    QAction *mnuLowStock;  // entries outside their quantity limits, across all categories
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
    // The tool bar's buttons by position from 1, separators included (nullptr for a separator).
    QWidget *toolbarButton(int position) const;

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

    // CmdNormal's back colour, which Timer1 switches between green and red.
    QColor normalBackColour() const { return m_normalBack; }
    void setNormalBackColour(const QColor &colour);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void buildMenus();
    void buildToolbar();
    void buildPanes();
    void connectCommands();
    void updateClock();
    void placeScrollButtons();
    void showRightButtonMessage();
    void buildRecordView();
    void unloadEntryForm();
    void closeEntryForm();
    void buildCommandObjects();

    AppContext &m_ctx;
    QTimer *m_clock;
    QColor m_normalBack;
    QList<QWidget *> m_toolbarPositions;
    CategoryCommands *m_categoryCommands = nullptr;
    PictureCommands *m_pictureCommands = nullptr;
    RecordCommands *m_recordCommands = nullptr;
    RecordView *m_recordView = nullptr;
    FieldCommands *m_fieldCommands = nullptr;
    SortMenu *m_sortMenu = nullptr;
    CategorySearch *m_categorySearch = nullptr;
    bool m_searchLook = false; // the window shows search mode
    PasswordCommands *m_passwordCommands = nullptr;
    OutputCommands *m_outputCommands = nullptr;
    BackupCommands *m_backupCommands = nullptr;
    SearchCommands *m_searchCommands = nullptr;
    CsvCommands *m_csvCommands = nullptr;
};

} // namespace kvl
