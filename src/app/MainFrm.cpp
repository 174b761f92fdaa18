/*
 * The main window builds its UI holder, the record view and the command objects. It then wires
 * every menu item, button, tool bar key and tree event to a command run through runCommand, and
 * finally loads the data folder and the category list. The record view's signals drive the picture
 * pane, the control pad, the category menus and the entry form. startUp places and shows the
 * window, then asks for the password once it is on screen. Exit and window close both release the
 * view and mark the data folder and list file. One timer steps the records while a scroll button
 * is held, another blinks the normal-mode button, and a third updates the clock every second.
 */
#include "MainFrm.h"
#include "MainFrmUi.h"

#include "AppInfo.h"
#include "backup/BackupCommands.h"
#include "common/AppContext.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "frmAbout.h"
#include "output/OutputCommands.h"
#include "password/PasswordCommands.h"
#include "pictures/PictureCommands.h"
#include "records/EntryStore.h"
#include "records/RecordCommands.h"
#include "scan/CodeStore.h"
#include "scan/ScanWindow.h"
#include "search/CategorySearch.h"
#include "search/SearchCommands.h"
#include "store/CategoryCommands.h"
#include "store/FieldCommands.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kvl {

MainFrm::MainFrm(AppContext &context, QWidget *parent) : QMainWindow(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(productName());
    setWindowIcon(QIcon(QStringLiteral(":/icons/korvelle.png")));
    // Below this size the panes the formulas place would run into each other.
    setMinimumSize(800, 650);

    // The UI holder comes first: every later step reaches the widgets, menus and timers through
    // ui.
    ui = std::make_unique<MainFrmUi>(*this);
    connect(ui->Timer1, &QTimer::timeout, this, &MainFrm::Timer1_Timer);
    connect(ui->scrollTimer, &QTimer::timeout, this, &MainFrm::scrollTimer_Timer);

    // The record view must exist before the picture commands, field commands and sort menu, which
    // take it. connectCommands also needs every command object, so the order of these calls
    // matters.
    buildRecordView();
    // The picture commands; a double-click on Img shows the enlarged picture.
    m_pictureCommands = new PictureCommands(m_ctx, *m_recordView->Adodc1, ui->Img, this);
    m_fieldCommands = new FieldCommands(m_ctx, *m_recordView, this);
    m_sortMenu = new SortMenu(*m_recordView, ui->mnuSort, this);
    buildCommandObjects();
    connectCommands();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainFrm::updateClock);
    // Called once at once so the date and time panels are filled before the first one-second tick.
    updateClock();
    m_clock->start();

    // Loading comes last, so any category it opens already reaches the wired menus and command
    // objects.
    load();
}

MainFrm::~MainFrm() = default;

// The record view reports what happened; the window follows it with the picture pane, the
// control pad, the menus and the entry form.
void MainFrm::buildRecordView()
{
    // The record view works on the tree TV1 and the grid DG1.
    m_recordView = new RecordView(m_ctx, *ui->TV1, *ui->DG1, this);
    m_recordView->setObjectName(QStringLiteral("recordView"));
    RecordView *view = m_recordView;
    connect(view, &RecordView::controlPadChanged, this, &MainFrm::EnableDisableControlPad);
    // A move must not wait for a photograph to be decoded: the pane follows when it is read.
    connect(view, &RecordView::currentEntryChanged, this, [this] { m_pictureCommands->followCurrentEntry(); });
    connect(view, &RecordView::recordsetClosed, this, [this] { m_pictureCommands->clearPicture(); });
    connect(view, &RecordView::categoryClosed, this, [this] { m_pictureCommands->forgetPictures(); });
    // When stepping finds no records, the scroll timer stops, so a held scroll button does not
    // keep firing on an empty set.
    connect(view, &RecordView::steppingFoundNoRecords, ui->scrollTimer, &QTimer::stop);
    connect(view, &RecordView::modeChanged, this, &MainFrm::showMode);
    connect(view, &RecordView::categoryClosed, this, &MainFrm::unloadEntryForm);
    connect(view, &RecordView::categoryOpened, this, [this] {
        // The entry form is rebuilt only if it is open; otherwise a category change leaves it
        // closed.
        if (!recordCommands().frmNE())
            return;
        // The entry form follows the new category, in add mode.
        unloadEntryForm();
        recordCommands().onAddMenu();
    });
    connect(view, &RecordView::nodeSelected, this, [this](bool rootSelected) {
        setCategoryMenus(rootSelected);
        if (rootSelected)
            unloadEntryForm();
    });
}

