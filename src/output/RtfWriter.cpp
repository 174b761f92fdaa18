/*
 * Writes a heading and a table of rows as an RTF document, either to any device or into a file
 * that appears only when it is complete. writeRtf first writes the document head (fonts, colours,
 * paper, margins and a first-page header holding the heading). It then walks the rows through
 * walkNumbered, building each row's definition and cells into a buffer that goes to the device in
 * pieces, and finally closes the document. A row callback's false, or no page from tablePage,
 * makes writeRtf return false. saveRtf wraps this in a QSaveFile, so a cancelled or failed write
 * leaves any existing file at the path as it was.
 */
#include "RtfWriter.h"

#include "common/KvlError.h"
#include "common/TextLines.h"

#include <QDir>
#include <QIODevice>
#include <QSaveFile>
#include <QVector>

#include <algorithm>

namespace kvl {

namespace {

// Sizes in twips.
constexpr int twipsOf(double points)
{
    // Rounds to the nearest twip for sizes of zero or more; for example 36 points gives 720 and
    // 1.23 points gives 25.1, so 25.
    return int(points * 20 + 0.5);
}
constexpr int margin = twipsOf(docsize::marginPoints);
constexpr int cellGap = twipsOf(docsize::cellGapPoints); // space between a cell's border and its text
// \fs takes half-points, so a body of 10 points is written as \fs20.
constexpr int bodyHalfPoints = int(docsize::bodyPoints * 2);

// A single-line border 10 twips wide, added after each cell-border control word.
const char *const border = "\\brdrs\\brdrw10";

void put(QIODevice &device, const QByteArray &data)
{
    writeAllBytes(device, data, QStringLiteral("The document could not be written"));
}

// Returns an empty array when the image cannot be loaded; appendCell then leaves the picture out
// without a message. \picw and \pich give the image's own pixels, while the goal sizes always fit
// it to docsize::picturePoints. The image bytes follow as hex in lines of 128 characters.
QByteArray pictureGroup(const QString &file)
{
    const DocImage image = loadDocImage(file);
    if (image.isNull())
        return {};
    QByteArray out = "{\\pict";
    out += image.format == "jpeg" ? "\\jpegblip" : "\\pngblip";
    out += "\\picw" + QByteArray::number(image.widthPixels) + "\\pich" + QByteArray::number(image.heightPixels);
    out += "\\picwgoal" + QByteArray::number(qRound(docsize::picturePoints.width() * 20));
    out += "\\pichgoal" + QByteArray::number(qRound(docsize::picturePoints.height() * 20));
    out += '\n';
    const QByteArray hex = image.data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += hex.mid(i, 128);
        out += '\n';
    }
    out += '}';
    return out;
}

// The right edge of each column, in twips.
QVector<int> cellEdges(const TablePage &page)
{
    // Edges are running totals rounded once each, so rounding never adds up along the row; for
    // example, widths of 100 and 150 points give edges 2000 and 5000.
    QVector<int> edges;
    double right = 0;
    for (const double width : page.columns) {
        right += width;
        edges << twipsOf(right);
    }
    return edges;
}

QByteArray rowDefinition(const QVector<DocCell> &cells, int row, bool last, bool outsideBorders,
                         const QVector<int> &edges)
{
    // Cells are numbered from 1 here: row 1, column 1, the last row and the last column are the
    // table's outer edges. edges must hold at least one entry per cell.
    QByteArray out = "\\trowd\\trgaph" + QByteArray::number(cellGap) + "\\trleft0";
    const int columns = int(cells.size());
    for (int c = 1; c <= columns; ++c) {
        const DocCell &cell = cells[c - 1];
        if (cell.centreVertically)
            out += "\\clvertalc";
        // Inside borders between cells; the table's outer edge only when it has outside borders.
        if (row > 1 || outsideBorders)
            out += QByteArray("\\clbrdrt") + border;
        if (c > 1 || outsideBorders)
            out += QByteArray("\\clbrdrl") + border;
        if (!last || outsideBorders)
            out += QByteArray("\\clbrdrb") + border;
        if (c < columns || outsideBorders)
            out += QByteArray("\\clbrdrr") + border;
        out += "\\cellx" + QByteArray::number(edges[c - 1]);
    }
    out += '\n';
    return out;
}

void appendCell(QByteArray &out, const DocCell &cell)
{
    // \plain resets the character format, so the size must follow it; the braces keep bold and red
    // inside this cell.
    out += "\\pard\\intbl\\plain\\fs";
    out += QByteArray::number(bodyHalfPoints);
    out += " {";
    if (cell.bold)
        out += "\\b";
    if (cell.red)
        out += "\\cf2";
    // A space ends \b or \cf2 (red, the third entry of the colour table) so the text cannot run
    // into the control word.
    if (cell.bold || cell.red)
        out += ' ';
    out += rtfText(cell.text);
    if (!cell.picture.isEmpty()) {
        const QByteArray picture = pictureGroup(cell.picture);
        if (!picture.isEmpty()) {
            // A picture under text goes on a line of its own.
            if (!cell.text.isEmpty())
                out += "\\line ";
            out += picture;
        }
    }
    out += "}\\cell\n";
}

} // namespace

