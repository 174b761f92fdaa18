#pragma once

#include "common/KvlError.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>

namespace kvl {

// Error numbers of the store layer for failures that do not come from SQLite itself. SQLite
// failures carry SQLite's extended result code and message.
namespace dberr {
constexpr int ArgumentsConflict = 3001; // a bad argument, such as a sort key the engine cannot read
constexpr int DatabaseExists = 3204;    // creating a database file that is already there
constexpr int NoCurrentRecord = 3021;   // before the first or past the last record
constexpr int FileNotFound = 3024;      // opening a database file that is not there
constexpr int TableExists = 3010;       // creating a table whose name is taken
constexpr int InvalidName = 3125;       // an empty or reserved table or field name
constexpr int RecordDeleted = 3167;     // the record is no longer in the table
constexpr int NotUpdatable = 3251;      // changing a read-only record set
constexpr int ObjectNotSet = 91;        // the schema editor has no database open
} // namespace dberr

// The longest text a field holds.
constexpr int MaxValueLength = 255;

// Every table or column name goes through here: the name in double quotes, inner quotes
// doubled. Blanks, quotes, square brackets and any letters stay exactly as they are.
QString quoteName(const QString &name);

// The collation of every connection that compares texts ignoring letter case in every script:
// "... WHERE Brand = ? COLLATE FOLDED".
inline constexpr char FoldedCollation[] = "FOLDED";

// Throws KvlError (ValueTooLong) when a text value is longer than a field can hold.
void checkValueLength(const QVariant &value);

// One row of a walk over a query (Database::walk), read straight from the engine; it is valid
// until the walk moves on.
class RowView
{
public:
    qint64 integer(int column) const;
    // The value as UTF-8 text, as a record set's value reads as a text: NULL as an empty text.
    // A view into the engine's row, valid until the next call.
    QByteArrayView text(int column) const;

private:
    friend class Database;
    RowView(void *statement, const char *textual) : m_statement(statement), m_textual(textual) {}
    void *m_statement;
    const char *m_textual; // per column: declared TEXT, so that it holds no numbers
    mutable QByteArray m_scratch;
};

// One open connection to one SQLite database file. Each object has a connection of its own,
// removed again when it closes. Failures throw KvlError with SQLite's extended result code.
class Database
{
public:
    enum class OpenMode {
        Existing, // the file must be there
        Create,   // a new file is made, private to the user; an existing file is an error
    };

    explicit Database(const QString &path, OpenMode mode = OpenMode::Existing);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    bool isOpen() const;
    // Closes the connection and releases the file. Queries still held by a caller stop working.
    void close();

    // Runs one statement with bound values (one value per "?" in order) and returns the
    // number of rows it changed. Text values longer than a field can hold are refused.
    int exec(const QString &sql, const QVariantList &values = {});
    // Runs one query and returns it positioned before its first row.
    QSqlQuery query(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or a null value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    qint64 lastInsertRowid();
    // Bulk reads straight from the engine, without a query object per row: the first column of
    // every row as integers, or every row whole (text as QString, NULL as a null QVariant).
    QVector<qint64> integers(const QString &sql, const QVariantList &values = {});
    // Every rowid of a table above `after`, rising: read in one step of the engine, which hands
    // each to the program without a step per row (about two thirds of the time of a query's rows).
    QVector<qint64> rowidsAfter(const QString &table, qint64 after);
    // With columnNames, the names of the query's columns go there as well (also when it gives no row).
    QVector<QVector<QVariant>> rows(const QString &sql, const QVariantList &values = {},
                                    QStringList *columnNames = nullptr);
    // Every row of a query, one after another with one forward statement, nothing kept: onRow
    // gets each row and returns false to stop the walk.
    void walk(const QString &sql, const QVariantList &values, const std::function<bool(const RowView &)> &onRow);

    // The category tables of the file by name: without SQLite's own "sqlite_" tables and the
    // program's own "kvl_" tables that keep what belongs to the entries (no category name holds "_").
    QStringList tables();
    bool hasTable(const QString &table);
    // The table's actual name for a name that may differ in letter case; empty when absent.
    QString tableName(const QString &table);
    // The columns of a table in table order. Throws when the table does not exist.
    QStringList columns(const QString &table);
    // True when the table has a column of that name, letter case ignored. Reads the schema the
    // connection holds already, without running a statement; false for a missing table.
    bool hasColumn(const QString &table, const QString &column);
    // The column quoted for a query's list of columns, or NULL when the table has no column of that
    // name (a field deleted, or never made), which reads as an empty value.
    QString columnOrNull(const QString &table, const QString &column);

    bool inTransaction() const { return m_transactionDepth > 0; }
    QSqlDatabase &connection() { return m_db; }

    // The rows of a table of the file at path (absolute), counted on a read-only connection of its
    // own that is closed again: for a thread other than the one that uses the file's Database.
    // -1 when the file or the table cannot be read so.
    static qint64 countOnItsOwn(const QString &path, const QString &table);

private:
    friend class Transaction;
    friend class PreparedStatement;
    friend class AttachedDatabase;
    QSqlQuery prepare(const QString &sql, const QVariantList &values);
    // Runs a query straight on the engine: onPrepared (when given) gets the statement before its
    // first step, onRow each row.
    void readNative(const QString &sql, const QVariantList &values, const std::function<bool(void *)> &onRow,
                    const std::function<void(void *)> &onPrepared = {});
    [[noreturn]] void fail(const QSqlError &error) const;

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_transactionDepth = 0;
};

// One statement prepared once and run many times with new values straight on the engine, such as
// an INSERT of many rows inside one transaction. Failures throw KvlError with SQLite's extended
// result code and message.
class PreparedStatement
{
public:
    PreparedStatement(Database &db, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // The value of the index-th "?" (the first is 0) for the next run; a null text is NULL. The
    // text is held, not copied, until the statement runs again.
    void bind(int index, const QString &text);
    // Runs the statement once with the values bound.
    void run();

private:
    [[noreturn]] void fail() const;

    void *m_connection;
    void *m_statement = nullptr;
    QStringList m_texts;
};

// Another database file attached to a connection under a schema name for the length of one piece
// of work, so that changes to both files go in one transaction (ATTACH cannot run inside one:
// attach first). A schema attached already is left as it was found; one attached here is detached
// again at the end. Failures throw KvlError with SQLite's extended result code and message.
class AttachedDatabase
{
public:
    AttachedDatabase(Database &db, const QString &path, const QString &schema);
    ~AttachedDatabase();
    AttachedDatabase(const AttachedDatabase &) = delete;
    AttachedDatabase &operator=(const AttachedDatabase &) = delete;

private:
    Database &m_db;
    QString m_schema;
    bool m_owned = false;
};

// A transaction that rolls back unless committed. Transactions nest: an inner one becomes a
// savepoint of the outer one.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_active; }

private:
    Database &m_db;
    int m_level;
    bool m_active = true;
};

} // namespace kvl
