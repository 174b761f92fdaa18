/*
 * Tests the category commands that add main, sub and third-level categories. Each Shop builds a
 * category tree from list-file lines, makes the folders, databases and tables for those nodes, and
 * wires CategoryCommands to a stub record view, an entry-form counter and a modal-dialog script
 * queue. A test queues Scripts for the dialogs it expects, runs mainCategory() or subCategory(),
 * and then compares the tree keys, the list file bytes, the files on disk, the messages and errors
 * shown, and the nodes opened. Each queued script is used by a dialog the command shows, in order;
 * cancelAddsNothing checks that the queue ends empty.
 */
#include "app/MainFrm.h"
#include "store/AddCat.h"
#include "store/CategoryCommands.h"
#include "store/CategoryEdits.h"
#include "store/DBCreate.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/ParamsFrm.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include "EntryFormCounter.h"
#include "ModalDialogs.h"
#include "TestApp.h"
#include "Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QToolButton>

using namespace kvl;
using kvl::test::child;
using kvl::test::TestApp;

namespace {

using Script = std::function<void(QDialog &)>;

// Types a category name and presses OK; a dialog that stays open is then cancelled.
Script name(const QString &text)
{
    // The cast to a reference throws std::bad_cast when the dialog shown is not an AddCat, so a
    // script queued for the wrong dialog fails the test instead of typing into the wrong widgets.
    return [text](QDialog &d) {
        auto &dialog = dynamic_cast<AddCat &>(d);
        child<QLineEdit>(dialog, "TxtCat")->setText(text);
        child<QPushButton>(dialog, "CmdOK")->click();
        // A rejected name leaves the dialog open after OK, as addCategory shows. Cancel then
        // closes it, so the test does not stay inside the dialog.
        if (dialog.isVisible())
            child<QPushButton>(dialog, "CmdCancel")->click();
    };
}

// Closes Add Category without typing anything, so no name is checked.
Script cancelAddCat()
{
    return [](QDialog &d) { child<QPushButton>(dynamic_cast<AddCat &>(d), "CmdCancel")->click(); };
}

// Lists the fields in the field list and presses OK, or Cancel.
Script fields(const QStringList &names, bool ok = true)
{
    // Each name goes in through Text1 and CmdAdd, so it passes the same checks as a typed entry.
    // With an empty list, fields({}) just accepts the default fields.
    return [names, ok](QDialog &d) {
        auto &frm = dynamic_cast<ParamsFrm &>(d);
        for (const QString &n : names) {
            child<QLineEdit>(frm, "Text1")->setText(n);
            child<QPushButton>(frm, "CmdAdd")->click();
        }
        (ok ? child<QPushButton>(frm, "CmdOK") : child<QPushButton>(frm, "CmdCancel"))->click();
    };
}

// Every line is followed by "\r\n", the last one included. For example, {"1Tools", "2Hand"} gives
// "1Tools\r\n2Hand\r\n", the form in which the tests expect the list file to be rewritten.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

// A record view that keeps the nodes handed to it, or fails to open them.
struct OpeningView : CategoryView
{
    QList<QTreeWidgetItem *> opened; // nodes handed to the record view
    // When set, openMainData throws, so the field list meets a category that cannot be opened.
    bool openFails = false;
    // Releasing the database and following a rename have no effect in this view.
    void releaseDatabase() override {}
    void followRename(int, const QString &, const QString &) override {}
    void openMainData(QTreeWidgetItem *node) override
    {
        if (openFails)
            throw KvlError(KvlError::Unexpected, "The category cannot be opened.");
        opened << node;
    }
};

// A shop: an application folder with a category list, the tree read from it, the stores of
// its categories on disk, and the category commands with their dialogs driven by scripts.
struct Shop
{
    TestApp app;
    QWidget window;
    // The tree is parented to window, so Qt deletes it together with the window; window must
    // therefore be declared before it.
    CategoryTree *tree = new CategoryTree(&window);
    DBCreate dbc;
    OpeningView view;
    // These references alias members of view and modal, so tests can write shop.opened or
    // shop.scripts directly.
    QList<QTreeWidgetItem *> &opened = view.opened;
    bool &openFails = view.openFails;
    test::EntryFormCounter entryForm;
    // Members are initialised in declaration order, and commands refers to tree, view, entryForm,
    // dbc and window. They must all stay declared above it.
    CategoryCommands commands{app.context(), *tree, view, entryForm, dbc, &window};
    test::ModalScript modal;
    QList<Script> &scripts = modal.steps;
    QStringList &shown = modal.shown; // "objectName:caption" of every dialog shown
    int &entryFormClosed = entryForm.closed;
    QList<QTreeWidgetItem *> added; // categoryAdded, in order

    // Lines of the category list file, level digit first; their folders, databases and tables are made.
    explicit Shop(const QStringList &lines = {}, const QByteArray &fileOverride = {})
    {
        // The root exists before the list is read, so level-1 lines hang beneath it.
        tree->addRoot();
        if (!lines.isEmpty() || !fileOverride.isEmpty()) {
            // A fileOverride is written byte for byte, which lets tests use LF line ends and
            // detect a rewrite, since a rewrite uses CRLF as crlf() does. Otherwise the lines are
            // written with CRLF.
            app.writeFile("Config.dll", fileOverride.isEmpty() ? crlf(lines) : fileOverride);
            // An empty callback is passed for read failures; addCategory passes one that collects
            // them.
            tree->openCategories(app.path("Config.dll"), {});
        }
        // QTreeWidgetItemIterator visits parents before children, so a level-2 database exists
        // before a level-3 table is added to it. makeStore does nothing for levels other than 1 to
        // 3.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            makeStore(*it);
        // Only nodes announced by the commands are recorded, so addCategory can check that
        // categoryAdded fired exactly once, for the new node.
        QObject::connect(&commands, &CategoryCommands::categoryAdded, [this](QTreeWidgetItem *n) { added << n; });
    }

