// The main window's password, output and backup commands: each menu item and tool bar button
// reaches its command, and the window does its part around them (the entry form, the open
// category, the prompt at start-up). What the commands themselves do is tested with them.
#include "../view/Shop.h"
#include "password/StoredPassword.h"
#include "records/NewEntry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace kvl;
using namespace kvl::test;

namespace {

// Watches for a modal dialog while a command runs and acts on the first one that opens: by
// default it cancels it. Modal dialogs run their own event loop, so the watch is a timer.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QDialog *)> act = [](QDialog *d) { d->reject(); })
        : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_timer.stop();
            seen = dialog->objectName();
            owner = dialog->parentWidget();
            m_act(dialog);
        });
        m_timer.start();
    }

    QString seen;               // the dialog's object name
    QPointer<QWidget> owner;    // the window it stands over

private:
    std::function<void(QDialog *)> m_act;
    QTimer m_timer;
};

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

        QTest::newRow("Change Secret Password") << "mnuChangePassword" << false << "FrmChangePWD" << "";
        QTest::newRow("Generate Print") << "mnuPrint" << true << "PrintParams" << "";
        QTest::newRow("tool bar Print") << "tlbPrint" << true << "PrintParams" << "";
        QTest::newRow("Generate Web Page") << "mnuWebPage" << true << "FrmDriveSelector" << "";
        QTest::newRow("tool bar Make Web") << "tlbWebPage" << true << "FrmDriveSelector" << "";
        QTest::newRow("Make Backup") << "mnuMakeBackup" << false << "FrmFBackup" << "";
        // Restore asks first; No ends it.
        QTest::newRow("Restore Backup") << "mnuRestoreBackup" << false << "" << "Restore Backup";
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
        shop.mw->onAddMenu();
        QVERIFY(shop.mw->recordCommands().frmNE());
        QPointer<NewEntry> form = shop.mw->recordCommands().frmNewEntry();
        QVERIFY(!shop.mw->CmdAdd->isEnabled());

        shop.app.services().setNextAnswer(MsgAnswer::No); // keep the category open / do not restore
        ModalWatch watch;
        run(*shop.mw, control);

        QVERIFY(!shop.mw->recordCommands().frmNE());
        QTRY_VERIFY(!form);
        QVERIFY(shop.mw->CmdAdd->isEnabled());
        QVERIFY(shop.mw->recordView().isConnected());
    }

    // With a category open, Make Backup closes it on Yes before the dialog opens: the database is let
    // go of and the commands that need a table go off with the grid.
    void makeBackupClosesTheOpenCategory()
    {
        Shop shop;
        shop.open("TOOLSHANDPLIERS");
        QVERIFY(shop.mw->recordView().isConnected());
        shop.app.services().setNextAnswer(MsgAnswer::Yes);

        bool connectedWhileOpen = true;
        ModalWatch watch([&](QDialog *d) {
            connectedWhileOpen = shop.mw->recordView().isConnected();
            d->reject();
        });
        run(*shop.mw, "mnuMakeBackup");

        QCOMPARE(shop.app.services().lastMessage().title, QString("Open Category found"));
        QCOMPARE(watch.seen, QString("FrmFBackup"));
        QVERIFY(!connectedWhileOpen);
        QVERIFY(!shop.mw->recordView().isConnected());
        QVERIFY(!shop.mw->recordView().Adodc1->isBound());
        QVERIFY(shop.mw->DG1->isHidden());
        QVERIFY(!shop.mw->CmdAdd->isEnabled());
        QVERIFY(!shop.mw->mnuPrint->isEnabled());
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
};

QTEST_MAIN(TestMainFrmCommands)
#include "tst_mainfrmcommands.moc"
