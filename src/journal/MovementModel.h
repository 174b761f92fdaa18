#pragma once

#include "MovementReport.h"

#include <QAbstractTableModel>
#include <QHash>

namespace kvl {

// The lines of a movement report for a table view: it holds the lines' ids only and reads the
// lines themselves from the journal in blocks as they are shown, a few blocks kept.
class MovementModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MovementModel(QObject *parent = nullptr);

    // Shows the lines of the query (none with a null report). Throws KvlError.
    void load(MovementReport *report, const MovementQuery &query);
    void clear();

    qint64 idAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0; }
    // The line of a row, read when it is not held.
    MovementLine lineAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr int BlockRows = 256;
    static constexpr int KeptBlocks = 16;
    const QVector<MovementLine> &block(int index) const;

    MovementReport *m_report = nullptr;
    QVector<qint64> m_ids;
    mutable QHash<int, QVector<MovementLine>> m_blocks;
    mutable QVector<int> m_recent; // the blocks held, the most recently used last
};

} // namespace kvl
