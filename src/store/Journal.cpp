#include "Journal.h"

#include "common/KvlError.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace kvl {

namespace {

struct KindName
{
    MovementKind kind;
    const char *text;
    MovementDirection direction;
};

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
    return kindNames.front();
}

const QString schema = QStringLiteral("jnl");
constexpr int Version = 1;

// Two decimals are all a value needs; rounding keeps sums free of binary crumbs.
double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

void createTables(Database &db, const QString &in)
{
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
    db.exec(QStringLiteral("INSERT OR IGNORE INTO %1journal_info (name, value) VALUES ('version', ?), "
                           "('started', ?)")
                .arg(s),
            {QString::number(Version),
             QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"))});
}

// Every category at or below a path, compared as the program compares names; binds the path three times.
const char *const atOrBelow = "(path = ? COLLATE FOLDED OR substr(path, 1, length(?) + 1) = ? || '\\' COLLATE FOLDED)";

} // namespace

QString movementKindText(MovementKind kind)
{
    return QString::fromLatin1(nameOf(kind).text);
}

std::optional<MovementKind> movementKindOf(const QString &text)
{
    for (const auto &k : kindNames) {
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
    return QFileInfo(QFileInfo(categoryFile).absolutePath()).absolutePath();
}

QString categoryPath(const QString &categoryFile, const QString &table)
{
    const QFileInfo file(categoryFile);
    return file.absoluteDir().dirName() + QLatin1Char('\\') + file.completeBaseName() + QLatin1Char('\\') + table;
}

QString schemaName()
{
    return schema;
}

void ensure(const QString &journalFile)
{
    if (QFileInfo::exists(journalFile))
        return;
    Database db(journalFile, Database::OpenMode::Create);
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
    try {
        ensure(m_file);
        m_attached.emplace(db, m_file, schema);
        // Read now, before any change: a damaged or foreign file is found here.
        const QVariant version =
            db.scalar(QStringLiteral("SELECT value FROM jnl.journal_info WHERE name = 'version'"));
        if (version.isNull() || version.toInt() < 1)
            throw KvlError(KvlError::Unexpected, QStringLiteral("it holds no journal"));
        m_transaction.emplace(db); // both files locked for writing, or neither
    } catch (const KvlError &e) {
        m_transaction.reset();
        m_attached.reset();
        refuse(e);
    }
}

void Session::commit()
{
    try {
        m_transaction->commit();
    } catch (const KvlError &e) {
        refuse(e);
    }
}

Session::~Session() = default;

void Session::refuse(const KvlError &error) const
{
    throw KvlError(error.number(), refusalText(m_file, error.description()));
}

qint64 Session::categoryId(const QString &table)
{
    const QString path = categoryPath(m_categoryFile, table);
    const QVariant id = m_db.scalar(
        QStringLiteral("SELECT id FROM jnl.categories WHERE retired = 0 AND path = ? COLLATE FOLDED ORDER BY id"),
        {path});
    if (!id.isNull())
        return id.toLongLong();
    m_db.exec(QStringLiteral("INSERT INTO jnl.categories (path) VALUES (?)"), {path});
    return m_db.lastInsertRowid();
}

qint64 Session::append(const QString &table, const Movement &m)
{
    try {
        const QDateTime when = m.when.isValid() ? m.when : QDateTime::currentDateTime();
        const qint64 category = categoryId(table);
        const double after = m.before + m.change;
        m_db.exec(QStringLiteral("INSERT INTO jnl.movements (local_time, utc_time, kind, category, path, entry, "
                                 "particulars, brand, bin, qty_before, qty_change, qty_after, price, value, note, "
                                 "undoes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")), movementKindText(m.kind),
                   category, categoryPath(m_categoryFile, table),
                   m.entry >= 0 ? QVariant(m.entry) : QVariant(), m.particulars,
                   m.brand, m.bin, m.before, m.change, after, m.price, money(m.change * m.price), m.note,
                   m.undoes > 0 ? QVariant(m.undoes) : QVariant()});
        return m_db.lastInsertRowid();
    } catch (const KvlError &e) {
        refuse(e);
    }
}

void Session::setEntry(qint64 movementId, qint64 rowid)
{
    try {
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
    db.exec(QStringLiteral("UPDATE categories SET path = ? || substr(path, length(?) + 1) WHERE retired = 0 AND ") +
                QLatin1String(atOrBelow),
            {newPath, oldPath, oldPath, oldPath, oldPath});
}

void retire(const QString &dataFolder, const QString &path)
{
    const QString file = fileIn(dataFolder);
    if (!QFileInfo::exists(file))
        return;
    Database db(file);
    db.exec(QStringLiteral("UPDATE categories SET retired = 1 WHERE retired = 0 AND ") + QLatin1String(atOrBelow),
            {path, path, path});
}

} // namespace journal

} // namespace kvl
