#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kvl {

class AppContext;

// The access password's two commands for the main window: the prompt at start-up and
// "&Change Secret Password". Messages and the error report go through the context's services.
//
//     m_password = new PasswordCommands(m_ctx, this, this);
//     connect(m_password, &PasswordCommands::entryFormCloseRequested, this, &MainFrm::closeEntryForm);
//     void MainFrm::askPassword() { m_password->askAtStartUp(); }
//     connect(mnuChangePassword, &QAction::triggered, m_password, &PasswordCommands::changePassword);
class PasswordCommands : public QObject
{
    Q_OBJECT

public:
    // The window is the owner of the dialogs, which stand in its middle.
    PasswordCommands(AppContext &context, QWidget *window, QObject *parent = nullptr);

    // At start-up, over the shown main window: the prompt FrmPassword (pTask 1); at the first
    // start, when no password has been chosen yet (or the stored value is no valid password
    // hash), the change dialog without the old password instead. Returns true when the program
    // may be used: the right password was given, or a first password was chosen. When the user
    // cancels and confirms the quit question, the program has been ended through
    // Services::quit() (which never returns in the program), quitRequested() is emitted and the
    // result is false: the caller then does nothing more.
    bool askAtStartUp();

    AppContext &context() const { return m_context; }

public slots:
    // "&Change Secret Password": the prompt (pTask 0), then, after the right password, the change
    // dialog. Without a chosen password the change dialog opens at once.
    void changePassword();

signals:
    // Unload the entry form if it is open and switch the control pad on; sent before a change.
    void entryFormCloseRequested();
    // A new password has been stored (by either command).
    void passwordChanged();
    // The user chose to quit at start-up.
    void quitRequested();

private:
    AppContext &m_context;
    QPointer<QWidget> m_window;
};

} // namespace kvl
