// The record view: the current category, the grid bound to the data control's record set, the
// control pad's switching on a node click, and moving through the entries.
#include "RecordView.h"

#include "RecordGrid.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "store/CategoryLayout.h"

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

// BlnPrint is true while a command moves the record set itself, and false again however it ends.
class MovingRecords
{
public:
    explicit MovingRecords(bool &flag) : m_flag(flag) { m_flag = true; }
    ~MovingRecords() { m_flag = false; }
    MovingRecords(const MovingRecords &) = delete;
    MovingRecords &operator=(const MovingRecords &) = delete;

private:
    bool &m_flag;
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
    if (row < 0 || row >= DG1Model->rowCount() || DG1Model->columnCount() == 0) {
        selection->clear();
        return;
    }
    const int column = std::clamp(m_grid.currentIndex().column(), 0, DG1Model->columnCount() - 1);
    const QModelIndex index = DG1Model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid.scrollTo(index);
}

void RecordView::DG1_RowColChange()
{
    if (m_ctx.flags.BlnPrint)
        return;
    if (Adodc1->recordSet()->recordCount() > 0)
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
        if (isConnected()) {
            closeRecordset();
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
        if (isConnected())
            closeRecordset();
        try {
            openDBase(current.categoryDbPath);
            openRecordset(current.categoryTable);
        } catch (...) {
            // No table is open: the commands that need one stay off.
            emit controlPadChanged(false);
            throw;
        }
        m_openKey = key;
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

// ---------------------------------------------------------------------------------------------
// Opening and closing the table

void RecordView::openDBase(const QString &path)
{
    Adodc1->openDBase(path);
}

void RecordView::openRecordset(const QString &table)
{
    Adodc1->openRecordset(table);
    sizeGridColumns(&m_grid);
}

void RecordView::closeRecordset()
{
    Adodc1->closeRecordset();
    Adodc1->unbind();
    emit recordsetClosed();
    if (m_ctx.flags.closeDB)
        closeDBase();
}

void RecordView::closeDBase()
{
    Adodc1->close();
    m_openKey.clear();
}

bool RecordView::isConnected() const
{
    return Adodc1->isBound();
}

void RecordView::getFields()
{
    m_ctx.current.fieldNames << Adodc1->recordSet()->fieldNames();
}

void RecordView::clearCollection()
{
    m_ctx.current.fieldNames.clear();
}

void RecordView::displayAll()
{
    // The same database stays the connection; only the record source changes back to the table.
    if (isConnected()) {
        Adodc1->closeRecordset();
        emit recordsetClosed();
    }
    openRecordset(m_ctx.current.categoryTable);
    m_ctx.flags.fieldsHidden = false;
    clearSortMenu();
    makeSortMenu(m_ctx.current.fieldNames);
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
    if (records.recordCount() == 0) {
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
        if (records.recordCount() == 0)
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
    const MovingRecords moving(m_ctx.flags.BlnPrint);
    if (stepWrapping(true))
        emit currentEntryChanged();
}

void RecordView::onPrevious()
{
    const MovingRecords moving(m_ctx.flags.BlnPrint);
    if (stepWrapping(false))
        emit currentEntryChanged();
}

void RecordView::onFirst()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->recordCount() == 0) {
        reportNoRecords();
        return;
    }
    records->moveFirst();
}

void RecordView::onLast()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->recordCount() == 0) {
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

void RecordView::openSearch(const QString &sql, const QVariantList &values)
{
    // The found rows belong to the open table: they are changed and deleted by rowid like its own.
    Adodc1->openQuery(sql, values, m_ctx.current.categoryTable);
    sizeGridColumns(&m_grid);
}

void RecordView::leaveSearch()
{
    const CurrentCategory &current = m_ctx.current;
    openDBase(current.categoryDbPath); // the same file: the connection stays
    openRecordset(current.categoryTable);
    m_ctx.flags.fieldsHidden = false;
    clearSortMenu();
    makeSortMenu(current.fieldNames);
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
    closeRecordset();
}

void RecordView::reopenView()
{
    QTreeWidgetItem *node = m_tree.nodeByKey(m_changingKey);
    if (!node)
        throw KvlError(KvlError::ItemNotFound, QStringLiteral("The category is no longer in the tree."));
    openMainData(node);
}

void RecordView::releaseDatabase()
{
    m_grid.hide();
    if (isConnected()) {
        const QScopedValueRollback release(m_ctx.flags.closeDB, true);
        closeRecordset();
    } else if (Adodc1->isConnected()) {
        closeDBase();
    }
    m_openKey.clear();
    emit controlPadChanged(false);
}

} // namespace kvl
