#pragma once

#include <QList>
#include <QStringList>
#include <QTreeWidget>
#include <functional>

namespace kvl {

class KvlError;

// The category tree TV1: the root "All Categories" with main, sub and third-level categories.
// Every node carries its key (the upper-cased names from the top down, run together; "main"
// for the root); keys are unique, and adding a node with a key already present fails.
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
    static QColor levelColour(int level);

    // The level of the selected node (0 when nothing is selected).
    qint16 getLevel() const;
    static qint16 getLevelByPath(const QString &fullPath);

    // Reads the category list file into the tree under the root and expands the root.
    // A line that cannot be placed (a colliding key, or a level-2 or level-3 line without a
    // parent) is handed to onFailure, kept together with the lines of its own sub-tree, and
    // written back by the next rewrite; reading goes on with the lines after it.
    void openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure);

    // Rewrites the category list file from the tree, whole and atomically.
    void performSave(const QString &path);

    // The lines of every descendant of the node, depth first, siblings in the tree's order.
    QStringList saveScan(const QTreeWidgetItem *node) const;

    // Lines read from the list file that could not be placed in the tree.
    struct KeptLines
    {
        QString parentKey; // the node they belong under; empty when they have no parent
        QStringList lines;
    };
    const QList<KeptLines> &keptLines() const { return m_kept; }

signals:
    // A node was clicked with the left button.
    void nodeClicked(QTreeWidgetItem *node);
    // Shift with the "/" and "?" key was released on the tree.
    void expandCollapseKey();
    // The right mouse button was pressed on the tree.
    void rightButtonPressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QList<KeptLines> m_kept;
};

// Writes the category list file: the whole file is replaced only when closeFile succeeds,
// so a failure half-way leaves the previous file in place. Lines end with CR LF, in UTF-8.
class CategoryListWriter
{
public:
    CategoryListWriter();
    ~CategoryListWriter();
    void openFile(const QString &path);
    void appendFile(const QString &text);
    void closeFile();

private:
    struct Impl;
    Impl *d;
};

} // namespace kvl
