/*
 * Gives each Database object a Qt SQL connection of its own name and reaches past the driver to
 * the raw sqlite3 handle for bulk reads, prepared statements and per-connection setup. Statements
 * run either through QSqlQuery (exec, query) or through readNative, which prepares, binds and
 * steps on the engine and hands each row to a callback. Both paths check the lengths of text
 * values first, unless the statement only reads. Transaction shares the Database's depth counter,
 * so nested transactions become savepoints. AttachedDatabase attaches a second file only when its
 * schema name is not already on the connection.
 */
#include "Database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace kvl {

QString quoteName(const QString &name)
{
    // Example: the name ab"c becomes "ab""c", so a name can never end the quotes early.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void checkValueLength(const QVariant &value)
{
    // Only QString values are measured, in QChar units as size() counts them: a text of 255 passes
    // and one of 256 throws. Numbers and other types pass unchecked.
    if (value.typeId() == QMetaType::QString && value.toString().size() > MaxValueLength)
        throw KvlError(KvlError::ValueTooLong, QStringLiteral("The field is too small to accept the amount of data you "
                                                              "attempted to add. Try inserting or pasting less data."));
}

namespace {

// Values of a statement that stores them must fit a field; a statement that only reads (a search)
// may look for any text, which then simply matches nothing.
void checkValueLengths(const QString &sql, const QVariantList &values)
{
    // Leading blanks are trimmed, so "  select ..." still counts as a read; only the first word
    // decides.
    const QStringView statement = QStringView(sql).trimmed();
    for (const QLatin1String read : {QLatin1String("SELECT"), QLatin1String("WITH"), QLatin1String("PRAGMA")}) {
        if (statement.startsWith(read, Qt::CaseInsensitive))
            return;
    }
    for (const QVariant &v : values)
        checkValueLength(v);
}

QString nextConnectionName()
{
    // QSqlDatabase keys connections by name, so each Database needs a distinct one. The atomic
    // counter keeps names unique across threads, starting at kvl-db-1.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("kvl-db-%1").arg(++counter);
}

// Makes the empty file with owner-only permissions before SQLite writes into it, so the data
// is never readable by others, not even for a moment.
void createPrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the open itself fail when the file exists, so DatabaseExists needs no separate
    // check beforehand, and mode 0600 is set before any byte is written.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw KvlError(dberr::DatabaseExists, QStringLiteral("Database already exists: '%1'.").arg(path));
        throwErrno(QStringLiteral("Cannot create '%1'").arg(path));
    }
    ::close(fd);
}

// Texts that are equal once their letters are case-folded, in every script ("CRÈME" and
// "crème"); SQLite's own NOCASE folds only the 26 ASCII letters.
int compareFolded(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    // The collation is registered as SQLITE_UTF16_ALIGNED, so the engine passes aligned native
    // UTF-16 with lengths in bytes; halving them gives QChar counts.
    const QStringView first(static_cast<const QChar *>(a), lengthA / 2);
    const QStringView second(static_cast<const QChar *>(b), lengthB / 2);
    return first.compare(second, Qt::CaseInsensitive);
}

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    // The driver's handle is checked by type name before it is dereferenced, so any other handle
    // yields null and callers either throw or take a slower path.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// kvl_rowids(rowid, list): an aggregate that appends each rowid it is given to the list bound as a
// pointer of this type (which SQL cannot make), for Database::rowidsAfter.
constexpr char RowidListType[] = "kvl_rowid_list";

void collectRowid(sqlite3_context *context, int, sqlite3_value **args)
{
    // sqlite3_value_pointer gives null unless the argument was bound with exactly this type
    // string, so SQL that passes any other value appends nothing.
    auto *list = static_cast<QVector<qint64> *>(sqlite3_value_pointer(args[1], RowidListType));
    if (!list)
        return;
    try {
        list->append(sqlite3_value_int64(args[0]));
    } catch (...) {
        // A throw from append, such as a failed allocation, cannot pass through SQLite's C frames,
        // so it is turned into an out-of-memory error of the statement.
        sqlite3_result_error_nomem(context); // nothing may leave through the engine's frames
    }
}

void endRowids(sqlite3_context *context)
{
    // The aggregate's own result is not used; only its side effect of filling the list counts.
    sqlite3_result_null(context);
}

} // namespace

