#include "common/KvlError.h"
#include "tree/CategoryTree.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

namespace {

QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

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
        for (QTreeWidgetItemIterator it(const_cast<CategoryTree *>(&tree)); *it; ++it)
            out << CategoryTree::keyOf(*it);
        return out;
    }
};

} // namespace

class TestCategoryTree : public QObject
{
    Q_OBJECT

private slots:
    // Reading a list file and writing the tree back: keys in tree order, the lines written, the failures.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("rewritten");
        QTest::addColumn<int>("failures");

        QTest::newRow("empty file") << QByteArray() << QStringList{"main"} << QByteArray() << 0;
        QTest::newRow("sorted on reading")
            << crlf({"1Tools", "2Hand", "3Pliers", "1Garden"})
            << QStringList{"main", "GARDEN", "TOOLS", "TOOLSHAND", "TOOLSHANDPLIERS"}
            << crlf({"1Garden", "1Tools", "2Hand", "3Pliers"}) << 0;
        QTest::newRow("LF only, names kept as typed")
            << QByteArray("1Hardware\n2Locks\n3Pad locks\n3Chains\n")
            << QStringList{"main", "HARDWARE", "HARDWARELOCKS", "HARDWARELOCKSCHAINS", "HARDWARELOCKSPAD LOCKS"}
            << crlf({"1Hardware", "2Locks", "3Chains", "3Pad locks"}) << 0;
        QTest::newRow("non-ASCII names")
            << crlf({"1Küche", "2Töpfe"}) << QStringList{"main", "KÜCHE", "KÜCHETÖPFE"}
            << crlf({"1Küche", "2Töpfe"}) << 0;
        QTest::newRow("any other digit is a third level")
            << crlf({"1A", "2B", "7C"}) << QStringList{"main", "A", "AB", "ABC"} << crlf({"1A", "2B", "3C"}) << 0;
        QTest::newRow("level 3 after level 1 goes under the last sub category")
            << crlf({"1A", "2B", "1C", "3D"}) << QStringList{"main", "A", "AB", "ABD", "C"}
            << crlf({"1A", "2B", "3D", "1C"}) << 0;
        QTest::newRow("colliding key kept with its sub-tree, at the end")
            << crlf({"1AB", "2C", "1ABC", "2X", "3Y", "1Z"})
            << QStringList{"main", "AB", "ABC", "Z"}
            << crlf({"1AB", "2C", "1Z", "1ABC", "2X", "3Y"}) << 1;
        QTest::newRow("sub category without a main category kept at the start")
            << crlf({"2Orphan", "3Child", "1Tools"}) << QStringList{"main", "TOOLS"}
            << crlf({"2Orphan", "3Child", "1Tools"}) << 1;
        QTest::newRow("third level without a sub category")
            << crlf({"1Tools", "3Pliers", "2Hand"}) << QStringList{"main", "TOOLS", "TOOLSHAND"}
            << crlf({"3Pliers", "1Tools", "2Hand"}) << 1;
        QTest::newRow("names that would leave the data folder are kept, not placed")
            << crlf({"1..", "2Escape", "1Tools", "2a/b", "2\tTab", "1", "1Garden"})
            << QStringList{"main", "GARDEN", "TOOLS"}
            << crlf({"1Garden", "1Tools", "2a/b", "2\tTab", "1..", "2Escape", "1"}) << 4;
        QTest::newRow("colliding sub category stays under its main category")
            << crlf({"1A", "2B", "2b", "3Kept", "1Z"}) << QStringList{"main", "A", "AB", "Z"}
            << crlf({"1A", "2B", "2b", "3Kept", "1Z"}) << 1;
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
        QCOMPARE(CategoryTree::fullPath(pliers), QString("All Categories\\Tools\\Hand\\Pliers"));
        QCOMPARE(CategoryTree::getLevelByPath(CategoryTree::fullPath(pliers)), qint16(3));
        QCOMPARE(CategoryTree::getLevelByPath("All Categories"), qint16(0));
        QCOMPARE(pliers->foreground(0).color(), QColor(0, 0, 255));
        QCOMPARE(pliers->parent()->foreground(0).color(), QColor(0, 192, 0));
        QCOMPARE(pliers->parent()->parent()->foreground(0).color(), QColor(255, 0, 0));
        l.tree.setCurrentItem(pliers->parent());
        QCOMPARE(l.tree.getLevel(), qint16(2));
        QVERIFY(!pliers->isExpanded() && !pliers->parent()->parent()->isExpanded());
    }

    void duplicateKeyRefused()
    {
        CategoryTree tree;
        QTreeWidgetItem *root = tree.addRoot();
        tree.addNode(root, "TOOLS", "Tools");
        try {
            tree.addNode(root, "TOOLS", "TOOLS");
            QFAIL("a second node with the same key was added");
        } catch (const KvlError &e) {
            QCOMPARE(e.number(), int(KvlError::KeyNotUnique));
        }
        QCOMPARE(root->childCount(), 1);
    }

    void failedRewriteKeepsPreviousFile()
    {
        Loaded l(crlf({"1Tools"}));
        CategoryListWriter writer;
        writer.openFile(l.file());
        writer.appendFile("1Other");
        // The writer is dropped without closeFile, as when a write fails half-way.
        { CategoryListWriter dropped; dropped.openFile(l.file()); dropped.appendFile("1Half"); }
        QFile f(l.file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), crlf({"1Tools"}));
        f.close();
        writer.closeFile();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), crlf({"1Other"}));
        // The list file is private to the user.
        QCOMPARE(QFileInfo(l.file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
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
        const QPoint at = l.tree.visualItemRect(tools).center();
        QTest::mouseClick(l.tree.viewport(), Qt::RightButton, {}, at);
        QCOMPARE(rightPresses, 1);
        QCOMPARE(clicked.size(), 0);
        QTest::mouseClick(l.tree.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QTreeWidgetItem *>(), tools);

        QTest::keyRelease(&l.tree, Qt::Key_Question, Qt::ShiftModifier);
        QCOMPARE(toggled.size(), 1);
        QTest::keyRelease(&l.tree, Qt::Key_Slash, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyRelease(&l.tree, Qt::Key_Slash);
        QCOMPARE(toggled.size(), 1);
    }
};

QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
