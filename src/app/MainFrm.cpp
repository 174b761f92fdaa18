#include "MainFrm.h"

#include "AppInfo.h"
#include "common/AppContext.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "backup/BackupCommands.h"
#include "frmAbout.h"
#include "output/OutputCommands.h"
#include "password/PasswordCommands.h"
#include "pictures/PictureCommands.h"
#include "records/EntryStore.h"
#include "records/RecordCommands.h"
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

    buildMenus();
    buildToolbar();
    buildPanes();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &MainFrm::Timer1_Timer);

    scrollTimer = new QTimer(this);
    scrollTimer->setObjectName(QStringLiteral("scrollTimer"));
    scrollTimer->setInterval(150);
    connect(scrollTimer, &QTimer::timeout, this, &MainFrm::scrollTimer_Timer);

    buildRecordView();
    // The picture commands; a double-click on Img shows the enlarged picture.
    m_pictureCommands = new PictureCommands(m_ctx, *m_recordView->Adodc1, Img, this);
    m_fieldCommands = new FieldCommands(m_ctx, *m_recordView, this);
    m_sortMenu = new SortMenu(*m_recordView, mnuSort, sortmenu1, this);
    buildCommandObjects();
    connectCommands();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainFrm::updateClock);
    updateClock();
    m_clock->start();

    load();
}

MainFrm::~MainFrm() = default;

// The record view reports what happened; the window follows it with the picture pane, the
// control pad, the menus and the entry form.
void MainFrm::buildRecordView()
{
    m_recordView = new RecordView(m_ctx, *TV1, *DG1, this);
    m_recordView->setObjectName(QStringLiteral("recordView"));
    RecordView *view = m_recordView;
    connect(view, &RecordView::controlPadChanged, this, &MainFrm::EnableDisableControlPad);
    // A move must not wait for a photograph to be decoded: the pane follows when it is read.
    connect(view, &RecordView::currentEntryChanged, this, [this] { m_pictureCommands->followCurrentEntry(); });
    connect(view, &RecordView::recordsetClosed, this, [this] { m_pictureCommands->clearPicture(); });
    connect(view, &RecordView::categoryClosed, this, [this] { m_pictureCommands->forgetPictures(); });
    connect(view, &RecordView::steppingFoundNoRecords, scrollTimer, &QTimer::stop);
    connect(view, &RecordView::modeChanged, this, &MainFrm::showMode);
    connect(view, &RecordView::categoryClosed, this, &MainFrm::unloadEntryForm);
    connect(view, &RecordView::categoryOpened, this, [this] {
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

void MainFrm::setCategoryMenus(bool rootSelected)
{
    categoryCommands().setCategoryMenus(rootSelected);
}

void MainFrm::unloadEntryForm()
{
    recordCommands().unloadNewEntry();
}

// ---------------------------------------------------------------------------------------------
// Building the window

void MainFrm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));
    auto menu = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu *m, const char *name, const QString &caption, const QKeySequence &keys, bool enabled) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(enabled);
        m->addAction(a);
        addAction(a); // shortcuts work while the menu bar is closed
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

    mnuHelp = menu(bar, "mnuHelp", QStringLiteral("&Help"));
    bar->addMenu(mnuHelp);
    mnuAbout = item(mnuHelp, "mnuAbout", QStringLiteral("&About"), QKeySequence(Qt::CTRL | Qt::Key_Insert), true);

    // The sort pop-up is a menu of the window that never shows on the menu bar. Item 0 is a
    // template that stays; the field items follow it.
    mnuSort = menu(this, "mnuSort", QStringLiteral("&Sort"));
    auto *templateItem = new QAction(QStringLiteral("Menu1"), mnuSort);
    templateItem->setObjectName(QStringLiteral("sortmenu1_0"));
    mnuSort->addAction(templateItem);
    sortmenu1 << templateItem;
}

void MainFrm::buildToolbar()
{
    Toolbar1 = new QToolBar(QStringLiteral("Toolbar1"), this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->toggleViewAction()->setVisible(false);
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    auto separator = [this] {
        Toolbar1->addSeparator();
        m_toolbarPositions << nullptr;
    };
    auto tool = [this](const char *key, const QString &caption, const char *image, bool enabled) {
        auto *b = new QToolButton(Toolbar1);
        b->setObjectName(QString::fromLatin1(key));
        b->setText(caption);
        b->setToolTip(caption);
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(image))));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        b->setEnabled(enabled);
        Toolbar1->addWidget(b);
        m_toolbarPositions << b;
        connect(b, &QToolButton::clicked, this, [this, b] { toolbarButtonClick(b->objectName()); });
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
    for (QAction *a : {tlbMainCat, tlbSubCat})
        connect(a, &QAction::triggered, this, [this, a] { toolbarMenuClick(a->objectName()); });
    tlbAddCat->setMenu(drop);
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
}

