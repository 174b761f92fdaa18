#include "CategoryEdits.h"

#include "CategoryCommands.h"
#include "CategoryLayout.h"
#include "CategoryNames.h"
#include "DBCreate.h"
#include "FrmRename.h"
#include "Journal.h"
#include "common/AppContext.h"
#include "common/EntryFormHolder.h"
#include "common/KvlError.h"
#include "common/SafeFiles.h"
#include "common/Services.h"
#include "tree/CategoryTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>
#include <optional>

namespace kvl {

namespace {

// Gives a file or folder another name; a name that is in use is refused, never replaced.
void renamePath(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(from))
        throw KvlError(KvlError::PathNotFound,
                       QStringLiteral("Path not found: %1").arg(QDir::toNativeSeparators(from)));
    if (QFileInfo::exists(to))
        throw KvlError(KvlError::FileAlreadyExists,
                       QStringLiteral("File already exists: %1").arg(QDir::toNativeSeparators(to)));
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throwErrno(QStringLiteral("Cannot rename %1").arg(QDir::toNativeSeparators(from)));
}

bool tryRenamePath(const QString &from, const QString &to)
{
    try {
        renamePath(from, to);
        return true;
    } catch (const KvlError &) {
        return false;
    }
}

// A free hidden name beside a store, where it waits to be removed once the category list file
// no longer names it.
QString asideName(const QString &store)
{
    const QFileInfo info(store);
    QString aside;
    for (int n = 0; aside.isEmpty() || QFileInfo::exists(aside); ++n)
        aside = info.absolutePath() + QLatin1Char('/') +
                kfs::setAsideName(info.fileName(), QDateTime::currentMSecsSinceEpoch(), n);
    return aside;
}

// The key a node gets from the names when the category list file is next read, with one node
// read under another name.
QString nameKey(const QTreeWidgetItem *node, const QTreeWidgetItem *renamed, const QString &newName)
{
    QString key;
    for (const QTreeWidgetItem *n = node; n && n->parent(); n = n->parent())
        key.prepend((n == renamed ? newName : n->text(0)).toUpper());
    return key;
}

bool isWithin(const QTreeWidgetItem *node, const QTreeWidgetItem *top)
{
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        if (n == top)
            return true;
    return false;
}

int levelOf(const QTreeWidgetItem *node)
{
    return CategoryTree::getLevelByPath(CategoryTree::fullPath(node));
}

} // namespace

CategoryEdits::CategoryEdits(CategoryCommands &commands, CategoryView &view) : m_commands(commands), m_view(view) {}

void CategoryEdits::renameCategory()
{
    m_commands.reportFailure([this] {
        m_commands.entryForm().closeEntryForm();
        QTreeWidgetItem *node = m_commands.tree().currentItem();
        if (!node || node == m_commands.tree().root()) {
            m_commands.context().services().message(QStringLiteral("You can't rename this category."),
                                                    QStringLiteral("Can't Rename"), MsgIcon::Exclamation);
            return;
        }
        FrmRename dialog(*this, node, m_commands.window());
        dialog.exec();
    });
}

void CategoryEdits::deleteCategory()
{
    m_commands.reportFailure([this] {
        m_commands.entryForm().closeEntryForm();
        Services &services = m_commands.context().services();
        QTreeWidgetItem *node = m_commands.tree().currentItem();
        if (!node || node == m_commands.tree().root()) {
            services.message(QStringLiteral("You can't delete this category."), QStringLiteral("Can't Delete"),
                             MsgIcon::Exclamation);
            return;
        }
        const MsgAnswer answer = services.message(
            QStringLiteral("Are you sure you want to delete this category.\n\nNote : All the data associated with "
                           "this category will be deleted and you will not be able to get it back again."),
            QStringLiteral("Confirm Delete"), MsgIcon::Exclamation, MsgButtons::YesNo, 1);
        if (answer != MsgAnswer::Yes)
            return;
        performDeleteTask(node);
    });
}

