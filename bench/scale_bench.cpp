// scale_bench: every speed and memory figure of Korvelle at scale, in one run on one data folder,
// each against bare SQLite calls made in the same run where there is such a call, with its
// budget and whether it was met. Not a test; scripts/bench builds and runs it.
//
//   scale_bench [data folder]      (default: scale-data beside the program)
//
// The data folder is built once and kept; it is built anew when it is missing or was made by
// another layout of this program. It is an application folder (Config.dll, Default.jpg,
// "All Categories") of 500 tables:
//
//   five main categories (Fasteners, Tools, Electrical, Plumbing, Paint), each of ten
//   database files "Section 01" to "Section 10", each file of ten tables "Rack 01" to
//   "Rack 10" (the third level of the tree);
//   Fasteners / Section 01 / Rack 01 holds 1,000,000 entries, Tools / Section 01 / Rack 01
//   100,000, every other table 200: 1,199,600 entries in all.
//
// The tables are made with the program's own schema editor (DBCreate, createCategoryTable) and
// filled with bare SQLite prepared inserts, one transaction per file.

#include "BenchTools.h"
#include "BenchWindow.h"
#include "labels/LabelEntries.h"
#include "labels/LabelSheet.h"
#include "output/PrintLayouts.h"
#include "output/RtfWriter.h"
#include "scan/CodeStore.h"
#include "scan/ScanBox.h"
#include "scan/ScanWindow.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/EntryCodes.h"
#include "store/Journal.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kvl;
using namespace kvl::bench;

namespace {

constexpr int rounds = 5;     // rounds of the steps that take well under a second
constexpr int slowRounds = 3; // rounds of the walks of 1,000,000 entries and of the CSV and print steps
constexpr int bigEntries = 1000000;
constexpr int mediumEntries = 100000;
constexpr int smallEntries = 200;
constexpr int filesPerMain = 10;
constexpr int tablesPerFile = 10;
const char *const mainCategories[] = {"Fasteners", "Tools", "Electrical", "Plumbing", "Paint"};
// Written last into the data folder; a folder without it, or with another text, is built anew.
const QByteArray layoutMark = "500 tables: 5 x 10 files x 10; 1000000, 100000, 200 entries; 1\n";

QString sectionName(int s)
{
    return QStringLiteral("Section %1").arg(s + 1, 2, 10, QLatin1Char('0'));
}

QString rackName(int t)
{
    return QStringLiteral("Rack %1").arg(t + 1, 2, 10, QLatin1Char('0'));
}

QString fileBase(const QString &folder, const char *mainCategory, int section)
{
    return folder + QStringLiteral("/All Categories/") + QLatin1String(mainCategory) + QLatin1Char('/') +
           sectionName(section);
}

int entriesOf(int mainCategory, int section, int table)
{
    if (section == 0 && table == 0 && mainCategory < 2)
        return mainCategory == 0 ? bigEntries : mediumEntries;
    return smallEntries;
}

// One entry: mixed letter case, a few accented words, commas and quotes in the Particulars, as a
// shop's list has them.
std::vector<QByteArray> entry(int i)
{
    const char *const kinds[8] = {"Hex bolt",    "hex nut",   "Washer",        "\u00c9crou",
                                  "Spring Ring", "allen key", "\u00d6lfilter", "shelf"};
    QByteArray particulars =
        QByteArray(kinds[i % 8]) + " M" + QByteArray::number(i % 40) + ", " + QByteArray::number(i);
    if (i % 5 == 0)
        particulars += " \"zinc\"";
    return stockEntry(i, particulars, QByteArray::number(0.5 + double((i * 7919) % 4000) / 4, 'f', 2));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// A new database file with empty category tables of the given names.
void createCategoryFile(const QString &file, const QStringList &tables)
{
    DBCreate dbc;
    dbc.StartCreating(file);
    dbc.endCreating();
    for (const QString &table : tables) {
        dbc.startEditing(file);
        createCategoryTable(dbc, table, {});
    }
}

void buildDataFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    makePrivateFolder(folder);
    QByteArray list;
    for (int m = 0; m < 5; ++m) {
        list += "1" + QByteArray(mainCategories[m]) + "\r\n";
        for (int s = 0; s < filesPerMain; ++s) {
            list += "2" + sectionName(s).toUtf8() + "\r\n";
            for (int t = 0; t < tablesPerFile; ++t)
                list += "3" + rackName(t).toUtf8() + "\r\n";
        }
    }
    writeFile(folder + QStringLiteral("/Config.dll"), list);
    // The item picture pane shows Default.jpg for entries without a picture.
    QImage noPicture(64, 48, QImage::Format_RGB32);
    noPicture.fill(Qt::lightGray);
    if (!noPicture.save(folder + QStringLiteral("/Default.jpg"), "JPG")) {
        std::fprintf(stderr, "Cannot write Default.jpg\n");
        std::exit(2);
    }
    for (int m = 0; m < 5; ++m) {
        for (int s = 0; s < filesPerMain; ++s) {
            const QString base = fileBase(folder, mainCategories[m], s);
            makePrivateFolder(getParentPath(base));
            const QString file = categoryDatabaseFile(base);
            QStringList names;
            std::vector<TableEntries> tables;
            for (int t = 0; t < tablesPerFile; ++t) {
                names.append(rackName(t));
                tables.push_back({rackName(t), entriesOf(m, s, t), entry});
            }
            createCategoryFile(file, names);
            insertEntries(file, tables);
        }
    }
    writeFile(folder + QStringLiteral("/layout"), layoutMark);
}

bool dataFolderReady(const QString &folder)
{
    QFile mark(folder + QStringLiteral("/layout"));
    return mark.open(QIODevice::ReadOnly) && mark.readAll() == layoutMark;
}

// A category of the data folder: its file, its table and its node in the tree.
struct Category
{
    QString base; // the file's path without ".mdb"
    QString table;
    QString key;      // its tree node
    QString otherKey; // the node of its main category, clicked between rounds
    QByteArray file;

