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

// The printed list beside the pictures: one row per record and two columns. Column 1 holds,
// for each chosen field in order, a line break followed by "name : value"; column 2 the
// record's picture, centred vertically (empty when it cannot be found or read). The last row
// holds "TOTAL AMOUNT : " and "Rs. " with the total, red and bold. Inside borders only.
//
// The records are read in their current order by position; the current record is left alone.
// A field the records do not have gives empty values. Throws KvlError when the records cannot
// be read.
Document printWithPicture(const QString &heading, const QStringList &fields, const RecordSet &records,
                          const PictureLookup &picture);

// The printed list in columns: the chosen field names in bold in row 1, one row per record,
// each value centred vertically, then "TOTAL: " under the second-to-last column and "Rs. "
// with the total under the last, red and bold (with one field only the amount). Inside and
// outside borders.
Document printWithoutPicture(const QString &heading, const QStringList &fields, const RecordSet &records);

} // namespace kvl
