// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"

#include "common/AppContext.h"

namespace kvl {

// ---- Current category and record view ----

// A click on a tree node: makes it the current category and opens its table.
void MainFrm::openMainData(QTreeWidgetItem *) {}

// Closes the open table; while closeDB is true it also releases the database file.
void MainFrm::closeRecordset()
{
    m_ctx.current.dbConnected = false;
}

// Moving through the entries of the open table.
void MainFrm::onNext() {}
void MainFrm::onPrevious() {}
void MainFrm::onFirst() {}
void MainFrm::onLast() {}

// The sort pop-up over the open table.
void MainFrm::onSort() {}

// ---- Categories ----

void MainFrm::onMainCategory() {}
void MainFrm::onSubCategory() {}
void MainFrm::onRenameCategory() {}
void MainFrm::onDeleteCategory() {}

// ---- Fields of the open category ----

void MainFrm::onAddField() {}
void MainFrm::onRenameField() {}
void MainFrm::onDeleteFields() {}

// ---- Entries ----

// The button Add and the menu item Add open the entry form in different ways.
void MainFrm::onAdd() {}
void MainFrm::onAddMenu() {}
void MainFrm::onEdit() {}
void MainFrm::onDelete() {}
void MainFrm::onStock() {}

// ---- Pictures ----

void MainFrm::onSetPicture() {}
void MainFrm::onPictureList() {}
void MainFrm::onShowSmallPictures() {}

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
