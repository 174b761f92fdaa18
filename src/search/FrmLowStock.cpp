/*
 * Shows the Low Stock window. onRefresh runs a LowStockReport walk over the data folder; a
 * ProgressBarFeedback adds rows to LV as the walk finds them, and the finished list is kept in
 * m_rows. Each tree item stores its index into m_rows under RowRole, which lets Open Entry map the
 * selection back to a row. Print and PDF write m_rows through savePrintedList and then open the
 * file.
 */
#include "FrmLowStock.h"

#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "output/Document.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Stored on column 0 of each item. It equals the item count at insertion, which matches the row's
// index in m_rows because both are filled in the same order after being cleared.
constexpr int RowRole = Qt::UserRole + 1; // the row's place in rows()

// With auto-default off, none of these buttons becomes the default just by taking focus.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

FrmLowStock::FrmLowStock(AppContext &context, QWidget *parent)
    : QDialog(parent), m_ctx(context), m_printFolder(defaultPrintFolder())
{
    setObjectName(QStringLiteral("FrmLowStock"));
    setWindowTitle(QStringLiteral("Low Stock"));

    Label1 = new QLabel(QStringLiteral("Entries whose quantity is below their minimum or above their maximum:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LV = new QTreeWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setRootIsDecorated(false);
    LV->setUniformRowHeights(true);
    LV->setAllColumnsShowFocus(true);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setSelectionMode(QAbstractItemView::SingleSelection);
    LV->setHeaderLabels(lowStockColumns());
    LV->setMinimumSize(880, 300);
    // Pixel widths, one for each column of lowStockColumns(), in order.
    const int widths[] = {200, 150, 90, 60, 70, 70, 75, 120};
    for (int c = 0; c < int(std::size(widths)); ++c)
        LV->setColumnWidth(c, widths[c]);

    PrgWalk = new QProgressBar(this);
    PrgWalk->setObjectName(QStringLiteral("PrgWalk"));
    // Keeping its size while hidden stops the status row from shifting when the bar appears or
    // disappears.
    QSizePolicy keep = PrgWalk->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    PrgWalk->setSizePolicy(keep);
    PrgWalk->hide();
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));

    CmdRefresh = button(QStringLiteral("&Refresh"), "CmdRefresh", this);
    CmdOpen = button(QStringLiteral("&Open Entry"), "CmdOpen", this);
    CmdPrint = button(QStringLiteral("&Print"), "CmdPrint", this);
    CmdPdf = button(QStringLiteral("P&DF"), "CmdPdf", this);
    CmdClose = button(QStringLiteral("&Close"), "CmdClose", this);

    auto *status = new QHBoxLayout;
    status->addWidget(LblCount, 1);
    status->addWidget(PrgWalk, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmdRefresh);
    buttons->addWidget(CmdOpen);
    buttons->addStretch();
    buttons->addWidget(CmdPrint);
    buttons->addWidget(CmdPdf);
    buttons->addWidget(CmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LV, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);

    connect(CmdRefresh, &QPushButton::clicked, this, &FrmLowStock::onRefresh);
    connect(CmdOpen, &QPushButton::clicked, this, &FrmLowStock::onOpenEntry);
    connect(LV, &QTreeWidget::itemDoubleClicked, this, &FrmLowStock::onOpenEntry);
    connect(CmdPrint, &QPushButton::clicked, this, [this] { printList(ListFormat::WordProcessor); });
    connect(CmdPdf, &QPushButton::clicked, this, [this] { printList(ListFormat::Pdf); });
    connect(CmdClose, &QPushButton::clicked, this, &FrmLowStock::close);

    adjustSize();
    // Centres the window on the parent's top-level window.
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

void FrmLowStock::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    // The flag means hiding and showing the window again does not rebuild the list.
    m_shownOnce = true;
    // The list is made once the window stands on the screen, so its progress bar shows.
    QTimer::singleShot(0, this, [this] {
        // Refreshes only when nothing has been listed yet, for example when onRefresh was not
        // already called before the window first appeared.
        if (m_rows.isEmpty() && LV->topLevelItemCount() == 0)
            onRefresh();
    });
}

