#include "FrmFBackup.h"

#include "FileBackup.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "common/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kvl {

FrmFBackup::FrmFBackup(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(context)
{
    setObjectName(QStringLiteral("FrmFBackup"));
    setWindowTitle(QStringLiteral("File Backup"));
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Select Drive : "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setMinimumWidth(260);
    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Drive1, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    buttons->addWidget(CmdCancel);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    m_drives = m_ctx.services().drives();
    for (const Drive &d : std::as_const(m_drives))
        Drive1->addItem(d.label);
    // Starts at the drive that holds the current folder.
    Drive1->setCurrentIndex(driveIndexOf(m_drives, QDir::currentPath()));

    connect(CmdOK, &QPushButton::clicked, this, &FrmFBackup::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmFBackup::reject);

    adjustSize();
    if (parent)
        centreOnOwner<QWidget>(this, parent);
}

void FrmFBackup::enableControls(bool flag)
{
    Drive1->setEnabled(flag);
    CmdOK->setEnabled(flag);
    CmdCancel->setEnabled(flag);
    if (flag)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void FrmFBackup::onOK()
{
    enableControls(false);
    const int i = Drive1->currentIndex();
    if (i < 0 || i >= m_drives.size() || !isHardDrive(m_drives.at(i))) {
        m_ctx.services().message(QStringLiteral("You can't make a backup at network or removable drives."),
                                 QStringLiteral("No Hard Drive Selected"), MsgIcon::Exclamation);
        enableControls(true);
        return;
    }
    const QString folder = backupFolderOf(m_drives.at(i));
    runCommand(m_ctx.services(), [&] { makeBackup(m_ctx.services(), m_ctx.paths(), folder); });
    enableControls(true);
    accept();
}

} // namespace kvl
