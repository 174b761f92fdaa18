#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <memory>

#include "RestoreFiles.h"

class QComboBox;
class QLabel;
class QLockFile;
class QPushButton;

namespace rst {

// A place a backup can lie on: a mounted volume or the home folder.
struct Drive
{
    QString label;
    QString rootPath;
};

// What the restore program asks of the desktop, so tests can script the answers.
class Desktop
{
public:
    virtual ~Desktop() = default;
    // A message box over the restore window; returns the button pressed.
    virtual QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // The mounted volumes (pseudo file systems left out) and the home folder.
    virtual QList<Drive> drives() = 0;
    // Starts a program by its absolute path, without arguments and without waiting.
    virtual bool startProgram(const QString &program) = 0;
};

// The desktop as the running program sees it.
class QtDesktop : public Desktop
{
public:
    QMessageBox::StandardButton message(const QString &text, const QString &title, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QList<Drive> drives() override;
    bool startProgram(const QString &program) override;
};

// The lock the main program holds while it runs, keyed by the application folder. The restore
// program holds it too, so that only one of the two runs at a time.
using kfs::instanceLockPath;

// The restore program's one screen: pick the drive that holds the backup, confirm, and the data
// folder and the category list file are replaced by the backup's. Every way out starts the main
// program again and closes the screen, which ends the program.
class FrmRestore : public QDialog
{
    Q_OBJECT

public:
    // appFolder: the folder that holds the data (the data folder and the category list), which is
    // the programs' folder unless that cannot be written (kfs::dataRoot). watch: told what the
    // restore job does as it goes (RestoreJob::Watch).
    FrmRestore(Desktop &desktop, QString appFolder, RestoreJob::Watch watch = {}, QWidget *parent = nullptr);
    ~FrmRestore() override;

    // The folder of the main program started when the restore ends, when it is not appFolder.
    void setProgramFolder(const QString &folder) { m_programs = folder; }

    // Before the screen is shown: waits up to lockWaitMs for the main program to end, then puts
    // the leftovers of a killed earlier restore in order. Returns false when the program must end
    // at once: the main program is still running, or leftovers were put in order (the main program
    // is then started again, as after any restore); the screen is then closed already.
    bool startUp(int lockWaitMs = 10000);

    void enableControls(bool flag);
    // OK: restores the backup in drive + "/KVLFBackup" (or the "KVLFBackup.old" that a backup
    // broken off between its renames left as the only whole one).
    void restoreBackup(const QString &backupFolder);
    // The backup folder of the drive chosen in Drive1.
    QString chosenBackupFolder() const;

    // Starts the main program, releases the lock and closes the screen.
    void finish();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *Label1;
    QComboBox *Drive1;
    QPushButton *CmdOK;
    QPushButton *CmdCancel;

    // A restore that did not happen: says what went wrong, then the main program starts again.
    void failed(const QString &what);
    void onOK();

    Desktop &m_desktop;
    QString m_app;
    QString m_programs; // empty: m_app
    RestoreJob::Watch m_watch;
    QString m_profile;
    QList<Drive> m_drives;
    std::unique_ptr<QLockFile> m_lock;
    bool m_finished = false;
};

} // namespace rst
