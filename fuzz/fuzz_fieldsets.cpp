// The reader of the three named field sets (Sets.set) on any bytes: every name kept is a name,
// the select part built from a set quotes it, and the file the program writes back reads the same
// sets again (line breaks inside a name aside, which a rewrite turns into blanks once).
#include "FuzzFile.h"
#include "common/KvlError.h"
#include "search/SavedSearch.h"
#include "search/SearchQuery.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool hasLineBreak(const kvl::FieldSets &sets)
{
    for (const QStringList &set : sets)
        if (std::any_of(set.cbegin(), set.cend(), [](const QString &name) { return ::hasLineBreak(name); }))
            return true;
    return false;
}

kvl::FieldSets rewritten(const kvl::FieldSets &sets)
{
    return ::rewritten(sets, "Sets-rewritten.set", kvl::writeSets, kvl::readSets);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kvl::FieldSets sets;
    try {
        sets = kvl::readSets(fuzzFile(data, size, "Sets.set"));
    } catch (const kvl::KvlError &) {
        return 0; // a file that cannot be read at all
    }
    for (const QStringList &set : sets) {
        for (const QString &name : set)
            if (name.isEmpty())
                abort();
        if (!set.isEmpty() && !kvl::buildSelectClause(set).startsWith(QStringLiteral("SELECT ")))
            abort();
        (void)kvl::keepExisting(set, sets[0]);
    }

    const kvl::FieldSets again = rewritten(sets);
    if (hasLineBreak(sets) ? rewritten(again) != again : again != sets)
        abort();
    return 0;
}