Database::Database(const QString &path, OpenMode mode) : m_path(path), m_connectionName(nextConnectionName())
{
    // The path is made absolute once and used for the creation, the existence check, the URI and
    // the removal on failure.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    bool created = false;
    if (mode == OpenMode::Create) {
        createPrivateFile(absolute);
        // The flag lets the catch block remove only a file that this constructor made; an Existing
        // open never deletes anything.
        created = true;
    } else if (!QFileInfo(absolute).isFile()) {
        throw KvlError(dberr::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    }

    try {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // Opened as a URI with mode=rw so that a file removed meanwhile is never created anew.
        m_db.setDatabaseName(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        // The driver reads the database name as a URI, with its mode=rw, only when this option is
        // set.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!m_db.open())
            fail(m_db.lastError());
        // These settings and registrations hold per connection, so each Database sets them up on
        // open; without a native handle they are skipped.
        if (sqlite3 *h = nativeHandle(m_db)) {
            // A name in double quotes is always a name: a misspelt field must fail, never turn
            // into a text constant.
            sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
            sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_create_collation_v2(h, FoldedCollation, SQLITE_UTF16_ALIGNED, nullptr, compareFolded, nullptr);
            // SQLITE_DIRECTONLY lets kvl_rowids run only from statements run directly on the
            // connection, not from views or triggers kept in the file.
            sqlite3_create_function_v2(h, "kvl_rowids", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                       collectRowid, endRowids, nullptr);
        }
        if (created)
            exec(QStringLiteral("PRAGMA user_version = 0")); // writes the file header: a valid empty database
        else
            scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema")); // a file that is not a database fails here
    } catch (...) {
        // A failure after the file was made closes the connection and removes the new file, so a
        // failed create leaves nothing behind; then the first exception goes on to the caller.
        close();
        if (created)
            QFile::remove(absolute);
        throw;
    }
}

qint64 Database::countOnItsOwn(const QString &path, const QString &table)
{
    // Read-only and as a URI with mode=ro: a file removed meanwhile is never created anew.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1").arg(quoteName(table)).toUtf8();
    sqlite3 *h = nullptr;
    sqlite3_stmt *st = nullptr;
    // The count stays -1 unless both the prepare and the first step succeed; no error is thrown.
    qint64 count = -1;
    if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(h, 2000); // a writer of the program commits meanwhile
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    // SQLite may give a handle even when the open fails, so it is closed on every path; finalize
    // and close do nothing with null.
    sqlite3_close(h);
    return count;
}

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return m_db.isOpen();
}

void Database::close()
{
    // An empty connection name marks an object already closed, so close can run both when asked
    // and again from the destructor.
    if (m_connectionName.isEmpty())
        return;
    if (m_db.isValid())
        m_db.close();
    // The copy held here is dropped before removeDatabase, since Qt keeps a connection and warns
    // while a copy of it is still in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    // Closing the connection ends any open transaction, so the depth starts again from zero.
    m_transactionDepth = 0;
}

void Database::fail(const QSqlError &error) const
{
    bool ok = false;
    // The native code is SQLite's result code as text; when it does not parse as a number, the
    // error becomes Unexpected.
    const int code = error.nativeErrorCode().toInt(&ok);
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    throw KvlError(ok ? code : KvlError::Unexpected, text);
}

QSqlQuery Database::prepare(const QString &sql, const QVariantList &values)
{
    if (!m_db.isOpen())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("The database '%1' is closed.").arg(m_path));
    checkValueLengths(sql, values);
    QSqlQuery q(m_db);
    // Forward only: rows are read once, in order, without the driver keeping earlier ones.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q;
}

int Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = prepare(sql, values);
    if (!q.exec())
        fail(q.lastError());
    return q.numRowsAffected();
}

QSqlQuery Database::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = prepare(sql, values);
    if (!q.exec())
        fail(q.lastError());
    return q;
}

namespace {

// One column of the engine's current row as a record set holds it: text as QString, NULL as a
// null QVariant.
QVariant columnValue(sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    }
}

} // namespace

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QVariant value;
    // Returning false after the first row stops the stepping; with no row at all the value stays
    // null.
    readNative(sql, values, [&](void *st) {
        value = columnValue(static_cast<sqlite3_stmt *>(st), 0);
        return false;
    });
    return value;
}

