// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"

#include "common/AppContext.h"
#include "pictures/PictureCommands.h"
#include "records/FrmStock.h"
#include "records/RecordCommands.h"
#include "store/CategoryCommands.h"
#include "store/CategoryEdits.h"
#include "store/FieldCommands.h"
#include "tree/CategoryTree.h"
#include "search/CategorySearch.h"
#include "view/RecordView.h"
#include "view/SortMenu.h"

#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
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

// The sort pop-up over the open table, at the pointer.
void MainFrm::onSort()
{
    m_sortMenu->popUp(QCursor::pos());
}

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

void MainFrm::onRenameCategory()
{
    CategoryEdits(categoryCommands(), *m_recordView).renameCategory();
}

void MainFrm::onDeleteCategory()
{
    CategoryEdits(categoryCommands(), *m_recordView).deleteCategory();
    newNode = categoryCommands().newNode();
}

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

void MainFrm::onSearch()
{
    m_categorySearch->onSearch();
}

// Search mode: navigation, sorting, pictures, printing and web pages work on the entries found;
// adding, editing, deleting, stock operations, Search, Total, the tree, the field and category
// commands are off until normal mode.
void MainFrm::enterSearchMode()
{
    CmdNormal->show();
    CmdTotal->setEnabled(false);
    TV1->setEnabled(false);
    EnableDisableControlPad(false);
    DG1->show();
    for (QAction *a : {mnuNext, mnuPrevious, mnuFirst, mnuLast, mnuSetPicture, mnuSortCmd, mnuPrint, mnuWebPage})
        a->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{CmdPics, CmdPicture, CmdNext, CmdPrevious, CmdFirst, CmdLast,
                                                       CmdSort, toolbarButton(12), toolbarButton(14)})
        w->setEnabled(true);
    mnuCategory->setEnabled(false);
    mnuFields->setEnabled(false);
    for (int position : {2, 4, 6})
        toolbarButton(position)->setEnabled(false);
    Timer1->start();
}

// Ends search mode: the whole table again, the commands back on, CmdNormal hidden and still.
void MainFrm::onNormalMode()
{
    const auto still = [this] {
        CmdNormal->hide();
        m_ctx.flags.fieldsHidden = false;
        Timer1->stop();
        setNormalBackColour(QColor(0, 255, 0));
    };
    try {
        m_recordView->leaveSearch();
    } catch (...) {
        // The table cannot be shown again: the tree stays usable to open a category.
        TV1->setEnabled(true);
        still();
        throw;
    }
    TV1->setEnabled(true);
    EnableDisableControlPad(true);
    mnuCategory->setEnabled(true);
    mnuFields->setEnabled(true);
    CmdTotal->setEnabled(true);
    for (int position : {2, 4, 6})
        toolbarButton(position)->setEnabled(true);
    still();
}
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
