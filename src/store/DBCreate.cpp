/*
 * A schema editor over one database file, used as a sequence: start creating or editing, queue
 * table and column changes, then update to apply them or discard to drop them. A new table is held
 * in memory as a column list and only written as one CREATE TABLE when a later step or update
 * needs it. Changes to stored tables run at once inside a transaction opened by the first change.
 * Every change goes through step, which refuses to run after an earlier failure and, on a new
 * failure, releases everything and keeps the error, so a broken sequence keeps failing until the
 * next start or discard.
 */
#include "DBCreate.h"

#include "EntryCodes.h"

#include "Database.h"

#include <QDateTime>

#include <algorithm>

namespace kvl {

namespace {

[[noreturn]] void itemNotFound()
{
    throw KvlError(
        KvlError::ItemNotFound,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Names the engine keeps for a table's own row numbers.
bool isReservedColumn(const QString &name)
{
    for (const char *reserved : {"rowid", "oid", "_rowid_"}) {
        if (sameName(name, QLatin1String(reserved)))
            return true;
    }
    return false;
}

void checkName(const QString &name, bool column)
{
    // Table names only need to be non-empty; column names also may not be a reserved row-number
    // name, in any letter case.
    if (name.isEmpty() || (column && isReservedColumn(name)))
        throw KvlError(dberr::InvalidName,
                       QStringLiteral("'%1' is not a valid name. Make sure that it does not include "
                                      "invalid characters or punctuation and that it is not too long.")
                           .arg(name));
}

} // namespace

DBCreate::DBCreate() = default;

DBCreate::~DBCreate()
{
    release();
}

void DBCreate::release()
{
    // The transaction goes before the database because it was built on *m_db and must not outlive
    // it.
    m_transaction.reset(); // rolls back what update did not apply
    m_db.reset();
    m_table.clear();
    m_tableIsNew = false;
    m_newColumns.clear();
}

void DBCreate::start(const QString &path, bool create)
{
    release();
    m_error.reset();
    try {
        // A failed open is not thrown here. It is kept in m_error and thrown by the first step, so
        // the caller's next call reports it.
        m_db = std::make_unique<Database>(path, create ? Database::OpenMode::Create : Database::OpenMode::Existing);
    } catch (const KvlError &e) {
        release();
        m_error = e;
    }
}

template<typename F> void DBCreate::step(F &&f)
{
    if (m_error)
        throw *m_error;
    if (!m_db)
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("No database is open for changes."));
    try {
        f();
    } catch (const KvlError &e) {
        // Any failure ends the sequence: the open state is released, rolling back the transaction,
        // and the error is kept so later steps rethrow it.
        release();
        m_error = e;
        throw;
    }
}

void DBCreate::StartCreating(const QString &path)
{
    start(path, true);
}

void DBCreate::startEditing(const QString &path)
{
    start(path, false);
}

void DBCreate::update()
{
    try {
        step([this] {
            flushNewTable();
            if (m_transaction)
                m_transaction->commit();
        });
    } catch (const KvlError &) {
        // Whether it succeeds or fails, update leaves the editor empty with no stored error, so a
        // new start is needed.
        m_error.reset(); // the sequence ends here
        throw;
    }
    release();
}

void DBCreate::discard()
{
    release();
    m_error.reset();
}

void DBCreate::endCreating()
{
    // With nothing open and no stored error, this does nothing; otherwise it is update, which also
    // rethrows a failure kept from an earlier step.
    if (!m_db && !m_error)
        return;
    update();
}

void DBCreate::ddl(const QString &sql)
{
    // The write lock is taken by the first change, not by startEditing, so a sequence left
    // open (a cancelled dialog) never keeps the record view from saving into the same file.
    if (!m_transaction)
        m_transaction = std::make_unique<Transaction>(*m_db);
    m_db->exec(sql);
}

void DBCreate::requireTable() const
{
    if (m_table.isEmpty())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("No table is chosen for changes."));
}

void DBCreate::flushNewTable()
{
    if (!m_tableIsNew)
        return;
    // A queued table with no columns cannot be written, so flushing it fails and ends the
    // sequence.
    if (m_newColumns.isEmpty())
        throw KvlError(1, QStringLiteral("Table '%1' has no fields.").arg(m_table));
    QStringList columns;
    for (const QString &c : std::as_const(m_newColumns))
        columns << quoteName(c) + QStringLiteral(" TEXT");
    ddl(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(m_table), columns.join(QStringLiteral(", "))));
    m_tableIsNew = false;
    m_newColumns.clear();
}

