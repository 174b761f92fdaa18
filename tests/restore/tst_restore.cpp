#include "FrmRestore.h"
#include "RestoreFiles.h"

#include "TestApp.h"
#include "Widgets.h"
#include "app/frmSplash.h"
#include "backup/FileBackup.h"
#include "common/AppPaths.h"
#include "common/BackupManifest.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QQueue>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kvl::test::child;

using rst::RestoreJob;
using Step = rst::RestoreJob::Step;

namespace {

// A scripted desktop for the restore program: records every message and program start.
struct FakeDesktop : rst::Desktop
{
    struct Shown
    {
        QString text;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
    };
    QList<Shown> shown;
    QQueue<QMessageBox::StandardButton> answers;
    QList<rst::Drive> driveList;
    QStringList started;

    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        shown << Shown{text, title, icon, buttons, defaultButton};
        if (!answers.isEmpty())
            return answers.dequeue();
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    QList<rst::Drive> drives() override { return driveList; }
    bool startProgram(const QString &program) override
    {
        started << program;
        return true;
    }
    QStringList titles() const
    {
        QStringList t;
        for (const Shown &s : shown)
            t << s.title;
        return t;
    }
};

using Snapshot = QMap<QString, QByteArray>;

// Every file of the data folder and the category list file, by path relative to the application folder.
Snapshot snapshot(const QString &app)
{
    Snapshot files;
    QDirIterator it(app + QStringLiteral("/All Categories"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(QDir(app).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    QFile list(app + QStringLiteral("/Config.dll"));
    if (list.open(QIODevice::ReadOnly))
        files.insert(QStringLiteral("Config.dll"), list.readAll());
    return files;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A small category database with one entry, as its bytes.
QByteArray categoryDatabase(const QString &path, const QString &table, const QString &entry)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        kvl::Database db(path, kvl::Database::OpenMode::Create);
        db.exec("CREATE TABLE \"" + table + "\" (\"Particulars\" TEXT, \"Notes\" TEXT)");
        // Enough entries for several pages: a cut file loses some of them.
        db.exec("BEGIN");
        for (int i = 0; i < 40; ++i)
            db.exec("INSERT INTO \"" + table + "\" VALUES (?, ?)", {entry, QString(200, QChar('a' + i % 26))});
        db.exec("COMMIT");
    }
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The manifest a backup made by the program holds: every file of "Data" and "data.dll".
void writeManifest(const QString &backup)
{
    kfs::BackupManifest manifest;
    const kfs::TreeListing listing = kfs::listTree(backup + "/Data");
    for (const QString &f : listing.files)
        manifest.add("Data/" + f, kfs::sumOfFile(backup + "/Data/" + f));
    manifest.add("data.dll", kfs::sumOfFile(backup + "/data.dll"));
    manifest.write(backup);
}

// Every mode below a folder, the folder's own included, by relative path; links are not followed.
QMap<QString, uint> modesOf(const QString &folder)
{
    QMap<QString, uint> modes;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : std::as_const(paths)) {
        struct stat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            modes.insert(QDir(folder).relativeFilePath(path), st.st_mode);
    }
    return modes;
}

// An application folder with data of its own, and a drive that holds a backup of other data with
// its manifest.
struct Shop
{
    QTemporaryDir dir;
    QString app;
    QString drive;
    QString backup;
    QByteArray prices;
    QByteArray hand;
    QByteArray power;

    explicit Shop(const QString &appParent = {})
    {
        app = (appParent.isEmpty() ? dir.path() : appParent) + QStringLiteral("/app");
        drive = dir.path() + QStringLiteral("/drive");
        backup = drive + QStringLiteral("/KVLFBackup");
        writeFile(app + "/All Categories/Prs.mdb", "old prices");
        writeFile(app + "/All Categories/Tools/Hand.mdb", "old hand tools");
        writeFile(app + "/All Categories/Tools/Pictures/A.JPG", "old picture");
        writeFile(app + "/Config.dll", "All Categories\\Tools\r\n");
        writeFile(backup + "/Pro01.pr", "Date : March,03 2004\r\nTime : 05:07:09 PM\r\n");
        writeFile(backup + "/data.dll", "All Categories\\Tools\r\nAll Categories\\Paint\r\n");
        prices = categoryDatabase(backup + "/Data/Prs.tyy", "Details", "backed-up prices");
        hand = categoryDatabase(backup + "/Data/Tools/Hand.tyy", "Spanners", "backed-up hand tools");
        power = categoryDatabase(backup + "/Data/Tools/Power.tyy", "Drills", "backed-up drills");
        writeFile(backup + "/Data/Paint/Pictures/B.JPG", "backed-up picture");
        writeFile(backup + "/Data/Brnd.brd", "Bosch\r\n");
        writeManifest(backup);
    }

    // What the data looks like after the backup has been brought back.
    Snapshot restored() const
    {
        return {
            {"All Categories/Prs.mdb", prices},
            {"All Categories/Tools/Hand.mdb", hand},
            {"All Categories/Tools/Power.mdb", power},
            {"All Categories/Paint/Pictures/B.JPG", "backed-up picture"},
            {"All Categories/Brnd.brd", "Bosch\r\n"},
            {"Config.dll", "All Categories\\Tools\r\nAll Categories\\Paint\r\n"},
        };
    }

    bool noLeftovers() const
    {
        RestoreJob job(app);
        return !QFileInfo::exists(job.stagingFolder()) && !QFileInfo::exists(job.asideFolder()) &&
               !QFileInfo::exists(job.journalFile());
    }
};

} // namespace

class TestRestore : public QObject
{
    Q_OBJECT

    // Runs OK of the restore screen on the shop's backup with the given answers.
    static void runRestore(Shop &shop, FakeDesktop &desktop, const RestoreJob::Watch &watch = {})
    {
        desktop.driveList = {{QStringLiteral("Backup drive"), shop.drive}};
        rst::FrmRestore form(desktop, shop.app, watch);
        QVERIFY(form.startUp(0));
        form.show();
        form.restoreBackup(form.chosenBackupFolder());
    }

private slots:
    void readProfileKeepsTwoLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("crlf") << QByteArray("Date : May,01 2024\r\nTime : 09:00:00 AM\r\n")
                              << QStringLiteral("Date : May,01 2024\r\nTime : 09:00:00 AM");
        QTest::newRow("lf, no end") << QByteArray("a\nb") << QStringLiteral("a\r\nb");
        QTest::newRow("more lines") << QByteArray("a\r\nb\r\nc\r\n") << QStringLiteral("a\r\nb");
        QTest::newRow("one line") << QByteArray("Date : May,01 2024\r\n") << QString();
        QTest::newRow("UTF-8") << QByteArray("Date : D\xc3\xa9" "c.,01 2024\r\nTime : 09:00\r\n")
                               << QStringLiteral("Date : D\u00e9c.,01 2024\r\nTime : 09:00");
        QTest::newRow("Windows-1252") << QByteArray("Date : D\xe9" "c.,01 2024\r\nTime : 09:00\r\n")
                                      << QStringLiteral("Date : D\u00e9c.,01 2024\r\nTime : 09:00");
        QTest::newRow("empty") << QByteArray() << QString();
        // Only what a profile can hold is read: a huge first line is no profile.
        QTest::newRow("1 MB line") << QByteArray(1 << 20, 'x') + "\r\nTime : 09:00:00 AM\r\n" << QString();
    }
    void readProfileKeepsTwoLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        writeFile(dir.filePath("Pro01.pr"), content);
        if (expected.isEmpty())
            QVERIFY_THROWS_EXCEPTION(rst::RestoreError, rst::readProfile(dir.filePath("Pro01.pr")));
        else
            QCOMPARE(rst::readProfile(dir.filePath("Pro01.pr")), expected);
    }

