#pragma once

#include <QByteArrayView>
#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QScopedValueRollback>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QTimer;

namespace kvl {

class Database;
class RowView;

// Field values to write, in the order given: {{"Particulars", "Bolt"}, {"Date", "01/02/2024"}}.
using FieldValues = QList<std::pair<QString, QVariant>>;

// One record of a walk over a record set (RecordSet::walk); valid until the walk moves on.
class WalkedRecord
{
public:
    // A field's value as UTF-8 text, as valueAt(...).toString() gives it (NULL as an empty
    // text); empty for a column the record set does not have (-1). A view valid until the next
    // call.
    QByteArrayView text(int column) const;
    QString string(int column) const { return QString::fromUtf8(text(column)); }

private:
    friend class RecordSet;
    int m_columns = 0;
    const RowView *m_row = nullptr;             // read from the engine: the rowid, then the fields
    const char *m_bytes = nullptr;              // held by the walk: the fields' texts one after another,
    const qsizetype *m_ends = nullptr;          // each ending there
    const QVector<QVariant> *m_values = nullptr; // a query's row held by the record set
    mutable QByteArray m_scratch;
};

// The rows of one table, or of one query with bound values, with a current position.
//
// A table is read lazily: opening it loads only the rowids in display order; the values are
// read in blocks as rows are asked for and kept in a bounded cache, so a large table shows its
// first rows at once and memory stays small. A table in stored order reads the first block of
// rowids when it opens; its count is taken on a thread of its own meanwhile (the window shows those
// rows and goes on answering), and the rest of the rowids follow in steps from the event loop once
// it has arrived. Anything asked for before then (the count, a position beyond the first block) is
// read at once, so positions, the count and every row are always exact. Rows are written by
// rowid, never by position, and a single change touches only that row. A query whose first result
// column is named "rowid" is read in the same way; any other query is read whole when it opens. A
// query opened with the table its rows come from, and read with their rowids, changes and deletes
// those rows by rowid like a table; other queries are read-only. New records go into a table only.
//
// Positions: row 0 is the first record. Before the first record (BOF) the current row is -1,
// past the last (EOF) it is recordCount(); an empty record set is both BOF and EOF.
class RecordSet : public QObject
{
    Q_OBJECT

public:
    // absolutePosition() values away from a record.
    static constexpr int PosUnknown = -1;
    static constexpr int PosBOF = -2;
    static constexpr int PosEOF = -3;

    explicit RecordSet(QObject *parent = nullptr);
    ~RecordSet() override;

    // How many rowids of a table in stored order are read when it opens: the first block, the rest
    // as they are wanted (the table counted for its size); or all of them in the same pass, for a
    // caller that goes to an entry anywhere in the table at once (no count is needed then).
    enum class KeysAtOpen { FirstBlock, All };
    // Opens every row of a table in stored order; the first record is current.
    void openTable(Database &db, const QString &table, KeysAtOpen keys = KeysAtOpen::FirstBlock);
    // Opens the rows of a SELECT, one bound value per "?"; the first record is current. With
    // rowsOf, the table the query's rows come from, and a first column "rowid", the records can
    // be changed and deleted.
    void openQuery(Database &db, const QString &sql, const QVariantList &values = {}, const QString &rowsOf = {});
    // Reads the source again from the database, keeping the sort; the first record is current.
    void requery();
    void close();

    bool isOpen() const { return m_db != nullptr; }
    // True for a table, and for a query read with rowids from a named table.
    bool isUpdatable() const { return isOpen() && !m_table.isEmpty() && m_keyed; }
    // True when the record source is a query rather than a table.
    bool isQuery() const { return !m_sql.isEmpty(); }
    // The name as stored of the table whose rows these are; empty for a read-only query.
    const QString &tableName() const { return m_table; }

    // The number of records; a table whose count is still to be taken is counted now.
    int recordCount() const;
    // The records known without counting: recordCount() once the table is counted, until then the
    // first block of rows read when it opened (counted() says when that changes).
    int countSoFar() const;
    bool isEmpty() const { return countSoFar() == 0; }
    // The most records there can be as far as is known without counting: recordCount() once the
    // table is counted, until then its highest rowid (so that the row numbers shown can be made
    // wide enough for the count to come).
    int countAtMost() const;
    bool isBOF() const;
    bool isEOF() const;
    // 1 for the first record; PosBOF, PosEOF, or PosUnknown when nothing is open.
    int absolutePosition() const;
    int currentRow() const { return m_pos; }

    // Moves throw KvlError when there is no record to move to (an empty record set, or a move
    // beyond BOF or EOF); callers test recordCount(), isBOF() and isEOF() first.
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int row);

    const QStringList &fieldNames() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // The index of a field, letter case ignored; -1 when there is none.
    int fieldIndex(const QString &name) const;

    // The current record. Throws KvlError at BOF or EOF, or for an unknown field.
    QVariant value(const QString &field) const;
    qint64 rowid() const;

    // Any record by position; rowid is -1 for a query read without rowids.
    QVariant valueAt(int row, int column) const;
    qint64 rowidAt(int row) const;
    int rowOf(qint64 rowid) const;

