#include "ChartView.h"

#include <QPainter>

namespace kvl {

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartView::setData(const ChartData &data)
{
    m_data = data;
    update();
}

void ChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_data.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, m_data.title.isEmpty() ? QString() : m_data.title);
        return;
    }
    chart::paint(m_data, painter, QRectF(rect()));
}

} // namespace kvl
