/*
 * Builds the Pricing History dialog and fills it. The constructor lays out a three-column list and
 * an OK button, then starts a one-second timer whose second tick stops the timer and calls
 * getData. getData reads the price records for the stored entry key and old price from the price
 * history database inside runCommand. It then either reports that no history exists or adds one
 * row per record. fitColumns splits the list's visible width into three equal columns each time
 * the dialog is shown or resized.
 */
#include "FrmPriceHistory.h"

#include "common/AppContext.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "records/PriceHistory.h"
#include "store/Database.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvl {

FrmPriceHistory::FrmPriceHistory(AppContext &context, const PriceHistoryKey &entry, const QString &price,
                                 QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(context), m_entry(entry), m_price(price)
{
    setObjectName(QStringLiteral("FrmPriceHistory"));
    setWindowTitle(QStringLiteral("Pricing History"));
    setModal(true);

    LV1 = new QTreeWidget(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LV1->setHeaderLabels({QStringLiteral("Price"), QStringLiteral("Date"), QStringLiteral("Stock")});
    LV1->header()->setStretchLastSection(false);
    LV1->header()->setSectionsMovable(false);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);
    connect(CmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LV1);
    layout->addLayout(buttons);
    setFixedSize(px(5400), px(3900));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // m_ticks counts timeouts and the first one returns early, so the read waits for the second
    // tick, about two seconds after construction.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (++m_ticks < 2)
            return;
        // The timer is stopped before the read so the history is read once; otherwise each later
        // tick would clear and refill the list.
        Timer1->stop();
        getData();
    });
    Timer1->start();
}

void FrmPriceHistory::getData()
{
    // The list is emptied first so a repeated call does not add a second copy of the rows.
    LV1->clear();
    QList<PriceRecord> records;
    const bool read = runCommand(m_ctx.services(), [&] {
        Database db(m_ctx.paths().priceHistoryDb());
        records = priceHistory::list(db, m_entry, m_price);
    });
    // runCommand returns false when the read threw, which leaves the list empty.
    if (!read)
        return;
    if (records.isEmpty()) {
        m_ctx.services().message(QStringLiteral("No History available."), QStringLiteral("No Record"),
                                 MsgIcon::Exclamation);
        return;
    }
    QList<QTreeWidgetItem *> items;
    // Each record gives one row with its Price, Date and Stock in the header's column order.
    for (const PriceRecord &r : records)
        items << new QTreeWidgetItem(QStringList{r.Price, r.PDate, r.Stock});
    LV1->addTopLevelItems(items);
}

void FrmPriceHistory::fitColumns()
{
    // Each column gets a third of the visible width, rounded down. For example, a 301-pixel
    // viewport gives three columns of 100 pixels, leaving one pixel unused.
    const int third = LV1->viewport()->width() / 3;
    for (int c = 0; c < 3; ++c)
        LV1->setColumnWidth(c, third);
}

void FrmPriceHistory::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void FrmPriceHistory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitColumns();
}

} // namespace kvl
