/*
 * Keeps a SQLite index of every entry code in the data folder, along with each category file's
 * size, time and change count as last read. refresh compares those stamps with the files on disk.
 * It drops files that are gone and rereads changed files in one transaction. find first trusts the
 * index for a file it has confirmed unchanged, and only otherwise refreshes. give, takenFor and
 * giveInStoreCodes build on find and refresh so that a new code is never one already held
 * elsewhere. open builds the index lazily and rebuilds it when it is damaged.
 */
#include "CodeStore.h"

#include "common/KvlError.h"
#include "search/CategoryWalk.h"
#include "store/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace kvl {

namespace {

const QString IndexFileName = QStringLiteral("Codes.idx");


// A file as the index read it. The engine counts every change it commits in the file's header;
// that count tells two versions apart that the clock cannot (two changes within one millisecond).
struct Stamp
{
    // Each field stays at -1 when unknown, so a stamp never read cannot equal a real one.
    qint64 size = -1;
    qint64 modified = -1;
    qint64 changes = -1;
    bool operator==(const Stamp &) const = default;
};

// Reads the four bytes at offsets 24–27 of the file header as a big-endian count; bytes 00 00 01
// 02 give 258. A file that cannot be opened, or is shorter than 28 bytes, gives -1.
qint64 changeCounter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(28);
    if (header.size() < 28)
        return -1;
    qint64 count = 0;
    for (int i = 24; i < 28; ++i)
        count = (count << 8) | static_cast<unsigned char>(header[i]);
    return count;
}

Stamp stampOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch(), changeCounter(path)};
}

// Whether a file may differ from what the index read: its size or time changed, or its time is
// so recent that a later change may have kept it, and the change count differs.
bool mayHaveChanged(const QString &path, const Stamp &known, Stamp *now)
{
    // now starts with the known change count, and the header is read only when a decision needs
    // it. A changed size or time is enough by itself.
    const QFileInfo info(path);
    now->size = info.size();
    now->modified = info.lastModified().toMSecsSinceEpoch();
    now->changes = known.changes;
    if (now->size != known.size || now->modified != known.modified) {
        now->changes = changeCounter(path);
        return true;
    }
    // A file last modified more than two seconds ago, with the same size and time, is taken as
    // unchanged without opening it.
    if (QDateTime::currentMSecsSinceEpoch() - now->modified > 2000)
        return false;
    now->changes = changeCounter(path);
    return now->changes != known.changes;
}

} // namespace

QString CodeHolder::categoryPath() const
{
    const QFileInfo info(file);
    return QFileInfo(info.path()).fileName() + QStringLiteral(" \\ ") + info.completeBaseName() +
           QStringLiteral(" \\ ") + table;
}

// ---- The index of the data folder ----------------------------------------------------------

