#pragma once

#include <QString>
#include <QStringList>

namespace kvl {

class DBCreate;

// The eleven default fields of every category table, in the order the field dialogs list them.
const QStringList &defaultFields();
// True when the name is one of the default fields, exactly (letter case counts).
bool isDefaultField(const QString &name);
// The columns of a new category table in creation order: Particulars, Date, Brand, the user
// fields in the order given, Bin, Quantity Measurement, Qty Details, Price List, Quantity, Price,
// Total, Picture.
QStringList categoryColumns(const QStringList &userFields);

// A category's database file: the category's path on disk (without ".mdb") with ".mdb".
QString categoryDatabaseFile(const QString &categoryPath);

// Adds a category table with the default fields and the given user fields (categoryColumns) to
// the database the editor has open, and applies it (update). Throws KvlError.
void createCategoryTable(DBCreate &dbc, const QString &table, const QStringList &userFields);

// The text before the last path separator ("/" or "\"), without it; empty when there is none.
QString getParentPath(const QString &text);
// The name with its first character upper-cased and the rest unchanged.
QString capitalizeFirst(const QString &name);

// Creates a folder and any missing folders above it; the folders it creates are private to the
// user (0700). Throws KvlError when a folder cannot be made.
void makePrivateFolder(const QString &path);

} // namespace kvl
