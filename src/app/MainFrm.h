#pragma once

#include "store/DBCreate.h"
#include "view/RecordView.h"

#include <QColor>
#include <QMainWindow>

#include <functional>
#include <memory>

class QTimer;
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
class MainFrmUi;
class RecordView;
class SortMenu;
class CategorySearch;
class SearchCommands;
class CsvCommands;
class CodeIndex;
class ScanBox;
class ScanWindow;
class FrmMovements;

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

    // The window's width and height as the layout formulas count them (twips).
    QSize windowSizeTwips() const;
    // Lays the panes out for the present window size, or for the given one; throws nothing.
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
    // The category menus and the tool bar's Category drop-down for the root or any other node:
    // with the root, Main Category, the Category button and its Main Category item are on, Sub
    // Category and Delete Category off; with any other node the other way round (the Category
    // button keeps its state).
    void setCategoryMenus(bool rootSelected);
    // Shows the current entry's item picture in Img; a failure goes to the error report.

    // ---- Hooks for the commands and procedures that later work fills in ----
    // Each is called by its menu item, button or event already; a failure it throws goes to the
    // error report.
    void onMainCategory();   // "&Main Category", tool bar "Main Category"
    void onSubCategory();    // "&Sub Category", tool bar "Sub Category"
    void onRenameCategory(); // "&Rename Category", tool bar "Rename"
    void onDeleteCategory(); // "&Delete Category", tool bar "Delete", Del
    void onStock();          // CmdStock and "&Stock Operation"
    void onSort();           // CmdSort and "&Sort"
    // A search found entries: the commands that work on them stay on, the others go off, and
    // CmdNormal shows and blinks.
    // The window's look follows the record view's mode (search mode and back).
    void showMode(RecordView::Mode mode);
    SortMenu &sortMenu() const { return *m_sortMenu; }
    // The scan box of the tool bar (F8, Ctrl+B) and the index of the codes it finds.
    ScanBox &scanBox() const { return *m_scanBox; }
    // The Scan window: opened by its command, raised when it is open already; null before.
    ScanWindow *scanWindow() const { return m_scanWindow; }
    void onScanWindow();
    FrmMovements *movementReport() const { return m_movementReport; }
    void onMovementReport();
    CategorySearch &categorySearch() const { return *m_categorySearch; }
    void askPassword(); // the password prompt at start-up

    // ---- State of the window ----
    QTreeWidgetItem *newNode = nullptr; // the node added last
    DBCreate dbc;                       // the schema editor of the category and field commands
    // Adding categories.
    CategoryCommands &categoryCommands();
    // Add, Edit and Delete, and the entry form they open.
    RecordCommands &recordCommands();
    bool allExpanded = false; // true after expand-all, false after collapse
    bool scrollUp = false;    // the held scroll button goes backwards

    // CmdNormal's back colour, which Timer1 switches between green and red.
    QColor normalBackColour() const;
    void setNormalBackColour(const QColor &colour);
    // The tool bar's buttons by position from 1, separators included (nullptr for a separator).
    QWidget *toolbarButton(int position) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void connectCommands();
    void updateClock();
    void showRightButtonMessage();
    void buildRecordView();
    void unloadEntryForm();
    // Main Category and Sub Category, in the menu and the drop-down, as a node of that kind is
    // selected; Delete Category and the Category button are left as they are.
    void showAddableCategories(bool mainOnly);
    void buildCommandObjects();

    AppContext &m_ctx;
    std::unique_ptr<MainFrmUi> ui; // the menus, tool bar and panes
    QTimer *m_clock;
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
    std::unique_ptr<CodeIndex> m_codeIndex;
    ScanBox *m_scanBox = nullptr;
    ScanWindow *m_scanWindow = nullptr;
    FrmMovements *m_movementReport = nullptr;
};

} // namespace kvl
