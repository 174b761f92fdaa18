/*
 * Exercises the Labels window (FrmLabels) against a small real category built by Shop, with fake
 * services standing in for dialogs. Each test builds a fresh Shop, opens a window on a list of
 * LabelSource entries, and then drives its widgets by object name or calls onPdf, writePdf,
 * setStartCell or printOn directly. Answers to save dialogs are queued in saveFiles before the
 * call that asks for them. Message boxes are read back from messages. The checks cover which
 * entries are read, the problem list, label counts and limits, start cells, edited and saved
 * layouts, giving codes first, the PDF pages and a missing printer.
 */
#include "CategoryApp.h"
#include "FakeServices.h"
#include "TestApp.h"
#include "Widgets.h"
#include "labels/FrmLabels.h"
#include "labels/SheetPicture.h"
#include "store/Database.h"
#include "store/EntryCodes.h"
#include "store/ItemCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace kvl;
using namespace kvl::test;

namespace {

// A category "Tools \ Hand \ Pliers" (user field Colour) with three entries: two hold codes, the
// third none; 3, 0 and 2.5 in stock.
struct Shop
{
    // Gives each test its own data folder and fake services; entries name files relative to that
    // folder, as Tools/Hand.mdb below.
    TestApp app;
    // Kept in insertion order: Long nose, Combination, Diagonal, each with the rowid its insert
    // got.
    QList<LabelSource> entries;

    Shop()
    {
        const QString file = app.paths().dataFolder() + "/Tools/Hand.mdb";
        // The category table gets one user field, Colour, which the Labels window later offers as
        // its other field.
        makeCategoryTable(file, "Pliers", {"Colour"});
        Database db(file);
        const struct
        {
            const char *name;
            const char *quantity;
            const char *code;
        } rows[] = {{"Long nose", "3", "4006381333931"}, {"Combination", "0", "BOLT-M8x40"}, {"Diagonal", "2.5", ""}};
        for (const auto &r : rows) {
            db.exec("INSERT INTO Pliers (Particulars, Colour, Quantity, Price) VALUES (?, ?, ?, ?)",
                    {QString(r.name), QString(r.name) + " red", QString(r.quantity), QStringLiteral("12.50")});
            // The rowid ties the code and the LabelSource to the row just inserted, whatever
            // rowids the table hands out.
            const qint64 rowid = db.lastInsertRowid();
            // Only a non-empty code is stored, so Diagonal stays without one and shows up as "1
            // entry has no code".
            if (*r.code)
                entryCodes::add(db, "Pliers", rowid, r.code, 1);
            entries.append({"Tools/Hand.mdb", "Pliers", rowid});
        }
    }

    QString pdfPath(const QString &name) const { return app.path(name); }
};

// Counts page objects by searching the raw bytes for "/Type /Page" followed by a newline. A file
// that cannot be opened gives -1, so it fails any comparison with a page count.
int pagesOf(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    return int(bytes.count("/Type /Page\n"));
}

void grab(QWidget &window, const QString &name)
{
    // The folder is made first because QImage::save does not create missing folders.
    QDir().mkpath(KVL_GRAB_DIR);
    window.grab().save(QStringLiteral(KVL_GRAB_DIR "/%1.png").arg(name));
}

} // namespace

