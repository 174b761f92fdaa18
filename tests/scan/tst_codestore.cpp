#include "CategoryApp.h"
#include "TestApp.h"
#include "scan/CodeStore.h"
#include "store/DBCreate.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

QString dataFile(const TestApp &app, const QString &relative)
{
    return app.path(QStringLiteral("All Categories/") + relative);
}

qint64 addEntry(Database &db, const QString &table, const QString &particulars)
{
    db.exec(QStringLiteral("INSERT INTO %1 (Particulars) VALUES (?)").arg(quoteName(table)), {particulars});
    return db.lastInsertRowid();
}

// A data folder with two category files: "Tools\Hand" with the table "Pliers" and
// "Paint\Brushes" with "Flat".
struct TwoCategories
{
    TestApp app;
    QString hand = dataFile(app, "Tools/Hand.mdb");
    QString paint = dataFile(app, "Paint/Brushes.mdb");

    TwoCategories()
    {
        makeCategoryTable(hand, "Pliers");
        makeCategoryTable(paint, "Flat");
    }
};

} // namespace

class TestCodeStore : public QObject
{
    Q_OBJECT

private slots:
    // The codes of an entry stay with it in its file: pack quantities, removal with the entry or
    // the table, and a table renamed; the category walks never see the codes' table.
    void entryCodesInTheirFile()
    {
        TestApp app;
        const QString file = dataFile(app, "Tools/Hand.mdb");
        makeCategoryTable(file, "Pliers");
        makeCategoryTable(file, "Screws");
        Database db(file);
        const qint64 a = addEntry(db, "Pliers", "Combination pliers");
        const qint64 b = addEntry(db, "Pliers", "Snipe nose pliers");
        QVERIFY(entryCodes::of(db, "Pliers", a).isEmpty()); // before any code, no table is needed
        entryCodes::add(db, "Pliers", a, "4006381333931", 1);
        entryCodes::add(db, "Pliers", a, "BOX-6", 6);
        entryCodes::add(db, "Pliers", b, "96385074", 1);
        QCOMPARE(db.tables(), QStringList({"Pliers", "Screws"}));
        const auto codesOfA = entryCodes::of(db, "Pliers", a);
        QCOMPARE(codesOfA.size(), 2);
        QCOMPARE(codesOfA[0].code, QString("4006381333931"));
        QCOMPARE(codesOfA[1].pack, 6);
        entryCodes::setPack(db, "Pliers", a, "BOX-6", 12);
        QCOMPARE(entryCodes::of(db, "Pliers", a)[1].pack, 12);
        // A code is held once in a file.
        QVERIFY_THROWS_EXCEPTION(KvlError, entryCodes::add(db, "Screws", 1, "BOX-6", 1));
        entryCodes::renameTable(db, "Pliers", "Cutters");
        QVERIFY(entryCodes::of(db, "Pliers", a).isEmpty());
        QCOMPARE(entryCodes::of(db, "Cutters", a).size(), 2);
        entryCodes::removeEntry(db, "Cutters", a);
        QVERIFY(entryCodes::of(db, "Cutters", a).isEmpty());
        QCOMPARE(entryCodes::of(db, "Cutters", b).size(), 1);
        entryCodes::remove(db, "Cutters", b, "96385074");
        QVERIFY(entryCodes::of(db, "Cutters", b).isEmpty());
        entryCodes::add(db, "Cutters", b, "96385074", 1);
        entryCodes::removeTable(db, "Cutters");
        QVERIFY(entryCodes::of(db, "Cutters", b).isEmpty());
    }

