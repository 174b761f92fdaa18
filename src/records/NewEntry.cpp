/*
 * Builds and runs the floating entry form that both adds entries to the current category and edits
 * the selected one. The constructor builds the fixed controls. load then creates one label/box row
 * per category field, minus the fields the form fills itself, places the block of quantity limits
 * and codes beneath the rows, reads the edited record in Edit mode and starts a short timer that
 * moves the form to the screen's right edge. While the user types, fieldChanged and the event
 * filter keep m_current, the auto total and the brand completion in step. OK appends a new entry
 * with its codes, picture and brand, then clears the form for the next one. Update writes the
 * changed values and codes, moves the price history from the opened key to the current one, and
 * closes the form.
 */
#include "NewEntry.h"

#include "common/AppContext.h"
#include "common/FileAttributes.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "common/Twips.h"
#include "common/BoxChecks.h"
#include "records/BrandList.h"
#include "records/FrmQtyN.h"
#include "common/KeyFilters.h"
#include "common/Validation.h"
#include "common/WindowLook.h"
#include "store/CategoryLayout.h"
#include "store/DataControl.h"
#include "store/ItemCode.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <qdrawutil.h>

#include <optional>

namespace kvl {

namespace {

// The form's layout, in twips.
constexpr int formWidth = 5100;
constexpr int labelLeft = 120, labelWidth = 1455, labelHeight = 255;
constexpr int boxLeft = 1620, boxWidth = 2460, boxHeight = 315;
constexpr int sideLeft = 4170; // the column right of the boxes: "...", Auto Total
constexpr int rowGap = 70;
constexpr int firstLabelTop = 445;
constexpr int buttonHeight = 375, buttonWidth = 1140;
// The Add and Remove buttons are 5100 - 4170 - 90 = 840 twips wide.
constexpr int codeButtonWidth = formWidth - sideLeft - 90; // "Add" and "Remove" right of the codes
constexpr int codesListHeight = 1140;                       // a heading and three codes

// The pack column of the codes' list: a whole number from 1 to MaxPack.
class PackDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The spin box limits a typed pack to 1..MaxPack. codes() clamps again when it reads the
    // table, for values that reach the cell another way.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        spin->setObjectName(QStringLiteral("PackEditor"));
        spin->setRange(1, MaxPack);
        spin->setFrame(false);
        return spin;
    }
};

void setTop(QWidget *w, int top)
{
    // Keeps the x position and sets only the top, in twips. Controls are placed horizontally when
    // built and get their rows once the number of fields is known.
    w->move(w->x(), px(top));
}

QString today()
{
    // Produces today's date in the day/month/year form that the Date box is filled with.
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Written as the picture when none was chosen; onOK also compares against it to skip copying a
// picture.
const QString NotSet = QStringLiteral("Not Set");

} // namespace

const QStringList &NewEntry::calculatorPrograms()
{
    // onCalculator tries these names in order and starts the first one found on the search path.
    static const QStringList programs{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                      QStringLiteral("mate-calc"), QStringLiteral("galculator"),
                                      QStringLiteral("xcalc")};
    return programs;
}

