/*
 * Runs Add Main Category and Add Sub Category. Each closes the entry form, checks the selection
 * and opens AddCat inside reportFailure, so a thrown error reaches the services' error report.
 * AddCat calls back into this object for the tree, the database creator, saving and remembering
 * the new node. The new node is stored by key, so newNode looks it up again and gives the root
 * when that key is no longer found.
 */
#include "CategoryCommands.h"

#include "AddCat.h"
#include "common/AppContext.h"
#include "common/EntryFormHolder.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "tree/CategoryTree.h"

#include <QWidget>

namespace kvl {

bool isThirdLevelPath(const QString &fullPath)
{
    // The last character is dropped before counting, so a trailing backslash does not count.
    // Example: "a\b\c\d\" becomes "a\b\c\d", which has three, so true. An empty path gives false.
    return fullPath.chopped(fullPath.isEmpty() ? 0 : 1).count(QLatin1Char('\\')) == 3;
}

CategoryCommands::CategoryCommands(AppContext &context, CategoryTree &tree, CategoryView &view,
                                   EntryFormHolder &entryForm, DBCreate &dbc, QWidget *window)
    : QObject(window), m_context(context), m_tree(tree), m_view(view), m_entryForm(entryForm), m_dbc(dbc),
      m_window(window)
{}

QTreeWidgetItem *CategoryCommands::newNode() const
{
    // An empty key goes straight to the root without a lookup.
    QTreeWidgetItem *node = m_newNodeKey.isEmpty() ? nullptr : m_tree.nodeByKey(m_newNodeKey);
    return node ? node : m_tree.root();
}

void CategoryCommands::setNewNode(QTreeWidgetItem *node)
{
    m_newNodeKey = CategoryTree::keyOf(node);
}

void CategoryCommands::performSave()
{
    // Writes the whole tree to the category list file.
    m_tree.performSave(m_context.paths().categoryListFile());
}

bool CategoryCommands::reportFailure(const std::function<void()> &step)
{
    // Gives runCommand's result, so callers can tell whether the step ran without an error.
    return runCommand(m_context.services(), step);
}

void CategoryCommands::showAddCat(bool mainCat)
{
    // exec is modal; the dialog's OK handler calls back into this object before it returns.
    AddCat dialog(*this, mainCat, m_window);
    dialog.exec();
}

void CategoryCommands::mainCategory()
{
    reportFailure([this] {
        m_entryForm.closeEntryForm();
        showAddCat(true);
    });
}

void CategoryCommands::subCategory()
{
    bool shown = false;
    reportFailure([&] {
        m_entryForm.closeEntryForm();
        const QTreeWidgetItem *selected = m_tree.currentItem();
        if (!selected || selected == m_tree.root())
            return; // the command is disabled then
        // A node already at the third level cannot take a child.
        if (isThirdLevelPath(CategoryTree::fullPath(selected))) {
            m_context.services().message(QStringLiteral("More than 3 levels are not allowed."),
                                         QStringLiteral("Invalid Structure"), MsgIcon::Exclamation);
            return;
        }
        // Set before the dialog opens, so the save below also runs when the dialog throws.
        shown = true;
        showAddCat(false);
    });
    // Whatever happened in the dialog, a failure included, the list file follows the tree.
    if (shown)
        reportFailure([this] { performSave(); });
}

} // namespace kvl