    // Gives the on-disk counterpart of a node. For example, Hand under Tools lies at All
    // Categories/Tools/Hand, and callers add ".mdb" for a database.
    QString disk(const QTreeWidgetItem *node) const { return app.paths().fromTreePath(CategoryTree::fullPath(node)); }
    void makeStore(const QTreeWidgetItem *node)
    {
        // The level comes from the node's full tree path: 1 for a main category, 2 and 3 below it.
        const int level = CategoryTree::getLevelByPath(CategoryTree::fullPath(node));
        // A main category is a folder, a sub category is a database file in that folder, and a
        // third-level category is a table in its parent's database.
        if (level == 1)
            QDir().mkpath(disk(node));
        if (level == 2) {
            dbc.StartCreating(disk(node) + ".mdb");
            dbc.endCreating();
        }
        if (level == 3) {
            // The table goes into the parent's database file, which the parent-first iteration has
            // already made.
            dbc.startEditing(disk(node->parent()) + ".mdb");
            dbc.createNewTable(node->text(0));
            // Each table gets one Particulars field, so its store exists before any command runs.
            dbc.appendField("Particulars");
            dbc.update();
        }
    }
    QTreeWidgetItem *select(const QString &key)
    {
        // Setting the current item is what makes the node the target of the next command.
        QTreeWidgetItem *node = tree->nodeByKey(key);
        tree->setCurrentItem(node);
        return node;
    }
    QStringList keys() const
    {
        QStringList out;
        // Keys come in tree order, so comparing two snapshots also catches a reordering.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            out << CategoryTree::keyOf(*it);
        return out;
    }
    // The raw bytes are returned, so a change of line ends from LF to CRLF counts as a difference.
    QByteArray listFile() const { return app.readFile("Config.dll"); }
    // Every file and folder below the data folder.
    QStringList onDisk() const
    {
        QStringList out;
        const QDir data(app.paths().dataFolder());
        // Hidden entries are included, and so is every level below the data folder.
        QDirIterator it(data.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << data.relativeFilePath(it.next());
        // Sorting makes the list independent of the order in which the file system returns
        // entries.
        out.sort();
        return out;
    }
    QStringList titles()
    {
        QStringList out;
        for (const Message &m : app.services().messages)
            out << m.title;
        return out;
    }
    QStringList errors()
    {
        QStringList out;
        // reportText() of every error reported through the services, in the order reported.
        for (const KvlError &e : app.services().errors)
            out << e.reportText();
        return out;
    }
};

// Main categories A and AB, with C under AB, and Tools with Hand and Pliers below it. Keys join
// the uppercased names along the path, so C under AB has the key ABC; the collision rows rely on
// this.
const QStringList sampleShop{"1A", "1AB", "2C", "1Tools", "2Hand", "3Pliers"};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows of the slot of the same
// name.
class TestCategoryCommands : public QObject
{
    Q_OBJECT

private slots:
    // What OK of the Add Category dialog does with a name: the messages shown, in order, and the
    // node added (its key), or none with the dialog still open.
    void addCategory_data()
    {
        QTest::addColumn<bool>("mainCat");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages"); // "title|text"
        QTest::addColumn<QString>("addedKey");

        // Shown after the specific message for a bad character or an empty entry.
        const QString invalid = "Invalid name|Please provide a valid name.";
        // Shown for a name already present under the same parent, in any letter case.
        const QString sibling = "Category Exists|This category already exists.Please choose a different name.";
        // Shown when the new key equals that of a node elsewhere in the tree.
        const QString collides = "Category Exists|This category already exists.";

        QTest::newRow("main") << true << "main"
                              << "Garden" << QStringList{} << "GARDEN";
        // With no node selected, Main Category still adds below the root.
        QTest::newRow("main with nothing selected") << true << ""
                                                    << "Garden" << QStringList{} << "GARDEN";
        QTest::newRow("hyphen and space") << true << "main"
                                          << "Hand-Tools 2" << QStringList{} << "HAND-TOOLS 2";
        // The key uppercases beyond ASCII: Küche becomes KÜCHE.
        QTest::newRow("non-ASCII") << true << "main"
                                   << "Küche" << QStringList{} << "KÜCHE";
        // A sub category's key is its parent's key followed by the uppercased name: TOOLS + POWER
        // gives TOOLSPOWER.
        QTest::newRow("sub") << false << "TOOLS"
                             << "Power" << QStringList{} << "TOOLSPOWER";
        QTest::newRow("third level") << false << "TOOLSHAND"
                                     << "Pad locks" << QStringList{} << "TOOLSHANDPAD LOCKS";
        // A refused character gives two messages: one naming the character, then the invalid-name
        // message.
        QTest::newRow("slash") << true << "main"
                               << "a/b" << QStringList{"Invalid Character Found|/ not allowed.", invalid} << "";
        QTest::newRow("square bracket") << false << "TOOLS"
                                        << "a[b]" << QStringList{"Invalid Character Found|] not allowed.", invalid}
                                        << "";
        QTest::newRow("double quote") << true << "main"
                                      << "say \"hi\"" << QStringList{"Invalid Character Found|\" not allowed.", invalid}
                                      << "";
        // An empty or blank-only name gives Invalid Entry, then the invalid-name message.
        QTest::newRow("empty") << true << "main"
                               << "" << QStringList{"Invalid Entry|Please provide a valid entry.", invalid} << "";
        QTest::newRow("blanks only") << true << "main"
                                     << "   " << QStringList{"Invalid Entry|Please provide a valid entry.", invalid}
                                     << "";
        QTest::newRow("sub, blanks only")
            << false << "TOOLS"
            << " " << QStringList{"Invalid Entry|Please provide a valid entry.", invalid} << "";
        // Blanks are not trimmed: "  Garden " is accepted and keyed "  GARDEN ", and " Power  "
        // under TOOLS becomes "TOOLS POWER  ".
        QTest::newRow("leading and trailing blanks") << true << "main"
                                                     << "  Garden " << QStringList{} << "  GARDEN ";
        QTest::newRow("sub, leading and trailing blanks") << false << "TOOLS"
                                                          << " Power  " << QStringList{} << "TOOLS POWER  ";
        QTest::newRow("main, other case") << true << "main"
                                          << "tOOLS" << QStringList{sibling} << "";
        QTest::newRow("sub, other case") << false << "TOOLS"
                                         << "HAND" << QStringList{sibling} << "";
        QTest::newRow("third level, other case") << false << "TOOLSHAND"
                                                 << "pliers" << QStringList{sibling} << "";
        // The same name under a different parent is accepted: Hand under AB gets ABHAND.
        QTest::newRow("same name elsewhere") << false << "AB"
                                             << "Hand" << QStringList{} << "ABHAND";
        // AB with its sub category C has the key ABC; so would a main category ABC, or a sub
        // category BC of A.
        QTest::newRow("main key taken") << true << "main"
                                        << "abc" << QStringList{collides} << "";
        // A + "Bc" gives ABC, the key already held by C under AB.
        QTest::newRow("child key taken") << false << "A"
                                         << "Bc" << QStringList{collides} << "";
    }
    void addCategory()
    {
        QFETCH(bool, mainCat);
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, addedKey);

