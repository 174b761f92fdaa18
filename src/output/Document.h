#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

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

// A document whose table names its columns in a bold first row, with room below it for `rows`
// rows of values (rows 2 to rows + 1).
Document documentWithColumns(const QString &heading, const QStringList &columns, int rows);

// Why the rows of a document are walked: to size its columns or gather its pictures, or to
// write them.
enum class DocWalk {
    Preparing,
    Writing,
};

// The rows of a document table handed on one at a time, so that a long table is never held
// whole: the writers walk them once to prepare and once to write. Each row has columns() cells.
class DocRows
{
public:
    using RowSink = std::function<bool(const QVector<DocCell> &cells)>;

    virtual ~DocRows() = default;
    virtual int columns() const = 0;
    // Inside borders always; the outside ones when this is true.
    virtual bool outsideBorders() const = 0;
    // False when no cell holds a picture, so that the writers need not look for them.
    virtual bool hasPictures() const { return true; }
    // Hands on every row from the first; onRow returns false to stop. Returns false when the
    // walk stopped before its end (onRow said so, or the rows were cancelled).
    virtual bool walk(DocWalk why, const RowSink &onRow) const = 0;
};

// The rows of a table held in memory.
class TableRows : public DocRows
{
public:
    explicit TableRows(const DocTable &table) : m_table(table) {}
    int columns() const override { return m_table.columns(); }
    bool outsideBorders() const override { return m_table.outsideBorders; }
    bool walk(DocWalk why, const RowSink &onRow) const override;

private:
    const DocTable &m_table;
};

// Walks the rows to write them, telling each row's number (from 1) and whether it is the last.
bool walkNumbered(const DocRows &rows, const std::function<bool(const QVector<DocCell> &cells, int row, bool last)> &onRow);

// Sizes the writers use, in points.
namespace docsize {
constexpr double headingPoints = 20;
constexpr double bodyPoints = 10;
constexpr QSizeF picturePoints{200, 110};   // width, height
constexpr QSizeF a4Points{595.276, 841.89}; // upright
constexpr QSizeF a3Points{841.89, 1190.551};
constexpr double marginPoints = 72;   // one inch on every side
constexpr double cellGapPoints = 5.4; // between a cell's border and its text, on either side
} // namespace docsize

// The paper a document's table is printed on and the widths of its columns, in points.
struct TablePage
{
    QSizeF paper;
    QVector<double> columns; // from the left; together the paper's width less the margins
};

// Sizes the columns by their content. A column is as wide as its longest line while the page has
// room for every column so, and never narrower than its longest word or its picture: the room
// between goes to the columns whose lines wrap, by how much they would need. The paper is the
// first of A4 upright, A4 across and A3 across that the words fit on, else A3 across made as
// wide as they need; so no word is broken to fit its column.
//
// The cells are measured one by one as they come, so a table that is never held whole is sized
// in one pass over its rows. A text of Latin, Greek and Cyrillic letters without combining marks
// is measured as the sum of its characters' advances (kept once each), which is never less than
// the font gives the text as a whole; any other text is measured by the font whole.
class ColumnSizer
{
public:
    explicit ColumnSizer(int columns);
    ~ColumnSizer();
    ColumnSizer(const ColumnSizer &) = delete;
    ColumnSizer &operator=(const ColumnSizer &) = delete;

    // Column counted from 1.
    void add(int column, const DocCell &cell);
    TablePage page() const;

private:
    class Measure;
    std::unique_ptr<Measure> m_measure;
    QVector<double> m_least, m_most; // the longest word, the longest line, in points
};

TablePage tablePage(const DocTable &table);
// The same for rows walked once; nothing when the walk was cancelled.
std::optional<TablePage> tablePage(const DocRows &rows);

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


} // namespace kvl
