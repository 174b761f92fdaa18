#pragma once

#include <QAbstractTableModel>

namespace kvl {

class RecordSet;

// The grid's model over a record set: one column per field (headed by its name), one row per
// record, read-only. Values are read from the record set as the view asks for them, so a large
// table costs only the rows on screen. A single added, changed or deleted record updates only
// its row; a new source, a sort or a requery resets the model. A table opened before it is counted
// shows the rows known so far; the others are added when its count arrives, or before the record
// set says anything else, so that every row and position it names is one the model has.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The rowid of a row (qint64; -1 for a query read without rowids).
    static constexpr int RowIdRole = Qt::UserRole + 1;

    explicit RecordSetModel(RecordSet *recordSet, QObject *parent = nullptr);

    RecordSet *recordSet() const { return m_recordSet; }
    int rowOf(qint64 rowid) const;
    qint64 rowidAt(int row) const;
    // The record set's current row (-1 at BOF, rowCount() at EOF).
    int currentRow() const;

    // Counts a table whose count has not arrived yet, now, and adds its rows: before a person's key
    // or drag of the scroll bar, which may go beyond the rows shown so far.
    void completeCount();
    // The most rows there can be once the count has arrived (RecordSet::countAtMost).
    int rowCountAtMost() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The record set moved to another record; a view selects this row to follow it.
    void currentRowChanged(int row);

private:
    // Adds (or removes) rows to match the records the record set knows of.
    void followCount();

    RecordSet *m_recordSet;
    int m_rows = 0; // the rows the model has told its views of
};

} // namespace kvl