QWidget *MainFrm::toolbarButton(int position) const
{
    return m_toolbarPositions.value(position - 1);
}

void MainFrm::connectCommands()
{
    // Each menu item and button runs its command object's step; a failure goes to the error report.
    const auto wire = [this](QObject *sender, auto *target, auto handler) {
        const auto run = [this, target, handler] { runCommand([target, handler] { (target->*handler)(); }); };
        if (auto *a = qobject_cast<QAction *>(sender))
            connect(a, &QAction::triggered, this, run);
        else if (auto *b = qobject_cast<QAbstractButton *>(sender))
            connect(b, &QAbstractButton::clicked, this, run);
    };
    RecordCommands *records = &recordCommands();
    RecordView *view = m_recordView;
    PictureCommands *pictures = m_pictureCommands;

    // Menu items.
    wire(mnuMainCat, this, &MainFrm::onMainCategory);
    wire(mnuSubCat, this, &MainFrm::onSubCategory);
    wire(mnuRenameCat, this, &MainFrm::onRenameCategory);
    wire(mnuDeleteCat, this, &MainFrm::onDeleteCategory);
    wire(mnuAddField, m_fieldCommands, &FieldCommands::onAddField);
    wire(mnuRenameField, m_fieldCommands, &FieldCommands::onRenameField);
    wire(mnuDeleteFields, m_fieldCommands, &FieldCommands::onDeleteFields);
    wire(mnuPaperBackup, m_backupCommands, &BackupCommands::paperBackup);
    wire(mnuMakeBackup, m_backupCommands, &BackupCommands::makeBackup);
    wire(mnuRestoreBackup, m_backupCommands, &BackupCommands::restoreBackup);
    wire(mnuChangePassword, m_passwordCommands, &PasswordCommands::changePassword);
    wire(mnuPrint, m_outputCommands, &OutputCommands::onPrint);
    wire(mnuWebPage, m_outputCommands, &OutputCommands::onWebPage);
    wire(mnuExit, this, &MainFrm::onExit);
    wire(mnuAdd, records, &RecordCommands::onAddMenu); // differs from the Add button
    wire(mnuPictureList, pictures, &PictureCommands::onPictureList);
    wire(mnuAbout, this, &MainFrm::onAbout);

    // Buttons and the menu items that run the same steps.
    const auto twins = [&wire](QAbstractButton *button, QAction *action, auto *target, auto handler) {
        wire(button, target, handler);
        wire(action, target, handler);
    };
    twins(CmdNext, mnuNext, view, &RecordView::onNext);
    twins(CmdPrevious, mnuPrevious, view, &RecordView::onPrevious);
    twins(CmdFirst, mnuFirst, view, &RecordView::onFirst);
    twins(CmdLast, mnuLast, view, &RecordView::onLast);
    twins(cmdSearch, mnuSearch, m_categorySearch, &CategorySearch::onSearch);
    twins(CmdEdit, mnuEdit, records, &RecordCommands::onEdit);
    twins(CmdDelete, mnuDelete, records, &RecordCommands::onDelete);
    twins(CmdStock, mnuStock, this, &MainFrm::onStock);
    twins(CmdPicture, mnuSetPicture, pictures, &PictureCommands::onSetPicture);
    twins(CmdSort, mnuSortCmd, this, &MainFrm::onSort);
    wire(CmdAdd, records, &RecordCommands::onAdd);
    wire(CmdPics, pictures, &PictureCommands::onShowSmallPictures);
    wire(CmdTotal, m_searchCommands, &SearchCommands::onTotal);
    wire(CmdNormal, view, &RecordView::leaveSearch);

    // Layout commands.
    wire(CmdSplit, this, &MainFrm::onSplit);
    wire(CmdSplit2, this, &MainFrm::onSplit2);
    wire(CmdShrinkAll, this, &MainFrm::onShrinkAll);
    wire(cmdShowAll, this, &MainFrm::onShowAll);
    connect(cmdScrollUp, &QPushButton::pressed, this, [this] {
        scrollUp = true;
        scrollTimer->start();
    });
    connect(CmdScrollDown, &QPushButton::pressed, this, [this] {
        scrollUp = false;
        scrollTimer->start();
    });
    for (QPushButton *b : {cmdScrollUp, CmdScrollDown})
        connect(b, &QPushButton::released, scrollTimer, &QTimer::stop);

    // The tree's events.
    connect(TV1, &CategoryTree::nodeClicked, this,
            [this](QTreeWidgetItem *node) { runCommand([this, node] { m_recordView->openMainData(node); }); });
    connect(TV1, &CategoryTree::expandCollapseKey, this, [this] {
        runCommand([this] {
            if (allExpanded)
                onShrinkAll();
            else
                onShowAll();
        });
    });
    connect(TV1, &CategoryTree::rightButtonPressed, this, &MainFrm::showRightButtonMessage);
}

