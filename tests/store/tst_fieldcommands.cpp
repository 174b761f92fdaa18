/*
 * Tests the field commands (add, rename and delete a column), both through the main window's
 * toolbar and menu on a Shop fixture and directly on the FrmAddCol and FrmDelCol dialogs. onModal
 * is armed before the click that opens a dialog, because a modal dialog blocks that click until it
 * closes. The cases check the resulting columns and carried values, the refusal messages, that a
 * failing change leaves the table intact, the dialogs' window flags and tick count, and the twip
 * layout that FrmDelCol builds by copying its hidden template box. CountingView takes the place of
 * the record view where a dialog is tested without the main window.
 */
#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "Widgets.h"
#include "common/Twips.h"
#include "common/Validation.h"
#include "store/DataControl.h"
#include "store/FieldChanges.h"
#include "store/FrmAddCol.h"
#include "store/FrmDelCol.h"
#include "store/RecordSetModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using kvl::test::child;
using kvl::test::controlArray;
using namespace kvl;
using test::Shop;

namespace {

// Acts on the modal dialog that the next step opens, once it is up; a dialog still open after
// that is cancelled, so a refusal fails the test instead of hanging it.
void onModal(const std::function<void(QDialog *)> &act)
{
    test::whenModal<QDialog>([act](QDialog *dialog) {
        act(dialog);
        // If the action left the dialog open, for example after a refusal, it is rejected so that
        // the command returns and the test's checks can fail instead of waiting forever.
        if (QApplication::activeModalWidget() == dialog)
            dialog->reject();
    });
}

template<typename Button> void pick(QList<Button *> boxes, const QStringList &captions)
{
    // Clicks every button whose caption is in the list: a check box toggles, and a radio button
    // becomes the selected one. Captions must match exactly, letter case included.
    for (Button *b : boxes) {
        if (captions.contains(b->text()))
            b->click();
    }
}

// A record view that only counts, for dialogs tested without the main window.
struct CountingView : FieldView
{
    // Each counter goes up once per call, so a test can check, for example, that a refused dialog
    // never closed the view.
    int shownAll = 0, closed = 0, reopened = 0;
    void showAllFields() override { ++shownAll; }
    void closeView() override { ++closed; }
    void reopenView() override { ++reopened; }
};

} // namespace

class TestFieldCommands : public QObject
{
    Q_OBJECT

private slots:
    // Each command through its menu item: the table changes, every other column keeps its values,
    // and the view opens again with the new fields.
    void changeFields_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("choose"); // the boxes or the option to click
        QTest::addColumn<QString>("name");       // the typed name
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("carried"); // a field that holds the old values of Colour

        // The expected field lists are built from the fixture's Pliers fields. Add must give
        // "Weight" for the typed "weight", rename must keep the typed "shade" as it is, and delete
        // must remove both Colour and SKU.
        const QStringList base = Shop::pliersFields();
        QStringList added = base;
        added << "Weight";
        QStringList renamed = base;
        renamed.replace(base.indexOf("Colour"), "shade");
        QStringList deleted = base;
        deleted.removeAll("Colour");
        deleted.removeAll("SKU");

