/*
 * Drives the Scan window. Each scan goes through the same path: an optional "N*" quantity is split
 * off, the code is looked up, the entry is made current in the record view, and then it is booked
 * by mode. Find only reports the entry. Receive and Sell write a stock operation. Count adds to
 * the count sheet. Each booked receive, sell or count is pushed onto m_booked, and Ctrl+Z pops it
 * and takes it back. A rowChanged connection keeps the shown values in step with edits made
 * elsewhere, and the list logs every scan and undo.
 */
#include "ScanWindow.h"

#include "CountSheet.h"
#include "ScanReading.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "pictures/ItemPicture.h"
#include "records/EntryStore.h"
#include "records/RecordCommands.h"
#include "records/StockWrite.h"
#include "search/LowStock.h"
#include "common/Validation.h"
#include "journal/FrmHistory.h"
#include "journal/EntryHistory.h"
#include "store/DataControl.h"
#include "store/Journal.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QApplication>
#include <QDir>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Used by say() when its text is a problem, and cleared otherwise.
const QString problemStyle = QStringLiteral("color: #c00000;");
// The list keeps the last scans of the day; older lines go.
constexpr int listedScans = 2000;

// The fields a stock operation writes, as the current entry holds them.
FieldValues stockFields(const RecordSet &records)
{
    // Snapshot of the four fields a stock write changes. takeBackStock compares the current
    // snapshot with booked.after to decide between restoring booked.before exactly and applying
    // the opposite operation.
    FieldValues values;
    for (const char *field : {"Quantity", "Total", "Qty Details", "Price List"})
        values.append({QLatin1String(field), records.value(QLatin1String(field)).toString()});
    return values;
}

// Takes the font by value, so the caller's font is untouched. For example, a 10 pt base with
// factor 1.8 becomes 18 pt.
QFont scaled(QFont font, double factor, bool bold = false)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// Zero and positive values get a "+", for example 3 gives "+3". No prefix is added to negative
// values, so their sign comes from decimalText.
QString signedUnits(double units)
{
    return (units >= 0 ? QStringLiteral("+") : QString()) + decimalText(units);
}

} // namespace

// Worked cases: "5*ABC" gives quantity 5 and code "ABC". "5*" gives quantity 5 and an empty code,
// which scan() keeps as pending. "X*9" is not number-like before its star, so the whole text is
// the code. "0*A", "2.5*A" and "+5*A" are refused.
ScanQuantity splitQuantity(const QString &typed)
{
    ScanQuantity read;
    const QString text = typed.trimmed();
    // Only the first "*" splits, so anything after it, including a further "*", belongs to the
    // code.
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    const QString before = star < 0 ? QString() : text.left(star).trimmed();
    // A text that does not begin like a number before its "*" is a code that holds a "*".
    static const QRegularExpression numberLike(QStringLiteral("^[-+]?[0-9.,]+$"));
    if (star < 0 || !numberLike.match(before).hasMatch()) {
        read.code = text;
        return read;
    }
    // The part after the star may be empty; scan() reads that as a quantity for the next scan.
    read.code = text.mid(star + 1).trimmed();
    bool whole = false;
    const int quantity = before.toInt(&whole);
    // toInt accepts a leading "+", so it is refused separately. toInt fails on decimals and
    // separators such as "2,5", which the number-like test let through.
    if (!whole || quantity < 1 || quantity > 9999 || before.startsWith(QLatin1Char('+'))) {
        read.problem = QStringLiteral("The quantity %1 is refused: type a whole number from 1 to 9999 before \"*\".")
                           .arg(before);
        return read;
    }
    read.quantity = quantity;
    return read;
}

