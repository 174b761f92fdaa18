#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace kvl {

class AppContext;
class EntryFormHolder;

// The access password's two commands for the main window: the prompt at start-up and
// "&Change Secret Password". Messages and the error report go through the context's services.
class PasswordCommands : public QObject
{
    Q_OBJECT

public:
    // The window is the owner of the dialogs, which stand in its middle. Changing the password
    // closes an open entry form first.
    PasswordCommands(AppContext &context, EntryFormHolder &entryForm, QWidget *window, QObject *parent = nullptr);

    // At start-up, over the shown main window: the prompt FrmPassword (pTask 1); at the first
    // start, when no password has been chosen yet (or the stored value is no valid password
    // hash), the change dialog without the old password instead. Returns true when the program
    // may be used: the right password was given, or a first password was chosen. When the user
    // cancels and confirms the quit question, the program has been ended through
    // Services::quit() (which never returns in the program) and the result is false: the caller
    // then does nothing more.
    bool askAtStartUp();

    AppContext &context() const { return m_context; }

public slots:
    // "&Change Secret Password": the prompt (pTask 0), then, after the right password, the change
    // dialog. Without a chosen password the change dialog opens at once.
    void changePassword();

signals:
    // A new password has been stored (by either command).
    void passwordChanged();

private:
    AppContext &m_context;
    EntryFormHolder &m_entryForm;
    QPointer<QWidget> m_window;
};

} // namespace kvl
