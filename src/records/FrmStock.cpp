/*
 * Runs one stock operation on the current record of a data control. The constructor builds the
 * quantity row, the Increase/Decrease options and the three price choices, and wires them to
 * member flags. getData then copies the record's values into members and fills the old-price list
 * from the price list. The price choice sets m_newPrice and m_otherPrice and keeps m_chosenPrice
 * up to date. OK checks the quantity box, and operate re-reads the chosen price, builds the new
 * quantity details and hands everything to writeStockOperation, accepting the dialog only when the
 * write succeeds. openStockOperation refuses an empty view and otherwise runs the dialog modally.
 */
#include "FrmStock.h"

#include "common/AppContext.h"
#include "common/Messages.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/BoxChecks.h"
#include "common/NumberText.h"
#include "records/FrmPriceHistory.h"
#include "records/FrmQtyN.h"
#include "records/StockWrite.h"
#include "common/Validation.h"
#include "common/WindowLook.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "view/RecordView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace kvl {

namespace {


QFrame *panel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

} // namespace

FrmStock::FrmStock(AppContext &context, DataControl &adodc, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(context), m_adodc(adodc)
{
    setObjectName(QStringLiteral("FrmStock"));
    setWindowTitle(QStringLiteral("Stock Operation"));
    setModal(true);

    const auto name = [](QWidget *w, const char *objectName) { w->setObjectName(QLatin1String(objectName)); };

    // A label and its text box of at most 10 characters.
    const auto labelledBox = [&name](QLabel *&label, const char *labelName, const QString &caption, QLineEdit *&box,
                                     const char *boxName, QWidget *parent) {
        label = new QLabel(caption, parent);
        name(label, labelName);
        box = new QLineEdit(parent);
        name(box, boxName);
        box->setMaxLength(10);
        label->setBuddy(box);
    };

    labelledBox(Label1, "Label1", QStringLiteral("Quantity :"), TxtQty, "TxtQty", this);

    CmdNarration = new QPushButton(QStringLiteral("N"), this);
    name(CmdNarration, "CmdNarration");
    QFont narrationFont = CmdNarration->font();
    narrationFont.setBold(true);
    narrationFont.setUnderline(true);
    CmdNarration->setFont(narrationFont);
    // Not auto-default, so focusing the N button does not make it the default; Enter in the
    // quantity box still presses OK.
    CmdNarration->setAutoDefault(false);
    CmdNarration->setFixedWidth(px(450));
    CmdNarration->setToolTip(QStringLiteral("Quantity Narration"));

    // The operation.
    QFrame *operationFrame = panel(this);
    OptOperation[0] = new QRadioButton(QStringLiteral("Increase"), operationFrame);
    OptOperation[1] = new QRadioButton(QStringLiteral("Decrease"), operationFrame);
    name(OptOperation[0], "OptOperation(0)");
    name(OptOperation[1], "OptOperation(1)");
    auto *operations = new QButtonGroup(this);
    operations->addButton(OptOperation[0], 0);
    operations->addButton(OptOperation[1], 1);
    OptOperation[0]->setChecked(true);
    auto *operationLayout = new QHBoxLayout(operationFrame);
    operationLayout->addWidget(OptOperation[0]);
    operationLayout->addWidget(OptOperation[1]);
    operationLayout->addStretch();

    // The price.
    QFrame *priceFrame = panel(this);
    OptCP = new QRadioButton(QStringLiteral("Use the Current Price"), priceFrame);
    name(OptCP, "OptCP");
    OptOP = new QRadioButton(QStringLiteral("Use an Old Price"), priceFrame);
    name(OptOP, "OptOP");
    Label2 = new QLabel(QStringLiteral("Old Prices :"), priceFrame);
    name(Label2, "Label2");
    CmbOP = new QComboBox(priceFrame);
    name(CmbOP, "CmbOP");
    CmbOP->setEditable(false);
    // The old-price list stays disabled until Use an Old Price is chosen, because
    // enablePriceControls is the only place that turns it on.
    CmbOP->setEnabled(false);
    CmbOP->setMinimumWidth(px(1500));
    Label2->setBuddy(CmbOP);
    CmdDetails = new QPushButton(QStringLiteral("Details"), priceFrame);
    name(CmdDetails, "CmdDetails");
    CmdDetails->setAutoDefault(false);
    CmdDetails->setEnabled(false);
    OptNP = new QRadioButton(QStringLiteral("Specify a New Price"), priceFrame);
    name(OptNP, "OptNP");
    labelledBox(Label3, "Label3", QStringLiteral("New Price :"), TxtNP, "TxtNP", priceFrame);
    // Grouping the three price options makes them exclusive even though they share a frame with
    // the other widgets.
    auto *prices = new QButtonGroup(this);
    prices->addButton(OptCP);
    prices->addButton(OptOP);
    prices->addButton(OptNP);
    OptCP->setChecked(true);

    auto *priceLayout = new QGridLayout(priceFrame);
    priceLayout->setColumnMinimumWidth(0, px(300));
    priceLayout->addWidget(OptCP, 0, 0, 1, 4);
    priceLayout->addWidget(OptOP, 1, 0, 1, 4);
    priceLayout->addWidget(Label2, 2, 1);
    priceLayout->addWidget(CmbOP, 2, 2);
    priceLayout->addWidget(CmdDetails, 2, 3);
    priceLayout->addWidget(OptNP, 3, 0, 1, 4);
    priceLayout->addWidget(Label3, 4, 1);
    priceLayout->addWidget(TxtNP, 4, 2);
    priceLayout->setColumnStretch(2, 1);

    CmdOK = new QPushButton(QStringLiteral("OK"), this);
    name(CmdOK, "CmdOK");
    CmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    name(CmdCancel, "CmdCancel");
    CmdCancel->setAutoDefault(false);

    auto *quantityRow = new QHBoxLayout;
    quantityRow->addWidget(Label1);
    quantityRow->addWidget(TxtQty, 1);
    quantityRow->addWidget(CmdNarration);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(CmdOK);
    buttonRow->addWidget(CmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(quantityRow);
    layout->addWidget(operationFrame);
    layout->addWidget(priceFrame);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // This runs before getData, so the chosen price it sets here is still 0; it is set again from
    // the loaded current price once loading ends.
    chooseCurrentPrice(); // the new-price box starts disabled and grey

    // Each toggled handler acts only when its option turns on, because the option being turned off
    // fires the same signal with false.
    connect(OptOperation[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_operation = StockOperation::Increase;
    });
    connect(OptOperation[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_operation = StockOperation::Decrease;
    });
    connect(OptCP, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseCurrentPrice();
    });
    connect(OptOP, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseOldPrice();
    });
    connect(OptNP, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseNewPrice();
    });
    connect(TxtNP, &QLineEdit::textChanged, this, &FrmStock::newPriceChanged);
    connect(CmdDetails, &QPushButton::clicked, this, &FrmStock::showDetails);
    connect(CmdNarration, &QPushButton::clicked, this, &FrmStock::showNarration);
    connect(CmdOK, &QPushButton::clicked, this, &FrmStock::onOK);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Loading.
    m_operation = StockOperation::Increase;
    m_newPrice = false;
    m_otherPrice = false;
    getData();
    // Use an Old Price is offered only when the price list produced at least one price. Index 0 is
    // selected here without being read into the chosen price, because the index signal is
    // connected only afterwards.
    if (CmbOP->count() > 0) {
        OptOP->setEnabled(true);
        CmbOP->setCurrentIndex(0);
    } else {
        OptOP->setEnabled(false);
    }
    // The chosen price starts at the loaded current price, matching the checked Use the Current
    // Price option.
    m_chosenPrice = m_currentPrice;
    // From here on a selected old price is the chosen one (while loading it is read when chosen).
    connect(CmbOP, &QComboBox::currentIndexChanged, this, &FrmStock::oldPriceSelected);
}

