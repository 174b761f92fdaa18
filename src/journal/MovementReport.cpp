#include "MovementReport.h"

#include "common/KvlError.h"
#include "common/NumberText.h"
#include "output/Document.h"
#include "output/PrintLayouts.h"
#include "records/CsvExchange.h"
#include "store/Database.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace kvl {

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");
const QString shownDate = QStringLiteral("dd/MM/yyyy");

// Sums of money are kept to the paisa, so that binary crumbs never show.
double paisa(double value)
{
    // For example 0.1 + 0.2 comes out a crumb above 0.3; times 100 it rounds to 30, giving 0.3.
    return std::round(value * 100.0) / 100.0;
}

QString rangeStart(const QDate &day)
{
    return day.toString(dayFormat);
}

// The first moment after the day, as the journal writes times.
QString rangeEnd(const QDate &day)
{
    // Together with rangeStart this gives a half-open range: every time text of the last day
    // begins with that day and sorts before the next day's text.
    return day.addDays(1).toString(dayFormat);
}

// placeholders(3) gives "?, ?, ?"; callers never build a list for zero values, as an empty "IN ()"
// is not valid SQL.
QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return text;
}

// The number of lines walkLines reads in one query.
constexpr int lineBlock = 512;

} // namespace

// Empty text means the query can be run; summarise and lineIds throw with this text and
// movementBars gives no bars.
QString movementQueryProblem(const MovementQuery &query)
{
    if (!query.from.isValid() || !query.to.isValid())
        return QStringLiteral("Please give both dates of the range.");
    if (query.to < query.from)
        return QStringLiteral("The range ends (%1) before it begins (%2). Please give the earlier date first.")
            .arg(query.to.toString(shownDate), query.from.toString(shownDate));
    if (query.kinds.isEmpty())
        return QStringLiteral("Please tick at least one kind of movement.");
    return {};
}