// Builds the mode bar, scan box, message line, entry panel, list or count sheet, and undo/history
// row, in that order from top to bottom.
ScanWindow::ScanWindow(AppContext &context, RecordView &view, RecordCommands &commands, CodeIndex &index,
                       CountSheet *sheet, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ctx(context), m_view(view), m_commands(commands), m_index(index),
      m_sheet(sheet), m_box(new QLineEdit(this)), m_quantity(new QLabel(this)), m_line(new QLabel(this)),
      m_picture(new QLabel(this)), m_particulars(new QLabel(this)), m_brand(new QLabel(this)),
      m_bin(new QLabel(this)), m_price(new QLabel(this)), m_stock(new QLabel(this)),
      m_listArea(new QStackedWidget(this)), m_list(new QTreeWidget(this)), m_undo(new QPushButton(this)),
      m_history(new QPushButton(this))
{
    setObjectName(QStringLiteral("ScanWindow"));
    setWindowTitle(QStringLiteral("Scan"));
    const QFont base = font();

    // The modes, large, each with its key.
    auto *modes = new QHBoxLayout;
    // setMode indexes m_modeButtons by int(mode), so the buttons must be appended in the order of
    // the enum's values.
    for (const Mode mode : {Mode::Find, Mode::Receive, Mode::Sell, Mode::Count}) {
        auto *button = new QToolButton(this);
        const int number = int(mode);
        button->setObjectName(QStringLiteral("cmd") + modeName(mode));
        // The function key is F5 plus the mode's number, and the label shows the same key.
        button->setText(QStringLiteral("%1\nF%2").arg(modeName(mode)).arg(number + 5));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // No mode button takes focus, so a scanner's keystrokes always stay in the scan box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(scaled(base, 1.8, true));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setStyleSheet(QStringLiteral("QToolButton { padding: 6px 12px; }"
                                             "QToolButton:checked { background: #1f5fa8; color: white; }"));
        connect(button, &QToolButton::clicked, this, [this, mode] { setMode(mode); });
        auto *key = new QShortcut(QKeySequence(Qt::Key_F5 + number), this);
        connect(key, &QShortcut::activated, this, [this, mode] { setMode(mode); });
        modes->addWidget(button);
        m_modeButtons << button;
    }
    // Find, the first button, starts checked.
    m_modeButtons.front()->setChecked(true);

    m_box->setObjectName(QStringLiteral("txtScanCode"));
    m_box->setFont(scaled(base, 2.0));
    m_box->setPlaceholderText(QStringLiteral("Scan a code (5* first for 5 packs)"));
    // Wide enough to show the whole placeholder, plus 24 px of margin.
    m_box->setMinimumWidth(m_box->fontMetrics().horizontalAdvance(m_box->placeholderText()) + 24);
    // This window's filter handles Ctrl+Z and Esc. takeScansFrom adds its own filter that ends a
    // scan on Tab.
    m_box->installEventFilter(this);
    takeScansFrom(m_box, [this] { scan(); });
    m_quantity->setObjectName(QStringLiteral("lblScanQuantity"));
    m_quantity->setFont(scaled(base, 2.0, true));
    // Reserves room for the widest pending quantity, so the box does not shift when "× 9999"
    // appears.
    m_quantity->setMinimumWidth(m_quantity->fontMetrics().horizontalAdvance(QStringLiteral("× 9999")));
    auto *boxRow = new QHBoxLayout;
    boxRow->addWidget(m_box, 1);
    boxRow->addWidget(m_quantity);

    m_line->setObjectName(QStringLiteral("lblScanLine"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setWordWrap(true);
    m_line->setFont(scaled(base, 1.3, true));
    // Ignoring the horizontal size hint lets long messages wrap instead of widening the window.
    m_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Two lines tall from the start, so a wrapped message does not make the layout jump.
    m_line->setMinimumHeight(m_line->fontMetrics().lineSpacing() * 2 + 4);
    m_line->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The entry of the last scan.
    m_picture->setObjectName(QStringLiteral("imgScanItem"));
    m_picture->setFixedSize(180, 180);
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // A picture that cannot be loaded is reported on the message line as a problem.
    m_pictureLoader = std::make_unique<ItemPictureLoader>(
        m_picture, [this](const KvlError &e) { say(e.description(), true); });
    // Shared setup for the five value labels; plain text keeps entry values from being read as
    // rich text.
    const auto value = [this](QLabel *label, const char *name, double factor, bool bold) {
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setFont(scaled(font(), factor, bold));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    };
    value(m_particulars, "lblScanParticulars", 2.2, true);
    value(m_brand, "lblScanBrand", 1.5, false);
    value(m_bin, "lblScanBin", 1.5, false);
    value(m_price, "lblScanPrice", 1.5, false);
    value(m_stock, "lblScanStock", 2.2, true);
    auto *values = new QVBoxLayout;
    values->addWidget(m_particulars);
    values->addWidget(m_brand);
    values->addWidget(m_bin);
    values->addWidget(m_price);
    values->addWidget(m_stock);
    values->addStretch();
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_picture, 0, Qt::AlignTop);
    entry->addLayout(values, 1);

    m_list->setObjectName(QStringLiteral("lstScans"));
    m_list->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Mode"), QStringLiteral("Code"),
                             QStringLiteral("Particulars"), QStringLiteral("Change"), QStringLiteral("Stock")});
    m_list->setRootIsDecorated(false);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 3, Particulars, takes the spare width; the other columns fit their contents.
    m_list->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_listArea->setObjectName(QStringLiteral("stkScanList"));
    m_listArea->addWidget(m_list);
    // Without a count sheet the stack holds only the list, and setMode then keeps the list in
    // Count mode too.
    if (m_sheet)
        m_listArea->addWidget(m_sheet);

    m_undo->setObjectName(QStringLiteral("cmdUndoScan"));
    m_undo->setText(QStringLiteral("&Undo last (Ctrl+Z)"));
    m_undo->setFocusPolicy(Qt::NoFocus);
    // Enabled once something is booked, and disabled again when m_booked empties.
    m_undo->setEnabled(false);
    connect(m_undo, &QPushButton::clicked, this, &ScanWindow::undoLast);
    // This reaches the window because eventFilter eats the box's ShortcutOverride for Undo.
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    connect(undoKey, &QShortcut::activated, this, &ScanWindow::undoLast);
    m_history->setObjectName(QStringLiteral("cmdScanHistory"));
    m_history->setText(QStringLiteral("&History (F9)"));
    m_history->setToolTip(QStringLiteral("The stock movements of the entry scanned last"));
    m_history->setFocusPolicy(Qt::NoFocus);
    m_history->setEnabled(false);
    connect(m_history, &QPushButton::clicked, this, &ScanWindow::showHistory);
    auto *historyKey = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(historyKey, &QShortcut::activated, this, &ScanWindow::showHistory);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_history);
    bottom->addStretch();
    bottom->addWidget(m_undo);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(modes);
    layout->addLayout(boxRow);
    layout->addWidget(m_line);
    layout->addLayout(entry);
    layout->addWidget(m_listArea, 1);
    layout->addLayout(bottom);
    resize(760, 720);
    // Focus starts in the box, so the first scan lands there.
    m_box->setFocus();

    // The entry scanned last changed elsewhere (a stock operation or an edit in the main window, an
    // undo from a history) while it is still the current entry: its values here follow at once.
    const RecordSet *records = m_view.Adodc1->recordSet();
    // Refreshes only when the changed row is the current one, its rowid is the entry scanned last,
    // and the open category's key matches that entry's table. Changes to any other row or table
    // are ignored.
    connect(records, &RecordSet::rowChanged, this, [this, records](int row) {
        const QTreeWidgetItem *open = m_view.openCategoryNode();
        if (m_shown && open && row == records->currentRow() && records->rowid() == m_shown->rowid &&
            CategoryTree::keyOf(open) == nodeKeyOf(*m_shown))
            showEntryValues();
    });
}

