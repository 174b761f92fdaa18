#pragma once

#include <QDateTime>
#include <QString>

namespace kvl {

class DocRows;
struct Document;
class Services;

// Where printed lists and web pages are written.

// The folder of the web pages on a drive: "InventoryWeb" directly under its root.
QString webPageFolder(const QString &driveRoot);
// A web page of that folder: the page name exactly as typed, blanks included, and ".htm".
QString webPagePath(const QString &driveRoot, const QString &pageName);

// The folder of the printed lists: "Korvelle" in the user's documents folder (the home folder
// when the desktop names none). It lies outside the application folder, so the lists stay
// where the user can find them and open them again.
QString defaultPrintFolder();

// A name as one file or folder name that stays inside its folder: "/", "\" and control characters
// become "_", blanks at the ends are dropped, and the prefix goes before a name that would be
// empty or start with "." (so never "." or ".." and never hidden).
QString safeFileName(const QString &name, const QString &prefix);

// A new file for a printed list in the folder: the category's name and the moment, e.g.
// "Pliers 2024-03-01 14.05.09.doc"; " (2)", " (3)", ... are added before the ending when a
// file of that name is already there. Characters a file name cannot hold become "_". `suffix`
// is the file's ending without the full stop: "doc" for the word-processor document, "pdf".
QString newPrintedListPath(const QString &folder, const QString &name, const QDateTime &when,
                           const QString &suffix = QStringLiteral("doc"));

// The two forms of a printed list.
enum class ListFormat {
    WordProcessor, // RTF under the name of a ".doc" file
    Pdf,
};

// Writes the document as a new printed list of the folder (made when missing) and returns the
// file's path; see newPrintedListPath for its name. Throws KvlError when it cannot be written.
QString savePrintedList(const Document &document, ListFormat format, const QString &folder, const QString &name,
                        const QDateTime &when);
// The same with rows walked as they are written; empty, with no file written, when the walk
// was cancelled.
QString savePrintedList(const QString &heading, const DocRows &rows, ListFormat format, const QString &folder,
                        const QString &name, const QDateTime &when);

// Asks where to write a report as a word-processor document, a PDF or a CSV file, suggesting a
// new printed-list file named after `name` (see newPrintedListPath); a name without one of those
// endings gets ".doc". Empty when the user cancelled.
QString chooseReportFile(Services &services, const QString &title, const QString &name);

// Opens a printed list with the desktop's program for it; when none opens it, says where the
// file is (exclamation, OK). Returns whether it opened.
bool openPrintedList(Services &services, const QString &path, ListFormat format);

} // namespace kvl