void FrmLowStock::enableAll(bool enabled)
{
    // The list and every button are off during a walk or a print, so no second command can start
    // while one runs.
    for (QWidget *w : std::initializer_list<QWidget *>{LV, CmdRefresh, CmdOpen, CmdPrint, CmdPdf, CmdClose})
        w->setEnabled(enabled);
    if (enabled)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void FrmLowStock::addRow(const LowStockRow &row)
{
    auto *item = new QTreeWidgetItem(QStringList{row.categoryPath(), row.particulars, row.brand, row.bin, row.quantity,
                                                 row.minQty, row.maxQty, stockStateText(row.state)});
    // Taken before addTopLevelItem, so the first row gets 0, the second 1, and so on.
    item->setData(0, RowRole, int(LV->topLevelItemCount()));
    // Paints only the last column, the stock state, in red.
    item->setForeground(int(lowStockColumns().size()) - 1, QColor(Qt::red));
    LV->addTopLevelItem(item);
}

void FrmLowStock::showCount()
{
    // One row reads "1 entry ..."; any other count, including 0, uses the plural text.
    LblCount->setText(m_rows.size() == 1 ? QStringLiteral("1 entry outside its limits.")
                                         : QStringLiteral("%1 entries outside their limits.").arg(m_rows.size()));
}

void FrmLowStock::onRefresh()
{
    Services &services = m_ctx.services();
    LV->clear();
    m_rows.clear();
    LblCount->clear();
    enableAll(false);
    LowStockReport report;
    // Counts the rows already in LV. Each call of showNewRows adds only the rows past it: with
    // shown at 3 and 5 rows found, rows 3 and 4 are added and shown becomes 5. Each row is
    // therefore added once, whether it comes from the progress callback or from the final call.
    qsizetype shown = 0;
    const auto showNewRows = [&] {
        for (; shown < report.rows().size(); ++shown)
            addRow(report.rows().at(shown));
    };
    runCommand(services, [&] {
        ProgressBarFeedback feedback(PrgWalk, showNewRows);
        report.setProgress(&feedback);
        // The feedback object is local to this lambda, so the report's pointer to it is cleared on
        // both paths before it is destroyed. The rethrow passes the error on to runCommand.
        try {
            report.findAll(m_ctx.paths().dataFolder());
        } catch (...) {
            report.setProgress(nullptr);
            throw;
        }
        report.setProgress(nullptr);
    });
    // Adds any rows found after the last progress callback. Rows found before a failure are kept
    // as well.
    showNewRows();
    m_rows = report.rows();
    showCount();
    enableAll(true);
    // Unreadable databases are named only after the controls are back on.
    reportSkippedFiles(services, report.skipped());
}

void FrmLowStock::printList(ListFormat format)
{
    Services &services = m_ctx.services();
    // An empty list writes no file and shows a message instead.
    if (m_rows.isEmpty()) {
        services.message(QStringLiteral("No entries are outside their stock limits."), QStringLiteral("Empty Records"),
                         MsgIcon::Exclamation);
        return;
    }
    enableAll(false);
    QString written;
    // written stays empty when savePrintedList throws, and the method then returns without opening
    // anything. heading() serves both as the document's heading and as the start of its file name.
    runCommand(services, [&] {
        written = savePrintedList(lowStockDocument(heading(), m_rows), format, m_printFolder, heading(),
                                  QDateTime::currentDateTime());
    });
    enableAll(true);
    if (written.isEmpty())
        return;
    // Updated only after a file was written.
    m_lastWritten = written;
    openPrintedList(services, written, format);
}

void FrmLowStock::onOpenEntry()
{
    const QTreeWidgetItem *item = LV->currentItem();
    // Gives -1 when nothing is selected. The range check also refuses a stored index that falls
    // outside m_rows.
    const int index = item ? item->data(0, RowRole).toInt() : -1;
    if (index < 0 || index >= m_rows.size()) {
        m_ctx.services().message(QStringLiteral("Please select an entry to open."), QStringLiteral("No Entry Selected"),
                                 MsgIcon::Exclamation);
        return;
    }
    const LowStockRow &row = m_rows.at(index);
    // The window stays open. The main window decides what to do with the request.
    emit openEntryRequested(row.nodeKey(), row.treePath(), row.rowid);
}

} // namespace kvl
