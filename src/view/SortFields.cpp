/*
 * Picks out the fields a sort can use: a fixed list of four list-only names, and a filter that
 * drops those names and keeps the rest in their order.
 */
#include "SortFields.h"

namespace kvl {

const QStringList &listOnlyFields()
{
    static const QStringList names{QStringLiteral("Quantity Measurement"), QStringLiteral("Qty Details"),
                                   QStringLiteral("Price List"), QStringLiteral("Picture")};
    return names;
}

QStringList sortableFields(const QStringList &fieldNames)
{
    QStringList fields;
    for (const QString &name : fieldNames)
        if (!listOnlyFields().contains(name))
            fields << name;
    return fields;
}

} // namespace kvl
