#pragma once

#include "SearchQuery.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kvl {

// The criteria of the last search that found entries, in Qrs.qrs, two lines per criterion:
// "(" and the field name, then ")" and the value, each exactly as given.
//
// Reading never fails on the contents: blank lines and lines of any other kind are skipped, a
// value pairs with the field line just before it, a field without a value is dropped, and a
// field given twice keeps its first value. A missing file gives no criteria.
Criteria readQueries(const QString &path);
// Rewrites the file whole; the old file stays as it was on failure. Throws KvlError.
void writeQueries(const QString &path, const Criteria &criteria);

// The three named field sets, Set1 to Set3, in Sets.set: one line per name, the set's number
// followed by the name, Set1's lines first. Lines that begin with anything but 1, 2 or 3, and
// lines without a name, are skipped.
using FieldSets = std::array<QStringList, 3>;
FieldSets readSets(const QString &path);
// Rewrites the file whole; the old file stays as it was on failure. Throws KvlError.
void writeSets(const QString &path, const FieldSets &sets);

// The names of the list that the open category has (compared exactly), in order.
QStringList keepExisting(const QStringList &names, const QStringList &fieldNames);
Criteria keepExisting(const Criteria &criteria, const QStringList &fieldNames);

} // namespace kvl
