#pragma once

#include "TestApp.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"

#include <QStringList>

namespace kvl::test {

// Makes a category table (the default fields with the given user fields among them) in a
// database file, making the file first when it is missing.
void makeCategoryTable(const QString &databaseFile, const QString &table, const QStringList &userFields = {});

// Makes the table "Screws" of "Tools\Hand" with the given user fields below the test application's
// data folder, and the price history database.
void makeScrewsCategory(const TestApp &app, const QStringList &userFields);

// An application folder with one category open as the record view has it: the table "Screws"
// of "Tools\Hand" (All Categories/Tools/Hand.mdb) with the given user fields, the data control
// Adodc1 on it, the context's current category naming it, and the price history database made.
class CategoryApp
{
public:
    explicit CategoryApp(const QStringList &userFields = {});

    AppContext &ctx() { return app.context(); }
    FakeServices &services() { return app.services(); }
    RecordSet *rs() { return Adodc1.recordSet(); }
    // All Categories/Tools, the main category's folder.
    QString folder() const { return app.path(QStringLiteral("All Categories/Tools")); }
    QString databaseFile() const;

    TestApp app;
    DataControl Adodc1;
};

} // namespace kvl::test
