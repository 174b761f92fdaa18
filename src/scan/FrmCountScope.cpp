/*
 * Lets the user choose what a new stocktake counts: the open category, any category picked from a
 * list of the whole tree, or all categories. The list stores each category's full tree path as
 * item data and shows CountScope's text for it. scope() turns the checked option into a
 * CountScope.
 */
#include "FrmCountScope.h"

#include "tree/CategoryTree.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Every category below the node, depth first in the tree's order.
void addCategories(QComboBox *box, const QTreeWidgetItem *node)
{
    // Recurses depth first, so each category is followed by its subcategories in tree order.
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        const QString path = CategoryTree::fullPath(child);
        // The display text comes from CountScope, while the item data keeps the raw tree path that
        // scope() hands back.
        box->addItem(CountScope::ofTreePath(path).text(), path);
        addCategories(box, child);
    }
}

} // namespace

FrmCountScope::FrmCountScope(const CategoryTree &tree, const QTreeWidgetItem *openNode, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Start a Count"));
    setObjectName(QStringLiteral("FrmCountScope"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Count the entries of:"), this);
    layout->addWidget(label);

    // m_openPath stays empty when no category is open; OptOpen is then disabled and never checked
    // by default.
    if (openNode)
        m_openPath = CategoryTree::fullPath(openNode);
    OptOpen = new QRadioButton(
        openNode ? QStringLiteral("The &open category: %1").arg(CountScope::ofTreePath(m_openPath).text())
                 : QStringLiteral("The &open category (none is open)"),
        this);
    OptOpen->setObjectName(QStringLiteral("OptOpen"));
    OptOpen->setEnabled(openNode != nullptr);
    layout->addWidget(OptOpen);

    OptChosen = new QRadioButton(QStringLiteral("A &category of the tree:"), this);
    OptChosen->setObjectName(QStringLiteral("OptChosen"));
    layout->addWidget(OptChosen);
    CmbCategory = new QComboBox(this);
    CmbCategory->setObjectName(QStringLiteral("CmbCategory"));
    if (tree.root())
        addCategories(CmbCategory, tree.root());
    // Preselects the category selected in the tree, unless it is the root or is missing from the
    // list.
    if (const QTreeWidgetItem *selected = tree.currentItem(); selected && selected != tree.root()) {
        const int at = CmbCategory->findData(CategoryTree::fullPath(selected));
        if (at >= 0)
            CmbCategory->setCurrentIndex(at);
    }
    // With an empty tree there is nothing to choose, so this option cannot be picked.
    OptChosen->setEnabled(CmbCategory->count() > 0);
    layout->addWidget(CmbCategory);

    OptAll = new QRadioButton(QStringLiteral("&All Categories"), this);
    OptAll->setObjectName(QStringLiteral("OptAll"));
    layout->addWidget(OptAll);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    (openNode ? OptOpen : OptAll)->setChecked(true);
    // Choosing a category in the list chooses that option.
    connect(CmbCategory, &QComboBox::activated, this, [this] { OptChosen->setChecked(true); });
}

CountScope FrmCountScope::scope() const
{
    // Only one radio button can be checked, and a default is always set, so exactly one branch
    // applies.
    if (OptOpen->isChecked())
        return CountScope::ofTreePath(m_openPath);
    // A chosen option with no current list item falls through to All Categories.
    if (OptChosen->isChecked() && CmbCategory->currentIndex() >= 0)
        return CountScope::ofTreePath(CmbCategory->currentData().toString());
    return CountScope::ofTreePath(QStringLiteral("All Categories"));
}

} // namespace kvl
