// The record view: the current category, the grid bound to the data control's record set, the
// control pad's switching on a node click, and moving through the entries.
#include "RecordView.h"

#include "RecordGrid.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/Database.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

namespace kvl {

namespace {

const QString rootKey = QStringLiteral("main");

// The tree shows the hourglass while a node opens, and the normal pointer again on every way out.
class BusyTree
{
public:
    explicit BusyTree(QWidget *tree) : m_tree(tree) { m_tree->setCursor(Qt::WaitCursor); }
    ~BusyTree() { m_tree->unsetCursor(); }
    BusyTree(const BusyTree &) = delete;
    BusyTree &operator=(const BusyTree &) = delete;

private:
    QWidget *m_tree;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The grid and the data control

RecordView::RecordView(AppContext &context, CategoryTree &TV1, QTableView &DG1, QObject *parent)
    : QObject(parent), Adodc1(new DataControl(this)), DG1Model(new RecordSetModel(Adodc1->recordSet(), this)),
      m_ctx(context), m_tree(TV1), m_grid(DG1)
{
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    DG1Model->setObjectName(QStringLiteral("DG1Model"));
    configureRecordGrid(&m_grid);
    m_grid.setModel(DG1Model);

    // A click in the grid moves the record set; a move of the record set selects its row in the
    // grid and runs the grid's row-change handling.
    connect(m_grid.selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_followingRecordSet || !current.isValid())
            return;
        runCommand(m_ctx.services(), [this, row = current.row()] {
            RecordSet *records = Adodc1->recordSet();
            const QScopedValueRollback following(m_followingGrid, true);
            if (row != records->currentRow() && row < records->recordCount())
                records->moveTo(row);
        });
    });
    connect(DG1Model, &RecordSetModel::currentRowChanged, this, [this](int row) {
        followRecordSet(row);
        runCommand(m_ctx.services(), [this] { DG1_RowColChange(); });
    });
}

RecordView::~RecordView()
{
    // The data control closes its record set as the view's children go; nothing follows it then.
    DG1Model->disconnect(this);
}

void RecordView::followRecordSet(int row)
{
    const QScopedValueRollback following(m_followingRecordSet, true);
    QItemSelectionModel *selection = m_grid.selectionModel();
    if (m_followingGrid && row >= 0 && m_grid.currentIndex().row() == row)
        return; // the grid chooses its rows itself (Ctrl+click, Shift+click)
    if (row < 0 || row >= DG1Model->rowCount() || DG1Model->columnCount() == 0) {
        selection->clear();
        return;
    }
    const int column = std::clamp(m_grid.currentIndex().column(), 0, DG1Model->columnCount() - 1);
    const QModelIndex index = DG1Model->index(row, column);
    // A move to a row among several chosen ones keeps the choice; any other move chooses that row alone.
    const bool amongChosen = selection->isRowSelected(row) && selection->selectedRows().size() > 1;
    selection->setCurrentIndex(index, amongChosen ? QItemSelectionModel::NoUpdate
                                                  : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid.scrollTo(index);
}

void RecordView::DG1_RowColChange()
{
    if (Adodc1->recordSet()->movingQuietly())
        return;
    if (!Adodc1->recordSet()->isEmpty())
        emit currentEntryChanged();
}

// ---------------------------------------------------------------------------------------------
// The current category

void RecordView::openMainData(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_changingKey.clear();
    const BusyTree busy(&m_tree);
    CurrentCategory &current = m_ctx.current;
    const auto diskPath = [this](const QTreeWidgetItem *n) {
        return m_ctx.paths().fromTreePath(CategoryTree::fullPath(n));
    };
    const QString key = CategoryTree::keyOf(node);

    const int level = CategoryTree::getLevelByPath(CategoryTree::fullPath(node));
    switch (level) {
    case 0:
        // The table stays bound; only the grid is hidden.
        emit controlPadChanged(false);
        clearSortMenu();
        break;
    case 1:
    case 2:
        if (level == 1) {
            current.mainFolderPath = diskPath(node);
        } else {
            current.mainFolderPath = diskPath(node->parent());
            current.categoryDbPath = current.mainFolderPath + QLatin1Char('/') + node->text(0);
        }
        if (isOpen()) {
            closeTable();
            m_grid.hide();
        }
        m_openKey.clear();
        emit controlPadChanged(false);
        emit categoryClosed();
        break;
    default: {
        const QString dbPath = diskPath(node->parent());
        if (!QFileInfo(categoryDatabaseFile(dbPath)).isFile()) {
            m_ctx.services().message(QStringLiteral("This database doesn't exist on the disk."),
                                     QStringLiteral("No Database"), MsgIcon::Exclamation, MsgButtons::Ok);
            // Nothing changes: the earlier category stays current and shown, and selected in the tree.
            m_tree.setCurrentItem(m_tree.nodeByKey(m_currentKey));
            return;
        }
        clearCollection();
        current.categoryDbPath = dbPath;
        current.categoryTable = node->text(0);
        current.mainFolderPath = diskPath(node->parent()->parent());
        current.picturesPath = current.mainFolderPath + QStringLiteral("/Pictures/");
        m_currentKey = key;
        m_openKey.clear();
        if (isOpen())
            closeTable();
        try {
            openTable(current.categoryDbPath, current.categoryTable);
        } catch (...) {
            // No table is open: the commands that need one stay off.
            closeTable();
            emit controlPadChanged(false);
            throw;
        }
        m_openKey = key;
        m_searchFields.clear();
        setMode(Mode::Browsing);
        emit controlPadChanged(true);
        getFields();
        clearSortMenu();
        makeSortMenu(current.fieldNames);
        emit currentEntryChanged();
        emit categoryOpened();
        break;
    }
    }

    emit nodeSelected(key == rootKey);
    m_currentKey = key;
    m_tree.setCurrentItem(node);
    node->setSelected(true);
}

QTreeWidgetItem *RecordView::openCategoryNode() const
{
    return m_openKey.isEmpty() ? nullptr : m_tree.nodeByKey(m_openKey);
}

bool RecordView::showEntry(const QString &nodeKey, qint64 rowid)
{
    QTreeWidgetItem *node = m_tree.nodeByKey(nodeKey);
    if (!node)
        return false;
    // The entry's table is shown whole already: the entry is found among its rows without
    // reading the table again (a scanner may send the next code at once).
    if (m_mode == Mode::Browsing && m_tree.currentItem() == node && openCategoryNode() == node) {
        RecordSet *records = Adodc1->recordSet();
        if (const int row = records->rowOf(rowid); row >= 0) {
            records->moveTo(row);
            return true;
        }
    }
    m_tree.setCurrentItem(node);
    {
        // The entry may lie anywhere in the table: every rowid is read as it opens, in the pass
        // that would otherwise count them.
        const QScopedValueRollback keys(m_keysAtOpen, RecordSet::KeysAtOpen::All);
        openMainData(node);
    }
    if (openCategoryNode() != node)
        return false;
    RecordSet *records = Adodc1->recordSet();
    const int row = records->rowOf(rowid);
    if (row < 0)
        return false;
    records->moveTo(row);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the table

void RecordView::openTable(const QString &path, const QString &table)
{
    Adodc1->openDBase(path); // the same file keeps its connection
    Adodc1->openRecordset(table, m_keysAtOpen);
    sizeGridColumns(&m_grid);
}

// Closes the record set and lets go of the database file.
void RecordView::closeTable()
{
    Adodc1->close();
    m_openKey.clear();
    m_searchFields.clear();
    emit recordsetClosed();
    setMode(Mode::Closed);
}

void RecordView::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

bool RecordView::holdsDatabase() const
{
    return Adodc1->isConnected();
}

void RecordView::getFields()
{
    m_ctx.current.fieldNames << Adodc1->recordSet()->fieldNames();
}

void RecordView::clearCollection()
{
    m_ctx.current.fieldNames.clear();
}

void RecordView::showAllFields()
{
    if (!hidesFields())
        return;
    // The whole table opens at its first entry; the entry chosen in the search result stays the
    // current one. When it cannot be found again the caller stops rather than act on another.
    RecordSet *records = Adodc1->recordSet();
    const bool chosen = !records->isEmpty() && !records->isBOF() && !records->isEOF();
    const qint64 rowid = chosen ? records->rowid() : -1;
    leaveSearch();
    if (!chosen)
        return;
    const int row = records->rowOf(rowid);
    if (row < 0)
        throw KvlError(dberr::RecordDeleted, QStringLiteral("The chosen entry cannot be found in the table again."));
    if (row != records->currentRow())
        records->moveTo(row);
}

// ---------------------------------------------------------------------------------------------
// Moving through the entries

void RecordView::reportNoRecords()
{
    showNoRecords(m_ctx.services());
}

// One step forwards or backwards, wrapping from the last entry to the first and back; a failed
// move ends on the first (forwards) or last (backwards) entry. With no entries it says so.
// Returns true when an entry became current.
bool RecordView::stepWrapping(bool forward)
{
    RecordSet &records = *Adodc1->recordSet();
    if (records.isEmpty()) {
        reportNoRecords();
        emit steppingFoundNoRecords();
        return false;
    }
    if (!forward && records.isBOF())
        return false;
    try {
        if (forward) {
            if (!records.isEOF())
                records.moveNext();
            if (records.isEOF())
                records.moveFirst();
        } else {
            records.movePrevious();
            if (records.isBOF())
                records.moveLast();
        }
    } catch (const KvlError &) {
        if (records.isEmpty())
            return false;
        if (forward)
            records.moveFirst();
        else
            records.moveLast();
    }
    return true;
}

void RecordView::onNext()
{
    const auto quiet = Adodc1->recordSet()->quietMoves();
    if (stepWrapping(true))
        emit currentEntryChanged();
}

void RecordView::onPrevious()
{
    const auto quiet = Adodc1->recordSet()->quietMoves();
    if (stepWrapping(false))
        emit currentEntryChanged();
}

void RecordView::onFirst()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->isEmpty()) {
        reportNoRecords();
        return;
    }
    records->moveFirst();
}

void RecordView::onLast()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->isEmpty()) {
        reportNoRecords();
        return;
    }
    records->moveLast();
}

