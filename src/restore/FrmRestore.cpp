/*
 * Runs the restore program's one dialog and the desktop services it uses. QtDesktop answers the
 * Desktop calls with real message boxes, the mounted volumes plus the home folder, and detached
 * program starts. FrmRestore lists those drives, preselects the one holding the current folder,
 * and on OK checks the chosen drive's backup folder, asks for confirmation and hands the work to
 * RestoreJob. startUp must run before the dialog is shown: it takes the lock the main program also
 * takes, and it repairs leftovers of a killed restore. Every way out ends in finish(), which
 * releases that lock, starts the main program and closes the dialog. The m_finished flag makes
 * that happen once, or not at all when startUp has already given up.
 */
#include "FrmRestore.h"

#include "common/BackupManifest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>

namespace rst {

namespace {

// Texts are built with CR LF breaks; message() turns them into plain line feeds before showing
// them.
const QString crlf = QStringLiteral("\r\n");

} // namespace

QMessageBox::StandardButton QtDesktop::message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    // The box is parented to the active modal widget, or else the active window, so it stays above
    // the restore dialog. The line breaks are replaced in a copy, so the caller's text is left
    // unchanged.
    QMessageBox box(icon, title, QString(text).replace(crlf, QStringLiteral("\n")), buttons,
                    QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                      : QApplication::activeWindow());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const int pressed = box.exec();
    // For standard buttons, exec() returns the StandardButton value that was pressed, so the
    // result can be cast straight back.
    return static_cast<QMessageBox::StandardButton>(pressed);
}

QList<Drive> QtDesktop::drives()
{
    QList<Drive> list;
    const auto volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        // Volumes that are invalid or not ready, and pseudo file systems, are not offered as
        // drives.
        if (!v.isValid() || !v.isReady() || kfs::isPseudoFileSystem(v.fileSystemType(), v.rootPath()))
            continue;
        const QString name = v.name().isEmpty() ? v.displayName() : v.name();
        // A volume whose name is just its root path shows only that path; otherwise the label
        // reads like "USB (/media/usb)".
        list << Drive{name == v.rootPath() ? v.rootPath() : QStringLiteral("%1 (%2)").arg(name, v.rootPath()),
                      v.rootPath()};
    }
    // The home folder is added last, so this list is never empty, even with no usable volumes.
    list << Drive{QStringLiteral("Home Folder (%1)").arg(QDir::homePath()), QDir::homePath()};
    return list;
}

bool QtDesktop::startProgram(const QString &program)
{
    const QFileInfo fi(program);
    // Only an absolute path to an existing executable file is started. A relative path is refused
    // rather than resolved against the current folder.
    if (!fi.isAbsolute() || !fi.isFile() || !fi.isExecutable())
        return false;
    return QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
}

// -------------------------------------------------------------------------------------------------