NewEntry::NewEntry(AppContext &context, DataControl &Adodc1, Mode mode, const PriceHistoryKey &opened,
                   QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_ctx(context),
      m_control(Adodc1), m_mode(mode)
{
    // In Edit mode both keys start as the opened entry. m_opened stays fixed while m_current
    // follows typing, and Update passes both to updatePHistoryComp. In Add mode both keep their
    // defaults.
    if (mode == Mode::Edit)
        m_opened = m_current = opened;
    setObjectName(QStringLiteral("NewEntry"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QFont f = font();
    f.setPixelSize(11);
    // The font is set before buildControls, so every child created there inherits it and the bold
    // fonts derived from font() match it.
    setFont(f);
    buildControls();
    load();
}

NewEntry::~NewEntry() = default;

void NewEntry::buildControls()
{
    auto label = [this](const QString &name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    auto button = [this](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };

    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Add New Entry"));
    QFont bold = font();
    bold.setBold(true);
    Label4->setFont(bold);
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label4->setPalette(red);
    setTwipsGeometry(Label4, labelLeft, 90, 3000, 285);

    // The templates of the field rows: never shown; row 1 starts below them.
    Label1 << label(QStringLiteral("Label1(0)"), {});
    setTwipsGeometry(Label1[0], labelLeft, firstLabelTop - labelHeight - rowGap, labelWidth, labelHeight);
    Label1[0]->hide();
    auto *template0 = new QLineEdit(this);
    template0->setObjectName(QStringLiteral("Text1(0)"));
    setTwipsGeometry(template0, boxLeft, firstLabelTop - labelHeight - rowGap, boxWidth, boxHeight);
    template0->hide();
    Text1 << template0;

    LblMeasure = label(QStringLiteral("LblMeasure"), QStringLiteral("Quantity Measurement : "));
    // Every control of the lower block gets top 0 here; layoutLowerBlock gives it its row once the
    // field rows exist.
    setTwipsGeometry(LblMeasure, labelLeft, 0, 2280, labelHeight);
    OptNumber << new QRadioButton(QStringLiteral("Numbers"), this) << new QRadioButton(QStringLiteral("Meters"), this);
    OptNumber[0]->setObjectName(QStringLiteral("OptNumber(0)"));
    OptNumber[1]->setObjectName(QStringLiteral("OptNumber(1)"));
    setTwipsGeometry(OptNumber[0], 2460, 0, 1200, labelHeight);
    setTwipsGeometry(OptNumber[1], 3720, 0, 1200, labelHeight);
    OptNumber[0]->setChecked(true);

    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Max.Qty."));
    setTwipsGeometry(Label2, labelLeft, 0, labelWidth, labelHeight);
    TxtMaxQty = new QLineEdit(this);
    TxtMaxQty->setObjectName(QStringLiteral("TxtMaxQty"));
    setTwipsGeometry(TxtMaxQty, boxLeft, 0, 1215, boxHeight);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Min. Qty"));
    setTwipsGeometry(Label3, labelLeft, 0, labelWidth, labelHeight);
    TxtMinQty = new QLineEdit(this);
    TxtMinQty->setObjectName(QStringLiteral("TxtMinQty"));
    setTwipsGeometry(TxtMinQty, boxLeft, 0, 1215, boxHeight);

    CmdNarration = button(QStringLiteral("CmdNarration"), QStringLiteral("N"));
    QFont boldUnderlined = bold;
    boldUnderlined.setUnderline(true);
    CmdNarration->setFont(boldUnderlined);
    CmdNarration->setToolTip(QStringLiteral("Quantity Narration"));
    setTwipsGeometry(CmdNarration, boxLeft + 1215 + 60, 0, 420, boxHeight);

    LblAT = label(QStringLiteral("LblAT"), QStringLiteral(" Auto Total"));
    LblAT->setWordWrap(true);
    LblAT->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setTwipsGeometry(LblAT, sideLeft - 60, 0, formWidth - sideLeft, 390);
    ChkAutoTotal = new QCheckBox(this);
    ChkAutoTotal->setObjectName(QStringLiteral("ChkAutoTotal"));
    ChkAutoTotal->setToolTip(QStringLiteral("Auto Total"));
    // The check box sits at 4170 + (5100 - 4170 - 60) / 2 - 120 = 4485 twips from the left.
    setTwipsGeometry(ChkAutoTotal, sideLeft + (formWidth - sideLeft - 60) / 2 - 120, 0, 270, labelHeight);

    CmdOpen = button(QStringLiteral("CmdOpen"), QStringLiteral("..."));
    CmdOpen->setFont(bold);
    CmdOpen->setToolTip(QStringLiteral("Choose a picture"));
    setTwipsGeometry(CmdOpen, sideLeft, 0, 480, boxHeight);

    CmdOK = button(QStringLiteral("CmdOK"), QStringLiteral("OK"));
    CmdUpdate = button(QStringLiteral("CmdUpdate"), QStringLiteral("Update"));
    CmdCancel = button(QStringLiteral("CmdCancel"), QStringLiteral("Close"));
    CmdCalculator = button(QStringLiteral("CmdCalculator"), QStringLiteral("Calculator"));
    CmdVerify = button(QStringLiteral("CmdVerify"), QStringLiteral("&Verify"));
    CmdOK->setDefault(true);
    // The gap is (5100 - 240 - 4 × 1140) / 3 = 100 twips between the four bottom buttons.
    const int gap = (formWidth - 2 * labelLeft - 4 * buttonWidth) / 3;
    setTwipsGeometry(CmdOK, labelLeft, 0, buttonWidth, buttonHeight);
    // OK and Update share one position, and showModeButtons shows only the one that fits the mode.
    setTwipsGeometry(CmdUpdate, labelLeft, 0, buttonWidth, buttonHeight);
    setTwipsGeometry(CmdCancel, labelLeft + buttonWidth + gap, 0, buttonWidth, buttonHeight);
    setTwipsGeometry(CmdCalculator, labelLeft + 2 * (buttonWidth + gap), 0, buttonWidth, buttonHeight);
    setTwipsGeometry(CmdVerify, labelLeft + 3 * (buttonWidth + gap), 0, buttonWidth, buttonHeight);
    CmdHistory = button(QStringLiteral("CmdHistory"), QStringLiteral("&History"));
    CmdHistory->setToolTip(QStringLiteral("The stock movements of this entry"));
    setTwipsGeometry(CmdHistory, formWidth - labelLeft - buttonWidth, 0, buttonWidth, boxHeight);
    // The History button stays hidden until setHistoryOpener is called in Edit mode.
    CmdHistory->hide();

    buildCodeRows();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);

    installNumberFilter(TxtMaxQty);
    installNumberFilter(TxtMinQty);
    TxtMaxQty->installEventFilter(this);
    TxtMinQty->installEventFilter(this);
    connect(TxtMaxQty, &QLineEdit::textChanged, this, [this](const QString &t) { m_maxQty = t; });
    connect(TxtMinQty, &QLineEdit::textChanged, this, [this](const QString &t) { m_minQty = t; });
    for (QRadioButton *option : std::as_const(OptNumber))
        connect(option, &QRadioButton::clicked, this, [this, option] { m_measurement = option->text(); });
    connect(ChkAutoTotal, &QCheckBox::toggled, this, [this](bool on) { AutoTotal = on; });
    connect(CmdOK, &QPushButton::clicked, this, &NewEntry::onOK);
    connect(CmdUpdate, &QPushButton::clicked, this, &NewEntry::onUpdate);
    // Pressing Close puts a valid date into the Date box before the box is left, so closing the
    // form never stops at the date check.
    connect(CmdCancel, &QPushButton::pressed, this, [this] {
        if (DtBox)
            DtBox->setText(QStringLiteral("01/01/2000"));
    });
    connect(CmdCancel, &QPushButton::clicked, this, &NewEntry::onClose);
    connect(CmdOpen, &QPushButton::clicked, this, &NewEntry::onChoosePicture);
    connect(CmdCalculator, &QPushButton::clicked, this, &NewEntry::onCalculator);
    connect(CmdNarration, &QPushButton::clicked, this, &NewEntry::onNarration);
    connect(CmdVerify, &QPushButton::clicked, this, &NewEntry::onVerify);
    connect(CmdHistory, &QPushButton::clicked, this, &NewEntry::onHistory);
    // The timer is stopped at its first tick, so the form is placed on screen once, 50 ms after
    // load starts it.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        placeOnScreen();
    });
}

void NewEntry::load()
{
    // Each step that fails is skipped and loading goes on.
    auto step = [](auto &&f) {
        try {
            f();
        } catch (...) {
        }
    };
    const bool edit = m_mode == Mode::Edit;
    // While m_loading is set, fieldChanged neither computes the auto total nor completes the brand
    // for text the form itself puts in boxes.
    m_loading = true;

    step([&] {
        m_measurement = QStringLiteral("Number");
        ChkAutoTotal->setChecked(true);
        AutoTotal = true;
        blnVerify = false;
        m_typedKeys = 0;
        brandNames.clear();
    });

    step([&] {
        m_fields = m_ctx.current.fieldNames;
        // The self-filled fields get no row; onOK and onUpdate append their values themselves.
        for (const QString &f : selfFilledFields())
            removeFromCol(f);
        m_autoComplete = true;
    });

    m_entry.databaseFile = categoryDatabaseFile(m_ctx.current.categoryDbPath);
    m_entry.table = m_ctx.current.categoryTable;
    if (edit) {
        step([&] {
            const RecordSet *rs = m_control.recordSet();
            m_entry.rowid = rs->rowid();
        });
    }

    // Rows are numbered from 1 because index 0 of Label1 and Text1 holds the hidden template. Each
    // row is its own step, so one failing field does not stop the others.
    for (int i = 1; i <= m_fields.size(); ++i)
        step([&] { addFieldRow(i, m_fields[i - 1]); });

    step([&] { layoutLowerBlock(); });

    if (edit) {
        step([&] {
            const RecordSet *rs = m_control.recordSet();
            const QString measure = rs->value(QStringLiteral("Quantity Measurement")).toString();
            // Any stored measurement other than "Meters" checks Numbers.
            OptNumber[measure == QLatin1String("Meters") ? 1 : 0]->setChecked(true);
            m_measurement = measure;
            QtyDetails = rs->value(QStringLiteral("Qty Details")).toString();
            // m_loaded keeps the values as read. Update compares against them, and
            // refreshStockBoxes uses them to tell untouched boxes from edited ones.
            m_loaded.insert(QStringLiteral("Quantity Measurement"), measure);
            m_loaded.insert(QStringLiteral("Qty Details"), QtyDetails);
            TxtMaxQty->setText(getMaxQty(QtyDetails));
            TxtMinQty->setText(getMinQty(QtyDetails));
            QtyNarration = getQtyNarration(QtyDetails);
            // Auto Total is turned off when editing, so changing a quantity or price does not
            // overwrite a stored total.
            ChkAutoTotal->setChecked(false);
        });
    }
    if (edit) {
        step([&] {
            // The loaded codes let codeRefusal accept the entry's own codes and let Update skip
            // writing codes that did not change.
            m_loadedCodes = readEntryCodes(m_control, m_entry);
            setCodes(m_loadedCodes);
        });
    }

    step([&] {
        // The buttons sit 200 twips below the codes list. For example, if the list ends at 4680
        // twips, the buttons sit at 4880 and the form is 4880 + 375 + 400 = 5655 twips high.
        const int buttonsTop = m_lowerBottom + 200;
        for (QPushButton *b : {CmdOK, CmdCancel, CmdUpdate, CmdCalculator, CmdVerify})
            setTop(b, buttonsTop);
        setFixedSize(px(formWidth), px(buttonsTop + buttonHeight + 400));
    });

    step([&] {
        if (picTxtBox) {
            picTxtBox->setReadOnly(true);
            QPalette grey = picTxtBox->palette();
            grey.setColor(QPalette::Base, inactiveBorderColour());
            picTxtBox->setPalette(grey);
        }
        MPath = m_ctx.current.picturesPath;
        // The pictures folder is created when it is not an existing directory.
        if (!QFileInfo(MPath).isDir())
            makePrivateFolder(MPath);
    });

    step([&] { brandNames = openBrands(m_ctx.paths().brandFile()); });

    showModeButtons();
    // m_loading is cleared only after every programmatic fill, so typing from here on triggers
    // auto total and completion.
    m_loading = false;

    step([&] {
        const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().topLeft());
        Timer1->start();
    });
}

