#include "CategoryApp.h"
#include "FileSizeLimit.h"
#include "common/KvlError.h"
#include "records/EntryStore.h"
#include "store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace kvl;
using kvl::test::CategoryApp;

namespace {

// The entry "Bolt" in the open category, as the entry form read it when it opened.
struct Edited : CategoryApp
{
    EntryLocation location;
    QHash<QString, QString> loaded{
        {"Particulars", "Bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}, {"Qty Details", "10:2;"}};

    Edited()
    {
        rs()->addNew({{"Particulars", "Washer"}});
        rs()->addNew({{"Particulars", "Bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}, {"Qty Details", "10:2;"}});
        location = {databaseFile(), "Screws", rs()->rowid()};
    }
    // The entry's stored values, read on a connection of their own.
    QString stored(const QString &field) const
    {
        Database db(location.databaseFile);
        return db.rows(QString("SELECT %1 FROM Screws WHERE rowid = ?").arg(quoteName(field)), {location.rowid})
            .value(0)
            .value(0)
            .toString();
    }
};

} // namespace

class TestEntryStore : public QObject
{
    Q_OBJECT

private slots:
    void changedFields_data()
    {
        QTest::addColumn<FieldValues>("values");
        QTest::addColumn<QStringList>("changed");

        QTest::newRow("nothing changed") << FieldValues{{"Particulars", "Bolt"}, {"Quantity", "4"}} << QStringList{};
        QTest::newRow("one box changed") << FieldValues{{"Particulars", "Bolt"}, {"Brand", "Apex"}, {"Quantity", "4"}}
                                         << QStringList{"Brand"};
        QTest::newRow("letter case counts") << FieldValues{{"Particulars", "BOLT"}} << QStringList{"Particulars"};
        QTest::newRow("emptied box") << FieldValues{{"Brand", ""}} << QStringList{"Brand"};
        QTest::newRow("field the form did not read")
            << FieldValues{{"Bin", ""}, {"Quantity", "4"}} << QStringList{"Bin"};
    }
    void changedFields()
    {
        QFETCH(FieldValues, values);
        QFETCH(QStringList, changed);

        const EntryEdit edit{{{"Particulars", "Bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}}, values};
        QStringList names;
        for (const auto &field : kvl::changedFields(edit))
            names << field.first;
        QCOMPARE(names, changed);
    }

    // What changed elsewhere while the form was open (a stock operation) is kept; what the user
    // changed is written, through the record view's record set or straight into the table when
    // the view shows a search result.
    void updateKeepsOtherChanges_data()
    {
        QTest::addColumn<bool>("searchShown");
        QTest::newRow("table shown") << false;
        QTest::newRow("search result shown") << true;
    }
    void updateKeepsOtherChanges()
    {
        QFETCH(bool, searchShown);
        Edited e;
        e.rs()->update(e.location.rowid, {{"Quantity", "9"}, {"Qty Details", "10:2;stock"}});
        if (searchShown)
            e.Adodc1.openQuery("SELECT * FROM Screws WHERE Particulars = ?", {"Bolt"});

        updateEntry(
            e.Adodc1, e.location,
            {e.loaded, {{"Particulars", "Hex bolt"}, {"Brand", "Acme"}, {"Quantity", "4"}, {"Qty Details", "10:2;"}}});
        QCOMPARE(e.stored("Particulars"), QString("Hex bolt"));
        QCOMPARE(e.stored("Quantity"), QString("9"));
        QCOMPARE(e.stored("Qty Details"), QString("10:2;stock"));
        if (!searchShown)
            QCOMPARE(e.rs()->value("Particulars").toString(), QString("Hex bolt")); // the grid follows
    }

    void pictureCopyOnAFullDiskSaysWhy()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("BIG.JPG"), target = dir.filePath("COPY.JPG");
        QFile big(source);
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(200 * 1024, 'x'));
        big.close();
        QString why;
        {
            const test::FileSizeLimit limit(100 * 1024);
            QVERIFY(limit.active());
            try {
                copyPicture(source, target);
            } catch (const KvlError &e) {
                why = e.description();
            }
        }
        QVERIFY2(why.contains(QString::fromLocal8Bit(strerror(EFBIG))), qPrintable(why));
        QVERIFY(!QFileInfo::exists(target));
    }

    void updateOfDeletedEntryFails()
    {
        Edited e;
        Database(e.location.databaseFile).exec("DELETE FROM Screws WHERE Particulars = 'Bolt'");
        try {
            updateEntry(e.Adodc1, e.location, {e.loaded, {{"Brand", "Apex"}}});
            QFAIL("an update of a deleted entry succeeded");
        } catch (const KvlError &e) {
            QCOMPARE(e.number(), int(dberr::RecordDeleted));
        }
    }
};

QTEST_GUILESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
