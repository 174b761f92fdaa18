/*
 * Drives the password prompt (FrmPassword) and the change dialog (FrmChangePWD) as a user would,
 * both through PasswordCommands and on their own. Each test builds a TestApp whose FakeServices
 * records shown messages, errors and quit requests and hands out queued Yes/No answers; the tests
 * then check those records and the stored password through isCorrectPassword. Because askAtStartUp
 * and changePassword block on a modal dialog, each test first queues its user actions with
 * onDialog and only then makes the blocking call. Nesting onDialog inside an action queues the
 * change dialog that follows an accepted prompt.
 */
#include "EntryFormCounter.h"
#include "TestApp.h"
#include "Widgets.h"
#include "common/Registry.h"
#include "password/FrmChangePWD.h"
#include "password/FrmPassword.h"
#include "password/PasswordCommands.h"
#include "password/PasswordHash.h"
#include "password/StoredPassword.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kvl;
using kvl::test::child;
using kvl::test::FakeServices;
using kvl::test::TestApp;

namespace {

// Acts on the modal dialog named `name` once it is on the screen.
void onDialog(const QString &name, std::function<void(QDialog *)> act)
{
    // A zero delay runs the action only once an event loop turns, which is the modal dialog's own
    // loop started by the blocking call the test makes next; onDialog must therefore be called
    // before that call.
    QTimer::singleShot(0, [name, act] {
        QDialog *dialog = nullptr;
        // Polls until the active modal widget is a QDialog with the wanted object name; on timeout
        // the check fails and returns from the lambda without acting.
        QTRY_VERIFY((dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) &&
                    dialog->objectName() == name);
        act(dialog);
    });
}

void click(QWidget *dialog, const char *button)
{
    // The button is found by object name, so a renamed button fails the lookup rather than
    // clicking something else.
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Types a password into a box the way a user does and presses Enter (the default button).
void typeAndEnter(QLineEdit *b, const QString &text)
{
    b->clear();
    b->setFocus();
    for (QChar c : text) {
        // ASCII characters go through keyClick as keys; any other character, such as "â" in "Pâté
        // 9", is sent as event text with Key_unknown so the line edit still inserts it.
        if (c.unicode() < 0x80)
            QTest::keyClick(b, char(c.unicode()));
        else // a key of a keyboard layout that types the letter
            QTest::sendKeyEvent(QTest::Click, b, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Return fires the dialog's default button (CmdOK, checked in screens), submitting the entry.
    QTest::keyClick(b, Qt::Key_Return);
}

void shoot(QWidget *dialog)
{
    // Screenshots land in a "shots" folder beside the test binary, one PNG per dialog named after
    // its objectName, so each run overwrites the last.
    const QString folder = QCoreApplication::applicationDirPath() + "/shots";
    QDir().mkpath(folder);
    dialog->grab().save(folder + "/" + dialog->objectName() + ".png");
}

// All five fields must match; with the defaults a message is expected to offer only Ok with button
// 0 as default.
bool sameMessage(const Message &m, const QString &text, const QString &title, MsgIcon icon,
                 MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0)
{
    return m.text == text && m.title == title && m.icon == icon && m.buttons == buttons &&
           m.defaultButton == defaultButton;
}

// The tests compare message texts exactly, so these strings must match the dialogs' texts
// character for character, spacing included.
const QString incorrect = "Incorrect Password.Please enter the correct password.";
const QString thanks = "Thank you for entering the correct password.Click 'OK' to proceed.";
const QString quitQuestion = "If you cancel,the application will quit.Are you sure you want to quit?";
const QString changed = "Your password has been changed successfully.";

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestPasswordDialogs : public QObject
{
    Q_OBJECT

private slots:
    void screens();
    void firstStartChoosesPassword();
    void startUpRefusesWrongAndOpensWithRight();
    void startUpAsksAfterSettingsAreGone_data();
    void startUpAsksAfterSettingsAreGone();
    void startUpCancel();
    void changeDialogComparesNormalised();
    void firstStartCancel();
    void changePassword();
    void changeDialogChecks_data();
    void changeDialogChecks();
    void failedStoreKeepsDialogOpen();
};

// Builds both dialogs over an 800×600 main window, checks their captions and flags, then shows
// each one to measure layout, password boxes and placement.
void TestPasswordDialogs::screens()
{
    TestApp app;
    QMainWindow window;
    window.resize(800, 600);
    window.show();

    FrmPassword prompt(app.context(), &window);
    QCOMPARE(prompt.windowTitle(), "Enter Password");
    QCOMPARE(child<QLabel>(prompt, "Label1")->text(), "Please enter your password below to proceed.");
    QCOMPARE(child<QPushButton>(prompt, "CmdOK")->text(), "OK");
    QCOMPARE(child<QPushButton>(prompt, "CmdCancel")->text(), "Cancel");
    QVERIFY(child<QPushButton>(prompt, "CmdOK")->isDefault());
    // The prompt offers no close box, while the change dialog below does.
    QVERIFY(!(prompt.windowFlags() & Qt::WindowCloseButtonHint));

    FrmChangePWD change(app.context(), &window);
    QCOMPARE(change.windowTitle(), "Change Password");
    QCOMPARE(child<QLabel>(change, "Label1")->text(), "Enter Your New Password");
    QCOMPARE(child<QLabel>(change, "Label2")->text(), "Confirm Your New Password");
    QVERIFY(child<QPushButton>(change, "CmdOK")->isDefault());
    QVERIFY(change.windowFlags() & Qt::WindowCloseButtonHint);

    // The same layout checks run for both dialogs, one shown at a time.
    for (QDialog *dialog : {static_cast<QDialog *>(&prompt), static_cast<QDialog *>(&change)}) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Every caption fits.
        for (auto *b : dialog->findChildren<QPushButton *>())
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        // Labels must get at least their size hint in both directions, or their text would be cut.
        for (auto *l : dialog->findChildren<QLabel *>())
            QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                     qPrintable(l->text()));
        // The boxes: twelve characters at most, each shown as "*", red bold 9.75 point.
        for (auto *b : dialog->findChildren<QLineEdit *>()) {
            // With a limit of 12, typing the 16 letters below keeps only "abcdefghijkl".
            QCOMPARE(b->maxLength(), 12);
            QCOMPARE(b->echoMode(), QLineEdit::Password);
            QVERIFY(b->font().bold());
            QCOMPARE(b->font().pointSizeF(), 9.75);
            QTest::keyClicks(b, "abcdefghijklmnop");
            QCOMPARE(b->text(), "abcdefghijkl");
            QCOMPARE(b->displayText(), QString(12, '*'));
            QCOMPARE(b->palette().color(QPalette::Text), QColor(255, 0, 0));
        }
        // In the middle of the window it stands over.
        QVERIFY((dialog->geometry().center() - window.frameGeometry().center()).manhattanLength() < 40);
        shoot(dialog);
        // Hidden again so that only one dialog is exposed when the next one is measured.
        dialog->hide();
    }
}

// With no password stored, startup shows the change dialog instead of the prompt, and choosing a
// password there counts as a successful start.
void TestPasswordDialogs::firstStartChoosesPassword()
{
    TestApp app;
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);
    QSignalSpy changedSpy(&commands, &PasswordCommands::passwordChanged);

    onDialog("FrmChangePWD", [](QDialog *d) {
        // The first box is filled directly; only the second is typed, so its Enter submits both.
        child<QLineEdit>(d, "TxtNP1")->setText("abcd 1234");
        typeAndEnter(child<QLineEdit>(d, "TxtNP2"), "abcd 1234");
    });
    QVERIFY(commands.askAtStartUp());
    // Exactly one message, the change confirmation, with no "Correct Password" thanks.
    QCOMPARE(app.services().messages.size(), 1);
    QVERIFY(sameMessage(app.services().lastMessage(), changed, "Password Changed Successfully", MsgIcon::Exclamation));
    QCOMPARE(changedSpy.count(), 1);
    QVERIFY(isCorrectPassword(app.context(), "abcd 1234"));
    QVERIFY(!app.services().quitCalled);
}

// The stored password mixes case, an accent and a blank, so each wrong attempt differs from it in
// just one way.
void TestPasswordDialogs::startUpRefusesWrongAndOpensWithRight()
{
    TestApp app;
    const QString password = QString::fromUtf8("Pâté 9");
    storePassword(app.context(), password);
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);
    FakeServices &services = app.services();

