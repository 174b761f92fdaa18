/*
 * Drives the print, PDF and web page commands end to end against a category holding three entries.
 * Each test queues answers to the modal dialogs with whenModal, runs one command, then checks what
 * the fake services recorded (messages, errors, opened documents) and which files were written.
 * Setup ties the fixture, a record view showing it, a main window and two temporary folders, one
 * listed as the drive named Stick and one holding printed files, to a single OutputCommands.
 * Written files are read back with readRtf and readHtml, so the checks see cell texts, headings
 * and pictures rather than raw bytes.
 */
#include "DocReaders.h"
#include "ModalDialogs.h"
#include "OutputFixture.h"
#include "ViewApp.h"
#include "Widgets.h"
#include "common/Twips.h"
#include "output/FrmDriveSelector.h"
#include "output/HtmlWriter.h"
#include "output/OutputCommands.h"
#include "output/OutputFiles.h"
#include "output/PrintParams.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

using namespace kvl;
using namespace kvl::test;

namespace {

// The field box of a row; row 0 is the hidden template.
QCheckBox *fieldBox(PrintParams *d, int row)
{
    return child<QCheckBox>(d, QStringLiteral("ChkOptions%1").arg(row));
}

// The number of field boxes, the template included.
qsizetype fieldBoxCount(PrintParams *d)
{
    // The anchors keep out other children whose names merely start with ChkOptions; row 0, the
    // template, is included in the count.
    return d->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^ChkOptions\\d+$"))).size();
}

QCheckBox *box(PrintParams *d, const QString &field)
{
    // Row 0 is skipped, and nullptr comes back when no row carries that field name.
    for (int row = 1; row < fieldBoxCount(d); ++row)
        if (fieldBox(d, row)->text() == field)
            return fieldBox(d, row);
    return nullptr;
}

// Boxes are ticked in the order given, and the dialog keeps that order as the order of the chosen
// fields.
void tick(PrintParams *d, const QStringList &fields)
{
    for (const QString &f : fields)
        box(d, f)->setChecked(true);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which gives a document with no heading, rows or
    // pictures.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The y of a widget in the dialog, in pixels.
int topIn(QWidget *w, QWidget *dialog)
{
    return w->mapTo(dialog, QPoint(0, 0)).y();
}

// The fixture's category open in a record view, as the main window has it.
struct ShownIn
{
    // Declared before the view, so both exist when the view's constructor receives them.
    CategoryTree tree;
    QTableView grid;
    RecordView view;

    explicit ShownIn(OutputFixture &f) : view(f.app.context(), tree, grid)
    {
        view.openMainData(addToolsHand(tree, "Pliers"));
    }
};

} // namespace

class TestOutputCommands : public QObject
{
    Q_OBJECT

    struct Setup
    {
        // Members are built in declaration order. The fixture comes first, then added, whose
        // initializer inserts the extra entries, then the record view. The view therefore opens a
        // table that already holds all of them.
        OutputFixture f{OutputFixture::threeEntries()};
        int added; // entries added after the three
        ShownIn shown{f};
        QWidget main;
        QTemporaryDir drive;
        QTemporaryDir printed;
        // Built last, because it needs the context, the view and the main window.
        OutputCommands commands{f.app.context(), shown.view, &main};
        FakeServices &services() { return f.app.services(); }

