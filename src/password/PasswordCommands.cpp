#include "PasswordCommands.h"

#include "FrmChangePWD.h"
#include "FrmPassword.h"
#include "StoredPassword.h"
#include "common/AppContext.h"

#include <QWidget>

namespace kvl {

PasswordCommands::PasswordCommands(AppContext &context, QWidget *window, QObject *parent)
    : QObject(parent), m_context(context), m_window(window)
{}

bool PasswordCommands::askAtStartUp()
{
    bool mayGoOn = false;
    if (!isPasswordSet(m_context)) {
        FrmChangePWD dialog(m_context, m_window, true);
        mayGoOn = dialog.exec() == QDialog::Accepted;
        if (mayGoOn)
            emit passwordChanged();
    } else {
        FrmPassword prompt(m_context, m_window, 1);
        mayGoOn = prompt.exec() == QDialog::Accepted;
    }
    if (!mayGoOn)
        emit quitRequested();
    return mayGoOn;
}

void PasswordCommands::changePassword()
{
    emit entryFormCloseRequested();
    if (isPasswordSet(m_context)) {
        FrmPassword prompt(m_context, m_window, 0);
        if (prompt.exec() != QDialog::Accepted)
            return;
    }
    FrmChangePWD dialog(m_context, m_window);
    if (dialog.exec() == QDialog::Accepted)
        emit passwordChanged();
}

} // namespace kvl
