#pragma once

#include "Chart.h"

#include <QWidget>

namespace kvl {

// A chart on the screen, drawn by the same code as its PNG file and its PDF page.
class ChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ChartView(QWidget *parent = nullptr);

    void setData(const ChartData &data);
    const ChartData &data() const { return m_data; }

    QSize sizeHint() const override { return {480, 300}; }
    QSize minimumSizeHint() const override { return {320, 220}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChartData m_data;
};

} // namespace kvl
