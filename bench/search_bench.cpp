// Times the total of all categories and the search of all categories over a data folder of
// many sub category databases, against the same walks made with bare SQLite calls in the same
// run. Prints the medians of several rounds and their ratios.
//
//   search_bench [databases [tables [entries]]]      (default 100 5 2000)

#include "search/CategoryWalk.h"
#include "store/CategoryLayout.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "BenchTools.h"

using namespace kvl;
using namespace kvl::bench;

namespace {

constexpr int rounds = 11;
// Databases are spread over this many main category folders in turn: database d goes into "Main d
// % 10", so with the default 100 databases each folder holds ten.
constexpr int mainCategories = 10;
// Every table holds this many entries of each "Item n"; the search finds them in every table.
constexpr int distinctItems = 500;
// Entry i holds "Item i % 500", so with 2000 entries a table matches at i = 7, 507, 1007 and 1507.
// That gives four rows per table, and 2000 rows over the default 100 databases of 5 tables.
const QString searchedValue = QStringLiteral("Item 7");

// Runs a statement that returns no rows. Any failure prints the statement with SQLite's message
// and ends the process with code 2, so callers never look at a result.
void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err);
        std::exit(2);
    }
}

// One sub category database with `tables` category tables of `entries` entries each.
void buildDatabase(const QString &file, int tables, int entries)
{
    sqlite3 *db = nullptr;
    check(
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        db, "open");
    // Values are bound by position c + 1 to the placeholders, which are made one per column. The
    // order of the values list must therefore follow the order of these columns.
    const QStringList columns = categoryColumns({});
    // Turning sync off and wrapping every table in one transaction only speeds up the build; the
    // timed walks open the files again afterwards.
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "BEGIN");
    for (int t = 0; t < tables; ++t) {
        // Table names contain a space, so every statement quotes them with quoteName.
        const QString table = QStringLiteral("Third %1").arg(t);
        QStringList defs;
        QStringList marks;
        for (const QString &c : columns) {
            defs << quoteName(c) + QStringLiteral(" TEXT");
            marks << QStringLiteral("?");
        }
        exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), defs.join(u',')).toStdString());
        sqlite3_stmt *st = nullptr;
        const std::string insert =
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteName(table), marks.join(u',')).toStdString();
        // The insert is prepared once per table and reset after each step so it can run again;
        // each pass binds every placeholder anew.
        check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare insert");
        for (int i = 0; i < entries; ++i) {
            // Quantity runs from 1 to 37 and price from 10 up in quarter steps. For i = 100:
            // quantity 1 + 100 % 37 = 27, price 10 + 9 × 0.25 = 12.25, total 330.75.
            const int qty = 1 + i % 37;
            const double price = 10 + (i % 91) * 0.25;
            const QStringList values{QStringLiteral("Item %1").arg(i % distinctItems),
                                     QStringLiteral("%1/%2/2021")
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                         .arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("Brand %1").arg(i % 17),
                                     QStringLiteral("B%1").arg(i % 40),
                                     QStringLiteral("Number"),
                                     QStringLiteral("10:2;shelf"),
                                     QStringLiteral("N/A"),
                                     QString::number(qty),
                                     QString::number(price, 'f', 2),
                                     QString::number(qty * price),
                                     QStringLiteral("Not Set")};
            for (int c = 0; c < values.size(); ++c) {
                const QByteArray v = values[c].toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, since v is destroyed at the end of
                // each iteration.
                sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
            check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// ---- The same walks with bare SQLite calls --------------------------------------------------

QStringList listDatabases(const QString &dataFolder)
{
    QStringList files;
    const QDir data(dataFolder);
    // Main category folders are read in name order, then the .mdb files inside each, also in name
    // order; files lying directly in the data folder are not listed.
    for (const QString &m : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(data.filePath(m));
        for (const QString &f : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name))
            files << folder.filePath(f);
    }
    return files;
}

std::vector<std::string> bareTables(sqlite3 *db)
{
    std::vector<std::string> tables;
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name", -1, &st, nullptr),
          db, "tables");
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return tables;
}

