#pragma once

#include "store/CategoryEdits.h"
#include "store/FieldChanges.h"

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

    // Makes a tree node the current category: sets the current-category values for its level,
    // opens a third-level category's table in the grid, switches the control pad. Throws
    // KvlError; a missing database file is a message and changes nothing.
    void openMainData(QTreeWidgetItem *node) override;
    // Names the category database (path without ".mdb"); nothing is opened yet.
    void openDBase(const QString &path);
    // Opens every row of a table of the named database in the grid.
    void openRecordset(const QString &table);
    // Closes the open table; while closeDB also releases the file.
    void closeRecordset();
    // Releases the category database file.
    void closeDBase();
    // True while the data control is bound to a category database.
    bool isConnected() const;
    // Adds the open record set's field names, in table order, to fieldNames.
    void getFields();
    // Empties fieldNames.
    void clearCollection();
    // Shows every field of the current table again after a search that showed some only.
    void displayAll() override;
    // The grid's current row changed (by the user or by a move of the record set).
    void DG1_RowColChange();
    // The tree node whose table is open in the grid; nullptr when none is.
    QTreeWidgetItem *openCategoryNode() const;

    // Sorts the entries shown by one field until the record set is opened again; a failure is a
    // message ("Sorting aborted") and leaves the order as it was.
    void sortBy(const QString &field);

    // Search mode: the open category's entries that a query finds, with their rowids, on the
    // present connection (closeRecordset with closeDB false keeps it). Throws KvlError.
    void openSearch(const QString &sql, const QVariantList &values);
    // Normal mode again: the whole table on the present connection, every field, the sort menu
    // from all fields. Throws KvlError.
    void leaveSearch();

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
    // Before a category's store is renamed or removed: lets go of the database file, closeDB or
    // not, hides the grid and switches the control pad off.
    void releaseDatabase() override;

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

private:
    void followRecordSet(int row);
    bool stepWrapping(bool forward);
    void reportNoRecords();

    AppContext &m_ctx;
    CategoryTree &m_tree;
    QTableView &m_grid;
    QString m_openKey;     // key of the node whose table is open
    QString m_currentKey;  // key of the node that last became the current category
    QString m_changingKey; // key of the node whose table is being changed (closeView/reopenView)
    bool m_followingRecordSet = false;
};

} // namespace kvl