ScanWindow::~ScanWindow() = default;

// Find is also the text for any value outside the listed cases.
QString ScanWindow::modeName(Mode mode)
{
    switch (mode) {
    case Mode::Receive:
        return QStringLiteral("Receive");
    case Mode::Sell:
        return QStringLiteral("Sell");
    case Mode::Count:
        return QStringLiteral("Count");
    case Mode::Find:
        break;
    }
    return QStringLiteral("Find");
}

void ScanWindow::takeFocus()
{
    m_box->setFocus(Qt::ShortcutFocusReason);
    // Selecting all lets the next scan replace any leftover text.
    m_box->selectAll();
}

QString ScanWindow::lineText() const
{
    return m_line->text();
}

bool ScanWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Z takes the last scan back: the box does not keep it for its own undo.
        if (event->type() == QEvent::ShortcutOverride && key->matches(QKeySequence::Undo))
            return true;
        // Esc forgets what was typed, a quantity for the next scan with it.
        if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
            m_box->clear();
            // The pending quantity is dropped along with the text, and its label cleared.
            m_pending = 0;
            showPendingQuantity();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScanWindow::say(const QString &text, bool problem)
{
    // Records whether the line now shows a problem; an empty text with false clears the line.
    m_problem = problem;
    m_line->setText(text);
    m_line->setToolTip(text);
    m_line->setStyleSheet(problem ? problemStyle : QString());
}

