/*
 * Keeps a stocktake in its own SQLite file beside the category files, and turns it into Quantity
 * changes. start lists the scope's entries through ScopeListing, writes them to a file under a
 * temporary name, then renames it into place. resume reopens that file, checks it and loads it, or
 * renames it aside when it is damaged. Both end in load, which fills m_entries and the m_byKey
 * index that count uses to find an entry, writing each scan at once. plan and apply group the
 * entries by category file and run changesIn on each; apply writes the rows and journal movements
 * in one transaction per file, then archives the count file.
 */
#include "Stocktake.h"

#include "common/KvlError.h"
#include "common/NumberText.h"
#include "output/Document.h"
#include "records/CsvExchange.h"
#include "records/StockLogic.h"
#include "search/CategoryWalk.h"
#include "store/Database.h"
#include "store/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <map>

namespace kvl {

namespace {

// The count lives under this name in the data folder; start first builds it as this name plus
// ".new", and keepAside and apply rename it away.
const QString CountFileName = QStringLiteral("Stocktake.cnt");
// Written as count_info's "version" row by start; load refuses any file whose version row differs.
const QString FormatVersion = QStringLiteral("1");
const QString Sep = QStringLiteral(" \\ ");

// The key of m_byKey: newlines part the three pieces, so file "a" with table "bc" and file "ab"
// with table "c" give different keys, as long as no name holds a newline.
QString entryKey(const QString &file, const QString &table, qint64 rowid)
{
    return file + QLatin1Char('\n') + table + QLatin1Char('\n') + QString::number(rowid);
}

// Hours, minutes and seconds are parted by dots, and the text becomes part of the file names
// keepAside and apply choose.
QString moment(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
}

// A name beside the file that no file holds yet: "<base> <moment>.cnt", then " (2)", ...
QString freeNameBeside(const QString &folder, const QString &base)
{
    QString path = folder + QLatin1Char('/') + base + QStringLiteral(".cnt");
    // A name counts as taken when either the file or its "-journal" exists, so a journal moved
    // beside it never meets another file's journal. With "X.cnt" present the loop tries "X
    // (2).cnt", then "X (3).cnt", and so on.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral("-journal")); ++n)
        path = folder + QLatin1Char('/') + base + QStringLiteral(" (%1).cnt").arg(n);
    return path;
}

// The size the file's header gives, in bytes; -1 when the header does not vouch for it.
qint64 headerSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = file.read(100);
    // With fewer than 100 bytes readable the header itself is incomplete, so no size is vouched
    // for.
    if (h.size() < 100)
        return -1;
    // Reads the four bytes from `at` as one unsigned number, most significant byte first.
    const auto word = [&](int at) {
        quint32 v = 0;
        for (int i = at; i < at + 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(h[i]);
        return v;
    };
    // The word at 28 is only trusted when the words at 24 and 92 agree; otherwise -1, which
    // resume's length test never refuses.
    if (word(24) != word(92))
        return -1; // written by an engine that does not keep the size in the header
    const quint32 pageSize = (static_cast<unsigned char>(h[16]) << 8) | static_cast<unsigned char>(h[17]);
    // The bytes at 16 and 17 give a page size, with 1 taken as 65536: a page size of 4096 and a
    // word(28) of 10 give 40960 bytes, and a file shorter than that is refused by resume.
    return qint64(pageSize == 1 ? 65536 : pageSize) * word(28);
}

// Lists the entries of a scope from the category files, one connection per file.
class ScopeListing : public CategoryWalk
{
public:
    // Entries are appended to the caller's vector, which must outlive the listing; start reads
    // skipped() from the base walk once list has returned.
    ScopeListing(QString dataFolder, QVector<CountEntry> &entries)
        : m_dataFolder(std::move(dataFolder)), m_entries(entries)
    {}

