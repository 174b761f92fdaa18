#include "TestApp.h"
#include "app/frmSplash.h"
#include "common/FileAttributes.h"

#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QSignalSpy>
#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTimer>

using namespace kvl;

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

} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private slots:
    void window()
    {
        test::TestApp app;
        frmSplash splash(app.context());
        QCOMPARE(splash.objectName(), QString("frmSplash"));
        QCOMPARE(splash.size(), QSize(683, 271));
        QCOMPARE(splash.lblVersion->text(), QString("Version 1.0"));
        QCOMPARE(splash.lblPlatform->text(), QString("Platform : Linux"));
        for (QLabel *l : {splash.lblVersion, splash.lblPlatform}) {
            QVERIFY(l->alignment() & Qt::AlignRight);
            QVERIFY(l->font().bold());
            QVERIFY(l->fontMetrics().horizontalAdvance(l->text()) <= l->width());
        }
        QVERIFY(!splash.imgLogo->pixmap().isNull());
        QCOMPARE(splash.Timer1->interval(), 1000);
    }

    void loadMakesTheStoredDataPlain()
    {
        test::TestApp app;
        leaveAsAfterExit(app);
        frmSplash splash(app.context());
        QVERIFY(splash.isSoleCopy());
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(app.services().messages.isEmpty());
        for (const char *f : dataFiles)
            QVERIFY2(writable(app.path(f)), f);
        QVERIFY(!isHidden(app.paths().categoryListFile()));
        QVERIFY(isHidden(app.paths().dataFolder())); // the data folder itself stays hidden
        QVERIFY(splash.Timer1->isActive());
    }

    void loadWithoutDataFolderChangesNothing()
    {
        test::TestApp app(false);
        frmSplash splash(app.context());
        QVERIFY(splash.isSoleCopy());
        QVERIFY(app.services().errors.isEmpty());
        QVERIFY(!QFileInfo::exists(app.paths().dataFolder()));
        QVERIFY(!QFileInfo::exists(app.path(".hidden")));
    }

    void failureGoesToTheErrorReportAndTheTimerRuns()
    {
        test::TestApp app;
        app.writeFile("All Categories/Tools/Hand.mdb", "x");
        // A file whose attributes cannot be set, even by root: its full path is longer than the
        // system takes, while its folder can still be listed.
        const QByteArray here = QFile::encodeName(QDir::currentPath());
        QVERIFY(::chdir(QFile::encodeName(app.path("All Categories/Tools")).constData()) == 0);
        const QByteArray part(200, 'd');
        const QByteArray name(250, 'f');
        int depth = 0;
        while (QFile::encodeName(QDir::currentPath()).size() < 3900) {
            QVERIFY(::mkdir(part.constData(), 0700) == 0 && ::chdir(part.constData()) == 0);
            ++depth;
        }
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(::chdir(here.constData()) == 0);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The temporary folder cannot remove what is too deep to name: take it down step by step.
        const auto removeDeepTree = qScopeGuard([&] {
            if (::chdir(QFile::encodeName(app.path("All Categories/Tools")).constData()) != 0)
                return;
            for (int i = 0; i < depth; ++i)
                (void)!::chdir(part.constData());
            ::unlink(name.constData());
            for (int i = 0; i < depth; ++i) {
                (void)!::chdir("..");
                ::rmdir(part.constData());
            }
            (void)!::chdir(here.constData());
        });
        frmSplash splash(app.context());
        QVERIFY(splash.isSoleCopy());
        QCOMPARE(app.services().errors.size(), 1);
        QVERIFY(splash.Timer1->isActive());
    }

    void secondCopyIsRefused()
    {
        test::TestApp app;
        leaveAsAfterExit(app);
        QLockFile running(frmSplash::instanceLockPath(app.path()));
        QVERIFY(running.tryLock(0));

        frmSplash splash(app.context());
        QVERIFY(!splash.isSoleCopy());
        const Message &m = app.services().lastMessage();
        QCOMPARE(m.text, QString("This application is already running."));
        QCOMPARE(m.title, QString("Application Active"));
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(app.services().quitCalled);
        QVERIFY(!splash.Timer1->isActive());
        // It ends before changing anything.
        for (const char *f : dataFiles)
            QVERIFY2(!writable(app.path(f)), f);
        QVERIFY(isHidden(app.paths().categoryListFile()));

        // Another application folder is another program.
        test::TestApp other;
        frmSplash elsewhere(other.context());
        QVERIFY(elsewhere.isSoleCopy());
    }

    void lockLastsAsLongAsTheSplashAndIsFreedAfter()
    {
        test::TestApp app;
        {
            frmSplash first(app.context());
            QVERIFY(first.isSoleCopy());
            QLockFile probe(frmSplash::instanceLockPath(app.path()));
            QVERIFY(!probe.tryLock(0));
        }
        frmSplash again(app.context());
        QVERIFY(again.isSoleCopy());
    }

    void thirdTickHandsOver()
    {
        test::TestApp app;
        frmSplash splash(app.context());
        splash.show();
        QSignalSpy handOver(&splash, &frmSplash::handOver);
        splash.Timer1_Timer();
        splash.Timer1_Timer();
        QCOMPARE(handOver.size(), 0);
        QVERIFY(splash.Timer1->isActive());
        splash.Timer1_Timer();
        QCOMPARE(handOver.size(), 1);
        QVERIFY(!splash.Timer1->isActive());
        QVERIFY(!splash.isVisible());
        QCOMPARE(splash.cursor().shape(), Qt::WaitCursor);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_frmsplash.moc"