qint64 Database::lastInsertRowid()
{
    if (sqlite3 *h = nativeHandle(m_db))
        return sqlite3_last_insert_rowid(h);
    // Without a native handle the same value is read through a query instead.
    return scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

void Database::readNative(const QString &sql, const QVariantList &values, const std::function<bool(void *)> &onRow,
                          const std::function<void(void *)> &onPrepared)
{
    if (!m_db.isOpen())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("The database '%1' is closed.").arg(m_path));
    sqlite3 *h = nativeHandle(m_db);
    if (!h)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The database driver gives no SQLite connection."));
    checkValueLengths(sql, values);
    // The code and message are read from the connection when the throw happens, so they describe
    // the call that just failed.
    const auto failNative = [h] { throw KvlError(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h))); };
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        failNative();
    // The guard finalizes the statement on every exit, including an early stop and a throw from a
    // callback.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
    // SQLite numbers its parameters from 1, hence i + 1. Null binds NULL, Int and LongLong bind
    // integers, Double binds a real, and any other value binds its string form as UTF-8.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            const QByteArray bytes = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are destroyed at the end of this
            // block.
            rc = sqlite3_bind_text(st, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            failNative();
    }
    if (onPrepared)
        onPrepared(st);
    int rc;
    // onRow returning false ends the read without an error check; a read that runs to the end must
    // finish with SQLITE_DONE, and anything else throws.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!onRow(st))
            return;
    }
    if (rc != SQLITE_DONE)
        failNative();
}

QVector<qint64> Database::integers(const QString &sql, const QVariantList &values)
{
    QVector<qint64> result;
    readNative(sql, values, [&](void *st) {
        // Only the first column is read, converted to an integer by SQLite's rules.
        result.append(sqlite3_column_int64(static_cast<sqlite3_stmt *>(st), 0));
        return true;
    });
    return result;
}

QVector<qint64> Database::rowidsAfter(const QString &table, qint64 after)
{
    QVector<qint64> rowids;
    // ?1 is the lower bound, bound as a value; ?2 is left for onPrepared to bind as a pointer. The
    // aggregate yields one row that the no-op onRow ignores, and the list fills as a side effect
    // of that one step: with rowids 3, 5 and 9 and after = 4, the list gets 5 and 9.
    readNative(
        QStringLiteral("SELECT kvl_rowids(rowid, ?2) FROM %1 WHERE rowid > ?1").arg(quoteName(table)), {after},
        [](void *) { return true; },
        [&](void *st) {
            // No destructor is given because the list belongs to this function, so SQLite must
            // never free it.
            if (sqlite3_bind_pointer(static_cast<sqlite3_stmt *>(st), 2, &rowids, RowidListType, nullptr) != SQLITE_OK)
                throw KvlError(KvlError::Unexpected, QStringLiteral("The rowids cannot be read."));
        });
    // A table is read in rowid order; should the engine ever hand them over otherwise, they are
    // put in order here.
    if (!std::is_sorted(rowids.cbegin(), rowids.cend()))
        std::sort(rowids.begin(), rowids.end());
    return rowids;
}

QVector<QVector<QVariant>> Database::rows(const QString &sql, const QVariantList &values, QStringList *columnNames)
{
    QVector<QVector<QVariant>> result;
    readNative(sql, values, [&](void *p) {
        auto *st = static_cast<sqlite3_stmt *>(p);
        // The column count is read for each row, so every row vector has one entry per column.
        const int n = sqlite3_column_count(st);
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = columnValue(st, i);
        result.append(std::move(row));
        return true;
    }, [columnNames](void *p) {
        if (!columnNames)
            return;
        auto *st = static_cast<sqlite3_stmt *>(p);
        columnNames->clear();
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            *columnNames << QString::fromUtf8(sqlite3_column_name(st, i));
    });
    return result;
}