    void list(const CountScope &scope)
    {
        QStringList files;
        // The kind picks the files: every database file of the data folder, those of the main
        // category's folder, or the single file "<main>/<sub>.mdb"; a Category scope takes that
        // file too and leaves the table to read.
        if (scope.kind == CountScope::Kind::Everything)
            files = allDatabaseFiles(m_dataFolder);
        else if (scope.kind == CountScope::Kind::Main)
            files = databaseFiles(m_dataFolder + QLatin1Char('/') + scope.main);
        else
            files = {m_dataFolder + QLatin1Char('/') + scope.main + QLatin1Char('/') + scope.sub +
                     QStringLiteral(".mdb")};
        // Paths relative to the data folder, such as "Tools/Hand.mdb", are what CountEntry::file
        // and CountScope::holds work with.
        const QDir data(m_dataFolder);
        walkFiles(files, [&](const QString &path) { read(path, data.relativeFilePath(path), scope); });
    }

private:
    void read(const QString &path, const QString &relative, const CountScope &scope)
    {
        const std::unique_ptr<Database> db = openForWalk(path);
        // A file that openForWalk gives no database for adds no entries here.
        if (!db)
            return;
        QStringList tables = db->tables();
        // Tables are sorted by name and rows read by rowid, so the entries come in the order
        // entries() promises.
        std::sort(tables.begin(), tables.end());
        for (const QString &t : std::as_const(tables)) {
            // Only tables inside the scope that have a Quantity column are listed; holds also
            // narrows a Category scope to its one table.
            if (!scope.holds(relative, t) || !db->hasColumn(t, QStringLiteral("Quantity")))
                continue;
            // Quantity is known to be there; Particulars and Price go through columnOrNull, as a
            // table may lack them.
            const auto column = [&](const char *name) { return db->columnOrNull(t, QString::fromLatin1(name)); };
            const QString sql = QStringLiteral("SELECT rowid, %1, %2, %3 FROM %4 ORDER BY rowid")
                                    .arg(column("Particulars"), column("Quantity"), column("Price"), quoteName(t));
            db->walk(sql, {}, [&](const RowView &row) {
                CountEntry e;
                e.file = relative;
                e.table = t;
                e.rowid = row.integer(0);
                e.particulars = QString::fromUtf8(row.text(1));
                // leadingNumber reads the number at the start of the stored text; book and price
                // are kept as they stand now for the whole count.
                e.book = leadingNumber(QString::fromUtf8(row.text(2)));
                e.price = leadingNumber(QString::fromUtf8(row.text(3)));
                m_entries.append(e);
                // True keeps the walk going to the next row.
                return true;
            });
        }
    }

