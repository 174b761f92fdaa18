#pragma once

#include "Document.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kvl {

class RecordSet;

// Finds the picture file of an entry from its "Picture" value; empty when there is none.
using PictureLookup = std::function<QString(const QString &pictureValue)>;

// The lookup of the item picture: the file of that name in the pictures folder, letter case
// ignored (pictures are stored under upper-cased names); a name that would leave the folder
// finds nothing.
PictureLookup picturesFolderLookup(const QString &picturesPath);

// A sum of "Total" values as the printed lists write it: "Rs. " and the number without
// thousands separators or fixed decimals.
QString totalAmountText(double total);

// The two layouts of a printed list.
//
// Beside the pictures: one row per record and two columns. Column 1 holds, for each chosen
// field in order, a line break followed by "name : value"; column 2 the record's picture,
// centred vertically (empty when it cannot be found or read). The last row holds "TOTAL AMOUNT : "
// and "Rs. " with the total, red and bold. Inside borders only.
//
// In columns: the chosen field names in bold in row 1, one row per record, each value centred
// vertically, then "TOTAL: " under the second-to-last column and "Rs. " with the total under the
// last, red and bold (with one field only the amount). Inside and outside borders.
enum class ListLayout {
    BesidePictures,
    InColumns,
};

// How far a printed list is: why its rows are walked, and the entries done of all. Returning
// false cancels the list.
using ListProgress = std::function<bool(DocWalk why, qint64 done, qint64 total)>;

// A printed list of the records, read from them in their current order each time its rows are
// walked (RecordSet::walk), so that no more than a row is held; the current record is left
// alone. A field the records do not have gives empty values. The walk throws KvlError when the
// records cannot be read.
class PrintedList : public DocRows
{
public:
    // The picture lookup serves the list beside the pictures; without one its picture cells stay empty.
    PrintedList(ListLayout layout, const QStringList &fields, const RecordSet &records,
                PictureLookup picture = {});

    int columns() const override;
    bool outsideBorders() const override { return m_layout == ListLayout::InColumns; }
    bool hasPictures() const override { return m_layout == ListLayout::BesidePictures && bool(m_picture); }
    bool walk(DocWalk why, const RowSink &onRow) const override;

    // Told at the start of each walk, every progressEvery entries and at its end.
    void setProgress(ListProgress progress) { m_progress = std::move(progress); }
    static constexpr int progressEvery = 200;

private:
    ListLayout m_layout;
    QStringList m_fields;
    const RecordSet &m_records;
    PictureLookup m_picture;
    ListProgress m_progress;
};

// The printed lists as documents held whole.
Document printWithPicture(const QString &heading, const QStringList &fields, const RecordSet &records,
                          const PictureLookup &picture);
Document printWithoutPicture(const QString &heading, const QStringList &fields, const RecordSet &records);

} // namespace kvl
