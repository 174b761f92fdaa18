#pragma once

#include "RecordSet.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

namespace kvl {

class Database;

// The record view's data control: it names one category database, holds the connection to it
// and the record source (a table, or a query with bound values), and owns the one record set
// that the grid shows. The record set object lives as long as the control, so a model bound to
// it stays valid across every open and close.
class DataControl : public QObject
{
    Q_OBJECT

public:
    explicit DataControl(QObject *parent = nullptr);
    ~DataControl() override;

    // Names the database (a path without ".mdb") and binds the control to it; nothing is opened
    // yet. Naming another database first closes the connection to the current one.
    void openDBase(const QString &pathWithoutMdb);
    // The database file the control is pointed at, with ".mdb"; empty when none.
    const QString &databaseFile() const { return m_file; }

    // Opens the named database if needed and shows every row of the table.
    void openRecordset(const QString &table, RecordSet::KeysAtOpen keys = RecordSet::KeysAtOpen::FirstBlock);
    // Opens the named database if needed and shows the rows of a SELECT with bound values. With
    // rowsOf, the table the rows come from, and the rowid as the first column, the rows can be
    // changed and deleted through the record set.
    void openQuery(const QString &sql, const QVariantList &values = {}, const QString &rowsOf = {});
    // Reads the current record source again.
    void refresh();
    // Closes the record set; the connection stays open.
    void closeRecordset();
    // Closes the record set and the connection, which releases the database file; the control
    // is no longer bound.
    void close();
    // True from openDBase until close: the control stands for a category database,
    // whether or not the connection has been opened yet.
    bool isBound() const { return m_bound; }

    // True while the connection is open, which holds the database file.
    bool isConnected() const { return m_db != nullptr; }
    bool isQuery() const { return m_isQuery; }
    // The table name, or the query text.
    const QString &recordSource() const { return m_source; }
    RecordSet *recordSet() { return &m_recordSet; }
    const RecordSet *recordSet() const { return &m_recordSet; }
    // The open connection; throws KvlError when the database cannot be opened.
    Database &database();

private:
    QString m_file;
    std::unique_ptr<Database> m_db;
    RecordSet m_recordSet;
    QString m_source;
    QVariantList m_values;
    QString m_rowsOf;
    bool m_isQuery = false;
    bool m_bound = false;
};

} // namespace kvl