void NewEntry::addFieldRow(int i, const QString &field)
{
    const bool edit = m_mode == Mode::Edit;
    // Each row is 255 + 70 = 325 twips below the one before, so row 1 sits at 445 and row 3 at
    // 1095.
    const int top = firstLabelTop + (i - 1) * (labelHeight + rowGap);

    auto *label = new QLabel(field, this);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    setTwipsGeometry(label, labelLeft, top, labelWidth, labelHeight);
    label->setToolTip(field);
    // The template's red back colour, shown only while Verify waits for a label to be clicked.
    QPalette red = label->palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    label->setPalette(red);
    // The filter catches left-button releases on the label for Verify.
    label->installEventFilter(this);
    auto *box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    setTwipsGeometry(box, boxLeft, top, boxWidth, boxHeight);
    Label1 << label;
    Text1 << box;

    installFieldRules(box, field, m_ctx.services());
    box->installEventFilter(this);
    // i is captured by value, so each box reports its own row number.
    connect(box, &QLineEdit::textChanged, this, [this, i] { fieldChanged(i); });

    if (field == QLatin1String("Picture")) {
        setTop(CmdOpen, top);
        picTxtBox = box;
    } else if (field == QLatin1String("Date")) {
        DtBox = box;
        box->setMaxLength(DateLength);
        // The Date box gets today's date in both modes; in Edit mode the record's value replaces
        // it below.
        box->setText(today());
    } else if (field == QLatin1String("Quantity")) {
        // The check box goes 235 twips below this row's top, and its bottom-aligned caption sits
        // 400 twips above that.
        const int chkTop = top + labelHeight - 20;
        setTop(ChkAutoTotal, chkTop);
        setTop(LblAT, chkTop - 400);
    }

    if (edit) {
        try {
            // If reading the record fails, the box keeps its text and the field is left out of
            // m_loaded.
            box->setText(m_control.recordSet()->value(field).toString());
            m_loaded.insert(field, box->text());
        } catch (...) {
        }
        // In Edit mode the picture row and its "..." button are hidden, so the picture cannot be
        // changed from this form.
        if (field == QLatin1String("Picture")) {
            label->hide();
            box->hide();
            CmdOpen->hide();
        }
    }
}