    QString m_dataFolder;
    QVector<CountEntry> &m_entries;
};

// One entry as Apply would write it.
struct Change
{
    qint64 rowid = -1;
    QString quantity, total; // as written; total empty when the table has no Total
    // The change's worth at the row's current price: from 10 to 12 at 3.5 gives 7.
    double value = 0;
    Movement movement; // the change as the stock journal books it
};

// The changes Apply makes in one file, read from the file as it is now; entries gone from it (or
// whose row now holds another entry) are named in passed. Throws KvlError when the file cannot
// be read.
std::map<QString, QVector<Change>> changesIn(Database &db, const QVector<const CountEntry *> &entries,
                                             bool setUncountedToZero, QStringList *passed)
{
    // Only entries Apply touches are grouped: counted ones, and uncounted ones too when they are
    // to become 0. The std::map keeps the tables in name order.
    std::map<QString, QHash<qint64, const CountEntry *>> byTable;
    for (const CountEntry *e : entries) {
        if (e->isCounted() || setUncountedToZero)
            byTable[e->table].insert(e->rowid, e);
    }
    std::map<QString, QVector<Change>> changes;
    for (const auto &[table, wanted] : byTable) {
        // With a null passed, as plan gives it, entries that are gone are passed over without a
        // word.
        const auto gone = [&](const CountEntry &e, const QString &why) {
            if (passed)
                *passed << QStringLiteral("\"%1\" in %2 %3.").arg(e.particulars, e.categoryPath(), why);
        };
        if (!db.hasTable(table)) {
            for (const CountEntry *e : wanted)
                gone(*e, QStringLiteral("is no longer there"));
            continue;
        }
        const auto column = [&](const char *name) { return db.columnOrNull(table, QString::fromLatin1(name)); };
        const bool hasTotal = db.hasColumn(table, QStringLiteral("Total"));
        // left starts with every wanted entry and loses each one the walk meets; whatever remains
        // afterwards had no row with its rowid.
        QHash<qint64, const CountEntry *> left = wanted;
        QVector<Change> &out = changes[table];
        db.walk(QStringLiteral("SELECT rowid, %1, %2, %3, %4, %5, %6 FROM %7")
                    .arg(column("Particulars"), column("Quantity"), column("Total"), column("Price"), column("Brand"),
                         column("Bin"), quoteName(table)),
                {}, [&](const RowView &row) {
                    const auto it = left.constFind(row.integer(0));
                    if (it == left.cend())
                        return true;
                    const CountEntry &e = **it;
                    left.erase(it);
                    // The rowid alone is not trusted: when the row's Particulars differ from the
                    // entry's, the row is left unchanged and the entry named.
                    if (QString::fromUtf8(row.text(1)) != e.particulars) {
                        gone(e, QStringLiteral("now holds another entry"));
                        return true;
                    }
                    const double now = leadingNumber(QString::fromUtf8(row.text(2)));
                    // An uncounted entry only reaches here with setUncountedToZero, so its target
                    // is 0; a row already at its target makes no change and no movement.
                    const double target = e.isCounted() ? e.counted : 0;
                    if (target == now)
                        return true;
                    // The price now in the row values the change, not the price kept in the count:
                    // Quantity 10 counted as 12 at 3.5 gives +7.
                    const double price = leadingNumber(QString::fromUtf8(row.text(4)));
                    const double value = (target - now) * price;
                    Change c;
                    c.rowid = e.rowid;
                    c.quantity = decimalText(target);
                    c.value = value;
                    c.movement.kind = MovementKind::Stocktake;
                    c.movement.entry = e.rowid;
                    c.movement.particulars = e.particulars;
                    c.movement.brand = QString::fromUtf8(row.text(5));
                    c.movement.bin = QString::fromUtf8(row.text(6));
                    c.movement.before = now;
                    c.movement.change = target - now;
                    c.movement.price = price;
                    if (hasTotal)
                        c.total = totalText(std::max(0.0, leadingNumber(QString::fromUtf8(row.text(3))) + value));
                    out.append(c);
                    return true;
                });
        for (const CountEntry *e : std::as_const(left))
            gone(*e, QStringLiteral("is no longer there"));
    }
    return changes;
}

} // namespace

// ---- The scope ------------------------------------------------------------------------------

CountScope CountScope::ofTreePath(const QString &fullPath)
{
    const QStringList parts = fullPath.split(QLatin1Char('\\'));
    CountScope s;
    // The parts after the root give the level: "All Categories\Tools\Hand" has three parts, so
    // kind 2 (Sub) with main "Tools" and sub "Hand"; clamp keeps a deeper path at Category.
    s.kind = static_cast<Kind>(std::clamp(int(parts.size()) - 1, 0, 3));
    if (parts.size() > 1)
        s.main = parts.at(1);
    if (parts.size() > 2)
        s.sub = parts.at(2);
    if (parts.size() > 3)
        s.table = parts.at(3);
    return s;
}

QString CountScope::text() const
{
    switch (kind) {
    case Kind::Everything:
        return QStringLiteral("All Categories");
    case Kind::Main:
        return main;
    case Kind::Sub:
        return main + Sep + sub;
    case Kind::Category:
        // Category falls through to the full three-level text after the switch.
        break;
    }
    return main + Sep + sub + Sep + table;
}

bool CountScope::holds(const QString &file, const QString &tbl) const
{
    if (kind == Kind::Everything)
        return true;
    const QFileInfo info(file);
    // For "Tools/Hand.mdb" the folder's name is "Tools", which must be main; completeBaseName
    // below gives "Hand", which must be sub.
    if (QFileInfo(info.path()).fileName() != main)
        return false;
    if (kind == Kind::Main)
        return true;
    if (info.completeBaseName() != sub)
        return false;
    // A Sub scope takes every table of its file; a Category scope also needs the table to match.
    return kind == Kind::Sub || tbl == table;
}

QString CountEntry::categoryPath() const
{
    // Builds a CodeHolder for this place so that the path text is made in one way.
    return CodeHolder{file, table, rowid, 1}.categoryPath();
}

// ---- The count ------------------------------------------------------------------------------

Stocktake::Stocktake(QString dataFolder, CodeIndex *index) : m_dataFolder(std::move(dataFolder)), m_index(index) {}

Stocktake::~Stocktake() = default;

QString Stocktake::countFile() const
{
    return m_dataFolder + QLatin1Char('/') + CountFileName;
}

void Stocktake::openFile(bool create)
{
    // create works on the ".new" name that start writes before the rename; otherwise the count
    // file itself.
    const QString path = create ? countFile() + QStringLiteral(".new") : countFile();
    m_db = std::make_unique<Database>(path, create ? Database::OpenMode::Create : Database::OpenMode::Existing);
    // Every scan reaches the disk before it is shown: the journal and the file are synced at
    // each commit.
    m_db->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    m_db->exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

bool Stocktake::resume()
{
    close();
    // Cleared first, so problem() and keptAside() only ever tell of this attempt.
    m_problem.clear();
    m_keptAside.clear();
    const QString path = countFile();
    // No file means no saved count, which is not a problem.
    if (!QFileInfo::exists(path))
        return false;
    try {
        openFile(false); // a journal left by a crash is rolled back here
        const qint64 vouched = headerSize(path);
        // Only a file shorter than its header claims is refused; an unvouched size of -1 passes.
        if (vouched > QFileInfo(path).size())
            throw KvlError(KvlError::Unexpected, QStringLiteral("The file is cut short."));
        // quick_check gives the single text "ok" for a sound file; any other text becomes the
        // reason kept with the file put aside.
        const QString check = m_db->scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (check != QLatin1String("ok"))
            throw KvlError(KvlError::Unexpected, check);
        load();
        return true;
    } catch (const KvlError &e) {
        // Any KvlError from opening, checking or loading puts the file aside, and problem() then
        // says why.
        keepAside(e.description());
        return false;
    }
}

void Stocktake::load()
{
    QHash<QString, QString> info;
    for (const auto &row : m_db->rows(QStringLiteral("SELECT name, value FROM count_info")))
        info.insert(row.value(0).toString(), row.value(1).toString());
    // A file without the current version row is refused, and resume then puts it aside.
    if (info.value(QStringLiteral("version")) != FormatVersion)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The file is not a count of this program."));
    // clamp keeps a stored kind inside the enum's four values.
    m_scope.kind = static_cast<CountScope::Kind>(std::clamp(info.value(QStringLiteral("kind")).toInt(), 0, 3));
    m_scope.main = info.value(QStringLiteral("main"));
    m_scope.sub = info.value(QStringLiteral("sub"));
    m_scope.table = info.value(QStringLiteral("table"));
    m_started = QDateTime::fromString(info.value(QStringLiteral("started")), Qt::ISODate);
    // The skipped lines were joined by newlines in start; empty parts are dropped.
    m_skipped = info.value(QStringLiteral("skipped")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_entries.clear();
    // Rows come by id, which start gave as the 1-based list position, so m_entries index i is row
    // id i + 1; count writes by that.
    m_db->walk(QStringLiteral("SELECT file, tbl, entry, particulars, book, price, counted, scans FROM entries "
                              "ORDER BY id"),
               {}, [&](const RowView &row) {
                   CountEntry e;
                   e.file = QString::fromUtf8(row.text(0));
                   e.table = QString::fromUtf8(row.text(1));
                   e.rowid = row.integer(2);
                   e.particulars = QString::fromUtf8(row.text(3));
                   // The numbers are read from their stored text, and start wrote book and price
                   // with 17 digits, so they come back as they were listed.
                   e.book = row.text(4).toByteArray().toDouble();
                   e.price = row.text(5).toByteArray().toDouble();
                   e.counted = row.text(6).toByteArray().toDouble();
                   e.scans = int(row.integer(7));
                   m_entries.append(e);
                   return true;
               });
    // m_byKey is rebuilt to match m_entries; should two entries share a key, the later index is
    // kept.
    m_byKey.clear();
    m_byKey.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i)
        m_byKey.insert(entryKey(m_entries.at(i).file, m_entries.at(i).table, m_entries.at(i).rowid), i);
}

void Stocktake::start(const CountScope &scope)
{
    close();
    if (QFileInfo::exists(countFile()))
        throw KvlError(KvlError::FileAlreadyExists,
                       QStringLiteral("A count is saved already: apply it or abandon it before a new one begins."));
    m_skipped.clear();
    QVector<CountEntry> entries;
    ScopeListing listing(m_dataFolder, entries);
    listing.list(scope);
    for (const SkippedFile &s : listing.skipped())
        m_skipped << QStringLiteral("%1: %2").arg(QDir(m_dataFolder).relativeFilePath(s.path), s.reason);

    // Made whole under another name, then put in place: a count half written is never resumed.
    const QString fresh = countFile() + QStringLiteral(".new");
    // Leftovers of an earlier start that failed are removed, so Create begins on an empty file.
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    try {
        openFile(true);
        Database &db = *m_db;
        db.exec(QStringLiteral("CREATE TABLE count_info (name TEXT NOT NULL PRIMARY KEY, value TEXT)"));
        db.exec(QStringLiteral("CREATE TABLE entries (id INTEGER PRIMARY KEY, file TEXT NOT NULL, tbl TEXT NOT NULL, "
                               "entry INTEGER NOT NULL, particulars TEXT NOT NULL, book REAL NOT NULL, "
                               "price REAL NOT NULL, counted REAL NOT NULL DEFAULT 0, "
                               "scans INTEGER NOT NULL DEFAULT 0)"));
        // Info and entries are committed together, so the file holds all of them or none before it
        // is renamed into place.
        Transaction transaction(db);
        const QList<std::pair<QString, QString>> info{
            {QStringLiteral("version"), FormatVersion},
            {QStringLiteral("kind"), QString::number(int(scope.kind))},
            {QStringLiteral("main"), scope.main},
            {QStringLiteral("sub"), scope.sub},
            {QStringLiteral("table"), scope.table},
            {QStringLiteral("started"), QDateTime::currentDateTime().toString(Qt::ISODate)},
            {QStringLiteral("skipped"), m_skipped.join(QLatin1Char('\n'))}};
        for (const auto &[name, value] : info)
            db.query(QStringLiteral("INSERT INTO count_info (name, value) VALUES (?, ?)"), {name, value});
        {
            PreparedStatement insert(db, QStringLiteral("INSERT INTO entries (id, file, tbl, entry, particulars, book, "
                                                        "price) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 0; i < entries.size(); ++i) {
                const CountEntry &e = entries.at(i);
                // The id is the entry's 1-based place in the list, which load and count depend on.
                insert.bind(0, QString::number(i + 1));
                insert.bind(1, e.file);
                insert.bind(2, e.table);
                insert.bind(3, QString::number(e.rowid));
                // The NOT NULL column gets empty text for an entry read without Particulars.
                insert.bind(4, e.particulars.isNull() ? QStringLiteral("") : e.particulars);
                // Seventeen significant digits keep a double's exact value when load reads it
                // back.
                insert.bind(5, QString::number(e.book, 'g', 17));
                insert.bind(6, QString::number(e.price, 'g', 17));
                insert.run();
            }
        } // the statement is finished before the connection closes
        transaction.commit();
        // The connection is closed before the rename; when the rename fails the catch removes the
        // new file and rethrows.
        m_db.reset();
        if (!QFile::rename(fresh, countFile()))
            throw KvlError(KvlError::PermissionDenied,
                           QStringLiteral("The count could not be saved as %1.").arg(countFile()));
        // The placed file is opened again and loaded, so m_entries and m_byKey come from what was
        // written.
        openFile(false);
        load();
    } catch (...) {
        m_db.reset();
        QFile::remove(fresh);
        throw;
    }
}

void Stocktake::close()
{
    // m_skipped, m_problem, m_keptAside and m_archive are kept: only the open count is forgotten.
    m_db.reset();
    m_entries.clear();
    m_byKey.clear();
    m_scope = {};
    m_started = {};
}

void Stocktake::keepAside(const QString &why)
{
    // The connection is closed first so the file can be renamed.
    close();
    const QString path = countFile();
    const QString aside =
        freeNameBeside(m_dataFolder, QStringLiteral("Stocktake damaged ") + moment(QDateTime::currentDateTime()));
    const bool moved = QFile::rename(path, aside);
    // The journal moves with its file under the matching name, so the aside pair stays together.
    if (QFileInfo::exists(path + QStringLiteral("-journal")))
        QFile::rename(path + QStringLiteral("-journal"), aside + QStringLiteral("-journal"));
    // Only a successful move frees the count file's name; otherwise the file stays, and start will
    // refuse a new count.
    if (moved) {
        m_keptAside = aside;
        m_problem = QStringLiteral("The saved count could not be read (%1). It is kept as \"%2\"; a new count can "
                                   "be started.")
                        .arg(why, QFileInfo(aside).fileName());
    } else {
        m_problem = QStringLiteral("The saved count could not be read (%1), and it could not be put aside as \"%2\".")
                        .arg(why, QFileInfo(aside).fileName());
    }
}

int Stocktake::indexOf(const QString &file, const QString &table, qint64 rowid) const
{
    // -1 when the place is outside the count.
    return m_byKey.value(entryKey(file, table, rowid), -1);
}

int Stocktake::countedEntries() const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(), [](const CountEntry &e) { return e.isCounted(); }));
}