        Shop shop(sampleShop);
        if (!selected.isEmpty())
            shop.select(selected);
        // These snapshots are compared after a rejected name to prove that nothing changed.
        const QStringList keysBefore = shop.keys();
        const QStringList diskBefore = shop.onDisk();
        const QByteArray fileBefore = shop.listFile();

        bool stayedOpen = false;
        // This inline script records whether OK left the dialog open, which decides which branch
        // of the checks applies.
        shop.scripts << [&](QDialog &d) {
            auto &dialog = dynamic_cast<AddCat &>(d);
            child<QLineEdit>(dialog, "TxtCat")->setText(typed);
            child<QPushButton>(dialog, "CmdOK")->click();
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                child<QPushButton>(dialog, "CmdCancel")->click();
        };
        if (selected == "TOOLSHAND")
            shop.scripts << fields({}); // a third-level category goes on to its field list
        // Calls one of the two commands; the queued scripts answer the dialogs it shows.
        mainCat ? shop.commands.mainCategory() : shop.commands.subCategory();

        QStringList shown;
        for (const Message &m : shop.app.services().messages)
            shown << m.title + "|" + m.text;
        QCOMPARE(shown, messages);
        QVERIFY(shop.app.services().errors.isEmpty());

        if (addedKey.isEmpty()) {
            QVERIFY(stayedOpen);
            QVERIFY(shop.added.isEmpty());
            QCOMPARE(shop.keys(), keysBefore);
            QCOMPARE(shop.onDisk(), diskBefore);
            // Only Main Category is checked byte for byte, because Sub Category rewrites the list
            // file even when nothing is added.
            if (mainCat)
                QCOMPARE(shop.listFile(), fileBefore);
            return;
        }
        QVERIFY(!stayedOpen);
        QTreeWidgetItem *node = shop.tree->nodeByKey(addedKey);
        QVERIFY(node);
        QCOMPARE(node->text(0), typed);
        // A main category always hangs under the root, and a sub category under the node that was
        // selected.
        QCOMPARE(node->parent(), mainCat ? shop.tree->root() : shop.tree->nodeByKey(selected));
        // The new node becomes current, which lets a later subCategory() call add below it.
        QCOMPARE(shop.tree->currentItem(), node);
        QCOMPARE(shop.commands.newNode(), node);
        QCOMPARE(shop.keys().size(), keysBefore.size() + 1);
        QCOMPARE(shop.added, QList<QTreeWidgetItem *>{node}); // the menus follow it
        // The list file holds the tree, the new category included.
        const int level = CategoryTree::getLevelByPath(CategoryTree::fullPath(node));
        // The new line is the level digit followed by the name as typed, CRLF-terminated, either
        // after another line or at the start of the file.
        QVERIFY(shop.listFile().contains("\r\n" + QByteArray::number(level) + typed.toUtf8() + "\r\n") ||
                shop.listFile().startsWith(QByteArray::number(level) + typed.toUtf8() + "\r\n"));
        // The whole file is the tree's saveScan in CRLF form, so the rewrite covers every node,
        // not just the new one.
        QCOMPARE(shop.listFile(), crlf(shop.tree->saveScan(shop.tree->root())));

