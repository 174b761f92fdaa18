/*
 * Builds Qt Charts objects from ChartData and draws them through a QGraphicsScene onto any
 * painter, so the screen, a PNG file and other painters share one path. niceStep() picks a round
 * step; valueAxis() uses it to put the value axis's ends on whole steps and name each step;
 * build() makes standing bars, bars across, or a line, with the category axis to match. paint()
 * lays the chart out at a chosen size and scales it into the target rectangle; image() and
 * savePng() build on paint().
 */
#include "Chart.h"

#include "common/KvlError.h"
#include "common/NumberText.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QDir>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace kvl::chart {

double niceStep(double low, double high, int ticks)
{
    const double span = high - low;
    // A span of zero, a negative span or a NaN or infinite one gives a step of 1.
    if (!(span > 0) || !std::isfinite(span))
        return 1;
    const double raw = span / std::max(ticks, 1);
    // The power of ten at or below the raw step; the first of 1, 2, 5 or 10 times it that covers
    // the raw step is the answer. From 0 to 87 in 6 ticks: raw 14.5, power 10, and 2 x 10 = 20 is
    // the first to cover it.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw)
            return m * power;
    }
    return 10 * power;
}

namespace {

// The value axis: from 0 (or below, for negative values) to a whole step above the highest
// value, each step named as the program writes numbers.
QCategoryAxis *valueAxis(const ChartData &data, int ticks)
{
    // Starting both at 0 keeps 0 on the axis: all-positive values start at 0, all-negative ones
    // end at 0.
    double low = 0, high = 0;
    for (const ChartSeries &s : data.series) {
        for (const double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (data.kind == ChartData::Kind::Line && low >= 0) {
        // A line of stock values need not start at 0; it starts a step below its lowest point.
        double lowest = high;
        for (const ChartSeries &s : data.series)
            for (const double v : s.values)
                lowest = std::min(lowest, v);
        const double step = niceStep(lowest, high, ticks);
        // Values from 120 to 180 in 6 ticks: step 10, so the line starts at 110, never below 0;
        // the second niceStep below then gives 20 and an axis from 100 to 180.
        low = std::max(0.0, std::floor(lowest / step) * step - step);
    }
    // All values zero, or a single value equal to the low end, still gives an axis one unit tall.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(low, high, ticks);
    low = std::floor(low / step) * step;
    // Rounding both ends outward to whole steps: 0 to 87 with step 20 becomes 0 to 100.
    high = std::ceil(high / step) * step;
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setMin(low);
    axis->setMax(high);
    axis->setStartValue(low);
    // Half a step of slack lets the top tick through when repeated additions land a hair above
    // high.
    for (int i = 0; low + i * step <= high + step / 2; ++i) {
        const double v = low + i * step;
        // Values within a millionth of a step of 0 are named as 0, so rounding residue is not
        // written as a tiny number.
        axis->append(decimalText(std::abs(v) < step / 1e6 ? 0 : v), v);
    }
    axis->setTitleText(data.valueTitle);
    axis->setGridLineVisible(true);
    return axis;
}

// The chart laid out at the size; the value axis gets as many steps as leave room for their names.
QChart *build(const ChartData &data, const QSizeF &size)
{
    auto *c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    c->setTitle(data.title);
    QFont titleFont = c->titleFont();
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->setBackgroundRoundness(0);
    // Room on the right for the last point's name, which stands centred on the plot's edge.
    c->setMargins(QMargins(8, 8, data.kind == ChartData::Kind::Line ? 32 : 12, 8));
    c->legend()->setVisible(data.series.size() > 1);
    c->legend()->setAlignment(Qt::AlignBottom);

    // One value step per 90 pixels of width for bars across, per 45 pixels of height otherwise,
    // kept between 2 and 8: a 300 pixel tall chart gets 6.
    const double room = data.kind == ChartData::Kind::BarsAcross ? size.width() / 90 : size.height() / 45;
    QCategoryAxis *values = valueAxis(data, std::clamp(int(room), 2, 8));
    if (data.kind == ChartData::Kind::Line) {
        // The points stand at 0, 1, 2, ...; the category names are shown at a readable distance.
        auto *names = new QCategoryAxis;
        names->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        const qsizetype n = data.categories.size();
        names->setMin(0);
        // A single point still gets an axis from 0 to 1.
        names->setMax(std::max<double>(1, double(n - 1)));
        names->setStartValue(0);
        // At most 8 names are shown: with 20 points every third one is named (0, 3, ..., 18).
        const qsizetype every = std::max<qsizetype>(1, (n + 7) / 8);
        for (qsizetype i = 0; i < n; i += every)
            names->append(data.categories.at(i), double(i));
        names->setTitleText(data.categoryTitle);
        c->addAxis(names, Qt::AlignBottom);
        c->addAxis(values, Qt::AlignLeft);
        for (const ChartSeries &s : data.series) {
            auto *line = new QLineSeries;
            line->setName(s.name);
            for (qsizetype i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values.at(i));
            QPen pen(s.color.isValid() ? s.color : QColor(0, 90, 160));
            pen.setWidthF(2.5);
            line->setPen(pen);
            // Dots mark the points only up to 40 of them; longer lines are drawn plain.
            line->setPointsVisible(s.values.size() <= 40);
            c->addSeries(line);
            line->attachAxis(names);
            line->attachAxis(values);
        }
        return c;
    }

    const bool across = data.kind == ChartData::Kind::BarsAcross;
    QAbstractBarSeries *bars = across ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                      : static_cast<QAbstractBarSeries *>(new QBarSeries);
    for (const ChartSeries &s : data.series) {
        auto *set = new QBarSet(s.name);
        QVector<double> values = s.values;
        // Bars across are drawn from the bottom up: the first category goes on top.
        if (across)
            std::reverse(values.begin(), values.end());
        for (const double v : values)
            set->append(v);
        if (s.color.isValid())
            set->setColor(s.color);
        set->setBorderColor(s.color.isValid() ? s.color.darker(130) : QColor(Qt::darkGray));
        bars->append(set);
    }
    auto *names = new QBarCategoryAxis;
    // Values and categories are both reversed, so each bar still lines up with its name.
    QStringList categories = data.categories;
    if (across)
        std::reverse(categories.begin(), categories.end());
    names->append(categories);
    names->setTitleText(data.categoryTitle);
    // More than 12 standing categories have their names turned upright to fit.
    if (!across && categories.size() > 12)
        names->setLabelsAngle(-90);
    c->addSeries(bars);
    c->addAxis(names, across ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, across ? Qt::AlignBottom : Qt::AlignLeft);
    bars->attachAxis(names);
    bars->attachAxis(values);
    return c;
}

} // namespace

void paint(const ChartData &data, QPainter &painter, const QRectF &target, int layoutWidth)
{
    // A layout width keeps the target's proportions: a 400 x 225 target laid out at 1200 is built
    // at 1200 x 675 and scaled down; the max() keeps a zero-width target from dividing by zero.
    const QSizeF size = layoutWidth > 0
                            ? QSizeF(layoutWidth, layoutWidth * target.height() / std::max(1.0, target.width()))
                            : target.size();
    QGraphicsScene scene;
    // The scene is local, so the chart lives only for this call.
    QChart *c = build(data, size);
    scene.addItem(c); // the scene owns the chart
    c->setGeometry(QRectF(QPointF(0, 0), size));
    scene.setSceneRect(QRectF(QPointF(0, 0), size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Scene and target have the same proportions, so ignoring the aspect ratio only scales evenly.
    scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
}

QImage image(const ChartData &data, const QSize &size)
{
    // The picture is filled white first, so the chart's own background has something solid behind
    // it in the file.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paint(data, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return picture;
}

void savePng(const ChartData &data, const QSize &size, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed save
    // leaves any earlier file as it was.
    QSaveFile file(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("The picture \"%1\" could not be created: %2").arg(shown, file.errorString()));
    // A failure to encode and a failure to commit raise the same error, with the file's error
    // text.
    if (!image(data, size).save(&file, "PNG") || !file.commit())
        throw KvlError(KvlError::PermissionDenied,
                       QStringLiteral("The picture \"%1\" could not be written: %2").arg(shown, file.errorString()));
}

} // namespace kvl::chart
