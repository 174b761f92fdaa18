#pragma once

#include "store/CategoryEdits.h"
#include "store/FieldChanges.h"
#include "store/RecordSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QTableView;
class QTreeWidgetItem;

namespace kvl {

class AppContext;
class CategoryTree;
class DataControl;
class RecordSetModel;

// The record view: the data control Adodc1 with the open category's record set, the grid DG1
// bound to it, the current category chosen in the tree, moving through the entries and the
// grid's row-change rule. It knows neither the main window nor the commands above it; it tells
// them what happened through its signals.
class RecordView : public QObject, public FieldView, public CategoryView
{
    Q_OBJECT

public:
    // The tree chooses the category; the grid shows its table. Both outlive the view.
    RecordView(AppContext &context, CategoryTree &TV1, QTableView &DG1, QObject *parent = nullptr);
    ~RecordView() override;

    // The data control (connection, record source and record set) and the grid's model over its
    // record set.
    DataControl *const Adodc1;
    RecordSetModel *const DG1Model;

    // What the view shows: no table (Closed), a third-level category's whole table (Browsing), or
    // the entries of it that a search found (Searching, "search mode").
    enum class Mode { Closed, Browsing, Searching };
    Q_ENUM(Mode)
    Mode mode() const { return m_mode; }
    // True while a category's table or a search result of it is open, whether or not the grid
    // is shown (a click on the root hides it and keeps the table).
    bool isOpen() const { return m_mode != Mode::Closed; }
    // True while the view holds the category database file open.
    bool holdsDatabase() const;
    // True in search mode when the search shows some of the table's fields only.
    bool hidesFields() const { return m_mode == Mode::Searching && !m_searchFields.isEmpty(); }

    // Makes a tree node the current category: sets the current-category values for its level,
    // opens a third-level category's table in the grid, switches the control pad. Throws
    // KvlError; a missing database file is a message and changes nothing.
    void openMainData(QTreeWidgetItem *node) override;
    // After a search that shows some fields only: the whole table again, every field, the same
    // entry current. Otherwise nothing changes.
    void showAllFields() override;
    // The grid's current row changed (by the user or by a move of the record set).
    void DG1_RowColChange();
    // The tree node whose table is open in the grid; nullptr when none is.
    QTreeWidgetItem *openCategoryNode() const;
    // The category tree the view follows.
    CategoryTree &tree() const { return m_tree; }
    // Shows one entry, from wherever it is asked for: the node with that key becomes the current
    // category, its table opens and the entry with that rowid becomes the current one. False
    // when the node or the entry is no longer there (the category is still opened). A table
    // open whole already is not read again. Throws KvlError.
    bool showEntry(const QString &nodeKey, qint64 rowid);

    // Sorts the entries shown by one field until the record set is opened again; a failure is a
    // message ("Sorting aborted") and leaves the order as it was.
    void sortBy(const QString &field);

    // Search mode: the open table's entries that a query finds (their rowids first), on the same
    // connection, showing shownFields only when some are named. Returns false, with the whole
    // table shown again, when the query finds nothing; throws KvlError with the whole table shown
    // again when it cannot run.
    bool enterSearch(const QString &sql, const QVariantList &values, const QStringList &shownFields);
    // Normal mode again: the whole table, every field, the sort menu from all fields. When the
    // table cannot be shown the view closes and the KvlError is thrown.
    void leaveSearch();
    // Lets go of the database file: the table closes, the grid hides and the commands that need
    // a table go off.
    void release();

    AppContext &context() const { return m_ctx; }

    // The sort pop-up's hooks: empty it, and fill it with one item per field.
    void clearSortMenu();
    void makeSortMenu(const QStringList &fields);

    // Moving through the entries: Next and Previous wrap around; with no entries each says so.
    void onNext();
    void onPrevious();
    void onFirst();
    void onLast();

    // Around a change to the open table's fields: lets go of the file and hides the grid, then
    // opens the changed table again. Throw KvlError when no category is open.
    void closeView() override;
    void reopenView() override;
    // Before a category's store is renamed or removed: the same as release.
    void releaseDatabase() override { release(); }
    void followRename(int level, const QString &oldPath, const QString &newPath) override;

signals:
    // A third-level category's table is open in the grid, its fields read.
    void categoryOpened();
    // A main or sub category became current: no table is shown any more.
    void categoryClosed();
    // A node became the current category; rootSelected when it is the root.
    void nodeSelected(bool rootSelected);
    // The commands that need an open table go on or off.
    void controlPadChanged(bool on);
    // Another entry became the current one: its picture is due.
    void currentEntryChanged();
    // The record set closed: no entry is shown.
    void recordsetClosed();
    // The sort pop-up's hooks.
    void sortMenuCleared();
    void sortMenuMade(const QStringList &fields);
    // Next or Previous found no entries (the message has been shown): a held scroll button stops.
    void steppingFoundNoRecords();
    // The view went from one mode to another.
    void modeChanged(kvl::RecordView::Mode mode);

private:
    // Adds the open record set's field names, in table order, to fieldNames.
    void getFields();
    // Empties fieldNames.
    void clearCollection();
    void openTable(const QString &path, const QString &table);
    void closeTable();
    void setMode(Mode mode);
    void followRecordSet(int row);
    bool stepWrapping(bool forward);
    void reportNoRecords();

    AppContext &m_ctx;
    CategoryTree &m_tree;
    QTableView &m_grid;
    QString m_openKey;     // key of the node whose table is open
    RecordSet::KeysAtOpen m_keysAtOpen = RecordSet::KeysAtOpen::FirstBlock; // how a table opens
    QString m_currentKey;  // key of the node that last became the current category
    QString m_changingKey; // key of the node whose table is being changed (closeView/reopenView)
    bool m_followingRecordSet = false;
    bool m_followingGrid = false; // the grid moved the record set: its current row and choice stand
    Mode m_mode = Mode::Closed;
    QStringList m_searchFields; // in search mode, the fields shown when not all are
};

} // namespace kvl