    Category(const QString &folder, int mainCategory)
        : base(fileBase(folder, mainCategories[mainCategory], 0)), table(rackName(0)),
          key((QLatin1String(mainCategories[mainCategory]) + sectionName(0) + table).toUpper()),
          otherKey(QString::fromLatin1(mainCategories[mainCategory]).toUpper()),
          file(QFile::encodeName(categoryDatabaseFile(base)))
    {}
    QByteArray selectAll() const { return "SELECT * FROM \"" + table.toUtf8() + "\""; }
};

// One line of the table printed at the end.
struct Figure
{
    const char *what;
    double ours;
    double bare; // 0 when there is no bare SQLite figure
    const char *unit;
    const char *budget;
    bool met;
};

std::vector<Figure> figures;
std::vector<QByteArray> notes; // printed under the table

void report(const char *what, double ours, double bare, const char *unit, const char *budget, bool met)
{
    figures.push_back({what, ours, bare, unit, budget, met});
    std::fprintf(stderr, "  %s: %.1f %s\n", what, ours, unit);
}

void ratioFigure(const char *what, double ours, double bare, const char *budget, double maxRatio)
{
    report(what, ours, bare, "ms", budget, ours <= maxRatio * bare);
}

// Every value of every record in the order shown, as the program's walk reads them; the bytes read.
qsizetype walkRecords(const RecordSet &rs)
{
    qsizetype bytes = 0;
    const int fields = rs.fieldCount();
    rs.walk([&](const WalkedRecord &record) {
        for (int c = 0; c < fields; ++c)
            bytes += record.text(c).size();
        return true;
    });
    return bytes;
}

// Opening the 100,000-entry category in the record view, and both categories from the tree.
void openRows(const QString &folder, const QString &scratch, const Category &medium, const Category &big)
{
    std::vector<double> ours, bare, bareBig;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(timeMs([&] { openBare(medium.file, medium.table, shownRows); }));
        ours.push_back(timeMs([&] { openInRecordView(medium.base, medium.table); }));
        bareBig.push_back(timeMs([&] { openBare(big.file, big.table, shownRows); }));
    }
    ratioFigure("open 100k category, first 50 rows", median(ours), median(bare), "<= 1.3 x", 1.3);

