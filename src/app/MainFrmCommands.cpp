// The main window's commands and procedures whose work lives in other subsystems. Each is already
// wired to its menu item, button, tool bar key or tree event; whatever it throws reaches the error
// report through MainFrm::runCommand. The empty ones do nothing until their subsystem fills them in.
#include "MainFrm.h"

#include "common/AppContext.h"

namespace kvl {

// ---- Hooks of the record view ----

// Shows the current entry's item picture in Img (the entry's picture file, or the default
// picture). Filled in by the item pictures; until then the pane stays as it is.
void MainFrm::setPicture() {}

// Empties the sort pop-up, keeping its template item. Filled in by sorting.
void MainFrm::clearSortMenu() {}

// Adds one sort pop-up item per field name. Filled in by sorting.
void MainFrm::makeSortMenu(const QStringList &) {}

// Unloads the entry form if it is open; openMainData clears frmNE after it. Filled in by the
// entry form.
void MainFrm::closeEntryForm() {}

// The sort pop-up over the open table.
void MainFrm::onSort() {}

// ---- Categories ----

void MainFrm::onMainCategory() {}
void MainFrm::onSubCategory() {}
void MainFrm::onRenameCategory() {}
void MainFrm::onDeleteCategory() {}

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
