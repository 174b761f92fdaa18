/*
 * Reads and writes the brand list file and completes a typed brand from a list in memory.
 * openBrands splits each line into comma-separated items, and saveBrands hands the list to
 * writeTextLines.
 */
#include "BrandList.h"

#include "common/TextLines.h"

#include "common/KvlError.h"

#include <QFile>

namespace kvl {

QStringList openBrands(const QString &path)
{
    QStringList brands;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return brands;
    const QStringList lines = decodeText(file.readAll()).split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only an empty final piece is skipped. An empty line elsewhere yields one empty brand,
        // and so does a trailing comma.
        if (line.isEmpty() && n == lines.size() - 1)
            break; // the line end of the last line
        qsizetype i = 0;
        do {
            while (i < line.size() && line.at(i).isSpace())
                ++i;
            QString item;
            // The line ` "A, B" x , C` gives "A, B", then "C"; the " x " between the quote and the
            // comma is lost.
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
                const qsizetype end = close < 0 ? line.size() : close;
                item = line.mid(i + 1, end - i - 1);
                i = close < 0 ? line.size() : close + 1;
                while (i < line.size() && line.at(i) != QLatin1Char(','))
                    ++i; // anything between the closing quote and the comma is dropped
            } else {
                const qsizetype comma = line.indexOf(QLatin1Char(','), i);
                const qsizetype end = comma < 0 ? line.size() : comma;
                item = line.mid(i, end - i).trimmed();
                i = end;
            }
            brands << item;
            if (i < line.size() && line.at(i) == QLatin1Char(','))
                ++i;
            else
                break;
        } while (true);
    }
    return brands;
}

void saveBrands(const QString &path, const QStringList &brandNames)
{
    writeTextLines(path, brandNames);
}

BrandCompletion completeBrand(const QStringList &brandNames, const QString &typed, int typedKeys)
{
    BrandCompletion c;
    c.text = typed;
    for (const QString &brand : brandNames) {
        // With ["Ab", "Abc", "Abcd"], typed "A" and typedKeys 1, the text grows "A" → "Ab" → "Abc"
        // → "Abcd", and the selection starts at 1 with length 3. Empty typed text never completes.
        if (!c.text.isEmpty() && brand.startsWith(c.text, Qt::CaseSensitive)) {
            c.text = brand;
            c.completed = true;
        }
    }
    // keep is held within the text, so a typedKeys larger than the text selects nothing.
    const int keep = qBound(0, typedKeys, int(c.text.size()));
    c.selectionStart = keep;
    c.selectionLength = c.completed ? int(c.text.size()) - keep : 0;
    return c;
}

} // namespace kvl
