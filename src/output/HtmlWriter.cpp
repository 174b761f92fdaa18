/*
 * Writes the document as one UTF-8 HTML page that is also well-formed XML, with each picture
 * copied once into a folder beside the page. saveHtmlPage first walks the rows to copy pictures
 * through copyPictures, which maps each source file to a page-relative address. It then walks them
 * again to write the table, and cellHtml turns each cell into markup using that map. The page goes
 * through QSaveFile, so it appears only when committed. A pictures folder made by the call is
 * removed on cancel or failure. htmlText escapes all text and attribute values.
 */
#include "HtmlWriter.h"

#include "common/KvlError.h"
#include "common/TextLines.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace kvl {

namespace {

// The "inside" rules drop the table's outer borders, used when the rows have no outside borders;
// cell borders inside stay.
const char *const style = "body { font-family: 'Times New Roman', serif; font-size: 10pt; }\n"
                          "h1 { text-align: center; font-weight: bold; font-size: 20pt; }\n"
                          "table { border-collapse: collapse; width: 100%; }\n"
                          "td { border: 1px solid #000000; padding: 2pt 5pt; vertical-align: top; }\n"
                          "table.inside > tbody > tr:first-child > td { border-top: none; }\n"
                          "table.inside > tbody > tr:last-child > td { border-bottom: none; }\n"
                          "table.inside > tbody > tr > td:first-child { border-left: none; }\n"
                          "table.inside > tbody > tr > td:last-child { border-right: none; }\n"
                          "td.middle { vertical-align: middle; }\n"
                          "td.bold { font-weight: bold; }\n"
                          "td.red { color: #ff0000; }\n"
                          "td.long { overflow-wrap: anywhere; }\n"
                          "img { display: block; }\n";

[[noreturn]] void fail(int number, const QString &what, const QString &path, const QString &reason)
{
    // The message reads as the action, the quoted native path, a colon and the reason.
    throw KvlError(number, QStringLiteral("%1 \"%2\": %3").arg(what, QDir::toNativeSeparators(path), reason));
}

void writeWhole(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(KvlError::PathNotFound, QStringLiteral("Could not create"), path, file.errorString());
    writeAllBytes(file, data, QStringLiteral("Could not write \"%1\"").arg(QDir::toNativeSeparators(path)));
    // commitWhole gives an empty string on success and the failure text otherwise.
    const QString failure = commitWhole(file);
    if (!failure.isEmpty())
        fail(KvlError::PermissionDenied, QStringLiteral("Could not write"), path, failure);
}

// Copies the readable pictures of the rows into the folder, once each; gives the address of
// each copy relative to the page, by source file. False when the walk was cancelled.
bool copyPictures(const DocRows &rows, const QString &folder, bool &madeFolder, QHash<QString, QString> &sources)
{
    // The folder name is percent-encoded for use in a URL, so a space in "My Stock_files" becomes
    // %20.
    const QString folderRef = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).fileName()));
    int number = 0;
    return rows.walk(DocWalk::Preparing, [&](const QVector<DocCell> &cells) {
        for (const DocCell &cell : cells) {
            const QString &file = cell.picture;
            if (file.isEmpty() || sources.contains(file))
                continue;
            const DocImage image = loadDocImage(file);
            if (image.isNull()) {
                // An unreadable picture is recorded with an empty address, so it is not tried
                // again and its cell gets no image.
                sources.insert(file, QString());
                continue;
            }
            // The folder is created only when the first readable picture is found, so a page with
            // no readable pictures leaves no folder.
            if (!madeFolder && !QFileInfo(folder).isDir()) {
                if (!QDir().mkpath(folder))
                    fail(KvlError::PathNotFound, QStringLiteral("Could not create the folder"), folder,
                         QStringLiteral("permission denied or no such place"));
                // madeFolder is the caller's flag, and it tells the caller it may remove the
                // folder on failure.
                madeFolder = true;
            }
            // Copies are numbered in order of first use with three digits: the third copy is
            // "picture003" followed by the image's suffix.
            const QString name =
                QStringLiteral("picture%1.%2").arg(++number, 3, 10, QLatin1Char('0')).arg(image.suffix());
            writeWhole(folder + QLatin1Char('/') + name, image.data);
            sources.insert(file, folderRef + QLatin1Char('/') + name);
        }
        // The callback itself never stops the walk, so a false result comes only from the walk.
        return true;
    });
}

// Whether the text holds a word too long for a narrow column. The browser breaks such a word
// where the window needs it, so the table stays inside the window; shorter words stay whole.
bool hasLongWord(QStringView text)
{
    constexpr qsizetype longWord = 24;
    qsizetype run = 0;
    for (const QChar c : text) {
        // Any whitespace resets the run. With longWord 24, a run of 25 non-space characters
        // returns true, and a run of 24 does not.
        run = c.isSpace() ? 0 : run + 1;
        if (run > longWord)
            return true;
    }
    return false;
}

