// The category list reader (Config.dll) on any bytes: the file is read, rewritten by the
// program's own writer and read again. No line is ever lost or altered (a level written as
// another character than 1 or 2 reads as 3 and may come back so), and a rewritten file is written
// back as it stands.
//
// The lines of a rewrite may stand in another order than the file read: siblings are sorted, and
// a line kept aside because its key clashes with a category already read (two names run together
// can make one key, as "Hands" and "Hand" with "S" under it do) goes back under its parent. Which
// of two clashing categories is shown then follows the new order; such a file cannot be made with
// the program's own commands.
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

// A line as the reader takes it: any first character other than 1 or 2 stands for level 3, and
// the writer writes such a line with a 3 once its category is placed.
QStringList asRead(QStringList lines)
{
    for (QString &line : lines) {
        if (!line.isEmpty() && line.front() != QLatin1Char('1') && line.front() != QLatin1Char('2'))
            line[0] = QLatin1Char('3');
    }
    lines.sort();
    return lines;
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

    // Written back as the program writes it, and read again: the same lines.
    const QString rewritten = scratchPath("Config-rewritten.dll");
    const auto rewrite = [&](const kvl::CategoryList &from, kvl::CategoryList &to) {
        try {
            from.performSave(rewritten);
            to.openCategories(rewritten, ignore);
        } catch (const kvl::KvlError &) {
            abort(); // the scratch file is always writable
        }
    };
    kvl::CategoryList again;
    rewrite(list, again);
    const QStringList linesAgain = again.lines();
    if (asRead(linesAgain) != asRead(lines))
        abort();
    // The rewritten file is a fixed point.
    kvl::CategoryList third;
    rewrite(again, third);
    if (third.lines() != linesAgain)
        abort();
    return 0;
}
