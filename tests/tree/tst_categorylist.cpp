/*
 * Tests CategoryList, the data behind the category tree: reading a list file into nodes keyed by
 * their upper-cased names from the root down, writing it back, and reporting the lines it cannot
 * place. ListFile writes bytes into a temporary Config.dll and reads them with openCategories,
 * collecting the failures; rewrite() saves the list and reads the file back. Further slots cover
 * kept lines, a second read into a filled list, Windows-1252 input, the order and refusals of
 * addNode, and saves that fail under a file size limit or through a writer dropped before
 * closeFile.
 */
#include "CategoryListCases.h"
#include "FileSizeLimit.h"
#include "common/KvlError.h"
#include "tree/CategoryList.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

using namespace kvl;
using namespace kvl::test;

namespace {

// A list file in a folder of its own, read into a list.
struct ListFile
{
    QTemporaryDir dir;
    CategoryList list;
    QList<KvlError> failures;

    explicit ListFile(const QByteArray &content)
    {
        write(content);
        // The callback collects failures instead of throwing, so a file with bad lines still loads
        // and the failures can be counted.
        list.openCategories(file(), [this](const KvlError &e) { failures << e; });
    }
    QString file() const { return dir.path() + "/Config.dll"; }
    void write(const QByteArray &content) const
    {
        QFile f(file());
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray rewrite()
    {
        list.performSave(file());
        return read();
    }
};

// Pre-order: each key comes before its children's keys, the same order the expected key lists use.
void collectKeys(const CategoryNode &node, QStringList &out)
{
    out << node.key;
    for (const CategoryNode &child : node.children)
        collectKeys(child, out);
}

QStringList keysOf(const CategoryList &list)
{
    QStringList out;
    collectKeys(list.root(), out);
    return out;
}

} // namespace

// Fails the build if a copy constructor or copy assignment is ever added to the writer.
static_assert(!std::is_copy_constructible_v<CategoryListWriter> && !std::is_copy_assignable_v<CategoryListWriter>,
              "a writer owns its open file");

class TestCategoryList : public QObject
{
    Q_OBJECT

private slots:
    // The expected orders in the shared cases assume English sorting.
    void initTestCase() { useEnglishOrder(); }

    void roundTrip_data() { categoryListCases(); }
    void roundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, rewritten);
        QFETCH(int, failures);

        ListFile l(file);
        QCOMPARE(keysOf(l.list), keys);
        QCOMPARE(l.failures.size(), failures);
        QCOMPARE(l.rewrite(), rewritten);

