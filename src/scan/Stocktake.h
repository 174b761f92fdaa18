#pragma once

#include "CodeStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace kvl {

class CodeIndex;
class Database;
struct Document;

// A stocktake: the shelves counted with a hand scanner, then the counted quantities made the
// entries' Quantity in one go. The count lives in its own file in the data folder,
// `Stocktake.cnt` (SQLite, rollback journal, synchronous FULL): what the count covers, the entries
// of that scope as they stood when it began, and each entry's counted quantity, every scan committed
// before it is shown. A count survives a crash or a restart and is closed by Apply or abandoned.

// What a count covers, in the category tree's terms.
struct CountScope
{
    enum class Kind { Everything = 0, Main = 1, Sub = 2, Category = 3 }; // by the tree's level

    Kind kind = Kind::Everything;
    QString main;  // the main category's folder name
    QString sub;   // the sub category's file name without ".mdb"
    QString table; // the third-level category

    // The scope of a node's full path in the tree: "All Categories", "All Categories\Tools",
    // "All Categories\Tools\Hand" or "All Categories\Tools\Hand\Pliers".
    static CountScope ofTreePath(const QString &fullPath);
    // As the tree shows it: "All Categories", "Tools", "Tools \ Hand", "Tools \ Hand \ Pliers".
    QString text() const;
    // Whether an entry of that file (relative to the data folder, "Tools/Hand.mdb") and table
    // falls in the scope.
    bool holds(const QString &file, const QString &table) const;
};

// One entry of a count: where it is, and what it held when the count began.
struct CountEntry
{
    QString file; // relative to the data folder: "Tools/Hand.mdb"
    QString table;
    qint64 rowid = -1;
    QString particulars;
    double book = 0;  // its Quantity when the count began
    double price = 0; // its Price then
    double counted = 0;
    int scans = 0; // scans that counted it, less those taken back; counted when above 0

    bool isCounted() const { return scans > 0; }
    double difference() const { return counted - book; }
    // "Tools \ Hand \ Pliers"
    QString categoryPath() const;
};

// What one scan did to the count.
struct CountStep
{
    QString line;
    bool problem = false;
    double counted = 0;
    double book = 0;
    int entry = -1; // the entry counted, in entries(); -1 when refused
};

// What Apply changed, file by file.
struct ApplyOutcome
{
    int entries = 0;    // entries whose Quantity was changed
    double value = 0;   // the value of the change at the current prices
    QStringList failed; // "Tools/Hand.mdb: why": those files were left as they were
    QStringList passed; // entries left alone since the count began: gone, or another entry now
    bool ok() const { return failed.isEmpty(); }
};

// What Apply would change, read from the category files as they are now.
struct ApplyPlan
{
    int entries = 0;
    double value = 0;
};

class Stocktake
{
public:
    // The count file of a data folder. The code index (when given) names the entries a scan
    // finds outside the count and is told of every category file Apply writes.
    explicit Stocktake(QString dataFolder, CodeIndex *index = nullptr);
    ~Stocktake();
    Stocktake(const Stocktake &) = delete;
    Stocktake &operator=(const Stocktake &) = delete;

    QString countFile() const;

    // Opens the count saved in the data folder. False when there is none, or when the file is cut
    // short or damaged: it is then renamed aside (keptAside() names it, problem() says why) and a
    // new count may begin.
    bool resume();
    // Begins a new count of the scope: its entries are listed from the category files now.
    // Files that cannot be read are left out and named in skipped(). Throws KvlError when the
    // count file cannot be written, or when a count is saved already (one is never overwritten).
    void start(const CountScope &scope);
    bool isOpen() const { return m_db != nullptr; }

    const CountScope &scope() const { return m_scope; }
    QDateTime started() const { return m_started; }
    // The entries of the scope in the order they were listed (folders, files, tables by name,
    // entries by row).
    const QVector<CountEntry> &entries() const { return m_entries; }
    int countedEntries() const;
    // The value of every difference of the entries counted at their price, and with setUncountedToZero
    // the uncounted ones valued as gone.
    double differenceValue(bool setUncountedToZero) const;

    // Adds the quantity to the counted quantity of the entry that holds a code (negative takes a
    // scan back; never below 0). Saved before it returns; an entry outside the scope is refused.
    CountStep count(const CodeHolder &holder, double quantity);

    // What Apply would change now.
    ApplyPlan plan(bool setUncountedToZero) const;
    // Makes the counted quantity the Quantity of every counted entry whose count differs from
    // the Quantity it holds now (and, with setUncountedToZero, 0 that of every uncounted entry
    // of the scope); Total moves by the difference at the entry's current price, never below 0.
    // One transaction per category file; each file written is told to the code index. When every
    // file took its changes the count is closed and its file kept as a dated archive.
    ApplyOutcome apply(bool setUncountedToZero);
    // Ends the count without changing any entry: its file is removed.
    void abandon();

    // Files left out when the count began, and why.
    const QStringList &skipped() const { return m_skipped; }
    // Set by resume when a count file could not be read.
    const QString &problem() const { return m_problem; }
    const QString &keptAside() const { return m_keptAside; }
    // The archive the last Apply left.
    const QString &archive() const { return m_archive; }

private:
    void openFile(bool create);
    void load();
    void close();
    void keepAside(const QString &why);
    int indexOf(const QString &file, const QString &table, qint64 rowid) const;

    QString m_dataFolder;
    CodeIndex *m_index;
    std::unique_ptr<Database> m_db;
    CountScope m_scope;
    QDateTime m_started;
    QVector<CountEntry> m_entries;
    QHash<QString, int> m_byKey;
    QStringList m_skipped;
    QString m_problem;
    QString m_keptAside;
    QString m_archive;
};

// ---- The count report ----------------------------------------------------------------------

// The entries a report lists: those whose count differs from the book, then those not counted.
QVector<CountEntry> countDifferences(const QVector<CountEntry> &entries);
// Its columns, in order.
const QStringList &countReportColumns();
// One entry as a row of the report.
QStringList countReportRow(const CountEntry &entry);
// The report as a document: the heading, a bold header row, one row per entry.
Document countReportDocument(const QString &heading, const QVector<CountEntry> &entries);
// The report as a CSV file with a header line; replaced whole. Throws KvlError.
void saveCountReportCsv(const QVector<CountEntry> &entries, const QString &path);

} // namespace kvl