CodeIndex::CodeIndex(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

CodeIndex::~CodeIndex() = default;

QString CodeIndex::indexFile() const
{
    return m_dataFolder + QLatin1Char('/') + IndexFileName;
}

void CodeIndex::open()
{
    // The index opens once and stays open for the object's lifetime.
    if (m_db)
        return;
    const QString path = indexFile();
    const auto make = [&] {
        // Create mode makes a new empty file. Codes are the primary key, so one code can appear
        // only once in the index.
        m_db = std::make_unique<Database>(path, Database::OpenMode::Create);
        m_db->exec(QStringLiteral("CREATE TABLE codes (code TEXT NOT NULL PRIMARY KEY, file TEXT NOT NULL, "
                                  "tbl TEXT NOT NULL, entry INTEGER NOT NULL, pack INTEGER NOT NULL)"));
        m_db->exec(QStringLiteral("CREATE INDEX codes_file ON codes (file)"));
        m_db->exec(QStringLiteral("CREATE TABLE files (file TEXT NOT NULL PRIMARY KEY, size INTEGER NOT NULL, "
                                  "modified INTEGER NOT NULL, changes INTEGER NOT NULL)"));
    };
    if (!QFileInfo::exists(path)) {
        make();
        return;
    }
    try {
        m_db = std::make_unique<Database>(path);
        // An index that is damaged or not ours is built anew: the files hold every code.
        if (m_db->scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok") ||
            !m_db->hasColumn(QStringLiteral("codes"), QStringLiteral("pack")) ||
            !m_db->hasColumn(QStringLiteral("files"), QStringLiteral("changes")))
            throw KvlError(KvlError::Unexpected, QStringLiteral("The code index is damaged."));
    } catch (const KvlError &) {
        m_db.reset();
        // The old file is removed before make() is called, so Create starts from nothing. An error
        // raised by make() itself is not caught here.
        QFile::remove(path);
        make();
    }
}

void CodeIndex::readFile(const QString &relative, qint64 size, qint64 modified, qint64 changes)
{
    // Old rows for this file go first, so a reread replaces them instead of adding to them.
    m_db->exec(QStringLiteral("DELETE FROM codes WHERE file = ?"), {relative});
    m_db->exec(QStringLiteral("DELETE FROM files WHERE file = ?"), {relative});
    try {
        Database file(m_dataFolder + QLatin1Char('/') + relative);
        if (file.hasTable(entryCodes::tableName())) {
            const auto rows = file.rows(QStringLiteral("SELECT code, tbl, entry, pack FROM kvl_codes ORDER BY rowid"));
            for (const auto &row : rows) {
                const QString code = row.value(0).toString();
                const QVariant holder = m_db->scalar(QStringLiteral("SELECT file FROM codes WHERE code = ?"), {code});
                // A code already indexed for another file keeps its first holder. The clash is
                // listed in problems() and this row is skipped.
                if (!holder.isNull()) {
                    m_problems << QStringLiteral("The code %1 is held in %2 and in %3; %2 keeps it.")
                                      .arg(code, holder.toString(), relative);
                    continue;
                }
                // A pack below 1, or one that does not read as a number, is stored as 1.
                m_db->exec(QStringLiteral("INSERT INTO codes (code, file, tbl, entry, pack) VALUES (?, ?, ?, ?, ?)"),
                           {code, relative, row.value(1), row.value(2), std::max(1, row.value(3).toInt())});
            }
        }
        // The file's stamp is written only after its codes are read, so a failure leaves no files
        // row for it.
        m_db->exec(QStringLiteral("INSERT INTO files (file, size, modified, changes) VALUES (?, ?, ?, ?)"),
                   {relative, size, modified, changes});
    } catch (const KvlError &e) {
        // Not recorded as read: it is tried again by the next refresh.
        m_problems << QStringLiteral("The codes of %1 could not be read: %2").arg(relative, e.description());
    }
}

void CodeIndex::refresh()
{
    m_problems.clear();
    open();
    const QDir data(m_dataFolder);
    QHash<QString, Stamp> known;
    // known is loaded with every file the index has read, keyed by path relative to the data
    // folder.
    m_db->walk(QStringLiteral("SELECT file, size, modified, changes FROM files"), {}, [&](const RowView &row) {
        known.insert(QString::fromUtf8(row.text(0)), Stamp{row.integer(1), row.integer(2), row.integer(3)});
        return true;
    });
    // What changed is found first: a refresh that finds nothing writes nothing.
    QList<std::pair<QString, Stamp>> changed;
    for (const QString &path : allDatabaseFiles(m_dataFolder)) {
        const QString relative = data.relativeFilePath(path);
        const auto it = known.constFind(relative);
        Stamp now;
        // A file not yet in the index gets a full stamp. A known file gets its stamp filled in by
        // mayHaveChanged.
        if (it == known.cend())
            now = stampOf(path);
        if (it == known.cend() || mayHaveChanged(path, *it, &now))
            changed.append({relative, now});
        // Erasing each file found on disk leaves known holding only the files that have
        // disappeared.
        if (it != known.cend())
            known.erase(it);
    }
    if (changed.isEmpty() && known.isEmpty())
        return;
    // Every removal and reread below commits together or not at all.
    Transaction transaction(*m_db);
    // Files that are gone go first with their codes, so a file renamed keeps its codes.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        m_db->exec(QStringLiteral("DELETE FROM codes WHERE file = ?"), {it.key()});
        m_db->exec(QStringLiteral("DELETE FROM files WHERE file = ?"), {it.key()});
    }
    // Codes of all changed files are cleared before any file is reread. A code moved from one
    // changed file to another is then not reported as a duplicate of its own old row.
    for (const auto &[relative, now] : std::as_const(changed))
        m_db->exec(QStringLiteral("DELETE FROM codes WHERE file = ?"), {relative});
    for (const auto &[relative, now] : std::as_const(changed))
        readFile(relative, now.size, now.modified, now.changes);
    transaction.commit();
}

void CodeIndex::written(const QString &filePath)
{
    // Nothing to update before the index has been opened. An unknown path updates no row.
    if (!m_db)
        return;
    const QString relative = QDir(m_dataFolder).relativeFilePath(filePath);
    // Only the stamp is refreshed, so the next refresh treats this write as already read.
    const Stamp now = stampOf(filePath);
    m_db->exec(QStringLiteral("UPDATE files SET size = ?, modified = ?, changes = ? WHERE file = ?"),
               {now.size, now.modified, now.changes, relative});
}

std::optional<CodeHolder> CodeIndex::find(const QString &code)
{
    // A code the index has in a file that has not changed since it was read is held there still:
    // one file is looked at rather than every file of the data folder (a scanner sends the next
    // code at once). Anything else is looked up after a refresh.
    if (std::optional<CodeHolder> holder = lookUpUnchanged(code))
        return holder;
    refresh();
    return lookUp(code);
}

