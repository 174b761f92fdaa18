/*
 * Tests the paper backup, which writes one RTF document for each category table into a folder tree
 * that mirrors the databases in the main-category folders. fillShop builds real databases with
 * test::makeCategoryTable and addEntry. The tests call writePaperBackup, which returns a document
 * count and hands errors to a callback, or makePaperBackup, which reports through the test
 * services. Documents are read back with test::readRtf and the tree is compared with treeOf.
 * Failure tests force write errors with over-long names, a file where a folder must go, or a file
 * size limit, and check that no document survives and an old backup stays whole. The dialog and
 * command tests drive FrmPBackup and BackupCommands.
 */
#include "../output/DocReaders.h"
#include "EntryFormCounter.h"
#include "FileSizeLimit.h"
#include "TestApp.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "backup/BackupCommands.h"
#include "backup/FrmPBackup.h"
#include "backup/PaperBackup.h"
#include "store/DataControl.h"
#include "store/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace kvl;
using kvl::test::child;

namespace {

// These are the columns expected in the header of a table without user fields. Picture and Price
// List, which addEntry fills, are not among them, so they are left out of the document.
const QStringList listedDefaults = {"Particulars", "Date", "Brand", "Bin", "Qty Details", "Quantity", "Price", "Total"};

// The table name goes through quoteName and the values are bound as parameters, so names and texts
// with spaces or braces pass through unchanged. The date, Picture and Price List are the same for
// every entry.
void addEntry(const QString &database, const QString &table, const QString &particulars, const QString &total,
              const QString &price = "5.00")
{
    Database db(database);
    db.exec("INSERT INTO " + quoteName(table) +
                " (\"Particulars\", \"Date\", \"Price\", \"Total\", \"Picture\", \"Price List\") "
                "VALUES (?, '01/02/2024', ?, ?, 'Not Set', 'N/A')",
            {particulars, price, total});
}

// A small shop: two main categories with sub categories and tables, the price history beside them.
void fillShop(test::TestApp &app)
{
    const QString data = app.paths().dataFolder();
    // Prs.mdb sits directly in the data folder, and its table yields no document in the expected
    // tree.
    test::makeCategoryTable(data + "/Prs.mdb", "Details");
    test::makeCategoryTable(data + "/Tools/Hand.mdb", "Screws");
    test::makeCategoryTable(data + "/Tools/Hand.mdb", "Pliers");
    // Voltage is a user field; it appears in the header between Brand and Bin.
    test::makeCategoryTable(data + "/Tools/Power.mdb", "Drills", {"Voltage"});
    test::makeCategoryTable(data + "/Garden/Hoses.mdb", "Green");
    // A database with no tables still gets its folder, as the empty "Garden/Empty/" in the tree
    // shows.
    Database(data + "/Garden/Empty.mdb", Database::OpenMode::Create);
    app.writeFile("All Categories/Tools/Pictures/SPANNER.JPG", "picture");
    // An upper-case ".MDB" file that is not a database produces nothing.
    app.writeFile("All Categories/Tools/Notes.MDB", "not a category database");
    addEntry(data + "/Tools/Hand.mdb", "Screws", "Wood screw", "10");
    // Braces are special in RTF; the document must escape them, since readRtf is expected to
    // return "Machine {screw}" as written.
    addEntry(data + "/Tools/Hand.mdb", "Screws", "Machine {screw}", "2.5 Rs");
    // The totals 10, "2.5 Rs" and blank add up to the "Rs. 12.5" expected in the document: the
    // number at the start of the text counts, and a blank total counts as nothing.
    addEntry(data + "/Tools/Hand.mdb", "Screws", "Gift", "");
    addEntry(data + "/Tools/Power.mdb", "Drills", "Hammer drill", "120");
    addEntry(data + "/Garden/Hoses.mdb", "Green", "Hose 20 m", "45.75");
}

// Every file and folder below a folder, by relative path; folders end in "/".
QStringList treeOf(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders carry a trailing "/" so empty folders show in the listing; sorting makes the
        // listing independent of the directory order.
        entries << QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    entries.sort();
    return entries;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The row of a table: blank cells, then the given texts at its end.
QStringList rowEndingIn(int columns, const QStringList &last)
{
    QStringList row;
    // For 8 columns and 2 texts this adds 6 blanks before them; when last has more entries than
    // columns, no blanks are added.
    for (int i = 0; i < columns - last.size(); ++i)
        row << QString();
    return row + last;
}

} // namespace

class TestPaperBackup : public QObject
{
    Q_OBJECT

private slots:
    void folderTreeMirrorsTheCategories()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        const QString paper = drive.filePath("KVLPBackup");
        QList<KvlError> failures;
        // writePaperBackup is given a target folder that already exists.
        QVERIFY(QDir().mkdir(paper));
        // Four documents result: Green, Pliers, Screws and Drills. The root database and the
        // non-database file add none.
        QCOMPARE(writePaperBackup(app.paths().dataFolder(), paper, [&](const KvlError &e) { failures << e; }), 4);
        QVERIFY(failures.isEmpty());
        QCOMPARE(treeOf(paper), QStringList({"Garden/", "Garden/Empty/", "Garden/Hoses/", "Garden/Hoses/Green.doc",
                                             "Tools/", "Tools/Hand/", "Tools/Hand/Pliers.doc", "Tools/Hand/Screws.doc",
                                             "Tools/Power/", "Tools/Power/Drills.doc"}));
    }

