/*
 * Reads the entries to label from the data folder's database files, where each source names a
 * file, a table and a rowid, and turns the rows into LabelEntry values, with one problem line for
 * each source that could not be read. A local Files cache opens each file at most once per call,
 * so sources sharing a file share one Database, and a file that failed stays failed for the rest
 * of the walk. labelUserFields offers the non-default columns of the sources' tables.
 * labelsInStock, labelTotal and repeatLabels turn entries and a copy count into the labels to
 * make.
 */
#include "LabelEntries.h"

#include "common/KvlError.h"
#include "records/StockLogic.h"
#include "store/CategoryLayout.h"
#include "store/Database.h"
#include "store/EntryCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace kvl {

namespace {

QString placeOf(const LabelSource &s)
{
    QString path = s.file;
    if (path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        path.chop(4);
    return path.replace(QLatin1Char('/'), QStringLiteral(" \\ ")) + QStringLiteral(" \\ ") + s.table;
}

// A file of the data folder, never a path that leaves it.
QString fileIn(const QString &dataFolder, const QString &relative)
{
    // cleanPath folds a path that climbs out, such as "a/../..", down to ".." or a "../" start, so
    // those are refused after cleaning, as are empty and absolute paths.
    const QString clean = QDir::cleanPath(relative);
    if (clean.isEmpty() || QDir::isAbsolutePath(clean) || clean == QLatin1String("..") ||
        clean.startsWith(QLatin1String("../")))
        return {};
    return QDir(dataFolder).filePath(clean);
}

// Opens each file once, keeping it open for the rest of the walk.
class Files
{
public:
    explicit Files(QString dataFolder) : m_folder(std::move(dataFolder)) {}
    Database *open(const QString &relative, QString &problem)
    {
        // A file seen before gives back what it gave the first time, a null pointer included.
        auto found = m_open.find(relative);
        if (found != m_open.end())
            return found->second.get();
        std::unique_ptr<Database> db;
        const QString path = fileIn(m_folder, relative);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            problem = QStringLiteral("the file \"%1\" is not there.").arg(relative);
        } else {
            try {
                db = std::make_unique<Database>(path);
            } catch (const KvlError &e) {
                problem = QStringLiteral("the file \"%1\" cannot be read: %2").arg(relative, e.description());
            }
        }
        // The result is stored even when null, so a missing or unreadable file is tried only once;
        // the map owns each Database until Files goes away.
        return m_open.emplace(relative, std::move(db)).first->second.get();
    }

private:
    QString m_folder;
    std::map<QString, std::unique_ptr<Database>> m_open;
};

QString valueOf(const QVector<QVariant> &row, const QStringList &columns, const QString &name)
{
    const qsizetype i = columns.indexOf(name);
    // A column the table lacks gives an empty string, not an error.
    return i < 0 ? QString() : row.value(i).toString();
}

} // namespace

LabelEntries readLabelEntries(const QString &dataFolder, const QList<LabelSource> &sources, const QString &userField)
{
    LabelEntries out;
    Files files(dataFolder);
    // Each source gives either one entry, appended together with its source so both lists stay in
    // step, or one problem line, never both.
    for (const LabelSource &s : sources) {
        QString problem;
        Database *db = files.open(s.file, problem);
        if (db) {
            try {
                const QString table = db->tableName(s.table);
                // An empty table name means the category is gone; throwing sends it to the same
                // problem line as a read failure.
                if (table.isEmpty())
                    throw KvlError(dberr::FileNotFound, QStringLiteral("the category is not there any more."));
                QStringList columns;
                const auto rows =
                    db->rows(QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(table)), {s.rowid}, &columns);
                if (rows.isEmpty()) {
                    problem = QStringLiteral("the entry is not there any more.");
                } else {
                    const QVector<QVariant> &row = rows.first();
                    LabelEntry e;
                    e.particulars = valueOf(row, columns, QStringLiteral("Particulars"));
                    e.brand = valueOf(row, columns, QStringLiteral("Brand"));
                    e.bin = valueOf(row, columns, QStringLiteral("Bin"));
                    e.price = valueOf(row, columns, QStringLiteral("Price"));
                    e.quantity = valueOf(row, columns, QStringLiteral("Quantity"));
                    // Default fields are read above, so the user field is looked up only when it
                    // names some other column.
                    if (!userField.isEmpty() && !isDefaultField(userField))
                        e.userField = valueOf(row, columns, userField);
                    const QList<EntryCode> codes = entryCodes::of(*db, table, s.rowid);
                    if (!codes.isEmpty())
                        e.code = codes.first().code;
                    out.sources.append(s);
                    out.entries.append(e);
                    // Skips the problem line below, which every other path reaches.
                    continue;
                }
            } catch (const KvlError &e) {
                problem = e.description();
            }
        }
        out.problems.append(QStringLiteral("%1, entry %2: %3").arg(placeOf(s)).arg(s.rowid).arg(problem));
    }
    return out;
}

QStringList labelUserFields(const QString &dataFolder, const QList<LabelSource> &sources)
{
    QStringList fields;
    QSet<QString> seenTables;
    Files files(dataFolder);
    for (const LabelSource &s : sources) {
        // A NUL character separates file and table so that two different pairs cannot make the
        // same key.
        if (seenTables.contains(s.file + QChar(0) + s.table))
            continue;
        seenTables.insert(s.file + QChar(0) + s.table);
        QString problem;
        Database *db = files.open(s.file, problem);
        if (!db || !db->hasTable(s.table))
            continue;
        try {
            // Columns keep the order in which they are first seen across tables, each listed once.
            for (const QString &column : db->columns(db->tableName(s.table)))
                if (!isDefaultField(column) && !fields.contains(column))
                    fields.append(column);
        } catch (const KvlError &) {
            // a table that cannot be read offers no fields
        }
    }
    return fields;
}

int labelsInStock(const LabelEntry &entry)
{
    const double q = leadingNumber(entry.quantity);
    // A quantity below 1, or NaN (which fails every comparison), gives no labels; a fraction is
    // cut down, e.g. 2.7 gives 2, and a huge value is held at int's maximum.
    if (!(q >= 1))
        return 0;
    return q >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(std::floor(q));
}

qint64 labelTotal(const QList<LabelEntry> &entries, int copies, bool perItemInStock)
{
    qint64 total = 0;
    for (const LabelEntry &e : entries)
        total += perItemInStock ? labelsInStock(e) : std::max(0, copies);
    return total;
}

QList<LabelEntry> repeatLabels(const QList<LabelEntry> &entries, int copies, bool perItemInStock)
{
    QList<LabelEntry> out;
    // The reservation is capped at a million labels so a huge total reserves nothing absurd up
    // front; the loop still appends every label.
    out.reserve(qsizetype(std::min<qint64>(labelTotal(entries, copies, perItemInStock), 1'000'000)));
    for (const LabelEntry &e : entries)
        for (int i = 0, n = perItemInStock ? labelsInStock(e) : copies; i < n; ++i)
            out.append(e);
    return out;
}

} // namespace kvl