void DBCreate::createNewTable(const QString &tblName)
{
    step([&] {
        // A table still queued by an earlier createNewTable is written first, so one sequence can
        // create several tables.
        flushNewTable();
        checkName(tblName, false);
        if (m_db->hasTable(tblName))
            throw KvlError(dberr::TableExists, QStringLiteral("Table '%1' already exists.").arg(tblName));
        m_table = tblName;
        m_tableIsNew = true;
        m_newColumns.clear();
    });
}

void DBCreate::appendField(const QString &fieldName)
{
    step([&] {
        requireTable();
        checkName(fieldName, true);
        // A stored table gets the column at once. A queued table only appends it to the list, and
        // a duplicate in any letter case is refused.
        if (!m_tableIsNew) {
            ddl(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(quoteName(m_table), quoteName(fieldName)));
            return;
        }
        for (const QString &c : std::as_const(m_newColumns)) {
            if (sameName(c, fieldName))
                throw KvlError(1, QStringLiteral("duplicate column name: %1").arg(fieldName));
        }
        m_newColumns << fieldName;
    });
}

void DBCreate::getCurrentTable(const QString &tName)
{
    step([&] {
        flushNewTable();
        const QString stored = m_db->tableName(tName);
        if (stored.isEmpty())
            itemNotFound();
        m_table = stored;
    });
}

void DBCreate::deleteTable(const QString &tName)
{
    step([&] {
        // Deleting the table that is only queued just forgets it, since nothing was written.
        if (m_tableIsNew && sameName(m_table, tName)) {
            m_table.clear();
            m_tableIsNew = false;
            m_newColumns.clear();
            return;
        }
        flushNewTable();
        const QString stored = m_db->tableName(tName);
        if (stored.isEmpty())
            itemNotFound();
        ddl(QStringLiteral("DROP TABLE %1").arg(quoteName(stored)));
        entryCodes::removeTable(*m_db, stored); // the entries' codes go with their table
        if (sameName(m_table, stored))
            m_table.clear();
    });
}

void DBCreate::deleteColumn(const QString &CName)
{
    step([&] {
        requireTable();
        if (!m_tableIsNew) {
            ddl(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quoteName(m_table), quoteName(CName)));
            return;
        }
        const auto found = std::find_if(m_newColumns.begin(), m_newColumns.end(),
                                        [&](const QString &c) { return sameName(c, CName); });
        if (found == m_newColumns.end())
            itemNotFound();
        m_newColumns.erase(found);
    });
}

void DBCreate::renameTable(const QString &newName)
{
    step([&] {
        requireTable();
        checkName(newName, false);
        // caseOnly lets "tools" become "Tools": the name is the table's own, so the exists check
        // is skipped.
        const bool caseOnly = sameName(m_table, newName);
        if (!caseOnly && m_db->hasTable(newName))
            throw KvlError(dberr::TableExists, QStringLiteral("Table '%1' already exists.").arg(newName));
        if (!m_tableIsNew) {
            QString from = m_table;
            if (caseOnly) {
                // The engine sees a name that differs only in letter case as taken: go through a free name.
                const QString free = QStringLiteral("kvl_rename_%1").arg(QDateTime::currentMSecsSinceEpoch());
                renameStored(from, free);
                from = free;
            }
            renameStored(from, newName);
        }
        m_table = newName;
    });
}

void DBCreate::renameStored(const QString &from, const QString &to)
{
    ddl(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(from), quoteName(to)));
    entryCodes::renameTable(*m_db, from, to); // the entries' codes follow their table
}

void DBCreate::renameColumn(const QString &OldcolName, const QString &newColName)
{
    step([&] {
        requireTable();
        checkName(newColName, true);
        if (!m_tableIsNew) {
            ddl(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                    .arg(quoteName(m_table), quoteName(OldcolName), quoteName(newColName)));
            return;
        }
        int index = -1;
        // One pass finds the old column and refuses a new name held by another column. Renaming to
        // the same name in another case is allowed, since that match hits the first branch.
        for (int i = 0; i < m_newColumns.size(); ++i) {
            if (sameName(m_newColumns[i], OldcolName))
                index = i;
            else if (sameName(m_newColumns[i], newColName))
                throw KvlError(1, QStringLiteral("duplicate column name: %1").arg(newColName));
        }
        if (index < 0)
            itemNotFound();
        m_newColumns[index] = newColName;
    });
}

} // namespace kvl