std::optional<CodeHolder> CodeIndex::lookUpUnchanged(const QString &code)
{
    open();
    std::optional<CodeHolder> found;
    Stamp known;
    // The walk stops at the first row, since a code has at most one row as the primary key.
    m_db->walk(QStringLiteral("SELECT c.file, c.tbl, c.entry, c.pack, f.size, f.modified, f.changes FROM codes c "
                              "JOIN files f ON f.file = c.file WHERE c.code = ?"),
               {code}, [&](const RowView &row) {
                   found = CodeHolder{QString::fromUtf8(row.text(0)), QString::fromUtf8(row.text(1)), row.integer(2),
                                      int(std::max<qint64>(1, row.integer(3)))};
                   known = Stamp{row.integer(4), row.integer(5), row.integer(6)};
                   return false;
               });
    Stamp now;
    // A holder whose file may have changed is discarded, so find falls back to a full refresh.
    if (found && mayHaveChanged(m_dataFolder + QLatin1Char('/') + found->file, known, &now))
        found.reset();
    return found;
}

std::optional<CodeHolder> CodeIndex::lookUp(const QString &code)
{
    open();
    const auto rows = m_db->rows(QStringLiteral("SELECT file, tbl, entry, pack FROM codes WHERE code = ?"), {code});
    // Looks at the index as it stands, with no refresh; holderText relies on this.
    if (rows.isEmpty())
        return std::nullopt;
    const auto &row = rows.first();
    return CodeHolder{row.value(0).toString(), row.value(1).toString(), row.value(2).toLongLong(),
                      std::max(1, row.value(3).toInt())};
}

} // namespace kvl

namespace kvl {

QString CodeIndex::give(Database &db, const QString &filePath, const QString &table, qint64 rowid, const QString &typed,
                        int pack)
{
    // The checked form of the code is what gets stored and compared, not the text as typed.
    const CodeCheck check = checkCode(typed);
    if (!check.ok())
        return check.problem;
    const QString &code = check.code->text;
    if (const QString taken = takenFor(filePath, table, rowid, code); !taken.isEmpty())
        return taken;
    // Reached only when no entry of the data folder holds the code, including this entry itself.
    entryCodes::add(db, table, rowid, code, pack);
    return {};
}

QString CodeIndex::takenFor(const QString &filePath, const QString &table, qint64 rowid, const QString &code)
{
    const std::optional<CodeHolder> holder = find(code);
    if (!holder)
        return {};
    const QString relative = QDir(m_dataFolder).relativeFilePath(filePath);
    // The holder is this same entry when the relative file path, the table and the rowid all
    // match; that case gets its own message.
    if (holder->file == relative && holder->table == table && holder->rowid == rowid)
        return QStringLiteral("This entry holds the code %1 already.").arg(code);
    return heldBy(code, *holder);
}

QString CodeIndex::heldBy(const QString &code, const CodeHolder &holder) const
{
    return QStringLiteral("The code %1 is held by \"%2\" in %3.").arg(code, particularsOf(holder), holder.categoryPath());
}

QString CodeIndex::holderText(const QString &code)
{
    const std::optional<CodeHolder> holder = lookUp(code);
    return holder ? heldBy(code, *holder) : QString();
}

int CodeIndex::giveInStoreCodes(Database &db, const QString &table, const QList<qint64> &rowids)
{
    // Refreshing first lets the highest code reflect every file as it is now.
    refresh();
    const QString highest =
        m_db->scalar(QStringLiteral("SELECT max(code) FROM codes WHERE length(code) = 13 AND code GLOB '2[0-9]*'"))
            .toString();
    // The eleven digits after the leading '2' are the serial. For "2000000000057", mid(1,11) is
    // "00000000005", so next is 6. With no in-store code yet, numbering starts at 0.
    qint64 next = highest.isEmpty() ? 0 : highest.mid(1, 11).toLongLong() + 1;
    int given = 0;
    Transaction transaction(db);
    for (const qint64 rowid : rowids) {
        // Entries that already hold any code are skipped and do not use up a serial.
        if (!entryCodes::of(db, table, rowid).isEmpty())
            continue;
        // 99,999,999,999 is the largest eleven-digit serial. Reaching it throws before commit.
        if (next > 99'999'999'999LL)
            throw KvlError(KvlError::Overflow, QStringLiteral("The in-store codes are all taken."));
        // The new codes go only into the category file. The index learns them when a later refresh
        // rereads that file.
        entryCodes::add(db, table, rowid, inStoreEan13(next++), 1);
        ++given;
    }
    transaction.commit();
    return given;
}

QString CodeIndex::particularsOf(const CodeHolder &holder) const
{
    try {
        Database file(m_dataFolder + QLatin1Char('/') + holder.file);
        // A table without a Particulars column gives an empty text instead of an error, as does
        // any failure to open or read the file.
        if (!file.hasColumn(holder.table, QStringLiteral("Particulars")))
            return {};
        return file
            .scalar(QStringLiteral("SELECT Particulars FROM %1 WHERE rowid = ?").arg(quoteName(holder.table)),
                    {holder.rowid})
            .toString();
    } catch (const KvlError &) {
        return {};
    }
}

} // namespace kvl
