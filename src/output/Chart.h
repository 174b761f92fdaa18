#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QRectF;
class QSize;

namespace kvl {

// One series of a chart: a value for each category (bars) or point (line).
struct ChartSeries
{
    QString name;
    QVector<double> values;
    QColor color;
};

// What a chart shows: bars standing up by category, bars lying across by category (for long
// names, the first category on top), or a line through points named by the categories. Amounts
// on the value axis are written as the program writes numbers, from a round step.
struct ChartData
{
    enum class Kind { Bars, BarsAcross, Line };

    Kind kind = Kind::Bars;
    QString title;
    QStringList categories;
    QVector<ChartSeries> series;
    QString categoryTitle; // the axis of the categories
    QString valueTitle;    // the axis of the amounts

    bool isEmpty() const { return categories.isEmpty() || series.isEmpty(); }
};

// A chart drawn with Qt Charts, the same way on the screen, in a PNG file and in a PDF document.
namespace chart {

// Draws the chart into the rectangle of the painter. It is laid out at `layoutWidth` pixels wide
// (0: the rectangle's own size) and scaled to the rectangle, so a chart printed on paper keeps the
// proportions of its letters.
void paint(const ChartData &data, QPainter &painter, const QRectF &target, int layoutWidth = 0);
// The chart as a picture of the size, on white.
QImage image(const ChartData &data, const QSize &size);
// Writes the picture as a PNG file. Throws KvlError when it cannot be written.
void savePng(const ChartData &data, const QSize &size, const QString &path);

// A round step for an axis from 0 (or the lowest value) to the highest: 1, 2 or 5 times a power of
// ten, giving at most `ticks` steps; and the axis's ends on whole steps.
double niceStep(double low, double high, int ticks = 6);

} // namespace chart

} // namespace kvl