// Files are opened without SQLITE_OPEN_CREATE, so a missing file fails the check instead of
// creating an empty database. SUM of an empty table is NULL, and sqlite3_column_double reads NULL
// as 0, so such a table adds nothing.
double bareTotal(const QString &dataFolder)
{
    double total = 0;
    for (const QString &file : listDatabases(dataFolder)) {
        sqlite3 *db = nullptr;
        check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
        for (const std::string &t : bareTables(db)) {
            const std::string sql = "SELECT SUM(\"Total\") FROM \"" + t + "\"";
            sqlite3_stmt *st = nullptr;
            check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "sum");
            if (sqlite3_step(st) == SQLITE_ROW)
                total += sqlite3_column_double(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return total;
}

// Every matching row is copied into a Row, as a full walk would keep it, so the timing includes
// that copying; only the count is returned. The category label reads like "Sub 3 => Third 1".
size_t bareSearch(const QString &dataFolder, const QString &value)
{
    struct Row
    {
        std::string main, category, cells[6];
    };
    std::vector<Row> rows;
    const std::string v = value.toStdString();
    for (const QString &file : listDatabases(dataFolder)) {
        const QFileInfo info(file);
        const std::string main = info.dir().dirName().toStdString();
        const std::string sub = info.completeBaseName().toStdString();
        sqlite3 *db = nullptr;
        check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
        for (const std::string &t : bareTables(db)) {
            const std::string sql = "SELECT \"Particulars\", \"Brand\", \"Bin\", \"Quantity\", \"Price\", \"Total\" "
                                    "FROM \"" +
                                    t + "\" WHERE \"Particulars\" = ? COLLATE NOCASE";
            sqlite3_stmt *st = nullptr;
            check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "search");
            // SQLITE_STATIC is enough here because v outlives every statement of the loop.
            sqlite3_bind_text(st, 1, v.c_str(), int(v.size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                Row r{main, sub + " => " + t, {}};
                for (int c = 0; c < 6; ++c) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                    // A NULL cell gives a null pointer, which is stored as an empty string.
                    r.cells[c] = text ? text : "";
                }
                rows.push_back(std::move(r));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return rows.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and the check below then rejects it.
    const int databases = argc > 1 ? std::atoi(argv[1]) : 100;
    const int tables = argc > 2 ? std::atoi(argv[2]) : 5;
    const int entries = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (databases < 1 || tables < 1 || entries < 1) {
        std::fprintf(stderr, "usage: search_bench [databases [tables [entries]]]\n");
        return 2;
    }

    // The temporary folder and all built databases are removed when dir goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    const QString dataFolder = dir.filePath(QStringLiteral("All Categories"));
    QDir().mkpath(dataFolder);
    QElapsedTimer build;
    build.start();
    for (int d = 0; d < databases; ++d) {
        const QString folder = dataFolder + QStringLiteral("/Main %1").arg(d % mainCategories);
        QDir().mkpath(folder);
        buildDatabase(folder + QStringLiteral("/Sub %1.mdb").arg(d), tables, entries);
    }
    std::printf("data: %d databases x %d tables x %d entries, built in %.0f ms\n", databases, tables, entries,
                double(build.elapsed()));

    // Both sides must agree before they are timed.
    StockTotal totals;
    totals.totalAllCategories(dataFolder);
    const double bare = bareTotal(dataFolder);
    ValueSearch search(QStringLiteral("Particulars"), searchedValue);
    search.searchAllCategories(dataFolder);
    const size_t bareFound = bareSearch(dataFolder, searchedValue);
    // The check fails if either walk skipped a database, if the totals differ by more than a
    // millionth of the bare total, or if the row counts differ. The bare total is never zero here,
    // since every entry has quantity at least 1 and price at least 10.
    if (!totals.skipped().isEmpty() || !search.skipped().isEmpty() || qAbs(totals.total() - bare) > 1e-6 * bare ||
        size_t(search.rows().size()) != bareFound) {
        std::fprintf(stderr, "the walks disagree: total %.2f / %.2f, rows %lld / %zu\n", totals.total(), bare,
                     qlonglong(search.rows().size()), bareFound);
        return 1;
    }
    std::printf("total %s, %zu entries found\n", qPrintable(formatAmount(totals.total())), bareFound);

    std::vector<double> ourTotal, bareTotalMs, ourSearch, bareSearchMs;
    // In each round the bare walk runs just before the matching walk that is compared with it,
    // first for the total and then for the search.
    for (int r = 0; r < rounds; ++r) {
        bareTotalMs.push_back(timeMs([&] { bareTotal(dataFolder); }));
        ourTotal.push_back(timeMs([&] {
            StockTotal t;
            t.totalAllCategories(dataFolder);
        }));
        bareSearchMs.push_back(timeMs([&] { bareSearch(dataFolder, searchedValue); }));
        ourSearch.push_back(timeMs([&] {
            ValueSearch s(QStringLiteral("Particulars"), searchedValue);
            s.searchAllCategories(dataFolder);
        }));
    }
    // The walk under test may take at most 1.3 times the bare median. For example, 130 ms against
    // 100 ms passes, while 131 ms is flagged.
    const auto line = [](const char *what, const std::vector<double> &ours, const std::vector<double> &bare) {
        const double o = median(ours);
        const double b = median(bare);
        std::printf("%-28s %9.1f ms   bare SQLite %9.1f ms   ratio %.2f x (budget 1.30 x)%s\n", what, o, b, o / b,
                    o / b <= 1.3 ? "" : "  OVER BUDGET");
        return o / b <= 1.3;
    };
    std::printf("medians of %d rounds:\n", rounds);
    const bool ok1 = line("total of all categories", ourTotal, bareTotalMs);
    const bool ok2 = line("search of all categories", ourSearch, bareSearchMs);
    // Exits with 0 only when both ratios are within budget; 1 also reports disagreeing walks, and
    // 2 reports bad arguments or a SQLite failure.
    return ok1 && ok2 ? 0 : 1;
}
