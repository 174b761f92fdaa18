/*
 * Serves the lines of a movement report to a table view while holding only their ids. load asks
 * the report for the ids in order, and a shown row is read through block, which fetches the lines
 * of 256 consecutive ids in one call and keeps at most 16 such blocks, dropping the least recently
 * used. The ids alone set the row count, and data and lineAt find a row's line in its block by id.
 * Every load or clear drops the held blocks along with the ids.
 */
#include "MovementModel.h"

#include "common/KvlError.h"

#include <QBrush>

namespace kvl {

MovementModel::MovementModel(QObject *parent) : QAbstractTableModel(parent) {}

void MovementModel::load(MovementReport *report, const MovementQuery &query)
{
    // The ids are read before the reset begins, so a KvlError from lineIds leaves the model
    // showing its old lines.
    QVector<qint64> ids = report ? report->lineIds(query) : QVector<qint64>();
    beginResetModel();
    m_report = report;
    m_ids = std::move(ids);
    m_blocks.clear();
    m_recent.clear();
    endResetModel();
}

void MovementModel::clear()
{
    beginResetModel();
    m_report = nullptr;
    m_ids.clear();
    m_blocks.clear();
    m_recent.clear();
    endResetModel();
}

const QVector<MovementLine> &MovementModel::block(int index) const
{
    auto found = m_blocks.find(index);
    if (found == m_blocks.end()) {
        // At 16 held blocks the least recently used one, first in m_recent, is dropped before the
        // new one is read.
        if (m_recent.size() >= KeptBlocks)
            m_blocks.remove(m_recent.takeFirst());
        QVector<MovementLine> lines;
        try {
            // Block 3 covers rows 768 to 1023; mid gives fewer ids for the last block of the list.
            lines = m_report->lines(m_ids.mid(qsizetype(index) * BlockRows, BlockRows));
        } catch (const KvlError &) {
            // A journal that cannot be read now shows empty lines; the next Show says why.
        }
        // An empty block is kept after a failed read too, so it is not read again until it is
        // dropped or the model reloads.
        found = m_blocks.insert(index, lines);
    } else {
        m_recent.removeOne(index);
    }
    m_recent.append(index);
    // The reference lasts only until the next call, which may insert or drop blocks.
    return found.value();
}

MovementLine MovementModel::lineAt(int row) const
{
    if (!m_report || row < 0 || row >= m_ids.size())
        return {};
    const QVector<MovementLine> &lines = block(row / BlockRows);
    // Row 600, for example, is position 88 of block 2.
    const int at = row % BlockRows;
    // A line taken out of the journal behind the report's back is not in its block.
    if (at < lines.size() && lines.at(at).id == m_ids.at(row))
        return lines.at(at);
    // The block holds fewer lines than ids when some are gone, so the rest shift and are found by
    // id.
    for (const MovementLine &line : lines) {
        if (line.id == m_ids.at(row))
            return line;
    }
    return {};
}

int MovementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_ids.size());
}

int MovementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(movementColumns().size());
}

QVariant MovementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_ids.size())
        return {};
    const int column = index.column();
    // Columns 6 to 10 are Before, Change, After, Price and Value.
    if (role == Qt::TextAlignmentRole)
        return column >= 6 && column <= 10 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return {};
    const MovementLine line = lineAt(index.row());
    // A line no longer in the journal has id 0 and shows as an empty row.
    if (line.id == 0)
        return {};
    if (role == Qt::ForegroundRole)
        return (column == 7 || column == 10) && line.change < 0 ? QVariant(QBrush(Qt::red)) : QVariant();
    return movementLineTexts(line).value(column);
}

QVariant MovementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return movementColumns().value(section);
    // Rows are numbered from 1.
    return section + 1;
}

} // namespace kvl