double Stocktake::differenceValue(bool setUncountedToZero) const
{
    double value = 0;
    for (const CountEntry &e : m_entries) {
        // A counted entry adds difference times price; an uncounted one, with the flag, loses its
        // whole book: book 4 at 2.5 gives -10. These are the prices kept when the count began,
        // while plan reads the current ones.
        if (e.isCounted())
            value += e.difference() * e.price;
        else if (setUncountedToZero)
            value -= e.book * e.price;
    }
    return value;
}

CountStep Stocktake::count(const CodeHolder &holder, double quantity)
{
    CountStep step;
    if (!isOpen()) {
        step.problem = true;
        step.line = QStringLiteral("No count is open.");
        return step;
    }
    // Entries are found by file, table and rowid, not by the code scanned.
    const int i = indexOf(holder.file, holder.table, holder.rowid);
    if (i < 0) {
        step.problem = true;
        const QString name = m_index ? m_index->particularsOf(holder) : QString();
        step.line = QStringLiteral("\"%1\" in %2 is outside this count (%3): not counted.")
                        .arg(name, holder.categoryPath(), m_scope.text());
        return step;
    }
    // The change is made on a copy and stored in m_entries only after the UPDATE, so a write that
    // throws leaves memory as the file is.
    CountEntry e = m_entries.at(i);
    // A take-back of an entry with no scans is refused and changes nothing.
    if (quantity < 0 && e.scans == 0) {
        step.problem = true;
        step.line = QStringLiteral("\"%1\" has no scan to take back.").arg(e.particulars);
        step.book = e.book;
        return step;
    }
    // counted never falls below 0, and each take-back removes one scan; when the last scan goes,
    // counted is reset to 0. Scans of 5 and 3 give 8 with 2 scans; taking back 5 gives 3 with 1
    // scan; taking back 3 gives 0, not counted.
    e.counted = std::max(0.0, e.counted + quantity);
    e.scans = std::max(0, e.scans + (quantity < 0 ? -1 : 1));
    if (e.scans == 0)
        e.counted = 0;
    // Row id i + 1 is entry i, as start numbered them.
    m_db->exec(QStringLiteral("UPDATE entries SET counted = ?, scans = ? WHERE id = ?"), {e.counted, e.scans, i + 1});
    m_entries[i] = e;
    const double diff = e.difference();
    step.counted = e.counted;
    step.book = e.book;
    step.entry = i;
    if (!e.isCounted())
        step.line = QStringLiteral("\"%1\" not counted (book %2)").arg(e.particulars, decimalText(e.book));
    else
        step.line = QStringLiteral("\"%1\" counted %2 (book %3, %4)")
                        .arg(e.particulars, decimalText(e.counted), decimalText(e.book),
                             (diff > 0 ? QStringLiteral("+") : QString()) + decimalText(diff));
    return step;
}