class TestFrmLabels : public QObject
{
    Q_OBJECT

private slots:
    void readsTheEntriesItIsGiven()
    {
        // Three readable entries plus three that fail: a rowid that is not in the table, a file
        // that does not exist, and a path leading out of the data folder.
        Shop shop;
        QList<LabelSource> asked = shop.entries;
        asked.append({"Tools/Hand.mdb", "Pliers", 99});
        asked.append({"Tools/Gone.mdb", "Pliers", 1});
        asked.append({"../../outside.mdb", "Pliers", 1});
        FrmLabels w(shop.app.context(), asked, "the grid's selection");
        // The caption counts the six entries asked for, while only the three that could be read
        // end up in entries().
        QCOMPARE(child<QLabel>(w, "LblSource")->text(), QString("Labels for the grid's selection: 6 entries."));
        QCOMPARE(w.entries().entries.size(), 3);
        // Read entries keep the order they were asked in: [0] is Long nose with its EAN, [2] is
        // Diagonal without a code.
        QCOMPARE(w.entries().entries[0].code, QString("4006381333931"));
        QCOMPARE(w.entries().entries[2].code, QString());
        auto *problems = child<QListWidget>(w, "LstProblems");
        // All problem lines are joined into one string, so each check below passes whatever order
        // the list has.
        const QString listed = [&] {
            QStringList all;
            for (int i = 0; i < problems->count(); ++i)
                all << problems->item(i)->text();
            return all.join('\n');
        }();
        // A missing row is named by its category path with backslashes and its rowid.
        QVERIFY2(listed.contains("Tools \\ Hand \\ Pliers, entry 99: the entry is not there any more."), qPrintable(listed));
        QVERIFY2(listed.contains("Tools/Gone.mdb\" is not there"), qPrintable(listed));
        QVERIFY2(listed.contains("../../outside.mdb\" is not there"), qPrintable(listed));
        QVERIFY2(listed.contains("1 entry has no code"), qPrintable(listed));
        // Without a way to give codes, the tick is not offered.
        QVERIFY(child<QCheckBox>(w, "ChkGiveCodes")->isHidden());

        // The other field's values come with the entries once chosen.
        auto *field = child<QComboBox>(w, "CboUserField");
        // Colour sits at index 1 of the field box; choosing it reloads every entry's userField.
        QCOMPARE(field->findText("Colour"), 1);
        field->setCurrentIndex(1);
        // Entry 1 is Combination, whose Colour value was written as "Combination red" by Shop.
        QCOMPARE(w.entries().entries[1].userField, QString("Combination red"));
        QVERIFY(!child<QLabel>(w, "LblPreview")->pixmap().isNull());
        w.resize(1100, 760);
        grab(w, "frmlabels");
    }

    void copiesAndLimits()
    {
        Shop shop;
        FrmLabels w(shop.app.context(), shop.entries, "the whole category");
        auto *copies = child<QSpinBox>(w, "SpnCopies");
        // 3 entries × 4 copies = 12 labels, which the default layout fits on one page.
        copies->setValue(4);
        QCOMPARE(w.sheet().labelCount(), 12);
        QCOMPARE(child<QLabel>(w, "LblCount")->text(), QString("12 labels on 1 page."));
        // Choosing "in stock" replaces the copy count with each entry's stock in whole items: 3 +
        // 0 + floor(2.5) = 5.
        child<QRadioButton>(w, "OptInStock")->setChecked(true);
        // 3 of the first, none of the second, 2 of the third (whole items only).
        QCOMPARE(w.sheet().labelCount(), 5);
        // Labels 0 to 2 are Long nose, and 3 and 4 are Diagonal, so the last label is Diagonal.
        QCOMPARE(w.sheet().label(4).particulars, QString("Diagonal"));

        // More than 10,000 labels in all, or none, are refused.
        QList<LabelSource> many;
        // 11 × 3 = 33 entries; with 1000 copies that is 33000 labels, over the 10,000 limit.
        for (int i = 0; i < 11; ++i)
            many += shop.entries;
        FrmLabels big(shop.app.context(), many, "a search result");
        child<QSpinBox>(big, "SpnCopies")->setValue(1000);
        // A save answer is queued so that only the limit can stop the file; the check below proves
        // nothing was written.
        shop.app.services().saveFiles.enqueue(shop.pdfPath("never.pdf"));
        big.onPdf();
        // The refusal is the only message shown, so no save dialog or write error came before it.
        QCOMPARE(shop.app.services().messages.size(), 1);
        QCOMPARE(shop.app.services().messages.last().text,
                 QString("33000 labels are more than 10,000 in one go. Choose fewer copies or fewer entries."));
        QVERIFY(!QFile::exists(shop.pdfPath("never.pdf")));

        // So are more entries than labels can be made of: they are not even read.
        FrmLabels tooMany(shop.app.context(), QList<LabelSource>(10001, shop.entries[0]), "a category");
        QVERIFY(tooMany.entries().entries.isEmpty());
        QCOMPARE(child<QListWidget>(tooMany, "LstProblems")->item(0)->text(),
                 QString("10001 entries are more than 10,000 in one go: choose fewer entries (a search, or rows of "
                         "the grid)."));

        // Combination has 0 in stock, so in-stock mode leaves no label and onPdf refuses with a
        // message.
        FrmLabels none(shop.app.context(), {shop.entries[1]}, "the current entry");
        child<QRadioButton>(none, "OptInStock")->setChecked(true);
        none.onPdf();
        QCOMPARE(shop.app.services().messages.last().text,
                 QString("None of the entries has an item in stock: there is no label to make."));
    }

