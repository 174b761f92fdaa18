// Times the movement report over a stock journal of 1,000,000 movements in 500 categories booked
// over a year: the summary (totals by kind, day by day, and the value after the range) for a
// month and for the whole year, for all categories and for one main category, against the same
// statements run bare through the SQLite C API in the same run; and the ids of the year's lines
// that the report's table reads its blocks by. Prints medians of several rounds, each with its
// budget of one second.
//
//   journal_bench [movements]      (default 1000000)

#include "journal/MovementReport.h"
#include "store/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTools.h"

using namespace kvl;
using namespace kvl::bench;

namespace {

constexpr int rounds = 5;
constexpr int categories = 500;
constexpr int mainCategories = 10;
constexpr double budgetMs = 1000;
// The year's cases run from this day to lastDay, 364 days later; with 2025 having 365 days,
// lastDay is 31 December, the same span buildJournal spreads the movements over.
const QDate firstDay(2025, 1, 1);

// Runs a statement that returns no rows. On any failure it prints the statement with SQLite's
// message and exits with status 2, so a journal that was only partly built is never timed.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::exit(2);
    }
}

// The journal with its tables as the program makes it, then the movements written in one go.
void buildJournal(const QString &dataFolder, int movements)
{
    // The folder must exist before the journal file inside it can be made.
    QDir().mkpath(dataFolder);
    const QString file = journal::fileIn(dataFolder);
    journal::ensure(file);
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "BEGIN");
    sqlite3_stmt *cat = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO categories (path) VALUES (?)", -1, &cat, nullptr), db, "prepare");
    // Each path is built the same way as in the movement loop below. For example, c = 123 gives
    // "Main 3\Sub 23\Table 123", so ten main categories each hold 50 tables.
    for (int c = 0; c < categories; ++c) {
        const QByteArray path =
            QStringLiteral("Main %1\\Sub %2\\Table %3").arg(c % mainCategories).arg(c % 50).arg(c).toUtf8();
        sqlite3_bind_text(cat, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        // Any step result other than SQLITE_DONE is turned into SQLITE_ERROR, so check stops the
        // run.
        check(sqlite3_step(cat) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR, db, "category");
        sqlite3_reset(cat);
    }
    sqlite3_finalize(cat);
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO movements (local_time, utc_time, kind, category, path, entry, particulars, "
                             "brand, bin, qty_before, qty_change, qty_after, price, value) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, 'Acme', 'B1', ?, ?, ?, ?, ?)",
                             -1, &ins, nullptr),
          db, "prepare");
    // "Sell" appears twice in the list, so rand() % 8 picks a sale 2 times in 8 and each other
    // kind 1 time in 8.
    const char *kinds[] = {"Receive", "Sell", "Sell", "Stock in", "Stock out", "Edit", "Stocktake", "Opening"};
    const qint64 seconds = 365LL * 24 * 3600;
    const QDateTime start = firstDay.startOfDay();
    // A fixed seed gives the same journal on every run, so the printed sums and times can be
    // compared from one run to the next.
    std::srand(7);
    for (int m = 0; m < movements; ++m) {
        // Movements are spread evenly over the 365 days. The product is taken in 64 bits, because
        // 31,536,000 × 999,999 would overflow an int. Movement 500,000 of 1,000,000 falls
        // 15,768,000 s (182.5 days) after the start.
        const QDateTime when = start.addSecs(seconds * m / movements);
        // The local time is stored in a fixed-width year-first form, so comparing the text of two
        // times orders them by time, as the range queries need.
        const QByteArray local = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        const QByteArray utc = when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toLatin1();
        const char *kind = kinds[std::rand() % 8];
        const int c = std::rand() % categories;
        const QByteArray path =
            QStringLiteral("Main %1\\Sub %2\\Table %3").arg(c % mainCategories).arg(c % 50).arg(c).toUtf8();
        const QByteArray item = QByteArray("Item ") + QByteArray::number(std::rand() % 2000);
        const double before = std::rand() % 100;
        double change = 1 + std::rand() % 10;
        // Sales and stock-outs are stored as negative changes, so qty_after (before + change) and
        // value (change × price) carry the sign.
        if (!std::strcmp(kind, "Sell") || !std::strcmp(kind, "Stock out"))
            change = -change;
        // Prices run from 0.5 to 200.0 in steps of 0.5.
        const double price = 0.5 * (1 + std::rand() % 400);
        sqlite3_bind_text(ins, 1, local.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, utc.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, kind, -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 4, c + 1);
        sqlite3_bind_text(ins, 5, path.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 6, std::rand() % 2000 + 1);
        sqlite3_bind_text(ins, 7, item.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 8, before);
        sqlite3_bind_double(ins, 9, change);
        sqlite3_bind_double(ins, 10, before + change);
        sqlite3_bind_double(ins, 11, price);
        sqlite3_bind_double(ins, 12, change * price);
        check(sqlite3_step(ins) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR, db, "movement");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The same statements as the report's summary, run bare: the range's first and last movement,
// the kinds of each day between them summed, and the value booked after the range.
double bareSummary(const QString &file, const QDate &from, const QDate &to, const std::vector<int> &scope)
{
    // The connection is opened inside the timed call, just as each round builds a new
    // MovementReport.
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    std::string in;
    // The category ids become a literal list; {4, 14} gives " AND +category IN (4,14)". The unary
    // plus stops SQLite from using an index on category for this term.
    if (!scope.empty()) {
        in = " AND +category IN (";
        for (size_t i = 0; i < scope.size(); ++i) {
            if (i)
                in += ',';
            in += std::to_string(scope[i]);
        }
        in += ")";
    }
    const auto text = [](const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); };
    // Binds one text value to the statement and returns the first column of the first row as a
    // string. It returns an empty string when there is no row or the value is NULL.
    const auto scalar = [&](const std::string &sql, const std::string &value) {
        sqlite3_stmt *st = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        sqlite3_bind_text(st, 1, value.c_str(), -1, SQLITE_TRANSIENT);
        std::string result;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            result = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return result;
    };
    // The range is half-open: everything before the day after `to` counts, so the whole last day
    // is included.
    const std::string first = scalar("SELECT MIN(local_time) FROM movements WHERE local_time >= ?", text(from));
    const std::string last = scalar("SELECT MAX(local_time) FROM movements WHERE local_time < ?", text(to.addDays(1)));
    double sum = 0;
    sqlite3_stmt *day = nullptr;
    const std::string sql = "SELECT kind, SUM(qty_change), SUM(value), COUNT(*) FROM movements "
                            "WHERE local_time >= ? AND local_time < ?" +
                            in + " GROUP BY kind";
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &day, nullptr), db, "prepare");
    // The day loop is clamped to the days that hold movements. For the June case, a is 1 June and
    // b is 30 June, which makes 30 grouped queries.
    const QDate a = std::max(from, QDate::fromString(QString::fromStdString(first.substr(0, 10)), Qt::ISODate));
    const QDate b = std::min(to, QDate::fromString(QString::fromStdString(last.substr(0, 10)), Qt::ISODate));
    for (QDate d = a; d.isValid() && d <= b; d = d.addDays(1)) {
        const std::string s = text(d), e = text(d.addDays(1));
        sqlite3_bind_text(day, 1, s.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(day, 2, e.c_str(), -1, SQLITE_TRANSIENT);
        // Only SUM(value) is added, with the sums of all kinds on the day taken together.
        while (sqlite3_step(day) == SQLITE_ROW)
            sum += sqlite3_column_double(day, 2);
        sqlite3_reset(day);
    }
    sqlite3_finalize(day);
    // TOTAL gives 0.0 rather than NULL when no rows match, so atof always gets a number. The value
    // booked after the range is added to the day sums.
    sum += std::atof(scalar("SELECT TOTAL(value) FROM movements WHERE local_time >= ?" + in, text(to.addDays(1)))
                         .c_str());
    sqlite3_close(db);
    return sum;
}

