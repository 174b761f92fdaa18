// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"
#include "MainFrmUi.h"

#include "backup/BackupCommands.h"
#include "LabelCommands.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "journal/FrmHistory.h"
#include "journal/FrmMovements.h"
#include "journal/MovementUndo.h"
#include "output/OutputCommands.h"
#include "password/PasswordCommands.h"
#include "pictures/PictureCommands.h"
#include "records/CsvCommands.h"
#include "records/FrmStock.h"
#include "records/RecordCommands.h"
#include "scan/CodeCommands.h"
#include "scan/CodeStore.h"
#include "scan/PictureCodeOffer.h"
#include "scan/ScanBox.h"
#include "scan/ScanWindow.h"
#include "scan/StocktakeSheet.h"
#include "search/CategorySearch.h"
#include "search/CategoryWalk.h"
#include "search/SearchCommands.h"
#include "store/CategoryCommands.h"
#include "store/CategoryEdits.h"
#include "store/DataControl.h"
#include "store/FieldCommands.h"
#include "store/RecordSet.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"
#include "view/SortMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QToolBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace kvl {

// The password, output, search, CSV and backup commands, made with the window.
void MainFrm::buildCommandObjects()
{
    m_passwordCommands = new PasswordCommands(m_ctx, recordCommands(), this, this);
    m_passwordCommands->setObjectName(QStringLiteral("passwordCommands"));

    m_outputCommands = new OutputCommands(m_ctx, *m_recordView, this);
    m_outputCommands->setObjectName(QStringLiteral("outputCommands"));

    m_searchCommands = new SearchCommands(m_ctx, *m_recordView, this);
    m_searchCommands->setObjectName(QStringLiteral("searchCommands"));
    m_categorySearch = new CategorySearch(m_ctx, *m_recordView, *m_searchCommands, this, this);
    connect(ui->mnuLowStock, &QAction::triggered, m_searchCommands, &SearchCommands::onLowStock);
    connect(ui->mnuPdf, &QAction::triggered, m_outputCommands, &OutputCommands::onPdf);

    m_csvCommands = new CsvCommands(m_ctx, *m_recordView, this, this);
    m_csvCommands->setObjectName(QStringLiteral("csvCommands"));
    connect(ui->mnuExportCsv, &QAction::triggered, m_csvCommands, &CsvCommands::onExportCsv);
    connect(ui->mnuImportCsv, &QAction::triggered, m_csvCommands, &CsvCommands::onImportCsv);
    connect(m_csvCommands, &CsvCommands::entriesAdded, this, [this] {
        if (QTreeWidgetItem *node = m_recordView->openCategoryNode())
            runCommand([this, node] { m_recordView->openMainData(node); });
    });

    m_backupCommands = new BackupCommands(m_ctx, *m_recordView, recordCommands(), this);

    // The scan box at the end of the tool bar, reached from anywhere in the window with F8 or Ctrl+B.
    m_codeIndex = std::make_unique<CodeIndex>(m_ctx.paths().dataFolder());
    m_scanBox = new ScanBox(m_ctx, *m_recordView, recordCommands(), *m_codeIndex, ui->Toolbar1);
    ui->Toolbar1->addWidget(m_scanBox);
    auto *toScanBox = new QAction(QStringLiteral("Scan Box"), this);
    toScanBox->setObjectName(QStringLiteral("mnuScanBox"));
    toScanBox->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::CTRL | Qt::Key_B)});
    toScanBox->setShortcutContext(Qt::WindowShortcut);
    connect(toScanBox, &QAction::triggered, m_scanBox, &ScanBox::takeFocus);
    addAction(toScanBox);
    // An import that gives codes, and the entry form's codes, check each against every category: the
    // index is read up to the files once, when such an import starts or the form is given a first code.
    const auto codeHolderOf = [this]() -> CodeHolderOf {
        m_codeIndex->refresh();
        return [this](const QString &code) { return m_codeIndex->holderText(code); };
    };
    m_csvCommands->setCodeHolderOf(codeHolderOf);
    recordCommands().setCodeHolderOf(codeHolderOf);
    auto *codeCommands = new CodeCommands(m_ctx, *m_recordView, *m_codeIndex, this);
    codeCommands->setObjectName(QStringLiteral("codeCommands"));
    connect(ui->mnuGiveCodes, &QAction::triggered, codeCommands, &CodeCommands::onGiveCodes);
    auto *labelCommands = new LabelCommands(m_ctx, *m_recordView, *m_codeIndex, *ui->DG1, *ui->mnuFile, *ui->mnuPdf, this);
    labelCommands->setObjectName(QStringLiteral("labelCommands"));
    // The stock history of an entry: from the grid's menu for the entry under the pointer, and from
    // the entry form's History button.
    auto *entryHistory = new QAction(QStringLiteral("&History..."), this);
    entryHistory->setObjectName(QStringLiteral("mnuEntryHistory"));
    connect(entryHistory, &QAction::triggered, this, [this] {
        const RecordSet *records = m_recordView->Adodc1->recordSet();
        if (!m_recordView->isOpen() || !records->isUpdatable() || records->isBOF() || records->isEOF())
            return;
        FrmHistory::showFor(m_ctx, *m_recordView->Adodc1,
                            {m_recordView->Adodc1->databaseFile(), records->tableName(), records->rowid()},
                            this);
    });
    recordCommands().setHistoryOpener([this](const EntryLocation &entry, QWidget *over) {
        return FrmHistory::showFor(m_ctx, *m_recordView->Adodc1, entry, over);
    });
    codeCommands->attachToGrid(ui->DG1, {ui->mnuEdit, ui->mnuStock, ui->mnuGiveCodes, labelCommands->entryItem(),
                                         entryHistory});
    // A picture set for an entry, by Set Picture or with a new entry, is read for the codes printed
    // on it, which are offered to the entry.
    auto *pictureCodes = new PictureCodeOffer(m_ctx, *m_codeIndex, this);
    pictureCodes->setObjectName(QStringLiteral("pictureCodeOffer"));
    connect(m_pictureCommands, &PictureCommands::pictureSet, pictureCodes, &PictureCodeOffer::offer);
    connect(&recordCommands(), &RecordCommands::pictureSet, pictureCodes, &PictureCodeOffer::offer);
    connect(ui->mnuScanWindow, &QAction::triggered, this, [this] { runCommand([this] { onScanWindow(); }); });
    connect(ui->mnuMovements, &QAction::triggered, this, [this] { runCommand([this] { onMovementReport(); }); });
}

