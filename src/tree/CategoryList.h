#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

namespace kvl {

class KvlError;

// One category of the list: its key (the upper-cased names from the top down, run together;
// "main" for the root), the name shown and its sub categories in the tree's order.
struct CategoryNode
{
    QString key;
    QString text;
    QList<CategoryNode> children;
};

// Lines read from the list file that could not be placed in the tree.
struct KeptCategoryLines
{
    QString parentKey; // the node they belong under; empty when they have no parent
    QStringList lines;
};

// The category list file (Config.dll) as a plain tree under the root "All Categories": one line
// per category, its level digit ("1" main, "2" sub, "3" third level) followed by its name, each
// category's sub categories after it. Keys are unique; siblings are kept sorted by name (nameLess).
class CategoryList
{
public:
    static const QString rootKey;  // "main"
    static const QString rootText; // "All Categories"

    CategoryList();

    CategoryNode &root() { return m_root; }
    const CategoryNode &root() const { return m_root; }

    const CategoryNode *nodeByKey(const QString &key) const;

    // Adds a category with the given key and name under the node with parentKey, sorted among its
    // siblings. Throws KvlError: ItemNotFound without that parent, KeyNotUnique when the key is
    // in the tree already.
    CategoryNode &addNode(const QString &parentKey, const QString &key, const QString &text);

    // Reads the list file into the tree. A line that cannot be placed (a name that would leave
    // the data folder, a colliding key, or a level-2 or level-3 line without a parent) is handed
    // to onFailure, kept together with the lines of its own sub-tree, and written back by the
    // next rewrite; reading goes on with the lines after it. Lines may end with CR LF or LF.
    // Throws KvlError when the file cannot be read.
    void openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure);
    void readLines(const QByteArray &content, const std::function<void(const KvlError &)> &onFailure);

    // The lines of every descendant of the node, depth first, siblings in the tree's order,
    // followed by the kept lines that belong under it.
    QStringList saveScan(const CategoryNode &node) const;

    // The whole file: kept lines without a parent, or whose parent has gone, first; then the tree.
    QStringList lines() const;

    // Rewrites the list file from the tree, whole and atomically. Throws KvlError.
    void performSave(const QString &path) const;

    const QList<KeptCategoryLines> &keptLines() const { return m_kept; }
    void setKeptLines(const QList<KeptCategoryLines> &kept) { m_kept = kept; }

    // The level of a node from its full path ("All Categories\Tools\Hand" is 2).
    static qint16 getLevelByPath(const QString &fullPath);

    // The order of sibling names, as a person reads them in the user's language: letter case
    // ignored, accented letters among their base letters, numbers by their value ("Shelf 2"
    // before "Shelf 10"). Names the language counts as equal fall back to their characters.
    static bool nameLess(const QString &a, const QString &b);

private:
    QStringList saveScan(const CategoryNode &node, int level) const;

    CategoryNode m_root;
    QList<KeptCategoryLines> m_kept;
};

// Writes the category list file: the whole file is replaced only when closeFile succeeds,
// so a failure half-way leaves the previous file in place. Lines end with CR LF, in UTF-8;
// the file is private to the user. One writer owns its open file and cannot be copied.
class CategoryListWriter
{
public:
    CategoryListWriter();
    ~CategoryListWriter();
    CategoryListWriter(const CategoryListWriter &) = delete;
    CategoryListWriter &operator=(const CategoryListWriter &) = delete;

    void openFile(const QString &path);
    void appendFile(const QString &text);
    void closeFile();

private:
    std::unique_ptr<QSaveFile> m_file;
};

} // namespace kvl
