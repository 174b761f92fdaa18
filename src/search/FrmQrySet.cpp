/*
 * Builds the Qry Settings dialog with two radio buttons in the same parent, so checking one
 * unchecks the other. It also provides okCancelRow, which the small dialogs share for their button
 * row.
 */
#include "FrmQrySet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kvl {

FrmQrySet::FrmQrySet(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmQrySet"));
    setWindowTitle(QStringLiteral("Qry Settings"));
    setModal(true);

    Opt1 = new QRadioButton(QStringLiteral("This Category Only"), this);
    Opt1->setObjectName(QStringLiteral("Opt1"));
    // Starts on "This Category Only", so thisCategoryOnly() stays true unless the user picks Opt2.
    Opt1->setChecked(true);
    Opt2 = new QRadioButton(QStringLiteral("All Categories"), this);
    Opt2->setObjectName(QStringLiteral("Opt2"));
    QHBoxLayout *buttons = okCancelRow(this, CmdOK, CmdCancel);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Opt1);
    layout->addWidget(Opt2);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Cancel is wired to reject here, but OK is left to the caller so a dialog can check its entries
// before accepting: FrmCV routes OK to onOK, while FrmQrySet accepts directly. The returned row
// has no parent until the caller adds it to a layout.
QHBoxLayout *okCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("CmdOK"));
    // As the default button, OK is clicked when the user presses Enter.
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Reads the button itself, so the answer holds however the choice was made.
bool FrmQrySet::thisCategoryOnly() const
{
    return Opt1->isChecked();
}

} // namespace kvl
