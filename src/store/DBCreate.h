#pragma once

#include "common/KvlError.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kvl {

class Database;
class Transaction;

// The schema editor: creates category database files and creates, renames and deletes tables
// and columns. Every column is text.
//
// The changes between StartCreating or startEditing and update are one transaction: update
// applies them all, and a failure of any step undoes every step before it, releases the file and
// makes the following steps fail with the same error, so a table is never left half built or
// half changed. A new table is built whole when update (or the next table operation) runs, with
// every column appended to it. Replacing or destroying the editor before update drops what was
// not applied. The file is locked for writing only from the first change to update.
//
// A failure of StartCreating or startEditing is kept and thrown by the next operation.
class DBCreate
{
public:
    DBCreate();
    ~DBCreate();
    DBCreate(const DBCreate &) = delete;
    DBCreate &operator=(const DBCreate &) = delete;

    // Creates a new, empty database file at path (with ".mdb") and opens it for changes.
    void StartCreating(const QString &path);
    // Applies what was done since StartCreating and releases the file.
    void endCreating();
    // Opens the database file at path (with ".mdb") for changes.
    void startEditing(const QString &path);
    // Applies every change and releases the file.
    void update();
    // Drops every change not yet applied and any kept failure, and releases the file.
    void discard();

    void createNewTable(const QString &tblName);
    void appendField(const QString &fieldName);
    void getCurrentTable(const QString &tName);
    void deleteTable(const QString &tName);
    void deleteColumn(const QString &CName);
    void renameTable(const QString &newName);
    void renameColumn(const QString &OldcolName, const QString &newColName);

    bool isOpen() const { return m_db != nullptr; }
    // The failure that the next operation will throw, if any.
    const std::optional<KvlError> &pendingError() const { return m_error; }
    // The current table's name.
    const QString &currentTable() const { return m_table; }

private:
    void start(const QString &path, bool create);
    template<typename F> void step(F &&f);
    void release();
    void flushNewTable();
    void requireTable() const;
    void ddl(const QString &sql);
    void renameStored(const QString &from, const QString &to);

    std::unique_ptr<Database> m_db;
    std::unique_ptr<Transaction> m_transaction;
    std::optional<KvlError> m_error;
    QString m_table;
    bool m_tableIsNew = false;
    QStringList m_newColumns;
};

} // namespace kvl
