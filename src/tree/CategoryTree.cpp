#include "CategoryTree.h"

#include "common/KvlError.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSaveFile>

namespace kvl {

namespace {

const QString rootKey = QStringLiteral("main");
const QString rootText = QStringLiteral("All Categories");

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

qint16 levelOf(const QTreeWidgetItem *node)
{
    qint16 level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

} // namespace

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TV1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QTreeWidgetItem *CategoryTree::addRoot()
{
    if (QTreeWidgetItem *existing = root())
        return existing;
    auto *node = new QTreeWidgetItem(QStringList{rootText});
    node->setData(0, KeyRole, rootKey);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/root-closed.png"), {}, QIcon::Normal);
    icon.addFile(QStringLiteral(":/icons/root-open.png"), {}, QIcon::Selected);
    node->setIcon(0, icon);
    addTopLevelItem(node);
    return node;
}

QTreeWidgetItem *CategoryTree::root() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

QColor CategoryTree::levelColour(int level)
{
    switch (level) {
    case 1: return QColor(255, 0, 0);
    case 2: return QColor(0, 192, 0);
    case 3: return QColor(0, 0, 255);
    default: return QColor();
    }
}

QTreeWidgetItem *CategoryTree::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    if (!parent)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("Element not found"));
    if (nodeByKey(key))
        throw KvlError(KvlError::KeyNotUnique, QStringLiteral("Key is not unique in collection"));
    auto *node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    parent->addChild(node);
    node->setForeground(0, levelColour(levelOf(node)));
    parent->sortChildren(0, Qt::AscendingOrder);
    return node;
}

QTreeWidgetItem *CategoryTree::nodeByKey(const QString &key) const
{
    QTreeWidgetItemIterator it(const_cast<CategoryTree *>(this));
    for (; *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

QString CategoryTree::keyOf(const QTreeWidgetItem *node) { return node ? node->data(0, KeyRole).toString() : QString(); }

QString CategoryTree::fullPath(const QTreeWidgetItem *node)
{
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('\\'));
}

qint16 CategoryTree::getLevel() const
{
    const QTreeWidgetItem *node = currentItem();
    return node ? getLevelByPath(fullPath(node)) : 0;
}

qint16 CategoryTree::getLevelByPath(const QString &fullPath)
{
    return static_cast<qint16>(fullPath.count(QLatin1Char('\\')));
}

void CategoryTree::openCategories(const QString &path, const std::function<void(const KvlError &)> &onFailure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KvlError(KvlError::FileNotFound, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));

    QTreeWidgetItem *top = addRoot();
    QString lastMainKey;
    QString lastSubKey;
    // A line that cannot be placed takes the lines of its own sub-tree with it, so that they are
    // written back together and nothing lands under another category.
    int skipDeeperThan = 0;
    KeptLines *keeping = nullptr;

    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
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

        if (keeping && level > skipDeeperThan) {
            keeping->lines << line;
            continue;
        }
        keeping = nullptr;

        QString parentKey;
        QTreeWidgetItem *parent = nullptr;
        if (level == 1) {
            parentKey = rootKey;
            parent = top;
        } else {
            parentKey = level == 2 ? lastMainKey : lastSubKey;
            parent = parentKey.isEmpty() ? nullptr : nodeByKey(parentKey);
        }
        const QString key = (level == 1 ? QString() : parentKey) + name.toUpper();

        try {
            if (!isStorableName(name))
                throw KvlError(KvlError::BadFileName,
                               QStringLiteral("The category list line \"%1\" does not hold a name a category can have.")
                                   .arg(line));
            if (!parent)
                throw KvlError(KvlError::ItemNotFound,
                               QStringLiteral("The category list line \"%1\" has no parent category.").arg(line));
            try {
                addNode(parent, key, name);
            } catch (const KvlError &e) {
                throw KvlError(e.number(), QStringLiteral("%1: the category list line \"%2\" collides with a category "
                                                          "already in the tree.").arg(e.description(), line));
            }
            if (level == 1)
                lastMainKey = key;
            else if (level == 2)
                lastSubKey = key;
        } catch (const KvlError &e) {
            m_kept.append(KeptLines{parent ? parentKey : QString(), {line}});
            keeping = &m_kept.last();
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
    top->setExpanded(true);
}

QStringList CategoryTree::saveScan(const QTreeWidgetItem *node) const
{
    QStringList lines;
    if (!node)
        return lines;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem *child = node->child(i);
        lines << QString::number(getLevelByPath(fullPath(child))) + child->text(0);
        lines << saveScan(child);
    }
    // Lines from the list file that could not be placed go back under the category they were
    // written under.
    const QString key = keyOf(node);
    for (const KeptLines &kept : m_kept) {
        if (!kept.parentKey.isEmpty() && kept.parentKey == key)
            lines << kept.lines;
    }
    return lines;
}

void CategoryTree::performSave(const QString &path)
{
    CategoryListWriter writer;
    writer.openFile(path);
    // Kept lines without a parent, or whose parent has gone, stand first, where they stay unplaced.
    for (const KeptLines &kept : m_kept) {
        if (kept.parentKey.isEmpty() || !nodeByKey(kept.parentKey))
            for (const QString &line : kept.lines)
                writer.appendFile(line);
    }
    for (const QString &line : saveScan(root()))
        writer.appendFile(line);
    writer.closeFile();
}

void CategoryTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit rightButtonPressed();
        return;
    }
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (QTreeWidgetItem *node = itemAt(event->position().toPoint()))
            emit nodeClicked(node);
    }
}

void CategoryTree::keyReleaseEvent(QKeyEvent *event)
{
    // Key code 191 is the "/" and "?" key; with Shift alone it gives "?" on most layouts.
    const bool slashKey = event->key() == Qt::Key_Slash || event->key() == Qt::Key_Question;
    if (slashKey && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        emit expandCollapseKey();
        return;
    }
    QTreeWidget::keyReleaseEvent(event);
}

struct CategoryListWriter::Impl
{
    std::unique_ptr<QSaveFile> file;
};

CategoryListWriter::CategoryListWriter() : d(new Impl) {}
CategoryListWriter::~CategoryListWriter() { delete d; }

void CategoryListWriter::openFile(const QString &path)
{
    d->file = std::make_unique<QSaveFile>(path);
    if (!d->file->open(QIODevice::WriteOnly)) {
        const QString why = d->file->errorString();
        d->file.reset();
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write %1: %2").arg(path, why));
    }
}

void CategoryListWriter::appendFile(const QString &text)
{
    if (!d->file)
        throw KvlError(KvlError::Unexpected, QStringLiteral("The category list file is not open."));
    const QByteArray bytes = text.toUtf8() + "\r\n";
    if (d->file->write(bytes) != bytes.size())
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write the category list file: %1")
                                                       .arg(d->file->errorString()));
}

void CategoryListWriter::closeFile()
{
    if (!d->file)
        return;
    d->file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const bool ok = d->file->commit();
    const QString why = d->file->errorString();
    d->file.reset();
    if (!ok)
        throw KvlError(KvlError::PermissionDenied, QStringLiteral("Cannot write the category list file: %1").arg(why));
}

} // namespace kvl