QList<MovementKind> everyKind()
{
    QList<MovementKind> kinds;
    // Takes every enum value whose integer lies between Opening and Undo.
    for (int k = int(MovementKind::Opening); k <= int(MovementKind::Undo); ++k)
        kinds << MovementKind(k);
    return kinds;
}

void row(const char *what, double ours, double bare)
{
    // The ratio is printed as 0 when the bare time is 0, which avoids a division by zero. Only our
    // own time is checked against the one-second budget.
    std::printf("%-36s %8.1f ms   bare SQLite %8.1f ms   ratio %5.2f x   budget %.0f ms   %s\n", what, ours, bare,
                bare > 0 ? ours / bare : 0.0, budgetMs, ours <= budgetMs ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int movements = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/All Categories");
    QElapsedTimer build;
    build.start();
    buildJournal(data, movements);
    std::printf("journal of %d movements in %d categories over a year built in %.1f s (%.0f MB)\n", movements,
                categories, build.elapsed() / 1000.0, QFileInfo(journal::fileIn(data)).size() / 1e6);

    struct Case
    {
        const char *what;
        MovementQuery query;
    };
    // Together with firstDay, this gives the range of the whole year.
    const QDate lastDay = firstDay.addDays(364);
    const Case cases[] = {
        {"summary, a month, all categories", {QDate(2025, 6, 1), QDate(2025, 6, 30), {}, everyKind()}},
        {"summary, the year, all categories", {firstDay, lastDay, {}, everyKind()}},
        {"summary, the year, one main category", {firstDay, lastDay, QStringLiteral("Main 3"), everyKind()}},
    };
    // Holds the ids of the "Main 3" categories, using the c + 1 numbering that buildJournal binds:
    // 50 ids, 4, 14, and so on up to 494.
    std::vector<int> mainThree;
    for (int c = 0; c < categories; ++c) {
        if (c % mainCategories == 3)
            mainThree.push_back(c + 1);
    }
    std::printf("medians of %d rounds:\n", rounds);
    for (const Case &c : cases) {
        std::vector<double> ours, bare;
        double checkOurs = 0, checkBare = 0;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            // A new report is made in every round, so the cost of opening it is inside the timing.
            MovementReport report(data);
            const MovementSummary s = report.summarise(c.query);
            ours.push_back(t.nsecsElapsed() / 1e6);
            // The summary's parts are folded into one number so it can be set against the bare
            // sum.
            checkOurs = s.in.value - s.out.value + s.adjusted.value + s.valueAfterRange;
            t.restart();
            checkBare = bareSummary(journal::fileIn(data), c.query.from, c.query.to,
                                    c.query.allCategories() ? std::vector<int>{} : mainThree);
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        row(c.what, median(ours), median(bare));
        // A difference is reported only when it is larger than 1% of the bare sum, or larger than
        // 0.01 when that sum is small. The timing row is printed either way.
        if (std::abs(checkOurs - checkBare) > 0.01 * std::max(1.0, std::abs(checkBare)))
            std::printf("  the sums differ: %.2f against %.2f\n", checkOurs, checkBare);
    }
    // The lines of the year: the table holds their ids only and reads each block as it is shown.
    std::vector<double> ids;
    qsizetype count = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        MovementReport report(data);
        const QVector<qint64> all = report.lineIds(cases[1].query);
        count = all.size();
        // Reads one block of 256 lines from the middle, as the table does once it is scrolled
        // there. For 1,000,000 ids this covers positions 500,000 to 500,255; mid returns fewer
        // when fewer remain.
        report.lines(all.mid(count / 2, 256));
        ids.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-36s %8.1f ms   (%lld lines; budget %.0f ms)   %s\n", "lines of the year, ids and one block",
                median(ids), static_cast<long long>(count), budgetMs, median(ids) <= budgetMs ? "ok" : "MISSED");
    // The peak covers the whole run, including the build of the journal.
    std::printf("peak memory %.0f MB\n", peakKiB() / 1024.0);
    return 0;
}