// The category keys run the names together, so a new name can make a key that another category
// has already (a main category AB with its sub category C, and a main category ABC). The keys
// follow the names when the category list file is next read; none may meet then.
bool CategoryEdits::keysStayUnique(const QTreeWidgetItem *node, const QString &name) const
{
    QSet<QString> others;
    QStringList renamed;
    for (QTreeWidgetItemIterator it(&m_commands.tree()); *it; ++it) {
        if ((*it)->parent() == nullptr)
            continue; // the root
        if (isWithin(*it, node))
            renamed << nameKey(*it, node, name);
        else
            others.insert(nameKey(*it, nullptr, QString()));
    }
    for (const QString &key : std::as_const(renamed))
        if (others.contains(key))
            return false;
    return true;
}

bool CategoryEdits::renameTo(QTreeWidgetItem *node, QLineEdit *box)
{
    Services &services = m_commands.context().services();
    if (!checkCategoryName(box, services))
        return false;
    const QString name = box->text();
    if (!checkSiblingName(node->parent(), name, node, box, services))
        return false;
    if (!keysStayUnique(node, name)) {
        showCategoryKeyInUse(services);
        return false;
    }
    const QString oldName = node->text(0);
    if (name == oldName)
        return true;
    const QString oldJournalPath = CategoryTree::pathBelowRoot(node);

    const int level = levelOf(node);
    const QString path = m_commands.context().paths().fromTreePath(CategoryTree::fullPath(node));
    const QString newPath = getParentPath(path) + QLatin1Char('/') + name;
    const QString from = level == 2 ? categoryDatabaseFile(path) : path;
    const QString to = level == 2 ? categoryDatabaseFile(newPath) : newPath;
    DBCreate &dbc = m_commands.dbc();
    // Every way out shows the node as a click on it does, with the table open again for a
    // third-level category.
    auto showNode = [&] { m_commands.reportFailure([&] { m_view.openMainData(node); }); };

    // Nothing may hold the database while it changes.
    m_view.releaseDatabase();
    if (dbc.isOpen())
        dbc.discard();

    // A third-level category's table takes the new name when the editor's update runs, after the
    // category list file names it.
    const bool renamed = m_commands.reportFailure([&] {
        if (level == 3) {
            dbc.startEditing(categoryDatabaseFile(getParentPath(path)));
            dbc.getCurrentTable(oldName);
            dbc.renameTable(name);
        } else {
            renamePath(from, to);
        }
    });
    if (!renamed) {
        dbc.discard();
        showNode();
        return false;
    }

    node->setText(0, name);
    node->parent()->sortChildren(0, Qt::AscendingOrder);
    if (!m_commands.reportFailure([&] { m_commands.performSave(); })) {
        if (level == 3 || tryRenamePath(to, from)) {
            dbc.discard();
            node->setText(0, oldName);
            node->parent()->sortChildren(0, Qt::AscendingOrder);
            showNode();
            return false;
        }
        services.message(QStringLiteral("The category has been renamed on the disk, but the category list file "
                                        "could not be written. It is written again with the next change to the "
                                        "categories."),
                         QStringLiteral("Category List"), MsgIcon::Critical);
    }
    if (level == 3 && !m_commands.reportFailure([&] { dbc.update(); })) {
        // The table keeps its old name: so does the node, and so does the list file.
        node->setText(0, oldName);
        node->parent()->sortChildren(0, Qt::AscendingOrder);
        m_commands.reportFailure([&] { m_commands.performSave(); });
        showNode();
        return false;
    }

    // The journal follows; when it cannot, the rename stands and its history keeps the old name.
    const QString dataFolder = m_commands.context().paths().dataFolder();
    try {
        journal::followRename(dataFolder, oldJournalPath, CategoryTree::pathBelowRoot(node));
    } catch (const KvlError &e) {
        services.message(QStringLiteral("The category has been renamed, but the stock journal %1 could not follow it "
                                        "(%2). Its movements until now are kept under the old name %3.")
                             .arg(QDir::toNativeSeparators(journal::fileIn(dataFolder)), e.description(),
                                  oldJournalPath),
                         QStringLiteral("Stock Journal"), MsgIcon::Exclamation);
    }
    m_view.followRename(level, level == 3 ? oldName : path, level == 3 ? name : newPath);
    showNode();
    return true;
}

