// The reader of the last search's criteria (Qrs.qrs) on any bytes: every criterion names a field
// once, the search built from them binds each value, and the file the program writes back reads
// the same criteria again (line breaks inside a name or value aside, which a rewrite turns into
// blanks once).
#include "FuzzFile.h"
#include "common/KvlError.h"
#include "search/SavedSearch.h"
#include "search/SearchQuery.h"

#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool hasLineBreak(const kvl::Criteria &criteria)
{
    return std::any_of(criteria.cbegin(), criteria.cend(),
                       [](const kvl::Criterion &c) { return ::hasLineBreak(c.field) || ::hasLineBreak(c.value); });
}

kvl::Criteria rewritten(const kvl::Criteria &criteria)
{
    return ::rewritten(criteria, "Qrs-rewritten.qrs", kvl::writeQueries, kvl::readQueries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kvl::Criteria criteria;
    try {
        criteria = kvl::readQueries(fuzzFile(data, size, "Qrs.qrs"));
    } catch (const kvl::KvlError &) {
        return 0; // a file that cannot be read at all
    }
    QSet<QString> fields;
    QStringList names;
    for (const kvl::Criterion &c : criteria) {
        if (c.field.isEmpty() || fields.contains(c.field))
            abort();
        fields.insert(c.field);
        names << c.field;
    }

    const kvl::SearchQuery query = kvl::buildSearchQuery(QStringLiteral("Screws"), criteria, names);
    if (query.values.size() != criteria.size())
        abort();
    for (qsizetype i = 0; i < criteria.size(); ++i)
        if (query.values.at(i).toString() != criteria.at(i).value)
            abort();
    if (kvl::keepExisting(criteria, names) != criteria)
        abort();

    const kvl::Criteria again = rewritten(criteria);
    if (hasLineBreak(criteria) ? (again.size() > criteria.size() || rewritten(again) != again) : again != criteria)
        abort();
    return 0;
}
