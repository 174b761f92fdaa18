#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVector>

class QSaveFile;

namespace kvl {

// One cell of a document table. Its text may hold line breaks ("\r\n" or "\n"); the writers
// escape it for their format, so any text shows as it stands.
struct DocCell
{
    QString text;
    bool bold = false;
    bool red = false;
    bool centreVertically = false;
    // A picture file shown in the cell below the text, at the document's picture size; empty
    // for none. A file that cannot be read leaves the cell without it.
    QString picture;
};

// One table with single-line borders: the inside borders always, the outside ones when asked.
// Rows and columns are counted from 1, as the callers state them.
class DocTable
{
public:
    DocTable() = default;
    DocTable(int rows, int columns);

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // Adds empty rows at the bottom.
    void addRows(int count);

    DocCell &cell(int row, int column);
    const DocCell &cell(int row, int column) const;

    bool outsideBorders = true;

private:
    int m_rows = 0;
    int m_columns = 0;
    QVector<DocCell> m_cells;
};

// A document made of a heading, shown in the header of the first page only (centred, bold,
// 20 point), and one table below it.
struct Document
{
    QString heading;
    DocTable table;
};

// Sizes the writers use, in points.
namespace docsize {
constexpr double headingPoints = 20;
constexpr QSizeF picturePoints{200, 110}; // width, height
} // namespace docsize

// A picture ready to be put into a document: JPEG and PNG files as they are, any other format
// the program reads (BMP, GIF) converted to PNG.
struct DocImage
{
    QByteArray data;
    QByteArray format; // "jpeg" or "png"
    int widthPixels = 0;
    int heightPixels = 0;

    bool isNull() const { return data.isEmpty(); }
    QString suffix() const { return format == "jpeg" ? QStringLiteral("jpg") : QStringLiteral("png"); }
};

// Reads a picture file for a document; a null image when it cannot be read.
DocImage loadDocImage(const QString &path);

// Ends the writing of a file opened through QSaveFile: the data still buffered is written out
// and forced onto the disk before the file takes its name, so a full or failing disk never
// leaves a short or empty file in place. Returns the reason of a failure, after which the file
// is dropped; empty when the file is in place.
QString commitWhole(QSaveFile &file);

} // namespace kvl