QString cellHtml(const DocCell &cell, const QHash<QString, QString> &pictures)
{
    QStringList classes;
    if (cell.centreVertically)
        classes << QStringLiteral("middle");
    if (cell.bold)
        classes << QStringLiteral("bold");
    if (cell.red)
        classes << QStringLiteral("red");
    if (hasLongWord(cell.text))
        classes << QStringLiteral("long");
    QString out = classes.isEmpty() ? QStringLiteral("<td>")
                                    : QStringLiteral("<td class=\"%1\">").arg(classes.join(QLatin1Char(' ')));
    out += htmlText(cell.text);
    // A picture that is missing from the map, or was mapped to an empty address, gives no img
    // element.
    const QString source = cell.picture.isEmpty() ? QString() : pictures.value(cell.picture);
    if (!source.isEmpty())
        out += QStringLiteral("<img src=\"%1\" alt=\"\" style=\"width: %2pt; height: %3pt;\"/>")
                   .arg(htmlText(source))
                   .arg(docsize::picturePoints.width())
                   .arg(docsize::picturePoints.height());
    out += QStringLiteral("</td>");
    return out;
}

} // namespace

QString htmlText(QStringView text)
{
    // This test accepts exactly the characters the loop below leaves unchanged, so text with
    // nothing to escape is returned as a copy without rebuilding.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && u != u'"' && u != u'\'' && u != 0x7f &&
               !c.isSurrogate() && u < 0xfffe;
    });
    if (plain)
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&#39;");
            break;
        case u'\t':
            out += QLatin1Char(' ');
            break;
        // A CR LF pair becomes a single <br/>, and a lone CR also becomes one: "a\r\nb" gives
        // "a<br/>b".
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("<br/>");
            break;
        case u'\n':
            out += QStringLiteral("<br/>");
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0xfffe || c.unicode() == 0xffff)
                break; // no text to show, and not allowed in the page
            if (c.isSurrogate()) {
                // Only a complete pair is a character.
                if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                    out += c;
                    out += text[++i];
                }
                break;
            }
            out += c;
        }
    }
    return out;
}

QString pictureFolderOf(const QString &pagePath)
{
    const QFileInfo page(pagePath);
    // completeBaseName drops only the last suffix, so "my.page.htm" keeps its pictures in
    // "my.page_files".
    return page.absolutePath() + QLatin1Char('/') + page.completeBaseName() + QStringLiteral("_files");
}

bool saveHtmlPage(const QString &heading, const DocRows &rows, const QString &pagePath)
{
    const QString folder = pictureFolderOf(pagePath);
    // madeFolder is declared outside the try so the catch can see whether this call created the
    // folder.
    bool madeFolder = false;
    try {
        QHash<QString, QString> pictures;
        // Pictures are copied before the page file is opened, so every img address in the page is
        // already known.
        if (rows.hasPictures() && !copyPictures(rows, folder, madeFolder, pictures)) {
            if (madeFolder)
                QDir(folder).removeRecursively();
            return false;
        }

        QSaveFile file(pagePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail(KvlError::PathNotFound, QStringLiteral("Could not create the web page"), pagePath, file.errorString());
        const QString writeFailure =
            QStringLiteral("Could not write the web page \"%1\"").arg(QDir::toNativeSeparators(pagePath));
        auto put = [&](const QString &text) { writeAllBytes(file, text.toUtf8(), writeFailure); };
        const QString title = htmlText(heading);
        // The title is escaped once and used twice, in the title element and in the h1.
        put(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
                           "<style>\n%2</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                .arg(title, QString::fromLatin1(style)));
        put(rows.outsideBorders() ? QStringLiteral("<table>\n<tbody>\n")
                                  : QStringLiteral("<table class=\"inside\">\n<tbody>\n"));
        // The rows go to the file in large pieces.
        constexpr qsizetype pieceSize = 128 * 1024;
        QString out;
        const bool whole = rows.walk(DocWalk::Writing, [&](const QVector<DocCell> &cells) {
            out += QStringLiteral("<tr>");
            for (const DocCell &cell : cells)
                out += cellHtml(cell, pictures);
            out += QStringLiteral("</tr>\n");
            if (out.size() >= pieceSize) {
                put(out);
                out.clear();
            }
            return true;
        });
        if (!whole) {
            // cancelWriting discards the temporary file, so no page is written and any existing
            // file at pagePath stays as it was.
            file.cancelWriting();
            if (madeFolder)
                QDir(folder).removeRecursively();
            return false;
        }
        out += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
        // The last partial piece and the closing tags go out together before the commit.
        put(out);
        const QString failure = commitWhole(file);
        if (!failure.isEmpty())
            fail(KvlError::PermissionDenied, QStringLiteral("Could not write the web page"), pagePath, failure);
    } catch (...) {
        if (madeFolder)
            QDir(folder).removeRecursively();
        // Any error, including KvlError from fail, is rethrown after the cleanup.
        throw;
    }
    return true;
}

void saveHtmlPage(const Document &document, const QString &pagePath)
{
    saveHtmlPage(document.heading, TableRows(document.table), pagePath);
}

} // namespace kvl
