#pragma once

#include <QStringList>

namespace kvl {

// "Quantity Measurement", "Qty Details", "Price List" and "Picture": fields of every category
// that are never sorted by, searched on or chosen for display on their own.
const QStringList &listOnlyFields();

// The names without the four above, in their order; the given list is not changed.
QStringList sortableFields(const QStringList &fieldNames);

} // namespace kvl
