/*
 * Shows the Change Value dialog: one line edit filled with the criterion's current value, with OK
 * routed through the entry checks before the dialog accepts.
 */
#include "FrmCV.h"

#include "FrmQrySet.h"
#include "common/BoxChecks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

FrmCV::FrmCV(Services &services, const QString &value, bool dateSearch, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services), m_dateSearch(dateSearch)
{
    setObjectName(QStringLiteral("FrmCV"));
    setWindowTitle(QStringLiteral("Change Value"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Enter New Value :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TxtVal = new QLineEdit(this);
    TxtVal->setObjectName(QStringLiteral("TxtVal"));
    TxtVal->setMinimumWidth(260);
    TxtVal->setText(value);
    // okCancelRow creates CmdOK and CmdCancel through its reference parameters, so the connect
    // below must come after it; only Cancel is wired inside the helper.
    QHBoxLayout *buttons = okCancelRow(this, CmdOK, CmdCancel);
    connect(CmdOK, &QPushButton::clicked, this, &FrmCV::onOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TxtVal);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString FrmCV::value() const
{
    return TxtVal->text();
}

void FrmCV::onOK()
{
    // A failed check returns without accept(), so the dialog stays open with the typed text. The
    // date check runs only for a date search, and only after the character check has passed.
    if (isInvalidEntry(TxtVal, u"[]{})(", true, m_services))
        return;
    if (m_dateSearch && !checkDateBox(TxtVal, m_services))
        return;
    accept();
}

} // namespace kvl