    // The window's rows against bare reads made in the same rounds, with the window up.
    BenchWindow window(folder, scratch + QStringLiteral("/settings.ini"));
    std::vector<double> bareInWindow, bareBigInWindow, counted, bigCounted;
    const double painted = median(openInMainWindow(
        window.mw, medium.otherKey, medium.key, rounds, [&] { openBare(medium.file, medium.table, shownRows); },
        &bareInWindow, &counted));
    ratioFigure("open it from the tree, painted", painted, median(bareInWindow), "<= 1.5 x", 1.5);
    const double bigOpen = median(openInMainWindow(
        window.mw, big.otherKey, big.key, rounds, [&] { openBare(big.file, big.table, shownRows); }, &bareBigInWindow,
        &bigCounted));
    report("open 1M category from the tree", bigOpen, median(bareBigInWindow), "ms", "<= 1.5 x, <= 100 ms",
           bigOpen <= 1.5 * median(bareBigInWindow) && bigOpen <= 100);
    notes.push_back("open: before the window was shown, the bare reads took " +
                    QByteArray::number(median(bare), 'f', 1) + " ms (100k) and " +
                    QByteArray::number(median(bareBig), 'f', 1) + " ms (1M)");
    notes.push_back("open from the tree: the grid had every row (its count, taken on a thread of its own while the "
                    "window painted its first rows) " +
                    QByteArray::number(median(counted), 'f', 1) + " ms (100k) and " +
                    QByteArray::number(median(bigCounted), 'f', 1) + " ms (1M) after the click");
    window.mw.recordView().openMainData(treeNode(window.mw, big.otherKey));
}