void NewEntry::layoutLowerBlock()
{
    const int n = int(m_fields.size());
    const int lastTop = firstLabelTop + (n - 1) * (labelHeight + rowGap);
    // For example, with 5 fields the last row is at 1745, so the measurement row is at 2070, Max
    // at 2395, Min at 2750, Codes at 3165 and the list at 3540, ending at 4680. With no fields the
    // measurement row takes the first row's top.
    const int measureTop = n > 0 ? lastTop + labelHeight + rowGap : firstLabelTop;
    setTop(LblMeasure, measureTop);
    setTop(OptNumber[0], measureTop);
    setTop(OptNumber[1], measureTop);
    const int maxTop = measureTop + labelHeight + rowGap;
    setTop(Label2, maxTop);
    setTop(TxtMaxQty, maxTop);
    setTop(CmdNarration, maxTop);
    const int minTop = maxTop + labelHeight + 100;
    m_label3Top = minTop;
    setTop(Label3, minTop);
    setTop(TxtMinQty, minTop);
    setTop(CmdHistory, minTop);
    const int codesTop = minTop + labelHeight + 160;
    setTop(LblCodes, codesTop);
    setTop(TxtCode, codesTop);
    setTop(CmdAddCode, codesTop);
    const int listTop = codesTop + boxHeight + 60;
    setTop(LstCodes, listTop);
    setTop(CmdRemoveCode, listTop);
    m_lowerBottom = listTop + codesListHeight;
    // This relies on addFieldRow having run, since picTxtBox is set only for a Picture row.
    if (!picTxtBox)
        CmdOpen->hide();
    // Auto Total has nothing to compute without a Quantity row, so its box and caption are hidden.
    if (!fieldBox(QStringLiteral("Quantity"))) {
        ChkAutoTotal->hide();
        LblAT->hide();
    }
}

void NewEntry::showModeButtons()
{
    CmdOK->setVisible(m_mode == Mode::Add);
    CmdUpdate->setVisible(m_mode == Mode::Edit);
}

void NewEntry::setHistoryOpener(HistoryOpener open)
{
    m_historyOpener = std::move(open);
    // History shows only in Edit mode and only with a non-empty opener.
    CmdHistory->setVisible(m_mode == Mode::Edit && m_historyOpener);
}

void NewEntry::onHistory()
{
    // The stock boxes are refreshed only when the opener returns true.
    if (m_historyOpener && m_historyOpener(m_entry, this))
        refreshStockBoxes();
}

void NewEntry::refreshStockBoxes()
{
    const RecordSet *rs = m_control.recordSet();
    // rowOf gives -1 when the entry's row is not found, and a record set that cannot be updated is
    // treated the same way; either case leaves the boxes unchanged.
    const int row = rs->isUpdatable() ? rs->rowOf(m_entry.rowid) : -1;
    if (row < 0)
        return;
    // m_loading is set for this scope and restored afterwards, so the new quantity does not
    // recompute the total.
    const QScopedValueRollback<bool> loading(m_loading, true);
    for (const QString &field : {QStringLiteral("Quantity"), QStringLiteral("Total")}) {
        QLineEdit *box = fieldBox(field);
        const int column = rs->fieldIndex(field);
        // Only boxes still showing their loaded value are refreshed; an edited box keeps the
        // user's text. For example, Quantity loaded as "5" and typed to "7" stays "7".
        if (!box || column < 0 || box->text() != m_loaded.value(field))
            continue;
        const QString now = rs->valueAt(row, column).toString();
        box->setText(now);
        m_loaded.insert(field, now);
    }
}

void NewEntry::removeFromCol(const QString &name)
{
    removeFromCollection(m_fields, name);
}

QLineEdit *NewEntry::fieldBox(const QString &caption) const
{
    // Returns the box of the first row whose label equals the caption. The search starts at 1 to
    // skip the template, whose caption is empty.
    for (int i = 1; i < Label1.size(); ++i) {
        if (Label1[i]->text() == caption)
            return Text1[i];
    }
    return nullptr;
}