        // What was accepted reads back from the list file at the next start as it was typed.
        CategoryTree again;
        again.addRoot();
        QStringList failures;
        // Read failures are collected so that any of them can be shown in the failure message.
        again.openCategories(shop.app.path("Config.dll"), [&](const KvlError &e) { failures << e.description(); });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(again.nodeByKey(addedKey));
        // Names with outer blanks or non-ASCII letters read back exactly as typed.
        QCOMPARE(again.nodeByKey(addedKey)->text(0), typed);
    }

    // The store a new category gets on disk, checked from outside: a folder, a valid database
    // file without a table, or a table whose columns are the default fields around the user's own.
    void newStoresOnDisk()
    {
        Shop shop;
        shop.select("main");
        shop.scripts << name("Tools");
        shop.commands.mainCategory();
        QVERIFY(QFileInfo(shop.app.path("All Categories/Tools")).isDir());
        // The mask 0x0077 covers Qt's group and other permission bits, so the folder is open to
        // its owner alone.
        QCOMPARE(QFileInfo(shop.app.path("All Categories/Tools")).permissions() & 0x0077, 0);

        // The new Tools node is still current, so Sub Category adds Hand below it without another
        // select.
        shop.scripts << name("Hand");
        shop.commands.subCategory();
        const QString db = shop.app.path("All Categories/Tools/Hand.mdb");
        QVERIFY(QFileInfo(db).isFile());
        QVERIFY(Database(db).tables().isEmpty());
        // The schema editor is left closed after a database is made.
        QVERIFY(!shop.dbc.isOpen());

        // Hand is now current, so Pliers is a third-level category and the field list follows.
        // fields({}) accepts only the defaults.
        shop.scripts << name("Pliers") << fields({});
        shop.commands.subCategory();
        // Hand is selected again because Pliers is now current, and a sub category of Pliers would
        // be a fourth level.
        shop.select("TOOLSHAND");
        // User field names get their first letter raised: "shelf no" becomes "Shelf no" and
        // "colour" becomes "Colour".
        shop.scripts << name("Spanners") << fields({"colour", "Größe", "shelf no"});
        shop.commands.subCategory();

        QVERIFY(shop.errors().isEmpty());
        // The Pictures folder sits in the main category folder, next to the database file.
        QVERIFY(QFileInfo(shop.app.path("All Categories/Tools/Pictures")).isDir());
        Database check(db);
        QCOMPARE(check.tables(), (QStringList{"Pliers", "Spanners"}));
        QCOMPARE(check.columns("Pliers"),
                 (QStringList{"Particulars", "Date", "Brand", "Bin", "Quantity Measurement", "Qty Details",
                              "Price List", "Quantity", "Price", "Total", "Picture"}));
        // User fields come after the first three defaults and before Bin, in the order they were
        // added.
        QCOMPARE(check.columns("Spanners"), (QStringList{"Particulars", "Date", "Brand", "Colour", "Größe", "Shelf no",
                                                         "Bin", "Quantity Measurement", "Qty Details", "Price List",
                                                         "Quantity", "Price", "Total", "Picture"}));
        // Each new third-level category is handed to the record view once its table exists.
        QCOMPARE(shop.opened, (QList<QTreeWidgetItem *>{shop.tree->nodeByKey("TOOLSHANDPLIERS"),
                                                        shop.tree->nodeByKey("TOOLSHANDSPANNERS")}));
        QVERIFY(!shop.dbc.isOpen());
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Hand", "3Pliers", "3Spanners"}));
        // Entries are "objectName:caption". Each third-level add shows AddCat followed by
        // ParamsFrm.
        QCOMPARE(shop.shown,
                 (QStringList{"AddCat:Add Main Category", "AddCat:Add Sub Category", "AddCat:Add Sub Category",
                              "ParamsFrm:Details", "AddCat:Add Sub Category", "ParamsFrm:Details"}));

        // After a restart the tree is the same.
        CategoryTree again;
        again.addRoot();
        again.openCategories(shop.app.path("Config.dll"), {});
        QCOMPARE(again.saveScan(again.root()), shop.tree->saveScan(shop.tree->root()));
    }

    // Below a third-level category nothing may be added: a message and no dialog, no rewrite.
    void subCategoryOnThirdLevel()
    {
        // The list file has LF line ends, so any rewrite would show up as CRLF bytes.
        Shop shop({}, "1Tools\n2Hand\n3Pliers\n"); // LF line ends: a rewrite would change them
        shop.select("TOOLSHANDPLIERS");
        shop.commands.subCategory();
        // No dialog is shown at all; the refusal happens before Add Sub Category opens.
        QCOMPARE(shop.shown, QStringList{});
        QCOMPARE(shop.titles(), QStringList{"Invalid Structure"});
        QCOMPARE(shop.app.services().lastMessage().text, "More than 3 levels are not allowed.");
        QCOMPARE(shop.app.services().lastMessage().icon, MsgIcon::Exclamation);
        // Byte equality with the LF original proves the list was not rewritten.
        QCOMPARE(shop.listFile(), QByteArray("1Tools\n2Hand\n3Pliers\n"));
        // The helper tells a third-level tree path (root, main, sub, third) from a second-level
        // one.
        QVERIFY(isThirdLevelPath("All Categories\\Tools\\Hand\\Pliers"));
        QVERIFY(!isThirdLevelPath("All Categories\\Tools\\Hand"));
    }

