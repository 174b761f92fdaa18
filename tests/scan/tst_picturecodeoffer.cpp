/*
 * Tests that a picture set on an entry has its barcodes read and offered to that entry.
 * PictureCodeOffer reads a picture through a separate reader program, or in this process when that
 * program is missing, and reports the codes through pictureRead. When codes are found, it opens
 * PictureCodesDialog. In the dialog, codes held elsewhere or already held by the entry are noted
 * and cannot be ticked. On OK the ticked codes are checked again and given, and one message
 * reports the result. Each test draws its photograph, queues it in the app services so the
 * command's file choice takes it, and handles the modal dialog with whenModal before running the
 * command.
 */
#include "../records/EntryFixture.h"
#include "../view/Shop.h"
#include "DrawnCodes.h"
#include "ModalDialogs.h"
#include "pictures/PictureCommands.h"
#include "scan/PictureCodeOffer.h"
#include "store/EntryCodes.h"
#include "store/RecordSet.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace kvl;
using namespace kvl::test;

namespace {

QStringList codesOf(Shop &shop, qint64 rowid)
{
    // A fresh connection to the hand file, so the codes are read as they are stored, not through
    // the window's own record set.
    Database db(shop.handFile());
    QStringList codes;
    for (const EntryCode &code : entryCodes::of(db, "Pliers", rowid))
        codes << code.code;
    // Sorted so the comparisons do not depend on the order in which codes were stored.
    codes.sort();
    return codes;
}

// Each row of the offer: code, kind, note and whether it is ticked ("-" when it cannot be).
QStringList offered(const PictureCodesDialog &dialog)
{
    // The list is found by object name; each top-level item is one offered code.
    auto *list = child<QTreeWidget>(dialog, "LstCodes");
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        const QString tick = !(item->flags() & Qt::ItemIsUserCheckable) ? "-"
                             : item->checkState(0) == Qt::Checked      ? "x"
                                                                       : " ";
        // trimmed drops the trailing blank left by an empty note and the leading blank of an
        // unticked row, so "x 4006381333931 EAN-13 " compares as "x 4006381333931 EAN-13".
        rows << QString("%1 %2 %3 %4").arg(tick, item->text(0), item->text(1), item->text(2)).trimmed();
    }
    // Sorted because the order in which a picture's codes are found is not fixed.
    rows.sort();
    return rows;
}

// A photograph of the labels saved in folder under name; empty when it cannot be saved.
QString savedPhoto(const QTemporaryDir &folder, const QString &name, const QSize &size, const QList<Placed> &labels)
{
    const QString file = folder.filePath(name);
    // photoWith's grain comes from a fixed default seed, so each run saves the same picture.
    return photoWith(size, labels).save(file) ? file : QString();
}

// The reader program built beside the main program.
QString builtReader()
{
    // The program's folder comes from the environment variable KVL_TEST_ASSETS.
    return qEnvironmentVariable("KVL_TEST_ASSETS") + "/kvl-piccodes";
}

PictureCodeOffer &offerOf(Shop &shop)
{
    return *child<PictureCodeOffer>(*shop.mw, "pictureCodeOffer");
}

// The shop's window up, with Pliers open on the entry of that row; its pictures are read by the
// reader program built beside the main program.
bool pliersShown(Shop &shop, int row)
{
    // The reader is set before the window opens, so every read in the test uses it unless a test
    // sets another.
    offerOf(shop).setReaderProgram(builtReader());
    shop.mw->show();
    if (!QTest::qWaitForWindowExposed(shop.mw.get()))
        return false;
    shop.open("TOOLSHANDPLIERS");
    // The comma operator drops moveTo's result and always yields true once the window was exposed.
    return shop.mw->recordView().Adodc1->recordSet()->moveTo(row), true;
}

} // namespace

class TestPictureCodeOffer : public QObject
{
    Q_OBJECT

private slots:
    void setPictureOffersItsCodes_data()
    {
        QTest::addColumn<bool>("apart");
        QTest::newRow("read by the reader program") << true;
        QTest::newRow("read here, the reader program missing") << false;
    }

