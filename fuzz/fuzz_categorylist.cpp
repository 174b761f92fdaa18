// The category list reader (Config.dll) on any bytes: the file is read, rewritten by the
// program's own writer and read again; the rewrite must come back unchanged, so no line is ever
// lost or altered.
#include "FuzzFile.h"
#include "common/KvlError.h"
#include "tree/CategoryList.h"

#include <cstdint>
#include <cstdlib>

namespace {

void walk(const kvl::CategoryList &list, const kvl::CategoryNode &node, const QString &path)
{
    if (list.nodeByKey(node.key) != &node)
        abort(); // keys are unique and each finds its own node
    kvl::CategoryList::getLevelByPath(path);
    for (const kvl::CategoryNode &child : node.children)
        walk(list, child, path + QLatin1Char('\\') + child.text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto ignore = [](const kvl::KvlError &) {};
    kvl::CategoryList list;
    try {
        list.openCategories(fuzzFile(data, size, "Config.dll"), ignore);
    } catch (const kvl::KvlError &) {
        return 0; // a file that cannot be read at all
    }
    walk(list, list.root(), kvl::CategoryList::rootText);
    const QStringList lines = list.lines();

    // Written back as the program writes it, and read again.
    static const QString rewritten = fuzzFile(nullptr, 0, "Config-rewritten.dll");
    kvl::CategoryList again;
    try {
        list.performSave(rewritten);
        again.openCategories(rewritten, ignore);
    } catch (const kvl::KvlError &) {
        abort(); // the scratch file is always writable
    }
    if (again.lines() != lines)
        abort();
    return 0;
}