        // The carried column says where the old Colour values should now be: still under Colour
        // after an add, under shade after the rename, and nowhere after the delete.
        QTest::newRow("add") << "add" << QStringList() << "weight" << added << "Colour";
        QTest::newRow("rename keeps the typed case")
            << "rename" << QStringList{"Colour"} << "shade" << renamed << "shade";
        QTest::newRow("delete two") << "delete" << QStringList{"Colour", "SKU"} << "" << deleted << "";
    }
    void changeFields()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, choose);
        QFETCH(QString, name);
        QFETCH(QStringList, fields);
        QFETCH(QString, carried);
        Shop shop;
        MainFrm &mw = *shop.mw;
        shop.open("TOOLSHANDPLIERS");
        const QStringList particulars = shop.column("Pliers", "Particulars");
        const QStringList colours = shop.column("Pliers", "Colour");

        // One handler serves all three commands. Add is recognised by its dialog class, while
        // rename and delete share FrmDelCol, which gets both the boxes to pick and the new name.
        onModal([&](QDialog *dialog) {
            if (auto *add = qobject_cast<FrmAddCol *>(dialog)) {
                child<QLineEdit>(*add, "TxtName")->setText(name);
                child<QPushButton>(*add, "CmdOK")->click();
                return;
            }
            auto *del = qobject_cast<FrmDelCol *>(dialog);
            pick(controlArray<QCheckBox>(*del, "ChkFlds_%1"), choose);
            pick(controlArray<QRadioButton>(*del, "OptFlds_%1"), choose);
            child<QLineEdit>(*del, "TxtNewName")->setText(name);
            child<QPushButton>(*del, "CmdOK")->click();
        });
        // The add and delete commands are started from toolbar buttons and rename from its menu
        // action.
        if (command == "add")
            child<QToolButton>(mw, "tlbAddFld")->click();
        else if (command == "rename")
            child<QAction>(mw, "mnuRenameField")->trigger();
        else
            child<QToolButton>(mw, "tlbDelFld")->click();

        // No dialog may stay open, and no message or error may have been reported on the way.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(shop.app.services().errors.isEmpty());
        QCOMPARE(shop.columns("Pliers"), fields);
        // The application's idea of the current fields, the grid's column count and the table
        // itself must all agree on the new fields.
        QCOMPARE(shop.app.context().current.fieldNames, fields);
        QCOMPARE(mw.recordView().DG1Model->columnCount(), fields.size());
        // The Pliers table of the shop fixture is expected to keep its 3 rows through every
        // command.
        QCOMPARE(mw.recordView().DG1Model->rowCount(), 3);
        QVERIFY(child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        QVERIFY(mw.recordView().isOpen());
        // After the view reopens, the category tree still has the Pliers node selected.
        QCOMPARE(child<CategoryTree>(mw, "TV1")->currentItem(), shop.node("TOOLSHANDPLIERS"));
        QCOMPARE(shop.column("Pliers", "Particulars"), particulars);
        if (!carried.isEmpty())
            QCOMPARE(shop.column("Pliers", carried), colours);
    }

    // Refusals: the message, the dialog stays open and nothing is touched.
    void refusals_data()
    {
        QTest::addColumn<QString>("task"); // ADD, RENAME or DELETE
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        const QString exists = "This Field already exists.";
        // "quantity" becomes "Quantity" after capitalising and then clashes. "sku" clashes with
        // "SKU" even though capitalising gives "Sku", so the check ignores letter case.
        QTest::newRow("add: a field after capitalising") << "ADD"
                                                         << ""
                                                         << "quantity" << exists << "Field Exists";
        QTest::newRow("add: an all-capital field") << "ADD"
                                                   << ""
                                                   << "sku" << exists << "Field Exists";
        QTest::newRow("add: blank") << "ADD"
                                    << ""
                                    << "" << CheckText::EmptyEntry.toString() << CheckText::EmptyEntryTitle.toString();
        // The message begins with the refused character itself, here "_" followed by the shared
        // NotAllowed text.
        QTest::newRow("add: refused character")
            << "ADD"
            << ""
            << "a_b"
            << "_" + CheckText::NotAllowed.toString() << CheckText::RefusedCharTitle.toString();
        QTest::newRow("rename: refused character")
            << "RENAME"
            << "Colour"
            << "a.b"
            << "." + CheckText::NotAllowed.toString() << CheckText::RefusedCharTitle.toString();
        // With no radio button picked, rename refuses before it checks the name.
        QTest::newRow("rename: nothing chosen") << "RENAME"
                                                << ""
                                                << "shade"
                                                << "Please select atleast one field to rename."
                                                << "Select Field";
        QTest::newRow("rename: a field already there") << "RENAME"
                                                       << "Colour"
                                                       << "brand" << exists << "Field Exists";
        QTest::newRow("delete: nothing ticked") << "DELETE"
                                                << ""
                                                << ""
                                                << "Atleast one field name should be checked."
                                                << "No Field name Selected";
    }
    void refusals()
    {
        QFETCH(QString, task);
        QFETCH(QString, choose);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // The dialogs are built without the main window. The current field list is set by hand,
        // and CountingView records any view calls.
        test::TestApp app;
        app.context().current.fieldNames = Shop::pliersFields();
        CountingView counting;
        std::unique_ptr<QDialog> dialog;
        if (task == "ADD") {
            auto *add = new FrmAddCol(app.context(), counting);
            dialog.reset(add);
            child<QLineEdit>(*add, "TxtName")->setText(name);
            child<QPushButton>(*add, "CmdOK")->click();
        } else {
            auto *del = new FrmDelCol(app.context(), task, counting);
            dialog.reset(del);
            pick(controlArray<QRadioButton>(*del, "OptFlds_%1"), {choose});
            child<QLineEdit>(*del, "TxtNewName")->setText(name);
            child<QPushButton>(*del, "CmdOK")->click();
        }
        // Exactly one exclamation message per refusal, and no view was closed.
        QCOMPARE(app.services().messages.size(), 1);
        QCOMPARE(app.services().lastMessage().text, text);
        QCOMPARE(app.services().lastMessage().title, title);
        QCOMPARE(app.services().lastMessage().icon, MsgIcon::Exclamation);
        QCOMPARE(counting.closed, 0);
        // The dialog was never accepted, so its result is still Rejected.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // The field dialogs are fixed tool windows without minimise and maximise buttons.
    void fieldDialogsAreFixedToolWindows()
    {
        test::TestApp app;
        app.context().current.fieldNames = Shop::pliersFields();
        CountingView view;
        FrmAddCol add(app.context(), view);
        FrmDelCol del(app.context(), "DELETE", view);
        FrmDelCol rename(app.context(), "RENAME", view);
        // Each dialog must be a modal Tool window with neither minimise nor maximise hints. Once
        // shown, its minimum and maximum sizes must match, so it cannot be resized.
        for (QDialog *d : std::initializer_list<QDialog *>{&add, &del, &rename}) {
            QCOMPARE(d->windowType(), Qt::Tool);
            QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            QVERIFY(d->isModal());
            d->show();
            QCOMPARE(d->minimumSize(), d->maximumSize());
            d->hide();
        }
    }

    // The box counts its ticks up and down; only what is ticked at OK goes.
    void tickedBoxesCount()
    {
        test::TestApp app;
        app.context().current.fieldNames = Shop::pliersFields();
        CountingView view;
        FrmDelCol dialog(app.context(), "DELETE", view);
        // Index 0 is the hidden template box, so 1 and 2 are the first two fields. Ticking 1 and 2
        // and then unticking 1 must leave a count of 1.
        controlArray<QCheckBox>(dialog, "ChkFlds_%1")[1]->click();
        controlArray<QCheckBox>(dialog, "ChkFlds_%1")[2]->click();
        controlArray<QCheckBox>(dialog, "ChkFlds_%1")[1]->click();
        QCOMPARE(dialog.checkedCount(), 1);
    }

    // A change that fails part-way leaves the table, its columns and its values as they were.
    void failedChangeLeavesTheTable_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("delete a field and a missing one") << "delete";
        QTest::newRow("rename onto a field") << "rename";
        QTest::newRow("add a field already there") << "add";
    }
    void failedChangeLeavesTheTable()
    {
        QFETCH(QString, change);
        Shop shop;
        const QStringList columns = shop.columns("Pliers");
        const QStringList colours = shop.column("Pliers", "Colour");
        const QString file = shop.handFile();
        // These calls bypass the dialogs and must throw KvlError. "price" clashes with "Price" and
        // "colour" with "Colour" because names are compared without regard to letter case.
        try {
            if (change == "delete")
                deleteFields(file, "Pliers", {"Colour", "Nowhere"});
            else if (change == "rename")
                renameField(file, "Pliers", "Colour", "price");
            else
                addField(file, "Pliers", "colour");
            QFAIL("the change went through");
        } catch (const KvlError &) {
        }
        // Both the column list and the Colour values must be as before the failed change.
        QCOMPARE(shop.columns("Pliers"), columns);
        QCOMPARE(shop.column("Pliers", "Colour"), colours);
    }

    // Through the dialog: the failure goes to the error report, the dialog stays open and the
    // view closed with the grid hidden; OK with a good name then goes through.
    void failureInTheDialog()
    {
        Shop shop;
        MainFrm &mw = *shop.mw;
        shop.open("TOOLSHANDPLIERS");
        const QStringList columns = shop.columns("Pliers");
        // What the dialog looks like after the failed OK is captured inside the handler, because
        // the dialog has closed by the time trigger returns.
        bool stayedOpen = false, viewClosed = false;
        QStringList columnsAfterFailure;
        onModal([&](QDialog *dialog) {
            auto *del = qobject_cast<FrmDelCol *>(dialog);
            pick(controlArray<QRadioButton>(*del, "OptFlds_%1"), {"Colour"});
            child<QLineEdit>(*del, "TxtNewName")->setText("PRICE"); // the engine takes it for the field "Price"
            child<QPushButton>(*del, "CmdOK")->click();
            stayedOpen = QApplication::activeModalWidget() == dialog;
            // At the moment of the failure the grid is hidden and the record view closed.
            viewClosed = !child<QTableView>(mw, "DG1")->isVisibleTo(&mw) && !mw.recordView().isOpen();
            columnsAfterFailure = shop.columns("Pliers");
            // A second OK with a name that does not clash must succeed from the same dialog.
            child<QLineEdit>(*del, "TxtNewName")->setText("Shade");
            child<QPushButton>(*del, "CmdOK")->click();
        });
        child<QAction>(mw, "mnuRenameField")->trigger();
        QVERIFY(stayedOpen);
        QVERIFY(viewClosed);
        QCOMPARE(columnsAfterFailure, columns);
        // The failure goes to the error report once, not to the message box list.
        QCOMPARE(shop.app.services().errors.size(), 1);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(shop.columns("Pliers").contains("Shade"));
        QVERIFY(child<QTableView>(mw, "DG1")->isVisibleTo(&mw));
        QCOMPARE(shop.app.context().current.fieldNames, shop.columns("Pliers"));
    }

    // Laid out from the template: boxes 70 twips apart, OK 200 twips below the last one.
    void layout_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QStringList>("userFields");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("tops"); // the boxes' tops in twips
        QTest::addColumn<int>("okTop");       // -1: OK hidden
        QTest::addColumn<int>("nameTop");     // -1: no new-name box
        QTest::addColumn<int>("formHeight");
        const QStringList four = {"Colour", "SKU", "Grip", "Length"};
        // The boxes are 255 twips high with 70 twips between them, so each top is 325 lower than
        // the last: 325, 650, 975, 1300. OK sits 200 below the last box, at 1300 + 255 + 200 =
        // 1755, or 325 + 255 + 200 = 780 for one field.
        const QList<int> fourTops = {325, 650, 975, 1300};
        QTest::newRow("delete, four fields")
            << "DELETE" << four << "Delete Field" << fourTops << 1755 << -1 << 1755 + 375 + 400;
        QTest::newRow("rename, four fields")
            << "RENAME" << four << "Rename Field" << fourTops << 1755 << 2355 << 2355 + 315 + 500;
        QTest::newRow("delete, one field")
            << "DELETE" << QStringList{"Colour"} << "Delete Field" << QList<int>{325} << 780 << -1 << 780 + 375 + 400;
        // With only default fields there is nothing to choose. The caption changes, OK is hidden,
        // and a warning shows instead.
        QTest::newRow("delete, defaults only")
            << "DELETE" << QStringList() << "No Fields Available" << QList<int>() << -1 << -1 << 0;
        QTest::newRow("rename, defaults only")
            << "RENAME" << QStringList() << "No Fields Available" << QList<int>() << -1 << -1 << 0;
    }
    void layout()
    {
        QFETCH(QString, task);
        QFETCH(QStringList, userFields);
        QFETCH(QString, caption);
        QFETCH(QList<int>, tops);
        QFETCH(int, okTop);
        QFETCH(int, nameTop);
        QFETCH(int, formHeight);
        test::TestApp app;
        // categoryColumns wraps the user fields in the defaults, and the dialog must list only the
        // user fields back.
        app.context().current.fieldNames = categoryColumns(userFields);
        CountingView view;
        FrmDelCol dialog(app.context(), task, view);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), caption);
        QCOMPARE(dialog.userFieldList(), userFields);
        const bool deleting = task == "DELETE";
        const QList<QAbstractButton *> boxes =
            controlArray<QAbstractButton>(dialog, deleting ? "ChkFlds_%1" : "OptFlds_%1");
        // One box per user field plus the hidden template box at index 0, which keeps the template
        // geometry at top 0.
        QCOMPARE(boxes.size(), tops.size() + 1);
        QVERIFY(!boxes[0]->isVisible());
        QCOMPARE(twipsGeometry(boxes[0]), QRect(480, 0, 3615, 255));
        // The dialog holds both kinds of box array, but only the kind for its task gains copies.
        // The other kind keeps just its template.
        QCOMPARE(deleting ? controlArray<QRadioButton>(dialog, "OptFlds_%1").size()
                          : controlArray<QCheckBox>(dialog, "ChkFlds_%1").size(),
                 1); // the other kind: template only
        for (int i = 1; i < boxes.size(); ++i) {
            QCOMPARE(boxes[i]->text(), userFields[i - 1]);
            QVERIFY(boxes[i]->isVisible());
            QCOMPARE(twipsGeometry(boxes[i]), QRect(480, tops[i - 1], 3615, 255));
        }
        QCOMPARE(child<QLabel>(dialog, "LblWarning")->isVisible(), userFields.isEmpty());
        QCOMPARE(child<QPushButton>(dialog, "CmdOK")->isVisible(), okTop >= 0);
        QVERIFY(child<QPushButton>(dialog, "CmdCancel")->isVisible());
        if (okTop >= 0) {
            QCOMPARE(twipsGeometry(child<QPushButton>(dialog, "CmdOK")).top(), okTop);
            QCOMPARE(twipsGeometry(child<QPushButton>(dialog, "CmdCancel")).top(), okTop);
            QCOMPARE(dialog.formHeightTwips(), formHeight);
        }
        QCOMPARE(child<QLabel>(dialog, "Label1")->isVisible(), nameTop >= 0);
        QCOMPARE(child<QLineEdit>(dialog, "TxtNewName")->isVisible(), nameTop >= 0);
        if (nameTop >= 0) {
            QCOMPARE(twipsGeometry(child<QLabel>(dialog, "Label1")).top(), nameTop);
            QCOMPARE(twipsGeometry(child<QLineEdit>(dialog, "TxtNewName")).top(), nameTop);
        }
        // Nothing overlaps and everything lies inside the form.
        QList<QWidget *> shown;
        for (QWidget *w : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        // Each shown direct child must lie inside the form and must not intersect any other shown
        // child. A failure names the widgets involved.
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(dialog.rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                         qPrintable(shown[i]->objectName() + " / " + shown[j]->objectName()));
        }
    }
};

// A full application main is needed because the tests create and show widgets.
QTEST_MAIN(TestFieldCommands)
#include "tst_fieldcommands.moc"
