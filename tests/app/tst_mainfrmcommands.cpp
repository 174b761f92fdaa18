// The main window's password, output, CSV, low-stock and backup commands: each menu item and tool bar button
// reaches its command, and the window does its part around them (the entry form, the open
// category, the prompt at start-up). What the commands themselves do is tested with them.
#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "Widgets.h"
#include "output/OutputCommands.h"
#include "output/PrintParams.h"
#include "password/StoredPassword.h"
#include "records/CsvExchange.h"
#include "records/NewEntry.h"
#include "search/FrmLowStock.h"
#include "search/QryBuilder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace kvl;
using namespace kvl::test;

namespace {

// Runs a menu item or a tool bar button of the window by its object name.
void run(MainFrm &mw, const QString &name)
{
    QObject *control = mw.findChild<QObject *>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto *a = qobject_cast<QAction *>(control)) {
        QVERIFY2(a->isEnabled(), qPrintable(name));
        a->trigger();
    } else if (auto *b = qobject_cast<QAbstractButton *>(control)) {
        QVERIFY2(b->isEnabled(), qPrintable(name));
        b->click();
    }
}

// The rows of a CSV file, its header first.
QList<QStringList> readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    CsvReader reader(file);
    QList<QStringList> rows;
    QStringList fields;
    while (reader.readRecord(fields))
        rows << fields;
    if (!reader.error().isEmpty())
        rows << QStringList{QStringLiteral("error: ") + reader.error()};
    return rows;
}

// What the grid shows, its header first.
QList<QStringList> gridRows(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    rows << header;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.index(r, c).data().toString();
        rows << row;
    }
    return rows;
}

} // namespace

class TestMainFrmCommands : public QObject
{
    Q_OBJECT

private slots:
    void eachCommandReachesItsObject_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("categoryOpen");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("messageTitle");