FrmRestore::FrmRestore(Desktop &desktop, QString appFolder, RestoreJob::Watch watch, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_desktop(desktop),
      m_app(QDir::cleanPath(std::move(appFolder))), m_watch(std::move(watch))
{
    setObjectName(QStringLiteral("FrmRestore"));
    setWindowTitle(QStringLiteral("Restore Backup"));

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

    // Drive1 starts at the drive that holds the current folder.
    m_drives = m_desktop.drives();
    const QString here = QDir::currentPath();
    int current = -1;
    qsizetype best = -1;
    // The preselected drive is the longest root that holds the current folder. Example: with
    // "/home/u/work" as the current folder, both "/" and "/home" hold it, and "/home" (5
    // characters) beats "/" (1).
    for (int i = 0; i < m_drives.size(); ++i) {
        Drive1->addItem(m_drives.at(i).label);
        const QString root = m_drives.at(i).rootPath;
        // A slash is added before the prefix test, so that "/homex" is not taken as lying on
        // "/home".
        const bool holds =
            here == root || here.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (holds && root.size() > best) {
            best = root.size();
            current = i;
        }
    }
    // With no holding root the first drive is chosen. With an empty list the combo has no current
    // item, and chosenBackupFolder then returns an empty path.
    Drive1->setCurrentIndex(current >= 0 ? current : 0);

    connect(CmdOK, &QPushButton::clicked, this, &FrmRestore::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmRestore::reject);

    adjustSize();
    // The dialog is centred only after adjustSize(), so rect() already has its final fixed size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

FrmRestore::~FrmRestore() = default;

bool FrmRestore::startUp(int lockWaitMs)
{
    auto lock = std::make_unique<QLockFile>(instanceLockPath(m_app));
    lock->setStaleLockTime(0);
    // tryLock waits up to lockWaitMs for the main program to end and release the lock.
    if (!lock->tryLock(lockWaitMs)) {
        m_desktop.message(QStringLiteral("Korvelle is still running. Close it before restoring a backup."),
                          QStringLiteral("Restore Backup"), QMessageBox::Critical);
        m_finished = true; // the main program is running: nothing to start
        // close() reaches closeEvent, whose finish() returns at once because m_finished is set, so
        // the running main program is not started a second time.
        close();
        return false;
    }
    m_lock = std::move(lock);

    // This job has no watch; it is used here only to repair an earlier run.
    RestoreJob job(m_app);
    RestoreJob::Leftover leftover = RestoreJob::Leftover::None;
    try {
        leftover = job.recoverLeftovers();
        switch (leftover) {
        case RestoreJob::Leftover::None:
            break;
        case RestoreJob::Leftover::StagingRemoved:
            m_desktop.message(QStringLiteral("An earlier restore was broken off before it changed any data. Its "
                                             "unfinished copy has been removed."),
                              QStringLiteral("Restore Backup"), QMessageBox::Warning);
            break;
        case RestoreJob::Leftover::RolledBack:
            m_desktop.message(QStringLiteral("An earlier restore was broken off while it replaced the data. The "
                                             "data as it was before that restore has been put back."),
                              QStringLiteral("Restore Backup"), QMessageBox::Warning);
            break;
        case RestoreJob::Leftover::Finished:
            m_desktop.message(QStringLiteral("An earlier restore was broken off after the backup had been put in "
                                             "place. The restored data is kept and the old data removed."),
                              QStringLiteral("Restore Backup"), QMessageBox::Warning);
            break;
        }
    } catch (const RestoreError &e) {
        // The old data is not back in place: the main program must not start on a half-swapped folder.
        m_desktop.message(QStringLiteral("An earlier restore was broken off and its data could not be put back "
                                         "in order:") +
                              crlf + crlf + e.text() + crlf + crlf +
                              QStringLiteral("Nothing more has been changed. Start restore again once the cause "
                                             "is mended; the old data is kept in ") +
                              job.asideFolder() + QStringLiteral("."),
                          QStringLiteral("Restore Backup"), QMessageBox::Critical);
        m_finished = true;
        // The lock is released but no program is started: with m_finished set, the close below
        // does not reach finish()'s restart.
        m_lock.reset();
        close();
        return false;
    }
    // After any repair, finish() restarts the main program and closes the dialog. The false return
    // tells the caller not to show the screen.
    if (leftover != RestoreJob::Leftover::None) {
        // The data is in order again: back to the main program, which handed the repair over.
        finish();
        return false;
    }
    return true;
}

void FrmRestore::enableControls(bool flag)
{
    Drive1->setEnabled(flag);
    CmdOK->setEnabled(flag);
    CmdCancel->setEnabled(flag);
    if (flag)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

QString FrmRestore::chosenBackupFolder() const
{
    const int i = Drive1->currentIndex();
    // An index of -1 (empty combo) or one past the list gives an empty path, which restoreBackup
    // reports as "no backup".
    if (i < 0 || i >= m_drives.size())
        return {};
    QString root = m_drives.at(i).rootPath;
    // Trailing slashes are cut off, so "/" becomes "" and gives "/KVLFBackup", while "/media/usb/"
    // gives "/media/usb/KVLFBackup".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // A backup broken off between its two renames left the whole previous backup aside.
    return kfs::folderOrItsOld(root + QStringLiteral("/KVLFBackup"));
}

void FrmRestore::onOK()
{
    restoreBackup(chosenBackupFolder());
}

void FrmRestore::restoreBackup(const QString &backupFolder)
{
    // Controls stay disabled for the whole attempt. Each early return that lets the user pick
    // again re-enables them; failed() ends the dialog instead.
    enableControls(false);
    if (backupFolder.isEmpty() || !QFileInfo(backupFolder).isDir()) {
        m_desktop.message(QStringLiteral("No Backup exists in this drive."), QStringLiteral("No Backup"),
                          QMessageBox::Critical);
        enableControls(true);
        return;
    }
    // A backup must hold data.dll and Pro01.pr as files and Data as a folder; otherwise the user
    // may choose another drive.
    if (!QFileInfo(backupFolder + QStringLiteral("/data.dll")).isFile() ||
        !QFileInfo(backupFolder + QStringLiteral("/Pro01.pr")).isFile() ||
        !QFileInfo(backupFolder + QStringLiteral("/Data")).isDir()) {
        m_desktop.message(QStringLiteral("Invalid Backup Format"), QStringLiteral("Invalid Format"),
                          QMessageBox::Critical);
        enableControls(true);
        return;
    }
    try {
        // The profile is read before asking, so that the confirmation can show when the backup was
        // made. A read failure ends the restore through failed(), not back at the drive choice.
        m_profile = readProfile(backupFolder + QStringLiteral("/Pro01.pr"));
    } catch (const RestoreError &e) {
        failed(e.text());
        return;
    }
    const QString question = QStringLiteral("Backup creation details :") + crlf + crlf + m_profile + crlf + crlf +
                             QStringLiteral("Are you sure you want to restore the backup?");
    if (m_desktop.message(question, QStringLiteral("Restore Backup"), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        enableControls(true);
        return;
    }

    // The backup is only read: whether it is whole is checked against its manifest, which a backup
    // made before manifests were written does not have.
    bool listed = false;
    try {
        // The manifest is read only to learn whether one exists. A manifest that is present but
        // cannot be read is a failure, while a missing one leads to the question below.
        listed = kfs::BackupManifest::read(backupFolder).has_value();
    } catch (const RestoreError &e) {
        failed(e.text());
        return;
    }
    if (!listed &&
        m_desktop.message(QStringLiteral("This backup holds no list of its files (it was made by an earlier version "
                                         "of Korvelle), so it cannot be verified that it is whole. Its databases "
                                         "are still checked before anything is replaced.") +
                              crlf + crlf + QStringLiteral("Do you want to restore it anyway?"),
                          QStringLiteral("Restore Backup"), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No) != QMessageBox::Yes) {
        enableControls(true);
        return;
    }

    setCursor(Qt::WaitCursor);
    RestoreJob job(m_app, m_watch);
    // Without a manifest the job refuses the backup unless the user has accepted it unverified
    // above.
    job.allowUnlisted = !listed;
    try {
        // run() blocks the dialog's thread until the swap is done. On a RestoreError the data in
        // place is as it was before.
        job.run(backupFolder);
    } catch (const RestoreError &e) {
        failed(e.text());
        return;
    }
    m_desktop.message(QStringLiteral("Data Restored Successfully."), QStringLiteral("Restoration Successfull"),
                      QMessageBox::Warning);
    finish();
}

void FrmRestore::failed(const QString &what)
{
    unsetCursor();
    // Even after a failure the main program is started again through finish().
    m_desktop.message(QStringLiteral("The backup could not be restored:") + crlf + crlf + what + crlf + crlf +
                          QStringLiteral("Your stock information has been left as it was."),
                      QStringLiteral("Restoration Failed"), QMessageBox::Critical);
    finish();
}

void FrmRestore::finish()
{
    // restoreBackup, failed, reject and closeEvent can all reach this; the flag makes the restart
    // and the end of the dialog happen only once.
    if (m_finished)
        return;
    m_finished = true;
    unsetCursor();
    // The main program takes the same lock when it starts.
    m_lock.reset();
    // The program started is the program folder (or, when none was set, the application folder)
    // plus "/KVL".
    const QString program = (m_programs.isEmpty() ? m_app : m_programs) + QStringLiteral("/KVL");
    if (!m_desktop.startProgram(program))
        m_desktop.message(QStringLiteral("Korvelle could not be started again (") + program +
                              QStringLiteral("). Please start it yourself."),
                          QStringLiteral("Restore Backup"), QMessageBox::Critical);
    // The dialog ends as Accepted however the restore went: cancelled, failed or done.
    done(QDialog::Accepted);
}

void FrmRestore::reject()
{
    // Cancel and Esc: nothing is touched; the main program starts again.
    if (!CmdCancel->isEnabled())
        return;
    finish();
}

void FrmRestore::closeEvent(QCloseEvent *event)
{
    // A close during a restore is refused. Once m_finished is set, for example after startUp gave
    // up, the close goes through and finish() does nothing.
    if (!m_finished && !CmdCancel->isEnabled()) {
        event->ignore(); // a restore is under way
        return;
    }
    finish();
    event->accept();
}

} // namespace rst
