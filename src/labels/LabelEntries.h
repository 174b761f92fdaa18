#pragma once

#include "LabelSheet.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kvl {

// An entry labels are made for: its category file (relative to the data folder, "Tools/Hand.mdb"),
// its category table and its rowid.
struct LabelSource
{
    QString file;
    QString table;
    qint64 rowid = -1;
    bool operator==(const LabelSource &) const = default;
};

// The entries read for their labels, in the order asked for. Entries that are gone or whose file
// cannot be read are left out and said in problems.
struct LabelEntries
{
    QList<LabelSource> sources;
    QList<LabelEntry> entries;
    QStringList problems;
};

// Reads the entries' values and first codes, with the value of the user field (when the entry's
// table has it). Each file is opened once.
LabelEntries readLabelEntries(const QString &dataFolder, const QList<LabelSource> &sources,
                              const QString &userField = {});

// The user fields of the entries' tables (the fields that are not default fields), in the order
// first met.
QStringList labelUserFields(const QString &dataFolder, const QList<LabelSource> &sources);

// How many labels an entry gets when it has one per item in stock: the whole items of its
// "Quantity" (none for nothing or less in stock).
int labelsInStock(const LabelEntry &entry);

// The labels in print order: each entry copies times, or one per item in stock.
QList<LabelEntry> repeatLabels(const QList<LabelEntry> &entries, int copies, bool perItemInStock);
// The number of labels that gives, without making them.
qint64 labelTotal(const QList<LabelEntry> &entries, int copies, bool perItemInStock);

} // namespace kvl