    bool stayedAfterWrong = false;
    onDialog("FrmPassword", [&](QDialog *d) {
        QLineEdit *pwd = child<QLineEdit>(d, "TxtPwd");
        // The wrong attempts are, in order: different case only, the accents dropped, and nothing
        // at all.
        for (const QString &wrong : {QString::fromUtf8("pâté 9"), QStringLiteral("Pt 9"), QString()}) {
            typeAndEnter(pwd, wrong);
            // Each refusal must leave the prompt open, the box emptied and focus in it; otherwise
            // the prompt is rejected, stayedAfterWrong stays false and the test fails.
            if (!d->isVisible() || !pwd->text().isEmpty() || d->focusWidget() != pwd) {
                d->reject();
                return;
            }
        }
        // Esc does nothing, and neither does a close asked for by the window system.
        QTest::keyClick(pwd, Qt::Key_Escape);
        // Stands for a close request from the window system, which the prompt must ignore.
        d->close();
        stayedAfterWrong = d->isVisible();
        typeAndEnter(pwd, password);
    });
    QVERIFY(commands.askAtStartUp());
    QVERIFY(stayedAfterWrong);
    // Three "Invalid Password" messages, one per wrong attempt, then the single thanks for the
    // right one.
    QCOMPARE(services.messages.size(), 4);
    for (int i = 0; i < 3; ++i)
        QVERIFY(sameMessage(services.messages[i], incorrect, "Invalid Password", MsgIcon::Critical));
    QVERIFY(sameMessage(services.messages[3], thanks, "Correct Password", MsgIcon::Exclamation));
    QVERIFY(services.errors.isEmpty());
}

