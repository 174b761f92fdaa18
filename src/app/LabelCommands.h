#pragma once

#include "labels/LabelEntries.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QTableView>

namespace kvl {

class AppContext;
class CodeIndex;
class RecordView;

// The commands that open the Labels window, each with its list of entries: the grid's selection
// (or every entry shown, the whole category or the search result), the current entry, and the
// entries of the low-stock report. Entries without a code can be given in-store codes first.
class LabelCommands : public QObject
{
    Q_OBJECT

public:
    // Adds "Labels..." and "Labels for Low Stock..." to the menu after the given item; "Labels..."
    // is on whenever that item is.
    LabelCommands(AppContext &context, RecordView &view, CodeIndex &index, QTableView &grid, QMenu &menu,
                  QAction &after, QWidget *window);

    // The grid's context menu item: labels for the entry under the pointer.
    QAction *entryItem() const { return m_entryItem; }

    void onLabels();
    void onEntryLabels();
    void onLowStockLabels();
    // Labels for the counted entries of a stocktake whose count differs from the book.
    void onStocktakeLabels(const QList<LabelSource> &entries);

    // What the Labels window is given: the grid's chosen rows when more than one is chosen, else
    // every entry shown; with a caption of where they come from.
    QList<LabelSource> shownEntries(QString &caption) const;

private:
    void open(const QList<LabelSource> &entries, const QString &caption);
    QString categoryFile() const;
    QString categoryPath() const;
    int giveCodes(const QList<LabelSource> &entries);

    AppContext &m_ctx;
    RecordView &m_view;
    CodeIndex &m_index;
    QTableView &m_grid;
    QWidget *m_window;
    QAction *m_entryItem;
};

} // namespace kvl