    // Every record in the order shown, read again from the database with as few statements as
    // can be and nothing kept: a table in stored order in one forward statement, records in
    // another order (a sort, a search result) in blocks of rowids, each block handed on in the
    // order shown; a record gone from the table since it was read gives empty values. A query
    // read whole gives what it holds. onRecord returns false to stop; returns false when it did.
    // The current record and the rows kept for the grid are left alone. Throws KvlError.
    bool walk(const std::function<bool(const WalkedRecord &)> &onRecord) const;

    // What a change is to do once the table holds it and before the record set shows it, such as
    // committing the caller's transaction that the change is part of. When it throws, the record
    // set is left as it was (and the caller's transaction rolls the table back).
    using BeforeShown = std::function<void(qint64 rowid)>;

    // Appends a record with one INSERT and makes it current; returns its rowid.
    qint64 addNew(const FieldValues &values, const BeforeShown &beforeShown = {});
    // Rewrites the named fields of one record.
    void update(qint64 rowid, const FieldValues &values, const BeforeShown &beforeShown = {});
    void deleteRow(qint64 rowid, const BeforeShown &beforeShown = {});
    // Deletes the current record; the record after it becomes current (the one before it when
    // it was the last).
    void deleteCurrent(const BeforeShown &beforeShown = {});

    // Orders the records by one field, ascending, as a person reads it (sortKeyKind): numbers by
    // value, dates DD/MM/YYYY by year, month and day, texts letter case ignored in the order of
    // the user's language; records with equal keys keep their order. An empty name gives the
    // stored order back. The first record becomes current. A name that is no field fails with
    // KvlError and leaves the order as it was.
    void setSort(const QString &field);
    const QString &sort() const { return m_sort; }

    // Moves made while the returned guard lives are a command's own steps through the entries:
    // whoever follows the current entry (the item picture) leaves them alone until it ends.
    [[nodiscard]] QScopedValueRollback<bool> quietMoves() { return QScopedValueRollback<bool>(m_quiet, true); }
    bool movingQuietly() const { return m_quiet; }

signals:
    void aboutToReload();
    void reloaded();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    // The current position moved (-1 at BOF, recordCount() at EOF).
    void currentRowChanged(int row);
    // The table opened has been counted: countSoFar() is now recordCount(). Sent from the event loop.
    void counted();

private:
    using Row = QVector<QVariant>;

    struct Loaded
    {
        QStringList fields;
        bool keyed = true;
        QVector<qint64> keys;
        qint64 total = -1; // the table's row count while keys holds only its first rowids; -1: all read;
                           // Uncounted: not counted yet
        qint64 highestRowid = 0; // a table not counted yet: its highest rowid
        QVector<Row> rows;
        QVector<Row> firstRows; // a table in stored order: its first rows, each with its rowid first
    };

    void open(Database &db, const QString &table, const QString &sql, const QVariantList &values,
              KeysAtOpen keys = KeysAtOpen::FirstBlock);
    QString fromClause() const;
    Loaded load(const QString &sortField, KeysAtOpen keys = KeysAtOpen::FirstBlock) const;
    // Puts the loaded records in the given order of their positions.
    static void applyOrder(Loaded &l, const QVector<int> &order);
    void apply(Loaded &&loaded);
    void requireUpdatable() const;
    void requireCurrent() const;
    void setPosition(int row);
    QString assignments(const FieldValues &values, QVariantList &bound, const QString &separator,
                        QString *placeholders = nullptr) const;
    const Row &rowAt(int row) const;
    void fetchBlock(int row) const;
    // Keeps a row read with its rowid first in the cache; returns the rowid.
    qint64 cacheRow(const Row &read) const;
    void removeKeyAt(int row);
    // The rowids of a table in stored order that have not arrived yet: reads them up to the
    // given count (all with -1), and the next step of them from the event loop.
    void ensureKeys(qint64 count) const;
    void readMoreKeys(qint64 limit) const;
    // Counts a table whose count is still to be taken, here and now.
    void takeCount() const;
    void setCount(qint64 count) const;
    // Has a table whose count is still to be taken counted on a thread of its own.
    void countOnAThread();
    void countArrived(quint64 job, qint64 count);
    static constexpr qint64 Uncounted = -2;
    bool keysPending() const { return m_keyTotal != -1; }
    // True for a row among the rowids read, or else among the records counted.
    bool hasRow(int row) const { return row >= 0 && (row < countSoFar() || row < recordCount()); }

    Database *m_db = nullptr;
    QString m_table;
    QString m_sql;
    QVariantList m_values;
    QString m_sort;
    bool m_quiet = false;
    bool m_keyed = true;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex;
    mutable QVector<qint64> m_keys; // keyed: the rowids in display order
    mutable qint64 m_keyTotal = -1; // while rowids are still to come: the table's row count, or Uncounted
    qint64 m_highestRowid = 0;      // while the table is not counted: its highest rowid
    QTimer *m_keyStep = nullptr;    // reads the next step of them
    // The count asked of a thread last: an earlier one not begun yet is left undone, and the answer
    // of an earlier one is not heeded. Shared with the threads; moved on when the set closes.
    std::shared_ptr<std::atomic<quint64>> m_countJob = std::make_shared<std::atomic<quint64>>(0);
    QVector<Row> m_rows;            // not keyed: every row
    int m_pos = -1;
    mutable QCache<qint64, Row> m_cache;
    Row m_emptyRow;
};

} // namespace kvl