void Database::walk(const QString &sql, const QVariantList &values, const std::function<bool(const RowView &)> &onRow)
{
    QByteArray textual;
    readNative(sql, values, [&](void *p) {
        auto *st = static_cast<sqlite3_stmt *>(p);
        // The flags are built once, on the first row. They hold one byte per column plus a
        // trailing zero, so the buffer is never empty afterwards, even for a query with no
        // columns.
        if (textual.isEmpty()) {
            // A column of TEXT affinity turns every number written to it into text, so its values
            // read as text straight away.
            textual = QByteArray(sqlite3_column_count(st) + 1, '\0');
            for (int i = 0; i < textual.size() - 1; ++i) {
                const char *declared = sqlite3_column_decltype(st, i);
                // Only a declared type spelled exactly TEXT, in any letter case, counts; other
                // declared types and expressions without one go through the per-value switch in
                // RowView::text.
                textual[i] = declared && qstricmp(declared, "TEXT") == 0;
            }
        }
        // onRow's answer goes straight back to readNative, so false ends the walk.
        return onRow(RowView(st, textual.constData()));
    });
}

qint64 RowView::integer(int column) const
{
    return sqlite3_column_int64(static_cast<sqlite3_stmt *>(m_statement), column);
}

QByteArrayView RowView::text(int column) const
{
    auto *st = static_cast<sqlite3_stmt *>(m_statement);
    if (m_textual[column]) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        // A NULL gives a null pointer from sqlite3_column_text, which reads as an empty view.
        return text ? QByteArrayView(text, sqlite3_column_bytes(st, column)) : QByteArrayView();
    }
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_FLOAT:
        // A real number reads as it does from a record set's value.
        m_scratch = QVariant(sqlite3_column_double(st, column)).toString().toUtf8();
        return m_scratch;
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(st, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(st, column));
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
        // Integers land here too: sqlite3_column_text gives their decimal text from the engine's
        // own memory.
        return QByteArrayView(text, sqlite3_column_bytes(st, column));
    }
    }
}

QStringList Database::tables()
{
    QStringList names;
    // The ESCAPE clause makes "_" literal rather than a one-character wildcard, so only names that
    // start with "sqlite_" or "kvl_" are left out. The order ignores ASCII letter case.
    readNative(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' "
                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'kvl\\_%' ESCAPE '\\' "
                              "ORDER BY name COLLATE NOCASE"),
               {}, [&](void *st) {
                   names << QString::fromUtf8(
                       reinterpret_cast<const char *>(sqlite3_column_text(static_cast<sqlite3_stmt *>(st), 0)));
                   return true;
               });
    return names;
}

bool Database::hasColumn(const QString &table, const QString &column)
{
    if (!m_db.isOpen())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("The database '%1' is closed.").arg(m_path));
    sqlite3 *h = nativeHandle(m_db);
    if (!h)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The database driver gives no SQLite connection."));
    const QByteArray t = table.toUtf8();
    const QByteArray c = column.toUtf8();
    const int rc = sqlite3_table_column_metadata(h, "main", t.constData(), c.constData(), nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
    // sqlite3_table_column_metadata reads the schema the connection has already loaded.
    if (rc == SQLITE_OK)
        return true;
    if (rc == SQLITE_ERROR)
        return false; // no such table or column
    // Any result other than OK or ERROR, such as a busy or corrupt file, is a real failure and
    // throws.
    throw KvlError(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
}

QString Database::columnOrNull(const QString &table, const QString &column)
{
    // Example: a missing column Colour gives the literal NULL, so "SELECT NULL" keeps the list of
    // columns the same length.
    return hasColumn(table, column) ? quoteName(column) : QStringLiteral("NULL");
}

QString Database::tableName(const QString &table)
{
    // COLLATE NOCASE finds a table stored as "Cars" when asked for "cars" and returns the stored
    // spelling; only ASCII letters are folded here.
    return scalar(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table})
        .toString();
}

bool Database::hasTable(const QString &table)
{
    return !tableName(table).isEmpty();
}

QStringList Database::columns(const QString &table)
{
    QSqlQuery q = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // An empty list means either a missing table or a table with no columns, so only then is
    // hasTable asked.
    if (names.isEmpty() && !hasTable(table))
        throw KvlError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table));
    return names;
}

