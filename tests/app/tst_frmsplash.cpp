#include "TestApp.h"
#include "Widgets.h"
#include "app/frmSplash.h"
#include "common/FileAttributes.h"

#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTimer>

using namespace kvl;
using kvl::test::child;

namespace {

bool writable(const QString &path)
{
    return QFileInfo(path).permissions() & QFile::WriteOwner;
}

// A folder as the previous run left it: every data file read-only, the data folder and the list hidden.
void leaveAsAfterExit(test::TestApp &app)
{
    app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n");
    app.writeFile("All Categories/Prs.mdb", "x");
    app.writeFile("All Categories/Tools/Hand.mdb", "x");
    app.writeFile("All Categories/Tools/Pictures/A.JPG", "x");
    setTreeFileAttributes(app.paths().dataFolder(), AttrReadOnly);
    setFileAttributes(app.paths().categoryListFile(), AttrHidden);
    setFileAttributes(app.paths().dataFolder(), AttrHidden);
}

const char *dataFiles[] = {"All Categories/Prs.mdb", "All Categories/Tools/Hand.mdb",
                           "All Categories/Tools/Pictures/A.JPG"};

// A file under the data folder whose attributes cannot be set, even by root: its full path is
// longer than the system takes, while its folder can still be listed.
struct UnsettableFile
{
    explicit UnsettableFile(test::TestApp &app) : m_app(app)
    {
        app.writeFile("All Categories/Tools/Hand.mdb", "x");
        const QByteArray here = QFile::encodeName(QDir::currentPath());
        if (::chdir(QFile::encodeName(app.path("All Categories/Tools")).constData()) != 0)
            return;
        while (QFile::encodeName(QDir::currentPath()).size() < 3900) {
            if (::mkdir(part.constData(), 0700) != 0 || ::chdir(part.constData()) != 0)
                break;
            ++depth;
        }
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
        made = fd >= 0 && QFile::encodeName(QDir::currentPath()).size() >= 3900;
        if (fd >= 0)
            ::close(fd);
        (void)!::chdir(here.constData());
    }
    // The temporary folder cannot remove what is too deep to name: take it down step by step.
    ~UnsettableFile()
    {
        const QByteArray here = QFile::encodeName(QDir::currentPath());
        if (::chdir(QFile::encodeName(m_app.path("All Categories/Tools")).constData()) != 0)
            return;
        for (int i = 0; i < depth; ++i)
            (void)!::chdir(part.constData());
        ::unlink(name.constData());
        for (int i = 0; i < depth; ++i) {
            (void)!::chdir("..");
            ::rmdir(part.constData());
        }
        (void)!::chdir(here.constData());
    }

    bool made = false;

private:
    test::TestApp &m_app;
    const QByteArray part = QByteArray(200, 'd');
    const QByteArray name = QByteArray(250, 'f');
    int depth = 0;
};

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void window()
    {
        test::TestApp app;
        frmSplash splash(app.context());
        splash.load();
        QCOMPARE(splash.objectName(), QString("frmSplash"));
        QCOMPARE(splash.size(), QSize(683, 271));
        QCOMPARE(child<QLabel>(splash, "lblVersion")->text(), QString("Version 1.0"));
        QCOMPARE(child<QLabel>(splash, "lblPlatform")->text(), QString("Platform : Linux"));
        for (QLabel *l : {child<QLabel>(splash, "lblVersion"), child<QLabel>(splash, "lblPlatform")}) {
            QVERIFY(l->alignment() & Qt::AlignRight);
            QVERIFY(l->font().bold());
            QVERIFY(l->fontMetrics().horizontalAdvance(l->text()) <= l->width());
        }
        QVERIFY(!child<QLabel>(splash, "imgLogo")->pixmap().isNull());
        QCOMPARE(child<QTimer>(splash, "Timer1")->interval(), 1000);
    }

    void loadMakesTheStoredDataPlain()
    {
        test::TestApp app;
        leaveAsAfterExit(app);
        frmSplash splash(app.context());
        splash.load();
        QVERIFY(splash.isSoleCopy());
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(app.services().messages.isEmpty());
        for (const char *f : dataFiles)
            QVERIFY2(writable(app.path(f)), f);
        QVERIFY(!isHidden(app.paths().categoryListFile()));
        QVERIFY(isHidden(app.paths().dataFolder())); // the data folder itself stays hidden
        QVERIFY(child<QTimer>(splash, "Timer1")->isActive());
    }

    void loadWithoutDataFolderChangesNothing()
    {
        test::TestApp app(false);
        frmSplash splash(app.context());
        splash.load();
        QVERIFY(splash.isSoleCopy());
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(!QFileInfo::exists(app.paths().dataFolder()));
        QVERIFY(!QFileInfo::exists(app.path(".hidden")));
    }

    void failureGoesToTheErrorReportAndTheTimerRuns()
    {
        test::TestApp app;
        UnsettableFile deep(app);
        QVERIFY(deep.made);
        frmSplash splash(app.context());
        splash.load();
        QVERIFY(splash.isSoleCopy());
        QCOMPARE(app.services().errors.size(), 1);
        QVERIFY(child<QTimer>(splash, "Timer1")->isActive());
    }

