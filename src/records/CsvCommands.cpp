/*
 * Runs the CSV export and import commands for the category open in the record view. Each command
 * checks that a category is shown, then asks for a file through the services. It runs exportCsv or
 * a CsvImport under a window-modal progress dialog whose Cancel ends the run, and reports the
 * outcome in a message. Errors thrown inside go through runCommand, and a successful import emits
 * entriesAdded with the count of new entries.
 */
#include "CsvCommands.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "records/CsvExchange.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include <memory>

namespace kvl {

namespace {

const QString ExportTitle = QStringLiteral("Export to CSV");
const QString ImportTitle = QStringLiteral("Import from CSV");
const QString CsvFilter = QStringLiteral("CSV files (*.csv *.CSV);;All files (*)");
// The dialog counts from 0 to 1000, so progress is shown in thousandths of the total.
constexpr int ProgressSteps = 1000;

// A progress dialog driven by a CsvProgress callback; its Cancel button cancels the run.
class ProgressBar
{
public:
    ProgressBar(QWidget *window, const QString &label, const QString &title)
        : m_dialog(std::make_unique<QProgressDialog>(label, QStringLiteral("Cancel"), 0, ProgressSteps, window))
    {
        m_dialog->setObjectName(QStringLiteral("CsvProgress"));
        m_dialog->setWindowTitle(title);
        m_dialog->setWindowModality(Qt::WindowModal);
        // The dialog appears only once a run has lasted 300 ms.
        m_dialog->setMinimumDuration(300);
        m_dialog->setAutoClose(false);
        // Reaching the last step neither hides nor resets the dialog; it goes only when the
        // ProgressBar is destroyed.
        m_dialog->setAutoReset(false);
        m_dialog->setValue(0);
    }

    CsvProgress callback()
    {
        return [this](qint64 done, qint64 total) {
            // 250 of 1000 and 3 of 12 both give step 250; a total of 0 jumps straight to the full
            // bar.
            const int step = total > 0 ? int(done * ProgressSteps / total) : ProgressSteps;
            if (step != m_dialog->value())
                m_dialog->setValue(step);
            // Processing events here lets a click on Cancel register; returning false asks the run
            // to stop.
            QCoreApplication::processEvents();
            return !m_dialog->wasCanceled();
        };
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

CsvCommands::CsvCommands(AppContext &context, RecordView &view, QWidget *window, QObject *parent)
    : QObject(parent), m_ctx(context), m_view(view), m_control(*view.Adodc1), m_window(window)
{
    setObjectName(QStringLiteral("CsvCommands"));
}

bool CsvCommands::categoryOpen(const QString &title, bool searchResult)
{
    // Export also accepts shown search results, while import needs the browsed category.
    const bool shown = m_view.mode() == RecordView::Mode::Browsing ||
                       (searchResult && m_view.mode() == RecordView::Mode::Searching);
    if (shown && m_control.recordSet()->isOpen() && !m_ctx.current.categoryTable.isEmpty())
        return true;
    m_ctx.services().message(QStringLiteral("Please open a category first."), title, MsgIcon::Exclamation);
    return false;
}

void CsvCommands::onExportCsv()
{
    if (!categoryOpen(ExportTitle, true))
        return;
    runCommand(m_ctx.services(), [&] {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString suggested = QDir(home.isEmpty() ? QDir::homePath() : home)
                                      .filePath(m_ctx.current.categoryTable + QStringLiteral(".csv"));
        QString path = m_ctx.services().chooseSaveFile(ExportTitle, CsvFilter, suggested);
        if (path.isEmpty())
            return;
        // A name without a suffix such as "entries" becomes "entries.csv"; any other suffix is
        // kept as chosen.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".csv");

        qint64 written = 0;
        {
            // Scoped, so the progress dialog is gone before the result message appears.
            ProgressBar progress(m_window, QStringLiteral("Writing the entries..."), ExportTitle);
            written = exportCsv(*m_control.recordSet(), m_control.database(), path, progress.callback());
        }
        if (written < 0)
            return; // cancelled: the file was left as it was
        // For 3 entries the plural text fills %1 with the count, leaving %2 for the path; the
        // singular text uses %1 for the path.
        m_ctx.services().message(
            (written == 1 ? QStringLiteral("1 entry was written to %1.")
                          : QStringLiteral("%1 entries were written to %2.").arg(written))
                .arg(QDir::toNativeSeparators(path)),
            ExportTitle, MsgIcon::Information);
    });
}

void CsvCommands::onImportCsv()
{
    if (!categoryOpen(ImportTitle, false))
        return;
    runCommand(m_ctx.services(), [&] {
        const QString home = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path =
            m_ctx.services().chooseOpenFile(ImportTitle, CsvFilter, home.isEmpty() ? QDir::homePath() : home);
        if (path.isEmpty())
            return;

        Database &db = m_control.database();
        const QString table = m_ctx.current.categoryTable;
        CsvImport import(path, db.columns(table));
        // The problem is read when refused runs, so the message describes whichever step failed.
        auto refused = [&] {
            m_ctx.services().message(QStringLiteral("Nothing was imported.\r\n\r\n") + import.problem().describe(),
                                     ImportTitle, MsgIcon::Exclamation);
        };
        if (!import.open()) {
            refused();
            return;
        }
        if (!import.unknownColumns().isEmpty()) {
            const QString names =
                QLatin1Char('"') + import.unknownColumns().join(QStringLiteral("\", \"")) + QLatin1Char('"');
            const MsgAnswer answer = m_ctx.services().message(
                QStringLiteral("These columns are not fields of this category and will be left out: %1.\r\n\r\n"
                               "Import the other columns?")
                    .arg(names),
                ImportTitle, MsgIcon::Question, MsgButtons::YesNo, 1);
            if (answer != MsgAnswer::Yes)
                return;
        }

        bool added = false;
        {
            ProgressBar progress(m_window, QStringLiteral("Checking and adding the entries..."), ImportTitle);
            if (m_codeHolderOf) // the look-up is made only when the file gives a code
                import.setCodeHolderOf([this, holderOf = CodeHolderOf()](const QString &code) mutable {
                    if (!holderOf)
                        holderOf = m_codeHolderOf();
                    return holderOf(code);
                });
            added = import.run(db, table, progress.callback());
        }
        // A cancelled run ends silently, with neither a refusal nor a count.
        if (import.cancelled())
            return;
        if (!added) {
            refused();
            return;
        }
        emit entriesAdded(import.added());
        QString text = (import.added() == 1 ? QStringLiteral("1 entry was added to %1.")
                                            : QStringLiteral("%1 entries were added to %2.").arg(import.added()))
                           .arg(table);
        // Fields without a column are listed in quotes, for example "Brand", "Code".
        if (!import.defaultedFields().isEmpty())
            text +=
                QStringLiteral("\r\n\r\nThe file has no column for %1; those fields got the values a new entry "
                               "gets.")
                    .arg(QLatin1Char('"') + import.defaultedFields().join(QStringLiteral("\", \"")) + QLatin1Char('"'));
        m_ctx.services().message(text, ImportTitle, MsgIcon::Information);
    });
}

} // namespace kvl
