#pragma once

// Timing and memory helpers of the benchmark programs.

#include "records/CsvExchange.h"
#include "store/Database.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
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

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Hands freed memory back to the system and starts the process's peak (VmHWM) anew from what it
// holds now, so that the peak of one step can be read after it. False when the peak cannot be
// reset (then VmHWM is the peak of the whole run so far).
inline bool resetPeak()
{
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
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

// The entries 0 to count - 1 of one table, each made by entry.
struct TableEntries
{
    QString table;
    int count = 0;
    std::function<std::vector<QByteArray>(int)> entry;
};

// Adds the entries of the tables to the database file with bare SQLite calls: one prepared
// statement per table, all in one transaction.
inline void insertEntries(const QString &file, const std::vector<TableEntries> &tables)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    for (const TableEntries &t : tables) {
        if (t.count <= 0)
            continue;
        sqlite3_stmt *st = nullptr;
        const QByteArray marks = QByteArray("?,").repeated(qsizetype(t.entry(0).size())).chopped(1);
        const QByteArray sql = "INSERT INTO \"" + t.table.toUtf8() + "\" VALUES (" + marks + ")";
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
        for (int i = 0; i < t.count; ++i) {
            const std::vector<QByteArray> values = t.entry(i);
            for (size_t c = 0; c < values.size(); ++c)
                sqlite3_bind_text(st, int(c + 1), values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
            check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// Adds entries 0 to count - 1 to one table in one transaction.
inline void insertEntries(const QString &file, const QString &table, int count,
                          const std::function<std::vector<QByteArray>(int)> &entry)
{
    insertEntries(file, {TableEntries{table, count, entry}});
}

// A category's opening with bare SQLite calls: the count, the column names and the first rows
// of its table.
inline qsizetype openBare(const QByteArray &file, const QString &table, int rows)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    const QByteArray from = " FROM \"" + table.toUtf8() + "\"";
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT count(*)" + from, -1, &st, nullptr), db, "prepare");
    check(sqlite3_step(st), db, "count");
    qsizetype chars = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const QByteArray first = "SELECT rowid, *" + from + " LIMIT " + QByteArray::number(rows);
    check(sqlite3_prepare_v2(db, first.constData(), -1, &st, nullptr), db, "prepare");
    const int n = sqlite3_column_count(st);
    for (int c = 1; c < n; ++c)
        chars += qsizetype(std::strlen(sqlite3_column_name(st, c)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 1; c < n; ++c) {
            const auto *text = sqlite3_column_text(st, c);
            chars += text ? qsizetype(std::strlen(reinterpret_cast<const char *>(text))) : 0;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return chars;
}

// One indexed look-up with bare SQLite calls: the query with one text bound, its first row read.
inline qsizetype lookUpBare(const QByteArray &file, const char *sql, const char *text)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "prepare");
    sqlite3_bind_text(st, 1, text, -1, SQLITE_STATIC);
    qsizetype found = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        found = sqlite3_column_bytes(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return found;
}

// Every value of every row a query gives, read as text with bare SQLite calls; the bytes read.
inline qint64 walkBare(const QByteArray &file, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), db, "prepare");
    const int n = sqlite3_column_count(st);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return bytes;
}

// Imports a CSV file into a table of a database file as the program does, all its checks made;
// the entries added. Ends the program when the file is refused.
inline qint64 importCsvInto(const QString &csv, const QString &file, const QString &table)
{
    Database db(file);
    CsvImport import(csv, db.columns(table));
    if (!import.open() || !import.run(db, table)) {
        std::fprintf(stderr, "import refused: %s\n", qPrintable(import.problem().describe()));
        std::exit(2);
    }
    return import.added();
}

} // namespace kvl::bench
