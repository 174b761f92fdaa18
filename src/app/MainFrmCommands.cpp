// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"

#include "common/AppContext.h"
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
        connect(m_categoryCommands, &CategoryCommands::entryFormCloseRequested, this, [this] {
            if (!recordCommands().frmNE())
                return;
            recordCommands().unloadNewEntry();
            EnableDisableControlPad(true);
        });
        m_categoryCommands->openCategory = [this](QTreeWidgetItem *node) { m_recordView->openMainData(node); };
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
        RecordViewHooks hooks;
        auto reselectNode = [this] {
            if (QTreeWidgetItem *node = TV1->currentItem())
                node->setSelected(true);
        };
        hooks.enableControlPad = [this](bool on) { EnableDisableControlPad(on); };
        hooks.showGrid = [this] { DG1->show(); };
        hooks.focusTree = [this] { TV1->setFocus(); };
        hooks.reselectNode = reselectNode;
        hooks.refreshView = [this, reselectNode] {
            reselectNode();
            DG1->viewport()->update();
            setPicture();
        };
        hooks.displayAll = [this] { m_recordView->displayAll(); };
        m_recordCommands = new RecordCommands(m_ctx, *m_recordView->Adodc1, hooks, this);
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

void MainFrm::onPrint() {}
void MainFrm::onWebPage() {}

// ---- Backups ----

void MainFrm::onPaperBackup() {}
void MainFrm::onMakeBackup() {}
void MainFrm::onRestoreBackup() {}

// ---- Password ----

// At start-up, over the shown window: the password prompt (FrmPassword with pTask = 1). Until a
// correct password closes it nothing else can be used; cancelling it ends the program.
void MainFrm::askPassword() {}
void MainFrm::onChangePassword() {}

} // namespace kvl
