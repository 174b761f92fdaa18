#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;
class EntryFormHolder;
class RecordView;

// The main window's backup commands. Each closes an open entry form first, and an open category
// is closed through the record view before the data files are copied or replaced.
class BackupCommands : public QObject
{
    Q_OBJECT

public:
    // The window parents the File Backup and Paper Backup dialogs. Message boxes, the drive list and
    // the start of the restore program go through the context's services.
    // The record view tells whether a category is open and lets go of it.
    BackupCommands(AppContext &context, RecordView &view, EntryFormHolder &entryForm, QWidget *window = nullptr);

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

private:
    AppContext &m_ctx;
    RecordView &m_view;
    EntryFormHolder &m_entryForm;
    QPointer<QWidget> m_window;
};

} // namespace kvl
