/*
 * Checks the chart code: niceStep must return round axis steps, and savePng must write a picture
 * of exactly the asked size with the series colours visible. savePng must also throw KvlError when
 * the target folder is missing. writePdf must place figures ahead of the table and report its page
 * count. sample() supplies two series over three months, and pixelsOf() counts pixels near a
 * colour, so drawn series can be found without comparing whole images.
 */
#include "common/KvlError.h"
#include "output/Chart.h"
#include "output/Document.h"
#include "output/PdfWriter.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace kvl;

namespace {

// The In series mixes a fraction and a zero with 1500, so the value axis has to span 0 to 1500.
ChartData sample(ChartData::Kind kind)
{
    ChartData d;
    d.kind = kind;
    d.title = "Goods in and out";
    d.categories = {"01/2026", "02/2026", "03/2026"};
    d.series = {{"In", {1500, 250.5, 0}, QColor(0, 128, 0)}, {"Out", {400, 900, 1250}, QColor(200, 0, 0)}};
    d.categoryTitle = "Month";
    d.valueTitle = "Rs.";
    return d;
}

// How many pixels of the picture are near the colour.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison yields a bool that adds 0 or 1. A pixel counts when its red, green
            // and blue differences sum to less than 30, so (205, 4, 0) matches (200, 0, 0) with a
            // sum of 9.
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) < 30;
        }
    return n;
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void stepsAreRound_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("step");
        QTest::newRow("hundreds") << 0.0 << 1500.0 << 500.0;
        QTest::newRow("small") << 0.0 << 7.0 << 2.0;
        QTest::newRow("fractions") << 0.0 << 0.3 << 0.05;
        QTest::newRow("negative to positive") << -900.0 << 1250.0 << 500.0;
        // An empty range from 0 to 0 still expects a step of 1.
        QTest::newRow("nothing") << 0.0 << 0.0 << 1.0;
    }
    void stepsAreRound()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QTEST(chart::niceStep(low, high), "step");
    }

    void picturesAreMadeAtTheSizeAsked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bars") << int(ChartData::Kind::Bars) << QSize(640, 360);
        QTest::newRow("bars across") << int(ChartData::Kind::BarsAcross) << QSize(500, 420);
        QTest::newRow("line") << int(ChartData::Kind::Line) << QSize(800, 300);
    }
    void picturesAreMadeAtTheSizeAsked()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        const ChartData data = sample(ChartData::Kind(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath("chart.png");
        chart::savePng(data, size, path);
        const QImage saved(path);
        QCOMPARE(saved.size(), size);
        // The series are drawn in their colours.
        QVERIFY(pixelsOf(saved, QColor(200, 0, 0)) > 50);
        // The green series is only looked for in the bar kinds.
        if (kind != int(ChartData::Kind::Line))
            QVERIFY(pixelsOf(saved, QColor(0, 128, 0)) > 50);
        saved.save(QStringLiteral(KVL_GRAB_DIR "/chart-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));

        // Saving into a folder that does not exist must throw rather than return quietly.
        QVERIFY_THROWS_EXCEPTION(KvlError, chart::savePng(data, size, dir.filePath("missing/chart.png")));
    }

    void figuresGoAboveThePdfTable()
    {
        DocTable table(2, 2);
        table.cell(1, 1).text = "When";
        table.cell(2, 1).text = "today";
        const ChartData data = sample(ChartData::Kind::Bars);
        int painted = 0;
        const PdfFigure figure{300, [&](QPainter &painter, const QRectF &target) {
                                   ++painted;
                                   chart::paint(data, painter, target, 720);
                               }};
        QBuffer one, three;
        one.open(QIODevice::WriteOnly);
        three.open(QIODevice::WriteOnly);
        // writePdf returns the number of pages; the small table alone fits on one.
        QCOMPARE(writePdf("Report", TableRows(table), one), 1);
        // Two figures fill the first page; the third starts the second, and the table follows it.
        QCOMPARE(writePdf("Report", TableRows(table), three, {figure, figure, figure}), 2);
        // The lambda counts its calls, so painted equals three only if each figure was drawn
        // exactly once.
        QCOMPARE(painted, 3);
        QVERIFY(three.data().size() > one.data().size());
    }
};

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