// ---------------------------------------------------------------------------------------------
// The sort pop-up's hooks and a change to the table's fields

void RecordView::clearSortMenu()
{
    emit sortMenuCleared();
}

void RecordView::makeSortMenu(const QStringList &fields)
{
    emit sortMenuMade(fields);
}

void RecordView::sortBy(const QString &field)
{
    try {
        Adodc1->recordSet()->setSort(field);
    } catch (const KvlError &) {
        m_ctx.services().message(QStringLiteral("There was a problem sorting with this key."),
                                 QStringLiteral("Sorting aborted"), MsgIcon::Exclamation, MsgButtons::Ok);
    }
}

// ---------------------------------------------------------------------------------------------
// Search mode

bool RecordView::enterSearch(const QString &sql, const QVariantList &values, const QStringList &shownFields)
{
    const CurrentCategory &current = m_ctx.current;
    // The found rows belong to the open table: they are changed and deleted by rowid like its own.
    Adodc1->closeRecordset();
    emit recordsetClosed();
    try {
        Adodc1->openQuery(sql, values, current.categoryTable);
    } catch (...) {
        openTable(current.categoryDbPath, current.categoryTable);
        throw;
    }
    if (Adodc1->recordSet()->isEmpty()) {
        openTable(current.categoryDbPath, current.categoryTable);
        return false;
    }
    sizeGridColumns(&m_grid);
    m_searchFields = shownFields;
    if (!shownFields.isEmpty()) {
        clearSortMenu();
        makeSortMenu(shownFields);
    }
    setMode(Mode::Searching);
    return true;
}

