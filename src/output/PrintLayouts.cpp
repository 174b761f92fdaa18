/*
 * Builds printed lists as rows streamed from a RecordSet. PrintedList::walk sends a header row (in
 * columns only), one row per record, and a closing total row. The total is the sum of the leading
 * number of each record's "Total" value. A progress callback can cancel the walk at its start,
 * every progressEvery records, and at its end. heldTable gathers one such walk into a DocTable for
 * the functions that return a whole Document.
 */
#include "PrintLayouts.h"

#include "common/NumberText.h"
#include "pictures/PictureFiles.h"
#include "records/StockLogic.h"
#include "store/RecordSet.h"

#include <QVector>

namespace kvl {

namespace {

const QString TotalField = QStringLiteral("Total");

// The column of each field in the records, -1 for a field they do not have.
QVector<int> columnsOf(const QStringList &fields, const RecordSet &records)
{
    QVector<int> columns;
    columns.reserve(fields.size());
    for (const QString &field : fields)
        columns << records.fieldIndex(field);
    return columns;
}

void markTotal(DocCell &cell, const QString &text)
{
    cell.text = text;
    cell.bold = true;
    cell.red = true;
}

// The table of a document held whole.
DocTable heldTable(const DocRows &rows)
{
    // The table starts with no rows and gains one per walked row; its cells are numbered from 1.
    // The sink always returns true, so every row is kept.
    DocTable table(0, rows.columns());
    table.outsideBorders = rows.outsideBorders();
    rows.walk(DocWalk::Writing, [&](const QVector<DocCell> &cells) {
        table.addRows(1);
        for (int c = 0; c < cells.size(); ++c)
            table.cell(table.rows(), c + 1) = cells[c];
        return true;
    });
    return table;
}

} // namespace

PictureLookup picturesFolderLookup(const QString &picturesPath)
{
    // The path is captured by value, so the lookup stays usable after the caller's string is gone.
    return [picturesPath](const QString &value) { return findPictureFile(picturesPath, value); };
}

QString totalAmountText(double total)
{
    return QStringLiteral("Rs. ") + decimalText(total);
}

PrintedList::PrintedList(ListLayout layout, const QStringList &fields, const RecordSet &records,
                         PictureLookup picture)
    : m_layout(layout), m_fields(fields), m_records(records), m_picture(std::move(picture))
{}

int PrintedList::columns() const
{
    return m_layout == ListLayout::BesidePictures ? 2 : int(m_fields.size());
}

bool PrintedList::walk(DocWalk why, const RowSink &onRow) const
{
    const qint64 total = m_records.recordCount();
    qint64 done = 0;
    // With no progress callback, the walk always continues.
    const auto report = [&] { return !m_progress || m_progress(why, done, total); };
    if (!report())
        return false;

    const bool beside = m_layout == ListLayout::BesidePictures;
    const int width = columns();
    // One cells vector is reused for every row, so only the changed parts are rewritten. This is
    // why the header's bold is cleared afterwards, while its vertical centring stays on for every
    // record row.
    QVector<DocCell> cells(width);
    if (!beside) {
        for (int f = 0; f < width; ++f) {
            cells[f].text = m_fields[f];
            cells[f].bold = true;
            cells[f].centreVertically = true;
        }
        if (!onRow(cells))
            return false;
        for (DocCell &cell : cells)
            cell.bold = false;
    } else {
        cells[1].centreVertically = true;
    }

    const QVector<int> fieldColumns = columnsOf(m_fields, m_records);
    const int totalColumn = m_records.fieldIndex(TotalField);
    const int pictureColumn = m_records.fieldIndex(QStringLiteral("Picture"));
    double sum = 0;
    const bool whole = m_records.walk([&](const WalkedRecord &record) {
        if (beside) {
            QString text;
            for (qsizetype f = 0; f < m_fields.size(); ++f)
                text += QStringLiteral("\r\n") + m_fields[f] + QStringLiteral(" : ") + record.string(fieldColumns[f]);
            cells[0].text = text;
            // The picture is looked up only when there is a lookup and a non-empty name; otherwise
            // the cell's picture is cleared.
            const QString name = m_picture ? record.string(pictureColumn) : QString();
            cells[1].picture = name.isEmpty() ? QString() : m_picture(name);
        } else {
            for (int f = 0; f < width; ++f)
                cells[f].text = record.string(fieldColumns[f]);
        }
        sum += leadingNumber(record.string(totalColumn));
        if (!onRow(cells))
            return false;
        ++done;
        // Progress is reported after 200, 400 and so on records; if the report returns false, the
        // walk is cancelled.
        return done % progressEvery != 0 || report();
    });
    if (!whole)
        return false;

    if (beside) {
        // Resetting column 2 removes the last record's picture and centring before the amount goes
        // in.
        cells[1] = DocCell();
        markTotal(cells[0], QStringLiteral("TOTAL AMOUNT : "));
        markTotal(cells[1], totalAmountText(sum));
    } else if (width > 0) {
        // In columns, all cells are cleared. With one field only the amount is written; with
        // three, "TOTAL: " goes in column 2 and the amount in column 3.
        cells.fill(DocCell());
        if (width > 1)
            markTotal(cells[width - 2], QStringLiteral("TOTAL: "));
        markTotal(cells[width - 1], totalAmountText(sum));
    }
    // The total row goes out first, then a final report with done equal to the records walked.
    return onRow(cells) && report();
}

Document printWithPicture(const QString &heading, const QStringList &fields, const RecordSet &records,
                          const PictureLookup &picture)
{
    return Document{heading, heldTable(PrintedList(ListLayout::BesidePictures, fields, records, picture))};
}

Document printWithoutPicture(const QString &heading, const QStringList &fields, const RecordSet &records)
{
    return Document{heading, heldTable(PrintedList(ListLayout::InColumns, fields, records))};
}

} // namespace kvl
