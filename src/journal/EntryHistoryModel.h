#pragma once

#include "EntryHistory.h"

#include <QAbstractTableModel>

namespace kvl {

// The lines of an entry's history as a table: When, Kind, Before, Change, After, Price, Value,
// Note. A change the journal did not see is red; an undone movement and what was brought forward
// are grey. Qt::UserRole gives a line's movement id (0 for the lines that are no movement).
class EntryHistoryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { When, Kind, Before, Change, After, Price, Value, Note, ColumnCount };

    explicit EntryHistoryModel(QObject *parent = nullptr);

    void setLines(QList<HistoryLine> lines);
    const QList<HistoryLine> &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a line shows in a column.
    static QString text(const HistoryLine &line, int column);

private:
    QList<HistoryLine> m_lines;
};

} // namespace kvl
