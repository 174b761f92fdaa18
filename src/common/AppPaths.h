#pragma once

#include <QString>

namespace kvl {

// Every path of the program is built from two folders: the application folder, which holds KVL,
// restore and Default.jpg, and the data root, which holds the data folder "All Categories", the
// category list Config.dll and the restore program's work files. They are one folder unless the
// application folder cannot be written (kfs::dataRoot). Tree paths use "\" between levels; on disk
// that becomes "/".
class AppPaths
{
public:
    // dataRoot empty: the data lives in the application folder.
    explicit AppPaths(QString applicationFolder, QString dataRoot = {});

    const QString &appFolder() const { return m_app; }
    const QString &dataRoot() const { return m_root; }
    QString dataFolderName() const { return QStringLiteral("All Categories"); }
    QString dataFolder() const;         // <root>/All Categories
    QString categoryListFile() const;   // <root>/Config.dll
    QString defaultPicture() const;     // <app>/Default.jpg
    QString priceHistoryDb() const;     // <root>/All Categories/Prs.mdb
    QString brandFile() const;          // <root>/All Categories/Brnd.brd
    QString queriesFile() const;        // <root>/All Categories/Qrs.qrs
    QString fieldSetsFile() const;      // <root>/All Categories/Sets.set
    QString passwordFile() const;       // <root>/All Categories/Password.key
    QString program(const QString &name) const; // <app>/<name>
    QString restoreJournal() const;     // <root>/.restore-journal: a restore broken off half way
    QString restoreStaging() const;     // <root>/.restore-new: the copy of a restore broken off before its swap

    // The disk path of a tree node's full path ("All Categories\Tools\Hand").
    QString fromTreePath(const QString &fullPath) const;

private:
    QString m_app;
    QString m_root;
};

// Converts a tree full path ("All Categories\Tools") to a relative disk path ("All Categories/Tools").
QString treePathToDisk(const QString &fullPath);

} // namespace kvl
