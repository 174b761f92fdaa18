/*
 * Qt Test suite for the picture features: the picture pane of an entry, setting a picture by
 * copying a chosen file into the category's pictures folder, the enlarged picture window, the
 * thumbnail window with its layout and clicks, the picture list dialog, printing, and background
 * loading in the main window. Before each test, init builds a fresh TestApp with a "Screws" table
 * under Tools/Hand, a DataControl on it, a bare window holding the pane, and a PictureCommands
 * wired to the fake services and FakePrinter; cleanup tears these down in reverse order.
 * FakeServices answers file dialogs and questions from queued values and records every message and
 * error, which the tests then inspect. Colours are judged by the centre pixel only.
 */
#include "CategoryApp.h"
#include "FakeServices.h"
#include "TestApp.h"
#include "Widgets.h"
#include "app/MainFrm.h"
#include "common/Twips.h"
#include "pictures/FrmPicList.h"
#include "pictures/FrmPics.h"
#include "pictures/ItemPicture.h"
#include "pictures/PicMainFrm.h"
#include "pictures/PictureCommands.h"
#include "pictures/PictureFiles.h"
#include "pictures/PicturePrinting.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "view/RecordView.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kvl;
using namespace kvl::test;

namespace {

// A 1 x 1 red GIF: Qt reads GIF but cannot write it.
const QByteArray redGif = QByteArray::fromHex("47494638396101000100800000ff00000000002c00000000010001000002024401003b");

// A printer that records what it was given.
class FakePrinter : public PrintService
{
public:
    // Returned as is by printers(); an empty list is the "no printer" case in print_data.
    QStringList names;
    // When set, printImage throws instead of recording; print expects the same "No printers
    // installed." message as with no printer at all.
    bool fails = false;
    // Every image handed to printImage, in order; print clears it before each window.
    QList<QImage> printed;

    QStringList printers() override { return names; }
    bool printImage(const QImage &image, const QString &, QWidget *) override
    {
        if (fails)
            throw KvlError(KvlError::Unexpected, "paper jam");
        printed << image;
        return true;
    }
};

// Only the centre pixel is sampled, with loose thresholds so JPEG compression drift still counts
// as red.
bool isRed(const QImage &image)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}

// Accepts each channel within 20 of 192 at the centre pixel.
bool isDefault(const QImage &image) // TestApp's Default.jpg is light grey
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(c.red() - 192) < 20 && qAbs(c.green() - 192) < 20 && qAbs(c.blue() - 192) < 20;
}

QImage shown(const QLabel &label)
{
    return label.pixmap().toImage();
}

// Thumbnail i of the window and the label under it; 0 is the hidden template.
QLabel *thumbnail(FrmPics *pics, int i)
{
    // Thumbnails are found by object name, so index i maps to "Img(i)" and its caption to
    // "Label(i)".
    return child<QLabel>(pics, QStringLiteral("Img(%1)").arg(i));
}
QLabel *thumbnailLabel(FrmPics *pics, int i)
{
    return child<QLabel>(pics, QStringLiteral("Label(%1)").arg(i));
}
// The thumbnails of the window, the template included.
qsizetype thumbnailCount(FrmPics *pics)
{
    // The anchored pattern counts only names of the form Img(digits), so the caption labels and a
    // plain "Img" are left out.
    return pics->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^Img\\(\\d+\\)$"))).size();
}

// A null image returns false before any pixel is read; the tolerance of 40 per channel is wider
// than isRed's.
bool isColour(const QImage &image, const QColor &colour)
{
    if (image.isNull())
        return false;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    return qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
           qAbs(c.blue() - colour.blue()) < 40;
}

} // namespace

