/*
 * Finds the database files below a data folder and walks them, recording failures per file instead
 * of stopping. CategoryWalk::walkFiles calls a reader for each path, reports progress, and turns
 * any exception into a skipped file, recorded once per path. StockTotal adds up each table's
 * "Total" values, and ValueSearch collects the rows whose chosen field matches a value. Results
 * and skipped files build up across walks until reset or clear. mainCategoryFolders throws when
 * the data folder cannot be listed, so an all-category walk then fails before any file is read.
 */
#include "CategoryWalk.h"

#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/SafeFiles.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace kvl {

namespace {

// Listing order: by name, so a walk goes the same way every time.
constexpr QDir::SortFlags listOrder = QDir::Name | QDir::IgnoreCase;

// The last part of the path, used as the main category's name.
QString folderName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

// Throws if the data folder is missing or not a folder, or cannot be read or entered. Hidden
// folders are listed, and set-aside folders are left out.
QStringList mainCategoryFolders(const QString &dataFolder)
{
    const QFileInfo info(dataFolder);
    if (!info.isDir())
        throw KvlError(KvlError::PathNotFound, QStringLiteral("Path not found: '%1'.").arg(dataFolder));
    if (!info.isReadable() || !info.isExecutable())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Permission denied: '%1'.").arg(dataFolder));
    const QDir dir(dataFolder);
    QStringList folders;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, listOrder)) {
        if (!kfs::isSetAside(name)) // a deleted category's folder waiting to be removed
            folders << dir.filePath(name);
    }
    return folders;
}

// Only the files directly in the folder, without subfolders. A missing folder gives an empty list.
QStringList databaseFiles(const QString &folder)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, listOrder)) {
        const QString path = dir.filePath(name);
        if (isDatabaseFile(path))
            files << path;
    }
    return files;
}

// Main category folders in name order, each one's files in name order.
QStringList allDatabaseFiles(const QString &dataFolder)
{
    QStringList files;
    for (const QString &folder : mainCategoryFolders(dataFolder))
        files << databaseFiles(folder);
    return files;
}

bool fldExists(Database &db, const QString &table, const QString &field)
{
    return db.hasColumn(table, field);
}

// ---- The walk -----------------------------------------------------------------------------

void CategoryWalk::walkFiles(const QStringList &files, const std::function<void(const QString &)> &read)
{
    // Progress counts every file, including a skipped one, so done always reaches count.
    const int count = int(files.size());
    if (m_progress)
        m_progress->walkStarted(count);
    int done = 0;
    for (const QString &path : files) {
        try {
            read(path);
        } catch (const KvlError &e) {
            skip(path, e);
        } catch (const std::exception &e) {
            // Any other standard exception is recorded as Unexpected, with its message read in the
            // local encoding.
            skip(path, KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what())));
        }
        ++done;
        if (m_progress)
            m_progress->databaseDone(done, count, path);
    }
}

// Returns nullptr when the file cannot be opened, after recording it as skipped.
std::unique_ptr<Database> CategoryWalk::openForWalk(const QString &path)
{
    try {
        return std::make_unique<Database>(path);
    } catch (const KvlError &e) {
        skip(path, e);
    }
    return nullptr;
}

// The first error recorded for a path is kept, and later errors for the same file are dropped.
void CategoryWalk::skip(const QString &path, const KvlError &error)
{
    for (const SkippedFile &s : std::as_const(m_skipped)) {
        if (s.path == path)
            return;
    }
    m_skipped.append({path, error.number(), error.description()});
}

// ---- Totals -------------------------------------------------------------------------------

namespace {

// The sum of a table's "Total" values and how many there are. TOTAL() adds as numbers with a
// fraction, so sums beyond the largest 64-bit integer do not fail as SUM() of integers does.
QString sumOfTotals(const QString &table)
{
    const QString total = quoteName(QStringLiteral("Total"));
    // COUNT counts only the non-null totals, so a table whose totals are all null reports 0 there.
    return QStringLiteral("SELECT TOTAL(%1), COUNT(%1) FROM %2").arg(total, quoteName(table));
}

} // namespace