FrmStock::~FrmStock() = default;

void FrmStock::getData()
{
    // Any KvlError is kept in m_loadError so that operate refuses to write later. Members read
    // before the failure keep their values and the rest keep their defaults.
    try {
        const RecordSet *rs = m_adodc.recordSet();
        // The row id names the row that writeStockOperation updates.
        m_rowid = rs->rowid();
        const auto text = [rs](const char *field) { return rs->value(QLatin1String(field)).toString(); };
        m_currentPrice = toNumber(text("Price"));
        m_stockQty = toNumber(text("Quantity"));
        m_total = toNumber(text("Total"));
        m_priceList = text("Price List");
        Part = text("Particulars");
        ODt = text("Date");
        Brnd = text("Brand");
        BN = text("Bin");
        QDetails = text("Qty Details");
        // The list is split while the price list may still be "N/A", so what kvl::separatePList
        // returns for that text decides whether the old-price list is empty.
        separatePList();
        // The limits stay as text; onOK converts them with leadingNumber only when it compares
        // them with the stock.
        m_maxQty = getMaxQty(QDetails);
        m_minQty = getMinQty(QDetails);
        QNarration = getQtyNarration(QDetails);
        // The marker is cleared after the split, so operate hands an empty price list, not "N/A",
        // to writeStockOperation.
        if (m_priceList == QLatin1String("N/A"))
            m_priceList.clear();
    } catch (const KvlError &e) {
        m_loadError = e;
        m_ctx.services().errorReport(e);
    }
}

