/*
 * Books stock movements into a separate SQLite journal file. Session attaches the journal to a
 * category file's connection, checks its version, and opens one transaction over both. Booker then
 * writes rows into the attached schema, caching category ids by path and reusing one prepared
 * insert. followRename, retire and undoneAt each open the journal as the main database of a
 * connection of their own. CategoryClosing reads the category files' entries first, then books
 * Closing movements and the retirement in a transaction of the journal alone, kept until commit.
 */
#include "Journal.h"

#include "common/KvlError.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace kvl {

namespace {

// One row of the kind table: the enum value, the text the kind column stores, and the report total
// it counts in.
struct KindName
{
    MovementKind kind;
    const char *text;
    MovementDirection direction;
};

// movementKindText and movementKindOf both read this table, so a stored text must stay as it is
// for old rows to be read back.
constexpr std::array<KindName, 10> kindNames{{
    {MovementKind::Opening, "Opening", MovementDirection::In},
    {MovementKind::Closing, "Closing", MovementDirection::Out},
    {MovementKind::StockIn, "Stock in", MovementDirection::In},
    {MovementKind::StockOut, "Stock out", MovementDirection::Out},
    {MovementKind::Edit, "Edit", MovementDirection::Adjusted},
    {MovementKind::Receive, "Receive", MovementDirection::In},
    {MovementKind::Sell, "Sell", MovementDirection::Out},
    {MovementKind::Stocktake, "Stocktake", MovementDirection::Adjusted},
    {MovementKind::Import, "Import", MovementDirection::In},
    {MovementKind::Undo, "Undo", MovementDirection::Adjusted},
}};

const KindName &nameOf(MovementKind kind)
{
    for (const auto &k : kindNames) {
        if (k.kind == kind)
            return k;
    }
    // A value not in the table falls back to the first row, Opening.
    return kindNames.front();
}

// The schema a Session attaches the journal under. setEntry writes to "jnl.movements" by name, so
// the two must agree.
const QString schema = QStringLiteral("jnl");
// Written as the version row on creation. requireJournal accepts any version from 1 up.
constexpr int Version = 1;

// Two decimals are all a value needs; rounding keeps sums free of binary crumbs.
double money(double value)
{
    // Example: 3 × 0.1 is 0.30000000000000004 as a double. ×100 rounds to 30, so the value stored
    // is 0.3. std::round takes halves away from zero.
    return std::round(value * 100.0) / 100.0;
}

void createTables(Database &db, const QString &in)
{
    // Each table is prefixed with the schema. The indexes are named with it, while their ON clause
    // names the bare table, which SQLite looks up in the index's own schema.
    const QString s = quoteName(in) + QLatin1Char('.');
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1journal_info (name TEXT PRIMARY KEY, value TEXT)").arg(s));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1categories (id INTEGER PRIMARY KEY, path TEXT NOT NULL, "
                           "retired INTEGER NOT NULL DEFAULT 0)")
                .arg(s));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1movements (id INTEGER PRIMARY KEY, local_time TEXT NOT NULL, "
                           "utc_time TEXT NOT NULL, kind TEXT NOT NULL, category INTEGER NOT NULL, path TEXT NOT NULL, "
                           "entry INTEGER, particulars TEXT, brand TEXT, bin TEXT, qty_before REAL NOT NULL, "
                           "qty_change REAL NOT NULL, qty_after REAL NOT NULL, price REAL NOT NULL, "
                           "value REAL NOT NULL, note TEXT, undoes INTEGER)")
                .arg(s));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1movements_entry ON movements (category, entry, id)").arg(s));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1movements_time ON movements (local_time)").arg(s));
    // OR IGNORE keeps the first version and start time when the rows already exist.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO %1journal_info (name, value) VALUES ('version', ?), "
                           "('started', ?)")
                .arg(s),
            {QString::number(Version),
             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))});
}

// The columns of a movement in the order of the statements that write them.
const char *const movementColumns = "local_time, utc_time, kind, category, path, entry, particulars, brand, bin, "
                                    "qty_before, qty_change, qty_after, price, value, note, undoes";

