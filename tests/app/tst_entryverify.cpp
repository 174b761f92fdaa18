// Verify from the entry form, through the main window: Verify turns the field labels red, a click on
// a label searches the entry's own database for that field's value and shows what it found over the
// form; a label clicked without Verify does nothing.
#include "../view/Shop.h"
#include "ModalDialogs.h"
#include "Widgets.h"
#include "records/NewEntry.h"
#include "search/QryBuilder2.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kvl;
using namespace kvl::test;

namespace {

// The entry form's field labels, row 1 on.
QList<QLabel *> fieldLabels(const NewEntry &form)
{
    return controlArray<QLabel>(form, QStringLiteral("Label1(%1)"), 1);
}

QLabel *labelFor(const NewEntry &form, const QString &field)
{
    for (QLabel *label : fieldLabels(form))
        if (label->text() == field)
            return label;
    return nullptr;
}

QStringList redLabels(const NewEntry &form)
{
    QStringList red;
    for (const QLabel *label : fieldLabels(form))
        if (label->autoFillBackground())
            red << label->text();
    return red;
}

} // namespace

class TestEntryVerify : public QObject
{
    Q_OBJECT

private slots:
    void verifyFindsTheValueInTheEntrysDatabase_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // "Long nose" is in Pliers and, a duplicate, in Empty: both tables of the sub category's file.
        QTest::newRow("duplicate Particulars") << "Particulars" << "Long nose" << 2 << "2 entries found." << "Found";
        QTest::newRow("a user field") << "Colour" << "Long nose red" << 1 << "1 entries found." << "Found";
        // A value typed into the form, with a quote: found by its exact text, never pasted into SQL.
        QTest::newRow("typed value, not stored") << "Particulars" << "O'Neil's" << 0 << "No entries found."
                                                 << "No Match Found";
    }

    void verifyFindsTheValueInTheEntrysDatabase()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, rows);

        Shop shop;
        {
            Database db(shop.handFile());
            db.exec("INSERT INTO Empty (Particulars) VALUES (?)", {QString("Long nose")});
        }
        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordCommands().onEdit();
        QPointer<NewEntry> form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(form);
        QLabel *label = labelFor(*form, field);
        QVERIFY2(label, qPrintable(field));
        const int i = int(fieldLabels(*form).indexOf(label)) + 1;
        child<QLineEdit>(*form, QStringLiteral("Text1(%1)").arg(i))->setText(value);

        QVERIFY(redLabels(*form).isEmpty());
        child<QPushButton>(*form, "CmdVerify")->click();
        QCOMPARE(redLabels(*form).size(), fieldLabels(*form).size());

        int shownRows = -1;
        ModalWatch watch([&](QDialog *d) {
            auto *screen = qobject_cast<QryBuilder2 *>(d);
            if (!screen) {
                d->reject(); // another dialog: the comparisons below fail
                return;
            }
            shownRows = child<QTreeWidget>(*screen, "LV")->topLevelItemCount();
            child<QPushButton>(*screen, "CmdClose")->click();
        });
        QTest::mouseClick(label, Qt::LeftButton);

        QTEST(shop.app.services().lastMessage().text, "text");
        QTEST(shop.app.services().lastMessage().title, "title");
        if (rows > 0) {
            QCOMPARE(shownRows, rows);
            QCOMPARE(watch.owner.data(), static_cast<QWidget *>(form.data()));
        } else {
            QCOMPARE(shownRows, -1);
        }
        // The labels are plain again, and one search per Verify: a second click does nothing.
        QVERIFY(redLabels(*form).isEmpty());
        const qsizetype messages = shop.app.services().messages.size();
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(shop.app.services().messages.size(), messages);
        QVERIFY(shop.app.services().errors.isEmpty());
        QVERIFY(form); // the form stays open
    }

    void labelWithoutVerifyDoesNothing()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        shop.mw->recordCommands().onAddMenu();
        NewEntry *form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(form);
        QTest::mouseClick(labelFor(*form, "Particulars"), Qt::LeftButton);
        QVERIFY(shop.app.services().messages.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestEntryVerify)
#include "tst_entryverify.moc"
