#pragma once

#include <QDateTime>
#include <QString>

namespace kvl {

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
// file of that name is already there. Characters a file name cannot hold become "_".
QString newPrintedListPath(const QString &folder, const QString &name, const QDateTime &when);

} // namespace kvl