    // Set Picture on an entry: the codes of the picture are offered, one held by another entry
    // and one the entry holds already are noted and cannot be ticked; OK gives the rest.
    void setPictureOffersItsCodes()
    {
        QFETCH(bool, apart);
        Shop shop;
        {
            Database db(shop.handFile());
            entryCodes::add(db, "Pliers", 1, "BOX-6", 6);
            entryCodes::add(db, "Pliers", 2, "KV-7", 1);
        }
        QTemporaryDir outside;
        // Four symbols at separate spots, three turned a few degrees, so reading must cope with
        // rotation and with EAN-13, QR and Code 128 in one picture.
        const QString photo =
            savedPhoto(outside, "label.png", {1600, 1200},
                       {{ean13Label("4006381333931"), {500, 350}, 5},
                        {writtenSymbol(ZXing::BarcodeFormat::QRCode, "BOX-6", 260, 260), {1250, 300}, 0},
                        {writtenSymbol(ZXing::BarcodeFormat::QRCode, "KV-7", 260, 260), {1250, 900}, -3},
                        {writtenSymbol(ZXing::BarcodeFormat::Code128, "KV-1234/A", 420, 120), {500, 900}, 2}});
        QVERIFY(!photo.isEmpty());
        QVERIFY(pliersShown(shop, 1));
        // No file by that name exists in the temporary folder, so the codes must still be read in
        // this process with the same result.
        if (!apart)
            offerOf(shop).setReaderProgram(outside.filePath("kvl-piccodes"));

        shop.app.services().openFiles.enqueue(photo);
        QStringList rows;
        // Registered before the command, since the dialog is modal and the command does not return
        // while it is open.
        whenModal<PictureCodesDialog>([&](PictureCodesDialog *dialog) {
            rows = offered(*dialog);
            child<QPushButton>(*dialog, "CmdOK")->click();
        });
        shop.mw->pictureCommands().onSetPicture();
        // The reading ends later than onSetPicture returns, so the count is polled until the one
        // message arrives.
        QTRY_COMPARE(shop.app.services().messages.size(), 1);
        QCOMPARE(rows, QStringList({"- BOX-6 QR The code BOX-6 is held by \"Long nose\" in Tools \\ Hand \\ Pliers.",
                                    "- KV-7 QR This entry holds the code KV-7 already.",
                                    "x 4006381333931 EAN-13", "x KV-1234/A Code 128"}));
        const Message said = shop.app.services().messages.first();
        QCOMPARE(said.title, QString("Codes on the picture"));
        QVERIFY2(said.text.startsWith("\"Combination\" now holds "), qPrintable(said.text));
        // The two ticked codes are added to the KV-7 it held; rowid 1 keeps only BOX-6, since that
        // row could not be ticked.
        QCOMPARE(codesOf(shop, 2), QStringList({"4006381333931", "KV-1234/A", "KV-7"}));
        QCOMPARE(codesOf(shop, 1), QStringList{"BOX-6"});
    }