// Reads the journal under the schema: a damaged or foreign file fails here. Throws KvlError.
void requireJournal(Database &db, const QString &in)
{
    // A missing row, or a value that toInt reads as 0, counts as no journal.
    const QVariant version = db.scalar(
        QStringLiteral("SELECT value FROM %1.journal_info WHERE name = 'version'").arg(quoteName(in)));
    if (version.isNull() || version.toInt() < 1)
        throw KvlError(KvlError::Unexpected, QStringLiteral("it holds no journal"));
}

// Every category at or below a path, compared as the program compares names; binds the path three times.
const char *const atOrBelow = "(path = ? COLLATE FOLDED OR substr(path, 1, length(?) + 1) = ? || '\\' COLLATE FOLDED)";

} // namespace

namespace journal {

// Writes movements and category changes into the journal's tables under a schema of a connection:
// the category ids looked up once, the movements through one prepared statement.
class Booker
{
public:
    // m_in is the quoted schema and its dot, put before every table name.
    Booker(Database &db, const QString &schema) : m_db(db), m_in(quoteName(schema) + QLatin1Char('.')) {}

    // Looks up the live category of a path with the FOLDED comparison, taking the oldest id if
    // several match, and creates one when none matches. The cache is keyed by the exact text, so
    // two spellings that fold alike each cost one query but share an id.
    qint64 category(const QString &path)
    {
        if (const auto known = m_categories.constFind(path); known != m_categories.cend())
            return *known;
        const QVariant found = m_db.scalar(
            QStringLiteral("SELECT id FROM %1categories WHERE retired = 0 AND path = ? COLLATE FOLDED ORDER BY id")
                .arg(m_in),
            {path});
        qint64 id = found.toLongLong();
        if (found.isNull()) {
            m_db.exec(QStringLiteral("INSERT INTO %1categories (path) VALUES (?)").arg(m_in), {path});
            id = m_db.lastInsertRowid();
        }
        // Kept only while this Booker leaves the categories table alone; followRename and retire
        // clear it.
        m_categories.insert(path, id);
        return id;
    }