// ---------------------------------------------------------------------------------------------
// Start, load and the ways out

void MainFrm::load()
{
    try {
        formatFrame();
        newNode = TV1->addRoot();

        const QString data = m_ctx.paths().dataFolder();
        if (!QFileInfo(data).isDir()) {
            if (!QDir().mkpath(data))
                throw KvlError(KvlError::PathNotFound, QStringLiteral("Cannot create the folder %1").arg(data));
            // The stored data is private to the user.
            QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString list = m_ctx.paths().categoryListFile();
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
    m_recordView->release();
    const QString data = m_ctx.paths().dataFolder();
    setTreeFileAttributes(data, AttrReadOnly);
    const QString list = m_ctx.paths().categoryListFile();
    if (QFileInfo::exists(list))
        setFileAttributes(list, AttrHidden);
    setFileAttributes(data, AttrHidden);
}

void MainFrm::onExit()
{
    try {
        shutDownData();
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
    m_ctx.services().quit(0);
}

void MainFrm::closeEvent(QCloseEvent *event)
{
    try {
        shutDownData();
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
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
    TV1->openCategories(path, [this](const KvlError &e) { m_ctx.services().errorReport(e); });
}

void MainFrm::performSave()
{
    TV1->performSave(m_ctx.paths().categoryListFile());
}

// ---------------------------------------------------------------------------------------------
// Control pad and tool bar

void MainFrm::EnableDisableControlPad(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{CmdAdd, CmdDelete, CmdEdit, CmdStock, CmdPicture, CmdPics,
                                                       CmdNext, CmdPrevious, CmdFirst, CmdLast, CmdSort, cmdSearch,
                                                       CmdScrollDown, cmdScrollUp})
        w->setEnabled(on);
    for (QAction *a : {mnuAdd,          mnuEdit,     mnuDelete,  mnuStock, mnuSetPicture, mnuSortCmd,  mnuPictureList,
                       mnuNext,         mnuPrevious, mnuFirst,   mnuLast,  mnuSearch,     mnuAddField, mnuRenameField,
                       mnuDeleteFields, mnuPrint,    mnuWebPage, mnuPdf,   mnuExportCsv,  mnuImportCsv})
        a->setEnabled(on);
    for (int position : {8, 10, 12, 14})
        toolbarButton(position)->setEnabled(on);
    DG1->setVisible(on);
}

void MainFrm::toolbarButtonClick(const QString &key)
{
    if (key == QLatin1String("tlbAddCat"))
        return; // the drop-down does the work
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

void MainFrm::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    pnlDate->setText(now.date().toString(QStringLiteral("dd/MM/yyyy")));
    pnlTime->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void MainFrm::onShrinkAll()
{
    TV1->setEnabled(false);
    TV1->collapseAll();
    cmdShowAll->setEnabled(true);
    TV1->setEnabled(true); // the table closes below, which ends search mode
    if (QTreeWidgetItem *root = TV1->root())
        root->setExpanded(true);
    if (QTreeWidgetItem *selected = TV1->currentItem())
        TV1->scrollToItem(selected);
    EnableDisableControlPad(false);
    allExpanded = false;
    // Closing the table also ends search mode.
    if (m_recordView->isOpen())
        m_recordView->release();
    TV1->setFocus();
}

void MainFrm::onShowAll()
{
    TV1->setEnabled(false);
    TV1->expandAll();
    // In search mode the tree stays locked: a category opened now would leave search mode halfway.
    TV1->setEnabled(m_recordView->mode() != RecordView::Mode::Searching);
    allExpanded = true;
    cmdShowAll->setEnabled(false);
    CmdShrinkAll->setEnabled(true);
    if (QTreeWidgetItem *selected = TV1->currentItem())
        TV1->scrollToItem(selected);
    TV1->setFocus();
}

void MainFrm::scrollTimer_Timer()
{
    runCommand([this] {
        if (scrollUp)
            m_recordView->onPrevious();
        else
            m_recordView->onNext();
    });
}

} // namespace kvl
