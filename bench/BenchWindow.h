#pragma once

// The record view and the main window as the benchmark programs open categories in them.

#include "BenchTools.h"
#include "app/MainFrm.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace kvl::bench {

constexpr int shownRows = 50; // rows a grid shows on its first screen

// The record view: open the table, then what a grid asks for its first screen.
inline qsizetype openInRecordView(const QString &pathWithoutMdb, const QString &table)
{
    DataControl dc;
    dc.openDBase(pathWithoutMdb);
    dc.openRecordset(table);
    RecordSetModel model(dc.recordSet());
    qsizetype chars = model.rowCount() + model.columnCount();
    for (int c = 0; c < model.columnCount(); ++c)
        chars += model.headerData(c, Qt::Horizontal).toString().size();
    for (int r = 0; r < std::min(shownRows, model.rowCount()); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            chars += model.data(model.index(r, c)).toString().size();
    }
    return chars;
}

// What a grid reads for its first screen of rows; fails when it shows nothing.
inline qsizetype firstScreen(const RecordSetModel &model, const char *failure)
{
    qsizetype chars = model.rowCount();
    for (int r = 0; r < std::min(shownRows, model.rowCount()); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += model.data(model.index(r, c)).toString().size();
    if (model.rowCount() == 0)
        throw KvlError(1, QString::fromUtf8(failure));
    return chars;
}

// The main window needs a desktop to talk to; the bench answers nothing and shows nothing.
class QuietServices : public Services
{
public:
    MsgAnswer message(const Message &m) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return MsgAnswer::Ok;
    }
    void errorReport(const KvlError &e) override { std::fprintf(stderr, "error: %s\n", e.what()); }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QList<Drive> drives() override { return {}; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    bool openDocument(const QString &) override { return false; }
    void quit(int) override {}
};

// A widget of the main window (or of one of its windows), by its object name.
template<typename T> T *part(const QObject &mw, const char *name)
{
    return mw.findChild<T *>(QString::fromLatin1(name));
}

// A tree node of the main window by its key; ends the program when the tree lacks it.
inline QTreeWidgetItem *treeNode(const MainFrm &mw, const QString &key)
{
    QTreeWidgetItem *node = mw.recordView().tree().nodeByKey(key);
    if (!node) {
        std::fprintf(stderr, "%s is not in the tree\n", qPrintable(key));
        std::exit(2);
    }
    return node;
}

// The main window on an application folder, shown (off screen without a display), with its
// settings in the given file.
struct BenchWindow
{
    QuietServices services;
    AppContext context;
    MainFrm mw;

    BenchWindow(const QString &appFolder, const QString &settingsFile)
        : context{AppPaths(appFolder), services, settingsFile}, mw(context)
    {
        mw.resize(1280, 800);
        mw.show();
        QApplication::processEvents();
    }
};

// Lets the window finish what a click began (the picture of its entry is read on a thread of its
// own) before the next is timed, as between two clicks of a person.
inline void settle()
{
    for (int i = 0; i < 10; ++i) {
        QThread::msleep(5);
        QApplication::processEvents();
    }
}

// A click on the category's tree node in the main window: the table opens in the grid, the
// columns are sized and the first screen of rows is painted. Each round first clicks the other
// node (one without a table of its own), which closes the table and releases its file, and lets
// the window finish what that click began. With bare, the same table is read with bare SQLite
// calls between the two clicks of each round. With untilCounted, the time from the click until
// the grid has every row (the table's count is taken on a thread of its own and arrives after the
// first paint) is kept for each round.
inline std::vector<double> openInMainWindow(MainFrm &mw, const QString &otherKey, const QString &categoryKey,
                                            int rounds, const std::function<void()> &bare = {},
                                            std::vector<double> *bareTimes = nullptr,
                                            std::vector<double> *untilCounted = nullptr)
{
    QTreeWidgetItem *other = treeNode(mw, otherKey);
    QTreeWidgetItem *category = treeNode(mw, categoryKey);
    RecordSetModel *model = mw.recordView().DG1Model;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        mw.recordView().openMainData(other);
        settle();
        // The same table read bare right before, with the window up.
        if (bare && bareTimes)
            bareTimes->push_back(timeMs(bare));
        QElapsedTimer clock;
        double counted = -1;
        const QMetaObject::Connection onRows =
            QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] { counted = clock.nsecsElapsed() / 1e6; });
        clock.start();
        times.push_back(timeMs([&] {
            mw.recordView().openMainData(category);
            part<QTableView>(mw, "DG1")->viewport()->repaint();
        }));
        if (model->rowCount() == 0) {
            std::fprintf(stderr, "The grid shows no rows\n");
            std::exit(2);
        }
        // The window is left to itself (events processed) until its grid has every row.
        while (untilCounted && counted < 0 && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (untilCounted)
            untilCounted->push_back(counted < 0 ? times.back() : counted);
        QObject::disconnect(onRows);
    }
    return times;
}

} // namespace kvl::bench