// The entries 0 to count - 1 of the default fields added to a table with bare SQLite calls, each
// booked in with a movement in a stock journal, as an import does: the journal attached, one
// prepared statement for the entries, then one statement that books every entry added, all in one
// transaction.
void insertEntriesBooked(const QString &file, const QString &journalFile, const QString &table, int count)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(journalFile).replace('\'', "''") + "' AS jnl";
    check(sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr), db, "attach");
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    const QByteArray path = "Imports\\Imports\\" + table.toUtf8();
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO jnl.categories (path) VALUES (?)", -1, &st, nullptr), db, "prepare");
    sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    check(sqlite3_step(st), db, "category");
    sqlite3_finalize(st);
    const qint64 category = sqlite3_last_insert_rowid(db);

    const QByteArray quoted = "\"" + table.toUtf8() + "\"";
    const QByteArray marks = QByteArray("?,").repeated(qsizetype(entry(0).size())).chopped(1);
    check(sqlite3_prepare_v2(db, "INSERT INTO " + quoted + " VALUES (" + marks + ")", -1, &st, nullptr), db, "prepare");
    for (int i = 0; i < count; ++i) {
        const std::vector<QByteArray> values = entry(i);
        for (size_t c = 0; c < values.size(); ++c)
            sqlite3_bind_text(st, int(c + 1), values[c].constData(), int(values[c].size()), SQLITE_TRANSIENT);
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray local = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    const QByteArray utc = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toUtf8();
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO jnl.movements (local_time, utc_time, kind, category, path, entry, "
                             "particulars, brand, bin, qty_before, qty_change, qty_after, price, value, note) "
                             "SELECT ?1, ?2, 'Import', ?3, ?4, rowid, Particulars, Brand, Bin, 0, "
                             "CAST(Quantity AS REAL), CAST(Quantity AS REAL), CAST(Price AS REAL), "
                             "round(Quantity * Price, 2), 'Imported from entries.csv' FROM " +
                                 quoted + " ORDER BY rowid",
                             -1, &st, nullptr),
          db, "prepare");
    sqlite3_bind_text(st, 1, local.constData(), int(local.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, utc.constData(), int(utc.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, category);
    sqlite3_bind_text(st, 4, path.constData(), int(path.size()), SQLITE_STATIC);
    check(sqlite3_step(st), db, "book");
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// The CSV export of the 100,000-entry category against reading every row with bare SQLite
// calls; its import into an empty table of a scratch file against inserting the same entries
// and booking each in the stock journal (as the import does) with bare SQLite calls in one
// transaction. The ratio to inserting the entries alone is noted.
void csvRows(const QString &scratch, const Category &medium)
{
    const QString csv = scratch + QStringLiteral("/entries.csv");
    // A category file inside the scratch folder as in a data folder (main category folder, file),
    // so that the stock journal the import writes is the scratch folder's own.
    QDir(scratch).mkpath(QStringLiteral("Imports"));
    const QString target = scratch + QStringLiteral("/Imports/Imports.mdb");
    QStringList tables;
    for (int r = 0; r < slowRounds; ++r)
        tables << QStringLiteral("Bare %1").arg(r) << QStringLiteral("Booked %1").arg(r)
               << QStringLiteral("Imported %1").arg(r);
    createCategoryFile(target, tables);
    // The bare calls book into a journal of their own, made as the program makes one.
    const QString bareJournal = scratch + QStringLiteral("/Bare journal.mdb");
    journal::ensure(bareJournal);
    std::vector<double> exportMs, readMs, importMs, insertMs, bookedMs;
    qint64 exported = 0, imported = 0;
    for (int r = 0; r < slowRounds; ++r) {
        readMs.push_back(timeMs([&] { walkBare(medium.file, medium.selectAll()); }));
        exportMs.push_back(timeMs([&] {
            DataControl dc;
            dc.openDBase(medium.base);
            dc.openRecordset(medium.table);
            exported = exportCsv(*dc.recordSet(), dc.database(), csv);
        }));
        const QString bareTable = QStringLiteral("Bare %1").arg(r);
        const QString importTable = QStringLiteral("Imported %1").arg(r);
        const QString bookedTable = QStringLiteral("Booked %1").arg(r);
        insertMs.push_back(timeMs([&] { insertEntries(target, bareTable, mediumEntries, entry); }));
        bookedMs.push_back(timeMs([&] { insertEntriesBooked(target, bareJournal, bookedTable, mediumEntries); }));
        importMs.push_back(timeMs([&] { imported = importCsvInto(csv, target, importTable); }));
    }
    if (exported != mediumEntries || imported != mediumEntries) {
        std::fprintf(stderr, "exported %lld, imported %lld of %d entries\n", exported, imported, mediumEntries);
        std::exit(2);
    }
    ratioFigure("CSV export of 100k", median(exportMs), median(readMs), "<= 2 x", 2);
    ratioFigure("CSV import of 100k, booked in the journal", median(importMs), median(bookedMs), "<= 1.5 x", 1.5);
    notes.push_back("CSV import: bare SQLite inserts the 100,000 entries alone in " +
                    QByteArray::number(median(insertMs), 'f', 1) + " ms (the import " +
                    QByteArray::number(median(importMs) / median(insertMs), 'f', 2) + " x that)");
}

// The printed list of the 100,000-entry category without pictures, as the program makes it:
// written as .doc straight from the open category, its rows read and sized in one walk and
// written in a second, in a GUI application as the program is (the writer measures the texts in
// the document's font, which a program without one does not). Its memory is the growth of the
// process's peak over what the process held before the rounds (with the category already open,
// as the grid has it): the whole-process peak would be that of the earlier steps.
void printRows(const QString &scratch, const Category &medium)
{
    DataControl dc;
    dc.openDBase(medium.base);
    dc.openRecordset(medium.table);
    QStringList fields = dc.recordSet()->fieldNames();
    fields.removeAll(QStringLiteral("Picture"));
    const bool peakReset = resetPeak();
    const long before = statusKiB("VmRSS");
    std::vector<double> times;
    const QString file = scratch + QStringLiteral("/list.doc");
    for (int r = 0; r < slowRounds; ++r) {
        times.push_back(timeMs([&] {
            const PrintedList list(ListLayout::InColumns, fields, *dc.recordSet());
            if (!saveRtf(medium.table, list, file)) {
                std::fprintf(stderr, "the printed list stopped\n");
                std::exit(2);
            }
        }));
    }
    const double growthMB = double(statusKiB("VmHWM") - before) / 1024.0;
    const double ms = median(times);
    notes.push_back("printed list: written as .doc in " + QByteArray::number(QFileInfo(file).size() / 1048576.0, 'f', 1) +
                    " MB; with the category open the process held " + QByteArray::number(double(before) / 1024, 'f', 1) +
                    " MB before it");
    report("printed list of 100k (walked into .doc)", ms, 0, "ms", "<= 1000 ms", ms <= 1000);
    report(peakReset ? "  its peak memory (growth)" : "  its peak memory (growth; whole-run peak)", growthMB, 0, "MB",
           "<= 60 MB", growthMB <= 60);
}

// 1,000 labels of the 100,000-entry category on A4 sheets of 21 (48 pages), each with its own code
// (EAN-13 and Code 128 in turn, each encoded and drawn as vectors), into a PDF: the entries read
// from their file, the sheet laid out and drawn, the file written.
void labelRows(const QString &folder, const QString &scratch, const Category &medium)
{
    const QString dataFolder = folder + QStringLiteral("/All Categories");
    const QString file = QDir(dataFolder).relativeFilePath(categoryDatabaseFile(medium.base));
    QList<LabelSource> sources;
    for (qint64 rowid = 1; rowid <= 1000; ++rowid)
        sources.append({file, medium.table, rowid});
    LabelLayout layout = builtInLayouts().first();
    layout.content = {true, true, true, true, {}, LabelCode::Barcode};
    const QString pdf = scratch + QStringLiteral("/labels.pdf");
    std::vector<double> times;
    for (int r = 0; r < slowRounds; ++r) {
        times.push_back(timeMs([&] {
            LabelEntries read = readLabelEntries(dataFolder, sources);
            for (int i = 0; i < read.entries.size(); ++i)
                read.entries[i].code = i % 2 ? inStoreEan13(i) : QStringLiteral("SKU-%1-%2").arg(r).arg(i);
            const LabelSheet sheet(layout, read.entries);
            if (read.entries.size() != 1000 || !writeLabelsPdf(sheet, pdf).isEmpty()) {
                std::fprintf(stderr, "the labels were not written\n");
                std::exit(2);
            }
        }));
    }
    const double ms = median(times);
    notes.push_back("labels: 1,000 on 48 A4 pages in a PDF of " +
                    QByteArray::number(QFileInfo(pdf).size() / 1048576.0, 'f', 1) + " MB");
    report("1,000 labels with codes into a PDF", ms, 0, "ms", "<= 2000 ms", ms <= 2000);
}

// The whole process's peak memory, counted from a fresh start of the peak, while the
// 1,000,000-entry category is opened in the record view, its first screen read, sorted by
// Particulars and its first screen read again.
void memoryRow(const Category &big)
{
    const bool peakReset = resetPeak();
    const long before = statusKiB("VmRSS");
    {
        DataControl dc;
        dc.openDBase(big.base);
        dc.openRecordset(big.table);
        RecordSetModel model(dc.recordSet());
        firstScreen(model, "the category shows nothing");
        dc.recordSet()->setSort(QStringLiteral("Particulars"));
        firstScreen(model, "the sorted category shows nothing");
    }
    const double peakMB = double(statusKiB("VmHWM")) / 1024.0;
    notes.push_back("peak memory of 1M: the process held " + QByteArray::number(double(before) / 1024, 'f', 1) +
                    " MB before opening it");
    report(peakReset ? "peak memory, 1M category open and sorted" : "peak memory, 1M open and sorted (whole run)",
           peakMB, 0, "MB", "<= 150 MB", peakMB <= 150);
}

// Every record of the 1,000,000-entry category walked in stored order and sorted by Particulars
// (the sort counted in, as the bare ORDER BY counts it), against the nearest bare SQLite walks.
void walkRows(const Category &big)
{
    const QByteArray sorted = big.selectAll() + " ORDER BY \"Particulars\" COLLATE NOCASE";
    DataControl dc;
    dc.openDBase(big.base);
    dc.openRecordset(big.table);
    RecordSet &rs = *dc.recordSet();
    std::vector<double> stored, bareStored, walkSorted, bareSorted;
    for (int r = 0; r < slowRounds; ++r) {
        bareStored.push_back(timeMs([&] { walkBare(big.file, big.selectAll()); }));
        stored.push_back(timeMs([&] { walkRecords(rs); }));
    }
    ratioFigure("walk every record of 1M, stored order", median(stored), median(bareStored), "<= 2 x", 2);
    for (int r = 0; r < slowRounds; ++r) {
        bareSorted.push_back(timeMs([&] { walkBare(big.file, sorted); }));
        rs.setSort(QString());
        walkSorted.push_back(timeMs([&] {
            rs.setSort(QStringLiteral("Particulars"));
            walkRecords(rs);
        }));
    }
    ratioFigure("walk every record of 1M, sorted", median(walkSorted), median(bareSorted), "<= 3 x", 3);
}

// A code on an entry near the end of a 200-entry table, of the 100,000-entry and of the
// 1,000,000-entry table; given once to the data folder (the walks never see codes).
struct ScanTarget
{
    qint64 number; // of its in-store code
    int mainCategory, section, table;
    qint64 rowid;
    QByteArray code() const { return inStoreEan13(number).toLatin1(); }
};
const ScanTarget scanTargets[] = {
    {99001, 3, 4, 6, 190},    // Plumbing / Section 05 / Rack 07, 200 entries
    {99002, 1, 0, 0, 99990},  // Tools / Section 01 / Rack 01, 100,000 entries
    {99003, 0, 0, 0, 999990}, // Fasteners / Section 01 / Rack 01, 1,000,000 entries
};

// A scan typed into the main window's scan box and Enter, until the entry's row is current and
// painted, against one bare indexed look-up in the code index plus opening that table bare (its
// count and first screen). Each round first opens another category.
// Gives the scan targets their codes, or takes them away again, so that the other rows (the CSV
// export of the 100,000-entry table above all) see a data folder without codes.
void setScanCodes(const QString &folder, bool present)
{
    for (const ScanTarget &t : scanTargets) {
        Database db(categoryDatabaseFile(fileBase(folder, mainCategories[t.mainCategory], t.section)));
        entryCodes::removeEntry(db, rackName(t.table), t.rowid);
        if (present)
            entryCodes::add(db, rackName(t.table), t.rowid, QString::fromLatin1(t.code()), 1);
    }
    QFile::remove(folder + QStringLiteral("/All Categories/Codes.idx"));
}

void scanRows(const QString &folder, const QString &scratch)
{
    setScanCodes(folder, true);
    BenchWindow window(folder, scratch + QStringLiteral("/scan-settings.ini"));
    auto *box = part<QLineEdit>(window.mw, "txtScan");
    auto *grid = part<QTableView>(window.mw, "DG1");
    const auto scan = [&](const QByteArray &code) {
        box->setText(QString::fromLatin1(code));
        QMetaObject::invokeMethod(box, "returnPressed", Qt::DirectConnection);
        grid->viewport()->repaint();
    };
    const double firstScan = timeMs([&] { scan(scanTargets[0].code()); });
    const char *const names[] = {"scan finds its entry, 200-entry table", "scan finds its entry, 100k table",
                                 "scan finds its entry, 1M table"};
    for (size_t i = 0; i < std::size(scanTargets); ++i) {
        const ScanTarget &t = scanTargets[i];
        const QByteArray file =
            QFile::encodeName(categoryDatabaseFile(fileBase(folder, mainCategories[t.mainCategory], t.section)));
        const QByteArray index = QFile::encodeName(folder + QStringLiteral("/All Categories/Codes.idx"));
        std::vector<double> ours, bare;
        for (int r = 0; r < rounds; ++r) {
            window.mw.recordView().openMainData(treeNode(window.mw, QStringLiteral("PAINT")));
            settle();
            ours.push_back(timeMs([&] { scan(t.code()); }));
            const RecordSet *records = window.mw.recordView().Adodc1->recordSet();
            if (records->isEOF() || records->rowid() != t.rowid) {
                std::fprintf(stderr, "The scan of %s did not show its entry: %s\n", t.code().constData(),
                             qPrintable(window.mw.scanBox().lineText()));
                std::exit(2);
            }
            bare.push_back(timeMs([&] {
                lookUpBare(index, "SELECT file, tbl, entry FROM codes WHERE code = ?", t.code().constData());
                openBare(file, rackName(t.table), shownRows);
            }));
        }
        const double o = median(ours), b = median(bare);
        report(names[i], o, b, "ms", "<= 2 x, <= 20 ms", o <= 2 * b && o <= 20);
    }
    setScanCodes(folder, false);
    notes.push_back("scan: the first scan of the session, which builds the code index of 500 files, took " +
                    QByteArray::number(firstScan, 'f', 1) + " ms");
}

// The Scan window in Receive mode fed 100 scans of one code at 20 a second, as a hand scanner on the
// counter would: every scan must be booked once (Quantity up by exactly 100, and 100 movements in the
// journal), and the window must not stall: the longest gap between the ticks of a 5 ms timer, less
// those 5 ms, is the longest time the window did not answer. Once in the 200-entry table, once in the
// 1,000,000-entry one (the first scan there opens it; the other 99 find the row among those read).
void receiveRows(const QString &folder, const QString &scratch)
{
    setScanCodes(folder, true);
    BenchWindow window(folder, scratch + QStringLiteral("/receive-settings.ini"));
    part<QAction>(window.mw, "mnuScanWindow")->trigger();
    auto *scanWindow = part<ScanWindow>(window.mw, "ScanWindow");
    scanWindow->setMode(ScanWindow::Mode::Receive);
    auto *box = part<QLineEdit>(*scanWindow, "txtScanCode");
    const char *const names[] = {"scan Receive at 20/s, 200-entry table", nullptr, "scan Receive at 20/s, 1M table"};
    for (size_t i : {size_t(0), size_t(2)}) {
        const ScanTarget &t = scanTargets[i];
        const QString file = categoryDatabaseFile(fileBase(folder, mainCategories[t.mainCategory], t.section));
        const auto quantity = [&] {
            Database db(file);
            return db.scalar(QStringLiteral("SELECT Quantity FROM %1 WHERE rowid = ?").arg(quoteName(rackName(t.table))),
                             {t.rowid})
                .toString()
                .toDouble();
        };
        // One scan first, not timed: it opens the entry's category (and, the first time, builds the
        // code index of the data folder), which a shop does once and not at every scan.
        box->setText(QString::fromLatin1(t.code()));
        QMetaObject::invokeMethod(box, "returnPressed", Qt::DirectConnection);
        QApplication::processEvents();
        const double before = quantity();
        constexpr int scans = 100;
        int sent = 0;
        double longestStall = 0, longestScan = 0;
        std::vector<double> scanTimes;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = clock.nsecsElapsed();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestStall = std::max(longestStall, (now - lastTick) / 1e6 - 5);
            lastTick = now;
        });
        QTimer scanner;
        scanner.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&scanner, &QTimer::timeout, [&] {
            if (sent == scans) {
                loop.quit();
                return;
            }
            ++sent;
            scanTimes.push_back(timeMs([&] {
                box->setText(QString::fromLatin1(t.code()));
                QMetaObject::invokeMethod(box, "returnPressed", Qt::DirectConnection);
            }));
            longestScan = std::max(longestScan, scanTimes.back());
        });
        ticker.start(5);
        scanner.start(50);
        loop.exec();
        ticker.stop();
        const double booked = quantity() - before;
        if (booked != scans) {
            std::fprintf(stderr, "%s: %d scans sent, Quantity moved by %.0f: %s\n", names[i], scans, booked,
                         qPrintable(part<QLabel>(*scanWindow, "lblScanLine")->text()));
            std::exit(2);
        }
        report(names[i], longestStall, 0, "ms", "100 of 100, stall <= 50 ms", longestStall <= 50);
        notes.push_back(QByteArray(names[i]) + ": 100 of 100 scans booked; a scan took " +
                        QByteArray::number(median(scanTimes), 'f', 1) + " ms (median), the longest " +
                        QByteArray::number(longestScan, 'f', 1) + " ms; the window's longest stall " +
                        QByteArray::number(longestStall, 'f', 1) + " ms");
    }
    setScanCodes(folder, false);
}

