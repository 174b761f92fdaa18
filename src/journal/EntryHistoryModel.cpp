/*
 * Presents history lines as a read-only table of eight columns. setLines replaces the whole list
 * with a model reset, and data answers display, tooltip, alignment, colour and UserRole requests
 * for each cell. Cell texts come from the static text function, which FrmHistory also uses to word
 * its undo question. Lines that are no movement leave the movement-only columns blank.
 */
#include "EntryHistoryModel.h"

#include "common/NumberText.h"
#include "records/StockLogic.h"

#include <QBrush>
#include <QColor>

namespace kvl {

namespace {

// A plus sign goes before a positive change only when it does not print as 0, so a tiny positive
// residue never shows as +0. Worked: 3 gives +3; negatives and zero appear as decimalText writes
// them.
QString signedText(double value)
{
    const QString text = decimalText(value);
    return value > 0 && text != QLatin1String("0") ? QLatin1Char('+') + text : text;
}

} // namespace

EntryHistoryModel::EntryHistoryModel(QObject *parent) : QAbstractTableModel(parent) {}

void EntryHistoryModel::setLines(QList<HistoryLine> lines)
{
    // A reset rather than row inserts makes the view drop its current index, so callers choose a
    // row again afterwards.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int EntryHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int EntryHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString EntryHistoryModel::text(const HistoryLine &line, int column)
{
    using Type = HistoryLine::Type;
    const bool movement = line.type == Type::Movement;
    switch (column) {
    case When:
        return movementTimeText(line.when);
    case Kind:
        // Each type has its own case. The break after this switch is reached only for a value
        // outside the enum, which ends in an empty text.
        switch (line.type) {
        case Type::Movement:
            return line.kind;
        case Type::OutsideChange:
            return QStringLiteral("Outside change");
        case Type::BroughtForward:
            return QStringLiteral("Brought forward");
        }
        break;
    case Before:
        // A BroughtForward line has no before or change, only the amount held, so those cells stay
        // blank; an OutsideChange shows all three.
        return line.type == Type::BroughtForward ? QString() : decimalText(line.before);
    case Change:
        return line.type == Type::BroughtForward ? QString() : signedText(line.change);
    case After:
        return decimalText(line.after);
    case Price:
        return movement ? decimalText(line.price) : QString();
    case Value:
        return movement ? totalText(line.value) : QString();
    case Note:
        // An undone movement gets the undoing time added to its note, after a semicolon when the
        // note is not empty.
        if (line.undoneBy > 0) {
            const QString undone = QStringLiteral("Undone on %1").arg(movementTimeText(line.undoneWhen));
            return line.note.isEmpty() ? undone : line.note + QStringLiteral("; ") + undone;
        }
        return line.note;
    default:
        break;
    }
    return {};
}

QVariant EntryHistoryModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list and columns from ColumnCount on give no data.
    if (!index.isValid() || index.row() >= m_lines.size() || index.column() >= ColumnCount)
        return {};
    const HistoryLine &line = m_lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return text(line, index.column());
    case Qt::ToolTipRole:
        // Only the Note column has a tooltip, so a note cut off by the column width can still be
        // read whole.
        return index.column() == Note ? text(line, Note) : QVariant();
    case Qt::TextAlignmentRole:
        // Before through Value are the numeric columns and sit together in the Column enum, so one
        // range check covers them.
        if (index.column() >= Before && index.column() <= Value)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // OutsideChange is checked first, so red wins over grey.
        if (line.type == HistoryLine::Type::OutsideChange)
            return QBrush(QColor(200, 0, 0));
        if (line.type == HistoryLine::Type::BroughtForward || line.undoneBy > 0)
            return QBrush(QColor(110, 110, 110));
        return {};
    case Qt::UserRole:
        return line.id;
    default:
        return {};
    }
}

QVariant EntryHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The captions follow the Column enum's order. A section outside it gives an empty QVariant.
    static const char *const captions[ColumnCount] = {"When", "Kind", "Before", "Change", "After", "Price", "Value",
                                                      "Note"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace kvl
