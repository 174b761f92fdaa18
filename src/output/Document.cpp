/*
 * Holds the document model the writers share and the work done before writing: a 1-based table of
 * cells, rows handed on one at a time, column widths and paper chosen from measured text, and
 * pictures read into embeddable bytes. ColumnSizer takes cells one by one through add() and,
 * through its Measure, keeps each column's widest word and widest line; page() then picks the
 * paper and splits its width among the columns. tablePage() drives the sizer over a whole table or
 * a walk of rows, and walkNumbered() holds each row back one step so the last can be flagged.
 */
#include "Document.h"

#include "common/CharAdvances.h"

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace kvl {

Document documentWithColumns(const QString &heading, const QStringList &columns, int rows)
{
    Document document;
    document.heading = heading;
    // One row more than asked for, for the bold column names in row 1.
    document.table = DocTable(rows + 1, int(columns.size()));
    for (int c = 0; c < columns.size(); ++c) {
        DocCell &cell = document.table.cell(1, c + 1);
        cell.text = columns.at(c);
        cell.bold = true;
    }
    return document;
}

// Negative counts give an empty table; the cells are kept row by row in one vector.
DocTable::DocTable(int rows, int columns)
    : m_rows(std::max(rows, 0)), m_columns(std::max(columns, 0)), m_cells(qsizetype(m_rows) * m_columns)
{}

void DocTable::addRows(int count)
{
    if (count <= 0)
        return;
    m_rows += count;
    // Rows are kept one after another, so growing the vector appends empty rows and leaves every
    // existing cell where it was.
    m_cells.resize(qsizetype(m_rows) * m_columns);
}

DocCell &DocTable::cell(int row, int column)
{
    Q_ASSERT(row >= 1 && row <= m_rows && column >= 1 && column <= m_columns);
    // Row by row from 1: in a 4-column table, row 2 column 3 is at (2 - 1) x 4 + (3 - 1) = 6.
    return m_cells[qsizetype(row - 1) * m_columns + (column - 1)];
}

const DocCell &DocTable::cell(int row, int column) const
{
    Q_ASSERT(row >= 1 && row <= m_rows && column >= 1 && column <= m_columns);
    return m_cells[qsizetype(row - 1) * m_columns + (column - 1)];
}

namespace {

// The picture is printed 200 x 110 pt; at 300 dots to the inch that is about 834 x 459 pixels.
constexpr int targetWidth = 834;
constexpr int targetHeight = 459;

QByteArray encode(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is written at quality 90, other formats at their default; a failed save gives empty
    // bytes, which the caller takes as no picture.
    if (!image.save(&buffer, format, format == QByteArrayLiteral("jpeg") ? 90 : -1))
        return {};
    return data;
}

} // namespace

// Measures texts in the body font. Fonts need the GUI application; without one (a program with
// no screen at all) a text is taken as wide as its characters at six tenths of the size each,
// more than most letters of the font take.
class ColumnSizer::Measure
{
public:
    Measure()
    {
        // Without a GUI application both metrics stay empty, and whole() falls back to the
        // per-character estimate.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        // Measured at a large pixel size, so the hinting of small sizes plays no part.
        for (const bool bold : {false, true}) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setStyleHint(QFont::Serif);
            font.setPixelSize(scale);
            font.setBold(bold);
            m_metrics[bold ? 1 : 0].emplace(font);
        }
    }

    // The widest line and the widest word of a text, in points.
    void widest(QStringView text, bool bold, double &line, double &word)
    {
        const int b = bold ? 1 : 0;
        qsizetype lineStart = 0, wordStart = 0;
        double lineSum = 0, wordSum = 0;
        bool linePlain = true, wordPlain = true;
        const auto endWord = [&](qsizetype end) {
            if (end > wordStart)
                word = std::max(word, wordPlain ? wordSum : whole(text.sliced(wordStart, end - wordStart), b));
            wordSum = 0;
            wordPlain = true;
        };
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = text[i].unicode();
            // A line break ends both the word and the line; "\r\n" counts as one break, since the
            // \n is skipped.
            if (c == u'\r' || c == u'\n') {
                endWord(i);
                line = std::max(line, linePlain ? lineSum : whole(text.sliced(lineStart, i - lineStart), b));
                if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                    ++i;
                lineStart = wordStart = i + 1;
                lineSum = 0;
                linePlain = true;
                continue;
            }
            // One character the advances cannot measure marks the whole word and line to be
            // measured by the font instead of summed.
            if (!CharAdvances::plain(c)) {
                linePlain = wordPlain = false;
            } else {
                const double a = m_advances[b].of(c);
                lineSum += a;
                // A space adds to the line's width but not to the word's, and ends the word.
                if (c != u' ')
                    wordSum += a;
            }
            if (c == u' ') {
                endWord(i);
                wordStart = i + 1;
            }
        }
        endWord(size);
        // The text after the last break is a line of its own, as is the whole text when it has no
        // break.
        line = std::max(line, linePlain ? lineSum : whole(text.sliced(lineStart), b));
    }