QString NewEntry::makeQtyDtls() const
{
    // Built from the box texts, so calling fillLimitBoxes first turns empty limits into "0".
    return buildQtyDetails(TxtMaxQty->text(), TxtMinQty->text(), QtyNarration);
}

void NewEntry::resetControls()
{
    m_measurement = QStringLiteral("Number");
    QtyNarration.clear();
    m_pictureSource.clear();
    m_pictureTarget.clear();
    // m_loading is set while the boxes are cleared, so clearing Quantity or Brand triggers no auto
    // total or completion.
    m_loading = true;
    for (int i = 1; i < Text1.size(); ++i) {
        // The Date box gets today's date again instead of being emptied.
        if (Text1[i] == DtBox)
            DtBox->setText(today());
        else
            Text1[i]->clear();
    }
    m_loading = false;
    m_typedKeys = 0;
    if (OptNumber[1]->isChecked()) {
        OptNumber[0]->setChecked(true); // choosing Numbers
        m_measurement = OptNumber[0]->text();
    }
    TxtMinQty->clear();
    TxtMaxQty->clear();
    TxtCode->clear();
    // An empty list removes every code row.
    setCodes({});
}

// ---- Codes ----------------------------------------------------------------------------------

void NewEntry::buildCodeRows()
{
    LblCodes = new QLabel(QStringLiteral("Codes"), this);
    LblCodes->setObjectName(QStringLiteral("LblCodes"));
    setTwipsGeometry(LblCodes, labelLeft, 0, labelWidth, labelHeight);
    TxtCode = new QLineEdit(this);
    TxtCode->setObjectName(QStringLiteral("TxtCode"));
    TxtCode->setMaxLength(MaxFreeCodeLength + 8); // a code and its "*pack"
    TxtCode->setPlaceholderText(QStringLiteral("Scan or type a code"));
    TxtCode->setToolTip(QStringLiteral("A code, or code*pack for a pack of several (BOX-6*6); Enter adds it"));
    setTwipsGeometry(TxtCode, boxLeft, 0, boxWidth, boxHeight);
    TxtCode->installEventFilter(this);
    CmdAddCode = new QPushButton(QStringLiteral("Add"), this);
    CmdAddCode->setObjectName(QStringLiteral("CmdAddCode"));
    CmdAddCode->setAutoDefault(false);
    setTwipsGeometry(CmdAddCode, sideLeft, 0, codeButtonWidth, boxHeight);

    LstCodes = new QTableWidget(0, 2, this);
    LstCodes->setObjectName(QStringLiteral("LstCodes"));
    LstCodes->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Pack")});
    LstCodes->verticalHeader()->hide();
    // Row height is the font's line height plus 4 pixels.
    LstCodes->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    LstCodes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    LstCodes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    // The Pack column is the width of "100000" plus 16 pixels and does not stretch.
    LstCodes->horizontalHeader()->resizeSection(1, fontMetrics().horizontalAdvance(QStringLiteral("100000")) + 16);
    LstCodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    LstCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected row starts editing, but only the Pack cell can be edited, because
    // setCodes takes the editable flag off code cells.
    LstCodes->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    LstCodes->setItemDelegateForColumn(1, new PackDelegate(LstCodes));
    // With Tab navigation off, Tab leaves the list instead of moving between cells.
    LstCodes->setTabKeyNavigation(false);
    setTwipsGeometry(LstCodes, boxLeft, 0, boxWidth, codesListHeight);
    CmdRemoveCode = new QPushButton(QStringLiteral("Remove"), this);
    CmdRemoveCode->setObjectName(QStringLiteral("CmdRemoveCode"));
    CmdRemoveCode->setAutoDefault(false);
    setTwipsGeometry(CmdRemoveCode, sideLeft, 0, codeButtonWidth, boxHeight);

    connect(CmdAddCode, &QPushButton::clicked, this, &NewEntry::onAddCode);
    connect(CmdRemoveCode, &QPushButton::clicked, this, &NewEntry::onRemoveCode);
}

QList<EntryCode> NewEntry::codes() const
{
    QList<EntryCode> list;
    for (int row = 0; row < LstCodes->rowCount(); ++row)
        list << EntryCode{LstCodes->item(row, 0)->text(), std::clamp(LstCodes->item(row, 1)->data(Qt::EditRole).toInt(), 1, MaxPack)};
    return list;
}

void NewEntry::setCodes(const QList<EntryCode> &codes)
{
    // The table is rebuilt from the given list each time.
    LstCodes->setRowCount(0);
    for (const EntryCode &c : codes) {
        const int row = LstCodes->rowCount();
        LstCodes->insertRow(row);
        auto *code = new QTableWidgetItem(c.code);
        code->setFlags(code->flags() & ~Qt::ItemIsEditable);
        LstCodes->setItem(row, 0, code);
        auto *pack = new QTableWidgetItem;
        pack->setData(Qt::EditRole, c.pack);
        pack->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LstCodes->setItem(row, 1, pack);
    }
}

