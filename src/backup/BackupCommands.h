#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;

// The main window's file backup commands. What they need of the main window they ask for through
// the two signals, which must be connected directly (they are acted on before the command goes on).
class BackupCommands : public QObject
{
    Q_OBJECT

public:
    // The window parents the File Backup dialog. Message boxes, the drive list and the start of the
    // restore program go through the context's services.
    BackupCommands(AppContext &context, QWidget *window = nullptr);

public slots:
    // Make Backup (Shift+F2): closes the entry form; with a category open, asks to close it first
    // ("Open Category found"); then the File Backup dialog, modally.
    void makeBackup();
    // Restore Backup (Shift+F3): closes the entry form; after the user's Yes releases the open
    // category, starts the restore program from the application folder and ends this program at
    // once, without its shut-down steps. When the restore program cannot be started, the failure
    // goes to the error report and this program goes on.
    void restoreBackup();

signals:
    // The entry form is open (the context's frmNE flag): unload it and switch the control pad on.
    // frmNE is cleared afterwards.
    void entryFormCloseRequested();
    // Close the open category's record set with its database (closeDB true) and hide the grid; the
    // context's dbConnected must be false afterwards.
    void categoryCloseRequested();

private:
    void closeEntryFormIfOpen();

    AppContext &m_ctx;
    QPointer<QWidget> m_window;
};

} // namespace kvl
