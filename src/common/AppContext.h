#pragma once

#include "AppPaths.h"

#include <QSettings>
#include <QStringList>
#include <memory>

namespace kvl {

class Services;

// The current category: set by the record view on a click on a tree node, read by most commands.
// Whether its database is bound is the record view's data control's to say (isBound).
struct CurrentCategory
{
    QString mainFolderPath;  // <app>/All Categories/<main>
    QString categoryDbPath;  // <app>/All Categories/<main>/<sub>, without ".mdb"
    QString categoryTable;   // the third-level category's name, which is its table's name
    QString picturesPath;    // mainFolderPath + "/Pictures/"
    QStringList fieldNames;  // the open table's fields in table order
};

// Shared state, passed to every screen instead of living in globals.
class AppContext
{
public:
    AppContext(AppPaths paths, Services &services, QString settingsFile = {});

    const AppPaths &paths() const { return m_paths; }
    Services &services() const { return m_services; }

    // The program's settings (INI format). Tests hand in a temporary file.
    std::unique_ptr<QSettings> settings() const;

    CurrentCategory current;

private:
    AppPaths m_paths;
    Services &m_services;
    QString m_settingsFile;
};

} // namespace kvl