    void startCellAndLayouts()
    {
        Shop shop;
        FrmLabels w(shop.app.context(), shop.entries, "the whole category");
        w.resize(1100, 760);
        // The window must be shown and exposed before QTest mouse clicks reach the sheet picture.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *layouts = child<QComboBox>(w, "CboLayout");
        layouts->setCurrentIndex(layouts->findText("A4, 21 labels 63.5 x 38.1 mm"));
        auto *picture = child<SheetPicture>(w, "PicSheet");
        // Clicking the centre of cell 7 makes it the start cell, and the sheet's first label is
        // placed in that cell.
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->cellRect(7).center().toPoint());
        QCOMPARE(w.startCell(), 7);
        QCOMPARE(w.sheet().cellOf(0), w.layout().cell(7));
        // Cell 21 is outside 0..20 on a sheet of 21. It is refused, the status gives the range as
        // 1 to 21, and the start stays at 7.
        QVERIFY(!w.setStartCell(21));
        QCOMPARE(w.status(), QString("The sheet has 21 labels: start at label 1 to 21."));
        QCOMPARE(w.startCell(), 7);
        // A roll has one label a page: the start goes back to it.
        layouts->setCurrentIndex(layouts->findText("Roll, 62 x 29 mm"));
        QCOMPARE(w.startCell(), 0);
        QCOMPARE(w.sheet().pageCount(), 3);

        // A sheet edited so that it does not fit is refused, and kept under a name once it fits.
        layouts->setCurrentIndex(layouts->findText("A4, 24 labels 70 x 37 mm"));
        // Any edit turns the layout into "(your own layout)". Three 70 mm columns with two 2.5 mm
        // gaps already need 215 mm, more than the 210 mm A4 width.
        child<QDoubleSpinBox>(w, "SpnColumnGap")->setValue(2.5);
        QCOMPARE(layouts->currentText(), QString("(your own layout)"));
        auto *problem = child<QLabel>(w, "LblLayoutProblem");
        QVERIFY2(problem->text().startsWith("3 columns of 70 mm with 2.5 mm gaps"), qPrintable(problem->text()));
        // PDF stays disabled while the layout does not fit the page.
        QVERIFY(!child<QPushButton>(w, "CmdPdf")->isEnabled());
        child<QLineEdit>(w, "TxtLayoutName")->setText("Too wide");
        // Saving a layout that does not fit is refused, and the status repeats the fit problem.
        child<QPushButton>(w, "CmdSaveLayout")->click();
        QVERIFY(w.status().startsWith("3 columns of 70 mm"));
        // Two columns need 140 + 2.5 = 142.5 mm plus the left margin, which fits, so PDF is
        // enabled again.
        child<QSpinBox>(w, "SpnColumns")->setValue(2);
        QVERIFY(child<QPushButton>(w, "CmdPdf")->isEnabled());
        child<QLineEdit>(w, "TxtLayoutName")->setText("Two wide");
        child<QPushButton>(w, "CmdSaveLayout")->click();
        // Once saved, the layout is listed under its own name and selected.
        QCOMPARE(layouts->currentText(), QString("Two wide"));

