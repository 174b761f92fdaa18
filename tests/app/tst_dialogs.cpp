/*
 * Checks, with Qt Test, the error dialog, the about box and the desktop services behind them. The
 * cases cover the dialog's layout and details toggle, repeated error reports, and which window
 * owns a report when none is active. They also cover the system information lookup through stored
 * registry values, registry reads and writes, which mounts count as drives, and how programs and
 * documents are started. Several cases use a TestApp whose services record what happens, or put
 * scripts in a temporary folder on the search path.
 */
#include "ModalDialogs.h"
#include "TestApp.h"
#include "Widgets.h"
#include "app/ErrDialog.h"
#include "app/QtServices.h"
#include "app/frmAbout.h"
#include "common/KvlError.h"
#include "common/Registry.h"
#include "common/Twips.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QTest>

using namespace kvl;
using kvl::test::child;

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void errDialogDetailsToggle()
    {
        // setDetails fills the read-only details text from the error's report text, with the
        // number line first and the description line second.
        ErrDialog dlg;
        dlg.setDetails(KvlError(76, "Path not found").reportText());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QString("Error"));
        QCOMPARE(
            child<QLabel>(dlg, "lblMessage")->text(),
            QString("An Error has occurred.Please click on 'Show Details' Button to know the details of the error."));
        QVERIFY(child<QLabel>(dlg, "lblMessage")->font().bold());
        QCOMPARE(child<QLabel>(dlg, "lblMessage")->font().pointSize(), 12);
        QVERIFY(child<QPushButton>(dlg, "CmdOK")->isDefault());
        QVERIFY(child<QPlainTextEdit>(dlg, "TxtDetails")->isReadOnly());
        QCOMPARE(child<QPlainTextEdit>(dlg, "TxtDetails")->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(child<QPlainTextEdit>(dlg, "TxtDetails")->toPlainText(),
                 QString("Error Number : 76\nError Description : Path not found"));

        // Both sizes have the same width; only the height changes between collapsed and expanded.
        const QSize collapsed(px(6075), px(1665));
        const QSize expanded(px(6075), px(3720));
        QCOMPARE(dlg.size(), collapsed);
        QCOMPARE(child<QPushButton>(dlg, "CmdDetails")->text(), QString("Show Details >>"));
        // The check rests on the details box's place: collapsed, it starts at or below the
        // dialog's height.
        QVERIFY(child<QPlainTextEdit>(dlg, "TxtDetails")->geometry().top() >= collapsed.height()); // out of sight

        QTest::mouseClick(child<QPushButton>(dlg, "CmdDetails"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>(dlg, "CmdDetails")->text(), QString(">> Hide Details"));
        QCOMPARE(dlg.size(), expanded);
        // Expanded, the whole details box must fit inside the dialog.
        QVERIFY(dlg.rect().contains(child<QPlainTextEdit>(dlg, "TxtDetails")->geometry()));

        QTest::mouseClick(child<QPushButton>(dlg, "CmdDetails"), Qt::LeftButton);
        QCOMPARE(child<QPushButton>(dlg, "CmdDetails")->text(), QString("Show Details >>"));
        QCOMPARE(dlg.size(), collapsed);

        // No Cancel button: Esc does nothing; OK closes.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(child<QPushButton>(dlg, "CmdOK"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        // Closing with OK leaves the dialog's result as Accepted.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void errorReportShowsOnlyTheLatestErrorCollapsed()
    {
        QtServices services;
        QStringList details, captions;
        // Each report is a modal dialog; whenModal queues this handler for the next one, which
        // records the details and caption, expands the report and presses OK.
        const auto inspectAndClose = [&](ErrDialog *dlg) {
            details << child<QPlainTextEdit>(dlg, "TxtDetails")->toPlainText();
            captions << child<QPushButton>(dlg, "CmdDetails")->text();
            // Expanding the first report before closing it lets the second report's caption show
            // whether a new report starts collapsed again.
            child<QPushButton>(dlg, "CmdDetails")->click(); // leave it expanded
            child<QPushButton>(dlg, "CmdOK")->click();
        };
        test::whenModal<ErrDialog>(inspectAndClose);
        services.errorReport(KvlError(53, "File not found"));
        test::whenModal<ErrDialog>(inspectAndClose);
        services.errorReport(KvlError(70, "Permission denied"));
        QCOMPARE(details, (QStringList{"Error Number : 53\nError Description : File not found",
                                       "Error Number : 70\nError Description : Permission denied"}));
        // Both captions read Show Details, so the second report did not keep the first one's
        // expanded state.
        QCOMPARE(captions, (QStringList{"Show Details >>", "Show Details >>"}));
    }

    // At start-up nothing is active yet: a report raised then is owned by the window on the
    // screen, stands over it and has no task bar entry of its own.
    void reportWithoutActiveWindowIsOwned()
    {
        QWidget splash(nullptr, Qt::SplashScreen);
        // WA_ShowWithoutActivating keeps the splash window from being activated when it is shown,
        // so it can be on the screen without being active.
        splash.setAttribute(Qt::WA_ShowWithoutActivating);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        {
            // The active window goes away; the splash window is on the screen, not active.
            QWidget other;
            // other is destroyed at the closing brace of this block, and that is what takes the
            // active window away.
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        // QTRY_VERIFY polls, since the change of active window arrives through the event loop.
        QTRY_VERIFY(!QApplication::activeWindow());
        // With no active window, dialogParent must give the visible splash window.
        QCOMPARE(QtServices::dialogParent(), &splash);
        ErrDialog report(QtServices::dialogParent());
        report.show();
        QVERIFY(report.windowHandle());
        // The ownership shows up as the report's window being transient for the splash window.
        QCOMPARE(report.windowHandle()->transientParent(), splash.windowHandle());
    }

    void aboutBox()
    {
        // TestApp supplies the context whose services record messages and started programs for the
        // checks below.
        test::TestApp app;
        frmAbout about(app.context());
        QCOMPARE(about.windowTitle(), QString("About Korvelle"));
        QCOMPARE(about.windowType(), Qt::Tool); // a fixed tool window, kept off the task bar
        QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(child<QLabel>(about, "lblVersion")->text(), QString("Version 1.0"));
        QCOMPARE(child<QLabel>(about, "lblPlatform")->text(), QString("Platform : Linux"));
        const QList<QLabel *> titles = {child<QLabel>(about, "lblTitle"), child<QLabel>(about, "lblTitleShadow"),
                                        child<QLabel>(about, "lblTitleFront")};
        // Expected left edges of the three title copies, passed through px like the dialog sizes
        // above; each copy sits a little to the right of the one before.
        const int lefts[] = {3120, 3165, 3195};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(titles[i]->text(), QString("Korvelle"));
            QCOMPARE(titles[i]->x(), px(lefts[i]));
            QVERIFY(titles[i]->font().bold() && titles[i]->font().underline());
            // Each title label must be wider than its text, so the title is not cut off.
            QVERIFY(titles[i]->fontMetrics().horizontalAdvance("Korvelle") < titles[i]->width());
        }
        QCOMPARE(child<QLabel>(about, "lblTitleFront")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(child<QLabel>(about, "lblTitleShadow")->palette().color(QPalette::WindowText), QColor(135, 187, 226));
        // The red copy stands in front of the other two.
        const QObjectList order = about.children();
        QVERIFY(order.indexOf(child<QLabel>(about, "lblTitleFront")) >
                order.indexOf(child<QLabel>(about, "lblTitleShadow")));
        QVERIFY(order.indexOf(child<QLabel>(about, "lblTitleFront")) > order.indexOf(child<QLabel>(about, "lblTitle")));
        QVERIFY(child<QPushButton>(about, "cmdOK")->isDefault());
        QCOMPARE(child<QPushButton>(about, "cmdSysInfo")->text(), QString("&System Info..."));
        // Each button must have room for its caption, measured without the mnemonic sign, plus 8
        // pixels.
        for (QPushButton *b : {child<QPushButton>(about, "cmdOK"), child<QPushButton>(about, "cmdSysInfo")})
            QVERIFY(b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) + 8 <= b->width());

        // Esc and Enter both close the box.
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            // The same box is shown again for each key, and each key must close it.
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            QTest::keyClick(&about, Qt::Key(key));
            QVERIFY(!about.isVisible());
        }
    }

    void systemInfo_data()
    {
        QTest::addColumn<QString>("pathValue");   // "-": not set
        QTest::addColumn<QString>("msinfoValue"); // "-": not set; "@" stands for a folder holding the tool
        QTest::addColumn<QString>("expected");    // the program started; "" = the unavailable message
        QTest::newRow("neither set") << "-"
                                     << "-"
                                     << "";
        QTest::newRow("command line") << "/bin/sh -c true"
                                      << "-"
                                      << "/bin/sh -c true";
        QTest::newRow("command line wins") << "/bin/sh"
                                           << "@"
                                           << "/bin/sh";
        // A bare program name is looked up on the search path; systemInfo replaces SH with the
        // path that lookup finds for sh.
        QTest::newRow("bare name on the search path") << "sh"
                                                      << "-"
                                                      << "SH";
        // A PATH value that is set but cannot be started, or is empty, gives the message; it does
        // not fall back to the tool folder.
        QTest::newRow("command line not found") << "/no/such/tool --x"
                                                << "@"
                                                << "";
        QTest::newRow("empty command line") << ""
                                            << "@"
                                            << "";
        QTest::newRow("tool folder") << "-"
                                     << "@"
                                     << "@/MSINFO32.EXE";
        QTest::newRow("tool folder without the tool") << "-"
                                                      << "/no/such/folder"
                                                      << "";
        // A folder written with a drive letter and backslashes is not found here, so the message
        // follows.
        QTest::newRow("tool folder with a Windows path") << "-"
                                                         << "C:\\Windows\\System32"
                                                         << "";
    }
    void systemInfo()
    {
        QFETCH(QString, pathValue);
        QFETCH(QString, msinfoValue);
        QFETCH(QString, expected);
        test::TestApp app;
        const QString toolFolder = app.path("Tools");
        // Every row gets a tool folder holding an owner-executable script with the tool's name, so
        // the rows that use @ find the tool.
        app.writeFile("Tools/MSINFO32.EXE", "#!/bin/sh\n");
        QFile::setPermissions(app.path("Tools/MSINFO32.EXE"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        msinfoValue.replace("@", toolFolder);
        expected.replace("@", toolFolder);
        // SH becomes the path found for sh, or empty when /bin/sh is missing; an empty value turns
        // that row into a message case.
        expected.replace("SH", QFileInfo("/bin/sh").exists() ? QStandardPaths::findExecutable("sh") : QString());
        // A "-" leaves the registry value unwritten, so it is read as not set.
        if (pathValue != "-")
            writeRegistryString(app.context(), "PATH", pathValue, frmAbout::sysInfoKey());
        if (msinfoValue != "-")
            writeRegistryString(app.context(), "MSINFO", msinfoValue, frmAbout::sysInfoLocationKey());

        frmAbout about(app.context());
        child<QPushButton>(about, "cmdSysInfo")->click();
        // An empty expectation means nothing was started and the last message is the unavailable
        // one, titled with the program's name, with no icon and only an OK button.
        if (expected.isEmpty()) {
            QVERIFY(app.services().startedPrograms.isEmpty());
            const Message &m = app.services().lastMessage();
            QCOMPARE(m.text, QString("System Information Is Unavailable At This Time"));
            QCOMPARE(m.title, QString("Korvelle"));
            QCOMPARE(m.icon, MsgIcon::None);
            QCOMPARE(m.buttons, MsgButtons::Ok);
        } else {
            // Otherwise exactly the expected command was started, and no message at all was shown.
            QCOMPARE(app.services().startedPrograms, QStringList{expected});
            QVERIFY(app.services().messages.isEmpty());
        }
    }

    void systemInfoStartFailureSaysUnavailable()
    {
        test::TestApp app;
        writeRegistryString(app.context(), "PATH", "/bin/sh", frmAbout::sysInfoKey());
        // With startSucceeds off, the services report a failed start, so even a valid PATH ends in
        // the unavailable message.
        app.services().startSucceeds = false;
        frmAbout about(app.context());
        child<QPushButton>(about, "cmdSysInfo")->click();
        QCOMPARE(app.services().lastMessage().text, QString("System Information Is Unavailable At This Time"));
    }

    void registryValues()
    {
        test::TestApp app;
        const QString key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
        // Reading a value that was never written throws KvlError instead of returning an empty
        // string.
        QVERIFY_THROWS_EXCEPTION(KvlError, readRegistryString(app.context(), key, "PATH"));
        writeRegistryString(app.context(), "PATH", "C:\\Tools\\msinfo32.exe /x", key);
        QCOMPARE(readRegistryString(app.context(), key, "PATH"), QString("C:\\Tools\\msinfo32.exe /x"));
        // The backslash-separated key is stored in the settings as a slash-separated group path,
        // with the value name last.
        QCOMPARE(app.context().settings()->value("SOFTWARE/Microsoft/Shared Tools/MSINFO/PATH").toString(),
                 QString("C:\\Tools\\msinfo32.exe /x"));
        // Another key's value of the same name is another value.
        QVERIFY_THROWS_EXCEPTION(KvlError, readRegistryString(app.context(), "SOFTWARE\\Other", "PATH"));
    }

    void pseudoFileSystemsAreNoDrives_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("pseudo");
        // isPseudoFileSystem decides by both the file system type and the root path: ext4 under
        // /sys still counts as pseudo, while ext4 at /, vfat and iso9660 mounts do not.
        QTest::newRow("proc") << QByteArray("proc") << "/proc" << true;
        QTest::newRow("tmpfs") << QByteArray("tmpfs") << "/run" << true;
        QTest::newRow("under sys") << QByteArray("ext4") << "/sys/firmware" << true;
        QTest::newRow("root") << QByteArray("ext4") << "/" << false;
        QTest::newRow("stick") << QByteArray("vfat") << "/media/user/STICK" << false;
        QTest::newRow("disc") << QByteArray("iso9660") << "/media/user/CDROM" << false;
        // The restore program offers the same drives.
        QTest::newRow("portal") << QByteArray("fuse.portal") << "/home/user/portal" << true;
        QTest::newRow("gvfs") << QByteArray("fuse.gvfsd-fuse") << "/home/user/.gvfs" << true;
    }
    void pseudoFileSystemsAreNoDrives()
    {
        QFETCH(QByteArray, type);
        QFETCH(QString, root);
        QFETCH(bool, pseudo);
        QCOMPARE(isPseudoFileSystem(type, root), pseudo);
    }

    void drivesEndWithTheHomeFolder()
    {
        QtServices services;
        const QList<Drive> drives = services.drives();
        // The list must not be empty, must end with the home folder, and must leave out every path
        // under /proc or /sys.
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.last().rootPath, QDir::homePath());
        for (const Drive &d : drives)
            QVERIFY(!d.rootPath.startsWith("/proc") && !d.rootPath.startsWith("/sys"));
    }

    void startProgramNeedsAnAbsolutePath()
    {
        QtServices services;
        // A bare name is refused and a missing absolute path fails; here, only the existing
        // absolute program starts.
        QVERIFY(!services.startProgram("sh", {"-c", "true"}));
        QVERIFY(!services.startProgram("/no/such/program"));
        QVERIFY(services.startProgram("/bin/sh", {"-c", "true"}));
    }
    // A document is handed to the desktop's opener only when the desktop names a program for
    // its type; otherwise the caller says where the file is. Without the type query the opener
    // alone decides.
    void documentsOpenOnlyWithAProgramForThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("query");
        QTest::addColumn<bool>("opens");
        QTest::newRow("PDF viewer named") << "list.pdf" << true << true;
        QTest::newRow("no word processor") << "list.doc" << true << false;
        QTest::newRow("no type query") << "list.doc" << false << true;
    }
    void documentsOpenOnlyWithAProgramForThem()
    {
        QFETCH(QString, file);
        QFETCH(bool, query);
        QFETCH(bool, opens);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("bin"));
        const QString opened = dir.filePath("opened");
        // script writes an owner-executable shell script into dir/bin, which becomes the whole
        // search path below.
        auto script = [&](const QString &name, const QByteArray &body) {
            QFile f(dir.filePath("bin/" + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + body);
            f.close();
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        };
        // The desktop knows a PDF viewer and no word processor.
        if (query)
            script("xdg-mime",
                   "case \"$1 $2\" in\n"
                   "'query filetype') case \"$3\" in *.pdf) echo application/pdf;; *) echo text/rtf;; esac;;\n"
                   "'query default') [ \"$3\" = application/pdf ] && echo viewer.desktop;;\n"
                   "esac\nexit 0\n");
        // This xdg-open only writes its argument into the file named opened, so that file existing
        // shows that the opener ran.
        script("xdg-open", "echo \"$1\" > '" + opened.toLocal8Bit() + "'\n");
        const QString path = dir.filePath(file);
        QFile document(path);
        QVERIFY(document.open(QIODevice::WriteOnly));
        // Each document gets contents that match its extension.
        document.write(file.endsWith(".pdf") ? "%PDF-1.4\n" : "{\\rtf1 }\n");
        document.close();

        const QByteArray oldPath = qgetenv("PATH");
        // PATH is narrowed to the scripts folder, so openDocument finds these scripts and no
        // others; it is put back right after the call, before any check can fail.
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")));
        QtServices services;
        const bool result = services.openDocument(path);
        qputenv("PATH", oldPath);
        QCOMPARE(result, opens);
        // QTRY_VERIFY waits for the opener, which may finish after openDocument returns; when
        // nothing is to open, the file must already be absent.
        if (opens)
            QTRY_VERIFY(QFileInfo::exists(opened));
        else
            QVERIFY(!QFileInfo::exists(opened));
    }
};

// QTEST_MAIN creates the application the widgets need and runs each private slot as a test, with
// each _data slot feeding the slot of the same name.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
