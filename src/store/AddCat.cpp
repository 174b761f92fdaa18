#include "AddCat.h"

#include "CategoryCommands.h"
#include "CategoryLayout.h"
#include "CategoryNames.h"
#include "DBCreate.h"
#include "ParamsFrm.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "tree/CategoryTree.h"

#include <QLineEdit>
#include <QPushButton>

namespace kvl {

AddCat::AddCat(CategoryCommands &commands, bool mainCat, QWidget *parent)
    : QDialog(parent, nameDialogFlags), m_commands(commands), mainCat(mainCat)
{
    setObjectName(QStringLiteral("AddCat"));
    setModal(true);

    const NameDialogControls controls =
        makeNameDialog(this, QStringLiteral("Category Name :"), QStringLiteral("TxtCat"), 3600);
    Label1 = controls.label;
    TxtCat = controls.box;
    CmdOK = controls.ok;
    CmdCancel = controls.cancel;

    connect(CmdOK, &QPushButton::clicked, this, &AddCat::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &AddCat::reject);
    formLoad();
}

void AddCat::formLoad()
{
    setWindowTitle(mainCat ? QStringLiteral("Add Main Category") : QStringLiteral("Add Sub Category"));
}

void AddCat::showEvent(QShowEvent *event)
{
    formLoad();
    TxtCat->setFocus();
    QDialog::showEvent(event);
}

void AddCat::CmdOK_Click()
{
    Services &services = m_commands.context().services();
    CategoryTree &tree = m_commands.tree();

    // The name: no refused character, not empty.
    if (!checkCategoryName(TxtCat, services))
        return;
    const QString name = TxtCat->text();

    // A main category goes under the root, any other under the selected node.
    QTreeWidgetItem *parent = mainCat ? tree.root() : tree.currentItem();
    if (!parent)
        return;

    // No two children of one node may have the same name in any letter case.
    if (!checkSiblingName(parent, name, nullptr, TxtCat, services))
        return;

    QTreeWidgetItem *node = addNode(parent, name);
    if (!node)
        return;

    tree.scrollToItem(node);
    node->setExpanded(true);
    tree.setCurrentItem(node);
    m_commands.setNewNode(node);
    const int level = tree.getLevel();

    emit m_commands.categoryAdded(node);

    createStore(node, level);
    accept();
}

// Adds the node; on a key that is in the tree already says so and gives null, and the dialog
// stays open. Keys run the names together, so two different categories can meet on one key
// (AB with its sub category C, and a main category ABC).
QTreeWidgetItem *AddCat::addNode(QTreeWidgetItem *parent, const QString &name)
{
    const QString key = mainCat ? name.toUpper() : CategoryTree::keyOf(parent).toUpper() + name.toUpper();
    try {
        return m_commands.tree().addNode(parent, key, name);
    } catch (const KvlError &e) {
        if (e.number() == KvlError::KeyNotUnique) {
            showCategoryKeyInUse(m_commands.context().services());
        } else {
            m_commands.context().services().errorReport(e);
        }
    }
    return nullptr;
}

// The new node's place on disk. A main category or sub category whose folder or database file
// cannot be made keeps its node and its line in the category list file; the failure is reported.
void AddCat::createStore(QTreeWidgetItem *node, int level)
{
    const AppPaths &paths = m_commands.context().paths();
    const QString path = paths.fromTreePath(CategoryTree::fullPath(node));
    DBCreate &dbc = m_commands.dbc();

    switch (level) {
    case 1:
        m_commands.reportFailure([&] { makePrivateFolder(path); });
        m_commands.reportFailure([&] { m_commands.performSave(); });
        break;
    case 2:
        m_commands.reportFailure([&] {
            dbc.StartCreating(categoryDatabaseFile(path));
            dbc.endCreating();
        });
        m_commands.reportFailure([&] { m_commands.performSave(); });
        break;
    case 3: {
        const QString database = paths.fromTreePath(CategoryTree::fullPath(node->parent()));
        dbc.startEditing(categoryDatabaseFile(database)); // a failure here comes back from the field list's OK
        ParamsFrm fields(m_commands, node, getParentPath(database), m_commands.window());
        fields.exec();
        break;
    }
    default:
        break;
    }
}

} // namespace kvl
