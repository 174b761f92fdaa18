/*
 * Builds the password prompt and ends it only through finish, which empties the box, sets
 * m_closing and calls done. onOK checks the typed text through isValidPassword, and only task 1
 * thanks the user and asks the quit question on Cancel. keyPressEvent swallows Esc before QDialog
 * sees it, and closeEvent refuses every close until finish has set m_closing.
 */
#include "FrmPassword.h"

#include "PasswordBox.h"
#include "StoredPassword.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "common/Twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

FrmPassword::FrmPassword(AppContext &context, QWidget *owner, qint16 task)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_context(context), m_owner(owner), pTask(task)
{
    setObjectName(QStringLiteral("FrmPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setModal(true);
    setFixedSize(px(4800), px(1680));

    Label1 = new QLabel(QStringLiteral("Please enter your password below to proceed."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipsGeometry(Label1, 180, 150, 4440, 285);

    TxtPwd = newPasswordBox("TxtPwd", this);
    setTwipsGeometry(TxtPwd, 180, 540, 4440, 360);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    setTwipsGeometry(CmdOK, 2040, 1110, 1260, 375);
    CmdOK->setDefault(true);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    setTwipsGeometry(CmdCancel, 3360, 1110, 1260, 375);

    connect(CmdOK, &QPushButton::clicked, this, &FrmPassword::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmPassword::onCancel);
}

bool FrmPassword::isValidPassword()
{
    // valid starts false, so a failure reported by runCommand leaves it false and counts as a
    // wrong password.
    bool valid = false;
    runCommand(m_context.services(), [&] {
        const WaitCursor wait; // gone before a failure is reported
        valid = isCorrectPassword(m_context, TxtPwd->text());
    });
    return valid;
}

void FrmPassword::onOK()
{
    Services &services = m_context.services();
    if (!isValidPassword()) {
        services.message(QStringLiteral("Incorrect Password.Please enter the correct password."),
                         QStringLiteral("Invalid Password"), MsgIcon::Critical);
        // A wrong password is never counted; the box is emptied for another try.
        TxtPwd->clear();
        TxtPwd->setFocus();
        return;
    }
    // Only the start-up prompt thanks the user before accepting.
    if (pTask == 1)
        services.message(QStringLiteral("Thank you for entering the correct password.Click 'OK' to proceed."),
                         QStringLiteral("Correct Password"), MsgIcon::Exclamation);
    finish(Accepted);
}

void FrmPassword::onCancel()
{
    // Task 0 rejects at once; task 1 stays open when the answer is No.
    if (pTask == 1 && !askQuitApplication(m_context.services()))
        return; // No: the prompt stays
    finish(Rejected);
}

void FrmPassword::finish(int result)
{
    TxtPwd->clear();
    // Set before done, so closeEvent lets this close through.
    m_closing = true;
    done(result);
}

void FrmPassword::showEvent(QShowEvent *event)
{
    centreOnOwner<QWidget>(this, m_owner);
    TxtPwd->setFocus();
    QDialog::showEvent(event);
}

void FrmPassword::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // QDialog::keyPressEvent would turn Escape into reject, so it must not be reached.
        event->accept(); // Esc does not cancel
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmPassword::closeEvent(QCloseEvent *event)
{
    // Without a close box the prompt closes only through its buttons; a close asked for by the
    // window system (Alt+F4) is refused.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

} // namespace kvl