// A sum that is infinite or not a number throws Overflow. Otherwise the amount has up to 15
// significant digits: 1234.5 gives "1234.5" and 1e20 gives "1e+20".
QString formatAmount(double amount)
{
    if (!std::isfinite(amount))
        throw KvlError(KvlError::Overflow,
                       QStringLiteral("The total is too large to be shown: the values of \"Total\" add up beyond "
                                      "the largest number the program can hold."));
    // -0.0 equals 0, so it is caught here too.
    if (amount == 0)
        return QStringLiteral("0"); // never "-0"
    return QString::number(amount, 'g', 15);
}

// Failures to open or read are not caught here. totalOfPath catches KvlError around its call.
QVariant getTotalForCurrentCat(const QString &dbPath, const QString &table)
{
    Database db(dbPath);
    const auto rows = db.rows(sumOfTotals(table));
    // An empty value when no row holds a total.
    if (rows.isEmpty() || rows.first().value(1).toLongLong() == 0)
        return {}; // no entry holds a total
    return rows.first().value(0);
}

void StockTotal::reset()
{
    // Clears the sum, the per-table results and the skipped files before a new total.
    m_total = 0;
    m_tables.clear();
    clearSkipped();
}

void StockTotal::addDatabase(const QString &dbPath)
{
    // A file that fails to open is already recorded as skipped.
    const std::unique_ptr<Database> db = openForWalk(dbPath);
    if (!db)
        return;
    const QString total = QStringLiteral("Total");
    const QStringList tables = db->tables(); // a failure leaves the whole file out
    for (const QString &t : tables) {
        if (!fldExists(*db, t, total))
            continue; // not a category table: adds nothing
        try {
            const auto rows = db->rows(sumOfTotals(t));
            // A table with no totals still adds a line with 0, because TOTAL gives 0.0 there
            // rather than null.
            if (!rows.isEmpty()) {
                const double sum = rows.first().value(0).toDouble();
                m_total += sum;
                m_tables.append({dbPath, t, sum});
            }
        } catch (const KvlError &e) {
            // The other tables still count; the file is named as not read whole.
            skip(dbPath, KvlError(e.number(), QStringLiteral("%1 (table %2)").arg(e.description(), t)));
        }
    }
}

void StockTotal::getTotalForAllCategories(const QString &dbPath)
{
    // One file still goes through walkFiles, so its failures become skips and progress shows one
    // step.
    walkFiles({dbPath}, [this](const QString &path) { addDatabase(path); });
}

void StockTotal::calculateGrandTotal(const QString &folderPath)
{
    walkFiles(databaseFiles(folderPath), [this](const QString &path) { addDatabase(path); });
}

void StockTotal::totalAllCategories(const QString &dataFolder)
{
    walkFiles(allDatabaseFiles(dataFolder), [this](const QString &path) { addDatabase(path); });
}

// An empty path totals every category. One part names a main category folder, two name a database
// file in it, and three name a table in that file. More parts add nothing.
void StockTotal::totalOfPath(const QString &dataFolder, const QString &path)
{
    if (path.isEmpty()) {
        totalAllCategories(dataFolder);
        return;
    }
    // A path names folders and files below the data folder only.
    const QStringList parts = journal::pathParts(path);
    // A path with no usable parts adds nothing.
    if (parts.isEmpty())
        return;
    const QDir data(dataFolder);
    if (parts.size() == 1) {
        calculateGrandTotal(data.filePath(parts[0]));
    } else if (parts.size() == 2) {
        // For example, "Tools/Hand" totals the file Tools/Hand.mdb below the data folder.
        getTotalForAllCategories(data.filePath(parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral(".mdb")));
    } else if (parts.size() == 3) {
        const QString file = data.filePath(parts[0] + QLatin1Char('/') + parts[1] + QStringLiteral(".mdb"));
        // A single table is read without walkFiles, so no progress is reported. A table with no
        // totals adds 0, because the empty value converts to 0.
        try {
            const double sum = kvl::getTotalForCurrentCat(file, parts[2]).toDouble();
            m_total += sum;
            m_tables.append({file, parts[2], sum});
        } catch (const KvlError &error) {
            skip(file, error);
        }
    }
}

