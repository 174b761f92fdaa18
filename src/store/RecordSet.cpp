#include "RecordSet.h"

#include "EntryCodes.h"

#include "Database.h"
#include "SortKeys.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace kvl {

namespace {

constexpr int BlockSize = 128;   // rows read by one query when a row is asked for
constexpr int CachedRows = 8192; // rows kept in memory at most
constexpr int FirstKeys = BlockSize; // rows of a table in stored order read when it opens
constexpr int KeyStep = 50000;   // rowids read by each later step from the event loop

[[noreturn]] void noCurrentRecord()
{
    throw KvlError(dberr::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                                          "deleted. Requested operation requires a current record."));
}

[[noreturn]] void itemNotFound()
{
    throw KvlError(
        KvlError::ItemNotFound,
        QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
}

[[noreturn]] void notUpdatable()
{
    throw KvlError(dberr::NotUpdatable, QStringLiteral("Current Recordset does not support updating. This may be a "
                                                       "limitation of the provider, or of the selected locktype."));
}

[[noreturn]] void recordDeleted()
{
    throw KvlError(dberr::RecordDeleted, QStringLiteral("Record is deleted."));
}

QString trimmedQuery(const QString &sql)
{
    QString s = sql.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

} // namespace

RecordSet::RecordSet(QObject *parent) : QObject(parent), m_keyStep(new QTimer(this)), m_cache(CachedRows)
{
    m_keyStep->setSingleShot(true);
    m_keyStep->setInterval(0);
    connect(m_keyStep, &QTimer::timeout, this, [this] { readMoreKeys(KeyStep); });
}

RecordSet::~RecordSet()
{
    ++*m_countJob;
}

void RecordSet::openTable(Database &db, const QString &table, KeysAtOpen keys)
{
    close();
    const QString stored = db.tableName(table);
    if (stored.isEmpty())
        throw KvlError(1, QStringLiteral("no such table: %1").arg(table));
    open(db, stored, {}, {}, keys);
}

void RecordSet::openQuery(Database &db, const QString &sql, const QVariantList &values, const QString &rowsOf)
{
    close();
    QString stored;
    if (!rowsOf.isEmpty()) {
        stored = db.tableName(rowsOf);
        if (stored.isEmpty())
            throw KvlError(1, QStringLiteral("no such table: %1").arg(rowsOf));
    }
    open(db, stored, trimmedQuery(sql), values);
}

void RecordSet::open(Database &db, const QString &table, const QString &sql, const QVariantList &values,
                     KeysAtOpen keys)
{
    m_db = &db;
    m_table = table;
    m_sql = sql;
    m_values = values;
    try {
        apply(load({}, keys));
    } catch (...) {
        close();
        throw;
    }
}

void RecordSet::requery()
{
    if (!isOpen())
        return;
    apply(load(m_sort));
}

void RecordSet::close()
{
    const bool wasOpen = isOpen();
    if (wasOpen)
        emit aboutToReload();
    m_db = nullptr;
    m_table.clear();
    m_sql.clear();
    m_values.clear();
    m_sort.clear();
    m_keyed = true;
    m_fields.clear();
    m_fieldIndex.clear();
    m_keys.clear();
    m_keyTotal = -1;
    ++*m_countJob;
    m_keyStep->stop();
    m_rows.clear();
    m_cache.clear();
    m_pos = -1;
    if (wasOpen) {
        emit reloaded();
        emit currentRowChanged(m_pos);
    }
}

QString RecordSet::fromClause() const
{
    return m_sql.isEmpty() ? quoteName(m_table) : QStringLiteral("(%1)").arg(m_sql);
}

RecordSet::Loaded RecordSet::load(const QString &sortField, KeysAtOpen keys) const
{
    Loaded l;
    const QString from = fromClause();
    const bool storedOrder = m_sql.isEmpty() && sortField.isEmpty();
    if (storedOrder) {
        // A table in stored order: its first rows, whole, with their rowids and the names of its
        // fields in one statement; its count on a thread of its own and the other rowids from the
        // event loop, or either at once when it is wanted.
        QStringList names;
        l.firstRows = m_db->rows(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT %2")
                                     .arg(from, QString::number(FirstKeys)),
                                 {}, &names);
        l.fields = names.mid(1);
        l.keys.reserve(l.firstRows.size());
        for (const Row &row : std::as_const(l.firstRows))
            l.keys.append(row.value(0).toLongLong());
        if (l.keys.size() == FirstKeys && keys == KeysAtOpen::All) {
            l.keys += m_db->rowidsAfter(m_table, l.keys.last());
        } else if (l.keys.size() == FirstKeys) {
            l.total = Uncounted;
            l.highestRowid = m_db->integers(QStringLiteral("SELECT max(rowid) FROM %1").arg(from)).value(0);
        }
        return l;
    }
    if (m_sql.isEmpty()) {
        l.fields = m_db->columns(m_table);
    } else {
        const QSqlRecord record = m_db->query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(from), m_values).record();
        for (int i = 0; i < record.count(); ++i)
            l.fields << record.fieldName(i);
        l.keyed = !l.fields.isEmpty() && l.fields.first().compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
        if (l.keyed)
            l.fields.removeFirst();
    }

    // The engine reads the rowids, and the sort field's values with them in one pass; they are
    // ordered here, so that numbers, dates and texts each sort as a person reads them.
    const QString order = m_sql.isEmpty() ? QStringLiteral(" ORDER BY rowid") : QString();
    SortOrder sortOrder(sortKeyKind(sortField));
    if (l.keyed && sortField.isEmpty()) {
        l.keys = m_db->integers(QStringLiteral("SELECT rowid FROM %1%2").arg(from, order), m_values);
    } else if (l.keyed) {
        m_db->walk(QStringLiteral("SELECT rowid, %1 FROM %2%3").arg(quoteName(sortField), from, order), m_values,
                   [&](const RowView &row) {
                       l.keys.append(row.integer(0));
                       sortOrder.add(row.text(1));
                       return true;
                   });
    } else {
        l.rows = m_db->rows(QStringLiteral("SELECT * FROM %1").arg(from), m_values);
        if (!sortField.isEmpty()) {
            const int column = int(l.fields.indexOf(sortField));
            for (const Row &r : std::as_const(l.rows))
                sortOrder.add(r.value(column).toString());
        }
    }
    if (!sortField.isEmpty())
        applyOrder(l, sortOrder.take());
    return l;
}

