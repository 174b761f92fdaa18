#pragma once

#include <QString>

class QLineEdit;
class QTreeWidgetItem;

namespace kvl {

class CategoryCommands;

// What renaming and deleting a category ask of the record view, which stands above this folder.
class CategoryView
{
public:
    virtual ~CategoryView() = default;
    // Lets go of the category database file the view holds (the open table or search result is
    // closed with its file released) and hides the grid; the commands that need a table go off.
    virtual void releaseDatabase() = 0;
    // Makes a node the current category, as a click on it does.
    virtual void openMainData(QTreeWidgetItem *node) = 0;
    // A store has been renamed: the current category's paths that named it (level 1 or 2: the
    // folder or database path oldPath) or its table (level 3: the table oldPath) take the new name.
    virtual void followRename(int level, const QString &oldPath, const QString &newPath) = 0;
};

// Rename Category and Delete Category on the selected node, at any of the three levels: the
// main category's folder, the sub category's database file or the third-level category's table.
// The tree, its category list file and the stores on disk change together: when one of them
// cannot follow, the others are put back and the failure is reported.
class CategoryEdits
{
public:
    CategoryEdits(CategoryCommands &commands, CategoryView &view);

    // Rename Category ("&Rename Category", Ctrl+R, tool bar "Rename"): the Rename dialog for the
    // selected node; the root is refused.
    void renameCategory();
    // Delete Category ("&Delete Category", Del, tool bar "Delete"): asks, then performDeleteTask
    // on the selected node; the root is refused.
    void deleteCategory();

    // OK of the Rename dialog: checks the name in the box and gives it to the node and its store.
    // Returns true when the dialog may close.
    bool renameTo(QTreeWidgetItem *node, QLineEdit *box);
    // Removes the node's store, the node with everything under it, and its lines in the category
    // list file. A store that cannot be removed keeps its node and its lines; the failure is
    // reported. Returns true when the category is gone.
    bool performDeleteTask(QTreeWidgetItem *node);

private:
    bool keysStayUnique(const QTreeWidgetItem *node, const QString &name) const;

    CategoryCommands &m_commands;
    CategoryView &m_view;
};

} // namespace kvl