void TestPasswordDialogs::startUpAsksAfterSettingsAreGone_data()
{
    // A null value deletes the settings file without refilling it; "garbage" also writes a bad
    // value where the password used to be kept.
    QTest::addColumn<QString>("settingsValue"); // null: the settings file is simply gone
    QTest::newRow("settings deleted") << QString();
    QTest::newRow("garbage in settings") << "garbage";
}

void TestPasswordDialogs::startUpAsksAfterSettingsAreGone()
{
    QFETCH(QString, settingsValue);
    TestApp app;
    storePassword(app.context(), "Secret");
    // The settings are deleted after a password was stored; the prompt must still appear because
    // the hash is not kept there.
    QVERIFY(QFile::remove(app.context().settings()->fileName()));
    if (!settingsValue.isNull())
        writeRegistryString(app.context(), passwordValueName(), settingsValue, passwordKeyPath());
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);

    QString shown;
    onDialog("FrmPassword", [&](QDialog *d) {
        shown = d->objectName();
        typeAndEnter(child<QLineEdit>(d, "TxtPwd"), "Secret");
    });
    QVERIFY(commands.askAtStartUp());
    // Shows that the prompt came up, not the first-start change dialog.
    QCOMPARE(shown, "FrmPassword");
    QVERIFY(sameMessage(app.services().lastMessage(), thanks, "Correct Password", MsgIcon::Exclamation));
}

void TestPasswordDialogs::startUpCancel()
{
    TestApp app;
    storePassword(app.context(), "Secret");
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);
    FakeServices &services = app.services();
    // Two answers are queued, No then Yes: the first Cancel is meant to get No and the second Yes.
    services.setNextAnswer(MsgAnswer::No);
    services.setNextAnswer(MsgAnswer::Yes);

    bool stayedAfterNo = false;
    onDialog("FrmPassword", [&](QDialog *d) {
        click(d, "CmdCancel");
        // After the No the prompt must still be open and no quit requested.
        stayedAfterNo = d->isVisible() && !services.quitCalled;
        click(d, "CmdCancel");
    });
    // askAtStartUp reports failure once the user confirms quitting, and the quit is requested.
    QVERIFY(!commands.askAtStartUp());
    QVERIFY(stayedAfterNo);
    QVERIFY(services.quitCalled);
    QCOMPARE(services.messages.size(), 2);
    for (const Message &m : services.messages)
        QVERIFY(sameMessage(m, quitQuestion, "Quit Application", MsgIcon::Exclamation, MsgButtons::YesNo, 1));
}

void TestPasswordDialogs::firstStartCancel()
{
    TestApp app;
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);
    FakeServices &services = app.services();
    // Three answers, No, No and Yes, are queued for the three ways of leaving the change dialog
    // that follow: Cancel, Esc and the close box.
    services.setNextAnswer(MsgAnswer::No);
    services.setNextAnswer(MsgAnswer::No);
    services.setNextAnswer(MsgAnswer::Yes);

    bool stayed = false;
    onDialog("FrmChangePWD", [&](QDialog *d) {
        click(d, "CmdCancel");
        QTest::keyClick(child<QLineEdit>(d, "TxtNP1"), Qt::Key_Escape);
        // Neither Cancel nor Esc, each answered No, may close the dialog or quit.
        stayed = d->isVisible() && !services.quitCalled;
        d->close(); // the close box
    });
    QVERIFY(!commands.askAtStartUp());
    QVERIFY(stayed);
    QVERIFY(services.quitCalled);
    QCOMPARE(services.messages.size(), 3);
    QVERIFY(sameMessage(services.lastMessage(), quitQuestion, "Quit Application", MsgIcon::Exclamation,
                        MsgButtons::YesNo, 1));
    // Quitting at first start leaves no password stored.
    QVERIFY(!isPasswordSet(app.context()));
}

