/*
 * Exercises the NewEntry form in add and edit mode through EntryFixture. The fixture supplies a
 * category with one stored entry, its record set, test services that collect messages, started
 * programs and queued file choices, and counters for refreshes and closes. Tests find field boxes
 * by their caption labels, either type with key events or set text directly, press the form's
 * buttons, and compare the record set, files under the app folder, the collected messages and the
 * form's own accessors. The form also owns a narration dialog FrmQtyN and a codes list whose
 * holder lookup is injected with setCodeHolderOf before the form is shown. Layout tests save
 * screenshots beside the test binary.
 */
#include "EntryFixture.h"
#include "JournalRows.h"
#include "common/Twips.h"
#include "records/FrmQtyN.h"
#include "store/EntryCodes.h"
#include "store/RecordSetModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace kvl;
using test::child;
using test::EntryFixture;
using test::fieldBox;
using test::fieldLabels;
using Mode = NewEntry::Mode;

namespace {

// Same dd/MM/yyyy form that the Date box is compared against.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Caption texts of the field rows in order. With shownOnly set, rows hidden in the current mode
// are left out.
QStringList captions(const NewEntry &form, bool shownOnly)
{
    QStringList out;
    for (const QLabel *label : fieldLabels(form)) {
        if (!shownOnly || !label->isHidden())
            out << label->text();
    }
    return out;
}

// Fills every field box of a new entry with a value that passes the checks.
void fillValid(NewEntry &form)
{
    // Labels and boxes come in the same row order, so index i pairs each caption with its box.
    const QList<QLabel *> labels = fieldLabels(form);
    const QList<QLineEdit *> boxes = test::fieldBoxes(form);
    for (int i = 0; i < boxes.size(); ++i) {
        const QString caption = labels[i]->text();
        // Picture is skipped because it is read-only, Date keeps its default of today, and boxes
        // the test has already set are kept. Price 2.50 and Quantity 4 give an automatic total of
        // 10.
        if (caption != "Picture" && caption != "Date" && boxes[i]->text().isEmpty())
            boxes[i]->setText(caption == "Price" ? "2.50" : caption == "Quantity" ? "4" : "x");
    }
}

// A shown entry form over the brand list Sony, Samsung, Sony Ericsson, typing into its Brand
// box; null when the window could not take the focus.
NewEntry *brandForm(EntryFixture &f)
{
    // Brand file lines end in CR LF. All three names begin with S, and two of them share a longer
    // prefix, which the completion tests rely on.
    f.app.writeFile("All Categories/Brnd.brd", "Sony\r\nSamsung\r\nSony Ericsson\r\n");
    std::unique_ptr<NewEntry> form(f.form());
    // Ownership passes to the caller only when show succeeds; otherwise the unique_ptr deletes the
    // form.
    if (!EntryFixture::show(form.get()))
        return nullptr;
    fieldBox(*form, "Brand")->setFocus();
    return form.release();
}

// No two shown children of the window overlap, and every caption fits its control.
void checkLayout(QWidget &window, const QString &pngName)
{
    // Only direct children are compared; widgets nested inside containers are not checked
    // separately.
    QList<QWidget *> shown;
    for (QWidget *w : window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isHidden())
            shown << w;
    }
    // Every pair is checked once, so n shown children make n(n-1)/2 overlap checks.
    for (int a = 0; a < shown.size(); ++a) {
        QVERIFY2(window.rect().contains(shown[a]->geometry()),
                 qPrintable(shown[a]->objectName() + " leaves the window"));
        for (int b = a + 1; b < shown.size(); ++b) {
            QVERIFY2(!shown[a]->geometry().intersects(shown[b]->geometry()),
                     qPrintable(shown[a]->objectName() + " overlaps " + shown[b]->objectName()));
        }
        // Labels that word-wrap are not width-checked.
        if (auto *label = qobject_cast<QLabel *>(shown[a]); label && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(QString("%1 does not fit: %2 > %3")
                                                                                 .arg(label->text())
                                                                                 .arg(label->sizeHint().width())
                                                                                 .arg(label->width())));
        if (auto *button = qobject_cast<QPushButton *>(shown[a])) {
            // The mnemonic & is not drawn, so it is removed before measuring, and at least 8
            // pixels must remain beside the text.
            const QString text = QString(button->text()).remove('&');
            QVERIFY2(button->fontMetrics().horizontalAdvance(text) + 8 <= button->width(),
                     qPrintable(text + " does not fit"));
        }
        if (auto *option = qobject_cast<QRadioButton *>(shown[a]))
            QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text() + " does not fit"));
    }
    // The screenshot is written beside the test binary and must save successfully.
    QVERIFY(window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(pngName)));
}

} // namespace

class TestNewEntry : public QObject
{
    Q_OBJECT

private slots:
    // User fields sit between Brand and Bin. Edit mode hides the Picture row, so only the first
    // seven default captions show.
    void rowsFollowTheTable_data()
    {
        QTest::addColumn<QStringList>("userFields");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("shown");

        const QStringList defaults{"Particulars", "Date", "Brand", "Bin", "Quantity", "Price", "Total", "Picture"};
        QTest::newRow("default fields, add") << QStringList() << Mode::Add << defaults;
        QTest::newRow("default fields, edit") << QStringList() << Mode::Edit << defaults.mid(0, 7);
        QTest::newRow("user fields, add") << QStringList{"Colour", "Size"} << Mode::Add
                                          << QStringList{"Particulars", "Date",     "Brand", "Colour", "Size",
                                                         "Bin",         "Quantity", "Price", "Total",  "Picture"};
    }

