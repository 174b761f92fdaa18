/*
 * Checks typed field names against a category's field list and applies schema changes to one
 * category table through DBCreate. Each change opens the file, selects the table, runs one edit
 * and calls update, in that order.
 */
#include "FieldChanges.h"

#include "CategoryLayout.h"
#include "DBCreate.h"

namespace kvl {

bool fieldExists(const QStringList &fieldNames, const QString &typed)
{
    // Only two spellings are looked up, capitalizeFirst of the text and its upper case; any other
    // casing stored in the list is not matched.
    return fieldNames.contains(capitalizeFirst(typed)) || fieldNames.contains(typed.toUpper());
}

QStringList userFields(const QStringList &fieldNames)
{
    QStringList user;
    for (const QString &name : fieldNames) {
        if (!isDefaultField(name))
            user << name;
    }
    return user;
}

namespace {

// startEditing, getCurrentTable, the change, update: the schema editor applies it as one
// transaction and drops it when any step fails.
void changeTable(const QString &dbFile, const QString &table, const std::function<void(DBCreate &)> &change)
{
    DBCreate dbc;
    dbc.startEditing(dbFile);
    dbc.getCurrentTable(table);
    change(dbc);
    dbc.update();
}

} // namespace

void addField(const QString &dbFile, const QString &table, const QString &field)
{
    changeTable(dbFile, table, [&](DBCreate &dbc) { dbc.appendField(field); });
}

void renameField(const QString &dbFile, const QString &table, const QString &oldName, const QString &newName)
{
    changeTable(dbFile, table, [&](DBCreate &dbc) { dbc.renameColumn(oldName, newName); });
}

void deleteFields(const QString &dbFile, const QString &table, const QStringList &fields)
{
    changeTable(dbFile, table, [&](DBCreate &dbc) {
        // Every listed field is deleted in the same editing session, before the single update
        // call.
        for (const QString &field : fields)
            dbc.deleteColumn(field);
    });
}

} // namespace kvl
