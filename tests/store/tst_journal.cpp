#include "CategoryApp.h"
#include "common/KvlError.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QFile>
#include <QTest>

using namespace kvl;
using kvl::test::CategoryApp;

namespace {

QString journalOf(const CategoryApp &app)
{
    return journal::fileIn(app.app.paths().dataFolder());
}

// One movement appended in its own transaction, as a writer does it.
qint64 book(CategoryApp &app, const Movement &m, const QString &table = QStringLiteral("Screws"))
{
    journal::Session session(app.Adodc1.database(), app.databaseFile());
    const qint64 id = session.append(table, m);
    session.commit();
    return id;
}

Movement sale(double before, double change, QDateTime when = {})
{
    Movement m;
    m.kind = MovementKind::Sell;
    m.entry = 7;
    m.particulars = QStringLiteral("Bolt");
    m.brand = QStringLiteral("Acme");
    m.bin = QStringLiteral("B1");
    m.before = before;
    m.change = change;
    m.price = 2.5;
    m.when = when;
    return m;
}

QVector<QVector<QVariant>> rowsOf(const QString &file, const QString &sql)
{
    Database db(file);
    return db.rows(sql);
}

// Whether the journal is still attached to the category's connection.
bool attached(CategoryApp &app)
{
    for (const auto &row : app.Adodc1.database().rows("PRAGMA database_list")) {
        if (row.value(1).toString() == journal::schemaName())
            return true;
    }
    return false;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    void kindsReadBack()
    {
        for (int k = int(MovementKind::Opening); k <= int(MovementKind::Undo); ++k) {
            const auto kind = MovementKind(k);
            QCOMPARE(movementKindOf(movementKindText(kind)), std::optional<MovementKind>(kind));
        }
        QCOMPARE(movementKindOf("Stock In"), std::nullopt);
        QCOMPARE(directionOf(MovementKind::Receive), MovementDirection::In);
        QCOMPARE(directionOf(MovementKind::Closing), MovementDirection::Out);
        QCOMPARE(directionOf(MovementKind::Stocktake), MovementDirection::Adjusted);
    }

    void pathsOfACategoryFile()
    {
        const QString file = "/data/All Categories/Tools/Hand.mdb";
        QCOMPARE(journal::dataFolderOf(file), QString("/data/All Categories"));
        QCOMPARE(journal::categoryPath(file, "Screws"), QString("Tools\\Hand\\Screws"));
        QCOMPARE(journal::fileIn("/data/All Categories"), QString("/data/All Categories/Journal.mdb"));
    }

    // A movement is made with its journal and reads back whole; a clock set back keeps the order
    // of booking in the ids.
    void movementsAreKeptInOrderOfBooking()
    {
        CategoryApp app;
        QVERIFY(!QFile::exists(journalOf(app)));
        const QDateTime later(QDate(2026, 5, 2), QTime(10, 0, 0));
        const qint64 first = book(app, sale(10, -4, later));
        const qint64 second = book(app, sale(6, -1, later.addSecs(-3600))); // the clock went back an hour
        QVERIFY(second > first);
        const auto rows =
            rowsOf(journalOf(app), "SELECT id, local_time, kind, path, entry, particulars, brand, bin, qty_before, "
                                   "qty_change, qty_after, price, value, undoes FROM movements ORDER BY id");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][1].toString(), QString("2026-05-02 10:00:00"));
        QCOMPARE(rows[1][1].toString(), QString("2026-05-02 09:00:00"));
        const QVariantList expected{"Sell", "Tools\\Hand\\Screws", 7, "Bolt", "Acme", "B1", 10.0, -4.0, 6.0, 2.5, -10.0};
        for (int c = 0; c < expected.size(); ++c)
            QCOMPARE(rows[0][c + 2].toString(), expected[c].toString());
        QVERIFY(rows[0][13].isNull());
        // The journal says since when it holds movements.
        QVERIFY(!rowsOf(journalOf(app), "SELECT value FROM journal_info WHERE name = 'started'").isEmpty());
        QVERIFY(!attached(app)); // detached again
    }

    // An entry not yet written gets its rowid later, in the same transaction.
    void entryGivenAfterItsWrite()
    {
        CategoryApp app;
        journal::Session session(app.Adodc1.database(), app.databaseFile());
        Movement m = sale(0, 3);
        m.kind = MovementKind::Opening;
        m.entry = -1;
        const qint64 id = session.append("Screws", m);
        session.setEntry(id, 42);
        session.commit();
        QCOMPARE(rowsOf(journalOf(app), "SELECT entry FROM movements").value(0).value(0).toLongLong(), 42);
    }

    // A rolled back change leaves no movement.
    void rollbackTakesTheMovement()
    {
        CategoryApp app;
        {
            journal::Session session(app.Adodc1.database(), app.databaseFile());
            session.append("Screws", sale(5, -1));
        }
        QCOMPARE(rowsOf(journalOf(app), "SELECT count(*) FROM movements").value(0).value(0).toInt(), 0);
    }

    // A journal that cannot be read refuses the change before it starts, saying which file and why.
    void damagedOrLockedJournalRefuses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("no journal in it") << "foreign";
        QTest::newRow("locked") << "locked";
    }
    void damagedOrLockedJournalRefuses()
    {
        QFETCH(QString, how);
        CategoryApp app;
        const QString file = journalOf(app);
        std::optional<Database> holder;
        std::optional<Transaction> lock;
        if (how == "damaged") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (how == "foreign") {
            Database other(file, Database::OpenMode::Create);
            other.exec("CREATE TABLE t (a TEXT)");
        } else {
            journal::ensure(file);
            holder.emplace(file);
            holder->exec("PRAGMA busy_timeout = 0");
            lock.emplace(*holder);
            holder->exec("INSERT INTO journal_info (name, value) VALUES ('held', 'x')"); // a write lock
        }
        try {
            book(app, sale(5, -1));
            QFAIL("a movement went into a journal that cannot take it");
        } catch (const KvlError &e) {
            QVERIFY2(e.description().startsWith("The stock journal " + file + " cannot be written ("),
                     qPrintable(e.description()));
            QVERIFY(e.description().contains("the change was not made"));
        }
        QVERIFY(!attached(app));
    }

    // Renames reach every category at or below the renamed one; old movements keep their path.
    // A deleted category is retired: a new one of its name starts a history of its own.
    void renamesAndDeletesAreFollowed()
    {
        CategoryApp app;
        const QString folder = app.app.paths().dataFolder();
        book(app, sale(5, -1));
        journal::followRename(folder, "tools", "Garden"); // names compare as the program compares them
        journal::followRename(folder, "Garden\\Hand\\Screws", "Garden\\Hand\\Bolts");
        journal::followRename(folder, "Garden\\Han", "Nothing"); // not a whole name: nothing moves
        QCOMPARE(rowsOf(journalOf(app), "SELECT path FROM categories").value(0).value(0).toString(),
                 QString("Garden\\Hand\\Bolts"));
        QCOMPARE(rowsOf(journalOf(app), "SELECT path FROM movements").value(0).value(0).toString(),
                 QString("Tools\\Hand\\Screws"));

        journal::retire(folder, "Garden\\Hand");
        journal::followRename(folder, "Garden", "Tools");
        book(app, sale(5, -1)); // Tools\Hand\Screws again: a new category
        const auto categories = rowsOf(journalOf(app), "SELECT id, path, retired FROM categories ORDER BY id");
        QCOMPARE(categories.size(), 2);
        QCOMPARE(categories[0][1].toString(), QString("Garden\\Hand\\Bolts"));
        QCOMPARE(categories[0][2].toInt(), 1);
        QCOMPARE(categories[1][1].toString(), QString("Tools\\Hand\\Screws"));
        QCOMPARE(categories[1][2].toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
