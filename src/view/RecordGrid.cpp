#include "RecordGrid.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace kvl {

namespace {

constexpr int minColumnWidth = 60;
constexpr int maxColumnWidth = 280;
constexpr int cellPadding = 16;    // the cell's margins and grid line
constexpr int headingPadding = 24; // the heading's margins and a sort mark

} // namespace

void configureRecordGrid(QTableView *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(false);
}

void sizeGridColumns(QTableView *grid, int sampleRows)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const QFontMetrics cells(grid->font());
    const QFontMetrics heading(grid->horizontalHeader()->font());
    const int rows = std::min(model->rowCount(), std::max(0, sampleRows));
    for (int c = 0; c < model->columnCount(); ++c) {
        int width = heading.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + headingPadding;
        for (int r = 0; r < rows; ++r)
            width = std::max(width, cells.horizontalAdvance(model->index(r, c).data().toString()) + cellPadding);
        grid->setColumnWidth(c, std::clamp(width, minColumnWidth, maxColumnWidth));
    }
}

} // namespace kvl