void ScanWindow::showPendingQuantity()
{
    // For example, m_pending 5 shows "× 5"; 0 shows nothing.
    m_quantity->setText(m_pending > 0 ? QStringLiteral("× %1").arg(m_pending) : QString());
}

void ScanWindow::setMode(Mode mode)
{
    m_mode = mode;
    // Checks the button too, so a function key and a click leave the same state.
    m_modeButtons.at(int(mode))->setChecked(true);
    m_listArea->setCurrentWidget(mode == Mode::Count && m_sheet ? static_cast<QWidget *>(m_sheet) : m_list);
    // Count checks the sheet at once, so a missing count is reported before any scan.
    if (mode == Mode::Count)
        counting();
    else
        say(QString(), false);
    takeFocus();
}

// Makes the count ready in Count mode; says why scans are not counted when it is not.
bool ScanWindow::counting()
{
    if (!m_sheet) {
        say(QStringLiteral("Counting is not available."), true);
        return false;
    }
    // open() is only tried when the sheet is not open yet; if it fails, scans are not counted.
    if (!m_sheet->isOpen() && !m_sheet->open()) {
        say(QStringLiteral("No count is open: press F8 to start one."), true);
        return false;
    }
    say(QString(), false);
    return true;
}

void ScanWindow::scan()
{
    const QString typed = m_box->text().trimmed();
    // Cleared first, so even a refused scan leaves the box empty for the next one.
    m_box->clear();
    m_box->setFocus(Qt::OtherFocusReason);
    if (typed.isEmpty())
        return; // an Enter on its own, or the line feed after a scanner's Enter
    ScanQuantity read = splitQuantity(typed);
    if (!read.problem.isEmpty()) {
        QApplication::beep();
        say(read.problem, true);
        return;
    }
    // A bare "N*" books nothing; it sets the quantity of the next scan.
    if (read.code.isEmpty()) {
        m_pending = read.quantity;
        showPendingQuantity();
        say(QStringLiteral("The next scan counts %1 times.").arg(m_pending), false);
        return;
    }
    ScanLookup found = lookUpScan(m_index, read.code);
    // A code that itself holds "*" after digits is taken whole.
    if (read.quantity > 0 && !found.holder) {
        // Example: a stored code "12*AB" splits into quantity 12 and code "AB". When "AB" is
        // unknown, the whole text is looked up and, if found, booked once. A refused quantity such
        // as "0*X" never gets here.
        if (ScanLookup whole = lookUpScan(m_index, typed); whole.holder) {
            found = whole;
            read.quantity = 0;
        }
    }
    if (!found.holder) {
        QApplication::beep();
        say(found.problem, true);
        return;
    }
    // An inline quantity beats a pending one, and 1 is the default. With 5 pending, "3*X" books 3.
    const int quantity = read.quantity > 0 ? read.quantity : std::max(m_pending, 1);
    // The pending quantity is used up even when the booking below is refused.
    m_pending = 0;
    showPendingQuantity();
    // Only stock writes wait for the entry form to close; Find and Count go ahead.
    if ((m_mode == Mode::Receive || m_mode == Mode::Sell) && m_commands.frmNE()) {
        QApplication::beep();
        say(QStringLiteral("Not booked: close the entry form first."), true);
        return;
    }
    // Makes the entry current in the record view. book and its helpers read every value from the
    // current record, so this has to come first.
    if (const QString problem = showScannedEntry(m_view, *found.holder, found.code); !problem.isEmpty()) {
        QApplication::beep();
        say(problem, true);
        return;
    }
    // Set before booking, so a rowChanged fired by the write already refreshes this entry.
    m_shown = *found.holder;
    m_history->setEnabled(true);
    book(found.code, *found.holder, quantity);
    m_box->setFocus(Qt::OtherFocusReason);
}

void ScanWindow::showHistory()
{
    if (!m_shown) {
        say(QStringLiteral("Scan an entry first: F9 shows the history of the entry scanned last."), true);
        takeFocus();
        return;
    }
    // The holder's file is relative to the data folder, so it is joined to it here.
    const EntryLocation entry{QDir(m_ctx.paths().dataFolder()).filePath(m_shown->file), m_shown->table,
                              m_shown->rowid};
    // An undo made there shows here as the entry changes (see the constructor).
    FrmHistory::showFor(m_ctx, *m_view.Adodc1, entry, this);
    takeFocus();
}