void RecordView::leaveSearch()
{
    const CurrentCategory &current = m_ctx.current;
    m_searchFields.clear();
    try {
        if (Adodc1->isConnected())
            Adodc1->closeRecordset();
        openTable(current.categoryDbPath, current.categoryTable);
    } catch (...) {
        closeTable();
        throw;
    }
    clearSortMenu();
    makeSortMenu(current.fieldNames);
    setMode(Mode::Browsing);
    emit currentEntryChanged();
}

void RecordView::closeView()
{
    // The open category's node, by key: closing the view forgets which node is open.
    QTreeWidgetItem *node = openCategoryNode();
    if (!node && !m_changingKey.isEmpty()) // OK again after a failure that left the view closed
        node = m_tree.nodeByKey(m_changingKey);
    if (!node)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("No category is open."));
    m_changingKey = CategoryTree::keyOf(node);
    node->setSelected(false);
    m_grid.hide();
    closeTable();
}

void RecordView::reopenView()
{
    QTreeWidgetItem *node = m_tree.nodeByKey(m_changingKey);
    if (!node)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("The category is no longer in the tree."));
    openMainData(node);
}

void RecordView::release()
{
    m_grid.hide();
    closeTable();
    emit controlPadChanged(false);
}

void RecordView::followRename(int level, const QString &oldPath, const QString &newPath)
{
    CurrentCategory &current = m_ctx.current;
    if (level == 3) {
        if (current.categoryTable == oldPath)
            current.categoryTable = newPath;
        return;
    }
    // A path that names the renamed store, or lies below it, starts with the new name.
    const auto follow = [&](QString &value) {
        if (value == oldPath || value.startsWith(oldPath + QLatin1Char('/')))
            value = newPath + value.mid(oldPath.size());
    };
    follow(current.mainFolderPath);
    follow(current.categoryDbPath);
    follow(current.picturesPath);
}

} // namespace kvl