PreparedStatement::PreparedStatement(Database &db, const QString &sql)
{
    if (!db.m_db.isOpen())
        throw KvlError(dberr::ObjectNotSet, QStringLiteral("The database '%1' is closed.").arg(db.m_path));
    m_connection = nativeHandle(db.m_db);
    if (!m_connection)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The database driver gives no SQLite connection."));
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(static_cast<sqlite3 *>(m_connection), text.constData(), int(text.size()), &st, nullptr) !=
        SQLITE_OK)
        fail();
    m_statement = st;
    // One slot per parameter, so each bound text stays alive while SQLite reads it without a copy.
    m_texts.resize(sqlite3_bind_parameter_count(st));
}

PreparedStatement::~PreparedStatement()
{
    sqlite3_finalize(static_cast<sqlite3_stmt *>(m_statement));
}

void PreparedStatement::fail() const
{
    auto *h = static_cast<sqlite3 *>(m_connection);
    throw KvlError(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
}

void PreparedStatement::bind(int index, const QString &text)
{
    auto *st = static_cast<sqlite3_stmt *>(m_statement);
    int rc;
    // Only a null QString binds NULL; an empty but non-null text binds an empty text.
    if (text.isNull()) {
        rc = sqlite3_bind_null(st, index + 1);
    } else {
        m_texts[index] = text;
        // The length is in bytes, two per QChar. SQLITE_STATIC means SQLite reads the buffer of
        // the slot directly.
        rc = sqlite3_bind_text16(st, index + 1, m_texts[index].constData(), int(text.size() * sizeof(QChar)),
                                 SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        fail();
}

void PreparedStatement::run()
{
    auto *st = static_cast<sqlite3_stmt *>(m_statement);
    const int rc = sqlite3_step(st);
    // The reset comes straight after the step, so the statement can run again with its values
    // still bound; the rows of a statement that returns any are dropped.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail();
}

Transaction::Transaction(Database &db) : m_db(db), m_level(db.m_transactionDepth)
{
    // The outermost level takes the write lock at once with BEGIN IMMEDIATE; the next level
    // becomes savepoint kvl_1, the one after it kvl_2.
    m_db.exec(m_level == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT kvl_%1").arg(m_level));
    // The depth rises only after the statement succeeds, so a failed BEGIN leaves it unchanged.
    ++m_db.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (!m_active)
        return;
    try {
        // A rollback that throws here must not leave the destructor.
        rollback();
    } catch (...) {
        // Nothing more can be done here; SQLite undoes an unfinished transaction itself when
        // the connection closes.
    }
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_db.exec(m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE kvl_%1").arg(m_level));
    m_active = false;
    // The depth goes back to this transaction's level, so an outer transaction can still open new
    // savepoints at that level.
    m_db.m_transactionDepth = m_level;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    // It is marked inactive before anything runs, so a rollback that throws is not tried again by
    // the destructor.
    m_active = false;
    if (!m_db.isOpen())
        return; // closing the connection has undone it
    m_db.m_transactionDepth = m_level;
    if (m_level == 0) {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint open, so RELEASE is needed to
        // remove it.
        m_db.exec(QStringLiteral("ROLLBACK TO kvl_%1").arg(m_level));
        m_db.exec(QStringLiteral("RELEASE kvl_%1").arg(m_level));
    }
}

AttachedDatabase::AttachedDatabase(Database &db, const QString &path, const QString &schema)
    : m_db(db), m_schema(schema)
{
    // Column 1 of database_list is the schema name, compared exactly.
    for (const auto &row : db.rows(QStringLiteral("PRAGMA database_list"))) {
        if (row.value(1).toString() == schema)
            return; // already there: left as it was found
    }
    // The file path is bound like any value: it may be longer than a field's text.
    QSqlQuery q(db.connection());
    // Only the schema name goes into the SQL text, quoted; the path is bound as a value.
    if (!q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoteName(schema)))
        db.fail(q.lastError());
    q.addBindValue(path);
    if (!q.exec())
        db.fail(q.lastError());
    // Only a schema attached here is detached by the destructor.
    m_owned = true;
}

AttachedDatabase::~AttachedDatabase()
{
    if (!m_owned)
        return;
    try {
        m_db.exec(QStringLiteral("DETACH DATABASE ") + quoteName(m_schema));
    } catch (...) {
        // The connection keeps it attached; the next attach finds it there.
    }
}

} // namespace kvl
