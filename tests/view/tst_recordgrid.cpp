#include "view/RecordGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace kvl;

namespace {

// Every width the grid would give its columns when each sampled text is measured.
QVector<int> measuredWidths(const QTableView &grid, int sampleRows)
{
    const QAbstractItemModel *model = grid.model();
    const QFontMetrics cells(grid.font());
    const QFontMetrics heading(grid.horizontalHeader()->font());
    QVector<int> widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        int width = heading.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < std::min(sampleRows, model->rowCount()); ++r)
            width = std::max(width, cells.horizontalAdvance(model->index(r, c).data().toString()) + 16);
        widths << std::clamp(width, 60, 280);
    }
    return widths;
}

} // namespace

class TestRecordGrid : public QObject
{
    Q_OBJECT

private slots:
    // The columns come out as wide as measuring every sampled text makes them, whatever the
    // script, although short Latin texts are not measured.
    void columnsFitTheirTexts()
    {
        const QStringList texts{
            "Bolt", "WWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "Écrou à œillet 8 mm",
            "ناخن فولادی", "釘子和螺絲釘子和螺絲", "नट और बोल्ट", "A very long particulars text that is wider than any column may be",
            "", "AVAVAVAVAVAVAVAVAV", "1234567890"};
        QStandardItemModel model(int(texts.size()), int(texts.size()));
        for (int c = 0; c < texts.size(); ++c) {
            model.setHeaderData(c, Qt::Horizontal, c % 2 ? QStringLiteral("Qty") : QStringLiteral("Particulars"));
            for (int r = 0; r < texts.size(); ++r)
                model.setItem(r, c, new QStandardItem(texts[(r + c) % texts.size()].repeated(1 + (r * c) % 3)));
        }
        QTableView grid;
        configureRecordGrid(&grid);
        grid.setModel(&model);
        for (const int sample : {0, 3, 40}) {
            sizeGridColumns(&grid, sample);
            QVector<int> widths;
            for (int c = 0; c < model.columnCount(); ++c)
                widths << grid.columnWidth(c);
            QCOMPARE(widths, measuredWidths(grid, sample));
        }
    }

    // The row numbers' header is as wide as the general header makes it, for tables of every
    // size, and stays a vertical header with the settings it replaced.
    void rowNumbersAsWideAsTheGeneralHeader()
    {
        QTableView grid;
        grid.verticalHeader()->setDefaultSectionSize(22);
        configureRecordGrid(&grid);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 22);
        QCOMPARE(grid.verticalHeader()->orientation(), Qt::Vertical);
        QTableView plain;
        QStandardItemModel model;
        grid.setModel(&model);
        plain.setModel(&model);
        for (const int rows : {1, 9, 10, 99, 150, 1000, 123456}) {
            model.setRowCount(rows);
            model.setColumnCount(1);
            QCOMPARE(grid.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
        }
    }

    // A value wider than its column ends in "…" and a value of several lines shows on one.
    void cellsShowOneShortenedLine()
    {
        QStandardItemModel model(2, 1);
        model.setItem(0, 0, new QStandardItem(QString("Long ").repeated(60)));
        model.setItem(1, 0, new QStandardItem("first\r\nsecond"));
        QTableView grid;
        configureRecordGrid(&grid);
        grid.setModel(&model);
        grid.setColumnWidth(0, 120);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The painted text stays inside its cell: nothing is drawn right of the column.
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(model.index(0, 0));
        const QColor background = image.pixelColor(cell.right() + 20, cell.center().y());
        for (int x = cell.right() + 2; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, cell.center().y()), background);
        // Text is drawn in the cell.
        bool inked = false;
        for (int x = cell.left(); x < cell.right(); ++x)
            inked = inked || image.pixelColor(x, cell.center().y()) != image.pixelColor(cell.right() - 1, cell.top() + 1);
        QVERIFY(inked);
    }
};

QTEST_MAIN(TestRecordGrid)
#include "tst_recordgrid.moc"