        QTest::newRow("Change Secret Password") << "mnuChangePassword" << false << "FrmChangePWD"
                                                << "";
        QTest::newRow("Generate Print") << "mnuPrint" << true << "PrintParams"
                                        << "";
        QTest::newRow("tool bar Print") << "tlbPrint" << true << "PrintParams"
                                        << "";
        QTest::newRow("Generate Web Page") << "mnuWebPage" << true << "FrmDriveSelector"
                                           << "";
        QTest::newRow("tool bar Make Web") << "tlbWebPage" << true << "FrmDriveSelector"
                                           << "";
        QTest::newRow("Make Backup") << "mnuMakeBackup" << false << "FrmFBackup"
                                     << "";
        // Restore asks first; No ends it.
        QTest::newRow("Restore Backup") << "mnuRestoreBackup" << false << ""
                                        << "Restore Backup";
    }

    void eachCommandReachesItsObject()
    {
        QFETCH(QString, control);
        QFETCH(bool, categoryOpen);
        QFETCH(QString, dialog);
        QFETCH(QString, messageTitle);

        Shop shop;
        if (categoryOpen)
            shop.open("TOOLSHANDPLIERS");
        shop.app.services().setNextAnswer(MsgAnswer::No);

        ModalWatch watch;
        run(*shop.mw, control);
        QCOMPARE(watch.seen, dialog);
        if (!dialog.isEmpty())
            QCOMPARE(watch.owner.data(), static_cast<QWidget *>(shop.mw.get()));
        if (messageTitle.isEmpty()) {
            QVERIFY(shop.app.services().messages.isEmpty());
        } else {
            QCOMPARE(shop.app.services().lastMessage().title, messageTitle);
            QVERIFY(!shop.app.services().quitCalled);
        }
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Before changing the password or working with backups, an open entry form is unloaded and the
    // control pad goes back on.
    void entryFormClosesFirst_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Change Secret Password") << "mnuChangePassword";
        QTest::newRow("Make Backup") << "mnuMakeBackup";
        QTest::newRow("Restore Backup") << "mnuRestoreBackup";
    }

    void entryFormClosesFirst()
    {
        QFETCH(QString, control);
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordCommands().onAddMenu();
        QVERIFY(shop.mw->recordCommands().frmNE());
        QPointer<NewEntry> form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(!child<QPushButton>(*shop.mw, "CmdAdd")->isEnabled());

        shop.app.services().setNextAnswer(MsgAnswer::No); // keep the category open / do not restore
        ModalWatch watch;
        run(*shop.mw, control);

        QVERIFY(!shop.mw->recordCommands().frmNE());
        QTRY_VERIFY(!form);
        QVERIFY(child<QPushButton>(*shop.mw, "CmdAdd")->isEnabled());
        QVERIFY(shop.mw->recordView().isOpen());
    }

    // With a category open, Make Backup closes it on Yes before the dialog opens: the database is let
    // go of and the commands that need a table go off with the grid.
    void makeBackupClosesTheOpenCategory()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        QVERIFY(shop.mw->recordView().isOpen());
        shop.app.services().setNextAnswer(MsgAnswer::Yes);

        bool connectedWhileOpen = true;
        ModalWatch watch([&](QDialog *d) {
            connectedWhileOpen = shop.mw->recordView().isOpen();
            d->reject();
        });
        run(*shop.mw, "mnuMakeBackup");

        QCOMPARE(shop.app.services().lastMessage().title, QString("Open Category found"));
        QCOMPARE(watch.seen, QString("FrmFBackup"));
        QVERIFY(!connectedWhileOpen);
        QVERIFY(!shop.mw->recordView().isOpen());
        QVERIFY(!shop.mw->recordView().Adodc1->isBound());
        QVERIFY(child<QTableView>(*shop.mw, "DG1")->isHidden());
        QVERIFY(!child<QPushButton>(*shop.mw, "CmdAdd")->isEnabled());
        QVERIFY(!child<QAction>(*shop.mw, "mnuPrint")->isEnabled());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // At start-up the prompt comes over the shown window; quitting at it ends the program. At the
    // first start (no password yet) the prompt is the choice of a new password.
    void startUpPromptOverTheWindow_data()
    {
        QTest::addColumn<bool>("passwordSet");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("first start") << false << "FrmChangePWD";
        QTest::newRow("password set") << true << "FrmPassword";
    }

    void startUpPromptOverTheWindow()
    {
        QFETCH(bool, passwordSet);
        QFETCH(QString, dialog);
        Shop shop;
        if (passwordSet)
            storePassword(shop.app.context(), "Secret1");
        shop.app.services().setNextAnswer(MsgAnswer::Yes); // "Are you sure you want to quit?"

        bool windowShown = false;
        ModalWatch watch([&](QDialog *d) {
            windowShown = shop.mw->isVisible();
            if (auto *cancel = d->findChild<QPushButton *>("CmdCancel"))
                cancel->click();
            else
                d->reject();
        });
        shop.mw->startUp();
        QTRY_COMPARE(watch.seen, dialog);
        QTRY_VERIFY(shop.app.services().quitCalled);
        QVERIFY(windowShown);
        QCOMPARE(watch.owner.data(), static_cast<QWidget *>(shop.mw.get()));
        QCOMPARE(shop.app.services().lastMessage().title, QString("Quit Application"));
        QCOMPARE(shop.app.services().exitCode, 0);
    }

    // Export to CSV writes exactly what the grid holds: the whole category, or the entries a search
    // found with the fields it shows. Values with commas, quotes, line breaks and other scripts
    // come back whole.
    void exportWritesTheGridsRows_data()
    {
        QTest::addColumn<bool>("searched");
        QTest::newRow("whole category") << false;
        QTest::newRow("search result") << true;
    }
    void exportWritesTheGridsRows()
    {
        QFETCH(bool, searched);
        Shop shop;
        {
            Database db(shop.handFile());
            db.exec("UPDATE Pliers SET Brand = ?, Colour = ? WHERE Particulars <> 'Diagonal'",
                    {QString("Acme, \"Pro\""), QString("dark\r\nred · Grün")});
        }
        shop.open("TOOLSHANDPLIERS");
        std::unique_ptr<QryBuilder> builder;
        if (searched) {
            builder = std::make_unique<QryBuilder>(shop.app.context(), shop.mw->recordView(), shop.mw.get());
            child<QComboBox>(*builder, "Combo1")->setCurrentText("Brand");
            child<QLineEdit>(*builder, "TxtVal")->setText("Acme, \"Pro\"");
            builder->onAdd();
            for (const char *field : {"Particulars", "Colour"}) {
                child<QComboBox>(*builder, "Combo2")->setCurrentText(field);
                builder->onShow();
            }
            builder->onOK();
            QVERIFY(child<QPushButton>(*shop.mw, "CmdNormal")->isVisibleTo(shop.mw.get()));
        }
        const QList<QStringList> grid = gridRows(*shop.mw->recordView().DG1Model);
        QCOMPARE(grid.size(), searched ? 3 : 4);

        QTemporaryDir dir;
        const QString file = dir.filePath("Pliers.csv");
        shop.app.services().saveFiles.enqueue(file);
        run(*shop.mw, "mnuExportCsv");

        QCOMPARE(readCsv(file), grid);
        QCOMPARE(shop.app.services().lastMessage().title, QString("Export to CSV"));
        QVERIFY(shop.app.services().lastMessage().text.startsWith(QString("%1 entries").arg(grid.size() - 1)));
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // Import from CSV adds the file's entries to the open category, and the grid shows them.
    void importedEntriesShowInTheGrid()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        QTemporaryDir dir;
        const QString file = dir.filePath("new.csv");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Particulars,Colour,SKU,Quantity,Brand,Bin,Price,Total\r\n"
                    "\"Bent, 45\xc2\xb0\",\"say \"\"blue\"\"\",BEN,7,Acme,A1,2.5,17.5\r\n"
                    "Slip joint,grey,SLI,2,Acme,A2,3,6\r\n");
        }
        shop.app.services().openFiles.enqueue(file);
        run(*shop.mw, "mnuImportCsv");

        QCOMPARE(shop.app.services().lastMessage().title, QString("Import from CSV"));
        QVERIFY2(shop.app.services().lastMessage().text.startsWith("2 entries were added to Pliers."),
                 qPrintable(shop.app.services().lastMessage().text));
        const QAbstractItemModel &model = *shop.mw->recordView().DG1Model;
        QCOMPARE(model.rowCount(), 5);
        QStringList particulars, colours;
        const QStringList header = gridRows(model).first();
        for (int r = 0; r < model.rowCount(); ++r) {
            particulars << model.index(r, int(header.indexOf("Particulars"))).data().toString();
            colours << model.index(r, int(header.indexOf("Colour"))).data().toString();
        }
        QCOMPARE(particulars, (QStringList{"Long nose", "Combination", "Diagonal", "Bent, 45°", "Slip joint"}));
        QCOMPARE(colours.mid(3), (QStringList{"say \"blue\"", "grey"}));
        QCOMPARE(shop.column("Pliers", "Quantity").mid(3), (QStringList{"7", "2"}));
        QVERIFY(shop.mw->recordView().isOpen());
        QVERIFY(shop.app.services().errors.isEmpty());
    }

    // The Low Stock Report lists the entry outside its limits; Open Entry brings the main window to
    // its category and row, from another open category.
    void lowStockReportOpensTheEntry()
    {
        Shop shop;
        {
            Database db(shop.handFile());
            db.exec("UPDATE Pliers SET \"Qty Details\" = '50:10;' WHERE Particulars = 'Combination'");
        }
        shop.open("TOOLSHANDEMPTY");
        run(*shop.mw, "mnuLowStock");
        QPointer<FrmLowStock> report = shop.mw->findChild<FrmLowStock *>();
        QVERIFY(report);
        QTreeWidget *list = child<QTreeWidget>(*report, "LV");
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(report->rows().first().particulars, QString("Combination"));

        list->setCurrentItem(list->topLevelItem(0));
        child<QPushButton>(*report, "CmdOpen")->click();

        QCOMPARE(shop.app.context().current.categoryTable, QString("Pliers"));
        QCOMPARE(child<CategoryTree>(*shop.mw, "TV1")->currentItem(), shop.node("TOOLSHANDPLIERS"));
        QVERIFY(shop.mw->recordView().isOpen());
        QCOMPARE(shop.mw->recordView().Adodc1->recordSet()->currentRow(), 1);
        QCOMPARE(child<QTableView>(*shop.mw, "DG1")->currentIndex().row(), 1);
        QVERIFY(report->isVisible()); // the report stays open beside the entry
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.app.services().errors.isEmpty());
        report->close();
        QTRY_VERIFY(!report);
    }

    // Generate PDF writes the printed list as a PDF file and opens it.
    void generatePdfWritesAPdfFile()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        QTemporaryDir dir;
        auto *output = shop.mw->findChild<OutputCommands *>("outputCommands");
        QVERIFY(output);
        output->setPrintFolder(dir.path());

        ModalWatch watch([](QDialog *d) {
            auto *params = qobject_cast<PrintParams *>(d);
            const auto boxes = params->findChildren<QCheckBox *>();
            for (QCheckBox *box : boxes)
                if (box->objectName() != "ChkOptions0" && (box->text() == "Particulars" || box->text() == "Colour"))
                    box->setChecked(true);
            child<QPushButton>(params, "CmdPrint")->click();
        });
        run(*shop.mw, "mnuPdf");
        QCOMPARE(watch.seen, QString("PrintParams"));

        QCOMPARE(shop.app.services().openedDocuments.size(), 1);
        const QString pdf = shop.app.services().openedDocuments.first();
        QVERIFY(pdf.endsWith(".pdf"));
        QCOMPARE(QFileInfo(pdf).path(), dir.path());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QVERIFY2(bytes.size() > 2000, QByteArray::number(bytes.size()));
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.app.services().errors.isEmpty());
    }
};

QTEST_MAIN(TestMainFrmCommands)
#include "tst_mainfrmcommands.moc"