private:
    static constexpr int scale = 100;
    double whole(QStringView text, int bold) const
    {
        const auto &metrics = m_metrics[bold];
        // The fallback gives each character 6 points at the 10 point body size: "abc" is taken as
        // 18 points.
        if (!metrics)
            return text.size() * docsize::bodyPoints * 0.6;
        // Measured at 100 pixels and scaled to the body size: an advance of 250 is 25 points.
        return metrics->horizontalAdvance(text.toString()) * docsize::bodyPoints / scale;
    }

    std::optional<QFontMetricsF> m_metrics[2];
    // These are declared after m_metrics and so built after it; their measuring calls go back to
    // whole() on this object.
    CharAdvances m_advances[2]{CharAdvances([this](QStringView c) { return whole(c, 0); }),
                               CharAdvances([this](QStringView c) { return whole(c, 1); })};
};

ColumnSizer::ColumnSizer(int columns)
    : m_measure(std::make_unique<Measure>()), m_least(std::max(columns, 0), 0), m_most(std::max(columns, 0), 0)
{}

ColumnSizer::~ColumnSizer() = default;

void ColumnSizer::add(int column, const DocCell &cell)
{
    double &least = m_least[column - 1];
    double &most = m_most[column - 1];
    // A picture makes its column at least the picture's width, whatever the text.
    if (!cell.picture.isEmpty()) {
        least = std::max(least, docsize::picturePoints.width());
        most = std::max(most, docsize::picturePoints.width());
    }
    // The longest line raises most and the longest word raises least, matching widest()'s line and
    // word.
    m_measure->widest(cell.text, cell.bold, most, least);
}

TablePage tablePage(const DocTable &table)
{
    ColumnSizer sizer(table.columns());
    for (int r = 1; r <= table.rows(); ++r) {
        for (int c = 1; c <= table.columns(); ++c)
            sizer.add(c, table.cell(r, c));
    }
    return sizer.page();
}

