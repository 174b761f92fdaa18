/*
 * Chooses where output files go and writes or opens printed lists. Web pages live in an
 * "InventoryWeb" folder under a drive root, and printed lists in a per-user print folder under
 * names built from a safe form of a name plus a timestamp, with " (n)" added until unused.
 * savePrintedList creates the folder, picks the path, and writes a PDF or a word-processor
 * document. openPrintedList hands the file to the desktop and explains where it is when nothing
 * opens it.
 */
#include "OutputFiles.h"

#include "Document.h"
#include "PdfWriter.h"
#include "RtfWriter.h"
#include "common/KvlError.h"
#include "common/Services.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvl {

QString webPageFolder(const QString &driveRoot)
{
    return QDir(driveRoot).filePath(QStringLiteral("InventoryWeb"));
}

QString webPagePath(const QString &driveRoot, const QString &pageName)
{
    // For root "D:/" and name "Stock" this gives "D:/InventoryWeb/Stock.htm".
    return webPageFolder(driveRoot) + QLatin1Char('/') + pageName + QStringLiteral(".htm");
}

QString defaultPrintFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When no documents location is known, the folder goes under the home directory.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Korvelle"));
}

QString safeFileName(const QString &name, const QString &prefix)
{
    QString safe;
    for (const QChar c : name)
        safe += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20) ? QLatin1Char('_') : c;
    safe = safe.trimmed();
    // An empty result or a leading dot gets the prefix: "" gives "List" and ".x" gives "List.x".
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(prefix);
    return safe;
}

QString newPrintedListPath(const QString &folder, const QString &name, const QDateTime &when, const QString &suffix)
{
    const QString safe = safeFileName(name, QStringLiteral("List"));
    // The stem is the safe name, a space, and the time as yyyy-MM-dd hh.mm.ss; the dots keep
    // colons out of the file name.
    const QString stem =
        QDir(folder).filePath(safe + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")));
    const QString ending = QLatin1Char('.') + suffix;
    QString path = stem + ending;
    // Clashes give " (2)", then " (3)", and so on until the path is unused.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral(" (%1)").arg(n) + ending;
    return path;
}

QString savePrintedList(const QString &heading, const DocRows &rows, ListFormat format, const QString &folder,
                        const QString &name, const QDateTime &when)
{
    if (!QDir().mkpath(folder))
        throw KvlError(KvlError::PathNotFound,
                       QStringLiteral("The folder \"%1\" could not be created.").arg(QDir::toNativeSeparators(folder)));
    const bool pdf = format == ListFormat::Pdf;
    const QString file = newPrintedListPath(folder, name, when, pdf ? QStringLiteral("pdf") : QStringLiteral("doc"));
    // savePdf counts as whole for any result of zero or more, saveRtf by its bool; a negative or
    // false result gives an empty path.
    const bool whole = pdf ? savePdf(heading, rows, file) >= 0 : saveRtf(heading, rows, file);
    return whole ? file : QString();
}

QString savePrintedList(const Document &document, ListFormat format, const QString &folder, const QString &name,
                        const QDateTime &when)
{
    return savePrintedList(document.heading, TableRows(document.table), format, folder, name, when);
}

bool openPrintedList(Services &services, const QString &path, ListFormat format)
{
    if (services.openDocument(path))
        return true;
    const QString program =
        format == ListFormat::Pdf ? QStringLiteral("a PDF viewer") : QStringLiteral("a word processor");
    // The message gives the native path and names the kind of program for the format.
    services.message(QStringLiteral("No program could be found to open the printed list. It has been saved "
                                    "as \"%1\"; open it with %2 to print it.")
                         .arg(QDir::toNativeSeparators(path), program),
                     QStringLiteral("Printed List Saved"), MsgIcon::Exclamation);
    return false;
}

QString chooseReportFile(Services &services, const QString &title, const QString &name)
{
    // The three-argument call uses the default suffix of newPrintedListPath.
    const QString suggested = newPrintedListPath(defaultPrintFolder(), name, QDateTime::currentDateTime());
    QString path = services.chooseSaveFile(title,
                                           QStringLiteral("Word processor document (*.doc);;PDF document (*.pdf);;"
                                                          "CSV file (*.csv)"),
                                           suggested);
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Any other suffix gets ".doc" added, so "report.txt" becomes "report.txt.doc"; ".rtf" is kept
    // even though the filter does not offer it.
    if (suffix != QLatin1String("doc") && suffix != QLatin1String("rtf") && suffix != QLatin1String("pdf") &&
        suffix != QLatin1String("csv"))
        path += QStringLiteral(".doc");
    return path;
}

} // namespace kvl