// With the root selected, only main categories can be added and deletion is off. tlbAddCat is
// turned on here only for the root and is otherwise left as it was.
void MainFrm::setCategoryMenus(bool rootSelected)
{
    showAddableCategories(rootSelected);
    ui->mnuDeleteCat->setEnabled(!rootSelected);
    if (rootSelected)
        ui->tlbAddCat->setEnabled(true);
}

// Main and sub categories are never addable at the same time: each menu item and its tool bar twin
// take opposite settings.
void MainFrm::showAddableCategories(bool mainOnly)
{
    ui->mnuMainCat->setEnabled(mainOnly);
    ui->tlbMainCat->setEnabled(mainOnly);
    ui->mnuSubCat->setEnabled(!mainOnly);
    ui->tlbSubCat->setEnabled(!mainOnly);
}

void MainFrm::unloadEntryForm()
{
    recordCommands().unloadNewEntry();
}

// ---------------------------------------------------------------------------------------------
// Wiring

void MainFrm::connectCommands()
{
    // Each menu item and button runs its command object's step; a failure goes to the error report.
    const auto wire = [this](QObject *sender, auto *target, auto handler) {
        // The target and the member pointer are captured by value. This window is the connection
        // context, so every wired command stops firing once the window is destroyed.
        const auto run = [this, target, handler] { runCommand([target, handler] { (target->*handler)(); }); };
        // A sender that is neither a QAction nor a button is left unconnected without any notice.
        if (auto *a = qobject_cast<QAction *>(sender))
            connect(a, &QAction::triggered, this, run);
        else if (auto *b = qobject_cast<QAbstractButton *>(sender))
            connect(b, &QAbstractButton::clicked, this, run);
    };
    RecordCommands *records = &recordCommands();
    RecordView *view = m_recordView;
    PictureCommands *pictures = m_pictureCommands;

    // Menu items.
    wire(ui->mnuMainCat, this, &MainFrm::onMainCategory);
    wire(ui->mnuSubCat, this, &MainFrm::onSubCategory);
    wire(ui->mnuRenameCat, this, &MainFrm::onRenameCategory);
    wire(ui->mnuDeleteCat, this, &MainFrm::onDeleteCategory);
    wire(ui->mnuAddField, m_fieldCommands, &FieldCommands::onAddField);
    wire(ui->mnuRenameField, m_fieldCommands, &FieldCommands::onRenameField);
    wire(ui->mnuDeleteFields, m_fieldCommands, &FieldCommands::onDeleteFields);
    wire(ui->mnuPaperBackup, m_backupCommands, &BackupCommands::paperBackup);
    wire(ui->mnuMakeBackup, m_backupCommands, &BackupCommands::makeBackup);
    wire(ui->mnuRestoreBackup, m_backupCommands, &BackupCommands::restoreBackup);
    wire(ui->mnuChangePassword, m_passwordCommands, &PasswordCommands::changePassword);
    wire(ui->mnuPrint, m_outputCommands, &OutputCommands::onPrint);
    wire(ui->mnuWebPage, m_outputCommands, &OutputCommands::onWebPage);
    wire(ui->mnuExit, this, &MainFrm::onExit);
    wire(ui->mnuAdd, records, &RecordCommands::onAddMenu); // differs from the Add button
    wire(ui->mnuPictureList, pictures, &PictureCommands::onPictureList);
    wire(ui->mnuAbout, this, &MainFrm::onAbout);

    // Buttons and the menu items that run the same steps.
    const auto twins = [&wire](QAbstractButton *button, QAction *action, auto *target, auto handler) {
        wire(button, target, handler);
        wire(action, target, handler);
    };
    twins(ui->CmdNext, ui->mnuNext, view, &RecordView::onNext);
    twins(ui->CmdPrevious, ui->mnuPrevious, view, &RecordView::onPrevious);
    twins(ui->CmdFirst, ui->mnuFirst, view, &RecordView::onFirst);
    twins(ui->CmdLast, ui->mnuLast, view, &RecordView::onLast);
    twins(ui->cmdSearch, ui->mnuSearch, m_categorySearch, &CategorySearch::onSearch);
    twins(ui->CmdEdit, ui->mnuEdit, records, &RecordCommands::onEdit);
    twins(ui->CmdDelete, ui->mnuDelete, records, &RecordCommands::onDelete);
    twins(ui->CmdStock, ui->mnuStock, this, &MainFrm::onStock);
    twins(ui->CmdPicture, ui->mnuSetPicture, pictures, &PictureCommands::onSetPicture);
    twins(ui->CmdSort, ui->mnuSortCmd, this, &MainFrm::onSort);
    wire(ui->CmdAdd, records, &RecordCommands::onAdd);
    wire(ui->CmdPics, pictures, &PictureCommands::onShowSmallPictures);
    wire(ui->CmdTotal, m_searchCommands, &SearchCommands::onTotal);
    wire(ui->CmdNormal, view, &RecordView::leaveSearch);

    // Layout commands.
    wire(ui->CmdSplit, ui.get(), &MainFrmUi::split);
    wire(ui->CmdSplit2, ui.get(), &MainFrmUi::split2);
    wire(ui->CmdShrinkAll, this, &MainFrm::onShrinkAll);
    wire(ui->cmdShowAll, this, &MainFrm::onShowAll);
    // Pressing a scroll button sets the direction and starts the timer, and release stops it. The
    // stepping itself happens in scrollTimer_Timer, one record per tick.
    connect(ui->cmdScrollUp, &QPushButton::pressed, this, [this] {
        scrollUp = true;
        ui->scrollTimer->start();
    });
    connect(ui->CmdScrollDown, &QPushButton::pressed, this, [this] {
        scrollUp = false;
        ui->scrollTimer->start();
    });
    for (QPushButton *b : {ui->cmdScrollUp, ui->CmdScrollDown})
        connect(b, &QPushButton::released, ui->scrollTimer, &QTimer::stop);

    // The tool bar: its buttons and the Category button's drop-down run commands by their keys.
    for (QToolButton *b : ui->toolbarButtons())
        connect(b, &QToolButton::clicked, this, [this, b] { toolbarButtonClick(b->objectName()); });
    for (QAction *a : {ui->tlbMainCat, ui->tlbSubCat})
        connect(a, &QAction::triggered, this, [this, a] { toolbarMenuClick(a->objectName()); });

    // The tree's events.
    connect(ui->TV1, &CategoryTree::nodeClicked, this,
            [this](QTreeWidgetItem *node) { runCommand([this, node] { m_recordView->openMainData(node); }); });
    connect(ui->TV1, &CategoryTree::expandCollapseKey, this, [this] {
        runCommand([this] {
            // The key toggles: with everything expanded it collapses the tree, otherwise it
            // expands it.
            if (allExpanded)
                onShrinkAll();
            else
                onShowAll();
        });
    });
    connect(ui->TV1, &CategoryTree::rightButtonPressed, this, &MainFrm::showRightButtonMessage);
}

