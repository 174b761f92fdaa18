/*
 * Builds the Quantity Narration dialog at fixed twips positions and copies the opener's narration
 * string into the line edit. On OK it writes the edited text back through the same pointer and
 * then closes. The dialog deletes itself on close. showEvent centres it on the opener, and
 * keyPressEvent swallows a plain Esc so only the buttons end the dialog.
 */
#include "FrmQtyN.h"

#include "common/Twips.h"
#include "common/WindowLook.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

FrmQtyN::FrmQtyN(QWidget *opener, QString *narration)
    : QDialog(opener, fixedToolWindow), FrmToOperate(opener), m_narration(narration)
{
    setObjectName(QStringLiteral("FrmQtyN"));
    // Neither opener deletes the dialog: this attribute frees it once it closes, whether it was
    // run with show() or exec().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quantity Narration"));
    setFixedSize(px(4920), px(1320));

    Label1 = new QLabel(QStringLiteral("Quantity Narration : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTwipsGeometry(Label1, 120, 270, 1980, 255);

    TxtVal = new QLineEdit(this);
    TxtVal->setObjectName(QStringLiteral("TxtVal"));
    setTwipsGeometry(TxtVal, 2160, 240, 2640, 315);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    setTwipsGeometry(CmdOK, 2400, 780, 1140, 375);
    CmdOK->setDefault(true);

    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    setTwipsGeometry(CmdCancel, 3660, 780, 1140, 375);

    // A null pointer leaves the box empty, and onOK checks the pointer again, so nothing is
    // written.
    if (m_narration)
        TxtVal->setText(*m_narration);

    connect(CmdOK, &QPushButton::clicked, this, &FrmQtyN::onOK);
    // Cancel only closes, so the opener's narration keeps whatever it held before.
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void FrmQtyN::onOK()
{
    if (m_narration)
        *m_narration = TxtVal->text();
    close();
}

void FrmQtyN::showEvent(QShowEvent *event)
{
    // Centred on the screen that opened it.
    if (FrmToOperate)
        centreOnOwner<QWidget>(this, FrmToOperate);
    QDialog::showEvent(event);
}

void FrmQtyN::keyPressEvent(QKeyEvent *event)
{
    // Only Esc without modifiers is swallowed. QDialog would otherwise reject and close the dialog
    // on it, while Esc with a modifier still goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept(); // Esc does not press Cancel
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kvl
