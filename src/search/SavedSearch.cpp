/*
 * Reads and writes two small text files of saved search settings. One holds field/value criteria
 * as pairs of lines marked "(" and ")". The other holds three field sets as lines prefixed with
 * the digits 1 to 3. Writing turns every line break in a name or value into a space, so each entry
 * stays on its own line. keepExisting filters either kind of list down to the fields of a given
 * list, keeping order.
 */
#include "SavedSearch.h"

#include "common/TextLines.h"

namespace kvl {

namespace {

// A line break would split an entry in two; the boxes that give names and values hold none.
QString oneLine(QString text)
{
    // Example: "A\r\nB" becomes "A  B", with two spaces.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

Criteria readQueries(const QString &path)
{
    Criteria criteria;
    QString field;
    bool haveField = false;
    for (const QString &line : readTextLines(path)) {
        // A second "(" line before any ")" line replaces the pending field, so the earlier field
        // is dropped. A bare "(" gives an empty field, and the value after it is ignored.
        if (line.startsWith(QLatin1Char('('))) {
            field = line.mid(1);
            haveField = !field.isEmpty();
        } else if (line.startsWith(QLatin1Char(')')) && haveField) {
            // A field already read keeps its first value; later values for it are skipped.
            const bool known = std::any_of(criteria.cbegin(), criteria.cend(),
                                           [&](const Criterion &c) { return c.field == field; });
            if (!known)
                criteria.append({field, line.mid(1)});
            haveField = false;
        }
    }
    return criteria;
}

void writeQueries(const QString &path, const Criteria &criteria)
{
    QStringList lines;
    for (const Criterion &c : criteria)
        lines << QStringLiteral("(") + oneLine(c.field) << QStringLiteral(")") + oneLine(c.value);
    writeTextLines(path, lines);
}

FieldSets readSets(const QString &path)
{
    FieldSets sets;
    for (const QString &line : readTextLines(path)) {
        if (line.size() < 2)
            continue;
        // Subtracting '1' maps '1' to '3' onto 0 to 2. Example: "2Brand" gives n = 1 and adds
        // "Brand" to sets[1]. One-character lines were skipped above, so every name read is
        // non-empty.
        const int n = line.at(0).unicode() - '1';
        if (n >= 0 && n < 3)
            sets[size_t(n)] << line.mid(1);
    }
    return sets;
}

void writeSets(const QString &path, const FieldSets &sets)
{
    QStringList lines;
    // The prefix is n + 1, a single digit for the three sets, which is what readSets expects back.
    for (size_t n = 0; n < sets.size(); ++n)
        for (const QString &name : sets[n])
            lines << QString::number(n + 1) + oneLine(name);
    writeTextLines(path, lines);
}

QStringList keepExisting(const QStringList &names, const QStringList &fieldNames)
{
    QStringList kept;
    for (const QString &name : names)
        if (fieldNames.contains(name, Qt::CaseSensitive))
            kept << name;
    return kept;
}

Criteria keepExisting(const Criteria &criteria, const QStringList &fieldNames)
{
    Criteria kept;
    for (const Criterion &c : criteria)
        if (fieldNames.contains(c.field, Qt::CaseSensitive))
            kept << c;
    return kept;
}

} // namespace kvl