void FrmStock::separatePList()
{
    CmbOP->clear();
    // The qualified name reaches the free function that splits the text, not this member of the
    // same name.
    CmbOP->addItems(kvl::separatePList(m_priceList));
}

void FrmStock::enablePriceControls(bool newPriceBox, bool oldPrices)
{
    TxtNP->setEnabled(newPriceBox);
    // A default palette restores the normal base colour when the box is enabled. When it is
    // disabled, only Base is replaced with the inactive border colour, so the box shows grey.
    QPalette boxColours;
    if (!newPriceBox)
        boxColours.setColor(QPalette::Base, inactiveBorderColour());
    TxtNP->setPalette(boxColours);
    CmbOP->setEnabled(oldPrices);
    // Details follows the old-price list because it shows the history of the old price selected
    // there.
    CmdDetails->setEnabled(oldPrices);
}

void FrmStock::chooseCurrentPrice()
{
    enablePriceControls(false, false);
    m_chosenPrice = m_currentPrice;
    m_newPrice = false;
    m_otherPrice = false;
}

void FrmStock::chooseOldPrice()
{
    enablePriceControls(false, true);
    // Choosing the option does not change the list's index and so fires no index signal; the
    // selected price is therefore read here directly. An empty list gives index -1, which leaves
    // the chosen price unchanged.
    oldPriceSelected(CmbOP->currentIndex());
    m_newPrice = false;
    m_otherPrice = true;
}

void FrmStock::chooseNewPrice()
{
    enablePriceControls(true, false);
    m_newPrice = true;
    m_otherPrice = true;
}

void FrmStock::oldPriceSelected(int index)
{
    // An index of -1 comes from an empty or cleared list, and the chosen price is left as it was.
    if (index < 0)
        return;
    try {
        // A text that toNumber refuses is sent to the error report and the previous chosen price
        // stays.
        m_chosenPrice = toNumber(CmbOP->itemText(index));
    } catch (const KvlError &e) {
        m_ctx.services().errorReport(e);
    }
}

void FrmStock::newPriceChanged(const QString &text)
{
    // A box that does not hold a number yet (empty, or a sign typed first) keeps the price;
    // OK refuses it.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v))
        m_chosenPrice = v;
}

void FrmStock::showDetails()
{
    // The key carries the entry's Particulars, Date, Brand and Bin plus its current price in
    // shortest decimal form. The history listed is that of the old price shown in the list. The
    // dialog lives on the stack and is destroyed when exec returns.
    FrmPriceHistory history(m_ctx, {Part, ODt, Brnd, BN, decimalText(m_currentPrice)}, CmbOP->currentText(), this);
    history.exec();
}

void FrmStock::showNarration()
{
    // It is created on the heap because it deletes itself on close. OK writes straight into
    // QNarration, which operate later puts into the quantity details and typedNarration compares.
    auto *dialog = new FrmQtyN(this, &QNarration); // deletes itself when it closes
    dialog->exec();
}