    // A code given elsewhere while the offer stood open is refused on OK and said so; a code
    // unticked is not given.
    void offerTakesTheTicksAndChecksAgain()
    {
        Shop shop;
        QTemporaryDir outside;
        const QString photo = savedPhoto(outside, "two.png", {1200, 900},
                                         {{ean13Label("4006381333931"), {400, 300}, -3},
                                          {writtenSymbol(ZXing::BarcodeFormat::QRCode, "BOX-6", 260, 260), {900, 600}, 0}});
        QVERIFY(!photo.isEmpty());
        QVERIFY(pliersShown(shop, 2));

        shop.app.services().openFiles.enqueue(photo);
        whenModal<PictureCodesDialog>([&](PictureCodesDialog *dialog) {
            auto *list = child<QTreeWidget>(*dialog, "LstCodes");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (list->topLevelItem(i)->text(0) == "BOX-6")
                    list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            }
            {
                Database db(shop.handFile());
                entryCodes::add(db, "Pliers", 1, "4006381333931", 1);
            }
            child<QPushButton>(*dialog, "CmdOK")->click();
        });
        shop.mw->pictureCommands().onSetPicture();
        QTRY_COMPARE(shop.app.services().messages.size(), 1);
        QCOMPARE(shop.app.services().messages.first().text,
                 QString("The code 4006381333931 is held by \"Long nose\" in Tools \\ Hand \\ Pliers."));
        // Row 2 is rowid 3: its EAN-13 code was refused on OK and BOX-6 was unticked, so it holds
        // nothing.
        QCOMPARE(codesOf(shop, 3), QStringList());
    }

    // A new entry saved through the entry form with a picture: its codes are offered to it. A
    // picture without a code is passed over without a word.
    void newEntryPictureAndPictureWithoutCode()
    {
        Shop shop;
        QTemporaryDir outside;
        const QString labelled = savedPhoto(outside, "labelled.png", {1200, 900}, {{ean13Label("4006381333931"), {600, 450}, 4}});
        const QString plain = savedPhoto(outside, "plain.png", {1200, 900}, {});
        QVERIFY(!labelled.isEmpty() && !plain.isEmpty());
        QVERIFY(pliersShown(shop, 0));
        QSignalSpy read(&offerOf(shop), &PictureCodeOffer::pictureRead);

        shop.mw->recordCommands().onAddMenu();
        // A QPointer, because the form may delete itself after OK; the unload below runs only if
        // it still exists.
        QPointer<NewEntry> form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(form);
        shop.app.services().openFiles.enqueue(labelled);
        // CmdOpen takes the queued labelled picture as the new entry's picture.
        child<QPushButton>(*form, "CmdOpen")->click();
        const QList<QLabel *> labels = fieldLabels(*form);
        const QList<QLineEdit *> boxes = fieldBoxes(*form);
        // Every box but Picture, Date and Total gets a value; Particulars gets the name that the
        // message later quotes.
        for (int i = 0; i < boxes.size(); ++i) {
            const QString caption = labels[i]->text();
            if (caption == "Particulars")
                boxes[i]->setText("Slip joint");
            else if (caption == "Quantity" || caption == "Price")
                boxes[i]->setText("2");
            else if (caption != "Picture" && caption != "Date" && caption != "Total")
                boxes[i]->setText("x");
        }
        whenModal<PictureCodesDialog>([](PictureCodesDialog *dialog) { child<QPushButton>(*dialog, "CmdOK")->click(); });
        child<QPushButton>(*form, "CmdOK")->click();
        QTRY_COMPARE(shop.app.services().messages.size(), 1);
        QCOMPARE(shop.app.services().messages.first().text, QString("\"Slip joint\" now holds 4006381333931."));
        // The saved entry is rowid 4, after the three Pliers entries the fixture's shop appears to
        // hold.
        QCOMPARE(codesOf(shop, 4), QStringList{"4006381333931"});
        if (form)
            form->unload();

        // Set Picture with a picture that shows no code: read, nothing offered, nothing said.
        read.clear();
        shop.mw->recordView().Adodc1->recordSet()->moveTo(0);
        shop.app.services().openFiles.enqueue(plain);
        shop.mw->pictureCommands().onSetPicture();
        QVERIFY(read.wait(10000));
        // The signal's first argument is the list of codes read, empty for a picture without a
        // code.
        QCOMPARE(read.first().first().toStringList(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());
        // Still the one message from the new entry: a picture without codes adds none.
        QCOMPARE(shop.app.services().messages.size(), 1);
    }

    // A reader that dies on a picture, or never ends, takes nothing with it: nothing is offered,
    // and the pictures after it are read.
    void readerThatDiesOrHangs_data()
    {
        QTest::addColumn<QString>("script");
        // The script sends SIGABRT to its own shell, so the reader ends abnormally at once.
        QTest::newRow("dies") << "kill -ABRT $$";
        // exec replaces the shell with sleep, so the process that hangs is the one that was
        // started.
        QTest::newRow("hangs") << "exec sleep 600";
    }

    void readerThatDiesOrHangs()
    {
        QFETCH(QString, script);
        Shop shop;
        QTemporaryDir outside;
        const QString labelled = savedPhoto(outside, "labelled.png", {800, 600}, {{ean13Label("4006381333931"), {400, 300}, 0}});
        QVERIFY(!labelled.isEmpty());
        const QString broken = outside.filePath("broken-reader");
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(("#!/bin/sh\n" + script + "\n").toUtf8());
        }
        // The script needs the execute permission to be started as a program.
        QFile::setPermissions(broken, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PictureCodeOffer &offer = offerOf(shop);
        // Short enough that the hanging reader is given up well within the 10000 ms wait below.
        offer.setTimeLimit(300);
        QSignalSpy read(&offer, &PictureCodeOffer::pictureRead);
        const QString file = shop.handFile();

        offer.setReaderProgram(broken);
        // The offer names the file, the table, the entry's rowid and the picture to read.
        offer.offer({file, "Pliers", 1, labelled});
        QVERIFY(read.wait(10000));
        // takeFirst removes this emission, so the next check sees the next read. The failed read
        // yields no codes and opens no dialog.
        QCOMPARE(read.takeFirst().first().toStringList(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());

        // The working reader with a long limit shows that the offer still reads pictures after the
        // failure.
        offer.setReaderProgram(builtReader());
        offer.setTimeLimit(60000);
        // Rejecting the dialog must give no code and send no message.
        whenModal<PictureCodesDialog>([](PictureCodesDialog *dialog) { dialog->reject(); });
        offer.offer({file, "Pliers", 1, labelled});
        QVERIFY(read.wait(10000));
        QCOMPARE(read.takeFirst().first().toStringList(), QStringList{"4006381333931"});
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(shop.app.services().messages.size(), 0);
        QCOMPARE(codesOf(shop, 1), QStringList());
    }
};

QTEST_MAIN(TestPictureCodeOffer)
#include "tst_picturecodeoffer.moc"
