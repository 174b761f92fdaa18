/*
 * Handles the Generate Print, Generate PDF and Generate Web Page commands for the entries the
 * record view shows. Each command first passes canGenerate, then opens the Print Parameters dialog
 * through showPrintParams; the web page first goes through the Select Drive dialog, whose callback
 * opens Print Parameters on top of it. When the user generates, generate disables the dialog and
 * builds a PrintedList from the open record set. It writes a web page or a printed list, reporting
 * progress and checking for Cancel as rows are walked, and then opens or reports the result and
 * closes the dialog.
 */
#include "OutputCommands.h"

#include "FrmDriveSelector.h"
#include "HtmlWriter.h"
#include "OutputFiles.h"
#include "PrintLayouts.h"
#include "PrintParams.h"
#include "common/AppContext.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "store/DataControl.h"
#include "view/RecordView.h"
#include "store/RecordSet.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>

namespace kvl {

// m_data is bound to the view's Adodc1 control, so the records are those the view currently shows.
OutputCommands::OutputCommands(AppContext &context, RecordView &view, QWidget *mainWindow)
    : QObject(mainWindow), m_ctx(context), m_view(view), m_data(*view.Adodc1), m_main(mainWindow),
      m_printFolder(defaultPrintFolder())
{}

bool OutputCommands::canGenerate()
{
    Services &services = m_ctx.services();
    if (m_view.hidesFields()) {
        services.message(QStringLiteral("All the fields are required to perform this task."),
                         QStringLiteral("All Fields Required"), MsgIcon::Exclamation);
        return false;
    }
    const RecordSet *records = m_data.recordSet();
    // Both a record set that is not open and one with no records give the same message.
    if (!records->isOpen() || records->isEmpty()) {
        services.message(QStringLiteral("No records available to perform this task"), QStringLiteral("Empty Records"),
                         MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void OutputCommands::onPrint()
{
    if (!canGenerate())
        return;
    showPrintParams(m_main, false, {}, {}, ListFormat::WordProcessor);
}

void OutputCommands::onPdf()
{
    if (!canGenerate())
        return;
    showPrintParams(m_main, false, {}, {}, ListFormat::Pdf);
}

void OutputCommands::onWebPage()
{
    if (!canGenerate())
        return;
    // selector is assigned after the dialog is built. The callback runs only from OK during exec,
    // so by then it points at the dialog and Print Parameters opens on top of Select Drive.
    FrmDriveSelector *selector = nullptr;
    FrmDriveSelector dialog(
        m_ctx,
        [this, &selector](const QString &root, const QString &name) { showPrintParams(selector, true, root, name, ListFormat::WordProcessor); },
        m_main);
    selector = &dialog;
    dialog.exec();
}

void OutputCommands::showPrintParams(QWidget *parent, bool makeWeb, const QString &driveRoot, const QString &pageName,
                                     ListFormat format)
{
    std::optional<PrintParams::WebPage> webPage;
    if (makeWeb)
        webPage = PrintParams::WebPage{driveRoot, pageName};
    PrintParams dialog(m_ctx.services(), m_ctx.current.categoryTable, webPage, parent);
    QStringList fields = m_ctx.current.fieldNames;
    // Picture is left out of the choosable fields.
    removeFromCollection(fields, QStringLiteral("Picture"));
    dialog.setFields(fields);
    // The lambda captures the stack dialog by reference; it can only fire during exec, while the
    // dialog exists.
    connect(&dialog, &PrintParams::generate, this, [this, &dialog, format] { generate(dialog, format); });
    dialog.exec();
}

namespace {

// Lists from this many entries say how far they are.
constexpr qint64 longList = 2000;

// Numbers use the default locale, so in an English locale (DocWalk::Writing, 500, 3000) gives
// "Please wait... 500 of 3,000 entries written".
QString progressText(DocWalk why, qint64 done, qint64 total)
{
    const QLocale locale;
    return QStringLiteral("Please wait... %1 of %2 entries %3")
        .arg(locale.toString(done), locale.toString(total),
             why == DocWalk::Preparing ? QStringLiteral("read") : QStringLiteral("written"));
}

} // namespace

void OutputCommands::generate(PrintParams &dialog, ListFormat format)
{
    Services &services = m_ctx.services();
    dialog.setProgress(QStringLiteral("Please wait while your task is being completed."));
    dialog.enableAll(false);
    // User input is excluded here so the progress text paints without any click being handled yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QString written;
    bool cancelled = false;
    {
        // The value from quietMoves lives only until the closing brace, so it ends before any
        // message or document is opened.
        const auto quiet = m_data.recordSet()->quietMoves();
        runCommand(services, [&] {
            const RecordSet &records = *m_data.recordSet();
            const QString heading = dialog.heading();
            const bool pictures = dialog.showPicture();
            PrintedList list(pictures ? ListLayout::BesidePictures : ListLayout::InColumns, dialog.chosenFields(),
                             records, pictures ? picturesFolderLookup(m_ctx.current.picturesPath) : PictureLookup());
            // The list is written as the entries are read; now and then the dialog takes input,
            // of which only Cancel is enabled.
            list.setProgress([&](DocWalk why, qint64 done, qint64 total) {
                // Lists under 2000 entries keep the first waiting text; 2000 entries and more show
                // counts.
                if (total >= longList)
                    dialog.setProgress(progressText(why, done, total));
                // User input is processed here so Cancel can be clicked; returning false stops the
                // walk.
                QCoreApplication::processEvents();
                cancelled = dialog.cancelRequested();
                return !cancelled;
            });
            if (dialog.makesWebPage()) {
                const QString page = webPagePath(dialog.rootDrive(), dialog.webPageName());
                // A cancelled walk returns false and leaves written empty.
                if (saveHtmlPage(heading, list, page))
                    written = page;
            } else {
                // The category table name is the file-name stem of the printed list.
                written = savePrintedList(heading, list, format, m_printFolder, m_ctx.current.categoryTable,
                                          QDateTime::currentDateTime());
            }
        });
    }

    // written stays empty when the lambda threw or the walk was cancelled, so nothing is announced
    // or opened.
    if (!written.isEmpty()) {
        emit documentWritten(written);
        if (dialog.makesWebPage()) {
            services.message(QStringLiteral("Web Page created Successfully."), QStringLiteral("We Page Created"),
                             MsgIcon::Exclamation);
        } else {
            openPrintedList(services, written, format);
        }
    }
    dialog.enableAll(true);
    dialog.setProgress({});
    // Only a cancel rejects; a failed write still closes the dialog with accept.
    if (cancelled)
        dialog.done(QDialog::Rejected);
    else
        dialog.accept();
}

} // namespace kvl
