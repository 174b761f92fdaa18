/*
 * Tests renaming and deleting categories in the three-level category tree, as a user does it
 * through the main window's menu and toolbar actions. Each test checks the result against the list
 * file, the files and tables under the data folder, the tree nodes, the stock journal, and the
 * messages and errors that the app's services collect. Each slot builds a fresh EditShop, which is
 * the Shop fixture plus helpers that open a category, queue the Rename dialog's input or the next
 * message-box answer, and then trigger the action. Input for the modal dialog must be queued with
 * test::whenModal before the action that shows it is triggered, because the action blocks until
 * the dialog closes. restart rebuilds the main window from the same context, so a test can check
 * what was stored.
 */
#include "../view/Shop.h"
#include "JournalRows.h"
#include "ModalDialogs.h"
#include "Widgets.h"
#include "backup/FileBackup.h"
#include "backup/PaperBackup.h"
#include "common/SafeFiles.h"
#include "search/CategoryWalk.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/FrmRename.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sys/mount.h>
#include <unistd.h>

using kvl::test::child;
using namespace kvl;
using test::Shop;

namespace {

// Appends CR LF after every line, the last one included, so {"1Tools"} gives "1Tools\r\n" and an
// empty list gives an empty array; the result is compared byte for byte with the list file.
QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

const QStringList shopLines{"1Tools", "2Hand", "3Empty", "3Pliers", "2Power", "3Drills"};

// Types into the Rename dialog once it is up and presses OK (Enter); a dialog still open then is
// cancelled, so a refusal does not hang the test. Records whether it stayed open.
void renameTo(const QString &name, bool *stayedOpen = nullptr)
{
    // The callback runs only once the dialog is shown, so callers must arm it before they trigger
    // the action.
    test::whenModal<FrmRename>([name, stayedOpen](FrmRename *dialog) {
        child<QLineEdit>(*dialog, "txtName")->setText(name);
        // Enter goes to the default button, which looks() checks is OK, so this submits the name
        // the way a keyboard user would.
        QTest::keyClick(child<QLineEdit>(*dialog, "txtName"), Qt::Key_Return);
        // Read after the key click: a name that is refused leaves the dialog visible.
        if (stayedOpen)
            *stayedOpen = dialog->isVisible();
        if (dialog->isVisible())
            child<QPushButton>(*dialog, "CmdCancel")->click();
    });
}

struct EditShop : Shop
{
    // Config.dll is the list file, read relative to the app folder; listFileFailureUndoes replaces
    // it through app.path with the same name.
    QByteArray listFile() const { return app.readFile("Config.dll"); }
    void restart()
    {
        // The old window is destroyed before the new one is built, so node lookups after a restart
        // go through a tree that was rebuilt from what was written.
        mw.reset();
        mw = std::make_unique<MainFrm>(app.context());
    }
    void rename(const QString &key, const QString &name, bool *stayedOpen = nullptr)
    {
        // The category must be the current one before the action, because the action works on the
        // current category.
        open(key);
        // Armed before the trigger; the trigger does not return until the dialog's callback has
        // closed it.
        renameTo(name, stayedOpen);
        child<QAction>(*mw, "mnuRenameCat")->trigger();
    }
    void remove(const QString &key, MsgAnswer answer = MsgAnswer::Yes)
    {
        open(key);
        // Answers the confirm box in advance; with No, deleteAtEachLevel expects nothing on disk
        // or in the tree to change.
        app.services().setNextAnswer(answer);
        child<QAction>(*mw, "mnuDeleteCat")->trigger();
    }
    QStringList tables(const QString &file) const
    {
        // A local Database, so the file is closed again when tables returns and does not stay open
        // while the code under test works on it.
        Database db(file);
        return db.tables();
    }
    // Every file and folder below the data folder, hidden ones included.
    QStringList onDisk() const
    {
        QStringList out;
        const QDir dir(data());
        // Hidden entries are included, so folders that a delete sets aside would show up in the
        // comparisons.
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << dir.relativeFilePath(it.next());
        // Sorted so that comparisons do not depend on the order of iteration.
        out.sort();
        return out;
    }
};

QString firstError(EditShop &shop)
{
    const auto &errors = shop.app.services().errors;
    // Gives an empty string when no error was collected; it serves only as the failure text of
    // QVERIFY2.
    return errors.isEmpty() ? QString() : errors.first().reportText();
}

} // namespace

