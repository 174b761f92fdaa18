/*
 * Writes a table document as a PDF drawn at 1200 device units per inch. writePdf takes the paper
 * from tablePage, sets the page's size and orientation, and hands the rows to PdfPainter.
 * PdfPainter draws the heading once on the first page, then the figures, then each row walked by
 * walkNumbered; every row is laid out in full before it is placed, so its height is known when
 * choosing whether to start a new page. savePdf sends the engine's bytes through CheckedOutput
 * into a QSaveFile, and the file replaces the target only when the whole document was written.
 */
#include "PdfWriter.h"

#include "common/KvlError.h"
#include "common/TextLines.h"

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace kvl {

namespace {

// The page is drawn in device units of this resolution; sizes are stated in points.
constexpr int dpi = 1200;
// Converts points to device units: 72 pt becomes 1200 units, and a 0.5 pt border becomes about
// 8.33.
constexpr double pt(double points)
{
    return points * dpi / 72.0;
}
using docsize::bodyPoints;
using docsize::cellGapPoints;
using docsize::marginPoints;
constexpr double headerTopPoints = 36; // where the first page's header begins
constexpr double cellPadPoints = 1.5;  // above and below a cell's content
constexpr double borderPoints = 0.5;

// The serif style hint lets font matching pick another serif face when Times New Roman is not
// installed.
QFont documentFont(double points, bool bold)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A cell's text with its line breaks as the text layout takes them; other control characters
// have no text to show.
QString layoutText(const QString &text)
{
    // A CR LF pair gives one break, so "a\r\nb" becomes "a", U+2028 and "b"; a lone CR or LF also
    // becomes a break. Tabs are kept, while the other characters below 0x20 and DEL are dropped.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += QChar::LineSeparator;
        } else if (c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f)) {
            out += c;
        }
    }
    return out;
}

// Lays text out in lines of the width; returns its height (one line's for an empty text).
std::unique_ptr<QTextLayout> layOut(const QString &text, const QFont &font, QPaintDevice *device, double width,
                                    Qt::Alignment alignment, double &height)
{
    // Each line gets the full width and is placed at the height reached so far, starting at 0.
    // Positions are therefore relative to the point later passed to draw().
    auto layout = std::make_unique<QTextLayout>(layoutText(text), font, device);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    if (height == 0)
        height = QFontMetricsF(font, device).height();
    return layout;
}

// A cell's content, laid out before anything is drawn so the row's height is known first; text
// stays null for a picture with no text.
struct CellBlock
{
    std::unique_ptr<QTextLayout> text;
    double textHeight = 0;
    QImage picture;
    QSizeF pictureSize;
    bool red = false;
    bool centre = false;

    // The text and the picture are stacked, so the block is as tall as both together.
    double height() const { return textHeight + (picture.isNull() ? 0 : pictureSize.height()); }
};

// Keeps references to the heading, rows, writer and figures, so all of them must outlive paint().
class PdfPainter
{
public:
    PdfPainter(const QString &heading, const DocRows &rows, const TablePage &page, QPdfWriter &writer,
               const QVector<PdfFigure> &figures)
        : m_heading(heading), m_rows(rows), m_writer(writer), m_figures(figures)
    {
        // m_columnLefts is cumulative: widths of 225 and 225 points give 0, 3750 and 7500 units,
        // with the last entry being the right edge.
        double left = 0;
        m_columnLefts << 0;
        for (const double width : page.columns)
            m_columnLefts << (left += pt(width));
    }

    // The number of pages; -1 when the walk was cancelled.
    int paint()
    {
        if (!m_painter.begin(&m_writer))
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("The PDF document could not be started."));
        // The page layout has no margins, so these are the whole paper in device units; the
        // margins are applied here instead.
        m_pageWidth = m_writer.width();
        m_pageHeight = m_writer.height();
        m_textLeft = pt(marginPoints);
        m_textWidth = m_pageWidth - 2 * pt(marginPoints);
        m_top = pt(marginPoints);
        m_bottom = m_pageHeight - pt(marginPoints);