        // Reading the rewritten file gives the same tree and the same file again: nothing drifts.
        ListFile again(rewritten);
        QCOMPARE(keysOf(again.list), keys);
        QCOMPARE(again.failures.size(), failures);
        QCOMPARE(again.rewrite(), rewritten);
    }

    // Each failure names the line it could not place and why.
    void failuresNameTheirLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("line");

        // The expected text includes the quotes and the level digit, because the description must
        // quote the raw line.
        QTest::newRow("parent folder") << crlf({"1.."}) << int(KvlError::BadFileName) << "\"1..\"";
        QTest::newRow("path separator") << crlf({"1Tools", "2a\\b"}) << int(KvlError::BadFileName) << "\"2a\\b\"";
        // A name made only of spaces is refused like a bad file name.
        QTest::newRow("blank name") << crlf({"1  "}) << int(KvlError::BadFileName) << "\"1  \"";
        QTest::newRow("no parent") << crlf({"3Pliers"}) << int(KvlError::ItemNotFound) << "\"3Pliers\"";
        QTest::newRow("collision") << crlf({"1Tools", "1TOOLS"}) << int(KvlError::KeyNotUnique) << "\"1TOOLS\"";
    }
    void failuresNameTheirLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, number);
        QFETCH(QString, line);

        ListFile l(file);
        QCOMPARE(l.failures.size(), 1);
        QCOMPARE(l.failures.first().number(), number);
        QVERIFY2(l.failures.first().description().contains(line), qPrintable(l.failures.first().description()));
    }

    void keptLinesFollowTheirParent()
    {
        // "2b" collides with "2B" under A, so "2b" and "3Kept" form one kept group whose parent
        // key is A; saveScan of A writes that group right after the placed 2B.
        ListFile l(crlf({"1A", "2B", "2b", "3Kept", "1Z"}));
        QCOMPARE(l.list.keptLines().size(), 1);
        QCOMPARE(l.list.keptLines().first().parentKey, QString("A"));
        QCOMPARE(l.list.keptLines().first().lines, QStringList({"2b", "3Kept"}));
        QCOMPARE(l.list.saveScan(*l.list.nodeByKey("A")), QStringList({"2B", "2b", "3Kept"}));

        // When their category is gone the kept lines stand first, unplaced, and are still written.
        l.list.root().children.removeFirst();
        QCOMPARE(l.list.lines(), QStringList({"2b", "3Kept", "1Z"}));
        QCOMPARE(l.rewrite(), crlf({"2b", "3Kept", "1Z"}));
    }

    void readingAddsToWhatIsThere()
    {
        ListFile l(crlf({"1Tools", "2Hand"}));
        // The second read does not clear the list. "1Garden" is added; "1Tools" collides with the
        // TOOLS already there, so it and "2Power" become kept lines written at the end.
        l.write(crlf({"1Garden", "1Tools", "2Power"}));
        l.list.openCategories(l.file(), [&](const KvlError &e) { l.failures << e; });
        QCOMPARE(keysOf(l.list), QStringList({"main", "GARDEN", "TOOLS", "TOOLSHAND"}));
        QCOMPARE(l.failures.size(), 1); // "1Tools" collides; "2Power" goes with it
        QCOMPARE(l.list.lines(), QStringList({"1Garden", "1Tools", "2Hand", "1Tools", "2Power"}));
    }

    void windows1252ListKeepsItsAccents()
    {
        // The bytes 0xE9 and 0xE8 do not form valid UTF-8 here. They are expected to read as é and
        // è, and to be written back as their two-byte UTF-8 forms.
        ListFile l(QByteArray("1Caf\xe9\r\n2Cr\xe8me\r\n"));
        QVERIFY(l.failures.isEmpty());
        QCOMPARE(l.list.lines(), QStringList({QString::fromUtf8("1Café"), QString::fromUtf8("2Crème")}));
        QCOMPARE(l.rewrite(), QByteArray("1Caf\xc3\xa9\r\n2Cr\xc3\xa8me\r\n"));
    }

    void addNodeSortsAndRefuses()
    {
        CategoryList list;
        list.addNode(CategoryList::rootKey, "TOOLS", "Tools");
        list.addNode(CategoryList::rootKey, "GARDEN", "Garden");
        list.addNode(CategoryList::rootKey, "ANVILS", "anvils"); // letter case does not count
        // "Écrous" sorts between "anvils" and "Garden" because an accented letter sorts with its
        // base letter.
        list.addNode(CategoryList::rootKey, "ÉCROUS", "Écrous");
        list.addNode("TOOLS", "TOOLSHAND", "Hand");
        QCOMPARE(list.lines(), QStringList({"1anvils", "1Écrous", "1Garden", "1Tools", "2Hand"}));
        QCOMPARE(list.saveScan(*list.nodeByKey("TOOLS")), QStringList({"2Hand"}));

        // Gives the number of the KvlError that f throws, or 0 when f throws nothing, so an add
        // that is not refused fails the compare.
        const auto numberOf = [](const std::function<void()> &f) {
            try {
                f();
            } catch (const KvlError &e) {
                return e.number();
            }
            return 0;
        };
        QCOMPARE(numberOf([&] { list.addNode(CategoryList::rootKey, "TOOLS", "TOOLS"); }), int(KvlError::KeyNotUnique));
        QCOMPARE(numberOf([&] { list.addNode("NOWHERE", "NOWHEREX", "X"); }), int(KvlError::ItemNotFound));
        // Neither refused add changed the root's four children.
        QCOMPARE(list.root().children.size(), 4);
        // There is one level per name after the root: Tools is level 1 and Hand is level 2.
        QCOMPARE(CategoryList::getLevelByPath("All Categories\\Tools\\Hand"), qint16(2));
    }

    // Without a language set (the "C" locale) names still sort as a person reads them.
    void nameOrderWithoutALanguage()
    {
        QLocale::setDefault(QLocale::c());
        QStringList names{"Zebra", "Shelf 10", "apple", "Öl", "Shelf 2"};
        std::sort(names.begin(), names.end(), &CategoryList::nameLess);
        // English is restored before QCOMPARE, because a failing QCOMPARE returns from the slot
        // and would leave the C locale in place for later slots.
        useEnglishOrder();
        QCOMPARE(names, QStringList({"apple", "Öl", "Shelf 2", "Shelf 10", "Zebra"}));
    }

    void unreadableAndUnwritableFilesFail()
    {
        CategoryList list;
        list.addNode(CategoryList::rootKey, "TOOLS", "Tools");
        QVERIFY_THROWS_EXCEPTION(KvlError, list.openCategories("/nonexistent/Config.dll", nullptr));
        // The failed read left the existing node untouched.
        QCOMPARE(list.lines(), QStringList({"1Tools"}));
        QTemporaryDir dir;
        QVERIFY_THROWS_EXCEPTION(KvlError, list.performSave(dir.path() + "/missing/Config.dll"));
        // A save into a missing folder throws without creating that folder.
        QVERIFY(!QFileInfo::exists(dir.path() + "/missing"));
    }

    void fullDiskKeepsPreviousFile()
    {
        ListFile l(crlf({"1Tools"}));
        CategoryList list;
        list.addNode(CategoryList::rootKey, "TOOLS", "Tools");
        // Each line such as "1Main 123" plus CR LF takes about 11 bytes, so 400 of them pass 4000
        // bytes, well over the 2048-byte limit.
        for (int i = 0; i < 400; ++i)
            list.addNode(CategoryList::rootKey, QStringLiteral("MAIN%1").arg(i), QStringLiteral("Main %1").arg(i));
        QString why;
        {
            // The limit lives only inside this block, so it is lifted again before the file is
            // read back.
            const FileSizeLimit limit(2048);
            // If setrlimit failed, the save below would succeed and the test would prove nothing.
            QVERIFY(limit.active());
            try {
                list.performSave(l.file());
            } catch (const KvlError &e) {
                why = e.description();
            }
        }
        // The description must carry the system's text for EFBIG, and the file on disk must still
        // hold the old list.
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
        QCOMPARE(l.read(), crlf({"1Tools"}));
    }

    void failedRewriteKeepsPreviousFile()
    {
        ListFile l(crlf({"1Tools"}));
        CategoryListWriter writer;
        // Until closeFile, both writers must leave the old content on disk: the dropped writer's
        // "1Half" never appears, and only the closed writer's line replaces the file.
        writer.openFile(l.file());
        writer.appendFile("1Other");
        // The writer is dropped without closeFile, as when a write fails half-way.
        {
            CategoryListWriter dropped;
            dropped.openFile(l.file());
            dropped.appendFile("1Half");
        }
        QCOMPARE(l.read(), crlf({"1Tools"}));
        writer.closeFile();
        QCOMPARE(l.read(), crlf({"1Other"}));
        // The list file is private to the user.
        QCOMPARE(QFileInfo(l.file()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // A closed writer writes no more.
        QVERIFY_THROWS_EXCEPTION(KvlError, writer.appendFile("1Late"));
    }
};

// CategoryList needs no widgets, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestCategoryList)
#include "tst_categorylist.moc"
