// Times a stocktake over a data folder of several sub category databases: listing the scope
// when the count starts, counting every entry by scans, and Apply writing the counted
// quantities back, one transaction per database. Prints the median of several rounds.
//
//   stocktake_bench [databases [entries per database [counted]]]      (default 10 2000 10000)

#include "scan/Stocktake.h"
#include "store/CategoryLayout.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kvl;

namespace {

constexpr int rounds = 5;
constexpr int scanned = 50;

void buildDataFolder(const QString &data, int databases, int entries)
{
    for (int d = 0; d < databases; ++d) {
        const QString file = QStringLiteral("%1/Main %2/Sub %3.mdb").arg(data).arg(d % 3).arg(d);
        QDir().mkpath(QFileInfo(file).path());
        const QString table = QStringLiteral("Third %1").arg(d);
        Database db(file, Database::OpenMode::Create);
        QStringList columns;
        for (const QString &c : categoryColumns({}))
            columns << quoteName(c) + QStringLiteral(" TEXT");
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), columns.join(QStringLiteral(", "))));
        Transaction transaction(db);
        PreparedStatement insert(db, QStringLiteral("INSERT INTO %1 (Particulars, Quantity, Price, Total) "
                                                    "VALUES (?, ?, '2.5', ?)")
                                         .arg(quoteName(table)));
        for (int e = 0; e < entries; ++e) {
            insert.bind(0, QStringLiteral("Item %1").arg(e));
            insert.bind(1, QString::number(e % 40));
            insert.bind(2, QString::number((e % 40) * 2.5, 'f', 2));
            insert.run();
        }
        transaction.commit();
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int databases = argc > 1 ? std::atoi(argv[1]) : 10;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int counted = argc > 3 ? std::atoi(argv[3]) : 10000;
    std::vector<double> starts, scans, applies;
    int changed = 0;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/All Categories");
        buildDataFolder(data, databases, entries);
        QElapsedTimer timer;
        timer.start();
        {
            Stocktake count(data);
            count.start(CountScope::ofTreePath(QStringLiteral("All Categories")));
            starts.push_back(timer.nsecsElapsed() / 1e6);
            // Each scan is saved to the disk before the next, as at the counter: a few of them timed.
            const int timed = std::min<int>(scanned, int(count.entries().size()));
            timer.restart();
            for (int i = 0; i < timed; ++i) {
                const CountEntry e = count.entries().at(i);
                count.count({e.file, e.table, e.rowid, 1}, e.book + 1);
            }
            scans.push_back(timer.nsecsElapsed() / 1e6 / std::max(1, timed));
        }
        {
            // The rest of the counts as the scans would have left them, without a disk sync each.
            Database file(data + QStringLiteral("/Stocktake.cnt"));
            file.exec(QStringLiteral("UPDATE entries SET counted = book + 1, scans = 1 WHERE id <= ?"), {counted});
        }
        Stocktake count(data);
        if (!count.resume()) {
            std::fprintf(stderr, "The count could not be resumed: %s\n", qPrintable(count.problem()));
            return 1;
        }
        timer.restart();
        const ApplyOutcome outcome = count.apply(false);
        applies.push_back(timer.nsecsElapsed() / 1e6);
        changed = outcome.entries;
        if (!outcome.ok()) {
            std::fprintf(stderr, "Apply failed: %s\n", qPrintable(outcome.failed.join(QStringLiteral("; "))));
            return 1;
        }
    }
    std::printf("stocktake of %d databases x %d entries, %d counted and changed\n", databases, entries, changed);
    std::printf("  start (list the scope)  %9.1f ms\n", median(starts));
    std::printf("  one scan, saved         %9.3f ms\n", median(scans));
    std::printf("  apply                   %9.1f ms\n", median(applies));
    return 0;
}
