/*
 * Tests the file backup: the helpers that write the profile, judge drives and rename extensions,
 * the makeBackup routine that builds a backup folder, the FrmFBackup dialog and the BackupCommands
 * entry points. Each test builds a fresh test::TestApp, fills its data folder with fillShop and
 * backs up into a QTemporaryDir that stands for a drive. It then compares the files found there by
 * filesOf and the messages and errors the test services recorded. Tests that reach a question
 * queue the answer with setNextAnswer before the call that asks. Replacement tests also check that
 * no ".new" or ".old" folder is left beside the backup.
 */
#include "EntryFormCounter.h"
#include "TestApp.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "backup/BackupCommands.h"
#include "backup/FileBackup.h"
#include "backup/FrmFBackup.h"
#include "common/BackupManifest.h"
#include "store/DataControl.h"
#include "store/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kvl;
using kvl::test::child;

namespace {

// Every file below a folder with its content, by relative path.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    // Keys are paths relative to the folder, so two trees can be compared as whole maps;
    // QDir::Hidden keeps dot-files in the comparison.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // An unreadable file is still listed, with the placeholder "?", so a comparison fails on
        // it instead of silently dropping it.
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return files;
}

// The paths start at the app's root, and "All Categories" is the data folder, as the keys in
// changeFileExtensionsRenamesExactEndingsOnly show. There are lower-case ".mdb" databases, one
// upper-case ".MDB" file, non-database files, and Config.dll with one line that
// backupHasTheStatedLayout expects back as data.dll.
void fillShop(test::TestApp &app)
{
    app.writeFile("All Categories/Prs.mdb", "prices");
    app.writeFile("All Categories/Brnd.brd", "Bosch\r\n");
    app.writeFile("All Categories/Tools/Hand.mdb", "hand tools");
    app.writeFile("All Categories/Tools/Notes.MDB", "capitals stay");
    app.writeFile("All Categories/Tools/Pictures/SPANNER.JPG", "picture");
    app.writeFile("Config.dll", "All Categories\\Tools\r\n");
}

