/*
 * Builds the query for searching one table. It has a select list and a WHERE clause of equality
 * tests joined by AND, with the values kept in the same order as the "?" marks they bind to.
 */
#include "SearchQuery.h"

#include "store/Database.h"

namespace kvl {

QString buildSelectClause(const QStringList &displayFields)
{
    if (displayFields.isEmpty())
        return QStringLiteral("SELECT rowid, * ");
    const QString picture = QStringLiteral("Picture");
    QStringList columns{QStringLiteral("rowid")};
    for (const QString &name : displayFields)
        if (name != picture) // always shown, last
            columns << quoteName(name);
    columns << quoteName(picture);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
}

SearchQuery buildSearchQuery(const QString &table, const Criteria &criteria, const QStringList &displayFields)
{
    SearchQuery q;
    QStringList conditions;
    // Example: two criteria give "… WHERE f1 = ? AND f2 = ?" with values v1, v2. No criteria give
    // no WHERE clause, so every row matches.
    for (const Criterion &c : criteria) {
        conditions << quoteName(c.field) + QStringLiteral(" = ?");
        q.values << c.value;
    }
    q.sql = buildSelectClause(displayFields).trimmed() + QStringLiteral(" FROM ") + quoteName(table);
    if (!conditions.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return q;
}

} // namespace kvl