// ---------------------------------------------------------------------------------------------
// Start, load and the ways out

void MainFrm::load()
{
    // There are two separate try blocks, so the price history database is still prepared when the
    // folder or the category list fails.
    try {
        formatFrame();
        newNode = ui->TV1->addRoot();

        const QString data = m_ctx.paths().dataFolder();
        if (!QFileInfo(data).isDir()) {
            // A folder that cannot be created ends this block with a PathNotFound error; the
            // category list is then not read.
            if (!QDir().mkpath(data))
                throw KvlError(KvlError::PathNotFound, QStringLiteral("Cannot create the folder %1").arg(data));
            // The stored data is private to the user.
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString list = m_ctx.paths().categoryListFile();
        // Without a list file the tree keeps only the root added above.
        if (QFileInfo::exists(list))
            openCategories(list);
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    try {
        // The price history database, which the record view also falls back on when it releases a
        // category database.
        ensurePriceHistoryDatabase(m_ctx.paths());
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
}

void MainFrm::startUp()
{
    // Restored, the window stands in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Sets the restored size to 4/5 of the available area, but never below the minimum size.
        // For example, an available area of 1920×1040 gives 1536×832, centred before the window is
        // maximised.
        const QSize size(std::max(minimumWidth(), avail.width() * 4 / 5),
                         std::max(minimumHeight(), avail.height() * 4 / 5));
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, avail));
    }
    showMaximized();
    allExpanded = false;
    // The prompt opens over the window once it is on the screen.
    QTimer::singleShot(0, this, [this] { askPassword(); });
}