void FrmStock::onOK()
{
    // The quantity box is checked against the StockBrackets characters, and a refusal shows its
    // own message and stops here.
    if (isInvalidEntry(TxtQty, RefusedChars::StockBrackets, true, m_ctx.services()))
        return;
    operate(m_operation);

    Services &services = m_ctx.services();
    // A maximum of 0 turns the maximum warning off. For example, a maximum of "50" with stock 60
    // warns, and a maximum of "0" does not. m_stockQty holds the written quantity after a
    // successful operation and the previous one otherwise.
    const double maxQty = leadingNumber(m_maxQty);
    if (maxQty != 0 && m_stockQty > maxQty)
        services.message(QStringLiteral("Your quantity now is greater than the maximum quantity value specified."),
                         QStringLiteral("Max.Qty Exceeded"), MsgIcon::Exclamation);
    if (leadingNumber(m_minQty) > m_stockQty)
        services.message(QStringLiteral("Your quantity now is less than the miniimum quantity value specified."),
                         QStringLiteral("Max.Qty Exceeded"), MsgIcon::Exclamation);
}

QString FrmStock::typedNarration() const
{
    // Returns empty when the narration still equals the one in the stored quantity details, so an
    // untouched narration adds no note to the movement.
    return QNarration == getQtyNarration(QDetails) ? QString() : QNarration;
}

bool FrmStock::operate(StockOperation operation)
{
    Services &services = m_ctx.services();
    bool written = false;
    // runCommand reports anything thrown here. Every throw in this body comes before
    // writeStockOperation is called, so a refused value writes nothing.
    runCommand(services, [&] {
        // An entry that could not be read is never written: its values would replace the stored ones.
        if (m_loadError)
            throw *m_loadError;
        // A quantity text that toNumber refuses throws here, before any write.
        const double typedQty = toNumber(TxtQty->text());
        // The chosen price is read again from its box, so a text that is not a price stops here.
        if (m_newPrice)
            m_chosenPrice = toNumber(TxtNP->text());
        else if (m_otherPrice)
            m_chosenPrice = toNumber(CmbOP->currentText());
        // The new quantity details join the limits as loaded with the narration as the Quantity
        // Narration dialog left it.
        newQDetails = buildQtyDetails(m_maxQty, m_minQty, QNarration);

        // Three groups are passed: the entry's identity and values as loaded, the operation with
        // its quantity, price, price flags, new details and today's date, and the narration note.
        const StockResult result = writeStockOperation(
            m_adodc, m_ctx.paths().priceHistoryDb(),
            {m_rowid, Part, ODt, Brnd, BN, m_currentPrice, {m_stockQty, m_total, m_priceList}},
            {operation, typedQty, m_chosenPrice, m_newPrice, m_otherPrice, newQDetails, QDate::currentDate()},
            {std::nullopt, typedNarration()});
        switch (result.outcome) {
        case StockOutcome::QuantityBelowZero:
            services.message(QStringLiteral("Quantity can't be less than 0."), QStringLiteral("Invalid Specification"),
                             MsgIcon::Exclamation);
            // Returning from the lambda leaves written false and the dialog open, so the user can
            // correct the values.
            return;
        case StockOutcome::TotalBelowZero:
            services.message(QStringLiteral("Total can't be less than 0."), QStringLiteral("Invalid Specification"),
                             MsgIcon::Exclamation);
            return;
        case StockOutcome::Written:
            break;
        }

        m_stockQty = result.values.quantity;
        m_total = result.values.total;
        // The returned values replace the loaded ones, with the price list kept in the same form
        // getData leaves it: empty instead of "N/A".
        m_priceList = result.values.priceList == QLatin1String("N/A") ? QString() : result.values.priceList;
        written = true;
        // Accepting closes the dialog, and exec in openStockOperation returns.
        accept();
    });
    return written;
}

void openStockOperation(AppContext &context, RecordView &view, QWidget *owner)
{
    Services &services = context.services();
    runCommand(services, [&] {
        const RecordSet *rs = view.Adodc1->recordSet();
        // A closed or empty record set shows the no-records message and no dialog.
        if (!rs->isOpen() || rs->isEmpty()) {
            showNoRecords(services);
            return;
        }
        // Every field is shown again before the form is built, because its constructor reads the
        // current record.
        view.showAllFields();
        FrmStock form(context, *view.Adodc1, owner);
        form.exec();
    });
}

} // namespace kvl