    // An entry deleted takes its codes along; a category table renamed keeps its entries' codes
    // (also when only the letter case changes) and a table deleted takes them.
    void codesFollowTheirEntries()
    {
        TestApp app;
        const QString file = dataFile(app, "Tools/Hand.mdb");
        makeCategoryTable(file, "Pliers");
        qint64 kept = 0, gone = 0;
        {
            Database db(file);
            kept = addEntry(db, "Pliers", "Combination pliers");
            gone = addEntry(db, "Pliers", "Snipe nose pliers");
            entryCodes::add(db, "Pliers", kept, "KEPT", 1);
            entryCodes::add(db, "Pliers", gone, "GONE", 1);
            RecordSet records;
            records.openTable(db, "Pliers");
            records.deleteRow(gone);
            QVERIFY(entryCodes::of(db, "Pliers", gone).isEmpty());
            QCOMPARE(entryCodes::of(db, "Pliers", kept).size(), 1);
        }
        for (const QString &name : {QString("Cutters"), QString("CUTTERS")}) {
            DBCreate editor;
            editor.startEditing(file);
            editor.getCurrentTable(name == "Cutters" ? "Pliers" : "Cutters");
            editor.renameTable(name);
            editor.update();
            Database db(file);
            QCOMPARE(entryCodes::of(db, name, kept).size(), 1);
        }
        {
            DBCreate editor;
            editor.startEditing(file);
            editor.deleteTable("CUTTERS");
            editor.update();
        }
        Database db(file);
        QVERIFY(entryCodes::of(db, "CUTTERS", kept).isEmpty());
        QCOMPARE(db.scalar("SELECT count(*) FROM kvl_codes").toInt(), 0);
    }

    // The index finds a code in any file, follows files written, renamed and removed behind its
    // back, and is built anew when it is missing or damaged.
    void indexFollowsTheFiles()
    {
        TwoCategories data;
        const TestApp &app = data.app;
        const QString &hand = data.hand;
        const QString &paint = data.paint;
        qint64 pliers = 0, brush = 0;
        {
            Database db(hand);
            pliers = addEntry(db, "Pliers", "Combination pliers");
            entryCodes::add(db, "Pliers", pliers, "4006381333931", 1);
        }
        CodeIndex index(app.path("All Categories"));
        std::optional<CodeHolder> found = index.find("4006381333931");
        QVERIFY(found);
        QCOMPARE(found->file, QString("Tools/Hand.mdb"));
        QCOMPARE(found->table, QString("Pliers"));
        QCOMPARE(found->rowid, pliers);
        QCOMPARE(found->categoryPath(), QString("Tools \\ Hand \\ Pliers"));
        QVERIFY(!index.find("96385074"));
        // The code moved to another entry of the same file at once: found with its new holder.
        {
            Database db(hand);
            const qint64 other = addEntry(db, "Pliers", "Long nose pliers");
            entryCodes::remove(db, "Pliers", pliers, "4006381333931");
            entryCodes::add(db, "Pliers", other, "4006381333931", 1);
            QCOMPARE(index.find("4006381333931")->rowid, other);
            entryCodes::remove(db, "Pliers", other, "4006381333931");
            entryCodes::add(db, "Pliers", pliers, "4006381333931", 1);
        }
        QCOMPARE(index.find("4006381333931")->rowid, pliers);

        {
            Database db(paint);
            brush = addEntry(db, "Flat", "Flat brush 2\"");
            entryCodes::add(db, "Flat", brush, "96385074", 6);
        }
        found = index.find("96385074");
        QVERIFY(found);
        QCOMPARE(found->file, QString("Paint/Brushes.mdb"));
        QCOMPARE(found->pack, 6);

        // A sub category renamed on disk: its codes are found under the new name.
        QVERIFY(QFile::rename(paint, dataFile(app, "Paint/Rollers.mdb")));
        found = index.find("96385074");
        QVERIFY(found);
        QCOMPARE(found->file, QString("Paint/Rollers.mdb"));
        // A file removed takes its codes.
        QVERIFY(QFile::remove(dataFile(app, "Paint/Rollers.mdb")));
        QVERIFY(!index.find("96385074"));
        QVERIFY(index.problems().isEmpty());

        // Damaged or missing: built anew from the files.
        const QString indexFile = index.indexFile();
        for (const QByteArray &content : {QByteArray("not a database at all"), QByteArray()}) {
            CodeIndex other(app.path("All Categories"));
            QFile::remove(indexFile);
            if (!content.isEmpty()) {
                QFile f(indexFile);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(content.repeated(300));
            }
            found = other.find("4006381333931");
            QVERIFY(found);
            QCOMPARE(found->rowid, pliers);
        }
    }

