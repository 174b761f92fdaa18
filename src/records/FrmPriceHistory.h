#pragma once

#include <QDialog>

class QPushButton;
class QTimer;
class QTreeWidget;

namespace kvl {

class AppContext;

// The Pricing History screen: the stock operations of one entry made at one old price, read
// from the price history database about two seconds after the screen opens. The opener sets
// the entry's values and the price before showing it modally.
class FrmPriceHistory : public QDialog
{
    Q_OBJECT

public:
    explicit FrmPriceHistory(AppContext &context, QWidget *parent = nullptr);

    // The entry: its Particulars, Date, Brand and Bin, and its price in shortest decimal form.
    QString Part, ODt, Brnd, BN, OPrs;
    // The old price whose history is listed.
    QString Prs;

    // Reads the history into the list; run by the timer at its second tick. A failure goes to
    // the error report and leaves the list empty; an empty history shows "No History available.".
    void getData();

    QTreeWidget *LV1 = nullptr; // Price, Date, Stock
    QPushButton *CmdOK = nullptr;
    QTimer *Timer1 = nullptr; // 1000 ms

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColumns();

    AppContext &m_ctx;
    int m_ticks = 0;
};

} // namespace kvl
