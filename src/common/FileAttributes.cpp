/*
 * Thin wrappers that hand attribute and hidden-list calls on to the shared file routines, turning
 * their failures into KvlError through fileStep, plus two small text helpers.
 */
#include "FileAttributes.h"

#include "KvlError.h"
#include "SafeFiles.h"

namespace kvl {

bool isHidden(const QString &path)
{
    return kfs::isHidden(path);
}

void setFileAttributes(const QString &path, int attributes)
{
    fileStep([&] { kfs::setFileAttributes(path, attributes); });
}

void setTreeFileAttributes(const QString &folder, int attributes)
{
    fileStep([&] { kfs::setTreeFileAttributes(folder, attributes); });
}

void removeFromCollection(QStringList &collection, const QString &text)
{
    // Walks backwards so that removing an item does not shift the items still to be checked.
    for (qsizetype i = collection.size() - 1; i >= 0; --i) {
        if (collection.at(i) == text)
            collection.removeAt(i);
    }
}

bool isDatabaseFile(const QString &path)
{
    return path.right(4) == QLatin1String(".mdb");
}

} // namespace kvl