    // The user reads the report for longer than three ticks: the splash still waits for its
    // receiver and hands over three ticks after the report has closed.
    void reportLeftOpenStillHandsOver()
    {
        test::TestApp app;
        UnsettableFile deep(app);
        QVERIFY(deep.made);
        bool shownDuringReport = false;
        frmSplash splash(app.context());
        app.services().whileReportOpen = [&](const KvlError &) {
            shownDuringReport = splash.isVisible(); // the report has an owner on the screen
            QTimer reading; // three ticks and a half of the splash's timer
            reading.setSingleShot(true);
            reading.setInterval(child<QTimer>(splash, "Timer1")->interval() * 7 / 2);
            QSignalSpy closed(&reading, &QTimer::timeout);
            reading.start();
            QVERIFY(closed.wait(reading.interval() + 5000));
        };
        QSignalSpy handOver(&splash, &frmSplash::handOver);
        splash.load();
        QVERIFY(shownDuringReport);
        QCOMPARE(app.services().errors.size(), 1);
        QVERIFY(child<QTimer>(splash, "Timer1")->isActive());
        QCOMPARE(splash.tickCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(handOver.size(), 1, 5000);
        QCOMPARE(splash.tickCount(), 3);
    }

    void secondCopyIsRefused()
    {
        test::TestApp app;
        leaveAsAfterExit(app);
        QLockFile running(frmSplash::instanceLockPath(app.path()));
        QVERIFY(running.tryLock(0));

        frmSplash splash(app.context());

        splash.load();
        QVERIFY(!splash.isSoleCopy());
        const Message &m = app.services().lastMessage();
        QCOMPARE(m.text, QString("This application is already running."));
        QCOMPARE(m.title, QString("Application Active"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(app.services().quitCalled);
        QVERIFY(!child<QTimer>(splash, "Timer1")->isActive());
        // It ends before changing anything.
        for (const char *f : dataFiles)
            QVERIFY2(!writable(app.path(f)), f);
        QVERIFY(isHidden(app.paths().categoryListFile()));

        // Another application folder is another program.
        test::TestApp other;
        frmSplash elsewhere(other.context());
        elsewhere.load();
        QVERIFY(elsewhere.isSoleCopy());
    }

    void lockLastsAsLongAsTheSplashAndIsFreedAfter()
    {
        test::TestApp app;
        {
            frmSplash first(app.context());
            first.load();
            QVERIFY(first.isSoleCopy());
            QLockFile probe(frmSplash::instanceLockPath(app.path()));
            QVERIFY(!probe.tryLock(0));
        }
        frmSplash again(app.context());
        again.load();
        QVERIFY(again.isSoleCopy());
    }

    void brokenOffRestoreGoesToTheRestoreProgram_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("journal") << ".restore-journal" << QByteArray("swap\r\ndata=1\r\nlist=1\r\n");
        QTest::newRow("half copy") << ".restore-new/All Categories/Prs.mdb" << QByteArray("half");
    }
    // A restore broken off half way left its journal (the half-swapped data is not opened) or its
    // half copy: the restore program is started to put it in order and this program ends before
    // changing anything.
    void brokenOffRestoreGoesToTheRestoreProgram()
    {
        QFETCH(QString, left);
        QFETCH(QByteArray, content);
        test::TestApp app;
        leaveAsAfterExit(app);
        app.writeFile(left, content);
        frmSplash splash(app.context());
        splash.load();
        QCOMPARE(app.services().startedPrograms, QStringList{app.paths().program("restore")});
        QVERIFY(app.services().quitCalled);
        QVERIFY(!child<QTimer>(splash, "Timer1")->isActive());
        QVERIFY(app.services().errors.isEmpty());
        for (const char *f : dataFiles)
            QVERIFY2(!writable(app.path(f)), f);
        // The lock is free for the restore program.
        QLockFile probe(frmSplash::instanceLockPath(app.path()));
        QVERIFY(probe.tryLock(0));
        probe.unlock();

        // A restore program that cannot be started is reported; the data stays shut all the same.
        test::TestApp broken;
        leaveAsAfterExit(broken);
        broken.writeFile(".restore-journal", "done\r\n");
        broken.services().startSucceeds = false;
        frmSplash second(broken.context());
        second.load();
        QCOMPARE(broken.services().errors.size(), 1);
        QVERIFY(broken.services().quitCalled);
        QVERIFY(!child<QTimer>(second, "Timer1")->isActive());
        for (const char *f : dataFiles)
            QVERIFY2(!writable(broken.path(f)), f);
    }

    void thirdTickHandsOver()
    {
        test::TestApp app;
        frmSplash splash(app.context());
        splash.load();
        splash.show();
        QSignalSpy handOver(&splash, &frmSplash::handOver);
        splash.Timer1_Timer();
        splash.Timer1_Timer();
        QCOMPARE(handOver.size(), 0);
        QVERIFY(child<QTimer>(splash, "Timer1")->isActive());
        splash.Timer1_Timer();
        QCOMPARE(handOver.size(), 1);
        QVERIFY(!child<QTimer>(splash, "Timer1")->isActive());
        QVERIFY(!splash.isVisible());
        QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_frmsplash.moc"
