#pragma once

#include <QString>

namespace kvl {

// Every path of the program is built from the application folder: the folder that holds
// KVL, restore and Default.jpg. Tree paths use "\" between levels; on disk that becomes "/".
class AppPaths
{
public:
    explicit AppPaths(QString applicationFolder);

    const QString &appFolder() const { return m_app; }
    QString dataFolderName() const { return QStringLiteral("All Categories"); }
    QString dataFolder() const;         // <app>/All Categories
    QString categoryListFile() const;   // <app>/Config.dll
    QString defaultPicture() const;     // <app>/Default.jpg
    QString priceHistoryDb() const;     // <app>/All Categories/Prs.mdb
    QString brandFile() const;          // <app>/All Categories/Brnd.brd
    QString queriesFile() const;        // <app>/All Categories/Qrs.qrs
    QString fieldSetsFile() const;      // <app>/All Categories/Sets.set
    QString passwordFile() const;       // <app>/All Categories/Password.key
    QString program(const QString &name) const; // <app>/<name>
    QString restoreJournal() const;     // <app>/.restore-journal: a restore broken off half way
    QString restoreStaging() const;     // <app>/.restore-new: the copy of a restore broken off before its swap

    // The disk path of a tree node's full path ("All Categories\Tools\Hand").
    QString fromTreePath(const QString &fullPath) const;

private:
    QString m_app;
};

// Converts a tree full path ("All Categories\Tools") to a relative disk path ("All Categories/Tools").
QString treePathToDisk(const QString &fullPath);

} // namespace kvl
