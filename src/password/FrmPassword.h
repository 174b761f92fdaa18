#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

class AppContext;

// The password prompt "Enter Password", modal over the main window, in two uses set by its task:
//  - 1, at start-up: the correct password is thanked for and accepts the prompt, after which
//    the program may be used; Cancel asks whether to quit, and Yes ends the program at once
//    (Services::quit) and rejects the prompt.
//  - 0, before a change: the correct password accepts the prompt (the caller then shows the
//    change dialog); Cancel rejects it without asking.
// A wrong password is reported and the prompt stays, with no limit on the attempts. The prompt
// has no close box: it closes only through its buttons, and Esc does nothing.
class FrmPassword : public QDialog
{
    Q_OBJECT

public:
    // task: 1 at start-up, 0 before a change.
    FrmPassword(AppContext &context, QWidget *owner, qint16 task = 1);

    // True when the text of TxtPwd is the stored password. A failure to read it goes to the
    // error report and counts as a wrong password.
    bool isValidPassword();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *Label1;
    QLineEdit *TxtPwd;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    void onOK();
    void onCancel();
    void finish(int result);

    AppContext &m_context;
    QWidget *m_owner;
    qint16 pTask; // 1 at start-up, 0 before a change
    bool m_closing = false;
};

} // namespace kvl