void MainFrm::shutDownData()
{
    // The view gives up its category data before the folder's files are marked.
    m_recordView->release();
    const QString data = m_ctx.paths().dataFolder();
    // The whole data folder tree becomes read-only, then the list file (if there is one) and the
    // folder are hidden.
    setTreeFileAttributes(data, AttrReadOnly);
    const QString list = m_ctx.paths().categoryListFile();
    if (QFileInfo::exists(list))
        setFileAttributes(list, AttrHidden);
    setFileAttributes(data, AttrHidden);
}

void MainFrm::onExit()
{
    // A failed shut-down is reported, but the program still quits.
    try {
        shutDownData();
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    m_ctx.services().quit(0);
}

void MainFrm::closeEvent(QCloseEvent *event)
{
    // The scan window is closed together with the main window.
    if (m_scanWindow)
        m_scanWindow->close();
    try {
        shutDownData();
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    // The close goes ahead even when shut-down failed, since the error has already been reported.
    event->accept();
}

void MainFrm::runCommand(const std::function<void()> &command)
{
    kvl::runCommand(m_ctx.services(), command);
}

// ---------------------------------------------------------------------------------------------
// Category list file

void MainFrm::openCategories(const QString &path)
{
    ui->TV1->openCategories(path, [this](const KvlError &e) { m_ctx.services().errorReport(e); });
}

void MainFrm::performSave()
{
    ui->TV1->performSave(m_ctx.paths().categoryListFile());
}

// ---------------------------------------------------------------------------------------------
// Control pad and tool bar

void MainFrm::EnableDisableControlPad(bool on)
{
    // One flag drives the buttons, their menu twins and the field, output and CSV menu items
    // together, so the pad can never be half on.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->CmdAdd, ui->CmdDelete, ui->CmdEdit, ui->CmdStock, ui->CmdPicture,
                                          ui->CmdPics, ui->CmdNext, ui->CmdPrevious, ui->CmdFirst, ui->CmdLast,
                                          ui->CmdSort, ui->cmdSearch, ui->CmdScrollDown, ui->cmdScrollUp})
        w->setEnabled(on);
    for (QAction *a : {ui->mnuAdd,     ui->mnuEdit,        ui->mnuDelete,   ui->mnuStock,       ui->mnuSetPicture,
                       ui->mnuSortCmd, ui->mnuPictureList, ui->mnuNext,     ui->mnuPrevious,    ui->mnuFirst,
                       ui->mnuLast,    ui->mnuSearch,      ui->mnuAddField, ui->mnuRenameField, ui->mnuDeleteFields,
                       ui->mnuPrint,   ui->mnuWebPage,     ui->mnuPdf,      ui->mnuExportCsv,   ui->mnuImportCsv,
                       ui->mnuGiveCodes})
        a->setEnabled(on);
    for (int position : {8, 10, 12, 14})
        toolbarButton(position)->setEnabled(on);
    // The grid is hidden while the pad is off and shown again with it.
    ui->DG1->setVisible(on);
}

void MainFrm::toolbarButtonClick(const QString &key)
{
    if (key == QLatin1String("tlbAddCat"))
        return; // the drop-down does the work
    // Any key not listed here does nothing.
    if (key == QLatin1String("tlbRenCat"))
        runCommand([this] { onRenameCategory(); });
    else if (key == QLatin1String("tlbDelCat"))
        runCommand([this] { onDeleteCategory(); });
    else if (key == QLatin1String("tlbAddFld"))
        runCommand([this] { m_fieldCommands->onAddField(); });
    else if (key == QLatin1String("tlbDelFld"))
        runCommand([this] { m_fieldCommands->onDeleteFields(); });
    else if (key == QLatin1String("tlbPrint"))
        runCommand([this] { m_outputCommands->onPrint(); });
    else if (key == QLatin1String("tlbWebPage"))
        runCommand([this] { m_outputCommands->onWebPage(); });
    else if (key == QLatin1String("tlbAbout"))
        runCommand([this] { onAbout(); });
    else if (key == QLatin1String("tlbScan"))
        runCommand([this] { onScanWindow(); });
}

