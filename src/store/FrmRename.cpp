/*
 * A modal Rename dialog for one tree node, built by makeNameDialog. OK passes the node and the
 * name box to CategoryEdits::renameTo, and the dialog closes only when that call returns true.
 */
#include "FrmRename.h"

#include "CategoryEdits.h"
#include "CategoryNames.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kvl {

FrmRename::FrmRename(CategoryEdits &edits, QTreeWidgetItem *node, QWidget *parent)
    : QDialog(parent, nameDialogFlags), m_edits(edits), m_node(node)
{
    setObjectName(QStringLiteral("FrmRename"));
    setWindowTitle(QStringLiteral("Rename"));
    setModal(true);

    const NameDialogControls controls =
        makeNameDialog(this, QStringLiteral("New Name : "), QStringLiteral("txtName"), 2400);
    Label1 = controls.label;
    txtName = controls.box;
    txtName->setMaxLength(15);
    CmdOK = controls.ok;
    CmdCancel = controls.cancel;

    connect(CmdOK, &QPushButton::clicked, this, &FrmRename::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmRename::reject);
    txtName->setFocus();
}

void FrmRename::CmdOK_Click()
{
    // renameTo receives the box itself rather than its text; a false result keeps the dialog open
    // with the typed name.
    if (m_edits.renameTo(m_node, txtName))
        accept();
}

// Cancel is not bound to Esc: only the Cancel button and the window's close button close it.
void FrmRename::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event here keeps it from reaching QDialog::keyPressEvent, whose Esc
        // handling would reject the dialog.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kvl