    void documentHoldsTheTableAndTotalRow_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QList<QStringList>>("entries");
        QTest::addColumn<QString>("total");
        const QStringList withVoltage = {"Particulars", "Date",     "Brand", "Voltage", "Bin",
                                         "Qty Details", "Quantity", "Price", "Total"};
        QTest::newRow("three entries") << "Tools/Hand/Screws.doc" << listedDefaults
                                       << QList<QStringList>{{"Wood screw", "01/02/2024", "", "", "", "", "5.00", "10"},
                                                             {"Machine {screw}", "01/02/2024", "", "", "", "", "5.00",
                                                              "2.5 Rs"},
                                                             {"Gift", "01/02/2024", "", "", "", "", "5.00", ""}}
                                       << "Rs. 12.5";
        // A table without entries has only the header and the total row, and its total is "Rs. 0".
        QTest::newRow("no entries") << "Tools/Hand/Pliers.doc" << listedDefaults << QList<QStringList>{} << "Rs. 0";
        // With the user field the rows have nine cells, the extra one blank here.
        QTest::newRow("user field") << "Tools/Power/Drills.doc" << withVoltage
                                    << QList<QStringList>{{"Hammer drill", "01/02/2024", "", "", "", "", "", "5.00",
                                                           "120"}}
                                    << "Rs. 120";
    }
    void documentHoldsTheTableAndTotalRow()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, header);
        QFETCH(QList<QStringList>, entries);
        QFETCH(QString, total);
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        QVERIFY(makePaperBackup(app.services(), app.paths(), drive.filePath("KVLPBackup")));

        const QByteArray rtf = readAll(drive.filePath("KVLPBackup/" + document));
        const test::ReadDocument doc = test::readRtf(rtf);
        QVERIFY(doc.wellFormed);
        QCOMPARE(doc.heading, QFileInfo(document).completeBaseName());
        // There is one row per entry, plus the header and the total row.
        QCOMPARE(doc.rows.size(), entries.size() + 2);
        QCOMPARE(doc.rows.first(), header);
        for (int r = 0; r < entries.size(); ++r)
            QCOMPARE(doc.rows.at(r + 1), entries.at(r));
        // The total row is blank except for its last two cells.
        QCOMPARE(doc.rows.last(), rowEndingIn(header.size(), {"TOTAL: ", total}));
        // The heading is the first page's own, centred, bold, 20 point; the total's cells bold and red.
        QVERIFY(rtf.contains("\\titlepg"));
        QVERIFY(rtf.contains("{\\headerf\\pard\\plain\\qc\\b\\fs40 "));
        QVERIFY(rtf.contains("{\\b\\cf2 TOTAL: }\\cell"));
        QVERIFY(rtf.contains("{\\b\\cf2 " + total.toLatin1() + "}\\cell"));
        QVERIFY(rtf.contains("{\\b Particulars}\\cell"));

        const Message &done = app.services().lastMessage();
        QCOMPARE(done.text, QStringLiteral("The paper backup has been completed successfully."));
        QCOMPARE(done.title, QStringLiteral("Paper Backup Successfull"));
        QCOMPARE(done.icon, MsgIcon::Exclamation);
    }

    // Category names become file names that stay in their folder; two alike both keep a document.
    void namesNeverLeaveThePaperBackupFolder()
    {
        test::TestApp app;
        const QString data = app.paths().dataFolder();
        // The relative path and the slash test that a table name cannot create folders or leave
        // the backup.
        test::makeCategoryTable(data + "/Tools/Hand.mdb", "../../../Escape");
        test::makeCategoryTable(data + "/Tools/Hand.mdb", "a/b");
        // "a/b" and "a_b" clean to the same file name, so the second one written gets " (2)" and
        // both documents survive.
        test::makeCategoryTable(data + "/Tools/Hand.mdb", "a_b");
        // A database whose base name is empty gets the folder name "Category", and a table name
        // starting with dots gets "Category" in front, as the expected tree shows.
        test::makeCategoryTable(data + "/Tools/.mdb", "Nameless");
        QTemporaryDir drive;
        QVERIFY(makePaperBackup(app.services(), app.paths(), drive.filePath("KVLPBackup")));
        QCOMPARE(treeOf(drive.path()),
                 QStringList({"KVLPBackup/", "KVLPBackup/Tools/", "KVLPBackup/Tools/Category/",
                              "KVLPBackup/Tools/Category/Nameless.doc", "KVLPBackup/Tools/Hand/",
                              "KVLPBackup/Tools/Hand/Category.._.._.._Escape.doc", "KVLPBackup/Tools/Hand/a_b (2).doc",
                              "KVLPBackup/Tools/Hand/a_b.doc"}));
        // The heading keeps the table's real name; only the file name is cleaned.
        QCOMPARE(test::readRtf(readAll(drive.filePath("KVLPBackup/Tools/Hand/Category.._.._.._Escape.doc"))).heading,
                 QStringLiteral("../../../Escape"));
        // Nothing lands beside the drive folder, where the escaping name would point.
        QVERIFY(!QFileInfo::exists(QFileInfo(drive.path()).absolutePath() + "/Escape.doc"));
    }

    // A database that cannot be read is reported and left; the others are written all the same.
    void unreadableDatabaseIsReportedAndTheWalkGoesOn()
    {
        test::TestApp app;
        fillShop(app);
        // Broken.mdb has the database extension but not a database's content.
        app.writeFile("All Categories/Tools/Broken.mdb", "this is not a database");
        QTemporaryDir drive;
        QVERIFY(makePaperBackup(app.services(), app.paths(), drive.filePath("KVLPBackup")));
        QCOMPARE(app.services().errors.size(), 1);
        // The single error names the unreadable file, and the success message is still shown
        // afterwards.
        QVERIFY(app.services().errors.first().description().contains("Broken.mdb"));
        QVERIFY(QFileInfo(drive.filePath("KVLPBackup/Tools/Hand/Screws.doc")).isFile());
        QVERIFY(QFileInfo(drive.filePath("KVLPBackup/Garden/Hoses/Green.doc")).isFile());
        QCOMPARE(app.services().lastMessage().title, QStringLiteral("Paper Backup Successfull"));
    }

    // A document that cannot be written stops the backup with the failure; no success is claimed.
    void writeFailureStopsWithItsMessage_data()
    {
        // Each row blocks a different write: a document name too long, a file occupying the path
        // of a main category's folder, or a file size limit that a document outgrows.
        QTest::addColumn<QString>("blocker");
        QTest::newRow("document") << "name";
        QTest::newRow("folder") << "folder";
        QTest::newRow("full drive") << "full";
    }
    void writeFailureStopsWithItsMessage()
    {
        QFETCH(QString, blocker);
        test::TestApp app;
        if (blocker == "name") // longer than a file name can be (300 bytes)
            test::makeCategoryTable(app.paths().dataFolder() + "/Tools/Hand.mdb", QString(150, QChar(0xE9)));
        else
            test::makeCategoryTable(app.paths().dataFolder() + "/Tools/Hand.mdb", "Screws");
        QTemporaryDir drive;
        const QString paper = drive.filePath("KVLPBackup");
        bool made = false;
        const bool ok = runCommand(app.services(), [&] {
            if (blocker == "folder") {
                // a file where the main category's folder must go
                QDir().mkdir(paper);
                QFile(paper + "/Tools").open(QIODevice::WriteOnly);
                // With an empty error callback, the test still expects the blocked folder to raise
                // a failure that runCommand catches and records.
                writePaperBackup(app.paths().dataFolder(), paper, {});
            } else {
                // The size limit holds only while the optional is alive, that is, for the
                // makePaperBackup call.
                std::optional<test::FileSizeLimit> full;
                if (blocker == "full")
                    full.emplace(64);
                made = makePaperBackup(app.services(), app.paths(), paper);
            }
        });
        QVERIFY(!ok);
        QVERIFY(!made);
        QCOMPARE(app.services().errors.size(), 1);
        // No message of any kind may claim success.
        for (const Message &m : std::as_const(app.services().messages))
            QVERIFY(m.title != QStringLiteral("Paper Backup Successfull"));
        // A document left half written counts as a failure too; the message names the first one
        // found.
        QDirIterator documents(drive.path(), {"*.doc"}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!documents.hasNext(), qPrintable(documents.hasNext() ? documents.next() : QString()));
    }

    // A new paper backup that fails half way leaves the old one whole: the new documents are written
    // beside it and swapped in only when all are written.
    void failingBackupKeepsTheOldOne()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        const QString paper = drive.filePath("KVLPBackup");
        QVERIFY(makePaperBackup(app.services(), app.paths(), paper));
        const QStringList before = treeOf(paper);
        const QByteArray document = readAll(paper + "/Garden/Hoses/Green.doc");
        // A category gone since, and a table whose document name is longer than a file name can be.
        QVERIFY(QFile::remove(app.paths().dataFolder() + "/Garden/Hoses.mdb"));
        test::makeCategoryTable(app.paths().dataFolder() + "/Tools/Power.mdb", QString(150, QChar(0xE9)));
        app.services().clear();
        app.services().setNextAnswer(MsgAnswer::Yes);
        QVERIFY(!runCommand(app.services(), [&] { makePaperBackup(app.services(), app.paths(), paper); }));
        QCOMPARE(app.services().errors.size(), 1);
        QCOMPARE(treeOf(paper), before);
        QCOMPARE(readAll(paper + "/Garden/Hoses/Green.doc"), document);
        QVERIFY(!QFileInfo::exists(paper + ".new"));
        QVERIFY(!QFileInfo::exists(paper + ".old"));
    }

    // Three scopes each use their own dialog on the same drive: a first backup, then a replace
    // answered No, then a replace answered Yes followed by one that fails.
    void dialogFlow()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir good;
        QTemporaryDir cd;
        app.services().driveList = {{"CD-ROM", cd.path(), true, true}, {"Disk", good.path(), false, false}};
        const QString paper = good.filePath("KVLPBackup");
        {
            FrmPBackup dialog(app.context());
            dialog.show();
            QDir().mkpath(QCoreApplication::applicationDirPath() + "/screens");
            QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + "/screens/FrmPBackup.png"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Paper Backup"));
            QCOMPARE(child<QLabel>(dialog, "Label1")->text(),
                     QStringLiteral("The paper backup operation of your whole inventory can take some time.During "
                                    "this period,you can't do anything and just wait for the operation to "
                                    "complete.If you are sure that you want to perform this operation now, then press "
                                    "the 'Now' button below or press 'Later' to abort the operation now to perform "
                                    "later.Please don't try to close the application during the process as it may "
                                    "lead to some serious problems."));
            QCOMPARE(child<QLabel>(dialog, "Label2")->text(), QStringLiteral("Select Drive : "));
            QCOMPARE(child<QPushButton>(dialog, "CmdNow")->text(), QStringLiteral("Now"));
            QCOMPARE(child<QPushButton>(dialog, "CmdLater")->text(), QStringLiteral("Later"));
            QVERIFY(child<QPushButton>(dialog, "CmdLater")->isDefault());
            QCOMPARE(child<QComboBox>(dialog, "Drive1")->count(), 2);

            child<QComboBox>(dialog, "Drive1")->setCurrentIndex(0);
            QTest::mouseClick(child<QPushButton>(dialog, "CmdNow"), Qt::LeftButton);
            QCOMPARE(app.services().lastMessage().text,
                     QStringLiteral("You can't make a backup at network or removable drives."));
            QCOMPARE(app.services().lastMessage().title, QStringLiteral("No Hard Drive Selected"));
            QVERIFY(dialog.isVisible());
            QVERIFY(child<QPushButton>(dialog, "CmdNow")->isEnabled() &&
                    child<QPushButton>(dialog, "CmdLater")->isEnabled() &&
                    child<QComboBox>(dialog, "Drive1")->isEnabled());
            QVERIFY(!QFileInfo::exists(cd.filePath("KVLPBackup")));

            child<QComboBox>(dialog, "Drive1")->setCurrentIndex(1);
            // paperBackupFolder is the chosen drive's root with "KVLPBackup" added.
            QCOMPARE(dialog.paperBackupFolder(), paper);
            QTest::mouseClick(child<QPushButton>(dialog, "CmdNow"), Qt::LeftButton);
            QCOMPARE(app.services().lastMessage().title, QStringLiteral("Paper Backup Successfull"));
            QVERIFY(QFileInfo(paper + "/Tools/Hand/Screws.doc").isFile());
            QVERIFY(!dialog.isVisible());
        }
        {
            // Replacing asks first; No keeps the backup and the dialog, Later closes without a change.
            const QStringList before = treeOf(paper);
            FrmPBackup dialog(app.context());
            dialog.show();
            child<QComboBox>(dialog, "Drive1")->setCurrentIndex(1);
            app.services().setNextAnswer(MsgAnswer::No);
            QTest::mouseClick(child<QPushButton>(dialog, "CmdNow"), Qt::LeftButton);
            const Message &question = app.services().lastMessage();
            QCOMPARE(question.text, QStringLiteral("Backup already exists.Do you want to replace it?"));
            QCOMPARE(question.title, QStringLiteral("Backup Exists"));
            QCOMPARE(question.icon, MsgIcon::Exclamation);
            QCOMPARE(question.buttons, MsgButtons::YesNo);
            QCOMPARE(question.defaultButton, 1);
            QVERIFY(dialog.isVisible());
            QVERIFY(child<QPushButton>(dialog, "CmdLater")->isEnabled());
            QTest::mouseClick(child<QPushButton>(dialog, "CmdLater"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(treeOf(paper), before);
        }
        {
            // Yes writes it again, without what the old one held; a write failure keeps the dialog open.
            QFile stray(paper + "/stray.doc");
            QVERIFY(stray.open(QIODevice::WriteOnly));
            stray.close();
            FrmPBackup dialog(app.context());
            dialog.show();
            child<QComboBox>(dialog, "Drive1")->setCurrentIndex(1);
            app.services().setNextAnswer(MsgAnswer::Yes);
            QTest::mouseClick(child<QPushButton>(dialog, "CmdNow"), Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QVERIFY(!QFileInfo::exists(paper + "/stray.doc"));
            QVERIFY(QFileInfo(paper + "/Tools/Hand/Screws.doc").isFile());

            // The over-long table name makes the next backup fail while writing.
            test::makeCategoryTable(app.paths().dataFolder() + "/Tools/Hand.mdb", QString(150, QChar(0xE8)));
            app.services().clear();
            FrmPBackup failing(app.context());
            failing.show();
            child<QComboBox>(failing, "Drive1")->setCurrentIndex(1);
            app.services().setNextAnswer(MsgAnswer::Yes);
            QTest::mouseClick(child<QPushButton>(failing, "CmdNow"), Qt::LeftButton);
            QCOMPARE(app.services().errors.size(), 1);
            // The last message is still the replace question, because the failure was recorded as
            // an error, not shown as a message.
            QCOMPARE(app.services().lastMessage().title, QStringLiteral("Backup Exists"));
            QVERIFY(failing.isVisible());
            QVERIFY(child<QPushButton>(failing, "CmdLater")->isEnabled());
            // The cursor is back to the arrow after the failure, and the dialog stays open.
            QCOMPARE(failing.cursor().shape(), Qt::ArrowCursor);
        }
    }

    // Paper Backup closes the entry form and shows the dialog; an open category stays open.
    void paperBackupCommandShowsTheDialog()
    {
        test::ViewApp shop;
        test::EntryFormCounter entryForm;
        BackupCommands commands(shop.ctx(), shop.view, entryForm);
        bool sawDialog = false;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            if (auto *d = qobject_cast<FrmPBackup *>(QApplication::activeModalWidget())) {
                sawDialog = true;
                child<QPushButton>(d, "CmdLater")->click();
            }
        });
        commands.paperBackup();
        QVERIFY(sawDialog);
        QCOMPARE(entryForm.closed, 1);
        QVERIFY(shop.services().messages.isEmpty());
        QVERIFY(shop.view.isOpen() && shop.Adodc1.isBound());
    }
};

// As in the file backup tests, QTEST_MAIN runs each private slot, and the moc include supplies the
// Q_OBJECT code.
QTEST_MAIN(TestPaperBackup)
#include "tst_paperbackup.moc"
