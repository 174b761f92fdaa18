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

QString textAt(const RecordSet &records, int row, int column)
{
    if (column < 0)
        return {};
    const QVariant value = records.valueAt(row, column);
    return value.isNull() ? QString() : value.toString();
}

void markTotal(DocCell &cell, const QString &text)
{
    cell.text = text;
    cell.bold = true;
    cell.red = true;
}

} // namespace

PictureLookup picturesFolderLookup(const QString &picturesPath)
{
    return [picturesPath](const QString &value) { return findPictureFile(picturesPath, value); };
}

QString totalAmountText(double total)
{
    return QStringLiteral("Rs. ") + decimalText(total);
}

Document printWithPicture(const QString &heading, const QStringList &fields, const RecordSet &records,
                          const PictureLookup &picture)
{
    const int count = records.recordCount();
    Document doc;
    doc.heading = heading;
    doc.table = DocTable(count + 1, 2);
    doc.table.outsideBorders = false;

    const QVector<int> columns = columnsOf(fields, records);
    const int totalColumn = records.fieldIndex(TotalField);
    const int pictureColumn = records.fieldIndex(QStringLiteral("Picture"));
    double sum = 0;
    for (int r = 0; r < count; ++r) {
        QString text;
        for (qsizetype f = 0; f < fields.size(); ++f)
            text += QStringLiteral("\r\n") + fields[f] + QStringLiteral(" : ") + textAt(records, r, columns[f]);
        doc.table.cell(r + 1, 1).text = text;

        DocCell &pictureCell = doc.table.cell(r + 1, 2);
        pictureCell.centreVertically = true;
        const QString name = textAt(records, r, pictureColumn);
        if (picture && !name.isEmpty())
            pictureCell.picture = picture(name);

        sum += leadingNumber(textAt(records, r, totalColumn));
    }
    markTotal(doc.table.cell(count + 1, 1), QStringLiteral("TOTAL AMOUNT : "));
    markTotal(doc.table.cell(count + 1, 2), totalAmountText(sum));
    return doc;
}

Document printWithoutPicture(const QString &heading, const QStringList &fields, const RecordSet &records)
{
    const int count = records.recordCount();
    const int width = int(fields.size());
    Document doc;
    doc.heading = heading;
    doc.table = DocTable(count + 2, width);
    doc.table.outsideBorders = true;
    if (width == 0)
        return doc;

    for (int f = 0; f < width; ++f) {
        DocCell &cell = doc.table.cell(1, f + 1);
        cell.text = fields[f];
        cell.bold = true;
        cell.centreVertically = true;
    }
    const QVector<int> columns = columnsOf(fields, records);
    const int totalColumn = records.fieldIndex(TotalField);
    double sum = 0;
    for (int r = 0; r < count; ++r) {
        for (int f = 0; f < width; ++f) {
            DocCell &cell = doc.table.cell(r + 2, f + 1);
            cell.text = textAt(records, r, columns[f]);
            cell.centreVertically = true;
        }
        sum += leadingNumber(textAt(records, r, totalColumn));
    }
    if (width > 1)
        markTotal(doc.table.cell(count + 2, width - 1), QStringLiteral("TOTAL: "));
    markTotal(doc.table.cell(count + 2, width), totalAmountText(sum));
    return doc;
}

} // namespace kvl
