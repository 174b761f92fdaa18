#pragma once

#include "records/PriceHistory.h"

#include <QDialog>

class QPushButton;
class QTimer;
class QTreeWidget;

namespace kvl {

class AppContext;

// The Pricing History screen: the stock operations of one entry made at one old price, read
// from the price history database about two seconds after the screen opens. The opener gives
// the entry's values and the price when it builds the screen, and shows it modally.
class FrmPriceHistory : public QDialog
{
    Q_OBJECT

public:
    // entry: its Particulars, Date, Brand and Bin, and its price in shortest decimal form;
    // price: the old price whose history is listed.
    FrmPriceHistory(AppContext &context, const PriceHistoryKey &entry, const QString &price, QWidget *parent = nullptr);

    const PriceHistoryKey &entry() const { return m_entry; }
    const QString &price() const { return m_price; }

    // Reads the history into the list; run by the timer at its second tick. A failure goes to
    // the error report and leaves the list empty; an empty history shows "No History available.".
    void getData();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    AppContext &m_ctx;
    PriceHistoryKey m_entry;
    QString m_price;
    int m_ticks = 0;

    QTreeWidget *LV1 = nullptr; // Price, Date, Stock
    QPushButton *CmdOK = nullptr;
    QTimer *Timer1 = nullptr; // 1000 ms
};

} // namespace kvl
