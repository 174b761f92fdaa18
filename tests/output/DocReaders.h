#pragma once

// Readers of the written documents, so the tests see what a word processor or a browser sees:
// the heading, the cell texts and the pictures, read back from the file.

#include "output/Document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <cctype>

namespace kvl::test {

struct ReadDocument
{
    bool wellFormed = false; // groups or elements balanced, nothing left open
    QString heading;
    QList<QStringList> rows; // cell texts, line breaks as "\n"
    QStringList pictures;    // per picture: the RTF picture kind, or the page's image address
};

// Reads RTF as written by the program: control words, escapes, \uN? with one fallback
// character, \line, \tab, \cell and \row; the font and colour tables and the empty header of
// the later pages are skipped.
inline ReadDocument readRtf(const QByteArray &rtf)
{
    ReadDocument doc;
    struct Group
    {
        QString destination;
    };
    QList<Group> groups;
    QString text;
    QStringList row;
    int depth = 0;
    bool ok = true;
    auto inside = [&](const char *name) {
        for (const Group &g : groups)
            if (g.destination == QLatin1String(name))
                return true;
        return false;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            groups.append(Group{});
            ++depth;
        } else if (c == '}') {
            if (groups.isEmpty()) {
                ok = false;
                break;
            }
            groups.removeLast();
            --depth;
        } else if (c == '\\') {
            const char n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
            if (n == '\\' || n == '{' || n == '}') {
                if (!inside("pict") && !inside("fonttbl") && !inside("colortbl"))
                    text += QLatin1Char(n);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            QByteArray word;
            while (j < rtf.size() && std::isalpha(uchar(rtf[j])))
                word += rtf[j++];
            QByteArray number;
            while (j < rtf.size() && (rtf[j] == '-' || std::isdigit(uchar(rtf[j]))))
                number += rtf[j++];
            if (j < rtf.size() && rtf[j] == ' ')
                ++j;
            i = j - 1;
            if (word == "fonttbl" || word == "colortbl" || word == "pict" || word == "header" || word == "headerf") {
                if (!groups.isEmpty())
                    groups.last().destination = QString::fromLatin1(word);
                if (word == "pict")
                    doc.pictures << QString();
            } else if (word == "jpegblip" || word == "pngblip") {
                doc.pictures.last() = QString::fromLatin1(word);
            } else if (word == "u") {
                text += QChar(char16_t(number.toInt()));
                ++i; // the fallback character
            } else if (word == "line") {
                text += QLatin1Char('\n');
            } else if (word == "tab") {
                text += QLatin1Char('\t');
            } else if (word == "cell") {
                row << text;
                text.clear();
            } else if (word == "row") {
                doc.rows << row;
                row.clear();
            } else if (word == "par" && inside("headerf")) {
                doc.heading = text;
                text.clear();
            }
        } else if (c == '\r' || c == '\n') {
            continue;
        } else if (!inside("pict") && !inside("fonttbl") && !inside("colortbl") && !inside("header")) {
            text += QLatin1Char(c);
        }
    }
    doc.wellFormed = ok && depth == 0;
    return doc;
}

// Reads a page as XML: the h1, the cells of the table and the addresses of the images.
inline ReadDocument readHtml(const QByteArray &html)
{
    ReadDocument doc;
    QXmlStreamReader xml(html);
    QString *target = nullptr;
    QString cell;
    QStringList row;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("h1"))
                target = &doc.heading;
            else if (name == QLatin1String("td")) {
                cell.clear();
                target = &cell;
            } else if (name == QLatin1String("br") && target)
                *target += QLatin1Char('\n');
            else if (name == QLatin1String("img"))
                doc.pictures << xml.attributes().value(QLatin1String("src")).toString();
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("td"))
                row << cell;
            else if (name == QLatin1String("tr")) {
                doc.rows << row;
                row.clear();
            }
            if (name == QLatin1String("td") || name == QLatin1String("h1"))
                target = nullptr;
        } else if (xml.isCharacters() && target) {
            *target += xml.text();
        }
    }
    doc.wellFormed = !xml.hasError();
    return doc;
}

// A printed list in columns: the field names in bold, entries, and the total row.
inline Document printedListOf(int fields)
{
    static const QStringList names = {"Particulars", "Date",    "Brand",   "Bin",   "Qty Details", "Quantity",
                                      "Category",    "Minimum", "Maximum", "Price", "Total"};
    Document doc;
    doc.heading = QStringLiteral("Pliers");
    doc.table = DocTable(5, fields);
    for (int c = 1; c <= fields; ++c) {
        QString name = names.at((c - 1) % names.size());
        if (c > names.size())
            name += QStringLiteral(" %1").arg(c);
        doc.table.cell(1, c).text = name;
        doc.table.cell(1, c).bold = true;
        for (int r = 2; r <= 4; ++r)
            doc.table.cell(r, c).text = c == 1 ? QStringLiteral("Long nose pliers with a red handle, size %1").arg(r)
                                               : QStringLiteral("%1").arg(r * 7);
    }
    doc.table.cell(5, fields).text = QStringLiteral("Rs. 8970");
    doc.table.cell(5, fields).bold = true;
    if (fields > 1)
        doc.table.cell(5, fields - 1).text = QStringLiteral("TOTAL: ");
    return doc;
}

} // namespace kvl::test