    qint64 append(const QString &path, const Movement &m)
    {
        // Prepared on first use and reused for every later movement of this Booker.
        if (!m_insert) {
            m_insert = std::make_unique<PreparedStatement>(
                m_db, QStringLiteral("INSERT INTO %1movements (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(m_in, QLatin1String(movementColumns)));
        }
        if (m_localTime.isEmpty())
            startClock();
        // Numbers go in as texts that the columns' REAL and INTEGER affinity stores as numbers.
        const auto number = [](double v) { return QString::number(v, 'g', 17); };
        const qint64 category = this->category(path);
        PreparedStatement &insert = *m_insert;
        int n = 0;
        // Sixteen values are bound in movementColumns order; n counts the placeholders.
        insert.bind(n++, m.when.isValid() ? localText(m.when) : m_localTime);
        insert.bind(n++, m.when.isValid() ? utcText(m.when) : m_utcTime);
        insert.bind(n++, movementKindText(m.kind));
        insert.bind(n++, QString::number(category));
        insert.bind(n++, path);
        // A negative entry is bound as an empty string, for Session::setEntry to fill in once the
        // entry has its rowid.
        insert.bind(n++, m.entry >= 0 ? QString::number(m.entry) : QString());
        insert.bind(n++, m.particulars);
        insert.bind(n++, m.brand);
        insert.bind(n++, m.bin);
        insert.bind(n++, number(m.before));
        insert.bind(n++, number(m.change));
        // qty_after and value are worked out here. Example: before 5, change -2, price 1.25 gives
        // qty_after 3 and value -2.5.
        insert.bind(n++, number(m.before + m.change));
        insert.bind(n++, number(m.price));
        insert.bind(n++, number(money(m.change * m.price)));
        insert.bind(n++, m.note);
        insert.bind(n++, m.undoes > 0 ? QString::number(m.undoes) : QString());
        insert.run();
        // The movement's id, since id is the INTEGER PRIMARY KEY and so the rowid.
        return m_db.lastInsertRowid();
    }

    // Books every entry of a table of the connection's main database whose rowid is above
    // afterRowid as coming in whole (before 0, its Quantity the change), in one statement.
    void appendIncoming(const QString &path, const QString &table, MovementKind kind, qint64 afterRowid,
                        const QString &note)
    {
        if (m_localTime.isEmpty())
            startClock();
        // Numeric columns are cast to REAL and a null becomes 0, so the NOT NULL quantity and
        // price columns always get a number.
        const auto column = [&](const char *name, bool number) {
            const QString field = m_db.columnOrNull(table, QLatin1String(name));
            return number ? QStringLiteral("ifnull(CAST(%1 AS REAL), 0)").arg(field) : field;
        };
        const QString quantity = column("Quantity", true), price = column("Price", true);
        // The SELECT follows movementColumns. The shared time, kind, category and path are bound.
        // entry is the source rowid, qty_before is 0, and both qty_change and qty_after are the
        // Quantity. value is rounded to cents as money() does. The bound values are the five
        // leading ones, then the note, then afterRowid. category() runs before the exec and may
        // insert a category row.
        m_db.exec(QStringLiteral("INSERT INTO %1movements (%2) SELECT ?, ?, ?, ?, ?, rowid, %3, %4, %5, 0, %6, %6, %7, "
                                 "round(%6 * %7, 2), ?, NULL FROM main.%8 WHERE rowid > ? ORDER BY rowid")
                      .arg(m_in, QLatin1String(movementColumns), column("Particulars", false), column("Brand", false),
                           column("Bin", false), quantity, price, quoteName(table)),
                  {m_localTime, m_utcTime, movementKindText(kind), category(path), path, note, afterRowid});
    }

    void followRename(const QString &oldPath, const QString &newPath)
    {
        // Example: oldPath "Main\Sub" and newPath "Shop\Sub" turn "Main\Sub\T" into "Shop\Sub" +
        // substr(path, 9) = "Shop\Sub\T". The binds are newPath and oldPath for the length, then
        // three more for atOrBelow. Retired rows keep their old path.
        m_db.exec(QStringLiteral("UPDATE %1categories SET path = ? || substr(path, length(?) + 1) WHERE retired = 0 "
                                 "AND ")
                          .arg(m_in) +
                      QLatin1String(atOrBelow),
                  {newPath, oldPath, oldPath, oldPath, oldPath});
        // Ids by path may have changed, so the cache is emptied.
        m_categories.clear();
    }

    void retire(const QString &path)
    {
        // Retired rows stay for the old movements. category() never picks them, so a later
        // category of that name gets a new id.
        m_db.exec(QStringLiteral("UPDATE %1categories SET retired = 1 WHERE retired = 0 AND ").arg(m_in) +
                      QLatin1String(atOrBelow),
                  {path, path, path});
        m_categories.clear();
    }

private:
    // The moment of the movements without a time of their own.
    void startClock()
    {
        // Local and UTC texts come from one instant, so the two columns agree.
        const QDateTime now = QDateTime::currentDateTime();
        m_localTime = localText(now);
        m_utcTime = utcText(now);
    }
    static QString localText(const QDateTime &when)
    {
        return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    static QString utcText(const QDateTime &when)
    {
        return when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    }

    Database &m_db;
    QString m_in; // the schema and its dot
    QHash<QString, qint64> m_categories;
    QString m_localTime, m_utcTime; // the moment of the first movement
    std::unique_ptr<PreparedStatement> m_insert;
};

} // namespace journal

QString movementKindText(MovementKind kind)
{
    return QString::fromLatin1(nameOf(kind).text);
}

std::optional<MovementKind> movementKindOf(const QString &text)
{
    for (const auto &k : kindNames) {
        // The match is exact and case-sensitive against the stored texts.
        if (text == QLatin1String(k.text))
            return k.kind;
    }
    return std::nullopt;
}

MovementDirection directionOf(MovementKind kind)
{
    return nameOf(kind).direction;
}

namespace journal {

QString fileName()
{
    return QStringLiteral("Journal.mdb");
}

QString fileIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(fileName());
}

QString dataFolderOf(const QString &categoryFile)
{
    // Goes up two levels. Example: "/data/Main/Sub.mdb" gives "/data".
    return QFileInfo(QFileInfo(categoryFile).absolutePath()).absolutePath();
}

QString categoryPath(const QString &categoryFile, const QString &table)
{
    const QFileInfo file(categoryFile);
    // Example: "/data/Main/Sub.mdb" with table "T" gives "Main\Sub\T". completeBaseName drops only
    // the last suffix.
    return file.absoluteDir().dirName() + QLatin1Char('\\') + file.completeBaseName() + QLatin1Char('\\') + table;
}

QStringList pathParts(const QString &path)
{
    // split keeps empty parts, so an empty path, a doubled, leading or trailing backslash, or
    // "Main\..\X" is refused below.
    const QStringList parts = path.split(QLatin1Char('\\'));
    if (parts.size() > 3)
        return {};
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('/')))
            return {};
    }
    return parts;
}

