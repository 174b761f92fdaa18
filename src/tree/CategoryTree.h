#pragma once

#include "tree/CategoryList.h"

#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

namespace kvl {

class KvlError;

// The category tree TV1: the root "All Categories" with main, sub and third-level categories.
// Every node carries its key (the upper-cased names from the top down, run together; "main"
// for the root); keys are unique, and adding a node with a key already present fails.
// The list file is read and written by CategoryList; the tree shows it.
class CategoryTree : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit CategoryTree(QWidget *parent = nullptr);

    // Adds the root node: key "main", text "All Categories", the two root images.
    QTreeWidgetItem *addRoot();
    QTreeWidgetItem *root() const;

    // Adds a child with the given key and text, coloured by its level and sorted among its
    // siblings. Throws KvlError (KeyNotUnique) when the key is in the tree already.
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text);

    QTreeWidgetItem *nodeByKey(const QString &key) const;
    static QString keyOf(const QTreeWidgetItem *node);
    static QString fullPath(const QTreeWidgetItem *node); // "All Categories\Tools\Hand"
    // The names below the root, as the stock journal keeps a category: "Tools\Hand" (empty at the root).
    static QString pathBelowRoot(const QTreeWidgetItem *node);
    static QColor levelColour(int level);

    // The level of the selected node (0 when nothing is selected).
    qint16 getLevel() const;
    static qint16 getLevelByPath(const QString &fullPath);

    // Reads the category list file into the tree under the root and expands the root; see
    // CategoryList::openCategories for the lines that cannot be placed.
    void openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure);

    // Rewrites the category list file from the tree, whole and atomically.
    void performSave(const QString &path);

    // The lines of every descendant of the node, depth first, siblings in the tree's order.
    QStringList saveScan(const QTreeWidgetItem *node) const;

    // Lines read from the list file that could not be placed in the tree.
    using KeptLines = KeptCategoryLines;
    const QList<KeptLines> &keptLines() const { return m_kept; }

    // The tree's categories and kept lines as a plain list.
    CategoryList categoryList() const;

    // The part of the node's row that is the node itself: its icon and text.
    QRect nodeRect(const QTreeWidgetItem *node) const;

signals:
    // A node itself (its icon or text, not its expand arrow) was pressed with the left button.
    void nodeClicked(QTreeWidgetItem *node);
    // Shift with the "/" and "?" key was released on the tree.
    void expandCollapseKey();
    // The right mouse button was pressed on the tree.
    void rightButtonPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void addMissing(const CategoryNode &from, QTreeWidgetItem *to);

    QList<KeptLines> m_kept;
};

} // namespace kvl