QByteArray rtfText(QStringView text)
{
    // Plain ASCII text without braces or backslashes stands as it is.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u < 0x7f && u != u'\\' && u != u'{' && u != u'}';
    });
    if (plain)
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'\\':
            out += "\\\\";
            break;
        case u'{':
            out += "\\{";
            break;
        case u'}':
            out += "\\}";
            break;
        case u'\t':
            out += "\\tab ";
            break;
        case u'\r':
            // CR LF counts as one break: the LF is skipped so it does not add a second \line.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += "\\line ";
            break;
        case u'\n':
            out += "\\line ";
            break;
        default:
            if (c < 0x20 || c == 0x7f)
                break; // a control character has no text to show
            if (c < 0x80)
                out += char(c);
            else
                out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
    return out;
}

bool writeRtf(const QString &heading, const DocRows &rows, QIODevice &device)
{
    const std::optional<TablePage> page = tablePage(rows);
    if (!page)
        return false;
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n"
                      "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\n"
                      "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n";
    const QVector<int> edges = cellEdges(*page);
    head += "\\paperw" + QByteArray::number(twipsOf(page->paper.width())) + "\\paperh" +
            QByteArray::number(twipsOf(page->paper.height()));
    // A page wider than it is tall is marked landscape.
    if (page->paper.width() > page->paper.height())
        head += "\\landscape";
    head += "\\margl" + QByteArray::number(margin) + "\\margr" + QByteArray::number(margin);
    head += "\\margt" + QByteArray::number(margin) + "\\margb" + QByteArray::number(margin) + '\n';
    // The first page has a header of its own, holding the heading; the other pages have none.
    head += "\\sectd\\titlepg\n";
    head += "{\\headerf\\pard\\plain\\qc\\b\\fs" + QByteArray::number(qRound(docsize::headingPoints * 2)) + ' ' +
            rtfText(heading) + "\\par}\n";
    head += "{\\header\\pard\\plain\\par}\n";
    put(device, head);

    // Most rows share their definition: it is made again only when the row's place or the
    // centring of its cells changes. The rows go to the device in large pieces.
    constexpr qsizetype pieceSize = 256 * 1024;
    const bool outside = rows.outsideBorders();
    QByteArray out;
    QByteArray definition;
    QVector<bool> definedCentring, centring;
    int definedPlace = -1;
    const bool whole = walkNumbered(rows, [&](const QVector<DocCell> &cells, int r, bool last) {
        // With outside borders every row looks alike, so the place is always 0. Otherwise bit 1
        // marks the first row and bit 2 the last: a table of one row gets 3, and middle rows share
        // 0.
        const int place = outside ? 0 : (r == 1 ? 1 : 0) | (last ? 2 : 0);
        centring.resize(cells.size());
        for (qsizetype c = 0; c < cells.size(); ++c)
            centring[c] = cells[c].centreVertically;
        if (place != definedPlace || centring != definedCentring) {
            definition = rowDefinition(cells, r, last, outside, edges);
            definedPlace = place;
            definedCentring = centring;
        }
        out += definition;
        for (const DocCell &cell : cells)
            appendCell(out, cell);
        out += "\\row\n";
        // Flushing at 256 KiB keeps memory bounded however many rows there are.
        if (out.size() >= pieceSize) {
            put(device, out);
            out.clear();
        }
        return true;
    });
    // On cancellation the head and any pieces already sent stay on the device; saveRtf discards
    // them.
    if (!whole)
        return false;
    // An empty paragraph after the last row, then the brace closing the document.
    out += "\\pard\\plain\\par\n}\n";
    put(device, out);
    return true;
}

void writeRtf(const Document &document, QIODevice &device)
{
    // The walk's result is dropped here.
    writeRtf(document.heading, TableRows(document.table), device);
}

bool saveRtf(const QString &heading, const DocRows &rows, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the path only when committed. Unbuffered
    // makes each put go straight to that file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KvlError(KvlError::PathNotFound, QStringLiteral("The document \"%1\" could not be created: %2")
                                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    if (!writeRtf(heading, rows, file)) {
        file.cancelWriting();
        return false;
    }
    // commitWhole gives an empty string on success and the failure's text otherwise.
    const QString failure = commitWhole(file);
    if (!failure.isEmpty())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("The document \"%1\" could not be written: %2")
                                                       .arg(QDir::toNativeSeparators(path), failure));
    return true;
}

void saveRtf(const Document &document, const QString &path)
{
    // The result is dropped, as in the device overload of writeRtf.
    saveRtf(document.heading, TableRows(document.table), path);
}

} // namespace kvl