void RecordSet::applyOrder(Loaded &l, const QVector<int> &order)
{
    if (l.keyed) {
        QVector<qint64> keys(l.keys.size());
        for (int i = 0; i < order.size(); ++i)
            keys[i] = l.keys[order[i]];
        l.keys = std::move(keys);
    } else {
        QVector<Row> rows(l.rows.size());
        for (int i = 0; i < order.size(); ++i)
            rows[i] = std::move(l.rows[order[i]]);
        l.rows = std::move(rows);
    }
}

void RecordSet::apply(Loaded &&loaded)
{
    emit aboutToReload();
    m_fields = std::move(loaded.fields);
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].toCaseFolded(), i);
    m_keyed = loaded.keyed;
    m_keys = std::move(loaded.keys);
    m_keyTotal = loaded.total;
    m_highestRowid = loaded.highestRowid;
    m_keyStep->stop();
    if (m_keyTotal == Uncounted)
        countOnAThread();
    else if (keysPending())
        m_keyStep->start();
    m_rows = std::move(loaded.rows);
    m_cache.clear();
    m_emptyRow = Row(m_fields.size());
    for (const Row &read : std::as_const(loaded.firstRows))
        cacheRow(read);
    m_pos = isEmpty() ? -1 : 0;
    emit reloaded();
    emit currentRowChanged(m_pos);
}

int RecordSet::recordCount() const
{
    if (!m_keyed)
        return int(m_rows.size());
    takeCount();
    return int(keysPending() ? m_keyTotal : m_keys.size());
}

int RecordSet::countSoFar() const
{
    return m_keyTotal == Uncounted ? int(m_keys.size()) : recordCount();
}

int RecordSet::countAtMost() const
{
    if (m_keyTotal != Uncounted)
        return recordCount();
    return int(std::clamp<qint64>(m_highestRowid, m_keys.size(), std::numeric_limits<int>::max()));
}

void RecordSet::takeCount() const
{
    if (m_keyTotal != Uncounted)
        return;
    ++*m_countJob; // a thread's count not begun yet is not needed now
    setCount(m_db->integers(QStringLiteral("SELECT count(*) FROM %1").arg(fromClause())).value(0));
}