void ScanWindow::book(const QString &code, const CodeHolder &holder, int quantity)
{
    const RecordSet &records = *m_view.Adodc1->recordSet();
    const QString particulars = currentText(records, QStringLiteral("Particulars"));
    // Units are pack times quantity, for example pack 12 × 3 = 36. The two snapshots start empty
    // and the movement starts at 0, until sell fills them.
    Booked booked{m_mode, code, holder, double(holder.pack) * quantity, {}, {}, 0};
    switch (m_mode) {
    case Mode::Find:
        say(QStringLiteral("%1: \"%2\" in %3").arg(code, particulars, holder.categoryPath()), false);
        addToList(m_mode, false, code, particulars, QString(), currentText(records, QStringLiteral("Quantity")));
        break;
    case Mode::Receive:
    case Mode::Sell:
        sell(booked, m_mode == Mode::Receive);
        break;
    case Mode::Count:
        count(booked);
        break;
    }
    // Runs even when the booking failed, so the panel always shows the entry that was scanned.
    showEntryValues();
}

void ScanWindow::sell(Booked &booked, bool receive)
{
    const RecordSet &records = *m_view.Adodc1->recordSet();
    const QString particulars = currentText(records, QStringLiteral("Particulars"));
    // Taken before the write, so an exact undo can put these values back.
    booked.before = stockFields(records);
    QString problem;
    // A movement of 0 means the operation failed and problem says why.
    booked.movement = operate(receive, booked.units, particulars, &problem);
    if (!booked.movement) {
        QApplication::beep();
        say((receive ? QStringLiteral("Not received: ") : QStringLiteral("Not sold: ")) + problem, true);
        return;
    }
    booked.after = stockFields(records);
    // Only successful bookings can be taken back.
    m_booked.append(booked);
    m_undo->setEnabled(true);
    const QString stock = currentText(records, QStringLiteral("Quantity"));
    const QString warning = limitsWarning();
    say(QStringLiteral("%1 %2 of \"%3\": %4 in stock.%5")
            .arg(receive ? QStringLiteral("Received") : QStringLiteral("Sold"), decimalText(booked.units), particulars,
                 stock, warning.isEmpty() ? QString() : QLatin1Char(' ') + warning),
        !warning.isEmpty());
    // A sale is listed with its units negated.
    addToList(booked.mode, false, booked.code, particulars, signedUnits(receive ? booked.units : -booked.units), stock);
}

// Reads price, quantity and total from the current entry, writes the stock order, and returns the
// new movement, or 0 after setting problem. A nonzero undoes writes an Undo movement that refers
// to that earlier movement.
qint64 ScanWindow::operate(bool raise, double units, const QString &particulars, QString *problem, qint64 undoes)
{
    RecordSet &records = *m_view.Adodc1->recordSet();
    StockEntry entry;
    entry.rowid = records.rowid();
    entry.particulars = particulars;
    entry.date = currentText(records, QStringLiteral("Date"));
    entry.brand = currentText(records, QStringLiteral("Brand"));
    entry.bin = currentText(records, QStringLiteral("Bin"));
    const auto number = [&](const QString &field, double *value) {
        const QString text = currentText(records, field);
        try {
            *value = toNumber(text);
            return true;
        } catch (const KvlError &) {
            *problem = QStringLiteral("the %1 of \"%2\" is \"%3\", not a number.").arg(field, particulars, text);
            return false;
        }
    };
    // Stops at the first field that is not a number, and problem names that field.
    if (!number(QStringLiteral("Price"), &entry.price) ||
        !number(QStringLiteral("Quantity"), &entry.values.quantity) ||
        !number(QStringLiteral("Total"), &entry.values.total))
        return 0;
    entry.values.priceList = currentText(records, QStringLiteral("Price List"));
    StockOrder order;
    order.operation = raise ? StockOperation::Increase : StockOperation::Decrease;
    order.quantity = units;
    order.price = entry.price;
    order.qtyDetails = currentText(records, QStringLiteral("Qty Details"));
    order.date = QDate::currentDate();
    qint64 movement = 0;
    try {
        // An undo keeps its own kind whichever way it moves the stock.
        const MovementKind kind = undoes ? MovementKind::Undo : raise ? MovementKind::Receive : MovementKind::Sell;
        const StockResult result = writeStockOperation(*m_view.Adodc1, m_ctx.paths().priceHistoryDb(), entry, order,
                                                        {kind, {}, undoes});
        switch (result.outcome) {
        case StockOutcome::QuantityBelowZero:
            *problem = QStringLiteral("\"%1\" has %2 in stock, %3 cannot be taken.")
                           .arg(particulars, decimalText(entry.values.quantity), decimalText(units));
            return 0;
        case StockOutcome::TotalBelowZero:
            *problem = QStringLiteral("the Total of \"%1\" would fall below 0.").arg(particulars);
            return 0;
        case StockOutcome::Written:
            movement = result.movement;
            break;
        }
    } catch (const KvlError &e) {
        *problem = QStringLiteral("\"%1\" could not be written: %2").arg(particulars, e.description());
        return 0;
    }
    try {
        // Tells the index the file changed; a failure here does not undo the write that already
        // succeeded.
        m_index.written(m_view.Adodc1->databaseFile());
    } catch (const KvlError &) {
        // The index reads the file again before its next look-up.
    }
    return movement;
}

