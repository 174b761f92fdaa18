/*
 * Builds a throwaway category for the output tests. The constructor creates Hand.mdb with a Pliers
 * table through DBCreate, opens it in the data control and adds the given records. It then points
 * the application context's current category at that table and saves two one-colour pictures. The
 * steps must run in this order, because the data control can only open a table that already exists
 * and the context's field names are read from the open record set. rs() and pictures() read that
 * shared state back for the tests.
 */
#pragma once

#include "TestApp.h"
#include "store/CategoryLayout.h"
#include "store/DBCreate.h"
#include "store/DataControl.h"

#include <QImage>
#include <QMap>

namespace kvl::test {

// An application folder with one open category "Tools\Hand\Pliers" (the default fields and a
// user field "Colour"), the record view's data control on its table and a pictures folder
// holding "BOLT.JPG" and "NUT.BMP", stored under upper-cased names.
class OutputFixture
{
public:
    explicit OutputFixture(const QList<QMap<QString, QString>> &records = {})
    {
        const QString folder = app.path(QStringLiteral("All Categories/Tools"));
        makePrivateFolder(folder + QStringLiteral("/Pictures"));
        DBCreate dbc;
        // The file is created and closed first; a separate editing pass then adds the table and
        // its columns, which update() writes.
        dbc.StartCreating(folder + QStringLiteral("/Hand.mdb"));
        dbc.endCreating();
        dbc.startEditing(folder + QStringLiteral("/Hand.mdb"));
        dbc.createNewTable(QStringLiteral("Pliers"));
        for (const QString &c : categoryColumns({QStringLiteral("Colour")}))
            dbc.appendField(c);
        dbc.update();

        Adodc1.openDBase(folder + QStringLiteral("/Hand"));
        Adodc1.openRecordset(QStringLiteral("Pliers"));
        for (const auto &r : records) {
            FieldValues values;
            for (auto it = r.begin(); it != r.end(); ++it)
                values.append({it.key(), it.value()});
            rs()->addNew(values);
        }
        // An empty fixture, as the refusal tests use, leaves the cursor where it is.
        if (rs()->recordCount() > 0)
            rs()->moveFirst();

        CurrentCategory &c = app.context().current;
        c.mainFolderPath = folder;
        c.categoryDbPath = folder + QStringLiteral("/Hand");
        c.categoryTable = QStringLiteral("Pliers");
        // The trailing slash matters, because savePicture appends the file name straight to this
        // path.
        c.picturesPath = folder + QStringLiteral("/Pictures/");
        c.fieldNames = rs()->fieldNames();

        savePicture(QStringLiteral("BOLT.JPG"), "JPG", Qt::blue);
        savePicture(QStringLiteral("NUT.BMP"), "BMP", Qt::darkYellow);
    }

    RecordSet *rs() { return Adodc1.recordSet(); }
    QString pictures() { return app.context().current.picturesPath; }

    void savePicture(const QString &name, const char *format, Qt::GlobalColor colour)
    {
        QImage image(80, 44, QImage::Format_RGB32);
        image.fill(colour);
        image.save(pictures() + name, format);
    }

    // Three entries whose totals add up to 12.5; the last one has no total.
    static QList<QMap<QString, QString>> threeEntries()
    {
        // The values carry HTML markup, RTF braces, quotes, non-Latin text and picture names in a
        // different case from the saved files, so the tests can check that each one survives
        // output unchanged.
        return {
            {{"Particulars", "Long nose"},
             {"Colour", "<b>red</b>"},
             {"Price", "5"},
             {"Total", "10"},
             {"Picture", "bolt.jpg"}},
            {{"Particulars", "{\\b Combination}"},
             {"Colour", "Blue & \"Green\""},
             {"Price", "2.5"},
             {"Total", "2.5 Rs"},
             {"Picture", "Nut.bmp"}},
            {{"Particulars", QString::fromUtf8("Клещи 鉗子")},
             {"Colour", ""},
             {"Price", "1"},
             {"Total", ""},
             {"Picture", "Not Set"}},
        };
    }

    TestApp app;
    DataControl Adodc1;
};

} // namespace kvl::test