// The one Movement Report window: made the first time, then shown and raised. Its stock value line
// starts from the value the Totals window would show for the category now.
void MainFrm::onMovementReport()
{
    const bool first = !m_movementReport;
    if (first) {
        const QString dataFolder = m_ctx.paths().dataFolder();
        m_movementReport = new FrmMovements(
            m_ctx,
            [dataFolder](const QString &scope) {
                StockTotal total;
                total.totalOfPath(dataFolder, scope);
                return total.total();
            },
            this);
        // Undo of a line: a new, opposite movement; the report is read again to show it.
        connect(m_movementReport, &FrmMovements::undoRequested, this, [this](qint64 id) {
            runCommand([this, id] {
                const QString refusal = undoMovement(*m_recordView->Adodc1, m_ctx.paths(), id);
                if (!refusal.isEmpty()) {
                    m_ctx.services().message(refusal, QStringLiteral("Undo"), MsgIcon::Exclamation);
                    return;
                }
                m_movementReport->onShow();
            });
        });
        // It begins with the category chosen in the tree (all of them at its root), shown at once.
        if (const QTreeWidgetItem *node = m_recordView->tree().currentItem()) {
            MovementQuery q = m_movementReport->query();
            q.scope = CategoryTree::pathBelowRoot(node);
            m_movementReport->setQuery(q);
        }
    }
    m_movementReport->show();
    m_movementReport->raise();
    m_movementReport->activateWindow();
    if (first)
        m_movementReport->onShow();
}

// The one Scan window: made the first time, shown, raised and given the keyboard.
void MainFrm::onScanWindow()
{
    if (!m_scanWindow) {
        auto *sheet = new StocktakeSheet(m_ctx, *m_recordView, *m_codeIndex);
        connect(sheet, &StocktakeSheet::labelsRequested, findChild<LabelCommands *>(QStringLiteral("labelCommands")),
                &LabelCommands::onStocktakeLabels);
        m_scanWindow = new ScanWindow(m_ctx, *m_recordView, recordCommands(), *m_codeIndex, sheet, this);
    }
    m_scanWindow->show();
    m_scanWindow->raise();
    m_scanWindow->activateWindow();
    m_scanWindow->takeFocus();
}

// ---- Record view ----

// The sort pop-up over the open table, at the pointer.
void MainFrm::onSort()
{
    m_sortMenu->popUp(QCursor::pos());
}

// ---- Categories ----

