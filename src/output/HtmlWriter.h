#pragma once

#include "Document.h"

#include <QString>
#include <QStringView>

namespace kvl {

// Web pages: the document as one HTML page in UTF-8, written so that it is also well-formed
// XML. The heading stands above the table; the pictures are copied into a folder beside the
// page, named after it ("Stock.htm" keeps them in "Stock_files").

// A text as HTML: & < > " ' as entities, line breaks as <br/>, other control characters dropped.
QString htmlText(QStringView text);

// The folder that holds the pictures of the page at pagePath.
QString pictureFolderOf(const QString &pagePath);

// Writes the page and its pictures. The page file is written whole or not at all, after its
// pictures; a pictures folder this call made is removed again when the page cannot be written.
// Throws KvlError on failure.
void saveHtmlPage(const Document &document, const QString &pagePath);
// The same with rows walked as they are written; false, with no page written and a pictures
// folder this call made removed again, when the walk was cancelled.
bool saveHtmlPage(const QString &heading, const DocRows &rows, const QString &pagePath);

} // namespace kvl
