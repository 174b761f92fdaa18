#pragma once

#include "Document.h"

#include <functional>

class QIODevice;
class QPainter;
class QRectF;

namespace kvl {

// A drawing put above the table across the width of the text, such as a chart: `paint` draws it
// into the rectangle given, in the painter's units. One that does not fit on the rest of a page
// starts the next one.
struct PdfFigure
{
    double heightPoints = 0;
    std::function<void(QPainter &painter, const QRectF &target)> paint;
};

// Portable Document Format, laid out as the word-processor document is: A4 with margins of one
// inch, the heading centred, bold and 20 point in the header of the first page only, the table
// across the width of the text in equal columns with single-line borders (inside always, outside
// when the table asks), 10 point serif text wrapped in its cell, bold and red where marked,
// vertically centred where marked, and a cell's picture below its text at 200 x 110 point
// (smaller, in proportion, when the cell is narrower). A row that does not fit on the rest of a
// page starts the next one; one taller than a whole page is cut at the page's foot.

// Writes the document; returns the number of pages. Throws KvlError when the device refuses
// the data.
int writePdf(const Document &document, QIODevice &device);
// The same with rows walked as they are written, and figures above them; -1 when the walk was
// cancelled.
int writePdf(const QString &heading, const DocRows &rows, QIODevice &device,
             const QVector<PdfFigure> &figures = {});

// Writes the document into a file as it is made, whole or not at all; returns the number of
// pages. Throws KvlError on failure.
int savePdf(const Document &document, const QString &path);
// The same with rows walked as they are written, and figures above them; -1, with no file
// written, when the walk was cancelled.
int savePdf(const QString &heading, const DocRows &rows, const QString &path, const QVector<PdfFigure> &figures = {});

} // namespace kvl
