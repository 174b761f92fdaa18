/*
 * Builds the modal Paper Backup dialog (explanation, drive list, Now and Later) and runs the paper
 * backup for the chosen drive. The constructor fills m_drives and the combo box in one call, so a
 * combo index is also an index into m_drives. onNow disables the controls, runs the drive check,
 * then makePaperBackup inside runCommand. Meanwhile m_running makes reject ignore Esc and the
 * close button. The dialog accepts only when the backup reports it is complete.
 */
#include "FrmPBackup.h"

#include "DriveChoice.h"
#include "PaperBackup.h"
#include "common/AppContext.h"
#include "common/Services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kvl {

FrmPBackup::FrmPBackup(AppContext &context, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(context)
{
    setObjectName(QStringLiteral("FrmPBackup"));
    setWindowTitle(QStringLiteral("Paper Backup"));
    setModal(true);

    Label1 = new QLabel(
        QStringLiteral("The paper backup operation of your whole inventory can take some time.During this period,you "
                       "can't do anything and just wait for the operation to complete.If you are sure that you want "
                       "to perform this operation now, then press the 'Now' button below or press 'Later' to abort "
                       "the operation now to perform later.Please don't try to close the application during the "
                       "process as it may lead to some serious problems."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setFixedWidth(420);
    Label2 = new QLabel(QStringLiteral("Select Drive : "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    CmdNow = new QPushButton(QStringLiteral("Now"), this);
    CmdNow->setObjectName(QStringLiteral("CmdNow"));
    CmdNow->setAutoDefault(false);
    CmdLater = new QPushButton(QStringLiteral("Later"), this);
    CmdLater->setObjectName(QStringLiteral("CmdLater"));
    // Later is the default button, so Enter gives up the long backup rather than starting it; Now
    // has auto-default off so focus on it does not make it the default.
    CmdLater->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Drive1, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdNow);
    buttons->addWidget(CmdLater);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Keeps m_drives aligned with Drive1's entries; paperBackupFolder and onNow look a drive up by
    // the combo's current index.
    m_drives = fillDriveList(m_ctx.services(), *Drive1);

    connect(CmdNow, &QPushButton::clicked, this, &FrmPBackup::onNow);
    connect(CmdLater, &QPushButton::clicked, this, &FrmPBackup::reject);

    adjustSize();
    // Centers the dialog on the parent's top-level window; rect() is taken after adjustSize so the
    // fixed size is already known.
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void FrmPBackup::enableCC(bool flag)
{
    enableTogether(*this, {Drive1, CmdNow, CmdLater}, flag);
}

QString FrmPBackup::paperBackupFolder() const
{
    const int i = Drive1->currentIndex();
    // An empty combo gives index -1, which yields an empty string, as does any index beyond
    // m_drives.
    return i >= 0 && i < m_drives.size() ? paperBackupFolderOf(m_drives.at(i)) : QString();
}

void FrmPBackup::onNow()
{
    enableCC(false);
    // A null drive means the check refused the choice; the controls come back and the dialog stays
    // open for another pick.
    const Drive *drive = chosenHardDrive(m_ctx.services(), m_drives, Drive1->currentIndex());
    if (!drive) {
        enableCC(true);
        return;
    }
    const QString folder = paperBackupFolderOf(*drive);
    bool complete = false;
    // Set only around runCommand so that a close request arriving while the backup runs is
    // swallowed by reject.
    m_running = true;
    runCommand(m_ctx.services(), [&] { complete = makePaperBackup(m_ctx.services(), m_ctx.paths(), folder); });
    m_running = false;
    enableCC(true);
    // complete stays false unless makePaperBackup returned true (for example after a No on "Backup
    // Exists"), and then the dialog stays open with its controls enabled.
    if (complete)
        accept();
}

void FrmPBackup::reject()
{
    // While a backup runs, a close request does nothing; otherwise it behaves as Later.
    if (!m_running)
        QDialog::reject();
}

} // namespace kvl