QString ScanWindow::limitsWarning() const
{
    const RecordSet &records = *m_view.Adodc1->recordSet();
    const QString details = currentText(records, QStringLiteral("Qty Details"));
    // Judged from Quantity against the limits in Qty Details; within the limits, no warning is
    // given.
    switch (stockState(currentText(records, QStringLiteral("Quantity")), details)) {
    case StockState::BelowMinimum:
        return QStringLiteral("Below the minimum of %1.").arg(getMinQty(details).trimmed());
    case StockState::AboveMaximum:
        return QStringLiteral("Above the maximum of %1.").arg(getMaxQty(details).trimmed());
    case StockState::WithinLimits:
        break;
    }
    return {};
}

void ScanWindow::count(Booked &booked)
{
    // Checked again for each scan, since the count can be closed between scans.
    if (!counting())
        return;
    const CountSheet::Step step = m_sheet->count(booked.holder, booked.units);
    if (step.problem)
        QApplication::beep();
    say(step.line, step.problem);
    if (step.problem)
        return;
    // Only steps the sheet accepted are kept for undo.
    m_booked.append(booked);
    m_undo->setEnabled(true);
    addToList(Mode::Count, false, booked.code, currentText(*m_view.Adodc1->recordSet(), QStringLiteral("Particulars")),
              signedUnits(booked.units), decimalText(step.counted));
}

void ScanWindow::undoLast()
{
    if (m_booked.isEmpty()) {
        say(QStringLiteral("Nothing to take back."), true);
        takeFocus();
        return;
    }
    // Popped before the attempt; takeBack appends the scan again when it fails in a way that can
    // be retried, so the button state is worked out afterwards.
    takeBack(m_booked.takeLast());
    m_undo->setEnabled(!m_booked.isEmpty());
    takeFocus();
}

void ScanWindow::takeBack(const Booked &booked)
{
    if (booked.mode == Mode::Count) {
        // Without a sheet, the popped count is dropped with no message.
        if (!m_sheet)
            return;
        // A count is taken back by counting its units again with the opposite sign.
        const CountSheet::Step step = m_sheet->count(booked.holder, -booked.units);
        say(QStringLiteral("Taken back: ") + step.line, step.problem);
        if (step.problem) {
            QApplication::beep();
            m_booked.append(booked); // still counted: it can be taken back later
            return;
        }
        // The name comes from the index, because the counted entry need not be the current record.
        addToList(booked.mode, true, booked.code, m_index.particularsOf(booked.holder), signedUnits(-booked.units),
                  decimalText(step.counted));
        return;
    }
    takeBackStock(booked);
}

