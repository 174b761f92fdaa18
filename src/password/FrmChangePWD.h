#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class AppContext;

// The change dialog "Change Password": the new password typed twice. OK runs the character
// check on both boxes (no ASCII punctuation, not empty), compares them exactly and stores the
// new password (StoredPassword.h); the dialog is then accepted. A failure to store goes to the
// error report and the dialog stays open with the old password still stored. Cancel, Esc and the
// close box reject it and nothing changes.
//
// At the first start, when no password has been chosen yet, the same dialog opens in place of
// the prompt with quitOnCancel set: leaving it without a password asks whether to quit, as the
// prompt's Cancel does, and Yes ends the program (Services::quit) and rejects the dialog.
class FrmChangePWD : public QDialog
{
    Q_OBJECT

public:
    FrmChangePWD(AppContext &context, QWidget *owner, bool quitOnCancel = false);

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    QLineEdit *TxtNP1;
    QLabel *Label2;
    QLineEdit *TxtNP2;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    void onOK();

    AppContext &m_context;
    QWidget *m_owner;
    bool m_quitOnCancel;
};

} // namespace kvl
