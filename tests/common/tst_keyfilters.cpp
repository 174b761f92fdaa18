/*
 * Drives real line edits with simulated keys and focus changes to test the rules that
 * installFieldRules attaches by field name, and the isInvalidEntry check from BoxChecks. Form
 * gives each test a shown window with a date, a price and a brand box. The date box starts holding
 * a valid date, and every message goes to a test::FakeServices whose recorded messages the tests
 * inspect. The date check runs queued after its box is left, so the tests call queuedChecksRun or
 * QTRY before asserting what was or was not shown.
 */
#include "FakeServices.h"
#include "common/BoxChecks.h"
#include "common/KeyFilters.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

using namespace kvl;

// A window with three boxes laid out like part of the entry form.
struct Form
{
    test::FakeServices services;
    QWidget window;
    QLineEdit *date = new QLineEdit(&window);
    QLineEdit *price = new QLineEdit(&window);
    QLineEdit *brand = new QLineEdit(&window);

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QLineEdit *box : {date, price, brand})
            layout->addWidget(box);
        // The field name chooses the key rules and leave checks, and services receives any message
        // they show.
        installFieldRules(date, u"Date", services);
        installFieldRules(price, u"Price", services);
        installFieldRules(brand, u"Brand", services);
        // The preset date is valid, so tests that leave this box expect no message from it.
        date->setText(QStringLiteral("15/06/2005"));
    }

    bool show()
    {
        window.show();
        // Key clicks and focus changes only reach the boxes once the window is active, so each
        // test first checks this result.
        return QTest::qWaitForWindowActive(&window);
    }
};

// Runs the event loop until what is already queued has had its turn: the check a date box
// queues when it is left has run, and any message it shows has been given.
bool queuedChecksRun()
{
    // The timer is tied to this local object, so it is dropped if the function returns before it
    // fires.
    QObject turn;
    bool reached = false;
    QTimer::singleShot(0, &turn, [&reached] { reached = true; });
    // The function gives up after 5000 ms and returns false, which fails the caller's QVERIFY.
    return QTest::qWaitFor([&reached] { return reached; }, 5000);
}

class TestKeyFilters : public QObject
{
    Q_OBJECT

private slots:
    void filteredBoxesDiscardRefusedKeys()
    {
        Form form;
        QVERIFY(form.show());
        QApplication::clipboard()->setText(QStringLiteral("99"));

        // The price box keeps digits and a dot: "1a2-.5" becomes "12.5". Neither Ctrl+V nor
        // Shift+Insert pastes the clipboard's "99" into it.
        QTest::keyClicks(form.price, "1a2-.5");
        QTest::keyClick(form.price, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(form.price, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(form.price->text(), "12.5");
        QTest::keyClick(form.price, Qt::Key_Backspace);
        QCOMPARE(form.price->text(), "12.");

        form.date->clear();
        // The date box keeps digits and slashes, dropping the dot and the space. It stops
        // accepting at ten characters, so the trailing "0" and "7" are refused.
        QTest::keyClicks(form.date, "01.02/2005/0 7");
        QCOMPARE(form.date->text(), "0102/2005/"); // at most ten characters

        QTest::keyClicks(form.brand, "a(b");
        QTest::keyClick(form.brand, Qt::Key_V, Qt::ControlModifier);
        // The brand box accepts "(" and, unlike the price box, accepts a paste.
        QCOMPARE(form.brand->text(), "a(b99");
    }

    void leavingThePriceCompletesIt()
    {
        Form form;
        QVERIFY(form.show());
        form.price->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.price, "12");
        form.brand->setFocus(Qt::TabFocusReason);
        // The price is completed to two decimals at once on the focus change, before any queued
        // check runs.
        QCOMPARE(form.price->text(), "12.00");
        QVERIFY(queuedChecksRun());
        QVERIFY(form.services.messages.isEmpty()); // the date box was left holding a good date
    }

    void leavingABadDateShowsWhyAndReturns()
    {
        Form form;
        QVERIFY(form.show());
        form.date->setFocus(Qt::TabFocusReason);
        form.date->setText(QStringLiteral("31/04/2005"));
        form.brand->setFocus(Qt::MouseFocusReason);

        // The message comes from the queued check, so the count is polled rather than read at
        // once.
        QTRY_COMPARE(form.services.messages.size(), 1);
        QCOMPARE(form.services.lastMessage().text, "You can't have more than 30 days in this month.");
        QCOMPARE(form.services.lastMessage().title, "Invalid Date Format");
        QCOMPARE(form.services.lastMessage().icon, MsgIcon::Exclamation);
        // Focus goes back to the date box, and the bad text is left as typed, not cleared.
        QTRY_VERIFY(form.date->hasFocus());
        QCOMPARE(form.date->text(), "31/04/2005");

        // A good date leaves quietly.
        form.date->setText(QStringLiteral("30/04/2005"));
        form.brand->setFocus(Qt::TabFocusReason);
        QVERIFY(queuedChecksRun());
        // The count is still one, so the good date added no message.
        QCOMPARE(form.services.messages.size(), 1);
        QVERIFY(form.brand->hasFocus());
    }

    void dateFixedBeforeTheCheckRunsPasses()
    {
        // A button's pressed() handler that runs in the same event as the focus change (the
        // entry form's Close) gets in before the check.
        Form form;
        QVERIFY(form.show());
        form.date->setFocus(Qt::TabFocusReason);
        form.date->setText(QStringLiteral("99/99/9999"));
        form.brand->setFocus(Qt::MouseFocusReason);
        // The text is corrected after focus has left but before the queued check runs, so the
        // check sees the good date.
        form.date->setText(QStringLiteral("01/01/2000"));
        QVERIFY(queuedChecksRun());
        QVERIFY(form.services.messages.isEmpty());
    }

    void switchingWindowsIsNotLeaving()
    {
        Form form;
        QVERIFY(form.show());
        form.date->setFocus(Qt::TabFocusReason);
        form.date->setText(QStringLiteral("31/04/2005"));
        form.price->setText(QStringLiteral("7"));

        // Activating another window takes focus from the form without counting as leaving the box,
        // so no check runs and the bad date stays.
        QWidget main;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(queuedChecksRun());
        QVERIFY(form.services.messages.isEmpty());
        QCOMPARE(form.date->text(), "31/04/2005");
    }

    void characterCheckOnABox()
    {
        test::FakeServices services;
        QWidget window;
        auto *box = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();

        // Only "<" is named in the message, so "(" passes this check. The box is emptied and given
        // focus, and the call returns true.
        box->setText(QStringLiteral("(a<b"));
        QVERIFY(isInvalidEntry(box, RefusedChars::Brackets, true, services));
        QCOMPARE(services.lastMessage().text, "< not allowed.");
        QCOMPARE(box->text(), "");
        QVERIFY(box->hasFocus());

        other->setFocus();
        // The now-empty box is also refused, with a general message instead of a named character.
        QVERIFY(isInvalidEntry(box, RefusedChars::Brackets, true, services));
        QCOMPARE(services.lastMessage().text, "Please provide a valid entry.");
        QVERIFY(box->hasFocus());

        services.clear();
        other->setFocus();
        // Text that is only spaces passes: no message, the text is kept and focus stays on the
        // other box.
        box->setText(QStringLiteral("   "));
        QVERIFY(!isInvalidEntry(box, RefusedChars::Brackets, true, services));
        QVERIFY(services.messages.isEmpty());
        QCOMPARE(box->text(), "   ");
        QVERIFY(other->hasFocus());
    }
};

QTEST_MAIN(TestKeyFilters)
#include "tst_keyfilters.moc"