void printTable()
{
    std::printf("\n%-44s %12s %12s %8s  %-22s %s\n", "", "Korvelle", "bare SQLite", "ratio", "budget", "");
    int missed = 0;
    for (const Figure &f : figures) {
        const QByteArray ours = QByteArray::number(f.ours, 'f', 1) + " " + f.unit;
        const QByteArray bare = f.bare > 0 ? QByteArray::number(f.bare, 'f', 1) + " " + f.unit : QByteArray("-");
        const QByteArray ratio = f.bare > 0 ? QByteArray::number(f.ours / f.bare, 'f', 2) + " x" : QByteArray("-");
        std::printf("%-44s %12s %12s %8s  %-22s %s\n", f.what, ours.constData(), bare.constData(), ratio.constData(),
                    f.budget, f.met ? "ok" : "MISSED");
        missed += f.met ? 0 : 1;
    }
    std::printf("\n%d of %d figures within budget\n", int(figures.size()) - missed, int(figures.size()));
    for (const QByteArray &note : notes)
        std::printf("%s\n", note.constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath()
                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/scale-data");
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "Cannot make a temporary folder\n");
        return 1;
    }
    try {
        if (!dataFolderReady(folder)) {
            std::fprintf(stderr, "Building the data folder %s...\n", qPrintable(folder));
            const double ms = timeMs([&] { buildDataFolder(folder); });
            std::fprintf(stderr, "built in %.1f s\n", ms / 1000);
        }
        std::printf("data folder %s: 500 tables, 1,199,600 entries\n", qPrintable(folder));
        std::printf("medians of %d rounds; %d rounds for the walks of 1M, CSV and the printed list\n", rounds,
                    slowRounds);
        const Category big(folder, 0), medium(folder, 1);
        setScanCodes(folder, false); // left by a run that was broken off
        // KVL_BENCH_ONLY=open (walk, csv, print, memory, scan, receive, labels) runs that group of rows alone, for profiling.
        const QByteArray only = qgetenv("KVL_BENCH_ONLY");
        const auto runs = [&only](const char *group) { return only.isEmpty() || only == group; };
        // The memory figure first, while the process holds the least; printed last.
        if (runs("memory"))
            memoryRow(big);
        if (runs("open"))
            openRows(folder, scratch.path(), medium, big);
        if (runs("walk"))
            walkRows(big);
        if (runs("csv"))
            csvRows(scratch.path(), medium);
        if (runs("print"))
            printRows(scratch.path(), medium);
        if (runs("scan"))
            scanRows(folder, scratch.path());
        if (runs("receive"))
            receiveRows(folder, scratch.path());
        if (runs("labels"))
            labelRows(folder, scratch.path(), medium);
        if (only.isEmpty())
            std::rotate(figures.begin(), figures.begin() + 1, figures.end());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    printTable();
    return 0;
}