QString NewEntry::codeRefusal(const QString &code)
{
    // An empty result means the code is accepted. The checks run in order: a duplicate in this
    // list, then one of the entry's own loaded codes, then a holder among the other entries.
    for (const EntryCode &c : codes()) {
        if (c.code == code)
            return QStringLiteral("This entry holds the code %1 already.").arg(code);
    }
    // A code the entry held when the form opened is its own, even when taken off the list and put back.
    if (std::any_of(m_loadedCodes.cbegin(), m_loadedCodes.cend(), [&](const EntryCode &c) { return c.code == code; }))
        return {};
    // The lookup is built on first need and kept for later codes. A KvlError from building or
    // using it reaches onAddCode, which turns it into the refusal text.
    if (!m_holderOf && m_codeHolderOf)
        m_holderOf = m_codeHolderOf();
    return m_holderOf ? m_holderOf(code) : QString();
}

void NewEntry::onAddCode()
{
    const QString typed = TxtCode->text().trimmed();
    // Focus returns to the code box before any refusal, so the next scan goes there.
    TxtCode->setFocus(Qt::OtherFocusReason);
    if (typed.isEmpty())
        return;
    auto refuse = [this](const QString &why) {
        m_ctx.services().message(Message{why, QString(), MsgIcon::Exclamation, MsgButtons::Ok});
        TxtCode->selectAll();
        TxtCode->setFocus(Qt::OtherFocusReason);
    };
    const PackedCodeCheck packed = checkPackedCode(typed);
    // checkPackedCode splits the typed text into code and pack; if it refuses the text, its
    // problem is shown and nothing is added.
    if (!packed.ok())
        return refuse(packed.problem());
    const QString code = packed.check.code->text;
    QString why;
    try {
        why = codeRefusal(code);
    } catch (const KvlError &e) {
        why = QStringLiteral("The codes of the other categories cannot be read: %1").arg(e.description());
    }
    if (!why.isEmpty())
        return refuse(why);
    // codes() reads the current table first, so pack edits made in the list survive adding a code.
    QList<EntryCode> list = codes();
    list << EntryCode{code, packed.pack};
    setCodes(list);
    TxtCode->clear();
}

void NewEntry::onRemoveCode()
{
    const int row = LstCodes->currentRow();
    // currentRow is -1 when no row is current, and then nothing is removed.
    if (row < 0 || row >= LstCodes->rowCount())
        return;
    LstCodes->removeRow(row);
}

// ---- Typing ---------------------------------------------------------------------------------

void NewEntry::fieldChanged(int i)
{
    // n is the index of the last field row, because index 0 is the template.
    const int n = int(Text1.size()) - 1;
    const QString caption = Label1[i]->text();
    const QString text = Text1[i]->text();
    if (AutoTotal && !m_loading) {
        // Auto total needs Quantity, Price and Total in consecutive rows. For example, with
        // Quantity in row 4, typing there sets row 6 from rows 4 and 5, and typing a price in row
        // 5 sets row 6 from rows 5 and 4. The bounds checks skip rows past the last one.
        if (caption == QLatin1String("Quantity") && i + 2 <= n)
            Text1[i + 2]->setText(autoTotal(text, Text1[i + 1]->text()));
        else if (caption == QLatin1String("Price") && i + 1 <= n)
            Text1[i + 1]->setText(autoTotal(text, Text1[i - 1]->text()));
    }

    // m_current follows the key fields so that Update can move the price history from the opened
    // values to these.
    if (caption == QLatin1String("Particulars"))
        m_current.Particulars = text;
    else if (caption == QLatin1String("Date"))
        m_current.ODate = text;
    else if (caption == QLatin1String("Brand"))
        m_current.Brand = text;
    else if (caption == QLatin1String("Bin"))
        m_current.Bin = text;
    else if (caption == QLatin1String("Price"))
        m_current.OPrice = text;

    // m_completing stops the setText in completeBrandBox from starting another completion.
    if (caption == QLatin1String("Brand") && m_autoComplete && !m_loading && !m_completing)
        completeBrandBox(Text1[i]);
}

void NewEntry::completeBrandBox(QLineEdit *box)
{
    // m_typedKeys tells completeBrand how many leading characters the user typed, as opposed to
    // those it completed.
    const BrandCompletion c = completeBrand(brandNames, box->text(), m_typedKeys);
    if (c.completed) {
        if (c.text != box->text()) {
            m_completing = true;
            box->setText(c.text);
            m_completing = false;
        }
        // The completed tail is selected, so the next typed character replaces it.
        box->setSelection(c.selectionStart, c.selectionLength);
    }
    // An emptied box resets the count of typed characters.
    if (box->text().isEmpty())
        m_typedKeys = 0;
}

bool NewEntry::boxShown(int i) const
{
    // Indices outside 1..last, including the template, count as not shown.
    return i >= 1 && i < Text1.size() && !Text1[i]->isHidden();
}

void NewEntry::arrowKey(QLineEdit *box, int key)
{
    const int n = int(Text1.size()) - 1;
    auto focus = [](QWidget *w) { w->setFocus(Qt::OtherFocusReason); };
    // From Max, Down goes to Min and Up goes to the last field row, or the one before it when the
    // last is hidden.
    if (box == TxtMaxQty) {
        if (key == Qt::Key_Down)
            focus(TxtMinQty);
        else if (boxShown(n))
            focus(Text1[n]);
        else if (boxShown(n - 1))
            focus(Text1[n - 1]);
        return;
    }
    if (box == TxtMinQty) {
        if (key == Qt::Key_Up)
            focus(TxtMaxQty);
        return;
    }
    const int i = int(Text1.indexOf(box));
    // The template and any box that is not a field row are ignored.
    if (i < 1)
        return;
    if (key == Qt::Key_Down) {
        // Down from the last row goes to Max. Down and Up skip at most one hidden row, such as
        // Picture in Edit mode; Up from row 1 stays put.
        if (i + 1 > n)
            focus(TxtMaxQty);
        else if (boxShown(i + 1))
            focus(Text1[i + 1]);
        else if (boxShown(i + 2))
            focus(Text1[i + 2]);
    } else if (i > 1) {
        if (boxShown(i - 1))
            focus(Text1[i - 1]);
        else if (boxShown(i - 2))
            focus(Text1[i - 2]);
    }
}