void MainFrm::toolbarMenuClick(const QString &key)
{
    if (key == QLatin1String("tlbMainCat"))
        runCommand([this] { onMainCategory(); });
    else if (key == QLatin1String("tlbSubCat"))
        runCommand([this] { onSubCategory(); });
}

void MainFrm::onAbout()
{
    frmAbout about(m_ctx, this);
    about.exec();
}

void MainFrm::showRightButtonMessage()
{
    m_ctx.services().message(
        QStringLiteral("The author of this software has disable this functionality due to errors. You can "
                       "accompalish this task by one of the following ways : \r\n\r\n"
                       "1. Choose 'Delete' button from the toolbar.\r\n"
                       "2. Select File >> Category >> Delete Category.\r\n"
                       "3. Press the 'Delete' key on the keyboard."),
        QStringLiteral("Function Disabled"), MsgIcon::Exclamation, MsgButtons::Ok);
}

// The date always uses day/month/year order, while the time follows the locale's short format.
void MainFrm::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    ui->pnlDate->setText(now.date().toString(QStringLiteral("dd/MM/yyyy")));
    ui->pnlTime->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void MainFrm::onShrinkAll()
{
    // The tree is disabled while it collapses and enabled again right after.
    ui->TV1->setEnabled(false);
    ui->TV1->collapseAll();
    ui->cmdShowAll->setEnabled(true);
    ui->TV1->setEnabled(true); // the table closes below, which ends search mode
    // The root is expanded again, so the main categories stay in view after the collapse.
    if (QTreeWidgetItem *root = ui->TV1->root())
        root->setExpanded(true);
    if (QTreeWidgetItem *selected = ui->TV1->currentItem())
        ui->TV1->scrollToItem(selected);
    // After the collapse nothing is selected for editing, so the pad goes off before the view is
    // released.
    EnableDisableControlPad(false);
    allExpanded = false;
    // Closing the table also ends search mode.
    if (m_recordView->isOpen())
        m_recordView->release();
    ui->TV1->setFocus();
}

void MainFrm::onShowAll()
{
    ui->TV1->setEnabled(false);
    ui->TV1->expandAll();
    // In search mode the tree stays locked: a category opened now would leave search mode halfway.
    ui->TV1->setEnabled(m_recordView->mode() != RecordView::Mode::Searching);
    allExpanded = true;
    // Only one of the two layout buttons is useful at a time, so the expanded state turns off
    // "show all".
    ui->cmdShowAll->setEnabled(false);
    ui->CmdShrinkAll->setEnabled(true);
    if (QTreeWidgetItem *selected = ui->TV1->currentItem())
        ui->TV1->scrollToItem(selected);
    ui->TV1->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Layout and the blinking normal-mode button

QSize MainFrm::windowSizeTwips() const
{
    return ui->windowSizeTwips();
}

void MainFrm::formatFrame()
{
    ui->formatFrame();
}

void MainFrm::formatFrame(QSize windowTwips)
{
    ui->formatFrame(windowTwips);
}

void MainFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The base class runs first, so formatFrame works from the new size.
    try {
        formatFrame();
    } catch (...) {
        // A failure while laying out on a resize leaves the panes where they were.
    }
}

QWidget *MainFrm::toolbarButton(int position) const
{
    return ui->toolbarButton(position);
}

QColor MainFrm::normalBackColour() const
{
    return ui->normalBackColour();
}

void MainFrm::setNormalBackColour(const QColor &colour)
{
    ui->setNormalBackColour(colour);
}

void MainFrm::Timer1_Timer()
{
    ui->blinkNormal();
}

void MainFrm::scrollTimer_Timer()
{
    // Each tick moves one record in the direction the pressed button set. A failure goes through
    // runCommand just as a click would.
    runCommand([this] {
        if (scrollUp)
            m_recordView->onPrevious();
        else
            m_recordView->onNext();
    });
}

} // namespace kvl