ApplyPlan Stocktake::plan(bool setUncountedToZero) const
{
    // The std::map groups the entries by file in name order; the pointers point into m_entries,
    // which is not changed while they are used.
    std::map<QString, QVector<const CountEntry *>> byFile;
    for (const CountEntry &e : m_entries)
        byFile[e.file].append(&e);
    ApplyPlan plan;
    for (const auto &[file, entries] : byFile) {
        try {
            Database db(m_dataFolder + QLatin1Char('/') + file);
            for (const auto &[table, changes] : changesIn(db, entries, setUncountedToZero, nullptr)) {
                plan.entries += int(changes.size());
                for (const Change &c : changes)
                    plan.value += c.value;
            }
        } catch (const KvlError &) {
            // Said by Apply, file by file.
        }
    }
    return plan;
}

ApplyOutcome Stocktake::apply(bool setUncountedToZero)
{
    ApplyOutcome outcome;
    std::map<QString, QVector<const CountEntry *>> byFile;
    for (const CountEntry &e : m_entries)
        byFile[e.file].append(&e);
    // Every movement of this Apply carries the date the count began.
    const QString note = QStringLiteral("Count of %1").arg(m_started.toString(QStringLiteral("dd/MM/yyyy")));
    for (const auto &[file, entries] : byFile) {
        const QString path = m_dataFolder + QLatin1Char('/') + file;
        if (!QFileInfo::exists(path)) {
            // The category was deleted since the count began: its entries are gone with it.
            for (const CountEntry *e : entries) {
                if (e->isCounted() || setUncountedToZero)
                    outcome.passed
                        << QStringLiteral("\"%1\" in %2 is no longer there.").arg(e->particulars, e->categoryPath());
            }
            continue;
        }
        try {
            Database db(path);
            journal::Session journal(db, path); // the file's one transaction, with its movements
            QStringList passed;
            int written = 0;
            double value = 0;
            // Tables that have no change get no statement.
            for (const auto &[table, changes] : changesIn(db, entries, setUncountedToZero, &passed)) {
                if (changes.isEmpty())
                    continue;
                // Every change of one table shares whether the table has a Total, so the first one
                // picks which UPDATE to prepare.
                const bool withTotal = !changes.first().total.isEmpty();
                PreparedStatement update(
                    db, withTotal ? QStringLiteral("UPDATE %1 SET Quantity = ?, Total = ? "
                                                   "WHERE rowid = ?")
                                        .arg(quoteName(table))
                                  : QStringLiteral("UPDATE %1 SET Quantity = ? WHERE rowid = ?").arg(quoteName(table)));
                for (const Change &c : changes) {
                    Movement movement = c.movement;
                    movement.note = note;
                    // The movement is appended before its row is updated, both inside the file's
                    // one transaction.
                    journal.append(table, movement);
                    int n = 0;
                    update.bind(n++, c.quantity);
                    if (withTotal)
                        update.bind(n++, c.total);
                    update.bind(n, QString::number(c.rowid));
                    update.run();
                    ++written;
                    value += c.value;
                }
            }
            // Only after the commit are the file's figures added to outcome, so a file that fails
            // midway adds nothing and is named in failed.
            journal.commit();
            db.close();
            // The index is told of each file once its changes are committed.
            if (m_index)
                m_index->written(path);
            outcome.entries += written;
            outcome.value += value;
            outcome.passed += passed;
        } catch (const KvlError &e) {
            outcome.failed << QStringLiteral("%1: %2").arg(file, e.description());
        }
    }
    if (!outcome.ok())
        return outcome; // the count stays open: Apply again once the files can be written
    // Every file took its changes: the count is closed and its file renamed to a dated archive.
    close();
    const QString archive =
        freeNameBeside(m_dataFolder, QStringLiteral("Stocktake applied ") + moment(QDateTime::currentDateTime()));
    m_archive = QFile::rename(countFile(), archive) ? archive : QString();
    // When the rename fails, archive() is empty.
    if (m_archive.isEmpty())
        QFile::remove(countFile()); // applied: it must never be resumed and applied twice
    return outcome;
}

