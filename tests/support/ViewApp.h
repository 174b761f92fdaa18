#pragma once

#include "CategoryApp.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QTableView>

namespace kvl::test {

// Adds the root, "Tools", its "Hand" and the third-level category `table` below it to an empty
// tree; gives the node of the table.
inline QTreeWidgetItem *addToolsHand(CategoryTree &tree, const QString &table)
{
    QTreeWidgetItem *tools = tree.addNode(tree.addRoot(), QStringLiteral("TOOLS"), QStringLiteral("Tools"));
    QTreeWidgetItem *hand = tree.addNode(tools, QStringLiteral("TOOLSHAND"), QStringLiteral("Hand"));
    return tree.addNode(hand, QStringLiteral("TOOLSHAND") + table.toUpper(), table);
}

// An application folder with the category "Tools\Hand\Screws" (CategoryApp's table, with the
// given user fields) chosen in a tree and open in a record view, as the main window has it.
class ViewApp
{
public:
    explicit ViewApp(const QStringList &userFields = {});

    AppContext &ctx() { return app.context(); }
    FakeServices &services() { return app.services(); }
    RecordSet *rs() { return Adodc1.recordSet(); }
    // All Categories/Tools, the main category's folder.
    QString folder() const { return app.paths().dataFolder() + QStringLiteral("/Tools"); }
    QString databaseFile() const { return folder() + QStringLiteral("/Hand.mdb"); }
    QTreeWidgetItem *screwsNode() const { return tree.nodeByKey(QStringLiteral("TOOLSHANDSCREWS")); }

    // Search mode on the open table, as the query builder starts it: the entries with these
    // Particulars, showing the named fields only (all when none are named). False when none is
    // found.
    bool search(const QString &particulars, const QStringList &shownFields = {});

    TestApp app;
    CategoryTree tree;
    QTableView grid;
    RecordView view;
    DataControl &Adodc1; // the view's data control
};

} // namespace kvl::test