        // The heading is drawn before any newPage call, so it appears on the first page only.
        paintHeading();
        double y = m_top;
        constexpr double figureGapPoints = 12;
        for (const PdfFigure &figure : m_figures) {
            // A figure is never taller than the text area. A page is started only when something
            // is already on this one (y > m_top), so an item that is too tall never forces one
            // empty page after another.
            const double height = std::min(pt(figure.heightPoints), m_bottom - m_top);
            if (y + height > m_bottom && y > m_top) {
                newPage();
                y = m_top;
            }
            figure.paint(m_painter, QRectF(m_textLeft, y, m_textWidth, height));
            y += height + pt(figureGapPoints);
        }
        // walkNumbered supplies the row's number and whether it is the last; paintRow needs both
        // for the table's outer border lines.
        const bool whole = walkNumbered(m_rows, [&](const QVector<DocCell> &row, int r, bool last) {
            std::vector<CellBlock> cells = layOutRow(row);
            double content = 0;
            for (const CellBlock &cell : cells)
                content = std::max(content, cell.height());
            const double height = content + 2 * pt(cellPadPoints);
            if (y + height > m_bottom && y > m_top) {
                newPage();
                y = m_top;
            }
            paintRow(r, last, cells, y, height);
            y += height;
            return true;
        });
        // The painter is ended even after a cancelled walk, and a cancelled walk then reports -1
        // instead of a page count.
        if (!m_painter.end())
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("The PDF document could not be written."));
        return whole ? m_pages : -1;
    }

private:
    // m_pages starts at 1 for the first page and counts each page added here.
    void newPage()
    {
        if (!m_writer.newPage())
            throw KvlError(KvlError::PermissionDenied, QStringLiteral("The PDF document could not be written."));
        ++m_pages;
    }

    // Columns are numbered from 1, and columnLeft(columns + 1) is the table's right edge.
    double columnLeft(int column) const { return m_textLeft + m_columnLefts[column - 1]; }

    void paintHeading()
    {
        if (m_heading.isEmpty())
            return;
        // The heading is laid out centred across the text width and drawn at headerTopPoints,
        // above the row area that begins at the margin.
        double height = 0;
        const auto layout = layOut(m_heading, documentFont(docsize::headingPoints, true), &m_writer, m_textWidth,
                                   Qt::AlignHCenter, height);
        m_painter.setPen(Qt::black);
        layout->draw(&m_painter, QPointF(m_textLeft, pt(headerTopPoints)));
    }

    std::vector<CellBlock> layOutRow(const QVector<DocCell> &row)
    {
        std::vector<CellBlock> cells(row.size());
        for (int c = 1; c <= row.size(); ++c) {
            const DocCell &cell = row[c - 1];
            CellBlock &block = cells[c - 1];
            // The width left after a cell gap on each side, kept at least 1 unit so the layout
            // never gets a zero or negative width.
            const double inner = std::max(1.0, columnLeft(c + 1) - columnLeft(c) - 2 * pt(cellGapPoints));
            block.red = cell.red;
            block.centre = cell.centreVertically;
            if (!cell.picture.isEmpty()) {
                const DocImage image = loadDocImage(cell.picture);
                if (!image.isNull())
                    block.picture = QImage::fromData(image.data, image.format.constData());
                if (!block.picture.isNull()) {
                    const QSizeF wanted(pt(docsize::picturePoints.width()), pt(docsize::picturePoints.height()));
                    // The picture keeps its proportions: a wanted width of 200 pt (3333 units) in
                    // a 2500-unit cell scales both sides by 0.75.
                    block.pictureSize = wanted.width() > inner ? wanted * (inner / wanted.width()) : wanted;
                }
            }
            // A picture alone in its cell has no line of text above it.
            if (!cell.text.isEmpty() || block.picture.isNull())
                block.text = layOut(cell.text, documentFont(bodyPoints, cell.bold), &m_writer, inner, Qt::AlignLeft,
                                    block.textHeight);
        }
        return cells;
    }

    // The clip cuts a row taller than the rest of the page at m_bottom, adding the border width so
    // the last line is not half clipped.
    void paintRow(int row, bool last, const std::vector<CellBlock> &cells, double y, double height)
    {
        m_painter.save();
        m_painter.setClipRect(QRectF(0, y, m_pageWidth, std::min(height, m_bottom - y) + pt(borderPoints)));
        double content = height - 2 * pt(cellPadPoints);
        const int columns = int(cells.size());
        for (int c = 1; c <= columns; ++c) {
            const CellBlock &block = cells[c - 1];
            const double left = columnLeft(c) + pt(cellGapPoints);
            double top = y + pt(cellPadPoints);
            // A centred block is moved down by half the spare room: content 600 with a block of
            // 200 moves it down 200.
            if (block.centre)
                top += (content - block.height()) / 2;
            if (block.text) {
                m_painter.setPen(block.red ? Qt::red : Qt::black);
                block.text->draw(&m_painter, QPointF(left, top));
            }
            if (!block.picture.isNull())
                m_painter.drawImage(QRectF(QPointF(left, top + block.textHeight), block.pictureSize), block.picture);
        }

        // Inside borders always; the table's outer edge only when it has outside borders.
        QPen pen(Qt::black);
        pen.setWidthF(pt(borderPoints));
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
        const double bottom = std::min(y + height, m_bottom);
        const bool outside = m_rows.outsideBorders();
        // Without outside borders, row 1 gets no top line and the last row no bottom line.
        // Neighbouring rows both draw the line they share, at the same y.
        if (row > 1 || outside)
            m_painter.drawLine(QLineF(columnLeft(1), y, columnLeft(columns + 1), y));
        if (!last || outside)
            m_painter.drawLine(QLineF(columnLeft(1), bottom, columnLeft(columns + 1), bottom));
        // The first and last vertical lines are the table's outer edges, so they are drawn only
        // with outside borders.
        for (int c = 1; c <= columns + 1; ++c) {
            if ((c == 1 || c == columns + 1) && !outside)
                continue;
            m_painter.drawLine(QLineF(columnLeft(c), y, columnLeft(c), bottom));
        }
        // Restores the clip and pen so the next row starts clean.
        m_painter.restore();
    }

    const QString &m_heading;
    const DocRows &m_rows;
    QPdfWriter &m_writer;
    const QVector<PdfFigure> &m_figures;
    QPainter m_painter;
    QVector<double> m_columnLefts; // from the text's left edge, in device units
    int m_pages = 1;
    double m_pageWidth = 0;
    double m_pageHeight = 0;
    double m_textLeft = 0;
    double m_textWidth = 0;
    double m_top = 0;
    double m_bottom = 0;
};

} // namespace