void RecordSet::countOnAThread()
{
    const quint64 job = ++*m_countJob;
    if (!QCoreApplication::instance() || thread() != QCoreApplication::instance()->thread()) {
        // The answer comes back through the program's main thread: a set that lives on another
        // thread is counted by its first step from its own event loop instead.
        m_keyStep->start();
        return;
    }
    QThreadPool::globalInstance()->start(
        [job, latest = m_countJob, self = QPointer<RecordSet>(this), path = QFileInfo(m_db->path()).absoluteFilePath(),
         table = m_table] {
            if (*latest != job)
                return; // the set has closed or opened another source since
            const qint64 count = Database::countOnItsOwn(path, table);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [job, self, count] {
                    if (self)
                        self->countArrived(job, count);
                },
                Qt::QueuedConnection);
        });
}

void RecordSet::countArrived(quint64 job, qint64 count)
{
    if (job != *m_countJob || m_keyTotal != Uncounted)
        return; // counted here meanwhile, or another source opened
    if (count < 0)
        takeCount(); // the thread could not read the file: counted here
    else
        setCount(count);
}

void RecordSet::setCount(qint64 count) const
{
    m_keyTotal = count;
    if (m_keyTotal == m_keys.size()) {
        m_keyTotal = -1;
        m_keyStep->stop();
    } else {
        m_keyStep->start(); // the other rowids, from the event loop
    }
    // Whoever shows the rows learns of them from the event loop, never from within a read.
    auto *self = const_cast<RecordSet *>(this);
    QMetaObject::invokeMethod(self, [self] { emit self->counted(); }, Qt::QueuedConnection);
}

void RecordSet::ensureKeys(qint64 count) const
{
    if (keysPending() && (count < 0 || count > m_keys.size()))
        readMoreKeys(count < 0 ? -1 : std::max<qint64>(count - m_keys.size(), KeyStep));
}

void RecordSet::readMoreKeys(qint64 limit) const
{
    takeCount(); // first, so that a change by another writer between the count and the rowids shows
    if (!keysPending())
        return;
    const qint64 after = m_keys.isEmpty() ? 0 : m_keys.last();
    const QVector<qint64> more =
        limit < 0 ? m_db->rowidsAfter(m_table, after)
                  : m_db->integers(QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT %2")
                                       .arg(quoteName(m_table), QString::number(limit)),
                                   {after});
    m_keys += more;
    const bool ended = limit < 0 || more.size() < limit;
    if (!ended && m_keys.size() < m_keyTotal) {
        m_keyStep->start();
        return;
    }
    if (!ended)
        readMoreKeys(-1); // more rows than were counted: read them all and say so below
    if (!keysPending())
        return;
    const qint64 counted = m_keyTotal;
    m_keyTotal = -1;
    m_keyStep->stop();
    if (counted != m_keys.size()) {
        // Another writer changed the table between the count and the rowids: whoever shows the
        // rows reads them again, from the event loop, never from within a read.
        auto *self = const_cast<RecordSet *>(this);
        QMetaObject::invokeMethod(
            self,
            [self] {
                emit self->aboutToReload();
                self->m_cache.clear();
                self->m_pos = std::min(self->m_pos, self->recordCount() - 1);
                emit self->reloaded();
                emit self->currentRowChanged(self->m_pos);
            },
            Qt::QueuedConnection);
    }
}

bool RecordSet::isBOF() const
{
    return isEmpty() || m_pos < 0;
}

bool RecordSet::isEOF() const
{
    return isEmpty() || (m_pos >= 0 && !hasRow(m_pos));
}

int RecordSet::absolutePosition() const
{
    if (!isOpen() || isEmpty())
        return PosUnknown;
    if (isBOF())
        return PosBOF;
    if (isEOF())
        return PosEOF;
    return m_pos + 1;
}

void RecordSet::setPosition(int row)
{
    if (row == m_pos)
        return;
    m_pos = row;
    emit currentRowChanged(m_pos);
}

void RecordSet::moveFirst()
{
    if (isEmpty())
        noCurrentRecord();
    setPosition(0);
}