// Every slot builds its own EditShop, so no row sees files, the journal or messages left by
// another row.
class TestCategoryEdits : public QObject
{
    Q_OBJECT

private slots:
    // Renaming at each level changes the store on disk, the node and the list file; a second
    // rename at once acts on what exists; after a restart the category opens by its new name.
    void renameAtEachLevel_data()
    {
        // The key of the category to rename, made by joining the upper-cased names along its path,
        // such as TOOLS, HAND and PLIERS into TOOLSHANDPLIERS.
        QTest::addColumn<QString>("key");
        // The whole list file expected after the rename, one level digit and a name per line.
        QTest::addColumn<QStringList>("newLines");
        QTest::addColumn<QString>("newFile"); // relative to the data folder, "" for a table
        QTest::addColumn<QString>("goneFile");
        QTest::addColumn<QString>("pliersKey"); // the key of Pliers after the restart
        QTest::addColumn<QString>("pliersTable");

        // Renaming a main category renames its folder, so Hand.mdb moves to Gear/Hand.mdb, the
        // Tools folder goes away, and after the restart Pliers is found as GEAR + HAND + PLIERS.
        QTest::newRow("main") << "TOOLS" << QStringList{"1Gear", "2Hand", "3Empty", "3Pliers", "2Power", "3Drills"}
                              << "Gear/Hand.mdb"
                              << "Tools"
                              << "GEARHANDPLIERS"
                              << "Pliers";
        // A second-level category is a database file, so renaming it renames Tools/Hand.mdb to
        // Tools/Gear.mdb.
        QTest::newRow("sub") << "TOOLSHAND" << QStringList{"1Tools", "2Gear", "3Empty", "3Pliers", "2Power", "3Drills"}
                             << "Tools/Gear.mdb"
                             << "Tools/Hand.mdb"
                             << "TOOLSGEARPLIERS"
                             << "Pliers";
        // A third-level category is a table inside Hand.mdb, so no file appears or disappears;
        // only the table, and with it Pliers' key, changes to Gear.
        QTest::newRow("third") << "TOOLSHANDPLIERS"
                               << QStringList{"1Tools", "2Hand", "3Empty", "3Gear", "2Power", "3Drills"} << ""
                               << ""
                               << "TOOLSHANDGEAR"
                               << "Gear";
    }
    void renameAtEachLevel()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, newLines);
        QFETCH(QString, newFile);
        QFETCH(QString, goneFile);
        QFETCH(QString, pliersKey);
        QFETCH(QString, pliersTable);

        EditShop shop;
        // A picture inside the main folder shows that renaming a main category moves everything in
        // its folder. The same folder is reached twice, through data() and relative to the app
        // folder.
        QDir().mkpath(shop.data("Tools/Pictures"));
        shop.app.writeFile("All Categories/Tools/Pictures/a.jpg", "x");
        // First a name that differs only in letter case, then the real one: the second rename
        // works on the store the first one left.
        shop.rename(key, "GEAR");
        // Within the session the node keeps its old key, so the same key finds it again for the
        // second rename.
        shop.rename(key, "Gear");
        QCOMPARE(child<CategoryTree>(*shop.mw, "TV1")->nodeByKey(key)->text(0), "Gear");
        QCOMPARE(shop.listFile(), crlf(newLines));
        if (!newFile.isEmpty())
            QVERIFY(QFileInfo::exists(shop.data(newFile)));
        if (!goneFile.isEmpty())
            QVERIFY(!QFileInfo::exists(shop.data(goneFile)));
        // The store that holds the Pliers table after the rename, chosen by row: Gear/Hand.mdb,
        // Tools/Gear.mdb, or the unchanged Tools/Hand.mdb; its table is Pliers in the first two
        // rows and Gear in the third.
        QCOMPARE(shop.tables(shop.data(key == "TOOLS"       ? "Gear/Hand.mdb"
                                       : key == "TOOLSHAND" ? "Tools/Gear.mdb"
                                                            : "Tools/Hand.mdb")),
                 (QStringList{"Empty", pliersTable}));
        if (key == "TOOLS")
            QVERIFY(QFileInfo::exists(shop.data("Gear/Pictures/a.jpg")));
        // The current category names the store by its new name at once.
        const CurrentCategory &current = shop.app.context().current;
        // When the renamed category is the table that is open, the record view must keep showing
        // its three rows under the new table name.
        if (key == "TOOLSHANDPLIERS") {
            QCOMPARE(current.categoryTable, "Gear");
            QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
            QVERIFY(child<QTableView>(*shop.mw, "DG1")->isVisibleTo(shop.mw.get()));
        } else {
            // For a main rename the current folder path must already be the new one; otherwise the
            // current database path is kept without its extension, hence ".mdb" is added here.
            QVERIFY(QFileInfo(key == "TOOLS" ? current.mainFolderPath : current.categoryDbPath + ".mdb").exists());
        }
        QVERIFY2(shop.app.services().errors.isEmpty(), qPrintable(firstError(shop)));
        QVERIFY(shop.app.services().messages.isEmpty());

        // After the restart keys come from the new names, so pliersKey finds the node and
        // reopening it proves that the stored rename is consistent.
        shop.restart();
        QTreeWidgetItem *pliers = shop.node(pliersKey);
        QVERIFY(pliers);
        shop.mw->recordView().openMainData(pliers);
        QCOMPARE(shop.app.context().current.categoryTable, pliersTable);
        QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
        QVERIFY(shop.app.services().messages.isEmpty());
    }

    // Deleting at each level removes the store, the node with all below it and their lines; after
    // a restart they stay gone. No leaves nothing changed.
    void deleteAtEachLevel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("disk");

        // A main delete empties the list file; Prs.mdb lies outside the category, so it survives.
        QTest::newRow("main") << "TOOLS" << QStringList{} << QStringList{"Prs.mdb"};
        // Deleting Hand also drops its third-level lines Empty and Pliers and removes Hand.mdb,
        // but the Tools folder stays for Power.
        QTest::newRow("sub") << "TOOLSHAND" << QStringList{"1Tools", "2Power", "3Drills"}
                             << QStringList{"Prs.mdb", "Tools"};
        // Deleting Pliers drops only its line and its table; Hand.mdb stays with Empty, as checked
        // below.
        QTest::newRow("third") << "TOOLSHANDPLIERS" << QStringList{"1Tools", "2Hand", "3Empty", "2Power", "3Drills"}
                               << QStringList{"Prs.mdb", "Tools", "Tools/Hand.mdb"};
    }
    void deleteAtEachLevel()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, disk);

        EditShop shop;
        const QStringList before = shop.onDisk();
        // Answered No first: the node and every file must be exactly as before.
        shop.remove(key, MsgAnswer::No);
        QVERIFY(shop.node(key));
        QCOMPARE(shop.onDisk(), before);
        const Message &ask = shop.app.services().lastMessage();
        QCOMPARE(ask.text, "Are you sure you want to delete this category.\n\nNote : All the data associated with this "
                           "category will be deleted and you will not be able to get it back again.");
        QCOMPARE(ask.title, "Confirm Delete");
        QCOMPARE(ask.icon, MsgIcon::Exclamation);
        QCOMPARE(ask.buttons, MsgButtons::YesNo);
        QCOMPARE(ask.defaultButton, 1);

        // The default answer Yes carries out the delete.
        shop.remove(key);
        QVERIFY(!shop.node(key));
        QCOMPARE(shop.listFile(), crlf(lines));
        QCOMPARE(shop.onDisk(), disk);
        if (key == "TOOLSHANDPLIERS")
            QCOMPARE(shop.tables(shop.handFile()), QStringList{"Empty"});
        // After a delete the new-node marker falls back to the root and the record grid is hidden.
        QCOMPARE(shop.mw->newNode, child<CategoryTree>(*shop.mw, "TV1")->root());
        QVERIFY(!child<QTableView>(*shop.mw, "DG1")->isVisibleTo(shop.mw.get()));
        QVERIFY2(shop.app.services().errors.isEmpty(), qPrintable(firstError(shop)));

        // Checks that the shortened list file was stored and that a rebuilt tree does not bring
        // the category back.
        shop.restart();
        QVERIFY(!shop.node(key));
        QCOMPARE(shop.listFile(), crlf(lines));
    }

    // The stock journal follows a rename at any level; a delete books every entry of the category
    // out and retires it, so a new category of that name starts a history of its own.
    void journalFollows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("rename");
        // Paths use backslashes and retired is compared as the text "0" or "1".
        QTest::addColumn<QStringList>("categories"); // "path|retired" by id
        QTest::addColumn<bool>("pliersClosed");

        const QString toolshed = "Toolshed\\Hand\\Saws|0"; // begins like Tools, and is left alone
        QTest::newRow("rename main") << "TOOLS" << true
                                     << QStringList{"Gear\\Hand\\Pliers|0", "Gear\\Hand\\Empty|0",
                                                    "Gear\\Power\\Drills|0", toolshed}
                                     << false;
        QTest::newRow("rename sub") << "TOOLSHAND" << true
                                    << QStringList{"Tools\\Gear\\Pliers|0", "Tools\\Gear\\Empty|0",
                                                   "Tools\\Power\\Drills|0", toolshed}
                                    << false;
        QTest::newRow("rename third") << "TOOLSHANDPLIERS" << true
                                      << QStringList{"Tools\\Hand\\Gear|0", "Tools\\Hand\\Empty|0",
                                                     "Tools\\Power\\Drills|0", toolshed}
                                      << false;
        QTest::newRow("delete main") << "TOOLS" << false
                                     << QStringList{"Tools\\Hand\\Pliers|1", "Tools\\Hand\\Empty|1",
                                                    "Tools\\Power\\Drills|1", toolshed}
                                     << true;
        QTest::newRow("delete sub") << "TOOLSHAND" << false
                                    << QStringList{"Tools\\Hand\\Pliers|1", "Tools\\Hand\\Empty|1",
                                                   "Tools\\Power\\Drills|0", toolshed}
                                    << true;
        QTest::newRow("delete third") << "TOOLSHANDPLIERS" << false
                                      << QStringList{"Tools\\Hand\\Pliers|1", "Tools\\Hand\\Empty|0",
                                                     "Tools\\Power\\Drills|0", toolshed}
                                      << true;
    }
    void journalFollows()
    {
        QFETCH(QString, key);
        QFETCH(bool, rename);
        QFETCH(QStringList, categories);
        QFETCH(bool, pliersClosed);
        EditShop shop;
        const QString file = journal::fileIn(shop.data());
        // Makes sure the journal file exists with its tables before rows are inserted into it.
        journal::ensure(file);
        {
            Database db(file);
            for (const char *path : {"Tools\\Hand\\Pliers", "Tools\\Hand\\Empty", "Tools\\Power\\Drills",
                                     "Toolshed\\Hand\\Saws"})
                db.exec("INSERT INTO categories (path) VALUES (?)", {QString(path)});
        }
        // Plain rename or delete: Yes answers the delete's question, and "Gear" is the name given
        // in every rename row.
        rename ? shop.rename(key, "Gear") : shop.remove(key);
        // A rename keeps the node under its old key, and a delete removes it.
        QVERIFY(rename == bool(shop.node(key)));
        QVERIFY2(shop.app.services().errors.isEmpty(), qPrintable(firstError(shop)));
        QStringList stored;
        Database db(file);
        // Ordered by id, so the rows line up with the order of the inserts above.
        for (const auto &row : db.rows("SELECT path, retired FROM categories ORDER BY id"))
            stored << row.value(0).toString() + "|" + row.value(1).toString();
        QCOMPARE(stored, categories);
        // Only Pliers' three entries are booked out, each from a quantity of 5 by -5 to 0; every
        // delete row removes Pliers, so each of them expects all three closings.
        const QList<QStringList> closings{{"Closing", "Tools\\Hand\\Pliers", "1", "1", "5", "-5", "0", "Long nose"},
                                          {"Closing", "Tools\\Hand\\Pliers", "1", "2", "5", "-5", "0", "Combination"},
                                          {"Closing", "Tools\\Hand\\Pliers", "1", "3", "5", "-5", "0", "Diagonal"}};
        QCOMPARE(test::journalRows(shop.data(), "kind, path, category, entry, qty_before, qty_change, qty_after, "
                                                "particulars"),
                 pliersClosed ? closings : QList<QStringList>());
    }

    // A journal that cannot take a delete refuses it, with nothing changed; a rename stands, and
    // the user is told that the journal keeps the old name.
    void damagedJournal_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("rename") << true;
        QTest::newRow("delete") << false;
    }
    void damagedJournal()
    {
        QFETCH(bool, rename);
        EditShop shop;
        // The journal must be damaged before the action; the helper returns something non-empty on
        // success.
        QVERIFY(!test::damageJournal(shop.data()).isEmpty());
        // Snapshot of the disk, compared after a refused delete.
        const QStringList disk = shop.onDisk();
        rename ? shop.rename("TOOLSHAND", "Gear") : shop.remove("TOOLSHAND");
        QCOMPARE(shop.node("TOOLSHAND")->text(0), rename ? "Gear" : "Hand");
        if (rename) {
            QVERIFY(shop.app.services().errors.isEmpty());
            const Message &said = shop.app.services().lastMessage();
            // The message names the journal file and, at the end, the old path Tools\Hand under
            // which the earlier movements stay.
            QVERIFY2(said.text.startsWith("The category has been renamed, but the stock journal " +
                                          journal::fileIn(shop.data()) + " could not follow it ("),
                     qPrintable(said.text));
            QVERIFY(said.text.endsWith(" Its movements until now are kept under the old name Tools\\Hand."));
            QCOMPARE(said.title, "Stock Journal");
            // The rename itself went through: the store now carries the new name.
            QVERIFY(QFileInfo::exists(shop.data("Tools/Gear.mdb")));
            return;
        }
        // A refused delete reports exactly one error and leaves the disk and both tables as they
        // were.
        QCOMPARE(shop.app.services().errors.size(), 1);
        QVERIFY(shop.app.services().errors.first().description().startsWith("The stock journal "));
        QCOMPARE(shop.onDisk(), disk);
        QCOMPARE(shop.tables(shop.handFile()), (QStringList{"Empty", "Pliers"}));
    }

    // Right after a rename, Delete removes the store under its new name; a node chosen with the
    // keyboard is the one deleted, not the one clicked before.
    void deleteAfterRenameAndKeyboardChoice()
    {
        EditShop shop;
        shop.rename("TOOLSHAND", "Gear");
        // The key is still TOOLSHAND after the rename, and the delete must remove Tools/Gear.mdb
        // rather than look for Hand.mdb.
        shop.remove("TOOLSHAND");
        QVERIFY(!shop.node("TOOLSHAND"));
        QVERIFY(!QFileInfo::exists(shop.data("Tools/Gear.mdb")));
        QCOMPARE(shop.listFile(), crlf({"1Tools", "2Power", "3Drills"}));

        // Expanded so that Down moves into the children; with Hand gone, Power is the first child.
        shop.node("TOOLS")->setExpanded(true);
        QTest::keyClick(child<CategoryTree>(*shop.mw, "TV1"), Qt::Key_Down); // from Tools to its sub category Power
        QCOMPARE(child<CategoryTree>(*shop.mw, "TV1")->currentItem(), shop.node("TOOLSPOWER"));
        // A keyboard move alone updates the current category, with no click.
        QCOMPARE(shop.app.context().current.mainFolderPath, shop.data("Tools"));
        shop.app.services().setNextAnswer(MsgAnswer::Yes);
        child<QAction>(*shop.mw, "mnuDeleteCat")->trigger();
        // The delete acts on Power, the node chosen last, and stops at the missing file; Tools and
        // its folder stay.
        QCOMPARE(shop.app.services().lastMessage().title, "No Database"); // Power's file is missing
        QVERIFY(shop.node("TOOLS"));
        QVERIFY(QFileInfo(shop.data("Tools")).isDir());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Names the category checks refuse, and names in use at that level, are refused with the add
    // command's messages; the dialog stays open and nothing changes.
    void refusals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("boxAfter");

        // An empty text is a message that is counted but not compared; the slash name produces two
        // messages.
        QTest::newRow("slash") << "TOOLSHAND"
                               << "Hand/Tools" << QStringList{"", "Please provide a valid name."} << "";
        QTest::newRow("empty") << "TOOLS"
                               << "" << QStringList{"", "Please provide a valid name."} << "";
        // "power" collides with the sibling Power, so the check ignores letter case.
        QTest::newRow("sibling") << "TOOLSHAND"
                                 << "power"
                                 << QStringList{"This category already exists.Please choose a different name."} << "";
        // EMPTY collides with the Empty table in the same database.
        QTest::newRow("table") << "TOOLSHANDPLIERS"
                               << "EMPTY" << QStringList{"This category already exists.Please choose a different name."}
                               << "";
        // Power's key would be TOOLSHANDPLIERS, Pliers' key, when the list file is next read.
        QTest::newRow("key") << "TOOLSPOWER"
                             << "HandPliers" << QStringList{"This category already exists."} << "HandPliers";
    }
    void refusals()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        QFETCH(QString, boxAfter);

        EditShop shop;
        const QByteArray list = shop.listFile();
        const QStringList disk = shop.onDisk();
        shop.open(key);
        // Cleared after opening, so only messages from the rename are counted.
        shop.app.services().clear();
        QString left;
        bool stayedOpen = false;
        test::whenModal<FrmRename>([&](FrmRename *dialog) {
            child<QLineEdit>(*dialog, "txtName")->setText(name);
            // OK is clicked directly here, not by pressing Enter.
            child<QPushButton>(*dialog, "CmdOK")->click();
            QTest::keyClick(dialog, Qt::Key_Escape); // Esc does not close it
            stayedOpen = dialog->isVisible();
            left = child<QLineEdit>(*dialog, "txtName")->text();
            child<QPushButton>(*dialog, "CmdCancel")->click();
        });
        // The toolbar button leads to the same rename as the menu action.
        child<QToolButton>(*shop.mw, "tlbRenCat")->click();
        QVERIFY(stayedOpen);
        QCOMPARE(left, boxAfter);
        QStringList shown;
        for (const Message &m : shop.app.services().messages)
            shown << m.text;
        QCOMPARE(shown.size(), texts.size());
        // Texts that are empty in the data are skipped; only the count covers them.
        for (int i = 0; i < texts.size(); ++i)
            if (!texts[i].isEmpty())
                QCOMPARE(shown[i], texts[i]);
        const Message &last = shop.app.services().lastMessage();
        // The "different name." refusals use the critical icon, and the rest use the exclamation
        // icon.
        if (texts.last().endsWith("different name."))
            QCOMPARE(last.icon, MsgIcon::Critical);
        else
            QCOMPARE(last.icon, MsgIcon::Exclamation);
        QCOMPARE(last.title, texts.last().startsWith("Please") ? "Invalid name" : "Category Exists");
        QCOMPARE(shop.listFile(), list);
        QCOMPARE(shop.onDisk(), disk);
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // The root can be neither renamed nor deleted; the name box takes 15 characters.
    void rootAndLength()
    {
        EditShop shop;
        // "main" is the key of the root node.
        shop.open("main");
        child<QAction>(*shop.mw, "mnuRenameCat")->trigger();
        QCOMPARE(shop.app.services().lastMessage().text, "You can't rename this category.");
        QCOMPARE(shop.app.services().lastMessage().title, "Can't Rename");
        QCOMPARE(shop.app.services().lastMessage().icon, MsgIcon::Exclamation);
        child<QToolButton>(*shop.mw, "tlbDelCat")->click();
        QCOMPARE(shop.app.services().lastMessage().text, "You can't delete this category.");
        QCOMPARE(shop.app.services().lastMessage().title, "Can't Delete");
        // Exactly two messages: neither action asked for confirmation before refusing.
        QCOMPARE(shop.app.services().messages.size(), 2);

        // "Sixteen letters!" has 16 characters; setText respects the box's limit of 15, so the
        // category becomes "Sixteen letters".
        shop.rename("TOOLS", "Sixteen letters!");
        QVERIFY(QFileInfo(shop.data("Sixteen letters")).isDir());
        // 17 bytes: the level digit, the 15 letters, and the CR that starts the line ending.
        QCOMPARE(shop.listFile().left(17), "1Sixteen letters\r");
    }

    // A name the store already uses (a file or table the tree does not show) is refused by the
    // store: the failure is reported, the dialog stays open and both stores stay as they were.
    void renameCollisionInStore_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("sub") << "TOOLSHAND"
                             << "Other";
        QTest::newRow("third") << "TOOLSHANDPLIERS"
                               << "Hidden";
    }
    void renameCollisionInStore()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        EditShop shop;
        // A database file beside Hand.mdb that the tree does not list, which the Sub row collides
        // with.
        test::makeCategoryTable(shop.data("Tools/Other.mdb"), "Other");
        // A table in Hand's store that the tree does not show, which the third-level row collides
        // with.
        shop.makeTable("Hidden", {});
        const QByteArray list = shop.listFile();
        bool stayedOpen = false;
        shop.rename(key, name, &stayedOpen);
        QVERIFY(stayedOpen);
        // The store reports exactly one error, and nothing else changes.
        QCOMPARE(shop.app.services().errors.size(), 1);
        QCOMPARE(shop.node(key)->text(0), key == "TOOLSHAND" ? "Hand" : "Pliers");
        QCOMPARE(shop.listFile(), list);
        QCOMPARE(shop.tables(shop.handFile()), (QStringList{"Empty", "Hidden", "Pliers"}));
        // Pliers still holds its three rows, so the failed rename did not lose any data.
        QCOMPARE(shop.column("Pliers", "Particulars").size(), 3);
        QCOMPARE(shop.tables(shop.data("Tools/Other.mdb")), QStringList{"Other"});
        if (key == "TOOLSHANDPLIERS") // the table is shown again
            QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->recordCount(), 3);
    }

    // A store that cannot be removed keeps its node and its line, and the failure is reported.
    void deleteFailureKeepsCategory_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title"); // a message instead of the error report
        QTest::newRow("database is a folder") << "TOOLSHAND"
                                              << "";
        QTest::newRow("folder is a file") << "TOOLS"
                                          << "";
        QTest::newRow("database missing") << "TOOLSPOWER"
                                          << "No Database";
        QTest::newRow("table in a missing database") << "TOOLSPOWERDRILLS"
                                                     << "";
    }
    void deleteFailureKeepsCategory()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        EditShop shop;
        if (key == "TOOLSHAND") {
            // Hand.mdb is replaced by a folder that has a file inside it, so removing the store as
            // a file fails.
            QVERIFY(QFile::remove(shop.handFile()));
            shop.app.writeFile("All Categories/Tools/Hand.mdb/inside", "x");
        } else if (key == "TOOLS") {
            // The Tools folder is replaced by a plain file, so removing it as a folder fails.
            QVERIFY(QDir(shop.data("Tools")).removeRecursively());
            shop.app.writeFile("All Categories/Tools", "not a folder");
        }
        const QByteArray list = shop.listFile();
        const QStringList disk = shop.onDisk();
        // Chosen with the keyboard: a third-level category whose database is missing cannot be opened.
        child<CategoryTree>(*shop.mw, "TV1")->setCurrentItem(shop.node(key));
        shop.app.services().setNextAnswer(MsgAnswer::Yes);
        // The menu action, with Yes queued, tries the delete on the node chosen above.
        child<QAction>(*shop.mw, "mnuDeleteCat")->trigger();
        QVERIFY(shop.node(key));
        QCOMPARE(shop.listFile(), list);
        QCOMPARE(shop.onDisk(), disk);
        // An empty title means the failure shows up as an error report and not as a message box.
        if (title.isEmpty()) {
            QCOMPARE(shop.app.services().errors.size(), 1);
        } else {
            QVERIFY(shop.app.services().errors.isEmpty());
            QCOMPARE(shop.app.services().lastMessage().text, "This database doesn't exist on the disk.");
            QCOMPARE(shop.app.services().lastMessage().title, title);
            QCOMPARE(shop.app.services().lastMessage().icon, MsgIcon::Exclamation);
        }
    }

    // A main category whose files cannot all be removed keeps its node and its line, with what is
    // left of it under its own name: the user can delete it again.
    void partlyRemovedMainCategoryStays()
    {
        EditShop shop;
        const QString pictures = shop.data("Tools/Pictures");
        QVERIFY(QDir().mkpath(pictures));
        // The destructor detaches the mount on every way out of the test, including failed checks
        // and skips after the mount.
        struct Unmount
        {
            QString path;
            ~Unmount()
            {
                if (!path.isEmpty())
                    ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
            }
        } unmount;
        if (::geteuid() == 0) {
            // Permissions do not stop the superuser: a volume mounted inside cannot be removed.
            if (::mount("tmpfs", QFile::encodeName(pictures).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("a volume cannot be mounted here");
            // Set only after a successful mount, so the destructor does nothing when no mount was
            // made.
            unmount.path = pictures;
            shop.app.writeFile("All Categories/Tools/Pictures/A.JPG", "picture");
        } else {
            shop.app.writeFile("All Categories/Tools/Pictures/A.JPG", "picture");
            // Without write permission on Pictures, A.JPG cannot be removed from it.
            QVERIFY(QFile::setPermissions(pictures, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QByteArray list = shop.listFile();
        shop.remove("TOOLS");
        // Write permission is restored before the checks, which return early on failure.
        QFile::setPermissions(pictures, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(shop.node("TOOLS"));
        // Sorted lines, so only which lines exist is compared and not their order.
        const auto lines = [](const QByteArray &text) {
            QList<QByteArray> l = text.split('\n');
            std::sort(l.begin(), l.end());
            return l;
        };
        QCOMPARE(lines(shop.listFile()), lines(list)); // every line is still there
        QVERIFY(QFileInfo(pictures).isDir());
        // Tools is the only entry left in the data folder, with hidden entries included, so no
        // other folder or copy remains beside it.
        QCOMPARE(QDir(shop.data()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Tools"});
        QCOMPARE(shop.app.services().lastMessage().title, "Delete Category");
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // A deleted category's folder that waits to be removed is read by no walk of the data folder.
    void setAsideFoldersAreReadByNoWalk()
    {
        EditShop shop;
        // A folder named the way set-aside folders are named, as isSetAside confirms below.
        const QString aside = ".Old.deleted-1-0";
        test::makeCategoryTable(shop.data(aside + "/Gone.mdb"), "Gone");
        QVERIFY(kfs::isSetAside(aside));
        QVERIFY(!mainCategoryFolders(shop.data()).contains(shop.data(aside)));
        // The same walk still finds the real store, so the set-aside folder was skipped and the
        // walk did not simply fail.
        QVERIFY(allDatabaseFiles(shop.data()).contains(shop.handFile()));
        QTemporaryDir drive;
        // The paper backup must write something.
        QVERIFY(writePaperBackup(shop.data(), drive.filePath("paper"), {}) > 0);
        writeBackupFolder(shop.app.paths(), drive.filePath("file"), QDateTime::currentDateTime(), QLocale::c());
        for (const QString &walked : {drive.filePath("paper"), drive.filePath("file/Data")}) {
            QDirIterator it(walked, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // No path in either backup may come from the set-aside folder or its Gone store.
                QVERIFY2(!path.contains("Old") && !path.contains("Gone"), qPrintable(path));
            }
        }
        // The file backup still holds the real store, as Data/Tools/Hand.tyy.
        QVERIFY(QFileInfo(drive.filePath("file/Data/Tools/Hand.tyy")).isFile());
    }

    // When the list file cannot be written, the store is put back as it was and the node too.
    void listFileFailureUndoes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("rename");
        for (const char *key : {"TOOLS", "TOOLSHAND", "TOOLSHANDPLIERS"}) {
            QTest::addRow("rename %s", key) << QString(key) << true;
            QTest::addRow("delete %s", key) << QString(key) << false;
        }
    }
    void listFileFailureUndoes()
    {
        QFETCH(QString, key);
        QFETCH(bool, rename);
        EditShop shop;
        const QStringList disk = shop.onDisk();
        // The list file is replaced by a folder that is not empty, so writing it fails after the
        // store has already changed.
        QVERIFY(QFile::remove(shop.app.path("Config.dll")));
        QVERIFY(QDir().mkpath(shop.app.path("Config.dll/blocked")));
        if (rename)
            shop.rename(key, "Gear");
        else
            shop.remove(key);
        QVERIFY(shop.node(key));
        // Each node keeps its old text: Tools, Hand or Pliers.
        QCOMPARE(shop.node(key)->text(0), key == "TOOLS" ? "Tools" : key == "TOOLSHAND" ? "Hand" : "Pliers");
        QCOMPARE(shop.onDisk(), disk);
        QCOMPARE(shop.tables(shop.handFile()), (QStringList{"Empty", "Pliers"}));
        // The failed write is reported exactly once.
        QCOMPARE(shop.app.services().errors.size(), 1);
    }

    // The Rename dialog as the user sees it.
    void looks()
    {
        EditShop shop;
        shop.open("TOOLS");
        QImage shot;
        QStringList texts;
        test::whenModal<FrmRename>([&](FrmRename *dialog) {
            texts << dialog->windowTitle() << child<QLabel>(*dialog, "Label1")->text()
                  << child<QPushButton>(*dialog, "CmdOK")->text() << child<QPushButton>(*dialog, "CmdCancel")->text();
            QVERIFY(child<QPushButton>(*dialog, "CmdOK")->isDefault());
            // The same limit of 15 that rootAndLength relies on to shorten a longer name.
            QCOMPARE(child<QLineEdit>(*dialog, "txtName")->maxLength(), 15);
            // The label is at least as wide as its text needs, so none of it is cut off.
            QVERIFY(child<QLabel>(*dialog, "Label1")->width() >=
                    child<QLabel>(*dialog, "Label1")->minimumSizeHint().width());
            shot = dialog->grab().toImage();
            child<QPushButton>(*dialog, "CmdCancel")->click();
        });
        child<QAction>(*shop.mw, "mnuRenameCat")->trigger();
        QCOMPARE(texts, (QStringList{"Rename", "New Name : ", "OK", "Cancel"}));
        QVERIFY(!shot.isNull());
        // The screenshot is saved next to the test executable, where it can be looked at.
        shot.save(QCoreApplication::applicationDirPath() + "/FrmRename.png");
    }
};

// Creates the application object that the widgets need and runs every private slot, with each row
// of its _data table.
QTEST_MAIN(TestCategoryEdits)
#include "tst_categoryedits.moc"