    void changeAllFileNamesRenamesExactEndingsOnly()
    {
        QTemporaryDir dir;
        for (const char *f : {"Prs.tyy", "Tools/Hand.tyy", "Tools/Deep/X.tyy", "Tools/Upper.TYY", "Tools/a.tyy.bak"})
            writeFile(dir.filePath(f), f);
        rst::changeAllFileNames(dir.path(), ".mdb", ".tyy");
        for (const char *f : {"Prs.mdb", "Tools/Hand.mdb", "Tools/Deep/X.mdb", "Tools/Upper.TYY", "Tools/a.tyy.bak"})
            QVERIFY2(QFileInfo(dir.filePath(f)).isFile(), f);
        QVERIFY(!QFileInfo::exists(dir.filePath("Prs.tyy")));
    }

    // The restore program computes the main program's lock path by itself; both must agree.
    void lockPathIsTheMainProgramsOne()
    {
        QCOMPARE(rst::instanceLockPath("/some/app"), kvl::frmSplash::instanceLockPath("/some/app"));
    }

    // A backup made by the program, changes made afterwards, then the restore: the data is again
    // exactly the backed-up data, file by file, and the main program is started again.
    void backupThenChangesThenRestoreGivesBackTheBackup()
    {
        kvl::test::TestApp app;
        const QString data = app.paths().dataFolder();
        QDir().mkpath(data + "/Tools/Pictures");
        {
            kvl::Database shop(data + "/Tools/Hand.mdb", kvl::Database::OpenMode::Create);
            shop.exec("CREATE TABLE \"Spanners\" (\"Particulars\" TEXT, \"Quantity\" TEXT)");
            shop.exec("INSERT INTO \"Spanners\" VALUES (?, ?)", {"10 mm", "4"});
            kvl::Database paint(data + "/Tools/Paint.mdb", kvl::Database::OpenMode::Create);
            paint.exec("CREATE TABLE \"Gloss\" (\"Particulars\" TEXT)");
            kvl::Database prices(app.paths().priceHistoryDb(), kvl::Database::OpenMode::Create);
            prices.exec("CREATE TABLE \"Details\" (\"Item\" TEXT)");
        }
        // The stock journal, with the movement of the entry, goes with the data.
        const auto book = [&](double change) {
            kvl::Database shop(data + "/Tools/Hand.mdb");
            kvl::journal::Session journal(shop, data + "/Tools/Hand.mdb");
            kvl::Movement movement;
            movement.kind = kvl::MovementKind::StockIn;
            movement.entry = 1;
            movement.change = change;
            journal.append("Spanners", movement);
            journal.commit();
        };
        book(4);
        app.writeFile("All Categories/Tools/Pictures/SPANNER.JPG", "picture");
        app.writeFile("Config.dll", "All Categories\\Tools\r\nAll Categories\\Tools\\Hand\r\n");
        QTemporaryDir drive;
        const QString backup = drive.filePath("KVLFBackup");
        QVERIFY(kvl::makeBackup(app.services(), app.paths(), backup));
        QVERIFY(QFileInfo(backup + "/Data/Journal.tyy").isFile());
        const Snapshot before = snapshot(app.path());

        {
            kvl::Database shop(data + "/Tools/Hand.mdb");
            shop.exec("INSERT INTO \"Spanners\" VALUES (?, ?)", {"12 mm", "2"}); // a new entry
            shop.exec("ALTER TABLE \"Spanners\" ADD COLUMN \"Colour\" TEXT");    // a new field
        }
        book(2);
        QVERIFY(QFile::remove(data + "/Tools/Paint.mdb")); // a deleted category
        app.writeFile("Config.dll", "All Categories\\Tools\r\n");
        app.writeFile("All Categories/New/Extra.mdb", "new");
        QVERIFY(snapshot(app.path()) != before);

        FakeDesktop desktop;
        desktop.driveList = {{QStringLiteral("Backup drive"), drive.path()}};
        desktop.answers << QMessageBox::Yes;
        rst::FrmRestore form(desktop, app.path());
        QVERIFY(form.startUp(0));
        form.restoreBackup(form.chosenBackupFolder());

        QCOMPARE(snapshot(app.path()), before);
        QCOMPARE(desktop.titles(), QStringList({"Restore Backup", "Restoration Successfull"}));
        const auto &question = desktop.shown.first();
        QVERIFY(question.text.startsWith("Backup creation details :\r\n\r\nDate : "));
        QVERIFY(question.text.endsWith("\r\n\r\nAre you sure you want to restore the backup?"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QCOMPARE(desktop.shown.last().text, QStringLiteral("Data Restored Successfully."));
        QCOMPARE(desktop.started, QStringList{app.path("KVL")});
        QVERIFY(!form.isVisible());
        kvl::Database check(data + "/Tools/Hand.mdb");
        QCOMPARE(check.scalar("SELECT count(*) FROM \"Spanners\"").toInt(), 1);
        QCOMPARE(check.columns("Spanners"), QStringList({"Particulars", "Quantity"}));
        kvl::Database journal(kvl::journal::fileIn(data));
        QCOMPARE(journal.rows("SELECT qty_change FROM movements"), QVector<QVector<QVariant>>({{4.0}}));
    }

    void answersBeforeTheRestore_data()
    {
        QTest::addColumn<QString>("remove"); // what of the backup is taken away
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no backup") << ""
                                   << "No Backup"
                                   << "No Backup exists in this drive.";
        QTest::newRow("no Data") << "Data"
                                 << "Invalid Format"
                                 << "Invalid Backup Format";
        QTest::newRow("no profile") << "Pro01.pr"
                                    << "Invalid Format"
                                    << "Invalid Backup Format";
        QTest::newRow("no data.dll") << "data.dll"
                                     << "Invalid Format"
                                     << "Invalid Backup Format";
    }
    // A missing or incomplete backup is refused; the screen stays, nothing is touched.
    void answersBeforeTheRestore()
    {
        QFETCH(QString, remove);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Shop shop;
        rst::removeAll(shop.backup + (remove.isEmpty() ? QString() : "/" + remove));
        const Snapshot before = snapshot(shop.app);
        FakeDesktop desktop;
        runRestore(shop, desktop);
        QCOMPARE(desktop.shown.size(), 1);
        QCOMPARE(desktop.shown.first().title, title);
        QCOMPARE(desktop.shown.first().text, text);
        QCOMPARE(desktop.shown.first().icon, QMessageBox::Critical);
        QVERIFY(desktop.started.isEmpty());
        QCOMPARE(snapshot(shop.app), before);
    }

    // No to the question and Cancel leave every file alone; Cancel starts the main program again.
    void noAndCancelTouchNothing()
    {
        Shop shop;
        const Snapshot before = snapshot(shop.app);
        FakeDesktop desktop;
        desktop.driveList = {{QStringLiteral("Backup drive"), shop.drive}};
        rst::FrmRestore form(desktop, shop.app);
        QVERIFY(form.startUp(0));
        form.show();
        desktop.answers << QMessageBox::No;
        form.restoreBackup(form.chosenBackupFolder());
        QVERIFY(form.isVisible());
        QVERIFY(child<QPushButton>(form, "CmdOK")->isEnabled());
        QVERIFY(desktop.started.isEmpty());
        QTest::mouseClick(child<QPushButton>(form, "CmdCancel"), Qt::LeftButton);
        QCOMPARE(desktop.started, QStringList{shop.app + "/KVL"});
        QVERIFY(!form.isVisible());
        QCOMPARE(snapshot(shop.app), before);

        // Data kept apart from the programs (a package install): the main program is started from
        // the programs' folder.
        FakeDesktop again;
        again.driveList = desktop.driveList;
        rst::FrmRestore apart(again, shop.app);
        apart.setProgramFolder("/usr/lib/korvelle");
        QVERIFY(apart.startUp(0));
        QTest::mouseClick(child<QPushButton>(apart, "CmdCancel"), Qt::LeftButton);
        QCOMPARE(again.started, QStringList{"/usr/lib/korvelle/KVL"});
        QVERIFY(shop.noLeftovers());

        QDir().mkpath(QCoreApplication::applicationDirPath() + "/screens");
        rst::FrmRestore look(desktop, shop.app);
        look.show();
        QVERIFY(look.grab().save(QCoreApplication::applicationDirPath() + "/screens/FrmRestore.png"));
    }

    // Started by hand after the main program ended normally, the data is read-only and hidden.
    void readOnlyDataIsRestored()
    {
        Shop shop;
        rst::changeAllFilesAttributes(shop.app + "/All Categories", rst::AttrReadOnly | rst::AttrHidden);
        rst::setFileAttributes(shop.app + "/Config.dll", rst::AttrReadOnly | rst::AttrHidden);
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop);
        QCOMPARE(snapshot(shop.app), shop.restored());
        QVERIFY(QFileInfo(shop.app + "/All Categories/Tools/Hand.mdb").permissions() & QFile::WriteOwner);
        QVERIFY(!QFileInfo::exists(shop.app + "/All Categories/.hidden"));
        QVERIFY(shop.noLeftovers());
    }

    void failureLeavesTheDataAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("unreadable file") << "unreadable";
        QTest::newRow("file gone") << "missing";
        QTest::newRow("one-line profile") << "profile";
        QTest::newRow("name clash") << "clash";
        QTest::newRow("data folder cannot move") << "stuck";
    }
    // A restore that fails half way says so, starts the main program and leaves the old data.
    void failureLeavesTheDataAsItWas()
    {
        QFETCH(QString, fault);
        Shop shop;
        std::function<void(Step, const QString &)> hook;
        if (fault == "unreadable") {
            const QString victim = shop.backup + "/Data/Tools/Power.tyy";
            if (::geteuid() != 0) {
                QFile::setPermissions(victim, {});
            } else {
                // Permissions do not stop the superuser: after the listing the file becomes a folder.
                hook = [victim](Step s, const QString &) {
                    if (s == Step::FilesListed && QFile::remove(victim))
                        QDir().mkpath(victim);
                };
            }
        } else if (fault == "missing") {
            hook = [&](Step s, const QString &) {
                if (s == Step::FileCopied)
                    QFile::remove(shop.backup + "/Data/Tools/Power.tyy");
            };
        } else if (fault == "profile") {
            writeFile(shop.backup + "/Pro01.pr", "Date : March,03 2004\r\n");
        } else if (fault == "clash") {
            writeFile(shop.backup + "/Data/Prs.mdb", "a second price history");
            writeManifest(shop.backup);
        } else if (fault == "stuck") {
            // Something takes the data folder's place once the old one is aside: the new one cannot
            // be put in, and the old one must come back.
            hook = [&](Step s, const QString &) {
                if (s == Step::OldListMoved)
                    writeFile(shop.app + "/All Categories/in the way", "x");
            };
        }
        const Snapshot before = snapshot(shop.app);
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop, {hook});