    void rowsFollowTheTable()
    {
        QFETCH(QStringList, userFields);
        QFETCH(Mode, mode);
        QFETCH(QStringList, shown);
        // The edited entry stores a picture name and a Colour value; its other fields come from
        // the fixture.
        EntryFixture f(userFields, {{{"Picture", "photo.jpg"}, {"Colour", "Red"}}});
        QPointer<NewEntry> form = f.form(mode);

        QCOMPARE(captions(*form, true), shown);
        const QList<QLabel *> labels = fieldLabels(*form);
        const QList<QLineEdit *> boxes = test::fieldBoxes(*form);
        // Eight default rows plus one per user field.
        QCOMPARE(labels.size(), userFields.size() + 8); // the Picture row exists in both modes
        QCOMPARE(boxes.size(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            // Rows sit at a fixed pitch, row i at px(445 + 325 i), so the third row is at
            // px(1095). Each box is level with its label.
            QCOMPARE(labels[i]->y(), px(445 + i * 325));
            QCOMPARE(boxes[i]->y(), labels[i]->y());
        }
        // Add shows OK, edit shows Update, and never both.
        QCOMPARE(child<QPushButton>(*form, "CmdOK")->isHidden(), mode == Mode::Edit);
        QCOMPARE(child<QPushButton>(*form, "CmdUpdate")->isHidden(), mode == Mode::Add);
        QCOMPARE(form->width(), px(5100));
        QVERIFY(form->height() > child<QPushButton>(*form, "CmdOK")->geometry().bottom());

        // Edit mode loads stored values as they are: the maximum and the narration from Qty
        // Details, and the total with automatic total off.
        if (mode == Mode::Edit) {
            QCOMPARE(fieldBox(*form, "Particulars")->text(), QString("Bolt"));
            QCOMPARE(fieldBox(*form, "Date")->text(), QString("01/02/2024"));
            QCOMPARE(fieldBox(*form, "Picture")->text(), QString("photo.jpg"));
            QCOMPARE(child<QLineEdit>(*form, "TxtMaxQty")->text(), QString("10"));
            QCOMPARE(form->narration(), QString("Keep"));
            QCOMPARE(form->isAutoTotal(), false);
            QCOMPARE(fieldBox(*form, "Total")->text(), QString("48")); // the stored total, not recomputed
        } else {
            QCOMPARE(fieldBox(*form, "Date")->text(), today());
            // Add mode starts on today's date with automatic total on.
            QVERIFY(form->isAutoTotal());
        }
        delete form;
    }

    void looksRight_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("add") << Mode::Add;
        QTest::newRow("edit") << Mode::Edit;
    }

    // Two user fields, one with a longer caption, test caption fit in both modes; the narration
    // dialog is checked the same way.
    void looksRight()
    {
        QFETCH(Mode, mode);
        EntryFixture f({"Colour", "Supplier Name"}, {{}});
        std::unique_ptr<NewEntry> form(f.form(mode));
        QVERIFY(EntryFixture::show(form.get()));
        checkLayout(*form, QString("NewEntry-%1.png").arg(mode == Mode::Add ? "ADD" : "EDIT"));

        QString text = form->narration();
        // FrmQtyN takes a pointer to the narration it edits, so a local copy is passed.
        FrmQtyN narration(form.get(), &text);
        narration.show();
        checkLayout(narration, "FrmQtyN.png");
    }

    // The form opens non-modal and stays on top, placed so that its frame meets the right and top
    // edges of the screen's available area.
    void staysAtTheTopRightWithoutBlocking()
    {
        EntryFixture f;
        std::unique_ptr<NewEntry> form(f.form());
        QVERIFY(!form->isModal());
        QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
        form->show();
        const QRect area = form->screen()->availableGeometry();
        // QTRY_COMPARE polls, since the window may be placed after show returns.
        QTRY_COMPARE(form->frameGeometry().right(), area.right());
        QCOMPARE(form->frameGeometry().top(), area.top());
        // Timer1 is idle once the form is shown.
        QVERIFY(!child<QTimer>(*form, "Timer1")->isActive());
    }

    // Keys typed into the boxes and what leaving the box does to them.
    void typingIntoTheBoxes_data()
    {
        // typed is the box text right after the keys. left is the text once focus moves on to Bin,
        // and message is the warning that leaving may raise.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");

        // Letters and the minus sign are dropped from quantity keys.
        QTest::newRow("quantity") << "Quantity"
                                  << "1a2.5-"
                                  << "12.5"
                                  << "12.5"
                                  << "";
        // A whole price gains two decimals when left, so 12 becomes 12.00, 7. becomes 7.00 and
        // empty becomes 0.00, while 7.5, which already has decimals, stays.
        QTest::newRow("price whole") << "Price"
                                     << "12"
                                     << "12"
                                     << "12.00"
                                     << "";
        QTest::newRow("price with point") << "Price"
                                          << "7."
                                          << "7."
                                          << "7.00"
                                          << "";
        QTest::newRow("price decimals") << "Price"
                                        << "x7.5"
                                        << "7.5"
                                        << "7.5"
                                        << "";
        QTest::newRow("price empty") << "Price"
                                     << ""
                                     << ""
                                     << "0.00"
                                     << "";
        // Letters are dropped from dates, and typing stops at ten characters.
        QTest::newRow("date") << "Date"
                              << "15a/06/2005"
                              << "15/06/2005"
                              << "15/06/2005"
                              << "";
        QTest::newRow("date too long") << "Date"
                                       << "01/02/200577"
                                       << "01/02/2005"
                                       << "01/02/2005"
                                       << "";
        // A 31st day in a 30-day month stays in the box but is warned about on leaving, and the
        // focus is sent back.
        QTest::newRow("bad date") << "Date"
                                  << "31/04/2005"
                                  << "31/04/2005"
                                  << "31/04/2005"
                                  << "You can't have more than 30 days in this month.";
        // Total takes any character.
        QTest::newRow("total is free") << "Total"
                                       << "a(1"
                                       << "a(1"
                                       << "a(1"
                                       << "";
        // The limit boxes take digits and a point only, so a minus is dropped.
        QTest::newRow("maximum") << "TxtMaxQty"
                                 << "3x.5/"
                                 << "3.5"
                                 << "3.5"
                                 << "";
        QTest::newRow("minimum") << "TxtMinQty"
                                 << "-2"
                                 << "2"
                                 << "2"
                                 << "";
    }

