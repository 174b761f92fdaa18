// The main window's field commands: add a field to the open category, rename or delete its user
// fields. Each shows the whole table first when a search shows only some fields.
#include "app/MainFrm.h"

#include "FrmAddCol.h"
#include "FrmDelCol.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "tree/CategoryTree.h"

#include <QTableView>

#include <memory>

namespace kvl {

namespace {

FieldViewHooks fieldViewHooks(MainFrm &mw)
{
    // The open category's node, by key: closing the view forgets which node is open.
    auto key = std::make_shared<QString>();
    FieldViewHooks hooks;
    hooks.closeView = [&mw, key] {
        QTreeWidgetItem *node = mw.openCategoryNode();
        if (!node && !key->isEmpty()) // OK again after a failure that left the view closed
            node = mw.TV1->nodeByKey(*key);
        if (!node)
            throw KvlError(KvlError::ItemNotFound, QStringLiteral("No category is open."));
        *key = CategoryTree::keyOf(node);
        node->setSelected(false);
        mw.DG1->hide();
        mw.closeRecordset();
    };
    hooks.reopenView = [&mw, key] {
        QTreeWidgetItem *node = mw.TV1->nodeByKey(*key);
        if (!node)
            throw KvlError(KvlError::ItemNotFound, QStringLiteral("The category is no longer in the tree."));
        mw.openMainData(node);
    };
    return hooks;
}

} // namespace

void MainFrm::onAddField()
{
    if (context().flags.fieldsHidden)
        displayAll();
    FrmAddCol dialog(context(), fieldViewHooks(*this), this);
    dialog.exec();
}

void MainFrm::onRenameField()
{
    if (context().flags.fieldsHidden)
        displayAll();
    FrmDelCol dialog(context(), QStringLiteral("RENAME"), fieldViewHooks(*this), this);
    dialog.exec();
}

void MainFrm::onDeleteFields()
{
    if (context().flags.fieldsHidden)
        displayAll();
    FrmDelCol dialog(context(), QStringLiteral("DELETE"), fieldViewHooks(*this), this);
    dialog.exec();
}

} // namespace kvl
