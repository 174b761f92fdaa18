/*
 * Makes category databases for tests. makeCategoryTable creates the database file, and its private
 * folder, only when the file is missing, then opens the file for editing and adds the table.
 * CategoryApp makes the "Screws" table together with the price history database, opens it on
 * Adodc1, and sets the context's current category to point at it.
 */
#include "CategoryApp.h"

#include "records/EntryStore.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"

#include <QFileInfo>

namespace kvl::test {

void makeCategoryTable(const QString &databaseFile, const QString &table, const QStringList &userFields)
{
    DBCreate dbc;
    if (!QFileInfo::exists(databaseFile)) {
        makePrivateFolder(QFileInfo(databaseFile).absolutePath());
        dbc.StartCreating(databaseFile);
        dbc.endCreating();
    }
    // Editing starts on the file whether it already existed or was just made, so the function can
    // be called again to add tables to the same file.
    dbc.startEditing(databaseFile);
    createCategoryTable(dbc, table, userFields);
}

void makeScrewsCategory(const TestApp &app, const QStringList &userFields)
{
    makeCategoryTable(categoryDatabaseFile(app.paths().dataFolder() + QStringLiteral("/Tools/Hand")),
                      QStringLiteral("Screws"), userFields);
    ensurePriceHistoryDatabase(app.paths());
}

CategoryApp::CategoryApp(const QStringList &userFields)
{
    const QString table = QStringLiteral("Screws");
    makeScrewsCategory(app, userFields);
    Adodc1.openDBase(folder() + QStringLiteral("/Hand"));
    Adodc1.openRecordset(table);

    CurrentCategory &c = ctx().current;
    c.mainFolderPath = folder();
    c.categoryDbPath = folder() + QStringLiteral("/Hand");
    c.categoryTable = table;
    c.picturesPath = folder() + QStringLiteral("/Pictures/");
    // The field names are read from the open recordset, so openRecordset must have run before
    // this.
    c.fieldNames = rs()->fieldNames();
}

QString CategoryApp::databaseFile() const
{
    return categoryDatabaseFile(folder() + QStringLiteral("/Hand"));
}

} // namespace kvl::test
