#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace kvl {

class Database;
class KvlError;

// A database file that a walk over categories could not read (not a database, damaged,
// locked, unreadable), and why. The walk goes on without it; the caller tells the user.
struct SkippedFile
{
    QString path;
    int number = 0;
    QString reason;
};

// Follows a walk over category databases. Called between two databases, on the walking thread,
// so a dialog can move a progress bar or show a count.
class WalkProgress
{
public:
    virtual ~WalkProgress() = default;
    // The walk is about to read `count` database files.
    virtual void walkStarted(int count) { Q_UNUSED(count) }
    // The database file `path` has been read or skipped; `done` of `count` are through.
    virtual void databaseDone(int done, int count, const QString &path)
    {
        Q_UNUSED(done)
        Q_UNUSED(count)
        Q_UNUSED(path)
    }
};

// The main category folders of the data folder, by name. Throws KvlError when the data folder
// is missing or cannot be listed.
QStringList mainCategoryFolders(const QString &dataFolder);
// The sub category databases of one main category folder: the files directly in it whose names
// end in ".mdb" exactly, by name. Anything else in the folder (the pictures, the price-history
// database one level up) is never part of a walk.
QStringList databaseFiles(const QString &folder);
// The database files of every main category folder, folder by folder. Throws as
// mainCategoryFolders does.
QStringList allDatabaseFiles(const QString &dataFolder);

// True when the table of the database has a field of that name, letter case ignored.
bool fldExists(Database &db, const QString &table, const QString &field);

// What walks over databases share: the files left out and the progress reports.
class CategoryWalk
{
public:
    void setProgress(WalkProgress *progress) { m_progress = progress; }
    const QList<SkippedFile> &skipped() const { return m_skipped; }

protected:
    // Reads each file with `read`, reporting progress. A failure of `read` leaves the file out.
    void walkFiles(const QStringList &files, const std::function<void(const QString &)> &read);
    // Opens one database for reading, or records it as skipped and returns null.
    std::unique_ptr<Database> openForWalk(const QString &path);
    // Records a file as left out (once per file).
    void skip(const QString &path, const KvlError &error);
    void clearSkipped() { m_skipped.clear(); }

private:
    WalkProgress *m_progress = nullptr;
    QList<SkippedFile> m_skipped;
};

// ---- Totals -------------------------------------------------------------------------------

// The amount as the totals dialog writes it: no thousands separators, no fixed decimals
// ("1500", "1234.5", "0"). Throws KvlError (Overflow) for a sum that is no finite number.
QString formatAmount(double amount);

// The sum of the "Total" field of one table: a number, or a null value when the table has no
// entries. Throws KvlError when the database, the table or the field cannot be read.
QVariant getTotalForCurrentCat(const QString &dbPath, const QString &table);

// The running sum of the stock value over sub category databases. Each database is read through
// a connection of its own, the sum of every table computed by the engine.
class StockTotal : public CategoryWalk
{
public:
    // The sum of one category table read by a walk.
    struct TableTotal
    {
        QString file; // its database file
        QString table;
        double total = 0;
    };

    double total() const { return m_total; }
    // The tables the walks since the last reset summed, in the order read.
    const QVector<TableTotal> &tableTotals() const { return m_tables; }
    // Back to 0, nothing skipped.
    void reset();

    // Adds the sum of the "Total" field of every category table of the database. A table
    // without that field or without entries adds nothing; a database that cannot be read adds
    // nothing and is listed in skipped(). Never throws.
    void getTotalForAllCategories(const QString &dbPath);
    // getTotalForAllCategories for each database file of one main category folder.
    void calculateGrandTotal(const QString &folderPath);
    // calculateGrandTotal for every main category folder of the data folder. Throws KvlError
    // when the data folder cannot be listed (nothing is added then).
    void totalAllCategories(const QString &dataFolder);
    // The sum of one category by its path below the data folder: "Main" (its folder), "Main\Sub"
    // (its database), "Main\Sub\Table" (one table), or every category for an empty path. A part
    // that cannot be read adds nothing, as in the walks above. Throws KvlError when the data folder
    // cannot be listed.
    void totalOfPath(const QString &dataFolder, const QString &path);

private:
    void addDatabase(const QString &dbPath);
    double m_total = 0;
    QVector<TableTotal> m_tables;
};

// ---- Search across categories ------------------------------------------------------------

// The fields a search across categories offers, in order.
const QStringList &searchableFields();

// One entry found by a search across categories.
struct SearchRow
{
    QString mainCategory; // the main category's folder name
    QString category;     // "<sub category> => <third-level category>"
    QString particulars;
    QString brand;
    QString bin;
    QString quantity;
    QString price;
    QString total;
};

// Finds the entries whose value in one field equals a text (letter case ignored, as the
// original engine compared texts), in every category table that has that field. The value is
// always a bound parameter, so quotes and any other characters are searched as they stand.
class ValueSearch : public CategoryWalk
{
public:
    ValueSearch(QString field, QString value);

    const QString &field() const { return m_field; }
    const QString &value() const { return m_value; }
    const QVector<SearchRow> &rows() const { return m_rows; }
    // No rows, nothing skipped.
    void clear();

    // Searches every suitable table of one database and appends its rows. A database that
    // cannot be read adds nothing and is listed in skipped(). Never throws.
    void searchEachDB(const QString &dbPath, const QString &mainCategory, const QString &fileName);
    // searchEachDB for each database file of one main category folder.
    void searchAll(const QString &folderPath);
    // searchAll for every main category folder of the data folder. Throws KvlError when the
    // data folder cannot be listed.
    void searchAllCategories(const QString &dataFolder);

private:
    void searchDatabase(const QString &dbPath, const QString &mainCategory, const QString &fileName);
    void walk(const QStringList &files);
    QString m_field;
    QString m_value;
    QVector<SearchRow> m_rows;
};

} // namespace kvl