    // A code given to an entry is checked and must be free in the whole data folder; a code taken
    // names the entry that holds it.
    void givingCodes()
    {
        TwoCategories data;
        const TestApp &app = data.app;
        const QString &hand = data.hand;
        const QString &paint = data.paint;
        CodeIndex index(app.path("All Categories"));
        Database a(hand);
        Database b(paint);
        const qint64 pliers = addEntry(a, "Pliers", "Combination pliers");
        const qint64 brush = addEntry(b, "Flat", "Flat brush");
        QCOMPARE(index.give(a, hand, "Pliers", pliers, " 4006381333931 "), QString());
        QCOMPARE(index.give(a, hand, "Pliers", pliers, "BOX6", 6), QString());
        QCOMPARE(index.give(b, paint, "Flat", brush, "4006381333931"),
                 QString("The code 4006381333931 is held by \"Combination pliers\" in Tools \\ Hand \\ Pliers."));
        QCOMPARE(index.give(a, hand, "Pliers", pliers, "BOX6"), QString("This entry holds the code BOX6 already."));
        QCOMPARE(index.give(b, paint, "Flat", brush, "4006381333932"),
                 QString("The check digit of the EAN-13 code 4006381333932 is wrong: it should be 1, not 2."));
        QCOMPARE(index.give(b, paint, "Flat", brush, "96385074"), QString());
        QCOMPARE(index.find("BOX6")->pack, 6);
        QCOMPARE(index.find("96385074")->file, QString("Paint/Brushes.mdb"));
    }

    // In-store codes follow the highest in-store code of the whole data folder, go only to entries
    // without a code, and are valid EAN-13 codes of prefix 2.
    void inStoreCodesFollowTheHighest()
    {
        TwoCategories data;
        CodeIndex index(data.app.path("All Categories"));
        Database a(data.hand);
        Database b(data.paint);
        QList<qint64> pliers;
        for (const char *name : {"Combination", "Snipe nose", "Diagonal"})
            pliers << addEntry(a, "Pliers", name);
        const qint64 brush = addEntry(b, "Flat", "Flat brush");
        entryCodes::add(b, "Flat", brush, inStoreEan13(41), 1);
        entryCodes::add(a, "Pliers", pliers[1], "4006381333931", 1);
        QCOMPARE(index.giveInStoreCodes(a, "Pliers", pliers), 2);
        QCOMPARE(entryCodes::of(a, "Pliers", pliers[0])[0].code, inStoreEan13(42));
        QCOMPARE(entryCodes::of(a, "Pliers", pliers[1]).size(), 1); // kept its own code
        QCOMPARE(entryCodes::of(a, "Pliers", pliers[2])[0].code, inStoreEan13(43));
        QCOMPARE(index.giveInStoreCodes(a, "Pliers", pliers), 0);
        QCOMPARE(index.find(inStoreEan13(43))->rowid, pliers[2]);
    }

    // A file that cannot be read, and a code that two files hold, are reported; the index still
    // answers for the rest.
    void problemsAreReported()
    {
        TestApp app;
        const QString hand = dataFile(app, "Tools/Hand.mdb");
        const QString power = dataFile(app, "Tools/Power.mdb");
        makeCategoryTable(hand, "Pliers");
        makeCategoryTable(power, "Drills");
        {
            Database a(hand);
            entryCodes::add(a, "Pliers", addEntry(a, "Pliers", "Pliers"), "SAME", 1);
            Database b(power);
            entryCodes::add(b, "Drills", addEntry(b, "Drills", "Drill"), "SAME", 1);
        }
        app.writeFile("All Categories/Tools/Broken.mdb", QByteArray("garbage").repeated(1000));
        CodeIndex index(app.path("All Categories"));
        const std::optional<CodeHolder> found = index.find("SAME");
        QVERIFY(found);
        QCOMPARE(found->file, QString("Tools/Hand.mdb")); // files are read in name order
        QCOMPARE(index.problems().size(), 2);
        QVERIFY(index.problems().join('\n').contains("Tools/Broken.mdb"));
        QVERIFY(index.problems().join('\n').contains("The code SAME is held in Tools/Hand.mdb and in Tools/Power.mdb"));
    }
};

QTEST_MAIN(TestCodeStore)
#include "tst_codestore.moc"