    // Cancel adds nothing. After Sub Category the list file is rewritten all the same; after a
    // cancelled field list the tree, the list file and the database are as they were, and the
    // database is released. An open entry form is closed first either way.
    void cancelAddsNothing_data()
    {
        QTest::addColumn<bool>("mainCat");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("fieldList");
        QTest::addColumn<QByteArray>("fileAfter");

        // Main Category leaves the LF file untouched, while Sub Category rewrites it in CRLF even
        // when cancelled.
        const QByteArray lf("1Tools\n2Hand\n");
        QTest::newRow("main") << true << "main" << false << lf;
        QTest::newRow("sub") << false << "TOOLS" << false << crlf({"1Tools", "2Hand"});
        // Here the name is accepted, and the field list is then cancelled with one field already
        // added.
        QTest::newRow("field list") << false << "TOOLSHAND" << true << crlf({"1Tools", "2Hand"});
    }
    void cancelAddsNothing()
    {
        QFETCH(bool, mainCat);
        QFETCH(QString, selected);
        QFETCH(bool, fieldList);
        QFETCH(QByteArray, fileAfter);

        // The LF list file lets each row see whether a rewrite happened.
        Shop shop({}, "1Tools\n2Hand\n");
        QTreeWidgetItem *before = shop.select(selected);
        const QStringList keys = shop.keys();
        const QStringList disk = shop.onDisk();
        if (fieldList)
            shop.scripts << name("Pliers") << fields({"Colour"}, false);
        else
            shop.scripts << cancelAddCat();
        mainCat ? shop.commands.mainCategory() : shop.commands.subCategory();

        // The entry form is closed exactly once, whichever dialog is cancelled.
        QCOMPARE(shop.entryFormClosed, 1);
        // All queued scripts were used, so every expected dialog did appear.
        QVERIFY(shop.scripts.isEmpty());
        QCOMPARE(shop.keys(), keys);
        QCOMPARE(shop.onDisk(), disk);
        QCOMPARE(shop.listFile(), fileAfter);
        QCOMPARE(shop.tree->currentItem(), before);
        // After a cancel, newNode() points back at the root rather than at any new node.
        QCOMPARE(shop.commands.newNode(), shop.tree->root());
        QVERIFY(shop.opened.isEmpty());
        QVERIFY(!shop.dbc.isOpen());
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.errors().isEmpty());
        // The cancelled field list leaves no Pliers table in Hand.mdb.
        QVERIFY(Database(shop.app.path("All Categories/Tools/Hand.mdb")).tables().isEmpty());
    }