void TestPasswordDialogs::changePassword()
{
    TestApp app;
    storePassword(app.context(), "Old1");
    test::EntryFormCounter entryForm;
    PasswordCommands commands(app.context(), entryForm, nullptr);
    QSignalSpy changedSpy(&commands, &PasswordCommands::passwordChanged);
    FakeServices &services = app.services();

    // Cancel before a change closes the prompt without asking; nothing changes.
    onDialog("FrmPassword", [](QDialog *d) { click(d, "CmdCancel"); });
    // Cancelling the prompt ends the change without any message or quit, yet entryForm.closed
    // still rises to 1.
    commands.changePassword();
    QCOMPARE(entryForm.closed, 1);
    QVERIFY(services.messages.isEmpty());
    QVERIFY(!services.quitCalled);

    // A wrong password first, then the right one leads to the change dialog without the thanks.
    const QString newPassword = QString::fromUtf8("Nouvé Été");
    onDialog("FrmPassword", [&](QDialog *d) {
        // "old1" differs from "Old1" only in case, so it must be refused.
        typeAndEnter(child<QLineEdit>(d, "TxtPwd"), "old1");
        typeAndEnter(child<QLineEdit>(d, "TxtPwd"), "Old1");
        // Queued from inside the prompt's action: the inner timer may fire while the prompt is
        // still up, and its polling waits until FrmChangePWD is the active modal dialog.
        onDialog("FrmChangePWD", [&](QDialog *c) {
            child<QLineEdit>(c, "TxtNP1")->setText(newPassword);
            typeAndEnter(child<QLineEdit>(c, "TxtNP2"), newPassword);
        });
    });
    commands.changePassword();
    QCOMPARE(entryForm.closed, 2);
    QCOMPARE(changedSpy.count(), 1);
    // Only the refusal and the change confirmation: during a change a right password brings no
    // thanks message.
    QCOMPARE(services.messages.size(), 2);
    QVERIFY(sameMessage(services.messages[0], incorrect, "Invalid Password", MsgIcon::Critical));
    QVERIFY(sameMessage(services.messages[1], changed, "Password Changed Successfully", MsgIcon::Exclamation));

    // The whole new password is the password, accents included.
    QVERIFY(isCorrectPassword(app.context(), newPassword));
    // "Nouv t" is the new password with its three accented letters removed, and it must not match.
    QVERIFY(!isCorrectPassword(app.context(), "Nouv t"));
    QVERIFY(!isCorrectPassword(app.context(), "Old1"));

    // Cancel in the change dialog keeps the password.
    services.clear();
    onDialog("FrmPassword", [&](QDialog *d) {
        typeAndEnter(child<QLineEdit>(d, "TxtPwd"), newPassword);
        onDialog("FrmChangePWD", [](QDialog *c) {
            child<QLineEdit>(c, "TxtNP1")->setText("Other");
            child<QLineEdit>(c, "TxtNP2")->setText("Other");
            // Esc in the change dialog cancels the change, so "Other" is never stored.
            QTest::keyClick(child<QLineEdit>(c, "TxtNP2"), Qt::Key_Escape);
        });
    });
    commands.changePassword();
    QVERIFY(services.messages.isEmpty());
    // The signal count stays at 1 and no message is shown for the cancelled change.
    QCOMPARE(changedSpy.count(), 1);
    QVERIFY(isCorrectPassword(app.context(), newPassword));
}

