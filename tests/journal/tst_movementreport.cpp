/*
 * Checks MovementReport, which reads the stock journal, together with the functions that turn its
 * output into totals, CSV, document rows, chart bars, a stock value line and a table model. Each
 * test gets a fresh TestApp and books movements through journal sessions, one file per category.
 * It then opens a MovementReport on the data folder and queries it with a MovementQuery made of a
 * date range, a scope path and a list of kinds. bookMarch() gives most tests the same eight
 * movements in two main categories, and the expected numbers are traced from their values.
 */
#include "TestApp.h"
#include "common/KvlError.h"
#include "journal/MovementModel.h"
#include "journal/MovementReport.h"
#include "output/Document.h"
#include "records/CsvExchange.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace kvl;

namespace {

// One movement to book: the category file, table, kind, local time, and a signed change at a
// price; book() sets before to 10 for every booking.
struct Booking
{
    QString file; // "Main/Sub" below the data folder
    QString table;
    MovementKind kind;
    QString when; // local, "yyyy-MM-dd HH:mm:ss"
    double change;
    double price;
    // Tests that need to tell lines apart set their own particulars.
    QString particulars = "Bolt";
};

QList<MovementKind> allKinds()
{
    QList<MovementKind> kinds;
    // Relies on the kinds being consecutive values from Opening to Undo, both included.
    for (int k = int(MovementKind::Opening); k <= int(MovementKind::Undo); ++k)
        kinds << MovementKind(k);
    return kinds;
}

MovementQuery query(const QString &from, const QString &to, const QString &scope = {},
                    QList<MovementKind> kinds = allKinds())
{
    // An empty date string gives an invalid QDate, which the no end case uses.
    return {QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate), scope, kinds};
}

} // namespace

