/*
 * Runs the two password commands over the main window. askAtStartUp picks the change dialog or the
 * prompt, depending on whether a password is set. changePassword closes the entry form, asks for
 * the current password when one exists, then opens the change dialog. passwordChanged is emitted
 * only when the change dialog is accepted.
 */
#include "PasswordCommands.h"

#include "FrmChangePWD.h"
#include "FrmPassword.h"
#include "StoredPassword.h"
#include "common/AppContext.h"
#include "common/EntryFormHolder.h"

#include <QWidget>

namespace kvl {

PasswordCommands::PasswordCommands(AppContext &context, EntryFormHolder &entryForm, QWidget *window, QObject *parent)
    : QObject(parent), m_context(context), m_entryForm(entryForm), m_window(window)
{}

bool PasswordCommands::askAtStartUp()
{
    bool mayGoOn = false;
    // With no password yet, the change dialog is opened with quitOnCancel, so leaving it asks the
    // quit question.
    if (!isPasswordSet(m_context)) {
        FrmChangePWD dialog(m_context, m_window, true);
        mayGoOn = dialog.exec() == QDialog::Accepted;
        if (mayGoOn)
            emit passwordChanged();
    } else {
        FrmPassword prompt(m_context, m_window, 1);
        mayGoOn = prompt.exec() == QDialog::Accepted;
    }
    return mayGoOn;
}

void PasswordCommands::changePassword()
{
    // The entry form is closed even when the user later cancels the prompt.
    m_entryForm.closeEntryForm();
    if (isPasswordSet(m_context)) {
        FrmPassword prompt(m_context, m_window, 0);
        // A rejected prompt ends the command with no change dialog.
        if (prompt.exec() != QDialog::Accepted)
            return;
    }
    FrmChangePWD dialog(m_context, m_window);
    if (dialog.exec() == QDialog::Accepted)
        emit passwordChanged();
}

} // namespace kvl
