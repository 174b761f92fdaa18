/*
 * Keeps the record view's connection lazy: openDBase only records the file name and marks the
 * control bound, and database() opens the connection on first use. openRecordset and openQuery
 * remember their source, so refresh can run it again, and close closes the record set before
 * dropping the connection.
 */
#include "DataControl.h"

#include "Database.h"
#include "CategoryLayout.h"

namespace kvl {

DataControl::DataControl(QObject *parent) : QObject(parent) {}

DataControl::~DataControl()
{
    close();
}

void DataControl::openDBase(const QString &pathWithoutMdb)
{
    const QString file = categoryDatabaseFile(pathWithoutMdb);
    // Naming the same file again keeps the open connection; only a different file closes it first.
    if (file != m_file)
        close();
    m_file = file;
    m_bound = true;
}

Database &DataControl::database()
{
    if (m_file.isEmpty())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("No database is named for the record view."));
    if (!m_db)
        m_db = std::make_unique<Database>(m_file);
    return *m_db;
}

void DataControl::openRecordset(const QString &table, RecordSet::KeysAtOpen keys)
{
    Database &db = database();
    m_source = table;
    m_values.clear();
    m_rowsOf.clear();
    m_isQuery = false;
    m_recordSet.openTable(db, table, keys);
}

void DataControl::openQuery(const QString &sql, const QVariantList &values, const QString &rowsOf)
{
    Database &db = database();
    m_source = sql;
    m_values = values;
    m_rowsOf = rowsOf;
    m_isQuery = true;
    m_recordSet.openQuery(db, sql, values, rowsOf);
}

void DataControl::refresh()
{
    // Nothing has been opened yet, so there is nothing to read again.
    if (m_source.isEmpty())
        return;
    if (m_isQuery)
        openQuery(m_source, m_values, m_rowsOf);
    else
        openRecordset(m_source);
}

void DataControl::closeRecordset()
{
    m_recordSet.close();
}

void DataControl::close()
{
    m_recordSet.close();
    m_db.reset();
    m_bound = false;
}

} // namespace kvl