void RecordSet::moveLast()
{
    if (recordCount() == 0)
        noCurrentRecord();
    setPosition(recordCount() - 1);
}

void RecordSet::moveNext()
{
    if (isEOF())
        noCurrentRecord();
    setPosition(m_pos + 1);
}

void RecordSet::movePrevious()
{
    if (isBOF())
        noCurrentRecord();
    setPosition(m_pos - 1);
}

void RecordSet::moveTo(int row)
{
    if (!hasRow(row))
        noCurrentRecord();
    setPosition(row);
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_fieldIndex.value(name.toCaseFolded(), -1);
}

void RecordSet::requireCurrent() const
{
    if (isBOF() || isEOF())
        noCurrentRecord();
}

QVariant RecordSet::value(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        itemNotFound();
    requireCurrent();
    return valueAt(m_pos, column);
}

qint64 RecordSet::rowid() const
{
    requireCurrent();
    return rowidAt(m_pos);
}

qint64 RecordSet::rowidAt(int row) const
{
    if (!hasRow(row))
        noCurrentRecord();
    if (!m_keyed)
        return -1;
    ensureKeys(row + 1);
    return m_keys[row];
}

int RecordSet::rowOf(qint64 rowid) const
{
    if (!m_keyed)
        return -1;
    // Rowids not read yet are higher than every one read, as they come in stored order.
    if (keysPending() && (m_keys.isEmpty() || rowid > m_keys.last()))
        ensureKeys(-1);
    if (m_sql.isEmpty() && m_sort.isEmpty()) {
        // A table in stored order: its rowids rise (the search below still finds any that do not).
        if (const auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), rowid);
            it != m_keys.cend() && *it == rowid)
            return int(it - m_keys.cbegin());
    }
    const auto it = std::find(m_keys.cbegin(), m_keys.cend(), rowid);
    return it == m_keys.cend() ? -1 : int(it - m_keys.cbegin());
}

QVariant RecordSet::valueAt(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        itemNotFound();
    if (!hasRow(row))
        noCurrentRecord();
    return rowAt(row).value(column);
}

const RecordSet::Row &RecordSet::rowAt(int row) const
{
    if (!m_keyed)
        return m_rows[row];
    if (const qint64 blockEnd = row - row % BlockSize + BlockSize; blockEnd > m_keys.size())
        ensureKeys(std::min<qint64>(blockEnd, recordCount()));
    if (const Row *cached = m_cache.object(m_keys[row]))
        return *cached;
    fetchBlock(row);
    const Row *fetched = m_cache.object(m_keys[row]);
    return fetched ? *fetched : m_emptyRow;
}

qint64 RecordSet::cacheRow(const Row &read) const
{
    const qint64 id = read.value(0).toLongLong();
    auto *values = new Row(read.mid(1, fieldCount()));
    values->resize(fieldCount());
    m_cache.insert(id, values);
    return id;
}

void RecordSet::fetchBlock(int row) const
{
    const int first = row - row % BlockSize;
    const int last = std::min(first + BlockSize, int(m_keys.size())); // the block's rowids are read
    QVariantList bound = m_values;
    QStringList marks;
    QVector<qint64> wanted;
    for (int r = first; r < last; ++r) {
        if (r == row || !m_cache.contains(m_keys[r])) {
            wanted.append(m_keys[r]);
            bound.append(m_keys[r]);
            marks << QStringLiteral("?");
        }
    }
    const QString columns = m_sql.isEmpty() ? QStringLiteral("rowid, *") : QStringLiteral("*");
    QVector<Row> rows;
    if (m_sql.isEmpty() && std::is_sorted(wanted.cbegin(), wanted.cend()) && !wanted.isEmpty() &&
        wanted.back() - wanted.front() < 2 * BlockSize) {
        // Rows stored one after another (a table in stored order): one range of the table.
        rows = m_db->rows(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid BETWEEN ? AND ?").arg(fromClause()),
                          {wanted.front(), wanted.back()});
        rows.removeIf([&](const Row &read) {
            return !std::binary_search(wanted.cbegin(), wanted.cend(), read.value(0).toLongLong());
        });
    } else {
        rows = m_db->rows(QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)")
                              .arg(columns, fromClause(), marks.join(QLatin1Char(','))),
                          bound);
    }
    for (const Row &read : std::as_const(rows))
        wanted.removeOne(cacheRow(read));
    // A record removed by another connection meanwhile shows as empty until the next requery.
    for (qint64 id : std::as_const(wanted))
        m_cache.insert(id, new Row(fieldCount()));
}

