#pragma once

// Timing and memory helpers of the benchmark programs.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace kvl::bench {

inline long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

inline void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        std::exit(2);
    }
}

// One entry of a category with the default fields, in table order: the Particulars and Price
// given, every other value made from the entry's number.
inline std::vector<QByteArray> stockEntry(int i, const QByteArray &particulars, const QByteArray &price)
{
    return {
        particulars,
        QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/" +
            QByteArray::number(1 + i % 12).rightJustified(2, '0') + "/20" + QByteArray::number(10 + i % 15),
        "Brand " + QByteArray::number(i % 97),
        "B" + QByteArray::number(i % 500),
        "Numbers",
        "100:10;shelf " + QByteArray::number(i % 9),
        "11.50;12.00;12.50;",
        QByteArray::number(i % 1000),
        price,
        QByteArray::number((i % 1000) * 12.5, 'f', 2),
        "Not Set",
    };
}

// Adds entries 0 to count - 1 to the table with bare SQLite calls: one prepared statement in one
// transaction.
inline void insertEntries(const QString &file, const QString &table, int count,
                          const std::function<std::vector<QByteArray>(int)> &entry)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt *st = nullptr;
    const QByteArray marks = QByteArray("?,").repeated(qsizetype(entry(0).size())).chopped(1);
    const QByteArray sql = "INSERT INTO \"" + table.toUtf8() + "\" VALUES (" + marks + ")";
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
    for (int i = 0; i < count; ++i) {
        const std::vector<QByteArray> values = entry(i);
        for (size_t c = 0; c < values.size(); ++c)
            sqlite3_bind_text(st, int(c + 1), values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

} // namespace kvl::bench
