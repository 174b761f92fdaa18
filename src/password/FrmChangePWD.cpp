/*
 * Builds the fixed-size change dialog from twips-placed labels, two password boxes and OK and
 * Cancel. onOK checks each box, compares the two texts and stores the new password inside
 * runCommand, accepting only when the store succeeds. Every way of leaving without OK goes through
 * reject, which asks the quit question first when quitOnCancel is set. The boxes are emptied on
 * each way out.
 */
#include "FrmChangePWD.h"

#include "PasswordBox.h"
#include "PasswordHash.h"
#include "StoredPassword.h"
#include "common/AppContext.h"
#include "common/BoxChecks.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

FrmChangePWD::FrmChangePWD(AppContext &context, QWidget *owner, bool quitOnCancel)
    : QDialog(owner, fixedToolWindow), m_context(context), m_owner(owner), m_quitOnCancel(quitOnCancel)
{
    setObjectName(QStringLiteral("FrmChangePWD"));
    setWindowTitle(QStringLiteral("Change Password"));
    setModal(true);
    setFixedSize(px(4200), px(2580));

    Label1 = new QLabel(QStringLiteral("Enter Your New Password"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipsGeometry(Label1, 180, 150, 3840, 285);
    TxtNP1 = newPasswordBox("TxtNP1", this);
    setTwipsGeometry(TxtNP1, 180, 480, 3840, 360);

    Label2 = new QLabel(QStringLiteral("Confirm Your New Password"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTwipsGeometry(Label2, 180, 1020, 3840, 285);
    TxtNP2 = newPasswordBox("TxtNP2", this);
    setTwipsGeometry(TxtNP2, 180, 1350, 3840, 360);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    setTwipsGeometry(CmdOK, 1440, 2010, 1260, 375);
    // Enter in either box presses OK.
    CmdOK->setDefault(true);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    setTwipsGeometry(CmdCancel, 2760, 2010, 1260, 375);

    connect(CmdOK, &QPushButton::clicked, this, &FrmChangePWD::onOK);
    // Cancel, Esc and the close box all end in the reject override, so the quit question is asked
    // in each case.
    connect(CmdCancel, &QPushButton::clicked, this, &FrmChangePWD::reject);
}

void FrmChangePWD::onOK()
{
    Services &services = m_context.services();
    // The first box is checked before the second, so a refused first box stops OK before the
    // second is looked at.
    if (isInvalidEntry(TxtNP1, RefusedChars::Password, true, services))
        return;
    if (isInvalidEntry(TxtNP2, RefusedChars::Password, true, services))
        return;
    // On a mismatch both boxes are emptied and typing starts again in the first.
    if (!isSamePassword(TxtNP1->text(), TxtNP2->text())) {
        services.message(QStringLiteral("Password Mismatch.Please re-enter the new password."),
                         QStringLiteral("Password Mismatch"), MsgIcon::Critical);
        TxtNP1->clear();
        TxtNP2->clear();
        TxtNP1->setFocus();
        return;
    }

    const bool stored = runCommand(services, [&] {
        // The cursor guard lives inside the lambda, so the normal cursor is back before runCommand
        // shows a failure.
        const WaitCursor wait; // gone before a failure is reported
        storePassword(m_context, TxtNP1->text());
    });
    if (!stored)
        return; // the old password stays; the user may try again or cancel

    services.message(QStringLiteral("Your password has been changed successfully."),
                     QStringLiteral("Password Changed Successfully"), MsgIcon::Exclamation);
    // The typed password is not left in the boxes after the dialog closes.
    TxtNP1->clear();
    TxtNP2->clear();
    done(Accepted);
}

void FrmChangePWD::reject()
{
    // A Yes has already ended the program through askQuitApplication; the dialog is still
    // rejected.
    if (m_quitOnCancel && !askQuitApplication(m_context.services()))
        return; // No: the dialog stays
    TxtNP1->clear();
    TxtNP2->clear();
    QDialog::reject();
}

void FrmChangePWD::showEvent(QShowEvent *event)
{
    // Centred on the owner each time it is shown, with typing starting in the first box.
    centreOnOwner<QWidget>(this, m_owner);
    TxtNP1->setFocus();
    QDialog::showEvent(event);
}

} // namespace kvl