QString schemaName()
{
    return schema;
}

void ensure(const QString &journalFile)
{
    // Only the file's existence is checked here; a damaged journal is found by requireJournal.
    if (QFileInfo::exists(journalFile))
        return;
    Database db(journalFile, Database::OpenMode::Create);
    // The tables and the info rows are committed together.
    Transaction transaction(db);
    createTables(db, QStringLiteral("main"));
    transaction.commit();
}

QString refusalText(const QString &journalFile, const QString &reason)
{
    return QStringLiteral("The stock journal %1 cannot be written (%2), so the change was not made. If the file is "
                          "damaged, restore it from a backup or move it aside to begin a new journal.")
        .arg(QDir::toNativeSeparators(journalFile), reason);
}

Session::Session(Database &db, const QString &categoryFile)
    : m_db(db), m_categoryFile(categoryFile), m_file(fileIn(dataFolderOf(categoryFile)))
{
    // The order matters: the file must exist before it is attached, is checked before any change,
    // and the transaction starts only after the attach.
    try {
        ensure(m_file);
        m_attached.emplace(db, m_file, schema);
        requireJournal(db, schema); // before any change: a damaged or foreign file is found here
        m_transaction.emplace(db); // both files locked for writing, or neither
    } catch (const KvlError &e) {
        // The transaction is dropped before the journal is detached, then refuse throws the error
        // again with refusalText.
        m_transaction.reset();
        m_attached.reset();
        refuse(e);
    }
}

void Session::commit()
{
    m_booker.reset(); // its statement is finalized: the connection may close once the work is done
    try {
        // The constructor either engaged m_transaction or threw, so it is set here.
        m_transaction->commit();
    } catch (const KvlError &e) {
        refuse(e);
    }
}

Session::~Session() = default;

void Session::refuse(const KvlError &error) const
{
    // Keeps the error's number but gives refusalText as its text. The function never returns, so
    // the catch blocks of its callers need no return.
    throw KvlError(error.number(), refusalText(m_file, error.description()));
}

Booker &Session::booker()
{
    // Made on first use, so a session that books nothing prepares no statement.
    if (!m_booker)
        m_booker = std::make_unique<Booker>(m_db, schema);
    return *m_booker;
}

const QString &Session::pathOf(const QString &table)
{
    // Each table's path is worked out once per session.
    auto path = m_paths.constFind(table);
    if (path == m_paths.cend())
        path = m_paths.insert(table, categoryPath(m_categoryFile, table));
    return *path;
}

qint64 Session::append(const QString &table, const Movement &m)
{
    try {
        return booker().append(pathOf(table), m);
    } catch (const KvlError &e) {
        refuse(e);
    }
}

void Session::appendIncoming(const QString &table, MovementKind kind, qint64 afterRowid, const QString &note)
{
    try {
        booker().appendIncoming(pathOf(table), table, kind, afterRowid, note);
    } catch (const KvlError &e) {
        refuse(e);
    }
}

void Session::setEntry(qint64 movementId, qint64 rowid)
{
    try {
        // Runs inside the session's transaction, so the link is kept only if the work is
        // committed.
        m_db.exec(QStringLiteral("UPDATE jnl.movements SET entry = ? WHERE id = ?"), {rowid, movementId});
    } catch (const KvlError &e) {
        refuse(e);
    }
}

void followRename(const QString &dataFolder, const QString &oldPath, const QString &newPath)
{
    const QString file = fileIn(dataFolder);
    if (!QFileInfo::exists(file))
        return;
    Database db(file);
    // A Booker of its own, under "main", because here the journal is the connection's main
    // database.
    Booker(db, QStringLiteral("main")).followRename(oldPath, newPath);
}

