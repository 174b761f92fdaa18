// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"

#include "backup/BackupCommands.h"
#include "common/AppContext.h"
#include "output/OutputCommands.h"
#include "password/PasswordCommands.h"
#include "pictures/PictureCommands.h"
#include "records/FrmStock.h"
#include "records/RecordCommands.h"
#include "store/CategoryCommands.h"
#include "store/FieldCommands.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QTableView>
#include <QToolButton>

namespace kvl {

// The password, output and backup commands, made with the window. What they need of it they ask
// for through signals, connected directly: each request is done before the command goes on.
void MainFrm::buildCommandObjects()
{
    m_passwordCommands = new PasswordCommands(m_ctx, this, this);
    m_passwordCommands->setObjectName(QStringLiteral("passwordCommands"));
    connect(m_passwordCommands, &PasswordCommands::entryFormCloseRequested, this, &MainFrm::closeEntryForm);

    m_outputCommands = new OutputCommands(m_ctx, *m_recordView->Adodc1, this);
    m_outputCommands->setObjectName(QStringLiteral("outputCommands"));

    m_backupCommands = new BackupCommands(m_ctx, *m_recordView->Adodc1, this);
    connect(m_backupCommands, &BackupCommands::entryFormCloseRequested, this, &MainFrm::closeEntryForm);
    connect(m_backupCommands, &BackupCommands::categoryCloseRequested, this, [this] {
        // The data files are about to be copied or replaced: the category's database is let go
        // of, and the commands that need an open table go off with the grid.
        m_ctx.flags.closeDB = true;
        if (m_recordView->isConnected())
            m_recordView->closeRecordset();
        EnableDisableControlPad(false);
    });
}

// Unloads an open entry form and switches the control pad on, before a command that changes the
// categories, the files or the password.
void MainFrm::closeEntryForm()
{
    if (!recordCommands().frmNE())
        return;
    recordCommands().unloadNewEntry();
    EnableDisableControlPad(true);
}

// ---- Record view ----

void MainFrm::onNext()
{
    m_recordView->onNext();
}

void MainFrm::onPrevious()
{
    m_recordView->onPrevious();
}

void MainFrm::onFirst()
{
    m_recordView->onFirst();
}

void MainFrm::onLast()
{
    m_recordView->onLast();
}

// The sort pop-up over the open table.
void MainFrm::onSort() {}

// ---- Categories ----

CategoryCommands &MainFrm::categoryCommands()
{
    if (!m_categoryCommands) {
        m_categoryCommands = new CategoryCommands(m_ctx, *TV1, dbc, this);
        m_categoryCommands->menus = {mnuMainCat, mnuSubCat, mnuDeleteCat, tlbAddCat, tlbMainCat, tlbSubCat};
        connect(m_categoryCommands, &CategoryCommands::entryFormCloseRequested, this, &MainFrm::closeEntryForm);
        connect(m_categoryCommands, &CategoryCommands::categoryMade, this,
                [this](QTreeWidgetItem *node) { runCommand([this, node] { m_recordView->openMainData(node); }); });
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

void MainFrm::onRenameCategory() {}
void MainFrm::onDeleteCategory() {}

// ---- Fields ----

void MainFrm::onAddField()
{
    m_fieldCommands->onAddField();
}

void MainFrm::onRenameField()
{
    m_fieldCommands->onRenameField();
}

void MainFrm::onDeleteFields()
{
    m_fieldCommands->onDeleteFields();
}

// ---- Entries ----

RecordCommands &MainFrm::recordCommands()
{
    if (!m_recordCommands) {
        m_recordCommands = new RecordCommands(m_ctx, *m_recordView->Adodc1, this);
        RecordCommands *commands = m_recordCommands;
        auto reselectNode = [this] {
            if (QTreeWidgetItem *node = TV1->currentItem())
                node->setSelected(true);
        };
        connect(commands, &RecordCommands::controlPadRequested, this, &MainFrm::EnableDisableControlPad);
        connect(commands, &RecordCommands::gridShowRequested, DG1, &QWidget::show);
        connect(commands, &RecordCommands::treeFocusRequested, this, [this] { TV1->setFocus(); });
        connect(commands, &RecordCommands::nodeReselectRequested, this, reselectNode);
        connect(commands, &RecordCommands::viewRefreshRequested, this, [this, reselectNode] {
            reselectNode();
            DG1->viewport()->update();
            setPicture();
        });
        connect(commands, &RecordCommands::displayAllRequested, m_recordView, &RecordView::displayAll);
    }
    return *m_recordCommands;
}

// The button Add and the menu item Add open the entry form in different ways.
void MainFrm::onAdd()
{
    recordCommands().onAdd();
}

void MainFrm::onAddMenu()
{
    recordCommands().onAddMenu();
}

void MainFrm::onEdit()
{
    recordCommands().onEdit();
}

void MainFrm::onDelete()
{
    recordCommands().onDelete();
}

void MainFrm::onStock()
{
    openStockOperation(m_ctx, *m_recordView->Adodc1, this, [this] { recordCommands().displayAllKeepingRecord(); });
}

// ---- Pictures ----

void MainFrm::setPicture()
{
    m_pictureCommands->setPicture();
}

void MainFrm::onSetPicture()
{
    m_pictureCommands->onSetPicture();
}

void MainFrm::onPictureList()
{
    m_pictureCommands->onPictureList();
}

void MainFrm::onShowSmallPictures()
{
    m_pictureCommands->onShowSmallPictures();
}

// ---- Search and totals ----

void MainFrm::onSearch() {}
// Ends search mode: the whole table again, the commands back on, CmdNormal hidden and still.
void MainFrm::onNormalMode() {}
void MainFrm::onTotal() {}

// ---- Printed and web output ----

void MainFrm::onPrint()
{
    m_outputCommands->onPrint();
}

void MainFrm::onWebPage()
{
    m_outputCommands->onWebPage();
}

// ---- Backups ----

void MainFrm::onPaperBackup() {}
void MainFrm::onMakeBackup()
{
    m_backupCommands->makeBackup();
}

void MainFrm::onRestoreBackup()
{
    m_backupCommands->restoreBackup();
}

// ---- Password ----

// At start-up, over the shown window: the password prompt (FrmPassword with pTask = 1), or the
// choice of a first password. Until it closes nothing else can be used; quitting at it ends the
// program.
void MainFrm::askPassword()
{
    m_passwordCommands->askAtStartUp();
}

void MainFrm::onChangePassword()
{
    m_passwordCommands->changePassword();
}

} // namespace kvl