        explicit Setup(int moreEntries = 0) : added(addEntries(f, moreEntries))
        {
            main.resize(800, 600);
            // Printed files go to a folder inside a temporary directory, so printedFiles() sees
            // only this test's output.
            commands.setPrintFolder(printed.filePath(QStringLiteral("Korvelle")));
            // The second drive is the temporary one; the tests choose index 1 in the drive box so
            // that pages land there.
            services().driveList = {{QStringLiteral("Home"), QDir::homePath()},
                                    {QStringLiteral("Stick"), drive.path()}};
        }
        static int addEntries(OutputFixture &f, int count)
        {
            Database &db = f.Adodc1.database();
            // All the inserts are committed together, and each one sets only Particulars and a
            // Total of 1.
            Transaction t(db);
            for (int i = 0; i < count; ++i)
                db.exec(QStringLiteral("INSERT INTO \"Pliers\" (\"Particulars\", \"Total\") VALUES (?, ?)"),
                        {QStringLiteral("Slip joint %1").arg(i), QStringLiteral("1")});
            t.commit();
            return count;
        }
        QStringList printedFiles() const
        {
            return QDir(printed.filePath(QStringLiteral("Korvelle"))).entryList(QDir::Files);
        }
    };

private slots:
    void refusals_data()
    {
        // When hidden is true, the view shows only some fields over the three entries; otherwise
        // the fixture is empty. Both commands must refuse in each case.
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("print, search shows some fields")
            << false << true << "All the fields are required to perform this task."
            << "All Fields Required";
        QTest::newRow("web, search shows some fields")
            << true << true << "All the fields are required to perform this task."
            << "All Fields Required";
        QTest::newRow("print, no entries") << false << false << "No records available to perform this task"
                                           << "Empty Records";
        QTest::newRow("web, no entries") << true << false << "No records available to perform this task"
                                         << "Empty Records";
    }

