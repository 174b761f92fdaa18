#pragma once

#include "Chart.h"

#include <QWidget>

namespace kvl {

class Services;

// Asks where to save the chart as a PNG picture (suggesting `name`.png in the printed lists'
// folder), writes it at 1200 x 675 pixels and says where; a failure goes to the error report.
void saveChartPng(Services &services, const ChartData &data, const QString &name);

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