void TestPasswordDialogs::changeDialogChecks_data()
{
    // Each row gives the two entries, the expected message text and title, the expected box
    // contents after the refusal, and the box expected to have focus.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstAfter");
    QTest::addColumn<QString>("secondAfter");
    QTest::addColumn<QString>("focus");

    // An empty first box is refused, and both boxes keep their contents.
    QTest::newRow("empty") << ""
                           << "abc"
                           << "Please provide a valid entry."
                           << "Invalid Entry"
                           << ""
                           << "abc"
                           << "TxtNP1";
    // A refused character empties only the box that held it and moves focus there.
    QTest::newRow("hyphen") << "ab-cd"
                            << "ab-cd"
                            << "- not allowed."
                            << "Invalid Character Found"
                            << ""
                            << "ab-cd"
                            << "TxtNP1";
    // Here only the second box holds the refused character, so the first keeps "abc" and focus
    // goes to TxtNP2.
    QTest::newRow("apostrophe in the second") << "abc"
                                              << "ab'c"
                                              << "' not allowed."
                                              << "Invalid Character Found"
                                              << "abc"
                                              << ""
                                              << "TxtNP2";
    // The text holds both "." and ":", yet the message names ":" even though "." comes first in
    // the text.
    QTest::newRow("first refused of the list") << "a.b:c"
                                               << "a.b:c"
                                               << ": not allowed."
                                               << "Invalid Character Found"
                                               << ""
                                               << "a.b:c"
                                               << "TxtNP1";
    // The entries differ only in case; both boxes are emptied and focus returns to the first.
    QTest::newRow("mismatch") << "Secret"
                              << "secret"
                              << "Password Mismatch.Please re-enter the new password."
                              << "Password Mismatch"
                              << ""
                              << ""
                              << "TxtNP1";
}

void TestPasswordDialogs::changeDialogChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, firstAfter);
    QFETCH(QString, secondAfter);
    QFETCH(QString, focus);

    TestApp app;
    storePassword(app.context(), "Old1");
    // The dialog is tested on its own, without PasswordCommands, and a password is already stored
    // so its survival can be checked.
    FrmChangePWD dialog(app.context(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "TxtNP1")->setText(first);
    child<QLineEdit>(dialog, "TxtNP2")->setText(second);
    QTest::mouseClick(child<QPushButton>(dialog, "CmdOK"), Qt::LeftButton);

    // Every refusal keeps the dialog open and shows exactly one message.
    QVERIFY(dialog.isVisible());
    QCOMPARE(app.services().messages.size(), 1);
    const Message &m = app.services().lastMessage();
    QCOMPARE(m.text, text);
    QCOMPARE(m.title, title);
    // Only a mismatch is shown as Critical; empty entries and refused characters use Exclamation.
    QCOMPARE(m.icon, title == "Password Mismatch" ? MsgIcon::Critical : MsgIcon::Exclamation);
    QCOMPARE(child<QLineEdit>(dialog, "TxtNP1")->text(), firstAfter);
    QCOMPARE(child<QLineEdit>(dialog, "TxtNP2")->text(), secondAfter);
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
    // A refused entry never replaces the stored password.
    QVERIFY(isCorrectPassword(app.context(), "Old1"));
}

void TestPasswordDialogs::changeDialogComparesNormalised()
{
    TestApp app;
    FrmChangePWD dialog(app.context(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString composed = QString::fromUtf8("Café Noël");
    child<QLineEdit>(dialog, "TxtNP1")->setText(composed);
    // The second box holds the same text decomposed (NFD), so the letter and its accent are
    // separate characters; the dialog must still treat both entries as equal.
    child<QLineEdit>(dialog, "TxtNP2")->setText(composed.normalized(QString::NormalizationForm_D));
    QTest::mouseClick(child<QPushButton>(dialog, "CmdOK"), Qt::LeftButton);
    QVERIFY(sameMessage(app.services().lastMessage(), changed, "Password Changed Successfully", MsgIcon::Exclamation));
    // The precomposed form typed later is accepted as the stored password.
    QVERIFY(isCorrectPassword(app.context(), composed));
}

void TestPasswordDialogs::failedStoreKeepsDialogOpen()
{
    TestApp app;
    storePassword(app.context(), "Old1");
    const QString file = app.paths().passwordFile();
    // Puts a folder where the password file was, so storing the new password cannot write it.
    QVERIFY(QFile::rename(file, file + ".kept"));
    QVERIFY(QDir().mkpath(file));

    FrmChangePWD dialog(app.context(), nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    child<QLineEdit>(dialog, "TxtNP1")->setText("New1");
    child<QLineEdit>(dialog, "TxtNP2")->setText("New1");
    QTest::mouseClick(child<QPushButton>(dialog, "CmdOK"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    // The failure is reported as one error, not as a message, and the dialog stays open.
    QCOMPARE(app.services().errors.size(), 1);
    QVERIFY(app.services().messages.isEmpty());

    // Restores the original file so the old password can be checked.
    QVERIFY(QDir().rmdir(file));
    QVERIFY(QFile::rename(file + ".kept", file));
    QVERIFY(isCorrectPassword(app.context(), "Old1"));
}

QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddialogs.moc"
