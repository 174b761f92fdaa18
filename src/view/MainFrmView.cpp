// The main window's record view: the current category, the grid bound to the data control's
// record set, the control pad's switching on a node click, and moving through the entries.
#include "app/MainFrm.h"
#include "store/CategoryCommands.h"

#include "RecordGrid.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "store/RecordSetModel.h"
#include "tree/CategoryTree.h"
#include "store/CategoryLayout.h"

#include <QAction>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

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

void MainFrm::buildRecordView()
{
    Adodc1 = new DataControl(this);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    DG1Model = new RecordSetModel(Adodc1->recordSet(), this);
    DG1Model->setObjectName(QStringLiteral("DG1Model"));
    configureRecordGrid(DG1);
    DG1->setModel(DG1Model);

    // A click in the grid moves the record set; a move of the record set selects its row in the
    // grid and runs the grid's row-change handling.
    connect(DG1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_followingRecordSet || !current.isValid())
            return;
        runCommand([this, row = current.row()] {
            RecordSet *records = Adodc1->recordSet();
            if (row != records->currentRow() && row < records->recordCount())
                records->moveTo(row);
        });
    });
    connect(DG1Model, &RecordSetModel::currentRowChanged, this, [this](int row) {
        followRecordSet(row);
        runCommand([this] { DG1_RowColChange(); });
    });
}

void MainFrm::followRecordSet(int row)
{
    const QScopedValueRollback following(m_followingRecordSet, true);
    QItemSelectionModel *selection = DG1->selectionModel();
    if (row < 0 || row >= DG1Model->rowCount() || DG1Model->columnCount() == 0) {
        selection->clear();
        return;
    }
    const int column = std::clamp(DG1->currentIndex().column(), 0, DG1Model->columnCount() - 1);
    const QModelIndex index = DG1Model->index(row, column);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DG1->scrollTo(index);
}

void MainFrm::DG1_RowColChange()
{
    if (m_ctx.flags.BlnPrint)
        return;
    if (Adodc1->recordSet()->recordCount() > 0)
        setPicture();
}

// ---------------------------------------------------------------------------------------------
// The current category

void MainFrm::openMainData(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const BusyTree busy(TV1);
    CurrentCategory &current = m_ctx.current;
    const auto diskPath = [this](const QTreeWidgetItem *n) {
        return m_ctx.paths().fromTreePath(CategoryTree::fullPath(n));
    };
    const QString key = CategoryTree::keyOf(node);

    const int level = CategoryTree::getLevelByPath(CategoryTree::fullPath(node));
    switch (level) {
    case 0:
        // The table stays bound; only the grid is hidden.
        EnableDisableControlPad(false);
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
        if (current.dbConnected) {
            closeRecordset();
            DG1->hide();
        }
        m_openKey.clear();
        EnableDisableControlPad(false);
        unloadEntryForm();
        break;
    default: {
        const QString dbPath = diskPath(node->parent());
        if (!QFileInfo(categoryDatabaseFile(dbPath)).isFile()) {
            m_ctx.services().message(QStringLiteral("This database doesn't exist on the disk."),
                                     QStringLiteral("No Database"), MsgIcon::Exclamation, MsgButtons::Ok);
            // Nothing changes: the earlier category stays current and shown, and selected in the tree.
            TV1->setCurrentItem(TV1->nodeByKey(m_currentKey));
            return;
        }
        clearCollection();
        current.categoryDbPath = dbPath;
        current.categoryTable = node->text(0);
        current.mainFolderPath = diskPath(node->parent()->parent());
        current.picturesPath = current.mainFolderPath + QStringLiteral("/Pictures/");
        m_currentKey = key;
        m_openKey.clear();
        if (current.dbConnected)
            closeRecordset();
        try {
            openDBase(current.categoryDbPath);
            openRecordset(current.categoryTable);
        } catch (...) {
            // No table is open: the commands that need one stay off.
            EnableDisableControlPad(false);
            throw;
        }
        m_openKey = key;
        EnableDisableControlPad(true);
        getFields();
        clearSortMenu();
        makeSortMenu(current.fieldNames);
        setPicture();
        if (m_ctx.flags.frmNE) {
            // The entry form follows the new category, in add mode.
            unloadEntryForm();
            onAddMenu();
        }
        break;
    }
    }

    const bool root = key == rootKey;
    setCategoryMenus(root);
    if (root)
        unloadEntryForm();
    m_currentKey = key;
    TV1->setCurrentItem(node);
    node->setSelected(true);
}