std::optional<QString> undoneAt(const QString &dataFolder, qint64 movementId)
{
    const QString file = fileIn(dataFolder);
    // An id of 0 or below is never stored in undoes, so it is answered without opening the file.
    if (movementId <= 0 || !QFileInfo::exists(file))
        return std::nullopt;
    Database db(file);
    // The earliest Undo by booking order answers.
    const QVariant when =
        db.scalar(QStringLiteral("SELECT local_time FROM movements WHERE undoes = ? ORDER BY id LIMIT 1"), {movementId});
    if (when.isNull())
        return std::nullopt;
    return when.toString();
}

void retire(const QString &dataFolder, const QString &path)
{
    const QString file = fileIn(dataFolder);
    if (!QFileInfo::exists(file))
        return;
    Database db(file);
    Booker(db, QStringLiteral("main")).retire(path);
}

CategoryClosing::CategoryClosing(const QString &dataFolder, const QString &path, const QStringList &categoryFiles,
                                 const QString &table)
    : m_file(fileIn(dataFolder))
{
    if (!QFileInfo::exists(m_file))
        return; // no journal: no history to close
    // The entries first, each file read and let go before the journal is locked.
    struct Closing
    {
        QString path;
        Movement movement;
    };
    QList<Closing> closings;
    // Each file's Database is closed at the end of its pass, before the journal is opened.
    for (const QString &categoryFile : categoryFiles) {
        try {
            Database db(categoryFile);
            const QStringList tables = table.isEmpty() ? db.tables() : QStringList{db.tableName(table)};
            for (const QString &t : tables) {
                // An empty table name is skipped.
                if (t.isEmpty())
                    continue;
                const auto column = [&](const char *name, bool number) {
                    const QString field = db.columnOrNull(t, QLatin1String(name));
                    return number ? QStringLiteral("CAST(%1 AS REAL)").arg(field) : field;
                };
                const QString where = categoryPath(categoryFile, t);
                db.walk(QStringLiteral("SELECT rowid, %1, %2, %3, %4, %5 FROM %6 ORDER BY rowid")
                            .arg(column("Particulars", false), column("Brand", false), column("Bin", false),
                                 column("Quantity", true), column("Price", true), quoteName(t)),
                        {}, [&](const RowView &row) {
                            Movement m;
                            m.kind = MovementKind::Closing;
                            m.entry = row.integer(0);
                            m.particulars = QString::fromUtf8(row.text(1));
                            m.brand = QString::fromUtf8(row.text(2));
                            m.bin = QString::fromUtf8(row.text(3));
                            m.before = QString::fromUtf8(row.text(4)).toDouble();
                            // The whole quantity is booked out: before 7 gives change -7 and
                            // qty_after 0.
                            m.change = -m.before;
                            m.price = QString::fromUtf8(row.text(5)).toDouble();
                            closings.append({where, m});
                            return true;
                        });
            }
        } catch (const KvlError &) {
            // A file that cannot be read has no entries to book out; its category is retired all the same.
        }
    }
    try {
        m_db = std::make_unique<Database>(m_file);
        // The journal is opened, checked and locked only after every file is read, all in one
        // transaction of the journal.
        requireJournal(*m_db, QStringLiteral("main"));
        m_transaction.emplace(*m_db);
        Booker booker(*m_db, QStringLiteral("main"));
        for (const Closing &c : std::as_const(closings))
            booker.append(c.path, c.movement);
        // The retirement comes after the closings: category() finds only live categories, so
        // closings booked after it would create new category rows.
        booker.retire(path);
    } catch (const KvlError &e) {
        // The transaction goes before the database it belongs to.
        m_transaction.reset();
        m_db.reset();
        throw KvlError(e.number(), refusalText(m_file, e.description()));
    }
}

CategoryClosing::~CategoryClosing() = default;

void CategoryClosing::commit()
{
    // A missing journal left no transaction, so there is nothing to commit.
    if (!m_transaction)
        return;
    try {
        m_transaction->commit();
    } catch (const KvlError &e) {
        throw KvlError(e.number(), refusalText(m_file, e.description()));
    }
}

} // namespace journal

} // namespace kvl
