#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;
class DataControl;

// The main window's backup commands. What they need of the main window they ask for through
// the two signals, which must be connected directly (they are acted on before the command goes on).
class BackupCommands : public QObject
{
    Q_OBJECT

public:
    // The window parents the File Backup and Paper Backup dialogs. Message boxes, the drive list and
    // the start of the restore program go through the context's services.
    // recordView is the record view's data control, which tells whether a category is open.
    BackupCommands(AppContext &context, const DataControl &recordView, QWidget *window = nullptr);

public slots:
    // Make Backup (Shift+F2): closes the entry form; with a category open, asks to close it first
    // ("Open Category found"); then the File Backup dialog, modally.
    void makeBackup();
    // Restore Backup (Shift+F3): closes the entry form; after the user's Yes releases the open
    // category, starts the restore program from the application folder and ends this program at
    // once, without its shut-down steps. When the restore program cannot be started, the failure
    // goes to the error report and this program goes on.
    void restoreBackup();

    // Paper Backup (Shift+F1): closes the entry form, then the Paper Backup dialog, modally. An open
    // category stays open: its database is only read.
    void paperBackup();

signals:
    // Unload the entry form if it is open and switch the control pad on.
    void entryFormCloseRequested();
    // Close the open category's record set with its database (closeDB true) and hide the grid; the
    // record view's data control must no longer be bound afterwards.
    void categoryCloseRequested();

private:
    AppContext &m_ctx;
    const DataControl &m_data;
    QPointer<QWidget> m_window;
};

} // namespace kvl