void Stocktake::abandon()
{
    close();
    // The file is removed with nothing applied.
    QFile::remove(countFile());
}

// ---- The count report -----------------------------------------------------------------------

QVector<CountEntry> countDifferences(const QVector<CountEntry> &entries)
{
    QVector<CountEntry> rows;
    for (const CountEntry &e : entries) {
        // Counted entries that differ come first, then all uncounted ones; counted entries that
        // match the book are left out.
        if (e.isCounted() && e.difference() != 0)
            rows.append(e);
    }
    for (const CountEntry &e : entries) {
        if (!e.isCounted())
            rows.append(e);
    }
    return rows;
}

const QStringList &countReportColumns()
{
    static const QStringList columns{QStringLiteral("Category"), QStringLiteral("Particulars"), QStringLiteral("Book"),
                                     QStringLiteral("Counted"),  QStringLiteral("Difference"),  QStringLiteral("Price"),
                                     QStringLiteral("Value")};
    return columns;
}

QStringList countReportRow(const CountEntry &e)
{
    // An uncounted entry has no Difference or Value; its Counted column says "Not counted".
    if (!e.isCounted())
        return {e.categoryPath(),     e.particulars, decimalText(e.book), QStringLiteral("Not counted"), QString(),
                decimalText(e.price), QString()};
    const double diff = e.difference();
    return {e.categoryPath(),
            e.particulars,
            decimalText(e.book),
            decimalText(e.counted),
            (diff > 0 ? QStringLiteral("+") : QString()) + decimalText(diff),
            decimalText(e.price),
            QString::number(diff * e.price, 'f', 2)};
}

Document countReportDocument(const QString &heading, const QVector<CountEntry> &entries)
{
    Document document = documentWithColumns(heading, countReportColumns(), int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const QStringList values = countReportRow(entries.at(r));
        for (int c = 0; c < values.size(); ++c) {
            // Entry r goes to table row r + 2 and value c to column c + 1, after what
            // documentWithColumns laid out.
            DocCell &cell = document.table.cell(r + 2, c + 1);
            cell.text = values.at(c);
            // Difference and Value (columns 4 and 6 of the row) are red for a counted entry that
            // came out short.
            cell.red = (c == 4 || c == 6) && entries.at(r).isCounted() && entries.at(r).difference() < 0;
        }
    }
    return document;
}

void saveCountReportCsv(const QVector<CountEntry> &entries, const QString &path)
{
    // QSaveFile writes aside and only replaces the file at commit, so a failed save leaves any
    // earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    CsvWriter csv(file);
    csv.writeRecord(countReportColumns());
    for (const CountEntry &e : entries)
        csv.writeRecord(countReportRow(e));
    // Only a failed commit throws here; the file at path is then left as it was.
    if (!file.commit())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

} // namespace kvl
