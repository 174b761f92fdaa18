/*
 * Provides the parts the two password dialogs share. newPasswordBox makes a masked, length-limited
 * box with red bold text. WaitCursor sets the wait cursor for its lifetime. askQuitApplication
 * asks the quit question and, on Yes, ends the program through Services::quit before returning
 * true.
 */
#include "PasswordBox.h"

#include "common/Services.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>

namespace kvl {

QLineEdit *newPasswordBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1StringView(name));
    box->setEchoMode(QLineEdit::Password);
    // Typing stops at PasswordLength characters, 12.
    box->setMaxLength(PasswordLength);
    // No completion, no copying out: the box's text is the password.
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; color: rgb(255, 0, 0); }"));
    QFont font = box->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    box->setFont(font);
    return box;
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    // Each guard restores exactly the one override cursor it set.
    QGuiApplication::restoreOverrideCursor();
}

bool askQuitApplication(Services &services)
{
    const MsgAnswer answer =
        services.message(QStringLiteral("If you cancel,the application will quit.Are you sure you want to quit?"),
                         QStringLiteral("Quit Application"), MsgIcon::Exclamation, MsgButtons::YesNo, 1);
    // Any answer other than Yes keeps the program running.
    if (answer != MsgAnswer::Yes)
        return false;
    services.quit(0);
    return true;
}

} // namespace kvl