QString MovementSummary::note() const
{
    // No journal file at all; the note is empty when the journal holds the whole range.
    if (!journalFound)
        return QStringLiteral("No movements yet: the stock journal begins with the first change of a quantity.");
    if (beginsBeforeJournal && started.isValid())
        return QStringLiteral("The journal holds movements since %1.")
            .arg(started.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    return {};
}

const QStringList &movementColumns()
{
    static const QStringList columns{
        QStringLiteral("When"),  QStringLiteral("Kind"),   QStringLiteral("Category"), QStringLiteral("Particulars"),
        QStringLiteral("Brand"), QStringLiteral("Bin"),    QStringLiteral("Before"),   QStringLiteral("Change"),
        QStringLiteral("After"), QStringLiteral("Price"),  QStringLiteral("Value"),    QStringLiteral("Note")};
    return columns;
}

QStringList movementLineTexts(const MovementLine &l)
{
    // The order must match movementColumns: the model, the document and the CSV writer pick Before
    // to Value and Note by these positions. Only a positive change gets a "+"; zero shows without
    // a sign.
    return {l.when,
            l.kind,
            l.path,
            l.particulars,
            l.brand,
            l.bin,
            decimalText(l.before),
            (l.change > 0 ? QStringLiteral("+") : QString()) + decimalText(l.change),
            decimalText(l.after),
            decimalText(l.price),
            decimalText(l.value),
            l.note};
}

namespace {

QString directionName(MovementDirection direction)
{
    return direction == MovementDirection::In    ? QStringLiteral("Goods in")
           : direction == MovementDirection::Out ? QStringLiteral("Goods out")
                                                 : QStringLiteral("Adjusted");
}

} // namespace

QString movementTotalText(MovementDirection direction, const MovementTotal &total)
{
    return QStringLiteral("%1: %2 (%3)")
        .arg(directionName(direction), decimalText(total.quantity), totalAmountText(paisa(total.value)));
}

// ---- Periods, bars and the value line ---------------------------------------------------------

MovementPeriod periodFor(const QDate &from, const QDate &to)
{
    // The days are counted with both ends: up to 14 gives daily bars, 15 to 98 weekly, up to 1098
    // monthly and longer yearly; a 30-day range gets weekly bars.
    const qint64 days = from.daysTo(to) + 1;
    if (days <= 14)
        return MovementPeriod::Day;
    if (days <= 98)
        return MovementPeriod::Week;
    if (days <= 3 * 366)
        return MovementPeriod::Month;
    return MovementPeriod::Year;
}

QDate periodStart(MovementPeriod period, const QDate &day)
{
    switch (period) {
    case MovementPeriod::Day:
        return day;
    case MovementPeriod::Week:
        // dayOfWeek is 1 for Monday to 7 for Sunday, so weeks begin on Monday: a Wednesday goes
        // back 2 days.
        return day.addDays(1 - day.dayOfWeek());
    case MovementPeriod::Month:
        return QDate(day.year(), day.month(), 1);
    case MovementPeriod::Year:
        return QDate(day.year(), 1, 1);
    }
    return day;
}

QDate periodEnd(MovementPeriod period, const QDate &day)
{
    const QDate start = periodStart(period, day);
    switch (period) {
    case MovementPeriod::Day:
        return start;
    case MovementPeriod::Week:
        return start.addDays(6);
    case MovementPeriod::Month:
        // The month's first day plus one month less a day is its last day, whatever its length.
        return start.addMonths(1).addDays(-1);
    case MovementPeriod::Year:
        return start.addYears(1).addDays(-1);
    }
    return start;
}

QString periodLabel(MovementPeriod period, const QDate &start)
{
    switch (period) {
    case MovementPeriod::Day:
    case MovementPeriod::Week:
        return start.toString(QStringLiteral("dd/MM"));
    case MovementPeriod::Month:
        return start.toString(QStringLiteral("MM/yyyy"));
    case MovementPeriod::Year:
        return start.toString(QStringLiteral("yyyy"));
    }
    return {};
}

QVector<MovementBar> movementBars(const MovementQuery &query, const MovementSummary &summary)
{
    QVector<MovementBar> bars;
    if (!movementQueryProblem(query).isEmpty())
        return bars;
    const MovementPeriod period = periodFor(query.from, query.to);
    // The first bar begins at the start of the period holding query.from, which may be earlier,
    // and the last bar is the one holding query.to.
    for (QDate start = periodStart(period, query.from); start <= query.to;
         start = periodEnd(period, start).addDays(1))
        bars.append({start, periodLabel(period, start), 0, 0});
    int b = 0;
    for (const MovementDay &day : summary.days) {
        // summary.days are in ascending order and none is before the first bar's start, so b only
        // moves forward and each day falls in the last bar starting on or before it.
        while (b + 1 < bars.size() && bars[b + 1].start <= day.day)
            ++b;
        bars[b].inValue += day.in.value;
        bars[b].outValue += day.out.value;
    }
    for (MovementBar &bar : bars) {
        bar.inValue = paisa(bar.inValue);
        bar.outValue = paisa(bar.outValue);
    }
    return bars;
}

QVector<StockValuePoint> stockValueLine(const MovementQuery &query, const MovementSummary &summary,
                                        double currentValue)
{
    QVector<StockValuePoint> points;
    const QVector<MovementBar> bars = movementBars(query, summary);
    if (bars.isEmpty())
        return points;
    const MovementPeriod period = periodFor(query.from, query.to);
    // Walking back from the end of the range: the value at the end of a day is the value now less
    // what every later movement added.
    double value = currentValue - summary.valueAfterRange;
    int d = int(summary.days.size()) - 1;
    for (qsizetype b = bars.size() - 1; b >= 0; --b) {
        // Each point is at its bar's end, cut back to the range's last day for the last bar.
        const QDate end = std::min(periodEnd(period, bars[b].start), query.to);
        while (d >= 0 && summary.days[d].day > end)
            value -= summary.days[d--].netValue;
        points.prepend({end, paisa(value)});
    }
    // The days of the first bar within the range are taken off last, giving the value at the end
    // of the day before the range.
    while (d >= 0 && summary.days[d].day >= query.from)
        value -= summary.days[d--].netValue;
    points.prepend({query.from.addDays(-1), paisa(value)});
    return points;
}

// ---- The report -------------------------------------------------------------------------------

MovementReport::MovementReport(const QString &dataFolder) : m_file(journal::fileIn(dataFolder)) {}

MovementReport::~MovementReport() = default;

Database *MovementReport::database()
{
    // Once opened the database is kept; while the file is missing nothing is kept, so a journal
    // written later is found on the next call.
    if (!m_db) {
        if (!QFileInfo::exists(m_file))
            return nullptr;
        m_db = std::make_unique<Database>(m_file);
    }
    return m_db.get();
}

QStringList MovementReport::categoryPaths()
{
    Database *db = database();
    if (!db)
        return {};
    QStringList paths;
    for (const auto &row : db->rows(QStringLiteral("SELECT DISTINCT path FROM categories WHERE retired = 0"))) {
        const QStringList parts = row.value(0).toString().split(QLatin1Char('\\'));
        // A path "A\B\C" adds "A", "A\B" and "A\B\C", so every level of a category can be chosen.
        for (qsizetype n = 1; n <= parts.size(); ++n)
            paths << parts.first(n).join(QLatin1Char('\\'));
    }
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Paths equal but for case sort next to each other and only one of them is kept.
    paths.erase(std::unique(paths.begin(), paths.end(),
                            [](const QString &a, const QString &b) {
                                return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                            }),
                paths.end());
    return paths;
}

// Returns SQL starting with " AND" and appends its values in the order of its placeholders. m_db
// must already be open: each caller calls database() first and returns when it is null.
QString MovementReport::filter(const MovementQuery &query, bool withKinds, QVariantList &values)
{
    QString sql;
    if (!query.allCategories()) {
        // The categories named so now, at or below the path; the ids are taken first so that the
        // engine reads the range by time and checks each movement's category in a small list.
        const QString path = query.scope;
        const QVector<qint64> ids =
            m_db->integers(QStringLiteral("SELECT id FROM categories WHERE retired = 0 AND (path = ? COLLATE FOLDED "
                                          "OR substr(path, 1, length(?) + 1) = ? || '\\' COLLATE FOLDED)"),
                           {path, path, path});
        // No category matches, so the condition selects nothing.
        if (ids.isEmpty())
            return QStringLiteral(" AND 0");
        sql += QStringLiteral(" AND +category IN (%1)").arg(placeholders(ids.size()));
        for (const qint64 id : ids)
            values << id;
    }
    if (withKinds) {
        sql += QStringLiteral(" AND kind IN (%1)").arg(placeholders(query.kinds.size()));
        for (const MovementKind kind : query.kinds)
            values << movementKindText(kind);
    }
    return sql;
}

MovementSummary MovementReport::summarise(const MovementQuery &query)
{
    const QString problem = movementQueryProblem(query);
    if (!problem.isEmpty())
        throw KvlError(KvlError::Unexpected, problem);
    MovementSummary summary;
    Database *db = database();
    if (!db)
        return summary;
    summary.journalFound = true;
    summary.started = QDateTime::fromString(
                          db->scalar(QStringLiteral("SELECT value FROM journal_info WHERE name = 'started'")).toString(),
                          Qt::ISODate)
                          .toLocalTime();
    // True when the range begins before the journal's first recorded time; note() then says since
    // when it holds movements.
    summary.beginsBeforeJournal = summary.started.isValid() && query.from.startOfDay() < summary.started;

    QVariantList scopeValues;
    const QString scope = filter(query, false, scopeValues);
    // One flag per kind, set for the ticked ones.
    bool wanted[int(MovementKind::Undo) + 1] = {};
    for (const MovementKind kind : query.kinds)
        wanted[int(kind)] = true;

    // Only the days between the first and the last movement of the range are read, each through the
    // time index; a day's few kinds are summed by the engine.
    const QVariant first = db->scalar(QStringLiteral("SELECT MIN(local_time) FROM movements WHERE local_time >= ?"),
                                      {rangeStart(query.from)});
    const QVariant last = db->scalar(QStringLiteral("SELECT MAX(local_time) FROM movements WHERE local_time < ?"),
                                     {rangeEnd(query.to)});
    if (!first.isNull() && !last.isNull()) {
        const QDate from = std::max(query.from, QDate::fromString(first.toString().left(10), dayFormat));
        const QDate to = std::min(query.to, QDate::fromString(last.toString().left(10), dayFormat));
        const QString sql = QStringLiteral("SELECT kind, SUM(qty_change), SUM(value), COUNT(*) FROM movements "
                                           "WHERE local_time >= ? AND local_time < ?") +
                            scope + QStringLiteral(" GROUP BY kind");
        // Days between the first and last movement with nothing in the scope give no rows and are
        // skipped, so summary.days holds only days with movements.
        for (QDate day = from; day.isValid() && day <= to; day = day.addDays(1)) {
            QVariantList values{rangeStart(day), rangeEnd(day)};
            values += scopeValues;
            const auto rows = db->rows(sql, values);
            if (rows.isEmpty())
                continue;
            MovementDay sums;
            sums.day = day;
            for (const auto &row : rows) {
                const std::optional<MovementKind> kind = movementKindOf(row.value(0).toString());
                const double quantity = row.value(1).toDouble();
                const double value = row.value(2).toDouble();
                const qint64 count = row.value(3).toLongLong();
                // netValue takes every kind in the scope, ticked or not and known or not, for the
                // stock value line.
                sums.netValue += value;
                if (!kind || !wanted[int(*kind)])
                    continue;
                switch (directionOf(*kind)) {
                case MovementDirection::In:
                    sums.in.add(quantity, value, count);
                    break;
                case MovementDirection::Out:
                    // Goods out are stored as negative changes; negated here they total as
                    // positive quantities and values.
                    sums.out.add(-quantity, -value, count);
                    break;
                case MovementDirection::Adjusted:
                    sums.adjusted.add(quantity, value, count);
                    break;
                }
            }
            summary.in.add(sums.in.quantity, sums.in.value, sums.in.count);
            summary.out.add(sums.out.quantity, sums.out.value, sums.out.count);
            summary.adjusted.add(sums.adjusted.quantity, sums.adjusted.value, sums.adjusted.count);
            summary.days.append(sums);
        }
    }
    // Counts only the ticked kinds that have a direction.
    summary.lines = summary.in.count + summary.out.count + summary.adjusted.count;
    for (MovementTotal *t : {&summary.in, &summary.out, &summary.adjusted})
        t->value = paisa(t->value);

    QVariantList afterValues{rangeEnd(query.to)};
    afterValues += scopeValues;
    // TOTAL gives 0.0 when no movement follows the range. All kinds are summed here too, matching
    // netValue.
    summary.valueAfterRange = paisa(
        db->scalar(QStringLiteral("SELECT TOTAL(value) FROM movements WHERE local_time >= ?") + scope, afterValues)
            .toDouble());
    return summary;
}

QVector<qint64> MovementReport::lineIds(const MovementQuery &query)
{
    const QString problem = movementQueryProblem(query);
    if (!problem.isEmpty())
        throw KvlError(KvlError::Unexpected, problem);
    Database *db = database();
    if (!db)
        return {};
    QVariantList values{rangeStart(query.from), rangeEnd(query.to)};
    const QString where = filter(query, true, values);
    // The values are the two range times, then the category ids and kinds in the order of filter's
    // placeholders.
    return db->integers(QStringLiteral("SELECT id FROM movements WHERE local_time >= ? AND local_time < ?") + where +
                            QStringLiteral(" ORDER BY id"),
                        values);
}

QVector<MovementLine> MovementReport::lines(const QVector<qint64> &ids)
{
    QVector<MovementLine> lines;
    Database *db = database();
    // An empty list returns without a query.
    if (!db || ids.isEmpty())
        return lines;
    QVariantList values;
    values.reserve(ids.size());
    for (const qint64 id : ids)
        values << id;
    // Lines are returned in id order whatever the order of ids, and ids not in the journal are
    // missing from the result.
    const auto rows = db->rows(QStringLiteral("SELECT id, local_time, kind, path, particulars, brand, bin, qty_before, "
                                              "qty_change, qty_after, price, value, note, undoes FROM movements "
                                              "WHERE id IN (%1) ORDER BY id")
                                   .arg(placeholders(ids.size())),
                               values);
    lines.reserve(rows.size());
    for (const auto &r : rows) {
        MovementLine l;
        l.id = r.value(0).toLongLong();
        l.when = r.value(1).toString();
        l.kind = r.value(2).toString();
        l.path = r.value(3).toString();
        l.particulars = r.value(4).toString();
        l.brand = r.value(5).toString();
        l.bin = r.value(6).toString();
        l.before = r.value(7).toDouble();
        l.change = r.value(8).toDouble();
        l.after = r.value(9).toDouble();
        l.price = r.value(10).toDouble();
        l.value = r.value(11).toDouble();
        l.note = r.value(12).toString();
        l.undoes = r.value(13).toLongLong();
        lines.append(l);
    }
    return lines;
}

void MovementReport::walkLines(const MovementQuery &query, const std::function<bool(const MovementLine &)> &onLine)
{
    // Throws KvlError for a query with a problem; returning false from onLine stops the walk, the
    // rest unread.
    const QVector<qint64> ids = lineIds(query);
    for (qsizetype at = 0; at < ids.size(); at += lineBlock) {
        for (const MovementLine &line : lines(ids.mid(at, lineBlock))) {
            if (!onLine(line))
                return;
        }
    }
}

// ---- Documents --------------------------------------------------------------------------------

QString movementHeading(const MovementQuery &query)
{
    return QStringLiteral("Stock Movements, %1, %2 to %3")
        .arg(query.allCategories() ? QStringLiteral("All Categories") : query.scope,
             query.from.toString(shownDate), query.to.toString(shownDate));
}

namespace {

// Keeps copies of the query and summary but only a reference to the report, which must outlive
// these rows.
class MovementDocRows : public DocRows
{
public:
    MovementDocRows(MovementReport &report, MovementQuery query, MovementSummary summary)
        : m_report(report), m_query(std::move(query)), m_summary(std::move(summary))
    {}

    int columns() const override { return int(movementColumns().size()); }
    bool outsideBorders() const override { return true; }
    bool hasPictures() const override { return false; }

    // Sends a bold row of column names, one row per line, a bold total row for each direction and
    // the note when there is one; it stops and returns false as soon as onRow returns false.
    bool walk(DocWalk, const RowSink &onRow) const override
    {
        const int n = columns();
        const auto cell = [](const QString &text, bool bold = false) {
            DocCell c;
            c.text = text;
            c.bold = bold;
            return c;
        };
        // One row of cells is reused and overwritten for each row sent.
        QVector<DocCell> cells(n);
        for (int c = 0; c < n; ++c)
            cells[c] = cell(movementColumns().at(c), true);
        if (!onRow(cells))
            return false;
        bool going = true;
        m_report.walkLines(m_query, [&](const MovementLine &line) {
            const QStringList texts = movementLineTexts(line);
            for (int c = 0; c < n; ++c) {
                cells[c] = cell(texts.at(c));
                // Change and Value are red for a negative change, as in the table view.
                cells[c].red = (c == 7 || c == 10) && line.change < 0;
            }
            going = onRow(cells);
            return going;
        });
        if (!going)
            return false;
        // The totals, bold, named in the first column with the quantity under Change and the value
        // under Value; then the note when there is one.
        const std::pair<MovementDirection, const MovementTotal *> totals[] = {
            {MovementDirection::In, &m_summary.in},
            {MovementDirection::Out, &m_summary.out},
            {MovementDirection::Adjusted, &m_summary.adjusted}};
        for (const auto &[direction, total] : totals) {
            // Clears the last line's texts so the total rows hold only their three cells.
            cells.fill(DocCell{});
            cells[0] = cell(directionName(direction), true);
            cells[7] = cell(decimalText(total->quantity), true);
            cells[10] = cell(totalAmountText(total->value), true);
            if (!onRow(cells))
                return false;
        }
        const QString note = m_summary.note();
        if (!note.isEmpty()) {
            cells.fill(DocCell{});
            cells[0] = cell(note);
            if (!onRow(cells))
                return false;
        }
        return true;
    }

private:
    MovementReport &m_report;
    MovementQuery m_query;
    MovementSummary m_summary;
};

} // namespace

std::unique_ptr<DocRows> movementDocRows(MovementReport &report, const MovementQuery &query,
                                         const MovementSummary &summary)
{
    return std::make_unique<MovementDocRows>(report, query, summary);
}

void saveMovementsCsv(MovementReport &report, const MovementQuery &query, const QString &path)
{
    // QSaveFile writes aside and replaces the target only on commit, so a failed or thrown save
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    CsvWriter csv(file);
    csv.writeRecord(movementColumns());
    report.walkLines(query, [&](const MovementLine &line) {
        // A Particulars or note that a spreadsheet would run as a formula is written as text.
        QStringList texts = movementLineTexts(line);
        for (QString &text : texts)
            text = guardFormula(text);
        csv.writeRecord(texts);
        return true;
    });
    if (!file.commit())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

} // namespace kvl
