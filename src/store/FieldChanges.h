#pragma once

#include <QString>
#include <QStringList>

namespace kvl {

// What the field dialogs ask of the record view around a change to the open category's table.
// The record view, which stands above this folder, provides it.
class FieldView
{
public:
    virtual ~FieldView() = default;
    // After a search that shows some fields only, shows the whole table again with every field;
    // otherwise nothing changes.
    virtual void showAllFields() = 0;
    // Closes the record view's hold on the database file and hides the grid; throws KvlError when
    // no category is open.
    virtual void closeView() = 0;
    // Opens the changed table in the record view again, which reads its fields anew.
    virtual void reopenView() = 0;
};

// True when the field list holds the typed name, exactly, either with its first letter in
// capitals or wholly in capitals: "quantity" finds "Quantity", "QTY" finds "QTY".
bool fieldExists(const QStringList &fieldNames, const QString &typed);

// The user fields of a field list, in its order: every name that is not exactly a default field.
QStringList userFields(const QStringList &fieldNames);

// Changes to one category table, each applied whole or not at all: a failure leaves the table,
// its columns and their values as they were. dbFile is the database file with ".mdb". Throw
// KvlError.
void addField(const QString &dbFile, const QString &table, const QString &field);
void renameField(const QString &dbFile, const QString &table, const QString &oldName, const QString &newName);
void deleteFields(const QString &dbFile, const QString &table, const QStringList &fields);

} // namespace kvl
