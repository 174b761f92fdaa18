/*
 * Checks the attribute helpers from FileAttributes.h against real files that each test writes
 * through a fresh test::TestApp. The tests cover read-only and plain modes set across a tree,
 * links left alone by the tree walk, and hidden names recorded in the parent folder's ".hidden"
 * list. They also cover the KvlError thrown for a missing path and the text it reports,
 * removeFromCollection and isDatabaseFile.
 */
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "TestApp.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

class TestFileAttributes : public QObject
{
    Q_OBJECT

    static bool writable(const QString &path) { return QFileInfo(path).permissions() & QFile::WriteOwner; }
    // The owner, group and other bits (the "user" bits tell what the running user may do).
    static QFile::Permissions modeBits(const QString &path)
    {
        // Because the user bits are masked out, comparing the result with ReadOwner alone also
        // proves that no group or other bit is left set.
        return QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    }

private slots:
    void treeAttributesReachEveryFileButNotFolders()
    {
        test::TestApp app;
        app.writeFile("All Categories/Prs.mdb", "x");
        app.writeFile("All Categories/Tools/Hand.mdb", "x");
        app.writeFile("All Categories/Tools/Pictures/A.JPG", "x");
        const QString data = app.paths().dataFolder();

        setTreeFileAttributes(data, AttrReadOnly);
        // Read-only clears every write bit and also the group and other read bits, leaving the
        // mode at owner read only.
        QCOMPARE(modeBits(app.path("All Categories/Prs.mdb")), QFile::ReadOwner);
        for (const char *f : {"All Categories/Prs.mdb", "All Categories/Tools/Hand.mdb", "All Categories/Tools/Pictures/A.JPG"}) {
            QVERIFY2(!writable(app.path(f)), f);
            QVERIFY(!isHidden(app.path(f)));
        }
        // Folders keep their owner write bit, so the walk changes files and never the folders it
        // passes through.
        QVERIFY(QFileInfo(app.path("All Categories/Tools")).permissions() & QFile::WriteOwner);

        setTreeFileAttributes(data, AttrPlain);
        // Plain restores owner read and write and nothing for group or other.
        QCOMPARE(modeBits(app.path("All Categories/Prs.mdb")), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(writable(app.path("All Categories/Tools/Hand.mdb")));
        QVERIFY(writable(app.path("All Categories/Tools/Pictures/A.JPG")));
    }

    // A linked folder or file below the data folder is not walked: it may hold the user's own
    // files, or lead back up the tree.
    void linksAreLeftAlone()
    {
        test::TestApp app;
        QTemporaryDir outside;
        const QString photo = outside.filePath("photo.jpg");
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        app.writeFile("All Categories/Tools/Hand.mdb", "x");
        // Three links are made: a folder outside the data folder, a single outside file, and a
        // link back to the data folder itself. The call below must still return.
        QVERIFY(QFile::link(outside.path(), app.path("All Categories/Tools/Pictures")));
        QVERIFY(QFile::link(photo, app.path("All Categories/Tools/linked.jpg")));
        QVERIFY(QFile::link(app.paths().dataFolder(), app.path("All Categories/Tools/loop")));

        setTreeFileAttributes(app.paths().dataFolder(), AttrReadOnly);
        QVERIFY(!writable(app.path("All Categories/Tools/Hand.mdb")));
        // The outside file keeps its write bit, which shows that neither the linked folder nor the
        // linked file was changed.
        QCOMPARE(modeBits(photo) & QFile::WriteOwner, QFile::WriteOwner);
    }

    void hiddenListsTheNameAndPlainRemovesIt()
    {
        test::TestApp app;
        app.writeFile("Config.dll", "1Tools\r\n");
        setFileAttributes(app.path("Config.dll"), AttrHidden);
        setFileAttributes(app.paths().dataFolder(), AttrHidden);
        QVERIFY(isHidden(app.path("Config.dll")));
        QVERIFY(isHidden(app.paths().dataFolder()));
        // Both names go into the one ".hidden" file of their shared parent, one per line in the
        // order they were hidden, each ending in a bare newline.
        QCOMPARE(app.readFile(".hidden"), QByteArray("Config.dll\nAll Categories\n"));
        QVERIFY(writable(app.path("Config.dll"))); // hidden alone is not read-only

        setFileAttributes(app.path("Config.dll"), AttrPlain);
        QVERIFY(!isHidden(app.path("Config.dll")));
        // Clearing one name leaves the other name listed.
        QVERIFY(isHidden(app.paths().dataFolder()));
        setFileAttributes(app.paths().dataFolder(), AttrPlain);
        // When the last name is cleared, the ".hidden" file is deleted rather than left empty.
        QVERIFY(!QFileInfo::exists(app.path(".hidden")));
    }

    void missingFileThrows()
    {
        test::TestApp app;
        // A path that does not exist is reported by throwing, not ignored.
        QVERIFY_THROWS_EXCEPTION(KvlError, setFileAttributes(app.path("nothing"), AttrPlain));
    }

    void removeFromCollection_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Every equal entry is removed and the order of the remaining entries is kept. Matching is
        // exact, so a name differing only in case survives, and an absent text or an empty list
        // leaves the list unchanged.
        QTest::newRow("every copy") << QStringList{"Picture", "A", "Picture", "Picture"} << "Picture" << QStringList{"A"};
        QTest::newRow("case-sensitive") << QStringList{"picture", "Picture"} << "Picture" << QStringList{"picture"};
        QTest::newRow("absent") << QStringList{"A", "B"} << "C" << QStringList{"A", "B"};
        QTest::newRow("empty") << QStringList{} << "A" << QStringList{};
    }
    void removeFromCollection()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        kvl::removeFromCollection(list, text);
        QCOMPARE(list, expected);
    }

    void isDatabaseFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        // Only the lower-case ".mdb" suffix counts. A path that is nothing but ".mdb" passes,
        // while "mdb" without the dot fails.
        QTest::newRow("mdb") << "/a/Hand.mdb" << true;
        QTest::newRow("upper case") << "/a/Hand.MDB" << false;
        QTest::newRow("other") << "/a/Hand.mdbx" << false;
        QTest::newRow("exactly") << ".mdb" << true;
        QTest::newRow("short") << "mdb" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isDatabaseFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(kvl::isDatabaseFile(path), expected);
    }

    void errorReportText()
    {
        KvlError e(76, "Path not found");
        // The number and the description are joined by CRLF, each with its own label.
        QCOMPARE(e.reportText(), QString("Error Number : 76\r\nError Description : Path not found"));
    }
};

QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