// ---- Search across categories ------------------------------------------------------------

const QStringList &searchableFields()
{
    static const QStringList fields{QStringLiteral("Particulars"), QStringLiteral("Date"),     QStringLiteral("Brand"),
                                    QStringLiteral("Bin"),         QStringLiteral("Quantity"), QStringLiteral("Price")};
    return fields;
}

ValueSearch::ValueSearch(QString field, QString value) : m_field(std::move(field)), m_value(std::move(value)) {}

void ValueSearch::clear()
{
    m_rows.clear();
    clearSkipped();
}

void ValueSearch::searchDatabase(const QString &dbPath, const QString &mainCategory, const QString &fileName)
{
    const std::unique_ptr<Database> db = openForWalk(dbPath);
    // No stored value is longer than a field holds, so such a value cannot match anything.
    if (!db || m_value.size() > MaxValueLength)
        return;
    static const QStringList shown{QStringLiteral("Particulars"), QStringLiteral("Brand"), QStringLiteral("Bin"),
                                   QStringLiteral("Quantity"),    QStringLiteral("Price"), QStringLiteral("Total")};
    // Drops the last four characters of the file name, so "Hand.mdb" gives "Hand".
    const QString subCategory = fileName.left(fileName.size() - 4);
    const QStringList tables = db->tables(); // a failure leaves the whole file out
    for (const QString &t : tables) {
        try {
            if (!fldExists(*db, t, m_field))
                continue;
            // A shown field that the table lacks gives empty cells.
            QStringList select;
            for (const QString &f : shown)
                select << (fldExists(*db, t, f) ? quoteName(f) : QStringLiteral("NULL"));
            // The value is bound as a parameter and compared under FoldedCollation, so which
            // values match depends on that collation.
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? COLLATE %4")
                                    .arg(select.join(QStringLiteral(", ")), quoteName(t), quoteName(m_field),
                                         QLatin1String(FoldedCollation));
            const auto found = db->rows(sql, {m_value});
            // For example, the file "Hand.mdb" and the table "Saws" give the category "Hand =>
            // Saws".
            const QString category = subCategory + QStringLiteral(" => ") + t;
            for (const auto &r : found) {
                m_rows.append({mainCategory, category, r.value(0).toString(), r.value(1).toString(),
                               r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                               r.value(5).toString()});
            }
        } catch (const KvlError &e) {
            // The other tables still count, and the file is named as not read whole.
            skip(dbPath, KvlError(e.number(), QStringLiteral("%1 (table %2)").arg(e.description(), t)));
        }
    }
}

void ValueSearch::walk(const QStringList &files)
{
    walkFiles(files, [this](const QString &path) {
        const QFileInfo info(path);
        // The main category is the name of the folder that holds the file, so data/Tools/Hand.mdb
        // is searched as "Tools", "Hand.mdb".
        searchDatabase(path, folderName(info.path()), info.fileName());
    });
}

void ValueSearch::searchEachDB(const QString &dbPath, const QString &mainCategory, const QString &fileName)
{
    // A single file still goes through walkFiles, so its failures become skips and progress shows
    // one step.
    walkFiles({dbPath}, [&](const QString &path) { searchDatabase(path, mainCategory, fileName); });
}

void ValueSearch::searchAll(const QString &folderPath)
{
    walk(databaseFiles(folderPath));
}

void ValueSearch::searchAllCategories(const QString &dataFolder)
{
    walk(allDatabaseFiles(dataFolder));
}

} // namespace kvl
