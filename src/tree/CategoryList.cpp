#include "CategoryList.h"

#include "common/KvlError.h"
#include "common/TextLines.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <optional>

namespace kvl {

namespace {

// A name read from the list file names a folder, a database file or a table: it must stay a
// single name inside the data folder.
bool isStorableName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

CategoryNode *findNode(CategoryNode &node, const QString &key)
{
    if (node.key == key)
        return &node;
    for (CategoryNode &child : node.children) {
        if (CategoryNode *found = findNode(child, key))
            return found;
    }
    return nullptr;
}

// The depth of a node below the given one (0 for the node itself); -1 when it is not there.
int depthOf(const CategoryNode &from, const CategoryNode *node, int depth)
{
    if (&from == node)
        return depth;
    for (const CategoryNode &child : from.children) {
        const int found = depthOf(child, node, depth + 1);
        if (found >= 0)
            return found;
    }
    return -1;
}

} // namespace

const QString CategoryList::rootKey = QStringLiteral("main");
const QString CategoryList::rootText = QStringLiteral("All Categories");

CategoryList::CategoryList() : m_root{rootKey, rootText, {}} {}

const CategoryNode *CategoryList::nodeByKey(const QString &key) const
{
    return findNode(const_cast<CategoryNode &>(m_root), key);
}

CategoryNode &CategoryList::addNode(const QString &parentKey, const QString &key, const QString &text)
{
    CategoryNode *parent = findNode(m_root, parentKey);
    if (!parent)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("Element not found"));
    if (nodeByKey(key))
        throw KvlError(KvlError::KeyNotUnique, QStringLiteral("Key is not unique in collection"));
    // Siblings are ordered by name as the tree shows them; a new name goes after an equal one.
    auto at = parent->children.begin();
    while (at != parent->children.end() && !nameLess(text, at->text))
        ++at;
    return *parent->children.insert(at, CategoryNode{key, text, {}});
}

void CategoryList::openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KvlError(KvlError::FileNotFound, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    readLines(file.readAll(), onFailure);
}

void CategoryList::readLines(const QByteArray &content, const std::function<void(const KvlError &)> &onFailure)
{
    QString lastMainKey;
    QString lastSubKey;
    // A line that cannot be placed takes the lines of its own sub-tree with it, so that they are
    // written back together and nothing lands under another category.
    int skipDeeperThan = 0;
    qsizetype keeping = -1; // index into m_kept of the lines being kept

    const QStringList lines = decodeText(content).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty()) {
            if (i + 1 < lines.size())
                continue; // a stray blank line carries no category
            break;
        }
        const QChar digit = line.front();
        const int level = digit == QLatin1Char('1') ? 1 : digit == QLatin1Char('2') ? 2 : 3;
        const QString name = line.mid(1);

        if (keeping >= 0 && level > skipDeeperThan) {
            m_kept[keeping].lines << line;
            continue;
        }
        keeping = -1;

        QString parentKey;
        bool hasParent = false;
        if (level == 1) {
            parentKey = rootKey;
            hasParent = true;
        } else {
            parentKey = level == 2 ? lastMainKey : lastSubKey;
            hasParent = !parentKey.isEmpty() && nodeByKey(parentKey);
        }
        const QString key = (level == 1 ? QString() : parentKey) + name.toUpper();

        try {
            if (!isStorableName(name))
                throw KvlError(KvlError::BadFileName,
                               QStringLiteral("The category list line \"%1\" does not hold a name a category can have.")
                                   .arg(line));
            if (!hasParent)
                throw KvlError(KvlError::ItemNotFound,
                               QStringLiteral("The category list line \"%1\" has no parent category.").arg(line));
            try {
                addNode(parentKey, key, name);
            } catch (const KvlError &e) {
                throw KvlError(e.number(), QStringLiteral("%1: the category list line \"%2\" collides with a category "
                                                          "already in the tree.")
                                               .arg(e.description(), line));
            }
            if (level == 1)
                lastMainKey = key;
            else if (level == 2)
                lastSubKey = key;
        } catch (const KvlError &e) {
            m_kept.append(KeptCategoryLines{hasParent ? parentKey : QString(), {line}});
            keeping = m_kept.size() - 1;
            skipDeeperThan = level;
            // Later lines of a lower level must not attach to a category other than the one
            // they were written under.
            if (level == 1)
                lastMainKey.clear(), lastSubKey.clear();
            else if (level == 2)
                lastSubKey.clear();
            if (onFailure)
                onFailure(e);
        }
    }
}

QStringList CategoryList::saveScan(const CategoryNode &node) const
{
    return saveScan(node, depthOf(m_root, &node, 0));
}

QStringList CategoryList::saveScan(const CategoryNode &node, int level) const
{
    QStringList lines;
    for (const CategoryNode &child : node.children) {
        lines << QString::number(level + 1) + child.text;
        lines << saveScan(child, level + 1);
    }
    // Lines from the list file that could not be placed go back under the category they were
    // written under.
    for (const KeptCategoryLines &kept : m_kept) {
        if (!kept.parentKey.isEmpty() && kept.parentKey == node.key)
            lines << kept.lines;
    }
    return lines;
}

QStringList CategoryList::lines() const
{
    QStringList out;
    // Kept lines without a parent, or whose parent has gone, stand first, where they stay unplaced.
    for (const KeptCategoryLines &kept : m_kept) {
        if (kept.parentKey.isEmpty() || !nodeByKey(kept.parentKey))
            out << kept.lines;
    }
    out << saveScan(m_root, 0);
    return out;
}

void CategoryList::performSave(const QString &path) const
{
    CategoryListWriter writer;
    writer.openFile(path);
    for (const QString &line : lines())
        writer.appendFile(line);
    writer.closeFile();
}

qint16 CategoryList::getLevelByPath(const QString &fullPath)
{
    return static_cast<qint16>(fullPath.count(QLatin1Char('\\')));
}

bool CategoryList::nameLess(const QString &a, const QString &b)
{
    // One collator per thread, made again when the user's locale has changed. The plain "C"
    // locale (no language set) would compare character codes; English order stands in for it.
    thread_local std::optional<QCollator> collator;
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
        collator->setIgnorePunctuation(false);
    }
    const int order = collator->compare(a, b);
    return order != 0 ? order < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

CategoryListWriter::CategoryListWriter() = default;
CategoryListWriter::~CategoryListWriter() = default;

void CategoryListWriter::openFile(const QString &path)
{
    m_file = std::make_unique<QSaveFile>(path);
    // Straight to disk: a write that fails (a full disk) is seen at once, with its reason.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString why = m_file->errorString();
        m_file.reset();
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write %1: %2").arg(path, why));
    }
}

void CategoryListWriter::appendFile(const QString &text)
{
    if (!m_file)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The category list file is not open."));
    writeAllBytes(*m_file, text.toUtf8() + "\r\n", QStringLiteral("Cannot write the category list file"));
}

void CategoryListWriter::closeFile()
{
    if (!m_file)
        return;
    m_file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool ok = m_file->commit();
    const QString why = m_file->errorString();
    m_file.reset();
    if (!ok)
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write the category list file: %1").arg(why));
}

} // namespace kvl
