#pragma once

#include <QString>
#include <QStringList>

namespace kvl {

// The brand list file: one brand per line (CR LF), in list order. Reading also splits items at
// commas, drops blanks around an item and takes a double-quoted item without its quotes.
// A missing file is an empty list.
QStringList openBrands(const QString &path);

// Writes the list whole and atomically. Throws KvlError on failure.
void saveBrands(const QString &path, const QStringList &brandNames);

// Completion of a typed brand: every brand (in list order) that begins with the current text,
// case-sensitively, replaces it; later brands are compared with the replaced text. The
// characters after the first typedKeys characters are the ones to select.
struct BrandCompletion
{
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;
    bool completed = false;
};
BrandCompletion completeBrand(const QStringList &brandNames, const QString &typed, int typedKeys);

} // namespace kvl