QByteArrayView WalkedRecord::text(int column) const
{
    if (column < 0 || column >= m_columns)
        return {};
    if (m_row)
        return m_row->text(column + 1);
    if (m_bytes)
        return QByteArrayView(m_bytes + m_ends[column], m_ends[column + 1] - m_ends[column]);
    if (m_values) {
        const QVariant &value = m_values->at(column);
        m_scratch = value.isNull() ? QByteArray() : value.toString().toUtf8();
        return m_scratch;
    }
    return {};
}

bool RecordSet::walk(const std::function<bool(const WalkedRecord &)> &onRecord) const
{
    if (!isOpen())
        return true;
    WalkedRecord record;
    record.m_columns = fieldCount();
    const WalkedRecord missing = record; // a record gone from the table: every value empty
    if (!m_keyed) {
        const QVector<Row> rows = m_rows; // shared: the walk keeps its rows should the set be read again
        for (const Row &row : rows) {
            record.m_values = &row;
            if (!onRecord(record))
                return false;
        }
        return true;
    }

    ensureKeys(-1);
    const QVector<qint64> keys = m_keys;
    if (keys.isEmpty())
        return true;
    // Read with the rowid first, then the fields.
    const QString select = QStringLiteral("SELECT %1 FROM %2 ")
                               .arg(m_sql.isEmpty() ? QStringLiteral("rowid, *") : QStringLiteral("*"), fromClause());
    const bool rising = std::adjacent_find(keys.cbegin(), keys.cend(), std::greater_equal<qint64>()) == keys.cend();
    if (rising) {
        // Rows in stored order: one statement walks them, passing over the rows the set does not hold.
        qsizetype next = 0;
        bool stopped = false;
        QVariantList bound = m_values;
        bound << keys.first() << keys.last();
        m_db->walk(select + QStringLiteral("WHERE rowid BETWEEN ? AND ? ORDER BY rowid"), bound,
                   [&](const RowView &found) {
                       const qint64 id = found.integer(0);
                       for (; next < keys.size() && keys[next] < id; ++next) {
                           if (!onRecord(missing))
                               return !(stopped = true);
                       }
                       if (next == keys.size())
                           return false;
                       if (keys[next] != id)
                           return true;
                       ++next;
                       record.m_row = &found;
                       if (!onRecord(record))
                           return !(stopped = true);
                       return next < keys.size();
                   });
        for (; !stopped && next < keys.size(); ++next) {
            if (!onRecord(missing))
                return false;
        }
        return !stopped;
    }

    // Rows in another order, in blocks of many: their rowids are read in rising order, a few
    // hundred by each statement, so that rows lying near one another in the table are read
    // together; their texts are held, and the block is handed on in the order shown.
    constexpr qsizetype WalkBlock = 65536; // rows held at once
    constexpr qsizetype ReadBlock = 500; // rowids bound to one statement
    const int n = fieldCount();
    QByteArray bytes;
    QVector<qsizetype> ends; // per row read: where it begins, then where each field ends
    QHash<qint64, qsizetype> rowAt;
    QVector<qint64> ascending;
    for (qsizetype start = 0; start < keys.size(); start += WalkBlock) {
        const qsizetype end = std::min(keys.size(), start + WalkBlock);
        ascending = keys.mid(start, end - start);
        std::sort(ascending.begin(), ascending.end());
        bytes.clear();
        ends.clear();
        rowAt.clear();
        rowAt.reserve(end - start);
        for (qsizetype from = 0; from < ascending.size(); from += ReadBlock) {
            const qsizetype to = std::min(ascending.size(), from + ReadBlock);
            QVariantList bound = m_values;
            for (qsizetype i = from; i < to; ++i)
                bound << ascending[i];
            QString sql = select + QStringLiteral("WHERE rowid IN (") + QStringLiteral("?,").repeated(to - from);
            sql.back() = QLatin1Char(')');
            m_db->walk(sql, bound, [&](const RowView &found) {
                rowAt.insert(found.integer(0), ends.size());
                ends << bytes.size();
                for (int c = 1; c <= n; ++c) {
                    bytes.append(found.text(c));
                    ends << bytes.size();
                }
                return true;
            });
        }
        for (qsizetype i = start; i < end; ++i) {
            const auto it = rowAt.constFind(keys[i]);
            if (it == rowAt.cend()) {
                if (!onRecord(missing))
                    return false;
                continue;
            }
            record.m_bytes = bytes.constData();
            record.m_ends = ends.constData() + *it;
            if (!onRecord(record))
                return false;
        }
    }
    return true;
}

