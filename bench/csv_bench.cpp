// Times the CSV export and import of a category of 100,000 entries against bare SQLite calls made
// in the same run: the export against reading every row with sqlite3_step, the import (reading,
// checking every value and adding all entries in one transaction) against inserting the same
// rows with one prepared statement. Prints the medians, their ratios and the peak memory.
//
//   csv_bench [entries]        (default 100000)

#include "BenchTools.h"
#include "records/CsvExchange.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

using namespace kvl;
using namespace kvl::bench;

namespace {

constexpr int rounds = 3;
constexpr int fieldCount = 11;

void createTable(const QString &file, const QString &table, bool newFile)
{
    DBCreate dbc;
    if (newFile) {
        dbc.StartCreating(file);
        dbc.endCreating();
    }
    dbc.startEditing(file);
    dbc.createNewTable(table);
    for (const QString &field : categoryColumns({}))
        dbc.appendField(field);
    dbc.update();
}

// One entry as the program stores it, in table order; its Particulars hold a comma and quotes.
std::vector<QByteArray> entry(int i)
{
    return stockEntry(
        i, QByteArray("Hex bolt M") + QByteArray::number(i % 40) + ", " + QByteArray::number(i) + " \"zinc\"", "12.50");
}

// The baseline: the same rows inserted with one prepared statement in one transaction.
void bareInsert(const QString &file, const QString &table, int entries)
{
    insertEntries(file, table, entries, entry);
}

// The baseline of the export: every value of every row read with bare SQLite calls.
qint64 bareRead(const QString &file, const QString &table)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + "\"";
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < fieldCount; ++c)
            bytes += sqlite3_column_bytes(st, c);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    // A category file as the data folder holds one (<data folder>/<Main>/<Sub>.mdb), so that the
    // import's stock journal is the folder's own.
    QDir(dir.path()).mkpath(QStringLiteral("Bench"));
    const QString file = dir.filePath(QStringLiteral("Bench/Bench.mdb"));
    const QString source = QStringLiteral("Source");
    createTable(file, source, true);
    bareInsert(file, source, entries);
    const QString csv = dir.filePath(QStringLiteral("entries.csv"));

    std::vector<double> exportMs, readMs, importMs, insertMs;
    qint64 exported = 0, imported = 0;
    for (int r = 0; r < rounds; ++r) {
        readMs.push_back(timeMs([&] { bareRead(file, source); }));
        exportMs.push_back(timeMs([&] {
            DataControl dc;
            dc.openDBase(file.chopped(4));
            dc.openRecordset(source);
            exported = exportCsv(*dc.recordSet(), dc.database(), csv);
        }));

        const QString bareTable = QStringLiteral("Bare %1").arg(r);
        const QString importTable = QStringLiteral("Imported %1").arg(r);
        createTable(file, bareTable, false);
        createTable(file, importTable, false);
        insertMs.push_back(timeMs([&] { bareInsert(file, bareTable, entries); }));
        importMs.push_back(timeMs([&] {
            Database db(file);
            CsvImport import(csv, db.columns(importTable));
            if (!import.open() || !import.run(db, importTable)) {
                std::fprintf(stderr, "import refused: %s\n", qPrintable(import.problem().describe()));
                std::exit(2);
            }
            imported = import.added();
        }));
    }
    if (exported != entries || imported != entries) {
        std::fprintf(stderr, "exported %lld, imported %lld of %d entries\n", exported, imported, entries);
        return 2;
    }

    const double exportMed = median(exportMs), readMed = median(readMs);
    const double importMed = median(importMs), insertMed = median(insertMs);
    std::printf("CSV exchange of %d entries, median of %d rounds, file %.1f MB\n", entries, rounds,
                double(QFile(csv).size()) / 1e6);
    std::printf("  export to CSV            %9.1f ms   bare SQLite read of every row %8.1f ms   ratio %.2f\n",
                exportMed, readMed, exportMed / readMed);
    std::printf("  import from CSV          %9.1f ms   bare SQLite inserts           %8.1f ms   ratio %.2f\n",
                importMed, insertMed, importMed / insertMed);
    std::printf("  peak memory              %9.1f MB\n", double(peakKiB()) / 1024.0);
    return 0;
}
