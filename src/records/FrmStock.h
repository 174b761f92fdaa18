#pragma once

#include "common/KvlError.h"
#include "records/StockLogic.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kvl {

class AppContext;
class DataControl;
class RecordView;

// The stock operation on the current entry of the record view: raises or lowers its stock by a
// typed quantity valued at the current price, an old price from the entry's price list or a new
// price. The screen reads its boxes and hands the operation to writeStockOperation, which writes
// it in one transaction; a refused or failed operation writes nothing and leaves the screen open.
class FrmStock : public QDialog
{
    Q_OBJECT

public:
    // Reads the current record of the data control's record set (getData). A failure goes to
    // the error report and the screen is shown all the same; it then writes nothing.
    FrmStock(AppContext &context, DataControl &adodc, QWidget *parent = nullptr);
    ~FrmStock() override;

    // What the screen holds in memory (the entry's values until an operation is written).
    double stockQuantity() const { return m_stockQty; }
    double total() const { return m_total; }
    double currentPrice() const { return m_currentPrice; }
    double chosenPrice() const { return m_chosenPrice; }
    const QString &priceList() const { return m_priceList; }
    // The entry's "Particulars".
    const QString &particulars() const { return Part; }
    // The narration part of the quantity details, as the Quantity Narration dialog left it.
    const QString &narration() const { return QNarration; }
    // The narration when the user typed a new one for this operation: the note of its movement.
    QString typedNarration() const;
    // The quantity-details value written by the last operation.
    const QString &newQtyDetails() const { return newQDetails; }

private:
    void getData();
    void separatePList();
    // The new-price box (grey while disabled), the old-price list and Details.
    void enablePriceControls(bool newPriceBox, bool oldPrices);
    void chooseCurrentPrice();
    void chooseOldPrice();
    void chooseNewPrice();
    void oldPriceSelected(int index);
    void newPriceChanged(const QString &text);
    void showDetails();
    void showNarration();
    void onOK();
    // Computes and writes the operation; true when it was written.
    bool operate(StockOperation operation);

    AppContext &m_ctx;
    DataControl &m_adodc;

    double m_stockQty = 0;
    double m_total = 0;
    double m_currentPrice = 0;
    QString m_priceList;
    QString m_maxQty, m_minQty;
    double m_chosenPrice = 0;
    StockOperation m_operation = StockOperation::Increase;
    bool m_newPrice = false;
    bool m_otherPrice = false;
    qint64 m_rowid = -1;
    std::optional<KvlError> m_loadError;

    // The entry's "Particulars", "Date", "Brand", "Bin" and "Qty Details".
    QString Part, ODt, Brnd, BN, QDetails;
    QString newQDetails;
    QString QNarration;

    QLabel *Label1 = nullptr;
    QLineEdit *TxtQty = nullptr;
    std::array<QRadioButton *, 2> OptOperation{}; // Increase, Decrease
    QRadioButton *OptCP = nullptr;
    QRadioButton *OptOP = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *CmbOP = nullptr;
    QPushButton *CmdDetails = nullptr;
    QRadioButton *OptNP = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *TxtNP = nullptr;
    QPushButton *CmdNarration = nullptr;
    QPushButton *CmdOK = nullptr;
    QPushButton *CmdCancel = nullptr;
};

// The main window's Stock Operation command (CmdStock, mnuStock): refuses on an empty record
// view, shows every field again when a search result hides some, then shows the stock
// operation on the current entry modally.
void openStockOperation(AppContext &context, RecordView &view, QWidget *owner);

} // namespace kvl