void RecordSet::requireUpdatable() const
{
    if (!isUpdatable())
        notUpdatable();
}

QString RecordSet::assignments(const FieldValues &values, QVariantList &bound, const QString &separator,
                               QString *placeholders) const
{
    QStringList parts;
    QStringList marks;
    for (const auto &[field, value] : values) {
        const int column = fieldIndex(field);
        if (column < 0)
            itemNotFound();
        parts << quoteName(m_fields[column]) + separator;
        marks << QStringLiteral("?");
        bound << value;
    }
    if (placeholders)
        *placeholders = marks.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(", "));
}

qint64 RecordSet::addNew(const FieldValues &values, const BeforeShown &beforeShown)
{
    requireUpdatable();
    ensureKeys(-1); // the new row goes after every one the table holds
    if (isQuery())  // a new record need not meet the query
        notUpdatable();
    QVariantList bound;
    QString marks;
    const QString names = assignments(values, bound, {}, &marks);
    const QString table = quoteName(m_table);
    if (values.isEmpty())
        m_db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    else
        m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names, marks), bound);
    const qint64 id = m_db->lastInsertRowid();
    if (beforeShown)
        beforeShown(id);

    const int row = recordCount();
    emit rowAboutToBeInserted(row);
    m_keys.append(id);
    emit rowInserted(row);
    setPosition(row);
    return id;
}

void RecordSet::update(qint64 rowid, const FieldValues &values, const BeforeShown &beforeShown)
{
    requireUpdatable();
    if (values.isEmpty())
        return;
    QVariantList bound;
    const QString set = assignments(values, bound, QStringLiteral(" = ?"));
    bound << rowid;
    const int changed =
        m_db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoteName(m_table), set), bound);
    if (changed == 0) {
        m_cache.remove(rowid);
        recordDeleted();
    }
    if (beforeShown)
        beforeShown(rowid);
    m_cache.remove(rowid);
    const int row = rowOf(rowid);
    if (row >= 0)
        emit rowChanged(row);
}

void RecordSet::deleteRow(qint64 rowid, const BeforeShown &beforeShown)
{
    requireUpdatable();
    ensureKeys(-1);
    // The entry's codes go with it, in one transaction.
    Transaction transaction(*m_db);
    entryCodes::removeEntry(*m_db, m_table, rowid);
    const int deleted = m_db->exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(m_table)), {rowid});
    transaction.commit();
    if (deleted > 0 && beforeShown)
        beforeShown(rowid);
    m_cache.remove(rowid);
    const int row = rowOf(rowid);
    if (row >= 0)
        removeKeyAt(row);
    if (deleted == 0)
        recordDeleted();
}

void RecordSet::deleteCurrent(const BeforeShown &beforeShown)
{
    requireCurrent();
    deleteRow(rowidAt(m_pos), beforeShown);
}

void RecordSet::removeKeyAt(int row)
{
    emit rowAboutToBeRemoved(row);
    m_keys.remove(row);
    emit rowRemoved(row);
    const int count = recordCount();
    int pos = m_pos;
    if (count == 0)
        pos = -1;
    else if (pos > row || pos >= count)
        pos = std::max(0, pos - 1);
    // The current record changed when the position moved or when the deleted record was current.
    if (pos != m_pos || pos == row) {
        m_pos = pos;
        emit currentRowChanged(m_pos);
    }
}

void RecordSet::setSort(const QString &field)
{
    if (!isOpen())
        noCurrentRecord();
    QString stored;
    if (!field.isEmpty()) {
        const int column = fieldIndex(field);
        if (column < 0)
            itemNotFound();
        stored = m_fields[column];
    }
    Loaded loaded = load(stored);
    m_sort = stored;
    apply(std::move(loaded));
}

} // namespace kvl
