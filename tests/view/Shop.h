#pragma once

#include "CategoryApp.h"
#include "TestApp.h"
#include "Widgets.h"
#include "app/MainFrm.h"
#include "records/RecordCommands.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QFileInfo>
#include <memory>

namespace kvl::test {

// A shop with one main category "Tools", its sub category "Hand" with the tables "Pliers" (user
// fields Colour and SKU, three entries) and "Empty" (default fields, no entries), and a sub
// category "Power" whose database file is missing, with its third-level category "Drills".
struct Shop
{
    TestApp app;
    std::unique_ptr<MainFrm> mw;

    static QStringList pliersFields() { return categoryColumns({"Colour", "SKU"}); }

    Shop()
    {
        app.writeFile("Config.dll", "1Tools\r\n2Hand\r\n3Pliers\r\n3Empty\r\n2Power\r\n3Drills\r\n");
        makeTable("Pliers", {"Colour", "SKU"});
        makeTable("Empty", {});
        Database db(handFile());
        for (const char *name : {"Long nose", "Combination", "Diagonal"})
            db.exec("INSERT INTO Pliers (Particulars, Colour, SKU, Quantity) VALUES (?, ?, ?, ?)",
                    {QString(name), QString(name) + " red", QString(name).left(3).toUpper(), 5});
        mw = std::make_unique<MainFrm>(app.context());
    }

    QString data(const QString &relative = {}) const
    {
        return relative.isEmpty() ? app.paths().dataFolder() : app.paths().dataFolder() + "/" + relative;
    }
    QString handFile() const { return data("Tools/Hand.mdb"); }

    void makeTable(const QString &table, const QStringList &userFields)
    {
        makeCategoryTable(handFile(), table, userFields);
    }

    QTreeWidgetItem *node(const QString &key) const { return child<CategoryTree>(*mw, "TV1")->nodeByKey(key); }
    void open(const QString &key) { mw->recordView().openMainData(node(key)); }

    // One column of the table, top to bottom, read straight from the file.
    QStringList column(const QString &table, const QString &field) const
    {
        Database db(handFile());
        QStringList values;
        for (const auto &row :
             db.rows(QString("SELECT %1 FROM %2 ORDER BY rowid").arg(quoteName(field), quoteName(table))))
            values << row.value(0).toString();
        return values;
    }
    QStringList columns(const QString &table) const
    {
        Database db(handFile());
        return db.columns(table);
    }
};

} // namespace kvl::test