// One test object lives for the whole run while init and cleanup rebuild app, data, window and
// commands around each test function, so only printer and outside carry over between tests.
class TestPictures : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestApp> app;
    // The test's own connection to the category table; MainFrm tests open a separate one through
    // the record view.
    std::unique_ptr<DataControl> data;
    // Parent of the pane and of the windows that commands opens; destroying it in cleanup deletes
    // Img.
    std::unique_ptr<QWidget> mainWindow;
    // Owned by mainWindow; the raw pointer is valid only between init and cleanup.
    QLabel *Img = nullptr;
    // A member, so the address given to PictureCommands stays valid; init assigns a fresh
    // FakePrinter to clear names, fails and printed.
    FakePrinter printer;
    std::unique_ptr<PictureCommands> commands;
    // Created once for the run, so files from earlier tests can remain; writePicture overwrites
    // them and the refusal loop removes its own subfolder.
    QTemporaryDir outside; // where the user's own pictures lie

    FakeServices &services() { return app->services(); }
    AppContext &ctx() { return app->context(); }
    RecordSet &records() { return *data->recordSet(); }
    // Ends with a slash, so callers append file names directly.
    QString pictures() const { return app->context().current.picturesPath; }

    // Creates missing parent folders first. GIF always gets the fixed red bytes, whatever colour
    // is asked; other formats get a 60 x 40 fill, the size doubleClickOnThePane checks. A failing
    // QVERIFY here returns only from the helper.
    void writePicture(const QString &path, const QColor &colour, const char *format = "JPG")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (qstrcmp(format, "GIF") == 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(redGif);
            return;
        }
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        QVERIFY(image.save(path, format));
    }

    // Appends entries by Particulars and Picture value.
    void addEntries(const QList<QPair<QString, QString>> &entries)
    {
        // Rows are appended in list order, so row numbers match list positions.
        for (const auto &[particulars, picture] : entries)
            records().addNew({{"Particulars", particulars}, {"Picture", picture}});
        // Leaves the view on the first entry, the one most tests then show.
        records().moveFirst();
    }

    // Reads by row through the record set rather than the current position, so it works after
    // moves.
    QString pictureOf(int row) { return records().valueAt(row, records().fieldIndex("Picture")).toString(); }