    void refusals()
    {
        QFETCH(bool, web);
        QFETCH(bool, hidden);
        QFETCH(QString, text);
        QFETCH(QString, title);
        OutputFixture f(hidden ? OutputFixture::threeEntries() : QList<QMap<QString, QString>>{});
        ShownIn shown(f);
        if (hidden)
            QVERIFY(shown.view.enterSearch("SELECT rowid, Particulars, Picture FROM Pliers", {}, {"Particulars"}));
        QWidget main;
        OutputCommands commands(f.app.context(), shown.view, &main);
        web ? commands.onWebPage() : commands.onPrint();
        QCOMPARE(f.app.services().messages.size(), 1);
        QCOMPARE(f.app.services().lastMessage().text, text);
        QCOMPARE(f.app.services().lastMessage().title, title);
        QCOMPARE(f.app.services().lastMessage().icon, MsgIcon::Exclamation);
        // No dialog is left open after the refusal.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void fieldBoxesAndGrowth_data()
    {
        QTest::addColumn<int>("userFields");
        QTest::newRow("default fields") << 0;
        QTest::newRow("one more") << 1;
    }

    void fieldBoxesAndGrowth()
    {
        QFETCH(int, userFields);
        Setup s;
        QStringList extra;
        for (int i = 0; i < userFields; ++i)
            extra << QStringLiteral("Extra%1").arg(i);
        // The field list is replaced before onPrint, so the dialog builds its boxes from these
        // names; Picture gets no box.
        s.f.app.context().current.fieldNames = categoryColumns(extra);
        QStringList expected = s.f.app.context().current.fieldNames;
        expected.removeAll(QStringLiteral("Picture"));

        whenModal<PrintParams>([&](PrintParams *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Print Parameters"));
            QCOMPARE(child<QLineEdit>(d, "TxtHeading")->text(), QStringLiteral("Pliers"));
            QCOMPARE(child<QPushButton>(d, "CmdPrint")->text(), QStringLiteral("Print"));
            QVERIFY(child<QRadioButton>(d, "OptShow")->isChecked());
            QVERIFY(!fieldBox(d, 0)->isVisible());
            QCOMPARE(fieldBoxCount(d), expected.size() + 1);
            // Each visible row sits one box height plus one gap below the row above, counting from
            // the hidden template. Row 2, for example, is at templateTop + 2 × (boxHeight +
            // boxGap), converted to pixels by px().
            int top = PrintParams::templateTop;
            for (int i = 1; i < fieldBoxCount(d); ++i) {
                top += PrintParams::boxHeight + PrintParams::boxGap;
                QCOMPARE(fieldBox(d, i)->text(), expected[i - 1]);
                QVERIFY(fieldBox(d, i)->isVisible());
                QCOMPARE(topIn(fieldBox(d, i), d), px(top));
            }
            // The progress label follows the last box by the same step.
            const int progressTop = top + PrintParams::boxHeight + PrintParams::boxGap;
            QCOMPARE(topIn(child<QLabel>(d, "ProgressBar"), d), px(progressTop));
            // Multiplying the label's pixel height by 15 brings it back into the units of the
            // layout constants before px() converts the sum.
            const int printTop = progressTop + child<QLabel>(d, "ProgressBar")->height() * 15 + PrintParams::boxGap;
            // One pixel of slack allows for rounding in the conversions.
            QVERIFY(qAbs(topIn(child<QPushButton>(d, "CmdPrint"), d) - px(printTop)) <= 1);
            QCOMPARE(topIn(child<QPushButton>(d, "CmdCancel"), d), topIn(child<QPushButton>(d, "CmdPrint"), d));
            QVERIFY(qAbs(d->height() - px(printTop + 375 + PrintParams::bottomMargin)) <= 1);
            d->grab().save(QStringLiteral("PrintParams_%1.png").arg(userFields));
            child<QPushButton>(d, "CmdCancel")->click();
        });
        s.commands.onPrint();
        // Cancelling writes nothing and shows no message.
        QVERIFY(s.services().messages.isEmpty());
        QVERIFY(s.printedFiles().isEmpty());
    }

    void manyFieldsScrollInsteadOfLeavingTheScreen()
    {
        Setup s;
        QStringList extra;
        // Eighty extra fields make the list taller than the screen. The dialog must still fit the
        // screen, keep Print inside itself and scroll the field area instead.
        for (int i = 0; i < 80; ++i)
            extra << QStringLiteral("Extra%1").arg(i);
        s.f.app.context().current.fieldNames = categoryColumns(extra);
        whenModal<PrintParams>([&](PrintParams *d) {
            const QRect screen = d->screen()->availableGeometry();
            QVERIFY(d->height() <= screen.height());
            QVERIFY(child<QPushButton>(d, "CmdPrint")->geometry().bottom() < d->height());
            QVERIFY(child<QScrollArea>(d, "FieldArea")->verticalScrollBar()->maximum() > 0);
            child<QPushButton>(d, "CmdCancel")->click();
        });
        s.commands.onPrint();
    }

    void tickOrderAndEmptyChoice()
    {
        Setup s;
        whenModal<PrintParams>([&](PrintParams *d) {
            // Printing with no box ticked warns the user and leaves the dialog open for another
            // try.
            child<QPushButton>(d, "CmdPrint")->click();
            QCOMPARE(s.services().lastMessage().text, QStringLiteral("Atleast one category is required for printing."));
            QCOMPARE(s.services().lastMessage().title, QStringLiteral("No Category Selected"));
            QVERIFY(d->isVisible());

            tick(d, {"Particulars", "Price"});
            // Unticking Particulars and ticking it again moves it behind Price, so the columns
            // come out as Price, then Particulars.
            box(d, "Particulars")->setChecked(false);
            box(d, "Particulars")->setChecked(true);
            QCOMPARE(d->chosenFields(), (QStringList{"Price", "Particulars"}));
            // OptNotShow gives one table row per entry with the chosen fields as columns: a header
            // row, three entries and the total row make five rows.
            child<QRadioButton>(d, "OptNotShow")->setChecked(true);
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPrint();
        QCOMPARE(s.printedFiles().size(), 1);
        const QString file = s.printed.filePath(QStringLiteral("Korvelle/") + s.printedFiles().first());
        QVERIFY(file.endsWith(QStringLiteral(".doc")));
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("Pliers ")));
        QCOMPARE(s.services().openedDocuments, QStringList{file});
        const ReadDocument doc = readRtf(readAll(file));
        QCOMPARE(doc.heading, QStringLiteral("Pliers"));
        QCOMPARE(doc.rows.size(), 5);
        QCOMPARE(doc.rows[0], (QStringList{"Price", "Particulars"}));
        // The RTF braces of the second entry come back as text, so they were escaped when written.
        QCOMPARE(doc.rows[2], (QStringList{"2.5", "{\\b Combination}"}));
        // The total sits in the last column, with its label in the column beside it.
        QCOMPARE(doc.rows[4], (QStringList{"TOTAL: ", "Rs. 12.5"}));
        // The record set must not be left moving quietly once output ends.
        QVERIFY(!s.shown.view.Adodc1->recordSet()->movingQuietly());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void printWithPicturesAndEditedHeading()
    {
        Setup s;
        bool printingSeen = false;
        // documentWritten is expected to fire during a successful print.
        QObject::connect(&s.commands, &OutputCommands::documentWritten, [&] { printingSeen = true; });
        whenModal<PrintParams>([&](PrintParams *d) {
            child<QLineEdit>(d, "TxtHeading")->setText(QStringLiteral("Stock of {pliers}"));
            tick(d, {"Particulars"});
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPrint();
        QVERIFY(printingSeen);
        const QString file = s.services().openedDocuments.value(0);
        const ReadDocument doc = readRtf(readAll(file));
        // The edited heading is read back exactly, braces included.
        QCOMPARE(doc.heading, QStringLiteral("Stock of {pliers}"));
        // With OptShow left on, each entry becomes one row. Its first cell lists the chosen fields
        // as "name : value" lines after a leading line break. Three entries plus the TOTAL AMOUNT
        // row make four rows.
        QCOMPARE(doc.rows.size(), 4);
        QCOMPARE(doc.rows[0][0], QStringLiteral("\nParticulars : Long nose"));
        // BOLT.JPG is embedded as JPEG and NUT.BMP as PNG; the third entry's "Not Set" gives no
        // picture.
        QCOMPARE(doc.pictures, (QStringList{"jpegblip", "pngblip"}));
        QCOMPARE(doc.rows[3], (QStringList{"TOTAL AMOUNT : ", "Rs. 12.5"}));
        QVERIFY(s.services().messages.isEmpty());
    }

    void pdfBesideTheDocument()
    {
        Setup s;
        whenModal<PrintParams>([&](PrintParams *d) {
            tick(d, {"Particulars"});
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPrint();
        whenModal<PrintParams>([&](PrintParams *d) {
            // The second dialog starts again with the table name as its heading.
            QCOMPARE(child<QLineEdit>(d, "TxtHeading")->text(), s.f.app.context().current.categoryTable);
            tick(d, {"Particulars"});
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPdf();
        QCOMPARE(s.services().openedDocuments.size(), 2);
        const QString doc = s.services().openedDocuments.at(0);
        const QString pdf = s.services().openedDocuments.at(1);
        QVERIFY(doc.endsWith(QStringLiteral(".doc")));
        QVERIFY(pdf.endsWith(QStringLiteral(".pdf")));
        // The PDF lands beside the earlier document and, like the document, is named after the
        // table followed by a space.
        QCOMPARE(QFileInfo(pdf).path(), QFileInfo(doc).path());
        QVERIFY(QFileInfo(pdf).fileName().startsWith(s.f.app.context().current.categoryTable + QLatin1Char(' ')));
        QVERIFY(readAll(pdf).startsWith("%PDF-"));
        QCOMPARE(s.printedFiles().size(), 2);
        QVERIFY(s.services().messages.isEmpty());
    }

    void printWithoutAProgramToOpenIt()
    {
        Setup s;
        // Opening the written file fails. The file stays on disk, and one message gives its native
        // path.
        s.services().openSucceeds = false;
        whenModal<PrintParams>([&](PrintParams *d) {
            tick(d, {"Particulars"});
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPrint();
        QCOMPARE(s.printedFiles().size(), 1);
        const QString file = s.printed.filePath(QStringLiteral("Korvelle/") + s.printedFiles().first());
        QCOMPARE(s.services().messages.size(), 1);
        QVERIFY(s.services().lastMessage().text.contains(QDir::toNativeSeparators(file)));
    }

    void printFolderThatCannotBeMade()
    {
        Setup s;
        // A plain file named "file" makes it impossible to create the print folder
        // "file/Korvelle".
        QFile blocker(s.printed.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        s.commands.setPrintFolder(s.printed.filePath(QStringLiteral("file/Korvelle")));
        whenModal<PrintParams>([&](PrintParams *d) {
            tick(d, {"Particulars"});
            child<QPushButton>(d, "CmdPrint")->click();
        });
        s.commands.onPrint();
        // The failure produces one error report. Nothing is opened, no message shows, the record
        // set is left normal and no dialog remains.
        QCOMPARE(s.services().errors.size(), 1);
        QVERIFY(s.services().openedDocuments.isEmpty());
        QVERIFY(s.services().messages.isEmpty());
        QVERIFY(!s.shown.view.Adodc1->recordSet()->movingQuietly());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void pageNameChecks_data()
    {
        // Each rejected name gives its own message and title; left is what the name box must hold
        // afterwards, and every case clears it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("left");
        QTest::newRow("empty") << ""
                               << "Please provide a valid entry."
                               << "Invalid Entry"
                               << "";
        QTest::newRow("full stop") << "a.b"
                                   << ". not allowed."
                                   << "Invalid Character Found"
                                   << "";
        QTest::newRow("hyphen") << "a-b"
                                << "- not allowed."
                                << "Invalid Character Found"
                                << "";
        QTest::newRow("slash") << "../x"
                               << "/ not allowed."
                               << "Invalid Character Found"
                               << "";
        QTest::newRow("existing page") << "Old Page"
                                       << "A Page with this name already exists.Please provide a different name."
                                       << "Page Exists"
                                       << "";
    }

    void pageNameChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, left);
        Setup s;
        // An existing page named Old Page is made on the drive, so that name counts as taken.
        QDir(s.drive.path()).mkpath(QStringLiteral("InventoryWeb"));
        QFile old(webPagePath(s.drive.path(), QStringLiteral("Old Page")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
            child<QComboBox>(d, "Drive1")->setCurrentIndex(1);
            child<QLineEdit>(d, "Text1")->setText(name);
            child<QPushButton>(d, "CmdOK")->click();
            QCOMPARE(s.services().lastMessage().text, text);
            QCOMPARE(s.services().lastMessage().title, title);
            QCOMPARE(child<QLineEdit>(d, "Text1")->text(), left);
            // The selector stays open after each rejection.
            QVERIFY(d->isVisible());
            child<QPushButton>(d, "CmdCancel")->click();
        });
        s.commands.onWebPage();
        // Only the page made above is in the folder, so no rejected name produced a page.
        QCOMPARE(QDir(webPageFolder(s.drive.path())).entryList(QDir::Files), QStringList{"Old Page.htm"});
    }

    void webPageMade()
    {
        Setup s;
        whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Select Drive"));
            QCOMPARE(child<QComboBox>(d, "Drive1")->count(), 2);
            QCOMPARE(child<QLineEdit>(d, "Text1")->maxLength(), 20);
            // maxLength 20 cuts the typed text to its first 20 characters, which end with the
            // space after "shop".
            QTest::keyClicks(child<QLineEdit>(d, "Text1"), QStringLiteral("Pliers for the shop window"));
            QCOMPARE(child<QLineEdit>(d, "Text1")->text(), QStringLiteral("Pliers for the shop "));
            child<QLineEdit>(d, "Text1")->setText(QStringLiteral("Shop Pliers"));
            child<QComboBox>(d, "Drive1")->setCurrentIndex(1);
            d->grab().save(QStringLiteral("FrmDriveSelector.png"));
            // Registered before OK is clicked, because OK is what opens Print Parameters.
            whenModal<PrintParams>([&](PrintParams *p) {
                QCOMPARE(child<QPushButton>(p, "CmdPrint")->text(), QStringLiteral("Make Web"));
                QVERIFY(p->makesWebPage());
                QCOMPARE(p->webPageName(), QStringLiteral("Shop Pliers"));
                // The page folder already exists on the chosen drive by the time Print Parameters
                // shows.
                QVERIFY(QFileInfo(webPageFolder(s.drive.path())).isDir());
                tick(p, {"Particulars", "Colour"});
                child<QPushButton>(p, "CmdPrint")->click();
            });
            child<QPushButton>(d, "CmdOK")->click();
        });
        s.commands.onWebPage();
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(s.services().lastMessage().text, QStringLiteral("Web Page created Successfully."));
        QCOMPARE(s.services().lastMessage().title, QStringLiteral("We Page Created"));
        const QString page = webPagePath(s.drive.path(), QStringLiteral("Shop Pliers"));
        const ReadDocument doc = readHtml(readAll(page));
        QVERIFY(doc.wellFormed);
        // The page heading is the category table's name, not the page name.
        QCOMPARE(doc.heading, QStringLiteral("Pliers"));
        QCOMPARE(doc.rows.size(), 4);
        // The HTML markup in Colour comes back as text in the cell, so it was escaped when
        // written.
        QCOMPARE(doc.rows[0][0], QStringLiteral("\nParticulars : Long nose\nColour : <b>red</b>"));
        // Picture addresses are relative to the page. The space in the page name is written as
        // %20, the pictures are numbered in order, and the BMP is stored as PNG.
        QCOMPARE(doc.pictures,
                 (QStringList{"Shop%20Pliers_files/picture001.jpg", "Shop%20Pliers_files/picture002.png"}));
        QVERIFY(QFileInfo::exists(pictureFolderOf(page) + QStringLiteral("/picture002.png")));
        // The web page is not opened after it is made.
        QVERIFY(s.services().openedDocuments.isEmpty());
    }

    void webPageCancelledAndFailed()
    {
        Setup s;
        // Cancel in Print Parameters: the folder stays, no page, no message.
        whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
            child<QComboBox>(d, "Drive1")->setCurrentIndex(1);
            child<QLineEdit>(d, "Text1")->setText(QStringLiteral("Stock"));
            whenModal<PrintParams>([](PrintParams *p) { child<QPushButton>(p, "CmdCancel")->click(); });
            child<QPushButton>(d, "CmdOK")->click();
        });
        s.commands.onWebPage();
        QVERIFY(QFileInfo(webPageFolder(s.drive.path())).isDir());
        QVERIFY(QDir(webPageFolder(s.drive.path())).isEmpty());
        QVERIFY(s.services().messages.isEmpty());

        // The pictures cannot be stored beside the page: the failure is reported, no success.
        QFile blocker(webPageFolder(s.drive.path()) + QStringLiteral("/Stock_files"));
        // A plain file takes the name that the pictures folder would need.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
            child<QComboBox>(d, "Drive1")->setCurrentIndex(1);
            child<QLineEdit>(d, "Text1")->setText(QStringLiteral("Stock"));
            whenModal<PrintParams>([](PrintParams *p) {
                tick(p, {"Particulars"});
                child<QPushButton>(p, "CmdPrint")->click();
            });
            child<QPushButton>(d, "CmdOK")->click();
        });
        s.commands.onWebPage();
        QCOMPARE(s.services().errors.size(), 1);
        QVERIFY(s.services().messages.isEmpty());
        // The page itself is not left behind when its pictures cannot be stored.
        QVERIFY(!QFileInfo::exists(webPagePath(s.drive.path(), QStringLiteral("Stock"))));
    }

    // A long list says how far it is and Cancel stops it, in the document, the PDF and the web
    // page alike: nothing is written, no message shows, and the dialog closes.
    void cancelStopsALongList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("document") << "doc";
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("web page") << "htm";
    }
    void cancelStopsALongList()
    {
        QFETCH(QString, kind);
        Setup s(3000);
        // 3003 counts the fixture's three entries plus the 3000 added ones, formatted for the
        // current locale as the dialog shows it.
        const QString count = QLocale().toString(3003);
        QStringList said;
        // While the list is written the dialog takes input: Cancel is pressed once the rows are
        // being written, well before the end.
        const auto choose = [&](PrintParams *d) {
            tick(d, {"Particulars", "Total"});
            auto *progress = child<QLabel>(d, "ProgressBar");
            auto *cancel = child<QPushButton>(d, "CmdCancel");
            // The timer is owned by the dialog and fires on every pass of the event loop while the
            // dialog runs. It records each new progress text and presses Cancel once rows are
            // being written.
            auto *watch = new QTimer(d);
            QObject::connect(watch, &QTimer::timeout, d, [&said, progress, cancel, count] {
                const QString text = progress->text();
                if (said.isEmpty() || said.last() != text)
                    said << text;
                if (text.contains(QStringLiteral(" written")) && cancel->isEnabled())
                    cancel->click();
            });
            watch->start(0);
            child<QPushButton>(d, "CmdPrint")->click();
        };
        if (kind == QLatin1String("htm")) {
            whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
                child<QComboBox>(d, "Drive1")->setCurrentIndex(1);
                child<QLineEdit>(d, "Text1")->setText(QStringLiteral("Stock"));
                whenModal<PrintParams>(choose);
                child<QPushButton>(d, "CmdOK")->click();
            });
            s.commands.onWebPage();
            // Neither the page nor its pictures folder is left behind.
            QVERIFY(!QFileInfo::exists(webPagePath(s.drive.path(), QStringLiteral("Stock"))));
            QVERIFY(!QFileInfo::exists(pictureFolderOf(webPagePath(s.drive.path(), QStringLiteral("Stock")))));
        } else {
            whenModal<PrintParams>(choose);
            if (kind == QLatin1String("pdf"))
                s.commands.onPdf();
            else
                s.commands.onPrint();
            QVERIFY(s.printedFiles().isEmpty());
            QVERIFY(s.services().openedDocuments.isEmpty());
        }
        QVERIFY(s.services().messages.isEmpty());
        QVERIFY(s.services().errors.isEmpty());
        // Reading must first report zero of the total.
        QVERIFY2(said.contains(QStringLiteral("Please wait... 0 of %1 entries read").arg(count)), qPrintable(said.join('|')));
        QVERIFY(said.last().endsWith(QStringLiteral(" of %1 entries written").arg(count)));
        // The last text must not show every entry done, so the cancel took effect before the end.
        QVERIFY(!said.last().startsWith(QStringLiteral("Please wait... %1 ").arg(count)));
    }

    void driveNotReady()
    {
        Setup s;
        // The only drive points at a folder that does not exist.
        s.services().driveList = {{QStringLiteral("Gone"), s.drive.filePath(QStringLiteral("not-mounted"))}};
        whenModal<FrmDriveSelector>([&](FrmDriveSelector *d) {
            child<QLineEdit>(d, "Text1")->setText(QStringLiteral("Stock"));
            child<QPushButton>(d, "CmdOK")->click();
            QCOMPARE(s.services().errors.size(), 1);
            // The selector reports one error and stays open.
            QVERIFY(d->isVisible());
            child<QPushButton>(d, "CmdCancel")->click();
        });
        s.commands.onWebPage();
        // Trying to use the missing drive folder does not create it.
        QVERIFY(!QFileInfo::exists(s.drive.filePath(QStringLiteral("not-mounted"))));
    }
};

QTEST_MAIN(TestOutputCommands)
#include "tst_outputcommands.moc"
