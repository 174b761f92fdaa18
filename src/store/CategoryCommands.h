#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QTreeWidgetItem;
class QWidget;

namespace kvl {

class AppContext;
class CategoryTree;
class CategoryView;
class DBCreate;
class EntryFormHolder;
class KvlError;

// True when a node with this full path is a third-level category, below which nothing may be
// added: its path, without its last character, holds exactly three "\".
bool isThirdLevelPath(const QString &fullPath);

// Adding categories: the Main Category and Sub Category commands, with the Add Category
// dialog and, for a third-level category, the field list. A category the field list has made
// opens in the record view.
class CategoryCommands : public QObject
{
    Q_OBJECT

public:
    // The window is the parent of the dialogs. The schema editor is the main window's one; the
    // view opens the categories made; an open entry form is closed before every command.
    CategoryCommands(AppContext &context, CategoryTree &tree, CategoryView &view, EntryFormHolder &entryForm,
                     DBCreate &dbc, QWidget *window);

    // Main Category (Ctrl+M, toolbar item "tlbMainCat"): the Add Category dialog for a new
    // main category.
    void mainCategory();
    // Sub Category (Ctrl+S, toolbar item "tlbSubCat"): refuses a child of a third-level
    // category, else the Add Category dialog for a child of the selected node; afterwards the
    // category list file is rewritten, whatever happened in the dialog.
    void subCategory();

    // The node added last; the root until a category has been added or when it is gone again.
    QTreeWidgetItem *newNode() const;
    void setNewNode(QTreeWidgetItem *node);

    AppContext &context() const { return m_context; }
    CategoryTree &tree() const { return m_tree; }
    CategoryView &view() const { return m_view; }
    DBCreate &dbc() const { return m_dbc; }
    EntryFormHolder &entryForm() const { return m_entryForm; }
    QWidget *window() const { return m_window; }

    // Rewrites the category list file from the tree. Throws KvlError.
    void performSave();
    // Runs a step; a failure goes to the error report. Returns false when it failed.
    bool reportFailure(const std::function<void()> &step);

signals:
    // A category has been added to the tree and made current; its store on disk follows.
    void categoryAdded(QTreeWidgetItem *node);

private:
    void showAddCat(bool mainCat);

    AppContext &m_context;
    CategoryTree &m_tree;
    CategoryView &m_view;
    EntryFormHolder &m_entryForm;
    DBCreate &m_dbc;
    QPointer<QWidget> m_window;
    QString m_newNodeKey;
};

} // namespace kvl
