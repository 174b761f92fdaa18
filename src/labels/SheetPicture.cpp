/*
 * Draws a scaled sheet of label cells and turns a click back into a cell number. show() stores the
 * layout, the start cell and the count of filled cells, then asks for a repaint. pageRect() fits
 * the page into the widget; cellRect() and mousePressEvent() use the same scale to map layout
 * units to widget pixels and back, so a clicked point lands on the cell that was drawn there.
 */
#include "SheetPicture.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kvl {

SheetPicture::SheetPicture(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(150, 190);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click the label to start at"));
}

void SheetPicture::show(const LabelLayout &layout, int start, int filled)
{
    m_layout = layout;
    m_start = start;
    m_filled = filled;
    update();
}

QRectF SheetPicture::pageRect() const
{
    if (m_layout.page.isEmpty())
        return {};
    // Keeps 4 pixels free on each side and takes the smaller of the two ratios so the whole page
    // fits: a 210 x 297 page in a 150 x 190 widget gets min(142/210, 182/297) = 0.613, so it is
    // drawn 128.7 x 182 and centred.
    const double scale = std::min((width() - 8) / m_layout.page.width(), (height() - 8) / m_layout.page.height());
    const QSizeF size = m_layout.page * scale;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QRectF SheetPicture::cellRect(int cell) const
{
    const QRectF page = pageRect();
    // The page keeps its proportions, so the width ratio is the scale in both directions.
    const double scale = page.width() / m_layout.page.width();
    const QRectF c = m_layout.cell(cell);
    return QRectF(page.topLeft() + c.topLeft() * scale, c.size() * scale);
}

void SheetPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_layout.page.isEmpty() || m_layout.perPage() <= 0)
        return;
    p.fillRect(pageRect(), Qt::white);
    p.setPen(Qt::darkGray);
    p.drawRect(pageRect());
    // Cells past the 2000th are not drawn.
    for (int i = 0; i < m_layout.perPage() && i < 2000; ++i) {
        const QRectF r = cellRect(i);
        // The start cell is dark even when nothing is filled; the cells from start to start +
        // filled - 1 after it are light, the rest grey.
        const bool used = i >= m_start && i < m_start + m_filled;
        p.fillRect(r, i == m_start ? QColor(70, 130, 200) : used ? QColor(180, 205, 235) : QColor(238, 238, 238));
        p.setPen(QColor(150, 150, 150));
        p.drawRect(r);
    }
}

void SheetPicture::mousePressEvent(QMouseEvent *event)
{
    const QRectF page = pageRect();
    // With no callback set, or no page to map to, a click does nothing.
    if (page.isEmpty() || !chosen)
        return;
    const double scale = page.width() / m_layout.page.width();
    // The click is moved to the page's corner and divided by the drawing scale, so cellAt gets a
    // point in layout units; a negative result is taken as no cell.
    const int cell = m_layout.cellAt((event->position() - page.topLeft()) / scale);
    if (cell >= 0)
        chosen(cell);
}

} // namespace kvl