private slots:
    // Order matters: the table must exist before DataControl opens it, and fieldNames can only be
    // read once the record set is open.
    void init()
    {
        app = std::make_unique<TestApp>();
        CurrentCategory &current = ctx().current;
        current.mainFolderPath = app->path("All Categories/Tools");
        current.categoryDbPath = current.mainFolderPath + "/Hand";
        current.categoryTable = "Screws";
        // The trailing slash is kept so pictures() + name forms a path.
        current.picturesPath = current.mainFolderPath + "/Pictures/";
        QDir().mkpath(current.picturesPath);
        makeCategoryTable(categoryDatabaseFile(current.categoryDbPath), "Screws");
        data = std::make_unique<DataControl>();
        data->openDBase(current.categoryDbPath);
        data->openRecordset("Screws");
        current.fieldNames = records().fieldNames();

        mainWindow = std::make_unique<QWidget>();
        Img = new QLabel(mainWindow.get());
        Img->setObjectName("Img");
        Img->setScaledContents(true);
        // The pane is sized in twips through px, 4095 x 2175.
        Img->setGeometry(0, 0, px(4095), px(2175));
        // Clears the fake's fields from the previous test without changing its address.
        printer = FakePrinter();
        commands = std::make_unique<PictureCommands>(ctx(), *data, Img, mainWindow.get(), &printer);
        mainWindow->show();
    }

    // Commands go first because they hold the pane and window; data goes before app because it
    // relies on app's context and folders.
    void cleanup()
    {
        commands.reset();
        mainWindow.reset();
        data.reset();
        app.reset();
    }

    void formatsAreAvailable() { QVERIFY(pictureFormatsAvailable()); }

    // "value kept as chosen" stores a lower-case name for an upper-case file and still expects the
    // picture; "a folder part" points at an existing file through "../" and expects the default
    // instead.
    void setPictureShowsTheEntrysPictureOrTheDefault_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("file"); // "" = no file in the pictures folder
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("picture"); // false: the default picture is shown

        QTest::newRow("jpeg") << "BOLT.JPG"
                              << "BOLT.JPG" << QByteArray("JPG") << true;
        QTest::newRow("bitmap") << "BOLT.BMP"
                                << "BOLT.BMP" << QByteArray("BMP") << true;
        QTest::newRow("gif") << "BOLT.GIF"
                             << "BOLT.GIF" << QByteArray("GIF") << true;
        QTest::newRow("png") << "BOLT.PNG"
                             << "BOLT.PNG" << QByteArray("PNG") << true;
        QTest::newRow("value kept as chosen") << "bolt.jpg"
                                              << "BOLT.JPG" << QByteArray("JPG") << true;
        QTest::newRow("file deleted") << "GONE.JPG"
                                      << "" << QByteArray() << false;
        QTest::newRow("not set") << "Not Set"
                                 << "" << QByteArray() << false;
        QTest::newRow("not a picture") << "BAD.JPG"
                                       << "BAD.JPG" << QByteArray("text") << false;
        QTest::newRow("a folder part") << "../Pictures/BOLT.JPG"
                                       << "BOLT.JPG" << QByteArray("JPG") << false;
    }

    void setPictureShowsTheEntrysPictureOrTheDefault()
    {
        QFETCH(QString, value);
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(bool, picture);
        // The "text" rows write plain text under a picture name so decoding fails even though the
        // file exists.
        if (format == "text")
            app->writeFile("All Categories/Tools/Pictures/" + file, "no picture in here");
        else if (!file.isEmpty())
            writePicture(pictures() + file, Qt::red, format.constData());
        addEntries({{"Bolt", value}});

        kvl::setPicture(*Img, records(), ctx());
        // The tag is the pictures path plus the value as stored, even when the file is missing,
        // unreadable or reached through "../".
        QCOMPARE(pictureTag(*Img), pictures() + value);
        QVERIFY(!Img->pixmap().isNull());
        QVERIFY(picture ? isRed(shown(*Img)) : isDefault(shown(*Img)));
        // Only the unreadable file gives the pane a tooltip; missing or unset pictures leave it
        // empty.
        QCOMPARE(Img->toolTip().isEmpty(), format != "text");
    }

    // A large photograph is read straight into the pane's size, as the pane stretches it.
    void setPictureDecodesAtTheShownSize_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("the entry's picture") << "BIG.JPG";
        QTest::newRow("the default picture") << "Not Set";
    }

    // The big red image is saved both as BIG.JPG and over the default picture, so both rows expect
    // red at the pane's device size.
    void setPictureDecodesAtTheShownSize()
    {
        QFETCH(QString, value);
        QImage big(1600, 900, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(pictures() + "BIG.JPG", "JPG"));
        QVERIFY(big.save(ctx().paths().defaultPicture(), "JPG"));
        addEntries({{"Bolt", value}});

        kvl::setPicture(*Img, records(), ctx());
        const QPixmap shownPixmap = Img->pixmap();
        // Size and ratio together show the image was decoded to the pane's pixels, not kept at
        // 1600 x 900 and scaled by the label.
        QCOMPARE(shownPixmap.size(), Img->contentsRect().size() * Img->devicePixelRatioF());
        QCOMPARE(shownPixmap.devicePixelRatio(), Img->devicePixelRatioF());
        QVERIFY(isRed(shownPixmap.toImage()));
    }

    void setPictureWithoutEntryOrDefault()
    {
        // No records: the pane stays as it is.
        Img->setProperty("tag", "before");
        // With no records setPicture returns without touching the pane, so the tag set just before
        // survives.
        kvl::setPicture(*Img, records(), ctx());
        QCOMPARE(pictureTag(*Img), QString("before"));

        // Without Default.jpg a missing picture is an error, and the pane is emptied.
        addEntries({{"Bolt", "GONE.JPG"}});
        // Removed after the entries are added; the missing-file entry now has neither picture nor
        // fallback.
        QFile::remove(ctx().paths().defaultPicture());
        QVERIFY_THROWS_EXCEPTION(KvlError, kvl::setPicture(*Img, records(), ctx()));
        QVERIFY(Img->pixmap().isNull());
        // Through PictureCommands the same failure is caught and reported once as an error rather
        // than thrown.
        commands->setPicture();
        QCOMPARE(services().errors.size(), 1);
    }

    void setPictureCopiesUnderTheUpperCasedName()
    {
        addEntries({{"Bolt", "Not Set"}, {"Nut", "Not Set"}});
        const QString chosen = outside.filePath("photo.jpg");
        writePicture(chosen, Qt::red);

        // An empty queued file name acts as Cancel: no message and the value stays "Not Set".
        services().openFiles << ""; // Cancel: nothing happens
        commands->onSetPicture();
        QVERIFY(services().messages.isEmpty());
        QCOMPARE(pictureOf(0), QString("Not Set"));

        services().openFiles << chosen;
        commands->onSetPicture();
        // Only an entry whose value is a picture is asked about deleting its old one.
        QVERIFY(services().messages.isEmpty()); // an entry without a picture is not asked about an old one
        QVERIFY(QFileInfo(pictures() + "PHOTO.JPG").isFile());
        // The chosen file stays where it was: it is copied, not moved.
        QVERIFY(QFileInfo::exists(chosen));
        QCOMPARE(pictureOf(0), QString("PHOTO.JPG"));
        QCOMPARE(pictureTag(*Img), pictures() + "PHOTO.JPG");
        QVERIFY(isRed(shown(*Img)));

        // The same name for another entry, in any letter case, is refused.
        records().moveTo(1);
        // Both spellings clash with PHOTO.JPG, since names are compared after upper-casing.
        for (const QString name : {"photo.jpg", "Photo.JPG"}) {
            services().messages.clear();
            const QString again = outside.filePath("again/" + name);
            writePicture(again, Qt::blue);
            services().openFiles << again;
            commands->onSetPicture();
            QCOMPARE(services().messages.size(), 1);
            QCOMPARE(services().lastMessage().text,
                     QString("A Picture with this name already exists.Please rename this picture."));
            QCOMPARE(services().lastMessage().title, QString("Picture Exists"));
            QCOMPARE(services().lastMessage().icon, MsgIcon::Exclamation);
            QCOMPARE(pictureOf(1), QString("Not Set"));
            // Removing the subfolder lets the next spelling be written fresh.
            QDir(outside.filePath("again")).removeRecursively();
        }
        // Refused pictures leave nothing behind in the pictures folder.
        QCOMPARE(QDir(pictures()).entryList(QDir::Files), QStringList{"PHOTO.JPG"});
    }

    void setPictureReplacesTheOldPicture_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("oldKept");
        QTest::newRow("keep it") << MsgAnswer::No << true;
        // Answering Yes deletes the old file even though it is made read-only below.
        QTest::newRow("delete it, read-only too") << MsgAnswer::Yes << false;
    }

    void setPictureReplacesTheOldPicture()
    {
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, oldKept);
        writePicture(pictures() + "OLD.JPG", Qt::blue);
        // ReadOwner alone makes the file read-only.
        QFile::setPermissions(pictures() + "OLD.JPG", QFile::ReadOwner);
        // Stored in lower case while the file is OLD.JPG, so the old picture must be found
        // regardless of case.
        addEntries({{"Bolt", "old.jpg"}});
        const QString chosen = outside.filePath("new.bmp");
        writePicture(chosen, Qt::red, "BMP");

        services().openFiles << chosen;
        services().setNextAnswer(answer);
        commands->onSetPicture();
        QCOMPARE(services().messages.size(), 1);
        const Message &asked = services().lastMessage();
        QCOMPARE(asked.text, QString("Do you want to delete the old picture?"));
        QCOMPARE(asked.title, QString("Delete Old Picture"));
        QCOMPARE(asked.buttons, MsgButtons::YesNo);
        // The first button, Yes, is the default.
        QCOMPARE(asked.defaultButton, 0);
        QCOMPARE(pictureOf(0), QString("NEW.BMP"));
        QCOMPARE(QFileInfo::exists(pictures() + "OLD.JPG"), oldKept);
        QVERIFY(services().errors.isEmpty());
    }

    // The copy is undone when the entry cannot be updated, so the same file can be chosen again
    // later.
    void setPictureWhenTheEntryCannotBeWritten()
    {
        addEntries({{"Bolt", "Not Set"}});
        const QString chosen = outside.filePath("photo.jpg");
        writePicture(chosen, Qt::red);
        // The entry was deleted behind the record view's back: the copy is taken back, so the
        // same picture can be set once the view is right again.
        Database other(categoryDatabaseFile(ctx().current.categoryDbPath));
        // A separate connection deletes the row, so the test's record set still shows it while the
        // update fails.
        other.exec("DELETE FROM Screws");
        services().openFiles << chosen;
        commands->onSetPicture();
        QCOMPARE(services().errors.size(), 1);
        QVERIFY(!QFileInfo::exists(pictures() + "PHOTO.JPG"));
    }

    // Both commands give the same "Empty Records" message, open no window and leave the quiet-move
    // flag cleared.
    void commandsWithoutRecords()
    {
        commands->onSetPicture();
        commands->onShowSmallPictures();
        QCOMPARE(services().messages.size(), 2);
        for (const Message &m : services().messages) {
            QCOMPARE(m.text, QString("No records available to perform this task"));
            QCOMPARE(m.title, QString("Empty Records"));
            QCOMPARE(m.icon, MsgIcon::Exclamation);
        }
        QVERIFY(!commands->picMainFrm());
        QVERIFY(!records().movingQuietly());
    }

    // Messages are matched with contains, so a row may give only part of the text.
    void doubleClickOnThePane_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // "" = the enlarged picture opens
        QTest::newRow("picture") << "BOLT.PNG"
                                 << "";
        QTest::newRow("not set") << "Not Set"
                                 << "There is no picture to show.";
        QTest::newRow("file deleted") << "GONE.JPG"
                                      << "The picture file \"GONE.JPG\" is no longer in the pictures folder.";
        QTest::newRow("not a picture") << "BAD.JPG"
                                       << "cannot be read as a picture";
        // The message names only the file, "OUT.PNG", although the stored value carries "../".
        QTest::newRow("outside the pictures folder")
            << "../OUT.PNG"
            << "The picture file \"OUT.PNG\" is no longer in the pictures folder.";
    }

    void doubleClickOnThePane()
    {
        QFETCH(QString, value);
        QFETCH(QString, message);
        writePicture(pictures() + "BOLT.PNG", Qt::red, "PNG");
        app->writeFile("All Categories/Tools/Pictures/BAD.JPG", "no picture in here");
        // The file exists beside the pictures folder, yet the row expects the "no longer in the
        // pictures folder" message.
        writePicture(pictures() + "../OUT.PNG", Qt::red, "PNG"); // beside the pictures folder
        addEntries({{"Bolt", value}});
        // The pane must show the entry first; the double-click acts on what the pane holds.
        commands->setPicture();

        QTest::mouseDClick(Img, Qt::LeftButton);
        if (!message.isEmpty()) {
            QCOMPARE(services().messages.size(), 1);
            QVERIFY2(services().lastMessage().text.contains(message), qPrintable(services().lastMessage().text));
            QCOMPARE(services().lastMessage().title, QString("No Picture"));
            QVERIFY(!commands->picMainFrm());
            return;
        }
        QVERIFY(services().messages.isEmpty());
        PicMainFrm *frame = commands->picMainFrm();
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->windowTitle(), QString("Enlarged Picture"));
        // The enlarged picture and its window take the file's own 60 x 40 size.
        QCOMPARE(child<QLabel>(commands->picFrm(), "Picture1")->size(), QSize(60, 40));
        QCOMPARE(commands->picFrm()->size(), QSize(60, 40));
        QCOMPARE(frame->menuBar()->actions().first()->text(), QString("&File"));

        // A second double-click loads the picture of that moment into the same window.
        writePicture(pictures() + "NUT.JPG", Qt::blue);
        addEntries({{"Nut", "NUT.JPG"}});
        // Moves to the Nut row and refreshes the pane, so the next double-click has a new picture
        // to load.
        records().moveLast();
        commands->setPicture();
        PicFrm *first = commands->picFrm();
        QTest::mouseDClick(Img, Qt::LeftButton);
        QCOMPARE(commands->picFrm(), first);
        // The second double-click reuses the frame: still one MDI subwindow and the same PicFrm.
        QCOMPARE(child<QMdiArea>(frame, "mdiArea")->subWindowList().size(), 1);
        // The blue nut picture has replaced the red bolt in the same label.
        QVERIFY(!isRed(child<QLabel>(first, "Picture1")->pixmap().toImage()));
    }

    // imageRects(n) returns n + 1 rects with index 0 for the template. Columns step 3785 twips
    // (3735 wide plus 50), rows step 2115 (1815 high plus 300); captions sit 1915 below each top.
    // Height for seven is 4350 + 1915 + 195 + 100 = 6560; with none it is 2160 + 195 + 100 = 2455.
    void thumbnailLayoutInRowsOfThree()
    {
        const QList<QRect> rects = thumbnails::imageRects(7);
        QCOMPARE(rects.size(), 8);
        const QList<QPoint> expected = {{305, 120},   {4090, 120},  {7875, 120}, {305, 2235},
                                        {4090, 2235}, {7875, 2235}, {305, 4350}};
        for (int i = 1; i <= 7; ++i) {
            QCOMPARE(rects[i].topLeft(), expected[i - 1]);
            QCOMPARE(rects[i].size(), QSize(3735, 1815));
            QCOMPARE(thumbnails::labelPos(rects, i), QPoint(expected[i - 1].x(), expected[i - 1].y() + 1915));
        }
        QCOMPARE(thumbnails::windowHeight(rects, 195), 4350 + 1915 + 195 + 100);
        QCOMPARE(thumbnails::windowHeight(thumbnails::imageRects(0), 195), 2160 + 195 + 100);
    }

    void showSmallPictures()
    {
        // Nine entries: P1 to P3, one "Not Set" entry, P4 to P7, then one whose file is missing.
        QList<QPair<QString, QString>> entries;
        for (int i = 1; i <= 7; ++i) {
            const QString name = QString("P%1.JPG").arg(i);
            writePicture(pictures() + name, Qt::red);
            entries << qMakePair(QString("Item %1").arg(i), name);
            if (i == 3)
                entries << qMakePair(QString("No picture"), QString("Not Set"));
        }
        entries << qMakePair(QString("Gone"), QString("MISSING.JPG"));
        addEntries(entries);
        // Starts on the last row; afterwards the view is expected on the first row with its
        // picture in the pane.
        records().moveLast();

        commands->onShowSmallPictures();
        FrmPics *pics = commands->frmPics();
        QVERIFY(pics);
        // The "Not Set" entry gets no thumbnail, which is why thumbnail 4 is captioned "Item 4"
        // and 8 "Gone".
        QCOMPARE(thumbnailCount(pics), 9); // the template, seven pictures and a blank one for the missing file
        QCOMPARE(commands->picMainFrm()->windowTitle(), QString("Picture Thumbnails"));
        QVERIFY(!records().movingQuietly());
        QCOMPARE(records().currentRow(), 0);
        QCOMPARE(pictureTag(*Img), pictures() + "P1.JPG");

        const QList<QRect> rects = thumbnails::imageRects(8);
        for (int i = 1; i <= 8; ++i) {
            QCOMPARE(thumbnail(pics, i)->geometry(),
                     QRect(px(rects[i].left()), px(rects[i].top()), px(rects[i].width()), px(rects[i].height())));
            QCOMPARE(thumbnailLabel(pics, i)->pos(), QPoint(px(rects[i].left()), px(rects[i].top() + 1915)));
            QVERIFY(thumbnail(pics, i)->isVisibleTo(pics) && thumbnailLabel(pics, i)->isVisibleTo(pics));
        }
        QCOMPARE(thumbnailLabel(pics, 4)->text(), QString("Item 4"));
        QCOMPARE(thumbnailLabel(pics, 8)->text(), QString("Gone"));
        QVERIFY(!thumbnail(pics, 7)->pixmap().isNull());
        QVERIFY(thumbnail(pics, 8)->pixmap().isNull());
        QVERIFY(!thumbnailLabel(pics, 0)->isVisibleTo(pics));
        // The window is 12000 twips wide whatever the count.
        QCOMPARE(pics->width(), px(12000));
        // The caption height is converted back to twips so windowHeight's sum can be compared in
        // pixels.
        QCOMPARE(pics->height(), px(thumbnails::windowHeight(rects, twips(thumbnailLabel(pics, 8)->height()))));

        // Pressing again brings the window forward without building it again.
        commands->onShowSmallPictures();
        QCOMPARE(commands->frmPics(), pics);
        QCOMPARE(thumbnailCount(pics), 9);
        QVERIFY(!records().movingQuietly());

        // Closing the frame closes the thumbnails and shows the current entry's picture again.
        records().moveTo(4);
        // Clearing the tag proves that the close, not an earlier call, sets the pane again.
        Img->setProperty("tag", QString());
        commands->picMainFrm()->close();
        // The window pointer clears only after events are processed, so it is polled.
        QTRY_VERIFY(!commands->frmPics());
        QCOMPARE(pictureTag(*Img), pictures() + "P4.JPG");
    }

    // A value reaching outside through "../" gets a blank thumbnail; "in.jpg" still loads IN.JPG.
    void thumbnailsStayInThePicturesFolder()
    {
        writePicture(pictures() + "../OUT.JPG", Qt::red);
        writePicture(pictures() + "IN.JPG", Qt::red);
        addEntries({{"Outside", "../OUT.JPG"}, {"Inside", "in.jpg"}});
        commands->onShowSmallPictures();
        FrmPics *pics = commands->frmPics();
        QVERIFY(pics);
        QCOMPARE(thumbnailCount(pics), 3);
        QVERIFY(thumbnail(pics, 1)->pixmap().isNull());
        QVERIFY(isRed(thumbnail(pics, 2)->pixmap().toImage()));
    }

    void emptyThumbnailWindow()
    {
        addEntries({{"Bolt", "Not Set"}});
        commands->onShowSmallPictures();
        FrmPics *pics = commands->frmPics();
        QCOMPARE(thumbnailCount(pics), 1);
        // Only the template remains, and the height follows the zero-picture sum 2160 + caption +
        // 100.
        QCOMPARE(pics->height(), px(2160 + twips(thumbnailLabel(pics, 0)->height()) + 100));
    }

    void thumbnailClickMovesTheRecordView()
    {
        writePicture(pictures() + "A.JPG", Qt::red);
        writePicture(pictures() + "B.JPG", Qt::blue);
        addEntries({{"Bolt", "A.JPG"}, {"Nut", "Not Set"}, {"Bolt", "B.JPG"}});
        commands->onShowSmallPictures();
        FrmPics *pics = commands->frmPics();

        QList<bool> guarded;
        QObject probe;
        // Records the quiet flag at each row change; exactly one change with the flag set is
        // expected.
        connect(&records(), &RecordSet::currentRowChanged, &probe, [&] { guarded << records().movingQuietly(); });
        // The second of two entries with the same Particulars is the one clicked.
        QTest::mouseClick(thumbnail(pics, 2), Qt::LeftButton);
        QCOMPARE(records().currentRow(), 2);
        QCOMPARE(guarded, QList<bool>{true});
        QVERIFY(!records().movingQuietly());
        QCOMPARE(pictureTag(*Img), pictures() + "B.JPG");

        // A sorted view still finds it.
        records().setSort("Picture");
        pics->thumbnailClick(1);
        QCOMPARE(records().value("Picture").toString(), QString("A.JPG"));

        // The entry has gone: a message, and the record view stays where it is.
        records().deleteRow(records().rowid());
        records().moveFirst();
        const int row = records().currentRow();
        pics->thumbnailClick(1);
        QCOMPARE(services().lastMessage().title, QString("Entry Not Found"));
        QCOMPARE(records().currentRow(), row);

        // Another category opened meanwhile: its entries are not these.
        services().messages.clear();
        // With another table current, a click gives one message and no error report.
        ctx().current.categoryTable = "Other";
        pics->thumbnailClick(2);
        QCOMPARE(services().messages.size(), 1);
        QVERIFY(services().errors.isEmpty());
    }

    // Every file in the folder is listed, pictures or not: two items with BOLT.JPG first.
    void pictureList()
    {
        writePicture(pictures() + "BOLT.JPG", Qt::red);
        app->writeFile("All Categories/Tools/Pictures/notes.txt", "not a picture");
        FrmPicList list(ctx());
        QCOMPARE(list.windowTitle(), QString("Picture List"));
        QCOMPARE(child<QListWidget>(list, "List1")->count(), 2);
        QCOMPARE(child<QListWidget>(list, "List1")->item(0)->text(), QString("BOLT.JPG"));

        child<QListWidget>(list, "List1")->setCurrentRow(1);
        // A file that cannot be decoded shows a text in the label instead of a picture.
        QCOMPARE(child<QLabel>(list, "Img")->text(), QString("This file cannot be shown as a picture."));
        child<QListWidget>(list, "List1")->setCurrentRow(0);
        QVERIFY(isRed(shown(*child<QLabel>(list, "Img"))));
        QVERIFY(child<QLabel>(list, "Img")->text().isEmpty());
        QVERIFY(services().errors.isEmpty());

        // A missing pictures folder goes to the error report; the dialog still opens.
        QDir(pictures()).removeRecursively();
        FrmPicList empty(ctx());
        QCOMPARE(services().errors.size(), 1);
        QCOMPARE(services().errors.first().number(), int(KvlError::PathNotFound));
        QCOMPARE(child<QListWidget>(empty, "List1")->count(), 0);
    }

    void print_data()
    {
        // A failing print and no printer lead to the same message, so both rows expect it.
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("printed");
        QTest::newRow("no printer") << QStringList() << false << false;
        QTest::newRow("printing fails") << QStringList{"Office"} << true << false;
        QTest::newRow("printed") << QStringList{"Office"} << false << true;
    }

    void print()
    {
        QFETCH(QStringList, printers);
        QFETCH(bool, fails);
        QFETCH(bool, printed);
        printer.names = printers;
        printer.fails = fails;
        writePicture(pictures() + "BOLT.JPG", Qt::red);
        addEntries({{"Bolt", "BOLT.JPG"}});
        // The pane must show the picture before the double-click opens the enlarged window, and
        // then the thumbnails open as well.
        commands->setPicture();
        QTest::mouseDClick(Img, Qt::LeftButton);
        commands->onShowSmallPictures();

        // Both the enlarged picture and the thumbnail window carry an "mnuPrint" action, checked
        // in turn.
        for (QWidget *window : std::initializer_list<QWidget *>{commands->picFrm(), commands->frmPics()}) {
            services().messages.clear();
            printer.printed.clear();
            window->findChild<QAction *>("mnuPrint")->trigger();
            if (printed) {
                QVERIFY(services().messages.isEmpty());
                QCOMPARE(printer.printed.size(), 1);
                // The printed image matches the window in device pixels, so the window itself is
                // what is printed.
                QCOMPARE(printer.printed.first().size(), window->size() * window->devicePixelRatio());
            } else {
                QCOMPARE(services().messages.size(), 1);
                QCOMPARE(services().lastMessage().text, QString("No printers installed."));
                QCOMPARE(services().lastMessage().title, QString("No printer"));
                QCOMPARE(services().lastMessage().icon, MsgIcon::Critical);
            }
        }
    }

    // A move in the main window takes the next entry at once: the pane's tag names the new
    // entry's picture, the pane shows nothing of the entry left, and the picture follows when it
    // has been read. After quick moves only the last entry's picture ever reaches the pane.
    void movesDoNotWaitForThePicture()
    {
        // A photograph that takes a while to read, ahead of small pictures.
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(Qt::red);
        // The 3000 x 2000 photograph sits between two small pictures so a quick second move lands
        // before it is read.
        QVERIFY(photo.save(pictures() + "PHOTO.JPG", "JPG"));
        writePicture(pictures() + "BLUE.JPG", Qt::blue);
        writePicture(pictures() + "GREEN.JPG", Qt::green);
        // MainFrm has its own record view and data control; rows are added through it rather than
        // the test's data.
        MainFrm main(ctx());
        main.recordView().Adodc1->openDBase(ctx().current.categoryDbPath);
        main.recordView().Adodc1->openRecordset("Screws");
        RecordSet &rs = *main.recordView().Adodc1->recordSet();
        for (const char *picture : {"BLUE.JPG", "PHOTO.JPG", "GREEN.JPG", "Not Set"})
            rs.addNew({{"Particulars", "Bolt"}, {"Picture", picture}});
        rs.moveFirst();
        // Enables the navigation buttons the test clicks.
        main.EnableDisableControlPad(true);
        main.show();
        main.pictureCommands().setPicture();
        // The first setPicture shows blue with no wait.
        QVERIFY(isColour(shown(*child<QLabel>(main, "Img")), Qt::blue));
        PictureCommands &commands = main.pictureCommands();

        child<QPushButton>(main, "CmdNext")->click();
        // Each move sets the tag and clears the pane at once, before any picture is read.
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "PHOTO.JPG");
        QVERIFY(child<QLabel>(main, "Img")->pixmap().isNull());
        child<QPushButton>(main, "CmdNext")->click(); // before the photograph has been shown
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "GREEN.JPG");
        QVERIFY(child<QLabel>(main, "Img")->pixmap().isNull());
        // After the loading ends only green is shown; the photograph never reached the pane.
        QTRY_VERIFY(!commands.pictureLoading());
        QVERIFY(isColour(shown(*child<QLabel>(main, "Img")), Qt::green));

        // A picture read before is shown at once; a file changed since is read anew.
        child<QPushButton>(main, "CmdPrevious")->click(); // the photograph, never shown
        // The photograph was never shown, so stepping back to it still leaves the pane empty.
        QVERIFY(child<QLabel>(main, "Img")->pixmap().isNull());
        child<QPushButton>(main, "CmdPrevious")->click();
        // Blue was read earlier and is shown at once on the second step back.
        QVERIFY(isColour(shown(*child<QLabel>(main, "Img")), Qt::blue));
        writePicture(pictures() + "GREEN.JPG", Qt::yellow);
        QFile changed(pictures() + "GREEN.JPG");
        QVERIFY(changed.open(QIODevice::ReadWrite));
        // The modification time is pushed a minute ahead so it differs from the time recorded when
        // green was first read.
        QVERIFY(changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        changed.close();
        child<QPushButton>(main, "CmdNext")->click();
        child<QPushButton>(main, "CmdNext")->click();
        // After two moves forward the changed file is not served from the earlier read, so the
        // pane starts empty.
        QVERIFY(child<QLabel>(main, "Img")->pixmap().isNull());
        QTRY_VERIFY(!commands.pictureLoading());
        QVERIFY(isColour(shown(*child<QLabel>(main, "Img")), Qt::yellow));

        // The default picture gone: the report comes when the picture has been looked for.
        QVERIFY(QFile::remove(ctx().paths().defaultPicture()));
        child<QPushButton>(main, "CmdNext")->click();
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "Not Set");
        // With the default picture removed, the "Not Set" entry's error arrives only after the
        // background lookup, so it is polled.
        QTRY_COMPARE(services().errors.size(), 1);
        QVERIFY(child<QLabel>(main, "Img")->pixmap().isNull());
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "Not Set");
    }

    // Wiring check: double-click opens the enlarged window, CmdPics the thumbnails, and
    // mnuSetPicture sets a GIF; answering No keeps BOLT.JPG.
    void mainWindowRunsThePictureCommands()
    {
        writePicture(pictures() + "BOLT.JPG", Qt::red);
        MainFrm main(ctx());
        main.recordView().Adodc1->openDBase(ctx().current.categoryDbPath);
        main.recordView().Adodc1->openRecordset("Screws");
        main.recordView().Adodc1->recordSet()->addNew({{"Particulars", "Bolt"}, {"Picture", "BOLT.JPG"}});
        main.EnableDisableControlPad(true);
        main.show();

        main.pictureCommands().setPicture();
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "BOLT.JPG");
        QTest::mouseDClick(child<QLabel>(main, "Img"), Qt::LeftButton);
        QVERIFY(main.findChild<PicFrm *>());

        child<QPushButton>(main, "CmdPics")->click();
        QVERIFY(main.findChild<FrmPics *>());

        const QString chosen = outside.filePath("nut.gif");
        writePicture(chosen, Qt::red, "GIF");
        services().openFiles << chosen;
        services().setNextAnswer(MsgAnswer::No);
        child<QAction>(main, "mnuSetPicture")->trigger();
        QCOMPARE(main.recordView().Adodc1->recordSet()->value("Picture").toString(), QString("NUT.GIF"));
        QCOMPARE(pictureTag(*child<QLabel>(main, "Img")), pictures() + "NUT.GIF");
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test
// function.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