bool NewEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const int i = Label1.indexOf(qobject_cast<QLabel *>(watched));
        if (i > 0)
            labelClicked(i);
        // Returning false lets the label still receive the release.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *box = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Key presses on widgets other than line edits pass through unchanged.
    if (!box)
        return false;
    if (box == TxtCode) {
        // Enter adds the code rather than saving the entry; a scanner that ends with Tab does the same.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Tab adds a code only when the box holds text, so Tab from an empty box moves focus as
        // usual.
        if (enter || (key->key() == Qt::Key_Tab && !TxtCode->text().trimmed().isEmpty())) {
            onAddCode();
            return true;
        }
        return false;
    }
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && key->modifiers() == Qt::NoModifier) {
        arrowKey(box, key->key());
        // Plain Up and Down move between boxes and are consumed here.
        return true;
    }
    if (box == fieldBox(QStringLiteral("Brand"))) {
        // Backspace turns completion off, so deleting does not bring the completed text back; a
        // character key turns it on again and counts toward m_typedKeys.
        if (key->key() == Qt::Key_Backspace) {
            m_autoComplete = false;
            --m_typedKeys;
        } else if (isCharacterKey({key->key(), key->modifiers(), key->text()})) {
            m_autoComplete = true;
            ++m_typedKeys;
        }
    }
    // The box still receives the key after the Brand bookkeeping.
    return false;
}

void NewEntry::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept(); // Close is no cancel button: Esc does nothing
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Buttons --------------------------------------------------------------------------------

void NewEntry::onChoosePicture()
{
    // The chooser's filters match file endings in any letter case.
    const QString file = m_ctx.services().chooseOpenFile(QStringLiteral("Open"), pictureFileFilter(), QString());
    // An empty name means the chooser was cancelled, and nothing changes.
    if (file.isEmpty())
        return;
    const QString name = QFileInfo(file).fileName();
    m_pictureSource = file;
    // The source and target are stored here; the file is copied only when OK saves the entry.
    m_pictureTarget = pictureTargetPath(MPath, file);
    if (!picTxtBox)
        return;
    // A name is refused when the target already exists or findPictureFile finds it in the folder.
    // The box is then emptied, so OK writes Not Set.
    if (QFileInfo::exists(m_pictureTarget) || !findPictureFile(MPath, name).isEmpty()) {
        m_ctx.services().message(QStringLiteral("A Picture with this name already exists.Please rename this picture."),
                                 QStringLiteral("Picture Exists"), MsgIcon::Exclamation);
        picTxtBox->clear();
    } else {
        picTxtBox->setText(name);
    }
}

void NewEntry::onCalculator()
{
    for (const QString &name : calculatorPrograms()) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            continue;
        // Only the first program found is tried; a failure to start it is reported, and later
        // names are not tried.
        if (!m_ctx.services().startProgram(program))
            m_ctx.services().message(QStringLiteral("The calculator %1 could not be started.").arg(program),
                                     QStringLiteral("Calculator"), MsgIcon::Exclamation);
        return;
    }
    m_ctx.services().message(QStringLiteral("No calculator program was found. Please install one of these: %1.")
                                 .arg(calculatorPrograms().join(QStringLiteral(", "))),
                             QStringLiteral("Calculator"), MsgIcon::Exclamation);
}

void NewEntry::onNarration()
{
    // A second press brings the open dialog forward: two of them would each start from the
    // narration as it stood and the last OK would undo the other.
    if (!m_narrationDialog)
        m_narrationDialog = new FrmQtyN(this, &QtyNarration);
    m_narrationDialog->show();
    m_narrationDialog->raise();
    m_narrationDialog->activateWindow();
}

void NewEntry::onVerify()
{
    // In Verify mode the labels fill their red background, and the next label click emits
    // verifyRequested.
    blnVerify = true;
    for (int i = 1; i < Label1.size(); ++i)
        Label1[i]->setAutoFillBackground(true);
}

void NewEntry::labelClicked(int i)
{
    if (!blnVerify)
        return;
    // The labels are reset and Verify mode ends before the signal is emitted, so one click sends
    // one request.
    for (int j = 1; j < Label1.size(); ++j)
        Label1[j]->setAutoFillBackground(false);
    blnVerify = false;
    emit verifyRequested(Label1[i]->text(), Text1[i]->text());
}

void NewEntry::onClose()
{
    // closedByUser is emitted before the close, which closeEvent then marks as deliberate.
    emit closedByUser();
    unload();
}

void NewEntry::unload()
{
    // m_unloading tells closeEvent this close came from the form itself, so it does not emit
    // closedByUser a second time.
    m_unloading = true;
    close();
}

void NewEntry::closeEvent(QCloseEvent *event)
{
    if (!m_unloading) {
        // Closed by the window system: the same as Close, so the main window is usable again.
        m_unloading = true;
        emit closedByUser();
    }
    QDialog::closeEvent(event);
    // unloaded is emitted only when the close was accepted.
    if (event->isAccepted())
        emit unloaded();
}