void MainFrm::setCategoryMenus(bool rootSelected)
{
    categoryCommands().setCategoryMenus(rootSelected);
}

void MainFrm::unloadEntryForm()
{
    if (!m_ctx.flags.frmNE)
        return;
    closeEntryForm();
    m_ctx.flags.frmNE = false;
}

QTreeWidgetItem *MainFrm::openCategoryNode() const
{
    return m_openKey.isEmpty() ? nullptr : TV1->nodeByKey(m_openKey);
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the table

void MainFrm::openDBase(const QString &path)
{
    Adodc1->openDBase(path);
    m_ctx.current.dbConnected = true;
}

void MainFrm::openRecordset(const QString &table)
{
    Adodc1->openRecordset(table);
    sizeGridColumns(DG1);
}

void MainFrm::closeRecordset()
{
    Adodc1->closeRecordset();
    m_ctx.current.dbConnected = false;
    Img->clear();
    Img->setProperty("tag", QString());
    if (m_ctx.flags.closeDB)
        closeDBase();
}

void MainFrm::closeDBase()
{
    Adodc1->close();
    m_ctx.current.dbConnected = false;
    m_openKey.clear();
}

bool MainFrm::isConnected() const
{
    return m_ctx.current.dbConnected;
}

void MainFrm::getFields()
{
    m_ctx.current.fieldNames << Adodc1->recordSet()->fieldNames();
}

void MainFrm::clearCollection()
{
    m_ctx.current.fieldNames.clear();
}

void MainFrm::displayAll()
{
    // The same database stays the connection; only the record source changes back to the table.
    if (m_ctx.current.dbConnected) {
        Adodc1->closeRecordset();
        Img->clear();
        Img->setProperty("tag", QString());
    }
    openRecordset(m_ctx.current.categoryTable);
    m_ctx.flags.fieldsHidden = false;
    clearSortMenu();
    makeSortMenu(m_ctx.current.fieldNames);
}

// ---------------------------------------------------------------------------------------------
// Moving through the entries

namespace {

void noRecords(Services &services)
{
    services.message(QStringLiteral("No records available to perform this task"), QStringLiteral("Empty Records"),
                     MsgIcon::Exclamation, MsgButtons::Ok);
}

// One step forwards or backwards, wrapping from the last entry to the first and back; a failed
// move ends on the first (forwards) or last (backwards) entry. With no entries it says so and
// stops the held scroll button. Returns true when an entry became current.
bool stepWrapping(RecordSet &records, bool forward, Services &services, QTimer *scrollTimer)
{
    if (records.recordCount() == 0) {
        noRecords(services);
        scrollTimer->stop();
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

} // namespace

void MainFrm::onNext()
{
    const MovingRecords moving(m_ctx.flags.BlnPrint);
    if (stepWrapping(*Adodc1->recordSet(), true, m_ctx.services(), scrollTimer))
        setPicture();
}

void MainFrm::onPrevious()
{
    const MovingRecords moving(m_ctx.flags.BlnPrint);
    if (stepWrapping(*Adodc1->recordSet(), false, m_ctx.services(), scrollTimer))
        setPicture();
}

void MainFrm::onFirst()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->recordCount() == 0) {
        noRecords(m_ctx.services());
        return;
    }
    records->moveFirst();
}

void MainFrm::onLast()
{
    RecordSet *records = Adodc1->recordSet();
    if (records->recordCount() == 0) {
        noRecords(m_ctx.services());
        return;
    }
    records->moveLast();
}

} // namespace kvl