std::optional<TablePage> tablePage(const DocRows &rows)
{
    ColumnSizer sizer(rows.columns());
    // One Preparing walk measures every cell; a walk cut short leaves no page.
    const bool whole = rows.walk(DocWalk::Preparing, [&](const QVector<DocCell> &cells) {
        for (int c = 0; c < cells.size(); ++c)
            sizer.add(c + 1, cells[c]);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return sizer.page();
}

bool TableRows::walk(DocWalk, const RowSink &onRow) const
{
    // One row buffer is filled again for each row, so onRow must copy any cells it keeps; the
    // reason for the walk is not used.
    QVector<DocCell> cells(m_table.columns());
    for (int r = 1; r <= m_table.rows(); ++r) {
        for (int c = 1; c <= m_table.columns(); ++c)
            cells[c - 1] = m_table.cell(r, c);
        if (!onRow(cells))
            return false;
    }
    return true;
}

bool walkNumbered(const DocRows &rows, const std::function<bool(const QVector<DocCell> &, int, bool)> &onRow)
{
    // Each row waits for the next, so that the last is known as such.
    QVector<DocCell> pending;
    int number = 0;
    const bool whole = rows.walk(DocWalk::Writing, [&](const QVector<DocCell> &cells) {
        // The first row is only stored; each later one releases the row before it, not yet last.
        // With 3 rows: (1, false) when row 2 comes, (2, false) when row 3 comes, then (3, true)
        // after the walk.
        if (number > 0 && !onRow(pending, number, false))
            return false;
        pending = cells;
        ++number;
        return true;
    });
    // A cut-short walk never hands on the row it was holding.
    if (!whole)
        return false;
    // An empty table calls onRow never and counts as walked whole.
    return number == 0 || onRow(pending, number, true);
}

TablePage ColumnSizer::page() const
{
    const int columns = int(m_least.size());
    QVector<double> least = m_least, most = m_most;
    // Each cell's gaps on both sides, and a point to spare against rounding.
    const double edges = 2 * docsize::cellGapPoints + 1;
    double leastSum = 0, mostSum = 0;
    for (int c = 0; c < columns; ++c) {
        least[c] += edges;
        most[c] = std::max(most[c] + edges, least[c]);
        leastSum += least[c];
        mostSum += most[c];
    }

    // The first paper the words fit on: A4 upright, A4 across, A3 across, then A3 across made wider.
    TablePage page;
    const double margins = 2 * docsize::marginPoints;
    // Usable widths after the margins: A4 upright 451.3, A4 across 697.9, A3 across 1046.6 points;
    // when none fits, the loop ends on A3 across, which is then widened.
    for (const QSizeF paper : {docsize::a4Points, docsize::a4Points.transposed(), docsize::a3Points.transposed()}) {
        page.paper = paper;
        if (leastSum <= paper.width() - margins)
            break;
    }
    if (leastSum > page.paper.width() - margins)
        page.paper.setWidth(leastSum + margins);
    const double room = page.paper.width() - margins;
    page.columns.resize(columns);
    for (int c = 0; c < columns; ++c) {
        // When every line fits, the spare room is shared in proportion to each column's line
        // width.
        if (mostSum <= room)
            page.columns[c] = most[c] + (room - mostSum) * most[c] / mostSum;
        else if (mostSum > leastSum)
            page.columns[c] = least[c] + (room - leastSum) * (most[c] - least[c]) / (mostSum - leastSum);
        else
            page.columns[c] = least[c];
    }
    return page;
}

DocImage loadDocImage(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return {};
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    const bool upright = reader.transformation() == QImageIOHandler::TransformationNone;
    // A JPEG or PNG with no orientation to apply and at most twice the printed size (1668 x 918
    // pixels) is embedded byte for byte.
    const bool keepFile = (format == "jpeg" || format == "png") && upright && size.isValid() &&
                          size.width() <= 2 * targetWidth && size.height() <= 2 * targetHeight;

    DocImage out;
    if (keepFile) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        out.data = file.readAll();
        out.format = format;
        out.widthPixels = size.width();
        out.heightPixels = size.height();
        return out;
    }

    // A large photograph is read straight at the size it is printed, never larger than needed.
    reader.setAutoTransform(true);
    if (size.isValid() && size.width() > 2 * targetWidth && size.height() > 2 * targetHeight && upright) {
        // The larger of the two ratios keeps both sides at or above the printed size: 4000 x 3000
        // gives 0.2085 and 834 x 625.
        const double factor = std::max(double(targetWidth) / size.width(), double(targetHeight) / size.height());
        reader.setScaledSize(QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A picture not shrunk while reading, such as a large one that needed turning, is scaled here
    // instead, filling at least 834 x 459.
    if (image.width() > 2 * targetWidth && image.height() > 2 * targetHeight)
        image =
            image.scaled(QSize(targetWidth, targetHeight), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // JPEG stays JPEG; every other format is written as PNG.
    out.format = format == "jpeg" ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("png");
    out.data = encode(image, out.format.constData());
    if (out.data.isEmpty())
        return {};
    out.widthPixels = image.width();
    out.heightPixels = image.height();
    return out;
}

} // namespace kvl