// A fixed moment keeps the profile text predictable: 17:07:09 on the 12-hour clock prints as
// "05:07:09 PM".
const QDateTime backupTime(QDate(2004, 3, 3), QTime(17, 7, 9));
// A fixed English locale keeps month names and AM/PM the same whatever the machine's locale is.
const QLocale english(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestFileBackup : public QObject
{
    Q_OBJECT

private slots:
    // The rows cover the 12-hour edges: hour 0 prints as 12 AM, hour 12 stays 12 PM and hour 17
    // becomes 05 PM. Single-digit days are padded to two digits, as in "03" and "09".
    void profileHasTheStatedDateAndTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("afternoon") << backupTime << "Date : March,03 2004"
                                   << "Time : 05:07:09 PM";
        QTest::newRow("midnight") << QDateTime(QDate(2023, 12, 25), QTime(0, 0, 1)) << "Date : December,25 2023"
                                  << "Time : 12:00:01 AM";
        QTest::newRow("noon") << QDateTime(QDate(2024, 1, 9), QTime(12, 30, 0)) << "Date : January,09 2024"
                              << "Time : 12:30:00 PM";
    }
    void profileHasTheStatedDateAndTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, date);
        QFETCH(QString, time);
        // profileLines gives the two lines without terminators, and writeProfile must put CRLF
        // after each of them, as the exact bytes checked below show.
        QCOMPARE(profileLines(when, english), QStringList({date, time}));
        QTemporaryDir dir;
        writeProfile(dir.filePath("Pro01.pr"), when, english);
        QFile f(dir.filePath("Pro01.pr"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), (date + "\r\n" + time + "\r\n").toUtf8());
    }

    // Only a drive that is neither read-only nor optical counts as a hard drive.
    void driveCheck_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("optical");
        QTest::addColumn<bool>("hard");
        QTest::newRow("writable disk") << false << false << true;
        QTest::newRow("read-only volume") << true << false << false;
        QTest::newRow("optical medium") << false << true << false;
    }
    void driveCheck()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, optical);
        QFETCH(bool, hard);
        QTemporaryDir root;
        QCOMPARE(isHardDrive(Drive{"d", root.path(), readOnly, optical}), hard);
        // A drive whose root path does not exist is never taken as a hard drive, even when it is
        // writable.
        QVERIFY(!isHardDrive(Drive{"gone", root.path() + "/nowhere", false, false}));
        // A trailing slash on the root is not doubled: a root of "<tmp>/" gives
        // "<tmp>/KVLFBackup".
        QCOMPARE(backupFolderOf(Drive{"d", root.path() + "/", false, false}), root.path() + "/KVLFBackup");
    }

    // The first extension is the new one and the second the one to replace. Matching is
    // case-sensitive and reaches subfolders, so "Notes.MDB" and the JPG keep their names.
    void changeFileExtensionsRenamesExactEndingsOnly()
    {
        QTemporaryDir dir;
        test::TestApp app;
        fillShop(app);
        changeFileExtensions(app.paths().dataFolder(), ".tyy", ".mdb");
        const auto files = filesOf(app.paths().dataFolder());
        QCOMPARE(files.keys(), QStringList({"Brnd.brd", "Prs.tyy", "Tools/Hand.tyy", "Tools/Notes.MDB",
                                            "Tools/Pictures/SPANNER.JPG"}));
    }

    // The backup holds the data with ".tyy" databases, the list file as data.dll and the profile.
    void backupHasTheStatedLayout()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        const QString backup = drive.filePath("KVLFBackup");
        // The explicit time and locale make the profile's bytes known in advance; true means the
        // backup was made.
        QVERIFY(makeBackup(app.services(), app.paths(), backup, backupTime, english));
        const QMap<QString, QByteArray> expected = {
            {"Pro01.pr", "Date : March,03 2004\r\nTime : 05:07:09 PM\r\n"},
            {"data.dll", "All Categories\\Tools\r\n"},
            {"Data/Prs.tyy", "prices"},
            {"Data/Brnd.brd", "Bosch\r\n"},
            {"Data/Tools/Hand.tyy", "hand tools"},
            {"Data/Tools/Notes.MDB", "capitals stay"},
            {"Data/Tools/Pictures/SPANNER.JPG", "picture"},
        };
        QMap<QString, QByteArray> files = filesOf(backup);
        // The manifest is taken out before the comparison because its content, hashes and version,
        // is checked on its own below.
        const QByteArray manifestText = files.take("Manifest.txt");
        QCOMPARE(files, expected);
        // The manifest lists every file but the profile, with its size and SHA-256, and the version.
        const auto manifest = kfs::BackupManifest::parse(manifestText, "Manifest.txt");
        QCOMPARE(manifest.version(), kfs::BackupManifest::programVersion());
        QMap<QString, kfs::FileSum> sums;
        // The expected sums come from the expected contents themselves. For example,
        // "Data/Prs.tyy" must be listed with size 6 and the SHA-256 of "prices".
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (it.key() != "Pro01.pr")
                sums.insert(it.key(),
                            {it.value().size(), QCryptographicHash::hash(it.value(), QCryptographicHash::Sha256)});
        }
        QVERIFY(manifest.files() == sums);
        QCOMPARE(app.services().lastMessage().text, QStringLiteral("Backup created Successfully."));
        QCOMPARE(app.services().lastMessage().title, QStringLiteral("Backup Successfull"));
        QCOMPARE(app.services().lastMessage().icon, MsgIcon::Exclamation);
        // After a successful backup neither staging folder remains beside it.
        QVERIFY(!QFileInfo::exists(backup + ".new"));
        QVERIFY(!QFileInfo::exists(backup + ".old"));
        // The renaming to ".tyy" happens only in the copy; the source database keeps its ".mdb"
        // name and content.
        QCOMPARE(filesOf(app.paths().dataFolder()).value("Tools/Hand.mdb"), QByteArray("hand tools"));
    }

    // Answering No keeps the old backup, and Yes replaces it. The last row also answers Yes, but
    // removes the category list file so the new backup fails part way and the old one must
    // survive.
    void replacingAnExistingBackup_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("breakData"); // the new backup fails half way
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no keeps it") << int(MsgAnswer::No) << false << false;
        QTest::newRow("yes replaces it") << int(MsgAnswer::Yes) << false << true;
        QTest::newRow("failing copy keeps it") << int(MsgAnswer::Yes) << true << false;
    }
    // The old backup is asked about, and is never lost before the new one is whole.
    void replacingAnExistingBackup()
    {
        QFETCH(int, answer);
        QFETCH(bool, breakData);
        QFETCH(bool, replaced);
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        const QString backup = drive.filePath("KVLFBackup");
        QVERIFY(makeBackup(app.services(), app.paths(), backup, backupTime, english));
        // The old backup's files are read-only, as a copy from a locked data folder would be.
        QFile::setPermissions(backup + "/Data/Prs.tyy", QFile::ReadOwner);
        // This snapshot is what the kept rows compare against, read-only file included.
        const auto old = filesOf(backup);

        // New content lets the replaced row prove that the fresh copy reached the backup.
        app.writeFile("All Categories/Tools/Hand.mdb", "changed");
        if (breakData)
            QVERIFY(QFile::remove(app.paths().categoryListFile())); // nothing to copy as data.dll
        // Clearing the record makes messages.first() the replace question of the second call, not
        // the first backup's success message.
        app.services().clear();
        app.services().setNextAnswer(MsgAnswer(answer));
        bool made = false;
        // The test expects runCommand to return false and record one error when the broken copy
        // throws, and true otherwise.
        const bool ok = runCommand(app.services(), [&] {
            made = makeBackup(app.services(), app.paths(), backup, backupTime.addDays(1), english);
        });
        const Message &question = app.services().messages.first();
        QCOMPARE(question.text, QStringLiteral("Backup exists.Do you want to replace the existing one."));
        QCOMPARE(question.title, QStringLiteral("Backup Exists"));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.defaultButton, 1);
        QCOMPARE(ok, !breakData);
        QCOMPARE(app.services().errors.size(), breakData ? 1 : 0);
        QCOMPARE(made, replaced);
        if (replaced) {
            QCOMPARE(filesOf(backup).value("Data/Tools/Hand.tyy"), QByteArray("changed"));
            // The profile now shows the next day, because the second run used
            // backupTime.addDays(1).
            QCOMPARE(filesOf(backup).value("Pro01.pr"), QByteArray("Date : March,04 2004\r\nTime : 05:07:09 PM\r\n"));
        } else {
            QCOMPARE(filesOf(backup), old);
        }
        QVERIFY(!QFileInfo::exists(backup + ".new"));
        QVERIFY(!QFileInfo::exists(backup + ".old"));
    }

    // A backup killed during its swap left the old one aside; it becomes the backup again.
    void oldBackupLeftAsideIsTakenBack()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir drive;
        const QString backup = drive.filePath("KVLFBackup");
        QVERIFY(makeBackup(app.services(), app.paths(), backup, backupTime, english));
        // Renaming the backup to ".old" leaves the state an interrupted swap would leave. The next
        // makeBackup must move it back before it asks, which is why the "Backup Exists" question
        // appears and No then leaves a whole backup under the plain name.
        QVERIFY(QDir().rename(backup, backup + ".old"));
        app.services().setNextAnswer(MsgAnswer::No);
        QVERIFY(!makeBackup(app.services(), app.paths(), backup, backupTime, english));
        QCOMPARE(app.services().lastMessage().title, QStringLiteral("Backup Exists"));
        QVERIFY(QFileInfo(backup + "/Pro01.pr").isFile());
        QVERIFY(!QFileInfo::exists(backup + ".old"));
    }

    // A pipe, a socket or a link in the data folder is left out, and listed; a pipe never blocks the
    // backup. Everything written is on the disk before the old backup goes.
    void onlyFilesAndFoldersAreBackedUpAndSynced()
    {
        test::TestApp app;
        fillShop(app);
        const QString data = app.paths().dataFolder();
        // Opening a FIFO for reading with no writer blocks, so a backup that tried to copy it
        // would hang; the alarm below covers that case.
        QVERIFY(::mkfifo(QFile::encodeName(data + "/Tools/pipe").constData(), 0600) == 0);
        // Binding a Unix socket to a path creates a socket file in the data folder.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(data + "/Tools/socket");
        // sun_path must hold the path plus its terminating zero. The address was zero-initialised,
        // so copying the path without its zero still leaves it terminated.
        QVERIFY(socketPath.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
        QVERIFY(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0);
        // "Brands" is a symbolic link to a regular file.
        QVERIFY(QFile::link(data + "/Brnd.brd", data + "/Brands"));
        QTemporaryDir drive;
        const QString backup = drive.filePath("KVLFBackup");
        // This first backup makes the second run take the replace path, with its ".new" folder and
        // swap.
        QVERIFY(makeBackup(app.services(), app.paths(), backup, backupTime, english)); // an old one to replace
        QSet<QString> synced;
        app.services().clear();
        app.services().setNextAnswer(MsgAnswer::Yes);
        ::alarm(60); // a blocked read ends the test instead of hanging it
        // The callback gets each path the backup syncs to disk. Paths are cleaned so that forms
        // differing only in slashes compare equal.
        const bool made = makeBackup(app.services(), app.paths(), backup, backupTime, english,
                                     [&](const QString &path) { synced.insert(QDir::cleanPath(path)); });
        ::alarm(0);
        ::close(socket);
        QVERIFY(made);
        QCOMPARE(filesOf(backup).value("Data/Tools/Hand.tyy"), QByteArray("hand tools"));
        // Both checks are needed: QFileInfo::exists follows links, so a dangling copied link would
        // report false and only isSymLink reveals it.
        for (const char *left : {"Data/Tools/pipe", "Data/Tools/socket", "Data/Brands"})
            QVERIFY2(!QFileInfo::exists(backup + "/" + left) && !QFileInfo(backup + "/" + left).isSymLink(), left);
        // The skipped entries are named in the last message by their paths relative to the data
        // folder.
        const Message &listed = app.services().lastMessage();
        for (const char *left : {"Tools/pipe", "Tools/socket", "Brands"})
            QVERIFY2(listed.text.contains(left), qPrintable(listed.text));

        const kfs::TreeListing written = kfs::listTree(backup);
        QStringList notSynced;
        // The empty string stands for the backup root itself. Each folder and file of the finished
        // backup must have been synced under its ".new" path, that is, before the rename made it
        // the backup.
        for (const QString &f : written.folders + written.files + QStringList{QString()}) {
            if (!synced.contains(QDir::cleanPath(backup + ".new/" + f)))
                notSynced << f;
        }
        QVERIFY2(notSynced.isEmpty(), qPrintable(notSynced.join(", ")));
    }

    // No database file is copied while a connection to one is open.
    void refusedWhileADatabaseIsOpen()
    {
        test::TestApp app;
        fillShop(app);
        // Keeping this Database object alive keeps a connection open for the whole call, and
        // makeBackup is expected to throw KvlError. The defaulted time and locale arguments are
        // used here.
        Database open(app.paths().dataFolder() + "/Tools/Open.mdb", Database::OpenMode::Create);
        QTemporaryDir drive;
        QVERIFY_THROWS_EXCEPTION(KvlError, makeBackup(app.services(), app.paths(), drive.filePath("KVLFBackup")));
        // The refusal comes before anything is written: neither the backup nor its staging folder
        // exists.
        QVERIFY(!QFileInfo::exists(drive.filePath("KVLFBackup")));
        QVERIFY(!QFileInfo::exists(drive.filePath("KVLFBackup.new")));
    }

    void dialogChecksTheDriveThenBacksUp()
    {
        test::TestApp app;
        fillShop(app);
        QTemporaryDir good;
        QTemporaryDir cd;
        // The first drive is read-only and optical, the second an ordinary disk, and they appear
        // in that order in the combo box.
        app.services().driveList = {{"CD-ROM", cd.path(), true, true}, {"Disk", good.path(), false, false}};
        FrmFBackup dialog(app.context());
        dialog.show();
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/screens");
        // The screenshot is saved in a "screens" folder beside the test binary.
        QVERIFY(dialog.grab().save(QCoreApplication::applicationDirPath() + "/screens/FrmFBackup.png"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("File Backup"));
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Select Drive : "));
        QCOMPARE(child<QComboBox>(dialog, "Drive1")->count(), 2);

        // Choosing the optical drive must be refused with a message, while the dialog stays open
        // and usable and nothing is written to that drive.
        child<QComboBox>(dialog, "Drive1")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(dialog, "CmdOK"), Qt::LeftButton);
        QCOMPARE(app.services().lastMessage().text,
                 QStringLiteral("You can't make a backup at network or removable drives."));
        QCOMPARE(app.services().lastMessage().title, QStringLiteral("No Hard Drive Selected"));
        QVERIFY(dialog.isVisible());
        QVERIFY(child<QPushButton>(dialog, "CmdOK")->isEnabled());
        QVERIFY(!QFileInfo::exists(cd.filePath("KVLFBackup")));

        // The disk is accepted: the backup lands in KVLFBackup at its root and the dialog closes.
        child<QComboBox>(dialog, "Drive1")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(dialog, "CmdOK"), Qt::LeftButton);
        QCOMPARE(app.services().lastMessage().title, QStringLiteral("Backup Successfull"));
        QVERIFY(QFileInfo(good.filePath("KVLFBackup/Data/Tools/Hand.tyy")).isFile());
        QVERIFY(!dialog.isVisible());
    }

    // Make Backup with a category open asks to close it; the dialog opens only once it is closed.
    // Make Backup with a category open asks to close it first: after a search that found
    // nothing and in search mode too, and a Yes lets go of the database before the dialog opens.
    void makeBackupClosesTheOpenCategoryFirst_data()
    {
        // An empty "searched" means no search is made. "Hammer" matches nothing, so the search
        // returns false. "Bolt" matches the added entry and leaves the view in search mode.
        QTest::addColumn<QString>("searched");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("dialogShown");
        QTest::newRow("yes") << "" << int(MsgAnswer::Yes) << true;
        QTest::newRow("no") << "" << int(MsgAnswer::No) << false;
        QTest::newRow("after a search that found nothing") << "Hammer" << int(MsgAnswer::Yes) << true;
        QTest::newRow("search mode") << "Bolt" << int(MsgAnswer::Yes) << true;
    }
    void makeBackupClosesTheOpenCategoryFirst()
    {
        QFETCH(QString, searched);
        QFETCH(int, answer);
        QFETCH(bool, dialogShown);
        test::ViewApp shop;
        shop.rs()->addNew({{"Particulars", "Bolt"}});
        if (!searched.isEmpty())
            QCOMPARE(shop.search(searched), searched == "Bolt");
        test::EntryFormCounter entryForm;
        BackupCommands commands(shop.ctx(), shop.view, entryForm);
        shop.services().setNextAnswer(MsgAnswer(answer));
        bool sawDialog = false, heldWhileShown = true;
        // The timer is owned by guard, so if no modal dialog ever opens, the lambda, which
        // captures locals by reference, is dropped when the test returns instead of running later.
        QObject guard; // the check dies with this test when no dialog opened
        // A zero-delay timer fires inside the modal dialog's own event loop, so activeModalWidget
        // is the dialog. The lambda notes whether the view still held the database, then cancels.
        QTimer::singleShot(0, &guard, [&] {
            if (auto *d = qobject_cast<FrmFBackup *>(QApplication::activeModalWidget())) {
                sawDialog = true;
                heldWhileShown = shop.view.holdsDatabase();
                child<QPushButton>(d, "CmdCancel")->click();
            }
        });
        commands.makeBackup();
        // The entry form is closed exactly once, whatever the answer.
        QCOMPARE(entryForm.closed, 1);
        QVERIFY(!shop.services().messages.isEmpty());
        const Message &question = shop.services().messages.first();
        // "Screws" is the category the ViewApp opened.
        QCOMPARE(question.text, QStringLiteral("Screws category is currently open. You can make or restore data only "
                                               "when none of the categories are open. Do you want to close this "
                                               "category now?"));
        QCOMPARE(question.title, QStringLiteral("Open Category found"));
        QCOMPARE(question.icon, MsgIcon::Exclamation);
        QCOMPARE(sawDialog, dialogShown);
        // When the dialog showed, the view had already let go of the database.
        QVERIFY(!dialogShown || !heldWhileShown);
        // No leaves the category open and shows no dialog; Yes closes it.
        QCOMPARE(shop.view.isOpen(), !dialogShown);
        QVERIFY(shop.services().errors.isEmpty());
    }

    void restoreBackupHandsOverToTheRestoreProgram_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("startSucceeds");
        // startSucceeds tells the test services whether starting the restore program works.
        QTest::newRow("yes") << int(MsgAnswer::Yes) << true;
        QTest::newRow("no") << int(MsgAnswer::No) << true;
        QTest::newRow("restore missing") << int(MsgAnswer::Yes) << false;
    }
    void restoreBackupHandsOverToTheRestoreProgram()
    {
        QFETCH(int, answer);
        QFETCH(bool, startSucceeds);
        test::ViewApp shop;
        test::TestApp &app = shop.app;
        test::EntryFormCounter entryForm;
        BackupCommands commands(app.context(), shop.view, entryForm);
        app.services().startSucceeds = startSucceeds;
        app.services().setNextAnswer(MsgAnswer(answer));
        commands.restoreBackup();
        const Message &question = app.services().messages.first();
        QCOMPARE(question.text,
                 QStringLiteral("Restoring backup will replace all the current stock information with the backed up "
                                "information.Are you sure you want to do this?\r\n\r\nNote: Please note that the "
                                "application will be shutdown and restarted automatically after restoration."));
        QCOMPARE(question.title, QStringLiteral("Restore Backup"));
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(question.defaultButton, 1);
        const bool yes = answer == int(MsgAnswer::Yes);
        // Yes starts app.path("restore") once; No starts nothing.
        QCOMPARE(app.services().startedPrograms, yes ? QStringList{app.path("restore")} : QStringList());
        // Yes closes the view even when the restore program fails to start.
        QCOMPARE(shop.view.isOpen(), !yes);
        // The application quits only after a successful start, and a failed start leaves one
        // recorded error instead.
        QCOMPARE(app.services().quitCalled, yes && startSucceeds);
        QCOMPARE(app.services().errors.size(), yes && !startSucceeds ? 1 : 0);
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test; the moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFileBackup)
#include "tst_filebackup.moc"