bool CategoryEdits::performDeleteTask(QTreeWidgetItem *node)
{
    Services &services = m_commands.context().services();
    const int level = levelOf(node);
    const QString path = m_commands.context().paths().fromTreePath(CategoryTree::fullPath(node));
    const QString store = level == 1 ? path : categoryDatabaseFile(level == 2 ? path : getParentPath(path));
    QTreeWidgetItem *parent = node->parent();
    DBCreate &dbc = m_commands.dbc();
    auto show = [&](QTreeWidgetItem *current) { m_commands.reportFailure([&] { m_view.openMainData(current); }); };

    if (level == 2 && !QFileInfo::exists(store)) {
        services.message(QStringLiteral("This database doesn't exist on the disk."), QStringLiteral("No Database"),
                         MsgIcon::Exclamation);
        return false;
    }

    // Nothing may hold the database while it goes.
    m_view.releaseDatabase();
    if (dbc.isOpen())
        dbc.discard();

    // The journal books the entries out and retires the category, kept back until the category
    // is gone; a journal that cannot take it refuses the delete before anything changed.
    std::optional<journal::CategoryClosing> closing;
    const bool journalled = m_commands.reportFailure([&] {
        QStringList files{store};
        if (level == 1) {
            files.clear();
            const QDir folder(store);
            for (const QString &file : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files))
                files << folder.filePath(file);
        }
        closing.emplace(m_commands.context().paths().dataFolder(), CategoryTree::pathBelowRoot(node), files,
                        level == 3 ? node->text(0) : QString());
    });
    if (!journalled) {
        show(node);
        return false;
    }

    // The store first moves aside (a folder or file) or is dropped in the editor (a table, applied
    // by its update): until the category list file no longer names the category, it can come back.
    QString aside;
    const bool movedAside = m_commands.reportFailure([&] {
        if (level == 3) {
            dbc.startEditing(store);
            dbc.deleteTable(node->text(0));
            return;
        }
        const QFileInfo info(store);
        if (level == 1 ? !info.isDir() : !info.isFile())
            throw KvlError(KvlError::PathNotFound,
                           QStringLiteral("Path not found: %1").arg(QDir::toNativeSeparators(store)));
        aside = asideName(store);
        renamePath(store, aside);
    });
    if (!movedAside) {
        dbc.discard();
        show(node);
        return false;
    }

    const int index = parent->indexOfChild(node);
    std::unique_ptr<QTreeWidgetItem> taken(parent->takeChild(index));
    auto putBack = [&] {
        parent->insertChild(index, taken.release());
        parent->sortChildren(0, Qt::AscendingOrder);
    };
    if (!m_commands.reportFailure([&] { m_commands.performSave(); })) {
        if (level == 3 || tryRenamePath(aside, store)) {
            dbc.discard();
            putBack();
            show(node);
            return false;
        }
        services.message(QStringLiteral("The category has been deleted from the disk, but the category list file "
                                        "could not be written. It is written again with the next change to the "
                                        "categories."),
                         QStringLiteral("Category List"), MsgIcon::Critical);
    }

    if (level == 3) {
        if (!m_commands.reportFailure([&] { dbc.update(); })) {
            // The table is still there: so are its node and its line.
            putBack();
            m_commands.reportFailure([&] { m_commands.performSave(); });
            show(node);
            return false;
        }
    } else if (!(level == 1 ? QDir(aside).removeRecursively() : QFile::remove(aside))) {
        // What is left goes back under its name, with its node and its line: the user still sees
        // the category and can delete it again.
        if (tryRenamePath(aside, store)) {
            putBack();
            m_commands.reportFailure([&] { m_commands.performSave(); });
            services.message(QStringLiteral("Some of the files of this category could not be removed from the disk. "
                                            "The category is kept with what is left of it; you can try deleting it "
                                            "again."),
                             QStringLiteral("Delete Category"), MsgIcon::Exclamation);
            show(node);
            return false;
        }
        services.message(QStringLiteral("The category has been deleted, but some of its files could not be removed "
                                        "from the disk. They are in:\n%1")
                             .arg(QDir::toNativeSeparators(aside)),
                         QStringLiteral("Delete Category"), MsgIcon::Exclamation);
    }

    taken.reset();
    m_commands.reportFailure([&] { closing->commit(); });
    show(parent);
    return true;
}

} // namespace kvl
