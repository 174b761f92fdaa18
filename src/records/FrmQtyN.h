#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvl {

// The Quantity Narration dialog: edits the narration of an entry's quantity details for the
// screen that opened it. The opener hands in the narration it keeps; the box starts with that
// text and OK writes the box back into it as typed (no character check). Without a narration
// (nullptr) the box starts empty and OK writes nothing. Cancel closes without writing; Esc does
// nothing. The dialog deletes itself when it closes.
//
//     auto *dialog = new FrmQtyN(this, &QtyNarration); // the entry form: not modal
//     dialog->show();
//     auto *dialog = new FrmQtyN(this, &QNarration);   // the stock operation: modal
//     dialog->exec();
//
// The dialog is a child of its opener and goes away with it, so the narration must live as
// long as the opener does.
class FrmQtyN : public QDialog
{
    Q_OBJECT

public:
    FrmQtyN(QWidget *FrmToOperate, QString *narration);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onOK();

    QWidget *FrmToOperate; // the screen that opened the dialog
    QString *m_narration;

    QLabel *Label1;
    QLineEdit *TxtVal;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;
};

} // namespace kvl