int writePdf(const QString &heading, const DocRows &rows, QIODevice &device, const QVector<PdfFigure> &figures)
{
    const std::optional<TablePage> page = tablePage(rows);
    if (!page)
        return -1;
    // Wide paper is given to QPageSize as its upright size with Landscape orientation; for example
    // 842 x 595 becomes 595 x 842, turned to landscape.
    const bool across = page->paper.width() > page->paper.height();
    QPdfWriter writer(&device);
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(across ? page->paper.transposed() : page->paper, QPageSize::Point),
                                     across ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(heading);
    writer.setCreator(QStringLiteral("Korvelle"));
    return PdfPainter(heading, rows, *page, writer, figures).paint();
}

int writePdf(const Document &document, QIODevice &device)
{
    return writePdf(document.heading, TableRows(document.table), device);
}

namespace {

// Takes the PDF engine's data for the file in large pieces and writes each with every byte
// checked. The engine pays no heed to a write that takes only some of its data (a full disk), so
// the first failure is kept, nothing more is written, and finish() tells it.
class CheckedOutput : public QIODevice
{
public:
    // Opened Unbuffered so every write from the engine reaches writeData straight away.
    CheckedOutput(QIODevice &file, QString what) : m_file(file), m_what(std::move(what))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Writes what is left; throws the first failure.
    void finish()
    {
        flush();
        if (m_failure)
            throw *m_failure;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Always reports the whole size as written, so the engine keeps going; after a failure the
    // data is simply dropped.
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_failure) {
            m_piece.append(data, size);
            if (m_piece.size() >= pieceSize)
                flush();
        }
        return size;
    }

private:
    // Data is collected into pieces of 256 KiB before each checked write.
    static constexpr qsizetype pieceSize = 256 * 1024;

    void flush()
    {
        if (m_failure || m_piece.isEmpty())
            return;
        try {
            // A KvlError from writing is kept rather than thrown, because it would otherwise pass
            // through the PDF engine; finish() throws it later.
            writeAllBytes(m_file, m_piece, m_what);
        } catch (const KvlError &error) {
            m_failure = error;
        }
        m_piece.clear();
    }

    QIODevice &m_file;
    QString m_what;
    QByteArray m_piece;
    std::optional<KvlError> m_failure;
};

} // namespace

int savePdf(const QString &heading, const DocRows &rows, const QString &path, const QVector<PdfFigure> &figures)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; a file that is
    // never committed is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KvlError(KvlError::PathNotFound, QStringLiteral("The document \"%1\" could not be created: %2")
                                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    CheckedOutput out(file,
                      QStringLiteral("The document \"%1\" could not be written").arg(QDir::toNativeSeparators(path)));
    const int pages = writePdf(heading, rows, out, figures);
    // finish() runs before the page count is checked, so a write failure is thrown even when the
    // walk was cancelled.
    out.finish();
    if (pages < 0) {
        file.cancelWriting();
        return pages;
    }
    // commitWhole's result is empty on success; any other text is the reason used in the error.
    const QString failure = commitWhole(file);
    if (!failure.isEmpty())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("The document \"%1\" could not be written: %2")
                                                       .arg(QDir::toNativeSeparators(path), failure));
    return pages;
}

int savePdf(const Document &document, const QString &path)
{
    return savePdf(document.heading, TableRows(document.table), path);
}

} // namespace kvl