        QCOMPARE(snapshot(shop.app), before);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Failed"));
        QVERIFY(desktop.shown.last().text.startsWith("The backup could not be restored:\r\n\r\n"));
        QVERIFY(desktop.shown.last().text.endsWith("Your stock information has been left as it was."));
        QCOMPARE(desktop.started, QStringList{shop.app + "/KVL"});
        QVERIFY(shop.noLeftovers());
    }

    void killedRestoreIsPutInOrder_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("restored"); // after the recovery: the backup's data, else the old one
        QTest::newRow("files listed") << int(Step::FilesListed) << false;
        QTest::newRow("one file copied") << int(Step::FileCopied) << false;
        QTest::newRow("staged") << int(Step::Staged) << false;
        QTest::newRow("journal written") << int(Step::JournalWritten) << false;
        QTest::newRow("old data aside") << int(Step::OldDataMoved) << false;
        QTest::newRow("old list aside") << int(Step::OldListMoved) << false;
        QTest::newRow("new data placed") << int(Step::NewDataPlaced) << false;
        QTest::newRow("new list placed") << int(Step::NewListPlaced) << false;
        QTest::newRow("committed") << int(Step::Committed) << true;
    }
    // The process is killed between two steps; the next start of restore finds the data either as
    // it was before, or (once the swap was committed) as restored, never in between.
    void killedRestoreIsPutInOrder()
    {
        QFETCH(int, step);
        QFETCH(bool, restored);
        Shop shop;
        const Snapshot before = snapshot(shop.app);

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            RestoreJob job(shop.app, {[step](Step s, const QString &) {
                               if (int(s) == step)
                                   ::_exit(42);
                           }});
            try {
                job.run(shop.backup);
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 42);

        FakeDesktop desktop;
        desktop.driveList = {{QStringLiteral("Backup drive"), shop.drive}};
        rst::FrmRestore form(desktop, shop.app);
        QVERIFY(!form.startUp(0));
        QCOMPARE(desktop.shown.size(), 1); // says what it found and did
        QCOMPARE(snapshot(shop.app), restored ? shop.restored() : before);
        QVERIFY(shop.noLeftovers());
        // The repair done, the main program that handed it over is started again.
        QCOMPARE(desktop.started, QStringList{shop.app + "/KVL"});
    }

    // A volume too small for the backup: the copy fails on the full disk, the data stays.
    void fullDiskLeavesTheDataAsItWas()
    {
        QTemporaryDir volume;
        if (::geteuid() != 0 ||
            ::mount("tmpfs", QFile::encodeName(volume.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("a small volume cannot be mounted here");
        struct Unmount
        {
            QString path;
            ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
        } unmount{volume.path()};

        Shop shop(volume.path());
        writeFile(shop.backup + "/Data/Tools/Big.tyy", QByteArray(200 * 1024, 'b'));
        writeManifest(shop.backup);
        const Snapshot before = snapshot(shop.app);
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop);
        QCOMPARE(snapshot(shop.app), before);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Failed"));
        QVERIFY(desktop.shown.last().text.contains("Big.tyy"));
        QCOMPARE(desktop.started, QStringList{shop.app + "/KVL"});
        QVERIFY(shop.noLeftovers());
    }

    void linksAndModesAreLeftAsTheyWere_data()
    {
        QTest::addColumn<bool>("linked"); // the data folder and the list file are links to elsewhere
        QTest::addColumn<bool>("fails");  // the backup's list file goes missing during the copy
        QTest::newRow("linked, failing") << true << true;
        QTest::newRow("linked, restored") << true << false;
        QTest::newRow("read-only data, failing") << false << true;
    }
    // Nothing is ever changed through a link, and a restore that fails leaves every mode as it was.
    void linksAndModesAreLeftAsTheyWere()
    {
        QFETCH(bool, linked);
        QFETCH(bool, fails);
        Shop shop;
        QTemporaryDir elsewhere;
        const QString data = shop.app + "/All Categories";
        if (linked) {
            QVERIFY(QDir().rename(data, elsewhere.filePath("All Categories")));
            QVERIFY(QFile::link(elsewhere.filePath("All Categories"), data));
            QVERIFY(QFile::rename(shop.app + "/Config.dll", elsewhere.filePath("Config.dll")));
            QVERIFY(QFile::link(elsewhere.filePath("Config.dll"), shop.app + "/Config.dll"));
            kfs::setFileAttributes(elsewhere.filePath("Config.dll"), kfs::AttrReadOnly);
        }
        // As the main program leaves its data between runs: read-only.
        kfs::setTreeFileAttributes(data, kfs::AttrReadOnly);
        const auto modesOutside = modesOf(elsewhere.path());
        const auto modesInside = modesOf(shop.app);
        const Snapshot before = snapshot(shop.app);
        const Snapshot outsideBefore = snapshot(elsewhere.path());

        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop, {[&](Step s, const QString &) {
                       if (fails && s == Step::FilesListed)
                           QFile::remove(shop.backup + "/data.dll");
                   }});
        QCOMPARE(desktop.shown.last().title, fails ? QStringLiteral("Restoration Failed")
                                                   : QStringLiteral("Restoration Successfull"));
        QCOMPARE(modesOf(elsewhere.path()), modesOutside);
        QCOMPARE(snapshot(elsewhere.path()), outsideBefore);
        if (fails) {
            QCOMPARE(modesOf(shop.app), modesInside);
            QCOMPARE(snapshot(shop.app), before);
        } else {
            QCOMPARE(snapshot(shop.app), shop.restored());
        }
        QVERIFY(shop.noLeftovers());
    }

    void damagedBackupIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("listed"); // the backup has its manifest
        QTest::addColumn<QString>("named"); // the file the message names
        QTest::newRow("cut database") << "cut" << true << "Hand.tyy";
        QTest::newRow("cut database, no manifest") << "cut" << false << "Hand.tyy";
        QTest::newRow("changed picture") << "picture" << true << "B.JPG";
        QTest::newRow("file gone") << "gone" << true << "Power.tyy";
        QTest::newRow("file added") << "added" << true << "Extra.tyy";
        QTest::newRow("damaged manifest") << "manifest" << true << "Manifest.txt";
    }
    // A backup that is not whole is refused before anything of the data in place goes; the message
    // names the file.
    void damagedBackupIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(bool, listed);
        QFETCH(QString, named);
        Shop shop;
        if (!listed)
            QVERIFY(QFile::remove(shop.backup + "/Manifest.txt"));
        if (damage == "cut")
            QVERIFY(QFile::resize(shop.backup + "/Data/Tools/Hand.tyy", shop.hand.size() / 2));
        else if (damage == "picture")
            writeFile(shop.backup + "/Data/Paint/Pictures/B.JPG", "another picture");
        else if (damage == "gone")
            QVERIFY(QFile::remove(shop.backup + "/Data/Tools/Power.tyy"));
        else if (damage == "added")
            categoryDatabase(shop.backup + "/Data/Tools/Extra.tyy", "Extra", "slipped in");
        else if (damage == "manifest")
            QVERIFY(QFile::resize(shop.backup + "/Manifest.txt", QFileInfo(shop.backup + "/Manifest.txt").size() - 12));
        const Snapshot before = snapshot(shop.app);
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes << QMessageBox::Yes;
        runRestore(shop, desktop);
        QCOMPARE(snapshot(shop.app), before);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Failed"));
        QVERIFY2(desktop.shown.last().text.contains(named), qPrintable(desktop.shown.last().text));
        QVERIFY(desktop.shown.last().text.endsWith("Your stock information has been left as it was."));
        QVERIFY(shop.noLeftovers());
    }

    // A backup made before manifests were written is still restorable, once the user has been told
    // that it cannot be verified.
    void backupWithoutManifestAsksFirst()
    {
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            Shop shop;
            QVERIFY(QFile::remove(shop.backup + "/Manifest.txt"));
            const Snapshot before = snapshot(shop.app);
            FakeDesktop desktop;
            desktop.answers << QMessageBox::Yes << answer;
            runRestore(shop, desktop);
            QVERIFY(desktop.shown.size() >= 2);
            QVERIFY(desktop.shown.at(1).text.contains("cannot be verified"));
            QCOMPARE(desktop.shown.at(1).defaultButton, QMessageBox::No);
            QCOMPARE(snapshot(shop.app), answer == QMessageBox::Yes ? shop.restored() : before);
            QCOMPARE(desktop.started.size(), answer == QMessageBox::Yes ? 1 : 0);
        }
    }

    // The backup is only read: its modes stay, and a link planted in it is never written through.
    void backupIsOnlyRead()
    {
        Shop shop;
        QTemporaryDir home;
        const QString mine = home.filePath("my notes");
        writeFile(mine, "Prs.tyy\nBrnd.brd\n");
        QVERIFY(QFile::link(mine, shop.backup + "/Data/.hidden"));
        kfs::setTreeFileAttributes(shop.backup, kfs::AttrReadOnly);
        const auto modes = modesOf(shop.backup);
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Successfull"));
        QCOMPARE(snapshot(shop.app), shop.restored());
        QCOMPARE(modesOf(shop.backup), modes);
        QFile f(mine);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Prs.tyy\nBrnd.brd\n"));
        QVERIFY(QFileInfo(shop.backup + "/Data/.hidden").isSymLink());
    }

    // A backup broken off between its two renames left the previous backup aside as the only one.
    void backupLeftAsideIsOffered()
    {
        Shop shop;
        QVERIFY(QDir().rename(shop.backup, shop.backup + ".old"));
        writeFile(shop.backup + ".new/Data/Prs.tyy", "half a new backup");
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        runRestore(shop, desktop);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Successfull"));
        QCOMPARE(snapshot(shop.app), shop.restored());
        QVERIFY(QFileInfo(shop.backup + ".old/Pro01.pr").isFile());
    }

    // Every file and folder of the new data is on the disk before the swap gives up the old data.
    void everythingIsSyncedBeforeTheSwap()
    {
        Shop shop;
        QSet<QString> synced;
        QStringList missing;
        FakeDesktop desktop;
        desktop.answers << QMessageBox::Yes;
        RestoreJob::Watch watch;
        watch.synced = [&](const QString &path) { synced.insert(QDir::cleanPath(path)); };
        watch.step = [&](Step s, const QString &) {
            if (s != Step::JournalWritten)
                return;
            const QString staging = RestoreJob(shop.app).stagingFolder();
            const kfs::TreeListing listing = kfs::listTree(staging);
            for (const QString &f : listing.folders + listing.files + QStringList{QString()}) {
                const QString path = QDir::cleanPath(staging + "/" + f);
                if (!synced.contains(path))
                    missing << path;
            }
        };
        runRestore(shop, desktop, watch);
        QCOMPARE(desktop.shown.last().title, QStringLiteral("Restoration Successfull"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // While the main program still runs, restore touches nothing and does not start a second copy.
    void refusedWhileTheMainProgramRuns()
    {
        Shop shop;
        QLockFile running(rst::instanceLockPath(shop.app));
        QVERIFY(running.tryLock(0));
        FakeDesktop desktop;
        rst::FrmRestore form(desktop, shop.app);
        QVERIFY(!form.startUp(50));
        QCOMPARE(desktop.shown.size(), 1);
        QCOMPARE(desktop.shown.first().icon, QMessageBox::Critical);
        QVERIFY(desktop.started.isEmpty());
    }

    // The program is built beside the main program and links nothing of it.
    void programLinksNothingOfTheMainProgram()
    {
        const QString program = QString::fromUtf8(qgetenv("KVL_TEST_ASSETS")) + "/restore";
        if (!QFileInfo(program).isExecutable())
            QSKIP("the restore program is not built");
        QProcess nm;
        nm.start("nm", {"-C", "--defined-only", program});
        if (!nm.waitForFinished(30000) || nm.exitCode() != 0)
            QSKIP("nm is not available");
        const QByteArray symbols = nm.readAllStandardOutput();
        QVERIFY(symbols.contains("rst::FrmRestore"));
        QVERIFY(!symbols.contains("kvl::"));
    }
};

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