void NewEntry::placeOnScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The right frame edge meets the right of the available area. For example, an area from 0 to
    // 1919 and a 340-pixel frame put the form at x 1580.
    move(area.right() + 1 - frameGeometry().width(), area.top());
}

void NewEntry::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The form has no window frame, so a raised panel border is drawn around it.
    qDrawWinPanel(&painter, rect(), palette(), false);
}

// ---- Saving ---------------------------------------------------------------------------------

void NewEntry::fillLimitBoxes()
{
    // An empty limit becomes "0" before the checks and before makeQtyDtls.
    if (TxtMaxQty->text().isEmpty())
        TxtMaxQty->setText(QStringLiteral("0"));
    if (TxtMinQty->text().isEmpty())
        TxtMinQty->setText(QStringLiteral("0"));
}

bool NewEntry::checksPass(QStringView limitChars)
{
    Services &services = m_ctx.services();
    // Both limits are checked first with the refused characters of the calling mode, then each
    // field with Brackets; the first refusal stops the save.
    if (isInvalidEntry(TxtMaxQty, limitChars, true, services) || isInvalidEntry(TxtMinQty, limitChars, true, services))
        return false;
    for (int i = 1; i < Text1.size(); ++i) {
        if (isInvalidEntry(Text1[i], RefusedChars::Brackets, true, services))
            return false;
    }
    return true;
}

FieldValues NewEntry::rowValues() const
{
    FieldValues values;
    // Each row's label is its field name and its box gives the value, in row order.
    for (int i = 1; i < Text1.size(); ++i)
        values.append({Label1[i]->text(), Text1[i]->text()});
    return values;
}

void NewEntry::saveBrand()
{
    // brandNames is replaced only after saveBrands returns, so a throwing write leaves the list in
    // memory as it was.
    QStringList brands = brandNames;
    brands << m_current.Brand;
    saveBrands(m_ctx.paths().brandFile(), brands);
    brandNames = brands;
}

void NewEntry::refreshMainWindow()
{
    emit entrySaved();
}

bool NewEntry::runSave(const std::function<void()> &steps)
{
    // A failing step ends the save there; the steps before it stay done.
    std::optional<KvlError> failure;
    // Exception types other than KvlError and std::exception are not caught here.
    try {
        steps();
    } catch (const KvlError &e) {
        failure = e;
    } catch (const std::exception &e) {
        failure = KvlError(KvlError::Unexpected, QString::fromLocal8Bit(e.what()));
    }
    if (failure)
        m_ctx.services().message(Message{entryFailureText(*failure), QString(), MsgIcon::None, MsgButtons::Ok});
    return !failure;
}

void NewEntry::onOK()
{
    // An empty picture box saves as Not Set.
    if (picTxtBox && picTxtBox->text().isEmpty())
        picTxtBox->setText(NotSet);
    fillLimitBoxes();
    if (!checksPass(RefusedChars::QtyLimit))
        return;

    FieldValues values = rowValues();
    values.append({QStringLiteral("Quantity Measurement"), m_measurement});
    // A new entry starts with the price list "N/A".
    values.append({QStringLiteral("Price List"), QStringLiteral("N/A")});
    values.append({QStringLiteral("Qty Details"), makeQtyDtls()});
    std::optional<EntryPicture> picture;
    const bool saved = runSave([&] {
        // The new row's id ties the codes and the picture to the entry just appended.
        const qint64 rowid = appendEntry(m_control, m_entry, values);
        if (const QList<EntryCode> given = codes(); !given.isEmpty())
            writeEntryCodes(m_control, {m_entry.databaseFile, m_entry.table, rowid}, given);
        if (picTxtBox && picTxtBox->text() != NotSet) {
            copyPicture(m_pictureSource, m_pictureTarget);
            picture = EntryPicture{m_entry.databaseFile, m_entry.table, rowid, m_pictureTarget};
        }
        saveBrand();
        refreshMainWindow();
    });
    // pictureSet is emitted even when a later step failed, because the picture was already copied.
    if (picture)
        emit pictureSet(*picture);
    if (!saved)
        return;
    // The form is cleared only after a successful save, so a failed one keeps what was typed.
    resetControls();
    for (int i = 1; i < Text1.size(); ++i) {
        // Focus goes to the first visible field box for the next entry.
        if (boxShown(i)) {
            Text1[i]->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void NewEntry::onUpdate()
{
    fillLimitBoxes();
    // Update checks the limits with the QtyLimitNoStop characters instead of QtyLimit.
    if (!checksPass(RefusedChars::QtyLimitNoStop))
        return;

    // The edit pairs the values as loaded with the current ones.
    EntryEdit edit{m_loaded, rowValues()};
    edit.values.append({QStringLiteral("Quantity Measurement"), m_measurement});
    edit.values.append({QStringLiteral("Qty Details"), makeQtyDtls()});
    const bool saved = runSave([&] {
        updateEntry(m_control, m_entry, edit);
        // Codes are rewritten only when the list differs from the one loaded.
        if (const QList<EntryCode> now = codes(); now != m_loadedCodes)
            writeEntryCodes(m_control, m_entry, now);
        saveBrand();
        // The price history key moves from the values the form opened with to the values now
        // typed.
        updatePHistoryComp(m_ctx.paths().priceHistoryDb(), m_opened, m_current);
        refreshMainWindow();
    });
    // The form closes only after a successful update; a failure leaves it open.
    if (saved)
        unload();
}

} // namespace kvl