    // The field list's Add and Remove: what the list holds and which messages came.
    void fieldList_data()
    {
        QTest::addColumn<QStringList>("steps"); // a name to add, or "-N" to remove entry N (-0: none selected)
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("titles");

        // Only the first letter is raised, ß included in Größe's lower-case remainder.
        QTest::newRow("capitalised in order")
            << QStringList{"colour", "Size", "größe"} << QStringList{"Colour", "Size", "Größe"} << QStringList{};
        QTest::newRow("twice") << QStringList{"colour", "colour"} << QStringList{"Colour"}
                               << QStringList{"Field available"};
        QTest::newRow("other case") << QStringList{"Colour", "COLOUR"} << QStringList{"Colour"}
                                    << QStringList{"Field available"};
        // Default field names are refused in any letter case, each with Field available.
        QTest::newRow("default field") << QStringList{"price", "Picture", "QTY DETAILS", "bin"} << QStringList{}
                                       << QStringList(4, "Field available");
        // Hyphens, dots and double quotes are refused with a named character; an empty box gives
        // Invalid Entry.
        QTest::newRow("refused characters") << QStringList{"a-b", "a.b", "", "x\"y"} << QStringList{}
                                            << QStringList{"Invalid Character Found", "Invalid Character Found",
                                                           "Invalid Entry", "Invalid Character Found"};
        // "-1" selects row 1 (zero-based, so Two) and removes it. "-0" presses Remove with nothing
        // selected and gets Invalid Selection.
        QTest::newRow("remove") << QStringList{"One", "Two", "Three", "-1", "-0"} << QStringList{"One", "Three"}
                                << QStringList{"Invalid Selection"};
    }
    void fieldList()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, list);
        QFETCH(QStringList, titles);

        Shop shop({"1Tools", "2Hand"});
        // The node is added straight to the tree, skipping Add Category, so the field list can be
        // tried on its own.
        QTreeWidgetItem *node = shop.tree->addNode(shop.select("TOOLSHAND"), "TOOLSHANDPLIERS", "Pliers");
        ParamsFrm frm(shop.commands, node, shop.app.path("All Categories/Tools"), &shop.window);
        for (const QString &step : steps) {
            if (step.startsWith('-')) {
                // The row number is the text after the minus sign; 0 selects nothing.
                const int row = step.mid(1).toInt();
                if (row > 0)
                    child<QListWidget>(frm, "List1")->item(row)->setSelected(true);
                child<QPushButton>(frm, "CmdRemove")->click();
                continue;
            }
            const qsizetype shown = shop.app.services().messages.size();
            child<QLineEdit>(frm, "Text1")->setText(step);
            child<QPushButton>(frm, "CmdAdd")->click();
            // After a silent Add, or a refusal as a duplicate, the name box still holds what was
            // typed.
            if (shop.app.services().messages.size() == shown || shop.titles().last() == "Field available")
                QCOMPARE(child<QLineEdit>(frm, "Text1")->text(), step); // the box keeps its text
        }
        QCOMPARE(frm.userFields(), list);
        QCOMPARE(shop.titles(), titles);
        if (titles.contains("Field available"))
            QCOMPARE(shop.app.services().lastMessage().text, "This field name is already there.");
        if (titles.contains("Invalid Selection"))
            QCOMPARE(shop.app.services().lastMessage().text, "No field name selected.");
    }

    // Names with quotes, square brackets, blanks and letters beyond ASCII reach the database
    // exactly as they stand.
    void namesReachTheDatabaseUnchanged()
    {
        // The table name mixes an apostrophe, double quotes, square brackets, blanks and ü.
        const QString table = "O'Neil \"Big\" [Box] ü";
        Shop shop({"1Tools", "2Hand"});
        QTreeWidgetItem *node = shop.tree->addNode(shop.select("TOOLSHAND"), "TOOLSHANDX", table);
        const QString db = shop.app.path("All Categories/Tools/Hand.mdb");
        // The schema editor is put into editing on Hand.mdb before the form's OK writes the table,
        // since no command runs here.
        shop.dbc.startEditing(db);
        ParamsFrm frm(shop.commands, node, shop.app.path("All Categories/Tools"), &shop.window);
        // The script is applied straight to the form rather than through the modal queue. "shelf
        // no " keeps its double and trailing blanks.
        fields({"Größe", "shelf  no ", "Çolour"})(frm);
        QVERIFY(shop.errors().isEmpty());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(Database(db).tables(), QStringList{table});
        // The three user fields follow the first three default columns, hence mid(3, 3).
        QCOMPARE(Database(db).columns(table).mid(3, 3), (QStringList{"Größe", "Shelf  no ", "Çolour"}));
    }

    // A main or sub category whose folder or database file cannot be made keeps its node and its
    // line, and the failure is reported instead of passing for success.
    void storeFailureReported_data()
    {
        QTest::addColumn<bool>("mainCat");
        QTest::addColumn<QString>("blocker"); // a file put where the store should go
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");

        QTest::newRow("folder") << true << "All Categories/Garden"
                                << "Garden"
                                << "GARDEN";
        QTest::newRow("database file there already") << false << "All Categories/Tools/Power.mdb"
                                                     << "Power"
                                                     << "TOOLSPOWER";
    }
    void storeFailureReported()
    {
        QFETCH(bool, mainCat);
        QFETCH(QString, blocker);
        QFETCH(QString, typed);
        QFETCH(QString, key);

        Shop shop({"1Tools"});
        // A plain file sits where the folder or database should be made, so creating the store
        // fails.
        shop.app.writeFile(blocker, "not a category");
        shop.select(mainCat ? "main" : "TOOLS");
        shop.scripts << name(typed);
        mainCat ? shop.commands.mainCategory() : shop.commands.subCategory();

        // Exactly one error is reported; the failure is not silent and is not reported twice.
        QCOMPARE(shop.app.services().errors.size(), 1);
        QVERIFY(shop.tree->nodeByKey(key));
        // The node's line is still written, as the row description says.
        QVERIFY(shop.listFile().contains(typed.toUtf8() + "\r\n"));
        // The blocking file's content is untouched, so it was not overwritten.
        QCOMPARE(shop.app.readFile(blocker), QByteArray("not a category"));
        QVERIFY(!shop.dbc.isOpen());
    }

    // Sub Category rewrites the list file whatever happened in its dialog: cancelled, or a store
    // that could not be made.
    void subCategoryRewritesTheListWhateverHappened()
    {
        Shop shop({}, "1Tools\n2Hand\n");
        shop.select("TOOLS");
        shop.scripts << cancelAddCat();
        shop.commands.subCategory();
        QVERIFY(shop.errors().isEmpty());
        // The LF file came back in CRLF even though the dialog was cancelled.
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Hand"}));

        // The LF list is restored so that the second rewrite can be seen as well.
        shop.app.writeFile("Config.dll", "1Tools\n2Hand\n");
        shop.app.writeFile("All Categories/Tools/Saw.mdb", "not a database");
        // A read-only file that is not a database takes the place of Saw.mdb, so the store cannot
        // be made.
        QFile(shop.app.path("All Categories/Tools/Saw.mdb")).setPermissions(QFile::ReadOwner);
        shop.select("TOOLS");
        shop.scripts << name("Saw");
        shop.commands.subCategory();
        QCOMPARE(shop.app.services().errors.size(), 1);
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Hand", "2Saw"}));
    }

    // The field list stays open when the new category cannot be opened; OK again finishes.
    void fieldListStaysOpenWhenTheCategoryCannotOpen()
    {
        Shop shop({"1Tools", "2Hand"});
        shop.select("TOOLSHAND");
        shop.openFails = true;
        QStringList stages;
        shop.scripts << name("Pliers") << [&](QDialog &d) {
            auto &frm = dynamic_cast<ParamsFrm &>(d);
            child<QPushButton>(frm, "CmdOK")->click();
            // Each stage is "visible errors", with visible written as 1 or 0.
            stages << QString("%1 %2").arg(frm.isVisible()).arg(shop.errors().size());
            shop.openFails = false;
            child<QPushButton>(frm, "CmdOK")->click();
            stages << QString("%1 %2").arg(frm.isVisible()).arg(shop.errors().size());
        };
        shop.commands.subCategory();
        // The first OK fails to open the category, so the form stays open with one error; the
        // second OK succeeds and closes it.
        QCOMPARE(stages, (QStringList{"1 1", "0 1"}));
        QCOMPARE(shop.opened, (QList<QTreeWidgetItem *>{shop.tree->nodeByKey("TOOLSHANDPLIERS")}));
        // Two OKs still leave a single Pliers table.
        QCOMPARE(Database(shop.app.path("All Categories/Tools/Hand.mdb")).tables(), QStringList{"Pliers"});
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Hand", "3Pliers"}));
    }

    // A failing OK of the field list is reported, leaves no table, keeps the screen open and
    // can be tried again; a table made before a later step failed goes again with Cancel.
    void fieldListFailures()
    {
        Shop shop({"1Tools", "2Hand"});
        shop.select("TOOLSHAND");
        const QString db = shop.app.path("All Categories/Tools/Hand.mdb");
        // A file at the Pictures path means the pictures folder cannot be made.
        shop.app.writeFile("All Categories/Tools/Pictures", "in the way");

        QStringList stages;
        shop.scripts << name("Pliers") << [&](QDialog &d) {
            auto &frm = dynamic_cast<ParamsFrm &>(d);
            child<QLineEdit>(frm, "Text1")->setText("colour");
            child<QPushButton>(frm, "CmdAdd")->click();
            child<QPushButton>(frm, "CmdOK")->click(); // the pictures folder cannot be made
            // Each stage is "visible tables errors".
            stages
                << QString("%1 %2 %3").arg(frm.isVisible()).arg(Database(db).tables().size()).arg(shop.errors().size());
            QFile::remove(shop.app.path("All Categories/Tools/Pictures"));
            QFile::remove(shop.app.path("Config.dll"));
            // A folder at the list file's path makes writing the list fail.
            QDir().mkpath(shop.app.path("Config.dll")); // the list file cannot be written
            child<QPushButton>(frm, "CmdOK")->click();
            stages
                << QString("%1 %2 %3").arg(frm.isVisible()).arg(Database(db).tables().size()).arg(shop.errors().size());
            child<QPushButton>(frm, "CmdCancel")->click();
        };
        shop.commands.subCategory();

        // The first OK leaves no table and one error. The second makes the table, fails on the
        // list file, and stays open with two errors. Cancel then drops the table.
        QCOMPARE(stages, (QStringList{"1 0 1", "1 1 2"}));
        QVERIFY(Database(db).tables().isEmpty());
        QVERIFY(!shop.tree->nodeByKey("TOOLSHANDPLIERS"));
        QVERIFY(shop.opened.isEmpty());
        QVERIFY(!shop.dbc.isOpen());

        // Once the list file can be written again the same steps go through.
        QDir().rmdir(shop.app.path("Config.dll"));
        // The reported messages and errors are cleared, so the retry is checked from zero.
        shop.app.services().clear();
        shop.scripts << name("Pliers") << fields({"colour"});
        shop.commands.subCategory();
        QVERIFY(shop.errors().isEmpty());
        // Column 3 is the first user field, capitalised.
        QCOMPARE(Database(db).columns("Pliers").at(3), "Colour");
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Hand", "3Pliers"}));
    }

    // The category menus follow the selected node.
    void categoryMenus_data()
    {
        QTest::addColumn<bool>("root");
        QTest::addColumn<QList<bool>>("enabled"); // main, sub, delete, Category button, drop-down main, sub
        QTest::newRow("root") << true << QList<bool>{true, false, false, true, true, false};
        QTest::newRow("other node") << false << QList<bool>{false, true, true, false, false, true};
    }
    void categoryMenus()
    {
        QFETCH(bool, root);
        QFETCH(QList<bool>, enabled);
        TestApp app;
        MainFrm frm(app.context());
        const QList<QObject *> items{child<QAction>(frm, "mnuMainCat"),   child<QAction>(frm, "mnuSubCat"),
                                     child<QAction>(frm, "mnuDeleteCat"), child<QToolButton>(frm, "tlbAddCat"),
                                     child<QAction>(frm, "tlbMainCat"),   child<QAction>(frm, "tlbSubCat")};
        // Every item starts as !root. For root, the main-category items start off and must be
        // turned on; for other nodes they start on and must be turned off.
        for (QObject *item : items)
            item->setProperty("enabled", !root);
        // The Category button starts disabled in both rows, so for root setCategoryMenus must
        // enable it.
        child<QToolButton>(frm, "tlbAddCat")->setEnabled(false);
        frm.setCategoryMenus(root);
        QList<bool> actual;
        for (QObject *item : items)
            actual << item->property("enabled").toBool();
        QCOMPARE(actual, enabled);
    }

    // The dialogs shown for real, modally: captions, Enter for OK, Esc for Cancel; every caption
    // fits. With KVL_SCREENSHOTS set to a folder, pictures of the dialogs are written there.
    void modalDialogs()
    {
        Shop shop({"1Tools"});
        // Scripted handling stops, so the dialogs below run modally and are answered through
        // whenModal.
        shop.modal.stop();
        const QString shots = qEnvironmentVariable("KVL_SCREENSHOTS");
        QStringList captions;
        auto act = [&](const std::function<void(QWidget *)> &f) {
            test::whenModal<QDialog>([&, f](QDialog *w) {
                captions << w->windowTitle();
                for (auto *b : w->findChildren<QPushButton *>())
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
                for (auto *l : w->findChildren<QLabel *>())
                    QVERIFY2(l->height() >= l->heightForWidth(l->width()) && l->width() >= l->minimumSizeHint().width(),
                             qPrintable(l->text()));
                // The file name is taken before f runs, since f may close the dialog and change
                // nothing after.
                const QString shot = w->objectName() + "-" + w->windowTitle().replace(' ', '_') + ".png";
                f(w);
                // The picture is taken after f, so it shows the dialog as f left it.
                if (!shots.isEmpty())
                    w->grab().save(shots + "/" + shot);
            });
        };

        shop.select("main");
        act([](QWidget *w) {
            w->findChild<QLineEdit *>("TxtCat")->setText("Garden");
            // Return in the name box acts as OK.
            QTest::keyClick(w->findChild<QLineEdit *>("TxtCat"), Qt::Key_Return);
        });
        shop.commands.mainCategory();
        QVERIFY(shop.tree->nodeByKey("GARDEN"));

        shop.select("TOOLS");
        // Esc cancels Add Sub Category, so nothing is added under Tools.
        act([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        shop.commands.subCategory();

        // Hand is added straight to the tree together with its store, because the Esc above added
        // nothing.
        QTreeWidgetItem *hand = shop.tree->addNode(shop.select("TOOLS"), "TOOLSHAND", "Hand");
        shop.makeStore(hand);
        shop.select("TOOLSHAND");
        act([&](QWidget *w) {
            w->findChild<QLineEdit *>("TxtCat")->setText("Pliers");
            // The field-list handler is registered before OK opens that dialog.
            act([](QWidget *p) {
                p->findChild<QListWidget *>("List1")->addItems({"Colour", "Size"});
                p->findChild<QLineEdit *>("Text1")->setText("Größe");
                // Esc cancels the field list even with fields listed and one typed, so Pliers is
                // not added.
                QTest::keyClick(p, Qt::Key_Escape);
            });
            w->findChild<QPushButton *>("CmdOK")->click();
        });
        shop.commands.subCategory();

        QCOMPARE(captions, (QStringList{"Add Main Category", "Add Sub Category", "Add Sub Category", "Details"}));
        QVERIFY(!shop.tree->nodeByKey("TOOLSHANDPLIERS"));
        // Hand appears because the rewrite follows the tree, whether or not a command added the
        // node.
        QCOMPARE(shop.listFile(), crlf({"1Garden", "1Tools", "2Hand"}));
        QVERIFY(shop.errors().isEmpty());
    }

    // From the main window: the drop-down item and the menu item run the commands, and a click
    // on a node sets the category menus.
    void fromTheMainWindow()
    {
        TestApp app;
        MainFrm frm(app.context());
        // Registers a handler that records the caption, types the name and presses Return in the
        // name box.
        auto typeAndEnter = [](const QString &text, QString *caption) {
            test::whenModal<QDialog>([text, caption](QDialog *w) {
                *caption = w->windowTitle();
                auto *box = w->findChild<QLineEdit *>("TxtCat");
                box->setText(text);
                QTest::keyClick(box, Qt::Key_Return);
            });
        };
        QString caption;
        typeAndEnter("Tools", &caption);
        // The drop-down item runs Main Category.
        child<QAction>(frm, "tlbMainCat")->trigger();
        QCOMPARE(caption, "Add Main Category");
        QTreeWidgetItem *tools = child<CategoryTree>(frm, "TV1")->nodeByKey("TOOLS");
        QVERIFY(tools);
        // The main window's newNode is the node just added.
        QCOMPARE(frm.newNode, tools);
        QVERIFY(QFileInfo(app.path("All Categories/Tools")).isDir());
        // The new node is current, so the menus switch to the sub-category state.
        QVERIFY(!child<QAction>(frm, "mnuMainCat")->isEnabled());
        QVERIFY(child<QAction>(frm, "mnuSubCat")->isEnabled());

        typeAndEnter("Hand", &caption);
        child<QAction>(frm, "mnuSubCat")->trigger();
        QCOMPARE(caption, "Add Sub Category");
        QVERIFY(QFileInfo(app.path("All Categories/Tools/Hand.mdb")).isFile());
        QCOMPARE(app.readFile("Config.dll"), crlf({"1Tools", "2Hand"}));

        // Opening the root in the record view sets the menus for the root: main on; sub and delete
        // off.
        frm.recordView().openMainData(child<CategoryTree>(frm, "TV1")->root());
        QVERIFY(child<QAction>(frm, "mnuMainCat")->isEnabled() && child<QAction>(frm, "tlbMainCat")->isEnabled());
        QVERIFY(!child<QAction>(frm, "mnuSubCat")->isEnabled() && !child<QAction>(frm, "tlbSubCat")->isEnabled() &&
                !child<QAction>(frm, "mnuDeleteCat")->isEnabled());
        // Opening a non-root node flips the menus the other way.
        frm.recordView().openMainData(tools);
        QVERIFY(!child<QAction>(frm, "mnuMainCat")->isEnabled() && !child<QAction>(frm, "tlbMainCat")->isEnabled());
        QVERIFY(child<QAction>(frm, "mnuSubCat")->isEnabled() && child<QAction>(frm, "tlbSubCat")->isEnabled() &&
                child<QAction>(frm, "mnuDeleteCat")->isEnabled());
        QVERIFY(app.services().errors.isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs every test slot of the class.
QTEST_MAIN(TestCategoryCommands)
#include "tst_categorycommands.moc"
