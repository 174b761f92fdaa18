#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kvl {

// One criterion of a search: the field equals the value, exactly and with letter case.
struct Criterion
{
    QString field;
    QString value;
    bool operator==(const Criterion &) const = default;
};
using Criteria = QList<Criterion>;

// The select part of a search: every field ("SELECT rowid, * ") for an empty display list, else
// the display fields in order and the picture last. The rowid comes first, so that the entries
// found can be changed like those of the whole table. Names are quoted.
QString buildSelectClause(const QStringList &displayFields);

// A search of one table: the query text with one "?" per criterion, and the values in order.
struct SearchQuery
{
    QString sql;
    QVariantList values;
};
SearchQuery buildSearchQuery(const QString &table, const Criteria &criteria, const QStringList &displayFields);

} // namespace kvl
