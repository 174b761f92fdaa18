/*
 * Shows the category list as a one-column, sorted tree widget under a single root item, with each
 * item's key stored in KeyRole. Reading and saving go through a CategoryList: categoryList()
 * copies the widget's items and its kept lines into a fresh list, openCategories reads the file
 * into that copy and adds to the widget only the nodes it lacks, and performSave writes the copy
 * back. The kept lines (m_kept) travel into and out of each copy, so lines that could not be
 * placed survive a rewrite. Mouse and key handling limit what a click does and emit signals for
 * the window.
 */
#include "CategoryTree.h"

#include "common/KvlError.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace kvl {

namespace {

// Counts the item's ancestors: the root is 0, a main category 1, a third-level one 3; a null item
// gives 0.
qint16 levelOf(const QTreeWidgetItem *node)
{
    qint16 level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

// A node of the tree: siblings sort by name in the order the list file keeps them.
class CategoryItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget sorting calls this, so siblings in the widget stand in the same order
    // CategoryList::addNode gives them.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        return CategoryList::nameLess(text(0), other.text(0));
    }
};

// Copies depth first in the widget's current order; the root item itself is not copied, since the
// list's own root already stands for it.
void copyChildren(const QTreeWidgetItem *from, CategoryNode &to)
{
    for (int i = 0; i < from->childCount(); ++i) {
        const QTreeWidgetItem *child = from->child(i);
        to.children.append(CategoryNode{CategoryTree::keyOf(child), child->text(0), {}});
        copyChildren(child, to.children.last());
    }
}

} // namespace

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TV1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // Sorting is turned on before any item exists, so every item added later is placed by
    // CategoryItem::operator<.
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QTreeWidgetItem *CategoryTree::addRoot()
{
    // Returns the existing root, so reading the file again never makes a second top-level item.
    if (QTreeWidgetItem *existing = root())
        return existing;
    auto *node = new CategoryItem(QStringList{CategoryList::rootText});
    node->setData(0, KeyRole, CategoryList::rootKey);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/root-closed.png"), {}, QIcon::Normal);
    icon.addFile(QStringLiteral(":/icons/root-open.png"), {}, QIcon::Selected);
    node->setIcon(0, icon);
    addTopLevelItem(node);
    return node;
}

QTreeWidgetItem *CategoryTree::root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

QColor CategoryTree::levelColour(int level)
{
    switch (level) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(0, 192, 0);
    case 3: return QColor(0, 0, 255);
    default: return QColor();
    }
}

// The two checks match CategoryList::addNode: a null parent gives ItemNotFound, and a key anywhere
// in the tree gives KeyNotUnique.
QTreeWidgetItem *CategoryTree::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    if (!parent)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("Element not found"));
    if (nodeByKey(key))
        throw KvlError(KvlError::KeyNotUnique, QStringLiteral("Key is not unique in collection"));
    auto *node = new CategoryItem(QStringList{text});
    node->setData(0, KeyRole, key);
    parent->addChild(node);
    // The colour is set after addChild because levelOf needs the parent link: a child of the root
    // gets level 1, red.
    node->setForeground(0, levelColour(levelOf(node)));
    parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

QTreeWidgetItem *CategoryTree::nodeByKey(const QString &key) const
{
    // Visits every item, so each lookup, and each addNode, grows with the size of the tree.
    QTreeWidgetItemIterator it(const_cast<CategoryTree *>(this));
    for (; *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

QString CategoryTree::keyOf(const QTreeWidgetItem *node) { return node ? node->data(0, KeyRole).toString() : QString(); }

QString CategoryTree::fullPath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('\\'));
}

QString CategoryTree::pathBelowRoot(const QTreeWidgetItem *node)
{
    QStringList names;
    // Stops before the root, so the root itself gives an empty path, and a main category gives
    // just its name.
    for (const QTreeWidgetItem *n = node; n && n->parent(); n = n->parent())
        names.prepend(n->text(0));
    return names.join(QLatin1Char('\\'));
}

