#include "BackupCommands.h"

#include "FrmFBackup.h"
#include "FrmPBackup.h"
#include "common/AppContext.h"
#include "common/EntryFormHolder.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "view/RecordView.h"

namespace kvl {

BackupCommands::BackupCommands(AppContext &context, RecordView &view, EntryFormHolder &entryForm, QWidget *window)
    : QObject(window), m_ctx(context), m_view(view), m_entryForm(entryForm), m_window(window)
{
    setObjectName(QStringLiteral("backupCommands"));
}

void BackupCommands::makeBackup()
{
    m_entryForm.closeEntryForm();
    if (m_view.isOpen()) {
        const QString question =
            m_ctx.current.categoryTable +
            QStringLiteral(" category is currently open. You can make or restore data only when none of the "
                           "categories are open. Do you want to close this category now?");
        if (m_ctx.services().message(question, QStringLiteral("Open Category found"), MsgIcon::Exclamation,
                                     MsgButtons::YesNo) != MsgAnswer::Yes)
            return;
        // The data files are about to be copied: the category's database is let go of, and the
        // commands that need an open table go off with the grid.
        m_view.release();
    }
    FrmFBackup dialog(m_ctx, m_window);
    dialog.exec();
}

void BackupCommands::paperBackup()
{
    m_entryForm.closeEntryForm();
    FrmPBackup dialog(m_ctx, m_window);
    dialog.exec();
}

void BackupCommands::restoreBackup()
{
    m_entryForm.closeEntryForm();
    const QString question =
        QStringLiteral("Restoring backup will replace all the current stock information with the backed up "
                       "information.Are you sure you want to do this?") +
        QStringLiteral("\r\n\r\n") +
        QStringLiteral("Note: Please note that the application will be shutdown and restarted automatically after "
                       "restoration.");
    if (m_ctx.services().message(question, QStringLiteral("Restore Backup"), MsgIcon::Question, MsgButtons::YesNo, 1) !=
        MsgAnswer::Yes)
        return;
    // Every change is committed when its command ends; releasing the file is all that is left to do.
    m_view.release();
    const QString program = m_ctx.paths().program(QStringLiteral("restore"));
    if (!m_ctx.services().startProgram(program)) {
        m_ctx.services().errorReport(
            KvlError(KvlError::FileNotFound, QStringLiteral("Cannot start the restore program %1.").arg(program)));
        return;
    }
    m_ctx.services().quit(0);
}

} // namespace kvl