    void typingIntoTheBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, message);
        EntryFixture f;
        std::unique_ptr<NewEntry> form(f.form());
        QVERIFY(EntryFixture::show(form.get()));
        // Automatic total is switched off so that Quantity and Price keys do not rewrite Total
        // while it is under test.
        child<QCheckBox>(*form, "ChkAutoTotal")->setChecked(false);
        // Limit boxes are found by object name, field boxes by caption.
        QLineEdit *target = form->findChild<QLineEdit *>(box);
        if (!target)
            target = fieldBox(*form, box);
        QVERIFY(target);
        target->clear();
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(target, keys);
        QCOMPARE(target->text(), typed);

        // Moving focus to Bin runs the target box's leave handling.
        fieldBox(*form, "Bin")->setFocus(Qt::TabFocusReason);
        QCOMPARE(target->text(), left);
        if (message.isEmpty()) {
            // A short wait lets any queued warning arrive before checking that none came.
            QTest::qWait(20);
            QVERIFY(f.services().messages.isEmpty());
        } else {
            // The date warning arrives after the focus change, so it is polled for.
            QTRY_COMPARE(f.services().messages.size(), 1);
            QCOMPARE(f.services().lastMessage().text, message);
            QCOMPARE(f.services().lastMessage().title, QString("Invalid Date Format"));
            QTRY_VERIFY(target->hasFocus());
        }
    }

    // Total follows Quantity times Price while ChkAutoTotal is on: 4 x 2.5 = 10, then 3 x 2.5 =
    // 7.5.
    void autoTotal()
    {
        EntryFixture f;
        std::unique_ptr<NewEntry> form(f.form());
        QLineEdit *quantity = fieldBox(*form, "Quantity");
        QLineEdit *price = fieldBox(*form, "Price");
        QLineEdit *total = fieldBox(*form, "Total");

        quantity->setText("4");
        price->setText("2.5");
        QCOMPARE(total->text(), QString("10"));
        quantity->setText("3");
        QCOMPARE(total->text(), QString("7.5"));
        // A price that does not parse counts as 0. A leading space and trailing letters are
        // ignored, so " 2x" reads as 2 and 3 x 2 = 6.
        price->setText("abc");
        QCOMPARE(total->text(), QString("0"));
        price->setText(" 2x");
        QCOMPARE(total->text(), QString("6"));

        // Once switched off, the total keeps its last value and accepts any text.
        child<QCheckBox>(*form, "ChkAutoTotal")->setChecked(false);
        QVERIFY(!form->isAutoTotal());
        quantity->setText("5");
        QCOMPARE(total->text(), QString("6"));
        total->setText("anything");
        QCOMPARE(total->text(), QString("anything"));
    }

    // The automatic total as a person writes it, in the box, in the saved entry and in the grid.
    // clang-format off
    void autoTotalInPlainDecimal_data()
    {
        // 0.00002 x 0.50 must show as 0.00001 rather than in exponent form, 100000000000 x
        // 1000000000 with all twenty-one digits, and 0.1 x 3 as 0.3 rather than the binary
        // double's long tail.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");
        QTest::newRow("0.00002 x 0.50") << "0.00002" << "0.50" << "0.00001";
        QTest::newRow("100000000000 x 1000000000") << "100000000000" << "1000000000" << "100000000000000000000";
        QTest::newRow("3 x 2.5") << "3" << "2.5" << "7.5";
        QTest::newRow("0.1 x 3") << "0.1" << "3" << "0.3";
    }
    // clang-format on
    void autoTotalInPlainDecimal()
    {
        // Types both numbers with key events and checks the automatic total in the box. It then
        // saves with OK and checks the same text in the record and in a grid model over the record
        // set.
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, total);

        EntryFixture f;
        RecordSetModel grid(f.rs());
        std::unique_ptr<NewEntry> form(f.form());
        QVERIFY(EntryFixture::show(form.get()));
        QTest::keyClicks(fieldBox(*form, "Quantity"), quantity);
        QTest::keyClicks(fieldBox(*form, "Price"), price);
        QCOMPARE(fieldBox(*form, "Total")->text(), total);

        fillValid(*form);
        child<QPushButton>(*form, "CmdOK")->click();
        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        QCOMPARE(f.rs()->value("Total").toString(), total);
        QCOMPARE(grid.index(f.rs()->currentRow(), f.rs()->fieldIndex("Total")).data().toString(), total);
    }

    // Completion fills the Brand box with a matching brand from the brand file and selects the
    // part not typed, so the next key replaces it.
    void brandCompletion()
    {
        EntryFixture f;
        std::unique_ptr<NewEntry> form(brandForm(f));
        QVERIFY(form);
        QLineEdit *brand = fieldBox(*form, "Brand");

        // After S, the box shows the third brand with everything after the S selected, and
        // keyValues reports the full text.
        QTest::keyClicks(brand, "S");
        QCOMPARE(brand->text(), QString("Sony Ericsson"));
        QCOMPARE(brand->selectedText(), QString("ony Ericsson"));
        QCOMPARE(form->keyValues().Brand, QString("Sony Ericsson"));

        // Backspace removes only the selected completion and does not complete again.
        QTest::keyClick(brand, Qt::Key_Backspace);
        QCOMPARE(brand->text(), QString("S"));

        // The next typed key completes again: Sa matches the second brand.
        QTest::keyClicks(brand, "a");
        QCOMPARE(brand->text(), QString("Samsung"));

        brand->clear();
        // Text that matches no brand stays as typed.
        QTest::keyClicks(brand, "Lg");
        QCOMPARE(brand->text(), QString("Lg"));
    }

    // A control key that arrives as a character counts as a typed key: after a backspace it
    // switches completion on again.
    // clang-format off
    void brandCompletionAfterControlKeys_data()
    {
        // Each row is a key script, followed by the box text and the selection expected at the
        // end.
        QTest::addColumn<QStringList>("keys"); // text typed, or ^<letter> for Ctrl+letter, <BS>, <End>
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");

        QTest::newRow("Ctrl+V after backspace") << QStringList{"S", "<BS>", "^V"} << "Sony Ericsson" << "ony Ericsson";
        QTest::newRow("Ctrl+A counts one key") << QStringList{"S", "<BS>", "^A", "<End>", "a"} << "Samsung" << "msung";
        QTest::newRow("backspace alone stays off") << QStringList{"S", "<BS>", "<End>"} << "S" << "";
    }
    // clang-format on
    void brandCompletionAfterControlKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        QFETCH(QString, selected);

        EntryFixture f;
        std::unique_ptr<NewEntry> form(brandForm(f));
        QVERIFY(form);
        QLineEdit *brand = fieldBox(*form, "Brand");
        // Clipboard text for the Ctrl+V row.
        QGuiApplication::clipboard()->setText("o");

        // ^<letter> becomes Ctrl plus the key found by its offset from Qt::Key_A, so ^V is Key_A +
        // 21.
        for (const QString &k : keys) {
            if (k == "<BS>")
                QTest::keyClick(brand, Qt::Key_Backspace);
            else if (k == "<End>")
                QTest::keyClick(brand, Qt::Key_End);
            else if (k.startsWith('^'))
                QTest::keyClick(brand, Qt::Key(Qt::Key_A + (k.at(1).unicode() - 'A')), Qt::ControlModifier);
            else
                QTest::keyClicks(brand, k);
        }
        // Text, selection and keyValues must all agree once the script has run.
        QCOMPARE(brand->text(), text);
        QCOMPARE(brand->selectedText(), selected);
        QCOMPARE(form->keyValues().Brand, text);
    }

    // Up and Down move focus between field boxes in row order and on to the maximum and minimum
    // boxes. The first box has nothing above it. In edit mode, Down from Total stays put, and Up
    // from the maximum skips the hidden Picture row to reach Total.
    void arrowKeys_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");

        QTest::newRow("down") << Mode::Add << "Brand" << int(Qt::Key_Down) << "Bin";
        QTest::newRow("up") << Mode::Add << "Brand" << int(Qt::Key_Up) << "Date";
        QTest::newRow("up in the first box") << Mode::Add << "Particulars" << int(Qt::Key_Up) << "Particulars";
        QTest::newRow("down from the last box") << Mode::Add << "Picture" << int(Qt::Key_Down) << "TxtMaxQty";
        QTest::newRow("down past the hidden picture") << Mode::Edit << "Total" << int(Qt::Key_Down) << "Total";
        QTest::newRow("maximum up") << Mode::Add << "TxtMaxQty" << int(Qt::Key_Up) << "Picture";
        QTest::newRow("maximum up, picture hidden") << Mode::Edit << "TxtMaxQty" << int(Qt::Key_Up) << "Total";
        QTest::newRow("maximum down") << Mode::Add << "TxtMaxQty" << int(Qt::Key_Down) << "TxtMinQty";
        QTest::newRow("minimum up") << Mode::Add << "TxtMinQty" << int(Qt::Key_Up) << "TxtMaxQty";
    }

    void arrowKeys()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        EntryFixture f({}, {{}});
        std::unique_ptr<NewEntry> form(f.form(mode));
        QVERIFY(EntryFixture::show(form.get()));
        // Limit boxes are found by object name, field boxes by caption.
        auto box = [&](const QString &name) {
            QLineEdit *b = form->findChild<QLineEdit *>(name);
            return b ? b : fieldBox(*form, name);
        };
        box(from)->setFocus();
        QTest::keyClick(box(from), Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), box(to));
    }

    void okWritesTheEntry_data()
    {
        // Each row clicks measurement options, sets the limits and narration, and optionally picks
        // a picture. It then gives the Measurement, Qty Details and Picture expected in the saved
        // entry.
        QTest::addColumn<QList<int>>("optionClicks");
        QTest::addColumn<QString>("maxQty");
        QTest::addColumn<QString>("minQty");
        QTest::addColumn<QString>("narration");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("measurement");
        QTest::addColumn<QString>("qtyDetails");
        QTest::addColumn<QString>("storedPicture");

        // With no limits and no narration, Qty Details is 0:0;, and an entry without a picture
        // stores Not Set.
        QTest::newRow("nothing chosen") << QList<int>() << ""
                                        << ""
                                        << "" << false << "Number"
                                        << "0:0;"
                                        << "Not Set";
        QTest::newRow("meters") << QList<int>{1} << ""
                                << ""
                                << "" << false << "Meters"
                                << "0:0;"
                                << "Not Set";
        // Clicking option 0 after option 1 stores Numbers, while leaving the default stores
        // Number.
        QTest::newRow("meters, then numbers") << QList<int>{1, 0} << ""
                                              << ""
                                              << "" << false << "Numbers"
                                              << "0:0;"
                                              << "Not Set";
        // Qty Details joins maximum, colon, minimum, semicolon and then the narration as typed,
        // which keeps its own semicolon.
        QTest::newRow("limits and narration") << QList<int>() << "25"
                                              << "5"
                                              << "Keep two; or three" << false << "Number"
                                              << "25:5;Keep two; or three"
                                              << "Not Set";
        QTest::newRow("picture") << QList<int>() << ""
                                 << ""
                                 << "" << true << "Number"
                                 << "0:0;"
                                 << "photo.jpg";
    }

    void okWritesTheEntry()
    {
        QFETCH(QList<int>, optionClicks);
        QFETCH(QString, maxQty);
        QFETCH(QString, minQty);
        QFETCH(QString, narration);
        QFETCH(bool, picture);
        QFETCH(QString, measurement);
        QFETCH(QString, qtyDetails);
        QFETCH(QString, storedPicture);

        // The one user field, Colour, is filled with x by fillValid, and the brand file starts
        // with a single brand.
        EntryFixture f({"Colour"}, {{}});
        f.app.writeFile("All Categories/Brnd.brd", "Acme\r\n");
        QTemporaryDir outside;
        const QString chosen = outside.filePath("photo.jpg");
        // An 8 by 8 image saved outside the app folder; the file chooser queue hands it out only
        // when the row picks a picture.
        QImage(8, 8, QImage::Format_RGB32).save(chosen, "JPG");
        if (picture)
            f.services().openFiles.enqueue(chosen);

        QPointer<NewEntry> form = f.form();
        QVERIFY(EntryFixture::show(form));
        // Mouse clicks on OptNumber(i), as a user would make them.
        for (int option : optionClicks)
            QTest::mouseClick(child<QRadioButton>(*form, QString("OptNumber(%1)").arg(option)), Qt::LeftButton);
        if (picture)
            child<QPushButton>(*form, "CmdOpen")->click();
        child<QLineEdit>(*form, "TxtMaxQty")->setText(maxQty);
        child<QLineEdit>(*form, "TxtMinQty")->setText(minQty);
        // The narration dialog opens as a child of the form without blocking, so it can be found
        // and confirmed directly.
        if (!narration.isEmpty()) {
            child<QPushButton>(*form, "CmdNarration")->click();
            auto *dialog = form->findChild<FrmQtyN *>();
            QVERIFY(dialog);
            child<QLineEdit>(*dialog, "TxtVal")->setText(narration);
            child<QPushButton>(*dialog, "CmdOK")->click();
        }
        fieldBox(*form, "Particulars")->setText("Hex bolt");
        // A brand not yet in the brand file, so that it can be seen appended on save.
        fieldBox(*form, "Brand")->setText("Sony");
        fillValid(*form);
        child<QPushButton>(*form, "CmdOK")->click();

        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        QCOMPARE(f.rs()->recordCount(), 2);
        QCOMPARE(f.rs()->currentRow(), 1); // the new entry is the current one
        QCOMPARE(f.rs()->value("Particulars").toString(), QString("Hex bolt"));
        QCOMPARE(f.rs()->value("Colour").toString(), QString("x"));
        QCOMPARE(f.rs()->value("Date").toString(), today());
        // fillValid's 4 x 2.50 gives the automatic total 10.
        QCOMPARE(f.rs()->value("Total").toString(), QString("10"));
        QCOMPARE(f.rs()->value("Picture").toString(), storedPicture);
        QCOMPARE(f.rs()->value("Quantity Measurement").toString(), measurement);
        QCOMPARE(f.rs()->value("Qty Details").toString(), qtyDetails);
        QCOMPARE(f.rs()->value("Price List").toString(), QString("N/A"));
        // The chosen picture is copied into the category's pictures folder under an upper-case
        // name, while the entry keeps photo.jpg.
        QCOMPARE(QFileInfo::exists(f.ctx().current.picturesPath + "PHOTO.JPG"), picture);
        // The new brand is added after the existing one, also ending in CR LF.
        QCOMPARE(f.app.readFile("All Categories/Brnd.brd"), QByteArray("Acme\r\nSony\r\n"));
        // The view is refreshed once per save.
        QCOMPARE(f.refreshCalls, 1);

        // The form stays open, cleared for the next entry.
        QVERIFY(form && form->isVisible());
        QCOMPARE(fieldBox(*form, "Particulars")->text(), QString());
        QCOMPARE(fieldBox(*form, "Total")->text(), QString());
        QCOMPARE(fieldBox(*form, "Date")->text(), today());
        QCOMPARE(child<QLineEdit>(*form, "TxtMaxQty")->text(), QString());
        QCOMPARE(form->narration(), QString());
        QVERIFY(child<QRadioButton>(*form, "OptNumber(0)")->isChecked());
        // After the reset, the form reports Numbers when the last click was on option 1, and
        // Number otherwise.
        QCOMPARE(form->measurement(),
                 QString(optionClicks.value(optionClicks.size() - 1, 0) == 1 ? "Numbers" : "Number"));
        // The form's brand list now includes the new brand.
        QCOMPARE(form->brands(), QStringList({"Acme", "Sony"}));
        delete form;
    }

    void refusedValuesWriteNothing_data()
    {
        // Each row puts one value in one box and presses OK or Update. message is the start of the
        // expected warning, or empty for a value that saves, and left is the text expected in the
        // box afterwards.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("journalDamaged");

        // An empty field or an empty total is refused, and the box stays empty.
        QTest::newRow("empty field") << "Bin"
                                     << "" << Mode::Add << "Please provide a valid entry."
                                     << "" << false;
        QTest::newRow("empty total") << "Total"
                                     << "" << Mode::Add << "Please provide a valid entry."
                                     << "" << false;
        // A bracket is refused, and the message names the character.
        QTest::newRow("bracket") << "Brand"
                                 << "a(b<" << Mode::Add << "< not allowed."
                                 << "" << false;
        QTest::newRow("bracket on update") << "Particulars"
                                           << "(x" << Mode::Edit << "( not allowed."
                                           << "" << false;
        // Blanks count as a value and save without any message.
        QTest::newRow("blanks are an entry") << "Bin"
                                             << "   " << Mode::Add << ""
                                             << "   " << false;
        // A point in the maximum is refused when adding but accepted when updating.
        QTest::newRow("point in the maximum") << "TxtMaxQty"
                                              << "2.5" << Mode::Add << ". not allowed."
                                              << "" << false;
        QTest::newRow("point accepted on update") << "TxtMaxQty"
                                                  << "2.5" << Mode::Edit << ""
                                                  << "2.5" << false;
        // 300 characters exceed what the Particulars field takes; the database error is reported
        // and the text is kept.
        QTest::newRow("too long for the field")
            << "Particulars" << QString(300, 'x') << Mode::Add
            << "Entry could not be completed because the following error has occurred.\r\n\r\nError Number : 3163"
            << QString(300, 'x') << false;
        // An edit whose Picture box is empty is refused like any other empty field.
        QTest::newRow("stored empty picture on update") << "Picture"
                                                        << "" << Mode::Edit << "Please provide a valid entry."
                                                        << "" << false;
        const QString failed = "Entry could not be completed because the following error has occurred.";
        // With the stock journal damaged, writing fails after all checks pass, in both modes.
        QTest::newRow("journal cannot take the new entry") << "Quantity" << "9" << Mode::Add << failed << "9" << true;
        QTest::newRow("journal cannot take the edit") << "Quantity" << "9" << Mode::Edit << failed << "9" << true;
    }

    void refusedValuesWriteNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(Mode, mode);
        QFETCH(QString, message);
        QFETCH(QString, left);
        QFETCH(bool, journalDamaged);
        EntryFixture f({}, {{{"Particulars", "Kept"}}});
        if (journalDamaged)
            QVERIFY(!test::damageJournal(f.app.paths().dataFolder()).isEmpty());
        // Snapshot of three columns across every stored row, used to show that nothing was
        // written.
        const QStringList before = f.column("Particulars") + f.column("Qty Details") + f.column("Quantity");

        QPointer<NewEntry> form = f.form(mode);
        QVERIFY(EntryFixture::show(form));
        child<QCheckBox>(*form, "ChkAutoTotal")->setChecked(false);
        fillValid(*form);
        QLineEdit *target = form->findChild<QLineEdit *>(box);
        if (!target)
            target = fieldBox(*form, box);
        target->setText(value);
        child<QPushButton>(*form, mode == Mode::Add ? "CmdOK" : "CmdUpdate")->click();

        // Rows without a message only check that saving raised none.
        if (message.isEmpty()) {
            QVERIFY(f.services().messages.isEmpty());
            return;
        }
        QCOMPARE(f.services().messages.size(), 1);
        const Message shown = f.services().lastMessage();
        QVERIFY2(shown.text.startsWith(message), qPrintable(shown.text));
        QVERIFY(form && form->isVisible());
        // Values refused by a check clear the box; database failures keep what was typed.
        QCOMPARE(target->text(), left);
        QCOMPARE(f.column("Particulars") + f.column("Qty Details") + f.column("Quantity"), before);
        // Only journal failures add the journal's description to the error text.
        QCOMPARE(shown.text.contains("Error Description : The stock journal "), journalDamaged);
        // A failed save creates no brand file and triggers no refresh.
        QVERIFY(!QFileInfo::exists(f.app.path("All Categories/Brnd.brd")));
        QCOMPARE(f.refreshCalls, 0);
        // Error reports have no title and no icon; check warnings use the exclamation icon.
        if (message.startsWith("Entry")) {
            QCOMPARE(shown.title, QString());
            QCOMPARE(shown.icon, MsgIcon::None);
        } else {
            QCOMPARE(shown.icon, MsgIcon::Exclamation);
        }
        delete form;
    }

    void pictureChooser_data()
    {
        // stored names a file already in the pictures folder, chosen is what the file dialog
        // returns (empty for cancel), and shown is the Picture box text afterwards.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");

        QTest::newRow("new picture") << ""
                                     << "photo.jpg"
                                     << "photo.jpg"
                                     << "";
        // Names are compared without regard to case, so photo.jpg clashes with PHOTO.JPG and is
        // not taken.
        QTest::newRow("same name, other case") << "PHOTO.JPG"
                                               << "photo.jpg"
                                               << ""
                                               << "A Picture with this name already exists.Please rename this picture.";
        QTest::newRow("cancelled") << ""
                                   << ""
                                   << ""
                                   << "";
    }

    void pictureChooser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        EntryFixture f;
        std::unique_ptr<NewEntry> form(f.form());
        QVERIFY(QFileInfo(form->picturesFolder()).isDir()); // made when the form opened
        if (!stored.isEmpty())
            f.app.writeFile("All Categories/Tools/Pictures/" + stored, "jpg");
        QTemporaryDir outside;
        // The test services hand out this path as the next file dialog result; an empty path
        // leaves the Picture box empty.
        f.services().openFiles.enqueue(chosen.isEmpty() ? QString() : outside.filePath(chosen));

        child<QPushButton>(*form, "CmdOpen")->click();
        QCOMPARE(fieldBox(*form, "Picture")->text(), shown);
        // The box changes only through the chooser.
        QVERIFY(fieldBox(*form, "Picture")->isReadOnly());
        if (message.isEmpty()) {
            QVERIFY(f.services().messages.isEmpty());
        } else {
            QCOMPARE(f.services().lastMessage().text, message);
            QCOMPARE(f.services().lastMessage().title, QString("Picture Exists"));
        }
    }

    void calculator_data()
    {
        // installed lists programs placed in a folder that becomes the whole PATH; started is the
        // one expected to run.
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("started");

        QTest::newRow("none") << QStringList() << "";
        // With both present, the second listed name is the one started, so the form's own order of
        // candidates decides.
        QTest::newRow("the first found") << QStringList{"xcalc", "kcalc"} << "kcalc";
    }

    void calculator()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, started);
        QTemporaryDir bin;
        for (const QString &name : installed) {
            QFile program(bin.filePath(name));
            QVERIFY(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            // The scripts must be executable by their owner to be found as programs.
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // PATH points only at the temporary folder while the form looks for a calculator, and is
        // restored right after.
        qputenv("PATH", bin.path().toUtf8());
        EntryFixture f;
        std::unique_ptr<NewEntry> form(f.form());
        child<QPushButton>(*form, "CmdCalculator")->click();
        qputenv("PATH", path);

        // When none is found, a message is shown and nothing starts; otherwise the full path of
        // the program found is started.
        if (started.isEmpty()) {
            QVERIFY(f.services().startedPrograms.isEmpty());
            QVERIFY(f.services().lastMessage().text.startsWith("No calculator program was found."));
        } else {
            QCOMPARE(f.services().startedPrograms, QStringList{bin.filePath(started)});
            QVERIFY(f.services().messages.isEmpty());
        }
    }

    // FrmQtyN writes back to the string it was given only on OK. Esc does nothing, Cancel leaves
    // the string alone, Return presses the default OK, and a null pointer gives an empty box whose
    // OK writes nowhere.
    void narrationDialog()
    {
        QWidget opener;
        QString narration = "Keep two";
        auto *dialog = new FrmQtyN(&opener, &narration);
        QCOMPARE(dialog->windowTitle(), QString("Quantity Narration"));
        QCOMPARE(child<QLineEdit>(*dialog, "TxtVal")->text(), QString("Keep two"));
        QVERIFY(EntryFixture::show(dialog));
        QTest::keyClick(child<QLineEdit>(*dialog, "TxtVal"), Qt::Key_Escape);
        QVERIFY(dialog->isVisible()); // Esc does not cancel
        child<QLineEdit>(*dialog, "TxtVal")->setText("a;b:(c)");
        child<QPushButton>(*dialog, "CmdCancel")->click();
        QCOMPARE(narration, QString("Keep two"));

        QPointer<FrmQtyN> second = new FrmQtyN(&opener, &narration);
        QVERIFY(EntryFixture::show(second));
        child<QLineEdit>(*second, "TxtVal")->setText("a;b:(c)");
        QTest::keyClick(child<QLineEdit>(*second, "TxtVal"), Qt::Key_Return); // OK is the default button
        QCOMPARE(narration, QString("a;b:(c)"));
        // The dialog is deleted after OK; QTRY waits until the QPointer turns null.
        QTRY_VERIFY(!second);

        QPointer<FrmQtyN> other = new FrmQtyN(&opener, nullptr); // an opener without a narration
        QCOMPARE(child<QLineEdit>(*other, "TxtVal")->text(), QString());
        child<QLineEdit>(*other, "TxtVal")->setText("x");
        child<QPushButton>(*other, "CmdOK")->click();
        QCOMPARE(narration, QString("a;b:(c)"));
    }

    // "N" keeps one narration dialog per form: a second press brings the open one forward and
    // keeps what is being typed in it.
    void narrationButtonOpensOneDialog()
    {
        // Qty Details 0:0;Start gives the edit form the narration Start.
        EntryFixture f({}, {{{"Qty Details", "0:0;Start"}}});
        QPointer<NewEntry> form = f.form(Mode::Edit);
        QVERIFY(EntryFixture::show(form));
        QCOMPARE(form->narration(), QString("Start"));

        child<QPushButton>(*form, "CmdNarration")->click();
        QPointer<FrmQtyN> dialog = form->findChild<FrmQtyN *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(child<QLineEdit>(*dialog, "TxtVal")->text(), QString("Start"));
        child<QLineEdit>(*dialog, "TxtVal")->setText("Typed");
        QVERIFY(EntryFixture::show(form)); // the form in front again
        child<QPushButton>(*form, "CmdNarration")->click();
        // There is still exactly one dialog, the same object, with the typed text kept, and it
        // becomes the active window.
        QCOMPARE(form->findChildren<FrmQtyN *>().size(), 1);
        QCOMPARE(form->findChild<FrmQtyN *>(), dialog.data());
        QCOMPARE(child<QLineEdit>(*dialog, "TxtVal")->text(), QString("Typed"));
        QTRY_COMPARE(QApplication::activeWindow(), dialog.data());

        // Once closed, the next press opens a new one from the narration as it now stands.
        child<QPushButton>(*dialog, "CmdOK")->click();
        // OK writes Typed into the form's narration and deletes the dialog.
        QTRY_VERIFY(!dialog);
        QCOMPARE(form->narration(), QString("Typed"));
        child<QPushButton>(*form, "CmdNarration")->click();
        dialog = form->findChild<FrmQtyN *>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(child<QLineEdit>(*dialog, "TxtVal")->text(), QString("Typed"));
        delete form;
    }

    // The Date box holds an invalid date when the form is closed. Cancel must close it without any
    // date warning, emit unloaded once, and report one close to the fixture.
    void closeSkipsTheDateCheck()
    {
        EntryFixture f;
        QPointer<NewEntry> form = f.form();
        QSignalSpy unloaded(form.data(), &NewEntry::unloaded);
        QVERIFY(EntryFixture::show(form));
        fieldBox(*form, "Date")->setFocus();
        fieldBox(*form, "Date")->setText("99/99/2005");
        // Escape alone does not close the form.
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(form->isVisible());

        QTest::mouseClick(child<QPushButton>(*form, "CmdCancel"), Qt::LeftButton);
        // The form deletes itself on close.
        QTRY_VERIFY(!form);
        QTest::qWait(20);
        QVERIFY(f.services().messages.isEmpty());
        QCOMPARE(unloaded.size(), 1);
        QCOMPARE(f.closedCalls, 1);
    }

    // The Codes row: a code typed or scanned and Enter joins the list (never saves the entry); a
    // refused code is said and left out; OK gives the entry the list.
    void codesJoinANewEntry()
    {
        // The injected holder lookup names HELD-1 as held by another entry, and no other code.
        EntryFixture f({}, {{}});
        QPointer<NewEntry> form = f.form();
        form->setCodeHolderOf([] {
            return [](const QString &code) {
                return code == "HELD-1" ? QString("The code HELD-1 is held by \"Nut\" in Tools \\ Hand \\ Nuts.")
                                        : QString();
            };
        });
        QVERIFY(EntryFixture::show(form));
        auto *box = child<QLineEdit>(*form, "TxtCode");
        // Each code is typed and entered with Return in turn. Accepted codes clear the box;
        // refused ones raise exactly one message and stay until cleared.
        const struct
        {
            QString typed;
            QString message; // empty: accepted
        } cases[] = {
            {"4006381333931", {}},
            {"BOX-6*6", {}},
            {"4006381333932", "check digit"},
            {"HELD-1", "The code HELD-1 is held by \"Nut\" in Tools \\ Hand \\ Nuts."},
            {"4006381333931", "This entry holds the code 4006381333931 already."},
            {"BOX-7*0", "The pack of the code BOX-7 must be a whole number"},
        };
        for (const auto &c : cases) {
            f.services().messages.clear();
            box->setFocus();
            QTest::keyClicks(box, c.typed);
            QTest::keyClick(box, Qt::Key_Return);
            QCOMPARE(f.rs()->recordCount(), 1); // Enter in the code box saves nothing
            if (c.message.isEmpty()) {
                QVERIFY2(f.services().messages.isEmpty(), qPrintable(c.typed));
                QCOMPARE(box->text(), QString());
            } else {
                QCOMPARE(f.services().messages.size(), 1);
                QVERIFY2(f.services().messages[0].text.contains(c.message), qPrintable(f.services().messages[0].text));
                box->clear();
            }
        }
        // Only the two accepted codes remain, in entry order. A code without *n has pack 1, and
        // BOX-6*6 becomes BOX-6 with pack 6.
        QCOMPARE(form->codes(), (QList<EntryCode>{{"4006381333931", 1}, {"BOX-6", 6}}));

        f.services().messages.clear();
        fillValid(*form);
        child<QPushButton>(*form, "CmdOK")->click();
        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        QCOMPARE(f.rs()->recordCount(), 2);
        // OK stores the codes against the new row's rowid in the entry's table.
        QCOMPARE(entryCodes::of(f.Adodc1.database(), f.rs()->tableName(), f.rs()->rowid()),
                 (QList<EntryCode>{{"4006381333931", 1}, {"BOX-6", 6}}));
        QCOMPARE(child<QTableWidget>(*form, "LstCodes")->rowCount(), 0); // cleared for the next entry
        delete form;
    }

    // Edit: the list shows the entry's codes; Remove, a pack changed in place and a code added are
    // written by Update. A code the entry held when the form opened may be put back.
    void codesFollowAnEdit()
    {
        // The stored entry starts with OLD-1 at pack 1 and OLD-2 at pack 6, and the holder lookup
        // calls every OLD code held.
        EntryFixture f({}, {{}});
        const QString table = f.rs()->tableName();
        const qint64 rowid = f.rs()->rowid();
        entryCodes::add(f.Adodc1.database(), table, rowid, "OLD-1", 1);
        entryCodes::add(f.Adodc1.database(), table, rowid, "OLD-2", 6);
        QPointer<NewEntry> form = f.form(Mode::Edit);
        form->setCodeHolderOf([] {
            return [](const QString &code) { return code.startsWith("OLD") ? QString("held") : QString(); };
        });
        QVERIFY(EntryFixture::show(form));
        auto *list = child<QTableWidget>(*form, "LstCodes");
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->item(1, 1)->text(), QString("6"));

        // Removing row 0 drops OLD-1. OLD-2 moves up to row 0, and its pack is then changed to 12
        // in place.
        list->setCurrentCell(0, 0);
        child<QPushButton>(*form, "CmdRemoveCode")->click();
        list->item(0, 1)->setData(Qt::EditRole, 12);
        auto *box = child<QLineEdit>(*form, "TxtCode");
        // OLD-1 comes back with pack 2 even though the lookup calls it held, because the entry
        // held it when the form opened.
        for (const QString typed : {"NEW-1", "OLD-1*2"}) {
            box->setText(typed);
            child<QPushButton>(*form, "CmdAddCode")->click();
        }
        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        child<QPushButton>(*form, "CmdUpdate")->click();
        QVERIFY2(f.services().messages.isEmpty(), qPrintable(f.services().messages.value(0).text));
        // Update writes the list in its order: the edited OLD-2 first, then the codes added.
        QCOMPARE(entryCodes::of(f.Adodc1.database(), table, rowid),
                 (QList<EntryCode>{{"OLD-2", 12}, {"NEW-1", 1}, {"OLD-1", 2}}));
    }
};

// QTEST_MAIN runs the slots in declaration order.
QTEST_MAIN(TestNewEntry)
#include "tst_newentry.moc"
