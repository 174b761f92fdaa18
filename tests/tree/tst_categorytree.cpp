/*
 * Tests CategoryTree, the widget that shows the categories. Given the same list file table as
 * CategoryList, it must produce the same keys and rewritten files; further slots check level
 * colours, full paths and levels, refused duplicates, missing files, the order of added siblings,
 * and what mouse presses and key releases emit. Loaded writes the bytes into a temporary
 * Config.dll, adds the root and opens the file, collecting failures instead of throwing. Slots
 * that click show the tree and wait until it is exposed, so that visualItemRect gives a real place
 * on screen.
 */
#include "CategoryListCases.h"
#include "common/KvlError.h"
#include "tree/CategoryTree.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

struct Loaded
{
    QTemporaryDir dir;
    CategoryTree tree;
    QList<KvlError> failures;

    explicit Loaded(const QByteArray &content)
    {
        QFile f(file());
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        // The root is added before reading, and every test does the same.
        tree.addRoot();
        tree.openCategories(file(), [this](const KvlError &e) { failures << e; });
    }
    QString file() const { return dir.path() + "/Config.dll"; }
    QByteArray rewrite()
    {
        tree.performSave(file());
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QStringList keys() const
    {
        QStringList out;
        // The iterator walks in display order, depth first, which matches the pre-order keys of
        // the shared cases; it takes a non-const tree, hence the const_cast.
        for (QTreeWidgetItemIterator it(const_cast<CategoryTree *>(&tree)); *it; ++it)
            out << CategoryTree::keyOf(*it);
        return out;
    }
};

// A point on the node's text.
QPoint textPoint(const QTreeWidget &tree, QTreeWidgetItem *node)
{
    const QRect cell = tree.visualItemRect(node);
    const int textWidth = tree.fontMetrics().horizontalAdvance(node->text(0));
    // The text is assumed to start 4 px into the cell, or 8 px past the icon when there is one.
    // For a cell starting at x 20, with no icon and text 40 px wide, the point is at x 20 + 4 + 20
    // = 44, kept inside the cell's right edge.
    const int textLeft = cell.left() + (node->icon(0).isNull() ? 4 : tree.iconSize().width() + 8);
    return {qMin(textLeft + textWidth / 2, cell.right()), cell.center().y()};
}

} // namespace

class TestCategoryTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useEnglishOrder(); }

    // Reading a list file and writing the tree back: keys in tree order, the lines written, the failures.
    void roundTrip_data()
    {
        categoryListCases();
    }
    void roundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, rewritten);
        QFETCH(int, failures);

        Loaded l(file);
        QCOMPARE(l.keys(), keys);
        QCOMPARE(l.failures.size(), failures);
        // After reading, the root must be expanded.
        QVERIFY(l.tree.root()->isExpanded());
        const QByteArray out = l.rewrite();
        QCOMPARE(out, rewritten);

        // Reading the rewritten file gives the same tree and the same file again: nothing drifts.
        Loaded again(out);
        QCOMPARE(again.keys(), keys);
        QCOMPARE(again.rewrite(), rewritten);
    }

    void levelsColoursAndPaths()
    {
        Loaded l(crlf({"1Tools", "2Hand", "3Pliers"}));
        QTreeWidgetItem *pliers = l.tree.nodeByKey("TOOLSHANDPLIERS");
        QVERIFY(pliers);
        // fullPath joins the shown names with backslashes, starting from "All Categories"; the
        // level is the number of names after it, 3 here.
        QCOMPARE(CategoryTree::fullPath(pliers), QString("All Categories\\Tools\\Hand\\Pliers"));
        QCOMPARE(CategoryTree::getLevelByPath(CategoryTree::fullPath(pliers)), qint16(3));
        QCOMPARE(CategoryTree::getLevelByPath("All Categories"), qint16(0));
        // The colour depends on the level: level 3 is blue, level 2 green (0, 192, 0) and level 1
        // red.
        QCOMPARE(pliers->foreground(0).color(), QColor(0, 0, 255));
        QCOMPARE(pliers->parent()->foreground(0).color(), QColor(0, 192, 0));
        QCOMPARE(pliers->parent()->parent()->foreground(0).color(), QColor(255, 0, 0));
        l.tree.setCurrentItem(pliers->parent());
        // getLevel reads the current item, Hand, so it gives 2.
        QCOMPARE(l.tree.getLevel(), qint16(2));
        // Reading expands only the root; Tools and Pliers stay folded.
        QVERIFY(!pliers->isExpanded() && !pliers->parent()->parent()->isExpanded());
    }

    void duplicateKeyRefused()
    {
        CategoryTree tree;
        QTreeWidgetItem *root = tree.addRoot();
        tree.addNode(root, "TOOLS", "Tools");
        try {
            tree.addNode(root, "TOOLS", "TOOLS");
            // QFAIL returns from the slot, so reaching it means the duplicate was not refused.
            QFAIL("a second node with the same key was added");
        } catch (const KvlError &e) {
            QCOMPARE(e.number(), int(KvlError::KeyNotUnique));
        }
        // The refused add left no second child.
        QCOMPARE(root->childCount(), 1);
    }

    void missingFileFails()
    {
        CategoryTree tree;
        tree.addRoot();
        QVERIFY_THROWS_EXCEPTION(KvlError, tree.openCategories("/nonexistent/Config.dll", nullptr));
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(KvlError, tree.performSave(dir.path() + "/missing/Config.dll"));
    }

    void mouseAndKeys()
    {
        Loaded l(crlf({"1Tools", "1Garden"}));
        l.tree.resize(300, 200);
        l.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.tree));
        int rightPresses = 0;
        QObject::connect(&l.tree, &CategoryTree::rightButtonPressed, [&] { ++rightPresses; });
        QSignalSpy clicked(&l.tree, &CategoryTree::nodeClicked);
        QSignalSpy toggled(&l.tree, &CategoryTree::expandCollapseKey);

        QTreeWidgetItem *tools = l.tree.nodeByKey("TOOLS");
        const QPoint at = textPoint(l.tree, tools);
        // A right press must not emit nodeClicked; only the left press does, and it carries the
        // node as its first argument.
        QTest::mouseClick(l.tree.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(rightPresses, 1);
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(l.tree.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QTreeWidgetItem *>(), tools);

        // Releasing Shift+? toggles once; Ctrl+Shift+/ and a plain / must not, so the count stays
        // at 1.
        QTest::keyRelease(&l.tree, Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(toggled.size(), 1);
        QTest::keyRelease(&l.tree, Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyRelease(&l.tree, Qt::Key_Slash);
        QCOMPARE(toggled.size(), 1);
    }

    // A node added later takes its place among its siblings in the same order.
    void addedNodesSortLikeTheList()
    {
        CategoryTree tree;
        QTreeWidgetItem *root = tree.addRoot();
        for (const QString &name : QStringList{"Zebra", "Shelf 10", "apple", "Öl", "Shelf 2"})
            tree.addNode(root, name.toUpper(), name);
        QStringList shown;
        for (int i = 0; i < root->childCount(); ++i)
            shown << root->child(i)->text(0);
        QCOMPARE(shown, QStringList({"apple", "Öl", "Shelf 2", "Shelf 10", "Zebra"}));
        // saveScan of the root gives each child as a level-1 line, in the same order as the shown
        // children.
        QCOMPARE(tree.saveScan(root), QStringList({"1apple", "1Öl", "1Shelf 2", "1Shelf 10", "1Zebra"}));
    }

    // Only a press on the node itself opens it: its expand arrow unfolds it, the empty part of its
    // row does nothing.
    void pressesOnTheArrowAndBesideTheNode_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("unfolds");
        // Each row gives where to press, whether nodeClicked must fire and whether Tools must
        // unfold.
        QTest::newRow("arrow") << "arrow" << false << true;
        QTest::newRow("text") << "text" << true << false;
        QTest::newRow("left edge of the node") << "edge" << true << false;
        QTest::newRow("right of the text") << "beyond" << false << false;
    }
    void pressesOnTheArrowAndBesideTheNode()
    {
        QFETCH(QString, where);
        QFETCH(bool, opens);
        QFETCH(bool, unfolds);
        Loaded l(crlf({"1Garden", "1Tools", "2Hand"}));
        l.tree.resize(400, 200);
        l.tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.tree));
        QTreeWidgetItem *garden = l.tree.nodeByKey("GARDEN");
        QTreeWidgetItem *tools = l.tree.nodeByKey("TOOLS");
        // Garden is made current first, so a press that does not open Tools must leave Garden
        // current, as the last compare checks.
        l.tree.setCurrentItem(garden);
        QSignalSpy clicked(&l.tree, &CategoryTree::nodeClicked);

        const QRect cell = l.tree.visualItemRect(tools);
        QPoint at;
        // The arrow sits half an indentation left of the cell. The edge point is 3 px inside the
        // cell, and the beyond point is 5 px from its right end, past the short text in a tree 400
        // px wide.
        if (where == "arrow")
            at = QPoint(cell.left() - l.tree.indentation() / 2, cell.center().y());
        else if (where == "text")
            at = textPoint(l.tree, tools);
        else if (where == "edge")
            at = QPoint(cell.left() + 3, cell.center().y());
        else
            at = QPoint(cell.right() - 5, cell.center().y());
        QTest::mouseClick(l.tree.viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(clicked.size(), opens ? 1 : 0);
        QCOMPARE(tools->isExpanded(), unfolds);
        QCOMPARE(l.tree.currentItem(), opens ? tools : garden);
    }
};

// The tree is a widget, so the run needs a full QApplication.
QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
