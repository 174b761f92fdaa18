/*
 * Shows a RecordSet to Qt views as a flat, read-only table, turning its reload, insert, remove,
 * change and move signals into model resets, row insertions and removals, and dataChanged. m_rows
 * is the row count the views have been told, and it can lag behind the record set while a table's
 * count is still pending. followCount brings m_rows up or down to countSoFar() as one span. Each
 * per-row handler calls followCount before passing the row on, so any row the record set names
 * already exists in the model.
 */
#include "RecordSetModel.h"

#include "RecordSet.h"
#include "common/KvlError.h"

#include <QtDebug>

#include <algorithm>

namespace kvl {

RecordSetModel::RecordSetModel(RecordSet *recordSet, QObject *parent)
    : QAbstractTableModel(parent), m_recordSet(recordSet)
{
    // Starts from the rows known without counting, so building the model never forces a table to
    // be counted.
    m_rows = recordSet->countSoFar();
    connect(recordSet, &RecordSet::aboutToReload, this, [this] { beginResetModel(); });
    connect(recordSet, &RecordSet::reloaded, this, [this] {
        m_rows = m_recordSet->countSoFar();
        endResetModel();
    });
    connect(recordSet, &RecordSet::counted, this, &RecordSetModel::followCount);
    connect(recordSet, &RecordSet::rowAboutToBeInserted, this, [this](int row) {
        followCount();
        beginInsertRows({}, row, row);
    });
    connect(recordSet, &RecordSet::rowInserted, this, [this] {
        // m_rows changes only between begin and end, so views see the new count exactly when
        // endInsertRows tells them.
        ++m_rows;
        endInsertRows();
    });
    connect(recordSet, &RecordSet::rowAboutToBeRemoved, this, [this](int row) {
        followCount();
        beginRemoveRows({}, row, row);
    });
    connect(recordSet, &RecordSet::rowRemoved, this, [this] {
        --m_rows;
        endRemoveRows();
    });
    connect(recordSet, &RecordSet::rowChanged, this, [this](int row) {
        followCount();
        if (columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(recordSet, &RecordSet::currentRowChanged, this, [this](int row) {
        followCount();
        emit currentRowChanged(row);
    });
}

void RecordSetModel::completeCount()
{
    // The result is thrown away: the call counts the table now, so countSoFar() equals
    // recordCount() and followCount adds the remaining rows.
    m_recordSet->recordCount();
    followCount();
}

int RecordSetModel::rowCountAtMost() const
{
    // The larger of the two, so the result is never below the rows already shown.
    return std::max(m_rows, m_recordSet->countAtMost());
}

void RecordSetModel::followCount()
{
    const int known = m_recordSet->countSoFar();
    // Example: with 200 rows shown and countSoFar() now 5000, rows 200 to 4999 are inserted in one
    // step.
    if (known > m_rows) {
        beginInsertRows({}, m_rows, known - 1);
        m_rows = known;
        endInsertRows();
    } else if (known < m_rows) {
        beginRemoveRows({}, known, m_rows - 1);
        m_rows = known;
        endRemoveRows();
    }
}

int RecordSetModel::rowOf(qint64 rowid) const
{
    return m_recordSet->rowOf(rowid);
}

qint64 RecordSetModel::rowidAt(int row) const
{
    // Checked against the model's own m_rows, not the record set's count; rows outside it give -1
    // without asking the record set.
    return row >= 0 && row < rowCount() ? m_recordSet->rowidAt(row) : -1;
}

int RecordSetModel::currentRow() const
{
    return m_recordSet->currentRow();
}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_recordSet->fieldCount();
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    try {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const QVariant v = m_recordSet->valueAt(index.row(), index.column());
            // Non-null values are shown as text; NULL gives an invalid QVariant, so the cell is
            // empty.
            return v.isNull() ? QVariant() : QVariant(v.toString());
        }
        case RowIdRole:
            return m_recordSet->rowidAt(index.row());
        default:
            return {};
        }
    } catch (const KvlError &e) {
        // A view asks from the event loop, where no exception may pass; the cell stays empty.
        qWarning().noquote() << "Cannot read a record:" << e.description();
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_recordSet->fieldNames().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kvl