class TestMovementReport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::TestApp> m_app;
    QString data() const { return m_app->paths().dataFolder(); }

    // Books the movements as the writers do, each in its category file's journal session, in order.
    void book(const QList<Booking> &bookings)
    {
        for (const Booking &b : bookings) {
            // A booking names a file below the data folder without its extension; the folder and
            // the file are created on first use, and opened as they are after that.
            const QString file = data() + QLatin1Char('/') + b.file + QStringLiteral(".mdb");
            QDir().mkpath(QFileInfo(file).path());
            Database db(file, QFileInfo::exists(file) ? Database::OpenMode::Existing : Database::OpenMode::Create);
            journal::Session session(db, file);
            Movement m;
            m.kind = b.kind;
            m.entry = 1;
            m.particulars = b.particulars;
            m.before = 10;
            m.change = b.change;
            m.price = b.price;
            // Times given without a zone are read as local time.
            m.when = QDateTime::fromString(b.when, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            session.append(b.table, m);
            session.commit();
        }
    }

    // A small shop's March: goods in, out and adjusted in two main categories.
    void bookMarch()
    {
        // Each value is change times price: 20, 10 and 14 in; 6, 3.5 and 17.5 out; -2.5 and 7.5
        // adjusted. Opening and Closing count as in and out, while Stocktake and Edit count as
        // adjustments.
        book({
            {"Tools/Hand", "Spanners", MovementKind::Opening, "2026-03-02 09:00:00", 10, 2},
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-03-03 10:00:00", 5, 2},
            {"Tools/Hand", "Pliers", MovementKind::StockIn, "2026-03-04 11:00:00", 4, 3.5},
            {"Tools/Hand", "Spanners", MovementKind::Sell, "2026-03-05 12:00:00", -3, 2},
            {"Tools/Hand", "Pliers", MovementKind::StockOut, "2026-03-06 13:00:00", -1, 3.5},
            {"Garden/Pots", "Clay", MovementKind::Stocktake, "2026-03-07 14:00:00", -2, 1.25},
            {"Garden/Pots", "Clay", MovementKind::Edit, "2026-03-08 15:00:00", 6, 1.25},
            {"Garden/Pots", "Clay", MovementKind::Closing, "2026-03-09 16:00:00", -14, 1.25},
        });
    }

private slots:
    void init() { m_app = std::make_unique<test::TestApp>(); }

    void totalsByDirectionAndKind_data()
    {
        QTest::addColumn<QList<MovementKind>>("kinds");
        QTest::addColumn<QList<double>>("expected"); // in qty, in value, out qty, out value, adj qty, adj value
        QTest::addColumn<qint64>("lines");
        // Every kind: in is 10+5+4 = 19, worth 44; out is 3+1+14 = 18, worth 27; adjusted keeps
        // its sign, -2+6 = 4, worth 5.
        QTest::newRow("every kind") << allKinds() << QList<double>{19, 44, 18, 27, 4, 5} << qint64(8);
        QTest::newRow("sales only") << QList<MovementKind>{MovementKind::Sell} << QList<double>{0, 0, 3, 6, 0, 0}
                                    << qint64(1);
        QTest::newRow("counts and edits") << QList<MovementKind>{MovementKind::Stocktake, MovementKind::Edit}
                                          << QList<double>{0, 0, 0, 0, 4, 5} << qint64(2);
        // Receive gives 5 in, worth 10, and Closing gives 14 out, worth 17.5.
        QTest::newRow("receipts and closings") << QList<MovementKind>{MovementKind::Receive, MovementKind::Closing}
                                               << QList<double>{5, 10, 14, 17.5, 0, 0} << qint64(2);
    }
    void totalsByDirectionAndKind()
    {
        QFETCH(QList<MovementKind>, kinds);
        QFETCH(QList<double>, expected);
        bookMarch();
        MovementReport report(data());
        const MovementQuery q = query("2026-03-01", "2026-03-31", {}, kinds);
        const MovementSummary s = report.summarise(q);
        QVERIFY(s.journalFound);
        QCOMPARE((QList<double>{s.in.quantity, s.in.value, s.out.quantity, s.out.value, s.adjusted.quantity,
                                s.adjusted.value}),
                 expected);
        QTEST(s.lines, "lines");
        // lineIds() finds the same lines that the summary counts.
        QCOMPARE(report.lineIds(q).size(), s.lines);
        // The stock value walks back by every movement whatever kinds are listed.
        double net = 0;
        for (const MovementDay &day : s.days)
            net += day.netValue;
        // All eight values sum to 22, the same for every data row.
        QCOMPARE(net, 20 + 10 + 14 - 6 - 3.5 - 2.5 + 7.5 - 17.5);
        // QString::arg on a double prints its shortest form, so 18 shows as 18 and 17.5 as 17.5.
        QCOMPARE(movementTotalText(MovementDirection::Out, s.out),
                 QStringLiteral("Goods out: %1 (Rs. %2)").arg(expected[2]).arg(expected[3]));
    }

    void scopeFollowsRenamedAndRetiredCategories_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<qint64>("lines");
        // Lines are counted for March only; the April Clay booking falls outside every range.
        QTest::newRow("all, retired included") << "" << qint64(8);
        // Renaming Tools to Hardware carries its five lines: three for Spanners and two for
        // Pliers.
        QTest::newRow("main renamed") << "Hardware" << qint64(5);
        QTest::newRow("sub under the new main") << "Hardware\\Hand" << qint64(5);
        QTest::newRow("table, letter case ignored") << "hardware\\hand\\PLIERS" << qint64(2);
        QTest::newRow("the old name finds nothing") << "Tools" << qint64(0);
        // Garden was retired, so its three March lines show only with no scope, and the new Garden
        // has no line in March.
        QTest::newRow("a retired main only under all") << "Garden" << qint64(0);
        // Scopes match whole path parts, so Hard is not a parent of Hardware.
        QTest::newRow("a prefix is no parent") << "Hard" << qint64(0);
    }
    void scopeFollowsRenamedAndRetiredCategories()
    {
        bookMarch();
        // The rename and the retirement come after the bookings, so lines booked under the old
        // names must still be found under the new ones.
        journal::followRename(data(), "Tools", "Hardware");
        journal::retire(data(), "Garden");
        // A new category of the retired one's name starts afresh.
        book({{"Garden/Pots", "Clay", MovementKind::Opening, "2026-04-02 09:00:00", 1, 1}});
        QFETCH(QString, scope);
        MovementReport report(data());
        const MovementQuery q = query("2026-03-01", "2026-03-31", scope);
        QTEST(report.summarise(q).lines, "lines");
        QTEST(qint64(report.lineIds(q).size()), "lines");
        // The paths are listed in sorted order under the current names: Tools no longer appears,
        // and Garden appears again only through the new booking.
        QCOMPARE(report.categoryPaths(), (QStringList{"Garden", "Garden\\Pots", "Garden\\Pots\\Clay", "Hardware",
                                                      "Hardware\\Hand", "Hardware\\Hand\\Pliers",
                                                      "Hardware\\Hand\\Spanners"}));
        // Lines keep the path they were booked under.
        const QVector<MovementLine> lines = report.lines(report.lineIds(query("2026-03-04", "2026-03-04")));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].path, "Tools\\Hand\\Pliers");
    }

    void dateRangeEdges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("particulars"); // empty with a problem
        QTest::addColumn<QString>("problem");
        // Both ends count as whole days: 00:00:00 on the first day and 23:59:59 on the last are
        // inside the range, and a second either side falls outside.
        QTest::newRow("both ends included") << "2026-03-01" << "2026-03-31" << QStringList{"first", "last"} << "";
        QTest::newRow("one day") << "2026-03-31" << "2026-03-31" << QStringList{"last"} << "";
        QTest::newRow("a day without movements") << "2026-03-15" << "2026-03-15" << QStringList{} << "";
        QTest::newRow("reversed") << "2026-03-31" << "2026-03-01" << QStringList{}
                                  << "The range ends (01/03/2026) before it begins (31/03/2026). Please give the "
                                     "earlier date first.";
        QTest::newRow("no end") << "2026-03-01" << "" << QStringList{} << "Please give both dates of the range.";
    }
    void dateRangeEdges()
    {
        // One receipt lies just outside each end of March and one just inside, and their
        // particulars tell them apart.
        book({
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-02-28 23:59:59", 1, 1, "before"},
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-03-01 00:00:00", 1, 1, "first"},
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-03-31 23:59:59", 1, 1, "last"},
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-04-01 00:00:00", 1, 1, "after"},
        });
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, problem);
        QFETCH(QStringList, particulars);
        MovementReport report(data());
        const MovementQuery q = query(from, to);
        QCOMPARE(movementQueryProblem(q), problem);
        if (!problem.isEmpty()) {
            // summarise() refuses a query that has a problem by throwing a KvlError, rather than
            // returning an empty summary.
            QVERIFY_THROWS_EXCEPTION(KvlError, report.summarise(q));
            return;
        }
        QStringList found;
        for (const MovementLine &line : report.lines(report.lineIds(q)))
            found << line.particulars;
        QCOMPARE(found, particulars);
        const MovementSummary s = report.summarise(q);
        QCOMPARE(s.in.quantity, double(particulars.size()));
        // valueAfterRange sums the movements after the range at 1 each: only "after" when the
        // range ends on 31 March, and both "last" and "after" when it ends on 15 March.
        QCOMPARE(s.valueAfterRange, to == "2026-03-31" ? 1.0 : 2.0);
    }

    void noKindIsRefused()
    {
        QCOMPARE(movementQueryProblem(query("2026-03-01", "2026-03-31", {}, {})),
                 "Please tick at least one kind of movement.");
    }

    void saysSinceWhenTheJournalHoldsMovements()
    {
        // Nothing has been booked yet, so no journal file exists.
        MovementReport missing(data());
        const MovementSummary none = missing.summarise(query("2026-03-01", "2026-03-31"));
        QVERIFY(!none.journalFound);
        QCOMPARE(none.note(), "No movements yet: the stock journal begins with the first change of a quantity.");
        QVERIFY(missing.lineIds(query("2026-03-01", "2026-03-31")).isEmpty());
        QVERIFY(!QFile::exists(journal::fileIn(data()))); // reading makes no journal

        bookMarch();
        {
            Database db(journal::fileIn(data()));
            // The start is moved into March, so a range from 1 March begins before it.
            db.exec("UPDATE journal_info SET value = '2026-03-05T08:30:00Z' WHERE name = 'started'");
        }
        // The note shows the start in local time, to the minute.
        const QString since = QDateTime::fromString("2026-03-05T08:30:00Z", Qt::ISODate)
                                  .toLocalTime()
                                  .toString("dd/MM/yyyy HH:mm");
        MovementReport report(data());
        QCOMPARE(report.summarise(query("2026-03-01", "2026-03-31")).note(),
                 QStringLiteral("The journal holds movements since %1.").arg(since));
        // A range from 7 March begins after the journal started, so there is no note.
        QCOMPARE(report.summarise(query("2026-03-07", "2026-03-31")).note(), QString());
    }

    void csvListsTheLinesInBookingOrder()
    {
        // The first line's particulars begin with = and the second's contain a comma.
        book({
            {"Tools/Hand", "Spanners", MovementKind::Receive, "2026-03-10 10:00:00", 5, 2.5, "=HYPERLINK(\"x\")"},
            // The clock was set back: booked later, listed later.
            {"Tools/Hand", "Spanners", MovementKind::Sell, "2026-03-09 10:00:00", -2, 2.5, "Bolt, long"},
        });
        MovementReport report(data());
        const QString path = QDir(data()).filePath("../movements.csv");
        saveMovementsCsv(report, query("2026-03-01", "2026-03-31"), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        CsvReader csv(file);
        QList<QStringList> records;
        QStringList fields;
        while (csv.readRecord(fields))
            records << fields;
        // The header and two lines; the earlier time comes second because lines follow booking
        // order.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0], movementColumns());
        // A leading = is written with an apostrophe before it; the columns include before 10,
        // signed change +5, after 15, price 2.5 and value 12.5.
        QCOMPARE(records[1], (QStringList{"2026-03-10 10:00:00", "Receive", "Tools\\Hand\\Spanners",
                                          "'=HYPERLINK(\"x\")", "", "", "10", "+5", "15", "2.5", "12.5", ""}));
        // The comma stays inside a single field, and the sale's value keeps its sign: -2 x 2.5 =
        // -5.
        QCOMPARE(records[2], (QStringList{"2026-03-09 10:00:00", "Sell", "Tools\\Hand\\Spanners", "Bolt, long", "",
                                          "", "10", "-2", "8", "2.5", "-5", ""}));
    }

    void documentListsTheLinesThenTheTotals()
    {
        bookMarch();
        MovementReport report(data());
        const MovementQuery q = query("2026-03-01", "2026-03-31", "Tools");
        // Scope Tools keeps the five lines for Spanners and Pliers.
        const auto rows = movementDocRows(report, q, report.summarise(q));
        QList<QStringList> texts;
        // Bold cells get a leading * so that one list of strings compares both text and weight.
        QVERIFY(rows->walk(DocWalk::Writing, [&](const QVector<DocCell> &cells) {
            QStringList row;
            for (const DocCell &c : cells)
                row << (c.bold ? "*" + c.text : c.text);
            texts << row;
            return true;
        }));
        QCOMPARE(texts.size(), 1 + 5 + 3 + 1); // the names, the lines, the totals, the note
        QCOMPARE(texts[0].first(), "*When");
        // Lines run in booking order (Opening, Receive, StockIn, Sell, StockOut), so row 4 is the
        // Spanners sale.
        QCOMPARE(texts[4].mid(1, 3), (QStringList{"Sell", "Tools\\Hand\\Spanners", "Bolt"}));
        // Totals put the quantity in column 7, under the change, and the value in column 10: in is
        // 10+5+4 = 19, worth 20+10+14 = 44.
        QCOMPARE(texts[6], (QStringList{"*Goods in", "", "", "", "", "", "", "*19", "", "", "*Rs. 44", ""}));
        // Out for Tools alone is 6 + 3.5 = 9.5.
        QCOMPARE(texts[7].value(10), "*Rs. 9.5");
        // No adjustments fall under Tools.
        QCOMPARE(texts[8].value(7), "*0");
        // The note is the last row.
        QVERIFY(texts[9].first().startsWith("The journal holds movements since "));
    }

    void barsAndValueLine()
    {
        bookMarch();
        MovementReport report(data());
        // Four whole weeks from Monday 2 March; the last point is the value at the end of the range.
        const MovementQuery q = query("2026-03-02", "2026-03-29");
        const MovementSummary s = report.summarise(q);
        const QVector<MovementBar> bars = movementBars(q, s);
        // A 28 day range is cut into weeks, each labelled by the day it starts.
        QCOMPARE(bars.size(), 4);
        QCOMPARE(bars[0].label, "02/03");
        // First week, 2 to 8 March: in is 20 + 10 + 14 = 44 and out is 6 + 3.5; the adjustments
        // appear in no bar.
        QCOMPARE(bars[0].inValue, 44.0);
        QCOMPARE(bars[0].outValue, 6 + 3.5);
        QCOMPARE(bars[1].inValue, 0.0);
        // The second week holds only the closing of Clay.
        QCOMPARE(bars[1].outValue, 17.5);

        const QVector<StockValuePoint> line = stockValueLine(q, s, 100);
        // One point falls before the range and one at the end of each week.
        QCOMPARE(line.size(), 5);
        QCOMPARE(line.last().day, QDate(2026, 3, 29));
        QCOMPARE(line.last().value, 100.0);
        QCOMPARE(line.first().day, QDate(2026, 3, 1));
        // The line is walked back from 100 by the net 22 of all of March, giving 78 on 1 March.
        QCOMPARE(line.first().value, 100 - 22.0);
        // Adding the first week's 44 - 9.5 + 5 to 78 gives 117.5 on 8 March; taking 17.5 away
        // gives 100 on 15 March, and that holds through the quiet weeks.
        QCOMPARE(line[1].value, 117.5); // before the closing of 9 March took 17.5 away
        QCOMPARE(line[2].value, 100.0);

        // A later movement is walked back from the value now.
        book({{"Tools/Hand", "Spanners", MovementKind::Receive, "2026-04-10 10:00:00", 4, 5}});
        const MovementSummary later = report.summarise(q);
        // The April receipt, 4 at 5, adds 20 after the range, so the range ends at 100 - 20 = 80.
        QCOMPARE(later.valueAfterRange, 20.0);
        QCOMPARE(stockValueLine(q, later, 100).last().value, 80.0);
        // Periods fit the range.
        QCOMPARE(periodFor(QDate(2026, 3, 1), QDate(2026, 3, 10)), MovementPeriod::Day);
        QCOMPARE(periodFor(QDate(2026, 1, 1), QDate(2026, 3, 31)), MovementPeriod::Week);
        QCOMPARE(periodFor(QDate(2025, 4, 1), QDate(2026, 3, 31)), MovementPeriod::Month);
        QCOMPARE(periodFor(QDate(2020, 1, 1), QDate(2026, 3, 31)), MovementPeriod::Year);
    }

    void modelReadsTheLinesInBlocks()
    {
        QList<Booking> many;
        // 300 receipts with change i, spread over days 1 to 28, so dates repeat and booking order
        // differs from date order.
        for (int i = 0; i < 300; ++i)
            many.append({"Tools/Hand", "Spanners", MovementKind::Receive,
                         QStringLiteral("2026-03-%1 10:00:00").arg(1 + i % 28, 2, 10, QChar('0')), double(i), 1});
        book(many);
        MovementReport report(data());
        MovementModel model;
        // The tester checks the model's signals and indexes while it loads.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.load(&report, query("2026-03-01", "2026-03-31"));
        QCOMPARE(model.rowCount(), 300);
        QCOMPARE(model.columnCount(), movementColumns().size());
        // Row i has change i, so rows follow booking order rather than date.
        QCOMPARE(model.index(299, 7).data().toString(), "+299");
        QCOMPARE(model.index(3, 7).data().toString(), "+3");
        QCOMPARE(model.index(0, 0).data().toString(), "2026-03-01 10:00:00");
        // lineAt() reads a line far into the list.
        QCOMPARE(model.lineAt(257).change, 257.0);
        // Ids rise with booking order.
        QVERIFY(model.idAt(1) > model.idAt(0));
    }
};

QTEST_MAIN(TestMovementReport)
#include "tst_movementreport.moc"