        // The next window offers it, and starts with the layout used last.
        w.writePdf(shop.pdfPath("two.pdf"));
        FrmLabels again(shop.app.context(), shop.entries, "the whole category");
        auto *offered = child<QComboBox>(again, "CboLayout");
        QCOMPARE(offered->currentText(), QString("Two wide"));
        QCOMPARE(again.layout().columns, 2);
        QCOMPARE(again.layout().columnGap, 2.5);
    }

    void giveCodesFirst()
    {
        Shop shop;
        QList<LabelSource> given;
        // The callback gets only the entries without a code. It gives each one inStoreEan13(7) in
        // the file of the first entry and returns how many it gave.
        FrmLabels w(shop.app.context(), shop.entries, "the whole category", [&](const QList<LabelSource> &without) {
            given = without;
            Database db(shop.app.paths().dataFolder() + "/" + without.first().file);
            for (const LabelSource &s : without)
                entryCodes::add(db, s.table, s.rowid, inStoreEan13(7), 1);
            return int(without.size());
        });
        auto *tick = child<QCheckBox>(w, "ChkGiveCodes");
        // The tick is offered only because a give-codes callback was passed in.
        QVERIFY(!tick->isHidden());
        const auto note = [&w] {
            // The problem line about missing codes is found by its text; an empty string means
            // there is none.
            const auto items = child<QListWidget>(w, "LstProblems")->findItems("no code", Qt::MatchContains);
            return items.isEmpty() ? QString() : items.first()->text();
        };
        QCOMPARE(note(), QString("1 entry has no code: tick \"Give codes first\" to give them one."));
        // Unticked, nothing is given.
        QVERIFY(w.writePdf(shop.pdfPath("a.pdf")));
        tick->setChecked(true);
        // Ticking changes the wording of the missing-code line to say a code will be given when
        // the labels are made.
        QCOMPARE(note(), QString("1 entry has no code: it is given an in-store code when the labels are made."));
        shop.app.services().saveFiles.enqueue(shop.pdfPath("b.pdf"));
        w.onPdf();
        // Only Diagonal lacked a code, so it is the one entry passed to the callback.
        QCOMPARE(given, QList<LabelSource>{shop.entries[2]});
        // After giving, the window re-reads the entry, so the new code is used on the label.
        QCOMPARE(w.entries().entries[2].code, inStoreEan13(7));
        QVERIFY(QFile::exists(shop.pdfPath("b.pdf")));
        QVERIFY2(w.status().startsWith("The labels are written to"), qPrintable(w.status()));
    }

    // Three entries, two copies each, from the sixth label of a sheet of 21: one page.
    void pdfOfASheet()
    {
        // 3 entries × 2 copies = 6 labels from cell 5 (the sixth) take cells 5 to 10 of the 21.
        Shop shop;
        FrmLabels w(shop.app.context(), shop.entries, "the whole category");
        auto *layouts = child<QComboBox>(w, "CboLayout");
        layouts->setCurrentIndex(layouts->findText("A4, 21 labels 63.5 x 38.1 mm"));
        child<QSpinBox>(w, "SpnCopies")->setValue(2);
        // Ticking the brand adds a line to each label, which must not change the page count.
        child<QCheckBox>(w, "ChkBrand")->setChecked(true);
        QVERIFY(w.setStartCell(5));
        QDir().mkpath(KVL_GRAB_DIR);
        const QString path = QStringLiteral(KVL_GRAB_DIR "/sheet21.pdf");
        QFile::remove(path);
        // The queued answer has no ending; onPdf adds ".pdf", and the path suggested to the dialog
        // already ends with it.
        shop.app.services().saveFiles.enqueue(path.chopped(4)); // the ending is added
        w.onPdf();
        QCOMPARE(pagesOf(path), 1);
        QVERIFY(shop.app.services().suggestedSavePaths.last().endsWith(".pdf"));
        // Sixteen more labels from the sixth: two pages.
        child<QSpinBox>(w, "SpnCopies")->setValue(6);
        QVERIFY(w.writePdf(shop.pdfPath("two.pdf")));
        QCOMPARE(pagesOf(shop.pdfPath("two.pdf")), 2);
        // A folder that cannot be written to is said.
        QVERIFY(!w.writePdf(shop.pdfPath("no/such/folder/x.pdf")));
        QVERIFY(shop.app.services().messages.last().text.contains("cannot be written"));
    }

    void aPrinterThatIsNotThereIsSaid()
    {
        Shop shop;
        FrmLabels w(shop.app.context(), shop.entries, "the current entry");
        // A QPrinter named after a printer that does not exist makes printOn fail without a real
        // print job.
        QPrinter printer;
        printer.setPrinterName("Counter printer that is not there");
        QVERIFY(!w.printOn(printer));
        // Exactly one message explains the failure and points to PDF..., and a PDF can still be
        // written afterwards.
        QCOMPARE(shop.app.services().messages.size(), 1);
        const QString text = shop.app.services().messages.last().text;
        QVERIFY2(text.startsWith("The labels could not be printed"), qPrintable(text));
        QVERIFY2(text.endsWith("A PDF of the labels can still be made with \"PDF...\"."), qPrintable(text));
        QVERIFY(w.writePdf(shop.pdfPath("still.pdf")));
    }
};

QTEST_MAIN(TestFrmLabels)
#include "tst_frmlabels.moc"
