#include "common/AppPaths.h"
#include "common/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Sets an environment variable for one scope.
struct ScopedEnv
{
    const char *name;
    QByteArray saved;
    bool had;
    ScopedEnv(const char *n, const QByteArray &value, bool set) : name(n), saved(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
};

} // namespace

class TestSafeFiles : public QObject
{
    Q_OBJECT

private slots:
    void lockPathIsNeverInASharedFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // "private", "shared", "link", "unset"
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("private runtime folder") << "private" << true;
        QTest::newRow("runtime folder others may enter") << "shared" << false;
        QTest::newRow("runtime folder is a link") << "link" << false;
        QTest::newRow("no runtime folder") << "unset" << false;
    }
    // The lock lies in the user's own runtime folder, else in the application folder: never where
    // another user could create it first.
    void lockPathIsNeverInASharedFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        QTemporaryDir dir;
        const QString app = dir.filePath("app");
        QDir().mkpath(app);
        QString folder = dir.filePath("run");
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), runtime == "shared" ? 01777 : 0700);
        if (runtime == "link") {
            QVERIFY(QFile::link(folder, dir.filePath("run-link")));
            folder = dir.filePath("run-link");
        }
        ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(folder), runtime != "unset");
        const QString lock = kfs::instanceLockPath(app);
        QCOMPARE(QFileInfo(lock).absolutePath(), inRuntime ? folder : app);
        QVERIFY(!lock.startsWith(QDir::tempPath() + "/korvelle-"));
        // One application folder, one lock; another folder, another lock.
        QCOMPARE(kfs::instanceLockPath(app + "/"), lock);
        QVERIFY(kfs::instanceLockPath(dir.filePath("other")) != lock);
    }

    // Nothing is written or changed through a link: a file's attributes, its folder's ".hidden"
    // list, or a whole-file write into a place a link holds.
    void linksAreNeverWrittenThrough()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString mine = outside.filePath("mine.txt");
        writeFile(mine, "A.mdb\n");
        ::chmod(QFile::encodeName(mine).constData(), 0644);
        const QString data = dir.filePath("data");
        writeFile(data + "/A.mdb", "a");
        QVERIFY(QFile::link(mine, data + "/.hidden"));
        QVERIFY(QFile::link(mine, data + "/Linked.mdb"));

        kfs::setTreeFileAttributes(data, kfs::AttrReadOnly);
        kfs::setFileAttributes(data + "/Linked.mdb", kfs::AttrReadOnly);
        kfs::setFileAttributes(data + "/A.mdb", kfs::AttrPlain | kfs::AttrHidden);
        kfs::writeFileWhole(data + "/Linked.mdb", "new content");

        QCOMPARE(contentOf(mine), QByteArray("A.mdb\n"));
        struct stat st{};
        QVERIFY(::stat(QFile::encodeName(mine).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0644));
        QVERIFY(!QFileInfo(data + "/Linked.mdb").isSymLink());
        QCOMPARE(contentOf(data + "/Linked.mdb"), QByteArray("new content"));
        QVERIFY(kfs::isHidden(data + "/A.mdb"));
        QVERIFY(!QFileInfo(data + "/.hidden").isSymLink());
    }

    // A pipe is refused by its type before anything is read from it, so a copy never blocks.
    void copyRefusesWhatIsNoFile()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        writeFile(dir.filePath("file"), "content");
        QVERIFY(QFile::link(dir.filePath("file"), dir.filePath("link")));
        QVERIFY_THROWS_EXCEPTION(kfs::FileError, kfs::copyFileChecked(pipe, dir.filePath("copy1")));
        QVERIFY_THROWS_EXCEPTION(kfs::FileError, kfs::copyFileChecked(dir.filePath("link"), dir.filePath("copy2")));
        QCOMPARE(kfs::copyFileChecked(dir.filePath("link"), dir.filePath("copy3"), kfs::SourceLinks::Follow).size, 7);
        const kfs::TreeListing listing = kfs::listTree(dir.path());
        QCOMPARE(listing.files, QStringList({"copy3", "file"}));
        QCOMPARE(listing.skipped, QStringList({"link", "pipe"}));
    }

    // The data lives beside the programs when their folder can be written, else in the user's data
    // folder ($XDG_DATA_HOME, or ~/.local/share when that is unset or not absolute), made private.
    void dataRootFollowsTheProgramsFolder()
    {
        QTemporaryDir home;
        const QString programs = home.filePath("programs");
        QVERIFY(QDir().mkpath(programs));
        QCOMPARE(kfs::dataRoot(programs + "/"), programs);

        const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString absent = home.filePath("not-there/programs"); // nobody can write into it
        const struct
        {
            QByteArray xdg;
            QString root;
        } cases[] = {
            {QFile::encodeName(home.filePath("xdg")), home.filePath("xdg/korvelle")},
            {"relative/data", home.filePath(".local/share/korvelle")},
            {"", home.filePath(".local/share/korvelle")},
        };
        for (const auto &c : cases) {
            qputenv("XDG_DATA_HOME", c.xdg);
            QCOMPARE(kfs::dataRoot(absent), c.root);
        }
        QCOMPARE(kfs::makeDataRoot(absent), home.filePath(".local/share/korvelle"));
        struct stat st{};
        QVERIFY(::stat(QFile::encodeName(home.filePath(".local/share/korvelle")).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        if (::geteuid() != 0) { // the superuser may write into any folder
            QVERIFY(QFile::setPermissions(programs, QFile::ReadOwner | QFile::ExeOwner));
            QCOMPARE(kfs::dataRoot(programs), home.filePath(".local/share/korvelle"));
            QFile::setPermissions(programs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Everything the program writes follows the data root; its own files stay with the programs.
        const kvl::AppPaths paths("/usr/lib/korvelle", home.filePath("data"));
        QCOMPARE(paths.dataFolder(), home.filePath("data/All Categories"));
        QCOMPARE(paths.categoryListFile(), home.filePath("data/Config.dll"));
        QCOMPARE(paths.fromTreePath("All Categories\\Tools"), home.filePath("data/All Categories/Tools"));
        QCOMPARE(paths.restoreJournal(), home.filePath("data/.restore-journal"));
        QCOMPARE(paths.defaultPicture(), QString("/usr/lib/korvelle/Default.jpg"));
        QCOMPARE(paths.program("restore"), QString("/usr/lib/korvelle/restore"));
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldXdg);
        if (oldXdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
    }
};

QTEST_MAIN(TestSafeFiles)
#include "tst_safefiles.moc"