// Three checks come before any write. An open entry form keeps the scan for later. An entry that
// cannot be shown, or a movement already undone, drops it.
void ScanWindow::takeBackStock(const Booked &booked)
{
    if (m_commands.frmNE()) {
        QApplication::beep();
        say(QStringLiteral("Not taken back: close the entry form first."), true);
        m_booked.append(booked);
        return;
    }
    if (const QString problem = showScannedEntry(m_view, booked.holder, booked.code); !problem.isEmpty()) {
        QApplication::beep();
        say(problem + QStringLiteral(" The scan cannot be taken back."), true);
        return;
    }
    // Undone meanwhile from the entry's history or the movement report: not a second time.
    try {
        // Returns when the movement was undone, if it was.
        if (const auto undone = journal::undoneAt(m_ctx.paths().dataFolder(), booked.movement)) {
            QApplication::beep();
            say(QStringLiteral("Not taken back: the scan was undone already, on %1.").arg(movementTimeText(*undone)), true);
            return;
        }
    } catch (const KvlError &) {
        // The journal is read again by the write below, which says what is wrong with it.
    }
    RecordSet &records = *m_view.Adodc1->recordSet();
    const QString particulars = currentText(records, QStringLiteral("Particulars"));
    const bool received = booked.mode == Mode::Receive;
    // Example: a receipt of 36 took Quantity from 10 to 46. If the fields still match the after
    // snapshot, the before values are written back. If 5 were sold since, the opposite operation
    // takes 36 from 41, leaving 5.
    if (stockFields(records) == booked.after) {
        // Nothing changed the entry since the scan: its values go back exactly as they were.
        try {
            // Written as an Undo movement that refers to the scan's movement.
            writeEntry(*m_view.Adodc1, {m_view.Adodc1->databaseFile(), records.tableName(), records.rowid()},
                       booked.before, {MovementKind::Undo, {}, booked.movement});
        } catch (const KvlError &e) {
            QApplication::beep();
            say(QStringLiteral("Not taken back: \"%1\" could not be written: %2").arg(particulars, e.description()),
                true);
            m_booked.append(booked);
            return;
        }
        try {
            m_index.written(m_view.Adodc1->databaseFile());
        } catch (const KvlError &) {
            // The index reads the file again before its next look-up.
        }
    } else {
        // The entry changed since: the opposite operation.
        QString problem;
        // A receipt is taken back by a decrease and a sale by an increase, both marked as undoing
        // the scan's movement.
        if (!operate(!received, booked.units, particulars, &problem, booked.movement)) {
            QApplication::beep();
            say(QStringLiteral("Not taken back: ") + problem, true);
            m_booked.append(booked);
            return;
        }
    }
    const QString stock = currentText(records, QStringLiteral("Quantity"));
    const QString warning = limitsWarning();
    say(QStringLiteral("Taken back: %1 %2 of \"%3\": %4 in stock.%5")
            .arg(received ? QStringLiteral("received") : QStringLiteral("sold"), decimalText(booked.units),
                 particulars, stock, warning.isEmpty() ? QString() : QLatin1Char(' ') + warning),
        !warning.isEmpty());
    // Listed with the opposite sign to the original booking.
    addToList(booked.mode, true, booked.code, particulars, signedUnits(received ? -booked.units : booked.units), stock);
    showEntryValues();
}

void ScanWindow::showEntryValues()
{
    // Every value comes from the current record, so it must be the scanned entry. The picture is
    // loaded later through the loader.
    const RecordSet &records = *m_view.Adodc1->recordSet();
    const auto text = [&records](const char *field) { return currentText(records, QLatin1String(field)); };
    m_particulars->setText(text("Particulars"));
    m_brand->setText(QStringLiteral("Brand: ") + text("Brand"));
    m_bin->setText(QStringLiteral("Bin: ") + text("Bin"));
    m_price->setText(QStringLiteral("Price: ") + text("Price"));
    m_stock->setText(QStringLiteral("In stock: ") + text("Quantity"));
    m_pictureLoader->showLater(records, m_ctx);
}

void ScanWindow::addToList(Mode mode, bool undone, const QString &code, const QString &particulars, const QString &change,
                           const QString &stock)
{
    // The time is when the line is added, not when the scan was booked.
    auto *item = new QTreeWidgetItem(
        {QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
         undone ? QStringLiteral("Undo ") + modeName(mode) : modeName(mode), code, particulars, change, stock});
    m_list->addTopLevelItem(item);
    // Trims the oldest lines first, keeping at most listedScans.
    while (m_list->topLevelItemCount() > listedScans)
        delete m_list->takeTopLevelItem(0);
    m_list->scrollToItem(item);
}

} // namespace kvl
