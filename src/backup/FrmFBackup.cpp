/*
 * Modal File Backup dialog with a drive combo box filled by fillDriveList and OK and Cancel
 * buttons. OK checks the chosen drive, then runs makeBackup on that drive's KVLFBackup folder
 * through runCommand. The controls are disabled and the hourglass shown while this runs.
 */
#include "FrmFBackup.h"

#include "DriveChoice.h"
#include "FileBackup.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "common/Twips.h"

#include <QComboBox>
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
    // The layout fixes the dialog's size to its contents, so it cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    m_drives = fillDriveList(m_ctx.services(), *Drive1);

    connect(CmdOK, &QPushButton::clicked, this, &FrmFBackup::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmFBackup::reject);

    adjustSize();
    // With no parent, the dialog keeps the position the window system gives it.
    if (parent)
        centreOnOwner<QWidget>(this, parent);
}

void FrmFBackup::enableControls(bool flag)
{
    enableTogether(*this, {Drive1, CmdOK, CmdCancel}, flag);
}

void FrmFBackup::onOK()
{
    // The controls are disabled first, so the hourglass shows and no second click lands while the
    // check's message or the backup runs.
    enableControls(false);
    const Drive *drive = chosenHardDrive(m_ctx.services(), m_drives, Drive1->currentIndex());
    if (!drive) {
        enableControls(true);
        return;
    }
    const QString folder = backupFolderOf(*drive);
    runCommand(m_ctx.services(), [&] { makeBackup(m_ctx.services(), m_ctx.paths(), folder); });
    enableControls(true);
    // The dialog closes once runCommand returns, whatever the backup's outcome, including a No to
    // replacing an existing backup.
    accept();
}

} // namespace kvl