qint16 CategoryTree::getLevel() const
{
    const QTreeWidgetItem *node = currentItem();
    // The level comes from the backslashes of the full path: "All Categories\Tools" is 1.
    return node ? getLevelByPath(fullPath(node)) : 0;
}

qint16 CategoryTree::getLevelByPath(const QString &fullPath)
{
    return CategoryList::getLevelByPath(fullPath);
}

CategoryList CategoryTree::categoryList() const
{
    // A new copy is built on each call, so changes made to it never reach the widget.
    CategoryList list;
    list.setKeptLines(m_kept);
    if (const QTreeWidgetItem *top = root())
        copyChildren(top, list.root());
    return list;
}

void CategoryTree::addMissing(const CategoryNode &from, QTreeWidgetItem *to)
{
    for (const CategoryNode &child : from.children) {
        QTreeWidgetItem *node = nullptr;
        // Matches by key among the direct children only; a node already there keeps its shown
        // text.
        for (int i = 0; i < to->childCount() && !node; ++i) {
            if (keyOf(to->child(i)) == child.key)
                node = to->child(i);
        }
        if (!node)
            node = addNode(to, child.key, child.text);
        addMissing(child, node);
    }
}

void CategoryTree::openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure)
{
    // The copy is taken before reading, so file lines whose keys are already in the widget fail as
    // collisions and are kept instead of being added twice.
    CategoryList list = categoryList();
    list.openCategories(path, onFailure);
    QTreeWidgetItem *top = addRoot();
    addMissing(list.root(), top);
    // The kept lines copied in, together with those this read added, replace m_kept.
    m_kept = list.keptLines();
    top->setExpanded(true);
}

QStringList CategoryTree::saveScan(const QTreeWidgetItem *node) const
{
    if (!node)
        return {};
    const CategoryList list = categoryList();
    const CategoryNode *listed = list.nodeByKey(keyOf(node));
    return listed ? list.saveScan(*listed) : QStringList();
}

void CategoryTree::performSave(const QString &path)
{
    categoryList().performSave(path);
}

void CategoryTree::mousePressEvent(QMouseEvent *event)
{
    // The press is not passed on, so a right click never changes the selection.
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed();
        return;
    }
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem *node = event->button() == Qt::LeftButton ? itemAt(at) : nullptr;
    if (!node) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // A press on the node's text selects it through the base class and then reports the click.
    if (nodeRect(node).contains(at)) {
        QTreeWidget::mousePressEvent(event);
        emit nodeClicked(node);
        return;
    }
    // The expand arrow stands in the indentation just before the node: it only unfolds or
    // folds the node. The rest of the row, left of the arrow or right of the text, does nothing,
    // so that the selected node stays the one that is open.
    const QRect cell = visualItemRect(node);
    // The arrow area is one indentation wide, on the leading side of the cell.
    const QRect arrow = isRightToLeft() ? QRect(cell.right() + 1, cell.top(), indentation(), cell.height())
                                        : QRect(cell.left() - indentation(), cell.top(), indentation(), cell.height());
    if (arrow.contains(at) && node->childCount() > 0)
        QTreeWidget::mousePressEvent(event);
    else
        event->accept();
}

QRect CategoryTree::nodeRect(const QTreeWidgetItem *node) const
{
    const QModelIndex index = indexFromItem(node);
    const QRect cell = visualRect(index);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    // The delegate's preferred width, capped at the cell, is the part of the row that holds the
    // icon and text.
    const int width = qMin(cell.width(), itemDelegateForIndex(index)->sizeHint(option, index).width());
    return isRightToLeft() ? QRect(cell.right() - width + 1, cell.top(), width, cell.height())
                           : QRect(cell.left(), cell.top(), width, cell.height());
}

void CategoryTree::keyReleaseEvent(QKeyEvent *event)
{
    // Key code 191 is the "/" and "?" key; with Shift alone it gives "?" on most layouts.
    const bool slashKey = event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question;
    // Shift must be the only modifier, with the keypad flag ignored; Ctrl+Shift+"/" goes to the
    // base class.
    if (slashKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        emit expandCollapseKey();
        return;
    }
    QTreeWidget::keyReleaseEvent(event);
}

} // namespace kvl
