#include "FrmCV.h"

#include "FrmQrySet.h"
#include "common/BoxChecks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvl {

FrmCV::FrmCV(Services &services, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_services(services)
{
    setObjectName(QStringLiteral("FrmCV"));
    setWindowTitle(QStringLiteral("Change Value"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Enter New Value :"), this);
    TxtVal = new QLineEdit(this);
    TxtVal->setObjectName(QStringLiteral("TxtVal"));
    TxtVal->setMinimumWidth(260);
    QHBoxLayout *buttons = okCancelRow(this, CmdOK, CmdCancel);
    connect(CmdOK, &QPushButton::clicked, this, &FrmCV::onOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TxtVal);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmCV::onOK()
{
    if (isInvalidEntry(TxtVal, u"[]{})(", true, m_services))
        return;
    if (dateSearch && !checkDateBox(TxtVal, m_services))
        return;
    accept();
}

} // namespace kvl