CategoryCommands &MainFrm::categoryCommands()
{
    if (!m_categoryCommands) {
        m_categoryCommands = new CategoryCommands(m_ctx, *ui->TV1, *m_recordView, recordCommands(), dbc, this);
        // The menus follow a category just added as they follow a selected one, but Delete
        // Category and the Category button wait for the next selection.
        connect(m_categoryCommands, &CategoryCommands::categoryAdded, this, [this] { showAddableCategories(false); });
    }
    return *m_categoryCommands;
}

void MainFrm::onMainCategory()
{
    categoryCommands().mainCategory();
    newNode = categoryCommands().newNode();
}

void MainFrm::onSubCategory()
{
    categoryCommands().subCategory();
    newNode = categoryCommands().newNode();
}

void MainFrm::onRenameCategory()
{
    CategoryEdits(categoryCommands(), *m_recordView).renameCategory();
}

void MainFrm::onDeleteCategory()
{
    CategoryEdits(categoryCommands(), *m_recordView).deleteCategory();
    newNode = categoryCommands().newNode();
}

// ---- Entries ----

RecordCommands &MainFrm::recordCommands()
{
    if (!m_recordCommands) {
        m_recordCommands = new RecordCommands(m_ctx, *m_recordView, this);
        RecordCommands *commands = m_recordCommands;
        connect(commands, &RecordCommands::entryFormOpened, this, [this] {
            EnableDisableControlPad(false);
            ui->DG1->show();
        });
        connect(commands, &RecordCommands::entryFormClosed, this,
                [this] { EnableDisableControlPad(m_recordView->isOpen()); });
        connect(commands, &RecordCommands::entrySaved, this, [this] {
            ui->DG1->viewport()->update();
            m_pictureCommands->setPicture();
        });
        connect(commands, &RecordCommands::verifyRequested, this,
                [this](const QString &field, const QString &value, QWidget *form) {
                    m_searchCommands->verify(field, value, form);
                });
    }
    return *m_recordCommands;
}

void MainFrm::onStock()
{
    openStockOperation(m_ctx, *m_recordView, this);
}

// ---- Search and totals ----

// The window follows the record view's mode. Search mode: navigation, sorting, pictures,
// printing, web pages and CSV export work on the entries found; adding, editing, deleting, stock
// operations, Search, Total, the tree, the field and category commands are off, and the
// normal-mode button blinks, until normal mode.
void MainFrm::showMode(RecordView::Mode mode)
{
    if (mode == RecordView::Mode::Searching) {
        m_searchLook = true;
        ui->CmdNormal->show();
        ui->CmdNormal->raise();
        ui->CmdTotal->setEnabled(false);
        ui->TV1->setEnabled(false);
        EnableDisableControlPad(false);
        ui->DG1->show();
        for (QAction *a : {ui->mnuNext, ui->mnuPrevious, ui->mnuFirst, ui->mnuLast, ui->mnuSetPicture, ui->mnuPrint,
                           ui->mnuWebPage, ui->mnuPdf, ui->mnuExportCsv, ui->mnuGiveCodes})
            a->setEnabled(true);
        for (QWidget *w :
             std::initializer_list<QWidget *>{ui->CmdPics, ui->CmdPicture, ui->CmdNext, ui->CmdPrevious, ui->CmdFirst,
                                              ui->CmdLast, ui->CmdSort, toolbarButton(12), toolbarButton(14)})
            w->setEnabled(true);
        ui->mnuCategory->setEnabled(false);
        ui->mnuFields->setEnabled(false);
        for (int position : {2, 4, 6})
            toolbarButton(position)->setEnabled(false);
        ui->Timer1->start();
        return;
    }
    if (!m_searchLook)
        return;
    // Normal mode: the whole table again (or none, when it could not be shown or was closed),
    // the commands back on, the normal-mode button hidden and still.
    m_searchLook = false;
    ui->TV1->setEnabled(true);
    EnableDisableControlPad(mode == RecordView::Mode::Browsing);
    ui->mnuCategory->setEnabled(true);
    ui->mnuFields->setEnabled(true);
    ui->CmdTotal->setEnabled(true);
    for (int position : {2, 4, 6})
        toolbarButton(position)->setEnabled(true);
    ui->CmdNormal->hide();
    ui->Timer1->stop();
    setNormalBackColour(QColor(0, 255, 0));
}

// ---- Password ----

// At start-up, over the shown window: the password prompt (FrmPassword with pTask = 1), or the
// choice of a first password. Until it closes nothing else can be used; quitting at it ends the
// program.
void MainFrm::askPassword()
{
    m_passwordCommands->askAtStartUp();
}

} // namespace kvl
