/*
 * Gathers LabelSource lists and hands each one, with a caption, to a modal FrmLabels. Each
 * LabelSource holds a file relative to the data folder, a table and a rowid. The lists come from
 * the grid, the current record, the low-stock report or a stocktake. FrmLabels receives giveCodes
 * as a callback. giveCodes groups entries by file and table and asks the code index for in-store
 * codes. It writes through the record view's own database for the file that view has open, and
 * through a separate Database for every other file. The constructor inserts two actions into the
 * given menu and creates the action for the grid's context menu.
 */
#include "LabelCommands.h"

#include "common/AppContext.h"
#include "common/Services.h"
#include "labels/FrmLabels.h"
#include "scan/CodeStore.h"
#include "search/LowStock.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "view/RecordView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <map>
#include <set>

namespace kvl {

LabelCommands::LabelCommands(AppContext &context, RecordView &view, CodeIndex &index, QTableView &grid, QMenu &menu,
                             QAction &after, QWidget *window)
    : QObject(window), m_ctx(context), m_view(view), m_index(index), m_grid(grid), m_window(window)
{
    setObjectName(QStringLiteral("labelCommands"));
    const QList<QAction *> items = menu.actions();
    const qsizetype at = items.indexOf(&after);
    // The insertion point is the item that follows after. It is null when after is the last item
    // or is not in the menu, and insertAction with null appends at the end.
    QAction *before = at >= 0 && at + 1 < items.size() ? items[at + 1] : nullptr;
    auto *labels = new QAction(QStringLiteral("&Labels..."), &menu);
    labels->setObjectName(QStringLiteral("mnuLabels"));
    labels->setEnabled(after.isEnabled());
    auto *lowStock = new QAction(QStringLiteral("Labels for Lo&w Stock..."), &menu);
    lowStock->setObjectName(QStringLiteral("mnuLowStockLabels"));
    menu.insertAction(before, labels);
    menu.insertAction(before, lowStock);
    // Keeps "Labels..." enabled exactly when after is, since both are updated on every change of
    // after.
    connect(&after, &QAction::changed, labels, [labels, &after] { labels->setEnabled(after.isEnabled()); });
    connect(labels, &QAction::triggered, this, &LabelCommands::onLabels);
    connect(lowStock, &QAction::triggered, this, &LabelCommands::onLowStockLabels);
    m_entryItem = new QAction(QStringLiteral("Labels for This &Entry..."), this);
    m_entryItem->setObjectName(QStringLiteral("mnuEntryLabels"));
    connect(m_entryItem, &QAction::triggered, this, &LabelCommands::onEntryLabels);
}

QString LabelCommands::categoryFile() const
{
    // Gives the category database's path relative to the data folder with ".mdb" added. For
    // example, data folder D and category D/Tools/Hand give "Tools/Hand.mdb", the form giveCodes
    // later joins back onto the data folder.
    return QDir(m_ctx.paths().dataFolder()).relativeFilePath(m_ctx.current.categoryDbPath + QStringLiteral(".mdb"));
}

QString LabelCommands::categoryPath() const
{
    return QStringLiteral("%1 \\ %2 \\ %3")
        .arg(QFileInfo(m_ctx.current.mainFolderPath).fileName(), QFileInfo(m_ctx.current.categoryDbPath).fileName(),
             m_ctx.current.categoryTable);
}

QList<LabelSource> LabelCommands::shownEntries(QString &caption) const
{
    QList<LabelSource> entries;
    const RecordSet *records = m_view.Adodc1->recordSet();
    // With no open view or a read-only record set the list stays empty and caption is left
    // untouched; onLabels then reports that there are no records.
    if (!m_view.isOpen() || !records->isUpdatable())
        return entries;
    const QString file = categoryFile();
    const QString table = records->tableName();
    // The selection lists cells, so a row with several chosen cells appears many times; the set
    // keeps one entry per row, in ascending order.
    std::set<int> chosen;
    if (QItemSelectionModel *selection = m_grid.selectionModel())
        for (const QModelIndex &index : selection->selectedIndexes())
            chosen.insert(index.row());
    // A single chosen row counts as no choice, so the whole shown set is used instead.
    if (chosen.size() > 1) {
        for (int row : chosen)
            entries.append({file, table, records->rowidAt(row)});
        caption = QStringLiteral("the entries chosen in %1").arg(categoryPath());
        return entries;
    }
    entries.reserve(records->recordCount());
    for (int row = 0; row < records->recordCount(); ++row)
        entries.append({file, table, records->rowidAt(row)});
    // The caption follows the view's mode, so labels taken during a search say they come from the
    // search result.
    caption = m_view.mode() == RecordView::Mode::Searching ? QStringLiteral("the search result in %1").arg(categoryPath())
                                                           : categoryPath();
    return entries;
}

void LabelCommands::onLabels()
{
    QString caption;
    const QList<LabelSource> entries = shownEntries(caption);
    if (entries.isEmpty()) {
        m_ctx.services().message(QStringLiteral("No records available to perform this task"),
                                 QStringLiteral("Empty Records"), MsgIcon::Exclamation);
        return;
    }
    open(entries, caption);
}

void LabelCommands::onEntryLabels()
{
    const RecordSet *records = m_view.Adodc1->recordSet();
    // Without a current record (before the first or after the last) nothing opens and no message
    // is shown.
    if (!m_view.isOpen() || !records->isUpdatable() || records->isBOF() || records->isEOF())
        return;
    open({{categoryFile(), records->tableName(), records->rowid()}},
         QStringLiteral("the current entry of %1").arg(categoryPath()));
}

void LabelCommands::onLowStockLabels()
{
    LowStockReport report;
    runCommand(m_ctx.services(), [&] { report.findAll(m_ctx.paths().dataFolder()); });
    QList<LabelSource> entries;
    // Only rows below their minimum are kept. Each file is built as "main/sub.mdb", relative to
    // the data folder in the same form as categoryFile.
    for (const LowStockRow &row : report.rows())
        if (row.state == StockState::BelowMinimum)
            entries.append({row.mainCategory + QLatin1Char('/') + row.subCategory + QStringLiteral(".mdb"), row.table,
                            row.rowid});
    if (entries.isEmpty()) {
        m_ctx.services().message(QStringLiteral("No entry is below its minimum stock."), QStringLiteral("Labels"),
                                 MsgIcon::Information);
        return;
    }
    open(entries, QStringLiteral("the entries below their minimum stock"));
}

void LabelCommands::onStocktakeLabels(const QList<LabelSource> &entries)
{
    open(entries, QStringLiteral("the differences of the stocktake"));
}

int LabelCommands::giveCodes(const QList<LabelSource> &entries)
{
    // Grouped by file and table; the file the record view has open is written on its connection.
    std::map<std::pair<QString, QString>, QList<qint64>> groups;
    for (const LabelSource &s : entries)
        groups[{s.file, s.table}].append(s.rowid);
    // The canonical path resolves links and relative parts, so the comparison below matches the
    // same file however it is spelled. The path is empty when the view holds no database.
    const QString open = m_view.holdsDatabase() ? QFileInfo(m_view.Adodc1->database().path()).canonicalFilePath()
                                                : QString();
    int given = 0;
    for (const auto &[where, rowids] : groups) {
        const QString path = QDir(m_ctx.paths().dataFolder()).filePath(where.first);
        // The empty test comes first, so a group never matches when the view has nothing open.
        if (!open.isEmpty() && QFileInfo(path).canonicalFilePath() == open) {
            given += m_index.giveInStoreCodes(m_view.Adodc1->database(), where.second, rowids);
        } else {
            // A separate database object is used for each other file and lives only for this
            // group's call.
            Database db(path);
            given += m_index.giveInStoreCodes(db, where.second, rowids);
        }
    }
    // Returns the sum of what giveInStoreCodes reported for every group.
    return given;
}

void LabelCommands::open(const QList<LabelSource> &entries, const QString &caption)
{
    // The window runs modally inside exec, so the callback's captured this stays valid for as long
    // as the window can call it.
    FrmLabels window(m_ctx, entries, caption, [this](const QList<LabelSource> &without) { return giveCodes(without); },
                     m_window);
    window.exec();
}

} // namespace kvl
