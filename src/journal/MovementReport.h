#pragma once

#include "store/Journal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace kvl {

class Database;
class DocRows;

// What a movement report covers: a range of local dates (both days included), a category at any
// level by its current path ("Main", "Main\Sub", "Main\Sub\Table"; empty for all categories)
// and the kinds of movement it lists.
struct MovementQuery
{
    QDate from, to;
    QString scope;
    QList<MovementKind> kinds;

    bool allCategories() const { return scope.isEmpty(); }
    bool operator==(const MovementQuery &) const = default;
};

// Why a query cannot be reported (a date missing, the range reversed, no kind chosen); empty when
// it can.
QString movementQueryProblem(const MovementQuery &query);

// The goods moved one way: the quantity and the value. In and out are the amounts moved that way
// (both positive for goods brought in and taken out); adjusted is the net change.
struct MovementTotal
{
    double quantity = 0;
    double value = 0;
    qint64 count = 0;

    void add(double q, double v, qint64 n)
    {
        quantity += q;
        value += v;
        count += n;
    }
};

// One day of the range: the goods in and out of the kinds asked for, and the net value of every
// movement of the scope that day (whatever its kind), which the stock value walks back by.
struct MovementDay
{
    QDate day;
    MovementTotal in, out, adjusted;
    double netValue = 0;
};

// The summary of a report.
struct MovementSummary
{
    bool journalFound = false;
    QDateTime started; // since when the journal holds movements (local time); invalid when unknown
    bool beginsBeforeJournal = false;
    MovementTotal in, out, adjusted;
    qint64 lines = 0;          // the movements listed
    QVector<MovementDay> days; // the days of the range that had movements, in order
    double valueAfterRange = 0; // the net value of the scope's movements booked after the range

    // "No movements yet." without a journal; "The journal holds movements since ..." when the
    // range begins before it; empty otherwise.
    QString note() const;
};

// One movement as the report lists it.
struct MovementLine
{
    qint64 id = 0;
    QString when; // local time, "yyyy-MM-dd HH:mm:ss"
    QString kind;
    QString path; // the category as it was named when booked
    QString particulars, brand, bin;
    double before = 0, change = 0, after = 0, price = 0, value = 0;
    QString note;
    qint64 undoes = 0;
};

// The report's columns, in order, and a line as texts in them (numbers as the program writes them).
const QStringList &movementColumns();
QStringList movementLineTexts(const MovementLine &line);

// The totals as the window and the documents say them: "Goods in: 12 (Rs. 340.5)".
QString movementTotalText(MovementDirection direction, const MovementTotal &total);

// How the chart of goods in and out groups the range: by day, week (from Monday), month or year,
// so that a range gives a readable number of bars.
enum class MovementPeriod { Day, Week, Month, Year };
MovementPeriod periodFor(const QDate &from, const QDate &to);
QDate periodStart(MovementPeriod period, const QDate &day);
QDate periodEnd(MovementPeriod period, const QDate &day); // the period's last day
QString periodLabel(MovementPeriod period, const QDate &start);

// One bar of the chart: the goods in and out of a period, in value.
struct MovementBar
{
    QDate start;
    QString label;
    double inValue = 0, outValue = 0;
};
QVector<MovementBar> movementBars(const MovementQuery &query, const MovementSummary &summary);

// One point of the stock value line: the value of the scope at the end of a day.
struct StockValuePoint
{
    QDate day;
    double value = 0;
};
// The stock value over the range: `currentValue` (the scope's stock value now, as the Totals
// window sums it) walked back by the value of every movement booked after each point. The first
// point is the value before the range began; then one point at the end of each period of the
// bars; the last is the value at the end of the range (`currentValue` itself when the range
// reaches today).
QVector<StockValuePoint> stockValueLine(const MovementQuery &query, const MovementSummary &summary,
                                        double currentValue);

// The movements of a journal as a report: opened on the journal of a data folder (a missing
// journal is a report without movements, not a failure), read through a connection of its own.
class MovementReport
{
public:
    explicit MovementReport(const QString &dataFolder);
    ~MovementReport();
    MovementReport(const MovementReport &) = delete;
    MovementReport &operator=(const MovementReport &) = delete;

    const QString &journalFile() const { return m_file; }

    // The paths of the journal's categories as named now, with every main and sub category above
    // them, sorted; retired categories left out.
    QStringList categoryPaths();

    // Runs the query: the totals in the engine, day by day over the range. Throws KvlError when the
    // query has a problem or the journal cannot be read.
    MovementSummary summarise(const MovementQuery &query);

    // The ids of the lines of the query, in booking order. Throws KvlError.
    QVector<qint64> lineIds(const MovementQuery &query);
    // The lines whose ids are given (ascending, as lineIds gives them). Throws KvlError.
    QVector<MovementLine> lines(const QVector<qint64> &ids);
    // Every line of the query in booking order, one at a time, nothing kept; onLine returns false
    // to stop. Throws KvlError.
    void walkLines(const MovementQuery &query, const std::function<bool(const MovementLine &)> &onLine);

private:
    // The journal's connection; null without a journal.
    Database *database();
    // The part of a WHERE clause choosing the query's categories and kinds, with its values.
    QString filter(const MovementQuery &query, bool withKinds, QVariantList &values);

    QString m_file;
    std::unique_ptr<Database> m_db;
};

// The lines of a query as the rows of a document: the column names in bold, one row per line,
// then the three totals and the note. Walked from the journal each time, never held whole.
std::unique_ptr<DocRows> movementDocRows(MovementReport &report, const MovementQuery &query,
                                         const MovementSummary &summary);
// The heading of the report's documents: "Stock Movements, <scope>, <from> to <to>".
QString movementHeading(const MovementQuery &query);
// The lines as a CSV file with a header line; replaced whole. Throws KvlError.
void saveMovementsCsv(MovementReport &report, const MovementQuery &query, const QString &path);

} // namespace kvl
