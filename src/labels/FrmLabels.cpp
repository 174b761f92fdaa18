/*
 * Runs the Labels dialog: a sheet layout chosen from the built-in and kept layouts or edited by
 * hand, what each label shows, how many labels, a start cell picked on a small sheet picture, a
 * preview of the first page, and output to PDF or a printer. Entries are read into m_read, and
 * read again only when the other field changes or codes are given. Every other change goes through
 * refresh, which checks the layout and the count, lists the problems and redraws the preview.
 * m_filling marks changes the dialog makes to its own widgets, so the layout handlers and refresh
 * ignore them. Output checks the layout and the count, gives codes when asked, writes the sheet,
 * and keeps the layout as the last one used.
 */
#include "FrmLabels.h"
#include "SheetPicture.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/Services.h"
#include "output/OutputFiles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kvl {

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    // Not auto-default, so a button that takes focus does not become the one Enter presses.
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

template<typename W>
W *named(W *widget, const char *name)
{
    // Names the widget and hands it back, so a widget can be made and named in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QDoubleSpinBox *millimetres(const char *name, QWidget *parent)
{
    auto *spin = named(new QDoubleSpinBox(parent), name);
    spin->setDecimals(2);
    spin->setRange(0, 2000);
    spin->setSingleStep(0.5);
    spin->setSuffix(QStringLiteral(" mm"));
    // Without keyboard tracking, valueChanged fires when editing ends rather than on each key. A
    // half-typed number therefore neither redraws the preview nor turns the layout into the user's
    // own.
    spin->setKeyboardTracking(false);
    return spin;
}

// The last item of the layout box, with data -1, stands for a layout that matches none kept;
// layout() also gives it as the name when no kept layout is chosen.
const QString CustomName = QStringLiteral("(your own layout)");

} // namespace

FrmLabels::FrmLabels(AppContext &context, const QList<LabelSource> &entries, const QString &caption,
                     GiveLabelCodes giveCodes, QWidget *parent)
    : QDialog(parent), m_ctx(context), m_sources(entries), m_giveCodes(std::move(giveCodes))
{
    setObjectName(QStringLiteral("FrmLabels"));
    setWindowTitle(QStringLiteral("Labels"));

    LblSource = named(new QLabel(this), "LblSource");
    LblSource->setWordWrap(true);
    LblSource->setText(QStringLiteral("Labels for %1: %2 %3.")
                           .arg(caption)
                           .arg(entries.size())
                           .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries")));

    // The layout.
    CboLayout = named(new QComboBox(this), "CboLayout");
    SpnPageWidth = millimetres("SpnPageWidth", this);
    SpnPageHeight = millimetres("SpnPageHeight", this);
    SpnRows = named(new QSpinBox(this), "SpnRows");
    SpnColumns = named(new QSpinBox(this), "SpnColumns");
    // At least one row and one column, whatever is typed.
    for (QSpinBox *s : {SpnRows, SpnColumns}) {
        s->setRange(1, 100);
        s->setKeyboardTracking(false);
    }
    SpnTop = millimetres("SpnTop", this);
    SpnLeft = millimetres("SpnLeft", this);
    SpnColumnGap = millimetres("SpnColumnGap", this);
    SpnRowGap = millimetres("SpnRowGap", this);
    SpnLabelWidth = millimetres("SpnLabelWidth", this);
    SpnLabelHeight = millimetres("SpnLabelHeight", this);
    TxtLayoutName = named(new QLineEdit(this), "TxtLayoutName");
    TxtLayoutName->setPlaceholderText(QStringLiteral("Name to keep it under"));
    TxtLayoutName->setMaxLength(60);
    CmdSaveLayout = button(QStringLiteral("&Keep Layout"), "CmdSaveLayout", this);
    CmdDeleteLayout = button(QStringLiteral("&Forget Layout"), "CmdDeleteLayout", this);
    LblLayoutProblem = named(new QLabel(this), "LblLayoutProblem");
    LblLayoutProblem->setWordWrap(true);
    LblLayoutProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    ChkBorder = named(new QCheckBox(QStringLiteral("&Border around each label"), this), "ChkBorder");

    auto *layoutBox = new QGroupBox(QStringLiteral("Layout"), this);
    auto *grid = new QGridLayout(layoutBox);
    grid->addWidget(CboLayout, 0, 0, 1, 4);
    // Puts a caption in the given column with its widget in the next, the caption's buddy being
    // that widget.
    auto pair = [&](int row, int column, const QString &text, QWidget *w) {
        auto *label = new QLabel(text, layoutBox);
        label->setBuddy(w);
        grid->addWidget(label, row, column);
        grid->addWidget(w, row, column + 1);
    };
    pair(1, 0, QStringLiteral("Page width"), SpnPageWidth);
    pair(1, 2, QStringLiteral("Page height"), SpnPageHeight);
    pair(2, 0, QStringLiteral("Rows"), SpnRows);
    pair(2, 2, QStringLiteral("Columns"), SpnColumns);
    pair(3, 0, QStringLiteral("Label width"), SpnLabelWidth);
    pair(3, 2, QStringLiteral("Label height"), SpnLabelHeight);
    pair(4, 0, QStringLiteral("Top margin"), SpnTop);
    pair(4, 2, QStringLiteral("Left margin"), SpnLeft);
    pair(5, 0, QStringLiteral("Column gap"), SpnColumnGap);
    pair(5, 2, QStringLiteral("Row gap"), SpnRowGap);
    grid->addWidget(LblLayoutProblem, 6, 0, 1, 4);
    grid->addWidget(ChkBorder, 7, 0, 1, 4);
    auto *keep = new QHBoxLayout;
    keep->addWidget(TxtLayoutName, 1);
    keep->addWidget(CmdSaveLayout);
    keep->addWidget(CmdDeleteLayout);
    grid->addLayout(keep, 8, 0, 1, 4);

    // What a label shows.
    ChkParticulars = named(new QCheckBox(QStringLiteral("Particulars"), this), "ChkParticulars");
    ChkBrand = named(new QCheckBox(QStringLiteral("Brand"), this), "ChkBrand");
    ChkBin = named(new QCheckBox(QStringLiteral("Bin"), this), "ChkBin");
    ChkPrice = named(new QCheckBox(QStringLiteral("Price"), this), "ChkPrice");
    CboUserField = named(new QComboBox(this), "CboUserField");
    CboUserField->addItem(QStringLiteral("(no other field)"), QString());
    // The first item, with an empty text as its data, means no other field; layout() stores that
    // empty text as the user field.
    for (const QString &field : labelUserFields(m_ctx.paths().dataFolder(), m_sources))
        CboUserField->addItem(field, field);
    CboCode = named(new QComboBox(this), "CboCode");
    CboCode->addItem(QStringLiteral("No code"), int(LabelCode::None));
    CboCode->addItem(QStringLiteral("Barcode"), int(LabelCode::Barcode));
    CboCode->addItem(QStringLiteral("QR code"), int(LabelCode::QrCode));
    auto *showsBox = new QGroupBox(QStringLiteral("Each label shows"), this);
    auto *shows = new QGridLayout(showsBox);
    shows->addWidget(ChkParticulars, 0, 0);
    shows->addWidget(ChkBrand, 0, 1);
    shows->addWidget(ChkBin, 1, 0);
    shows->addWidget(ChkPrice, 1, 1);
    shows->addWidget(new QLabel(QStringLiteral("Other field"), showsBox), 2, 0);
    shows->addWidget(CboUserField, 2, 1);
    shows->addWidget(new QLabel(QStringLiteral("Code"), showsBox), 3, 0);
    shows->addWidget(CboCode, 3, 1);

    // How many.
    OptCopies = named(new QRadioButton(QStringLiteral("&Copies of each entry"), this), "OptCopies");
    SpnCopies = named(new QSpinBox(this), "SpnCopies");
    // Copies are capped per entry; the total over all entries is checked against MostLabels
    // separately, in labelsProblem.
    SpnCopies->setRange(1, MostCopies);
    SpnCopies->setKeyboardTracking(false);
    OptInStock = named(new QRadioButton(QStringLiteral("One per item in &stock"), this), "OptInStock");
    auto *copies = new QButtonGroup(this);
    copies->addButton(OptCopies);
    copies->addButton(OptInStock);
    OptCopies->setChecked(true);
    ChkGiveCodes = named(new QCheckBox(QStringLiteral("&Give codes first to entries that have none"), this),
                         "ChkGiveCodes");
    // The box shows only when a way to give codes was passed in; codesFirst also does nothing
    // without one.
    ChkGiveCodes->setVisible(bool(m_giveCodes));
    LblCount = named(new QLabel(this), "LblCount");
    auto *howManyBox = new QGroupBox(QStringLiteral("How many"), this);
    auto *howMany = new QGridLayout(howManyBox);
    howMany->addWidget(OptCopies, 0, 0);
    howMany->addWidget(SpnCopies, 0, 1);
    howMany->addWidget(OptInStock, 1, 0, 1, 2);
    howMany->addWidget(ChkGiveCodes, 2, 0, 1, 2);
    howMany->addWidget(LblCount, 3, 0, 1, 2);

    PicSheet = named(new SheetPicture(this), "PicSheet");
    // A cell picked on the sheet picture becomes the start, checked against the labels per page.
    PicSheet->chosen = [this](int cell) { setStartCell(cell); };
    LblPreview = named(new QLabel(this), "LblPreview");
    LblPreview->setMinimumSize(300, 400);
    LblPreview->setAlignment(Qt::AlignCenter);
    LblPreview->setFrameShape(QFrame::StyledPanel);
    LstProblems = named(new QListWidget(this), "LstProblems");
    LstProblems->setMaximumHeight(90);
    LblStatus = named(new QLabel(this), "LblStatus");
    LblStatus->setWordWrap(true);
    CmdPdf = button(QStringLiteral("P&DF..."), "CmdPdf", this);
    CmdPrint = button(QStringLiteral("&Print..."), "CmdPrint", this);
    CmdClose = button(QStringLiteral("Close"), "CmdClose", this);

    auto *left = new QVBoxLayout;
    left->addWidget(LblSource);
    left->addWidget(layoutBox);
    left->addWidget(showsBox);
    left->addWidget(howManyBox);
    left->addStretch();
    auto *sheetColumn = new QVBoxLayout;
    sheetColumn->addWidget(new QLabel(QStringLiteral("Start at:"), this));
    sheetColumn->addWidget(PicSheet);
    sheetColumn->addStretch();
    auto *preview = new QVBoxLayout;
    preview->addWidget(new QLabel(QStringLiteral("First page:"), this));
    preview->addWidget(LblPreview, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(sheetColumn);
    top->addLayout(preview, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LblStatus, 1);
    buttons->addWidget(CmdPdf);
    buttons->addWidget(CmdPrint);
    buttons->addWidget(CmdClose);
    auto *all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(new QLabel(QStringLiteral("Please note:"), this));
    all->addWidget(LstProblems);
    all->addLayout(buttons);

    // The layout last used, else the first built-in one.
    LabelLayout start = builtInLayouts().first();
    {
        // The settings are held only inside this block.
        auto settings = m_ctx.settings();
        if (auto last = savedLayouts::last(*settings))
            start = *last;
    }
    // The entries are read with the other field still at "(no other field)". showLayout reads them
    // again only if the starting layout names a field the entries have.
    readEntries();
    // A last layout whose name matches none of the layouts leaves the own-layout item chosen.
    fillLayouts(start.name);
    showLayout(start);

    // The handlers are connected only after the widgets are filled, so filling does not run them,
    // and the one refresh at the end draws the dialog once.
    connect(CboLayout, &QComboBox::currentIndexChanged, this, [this] { onLayoutChosen(); });
    for (QDoubleSpinBox *s : {SpnPageWidth, SpnPageHeight, SpnTop, SpnLeft, SpnColumnGap, SpnRowGap, SpnLabelWidth,
                              SpnLabelHeight})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { onLayoutEdited(); });
    for (QSpinBox *s : {SpnRows, SpnColumns})
        connect(s, &QSpinBox::valueChanged, this, [this] { onLayoutEdited(); });
    for (QCheckBox *c : {ChkBorder, ChkParticulars, ChkBrand, ChkBin, ChkPrice, ChkGiveCodes})
        connect(c, &QCheckBox::toggled, this, [this] { refresh(); });
    // Another field changes what is read for each entry, so the entries are read again before
    // redrawing.
    connect(CboUserField, &QComboBox::currentIndexChanged, this, [this] {
        readEntries();
        refresh();
    });
    connect(CboCode, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(SpnCopies, &QSpinBox::valueChanged, this, [this] { refresh(); });
    // One label per item in stock takes its count from each entry's stock, so the copies box has
    // no say and is disabled.
    connect(OptInStock, &QRadioButton::toggled, this, [this](bool on) {
        SpnCopies->setEnabled(!on);
        refresh();
    });
    connect(CmdSaveLayout, &QPushButton::clicked, this, &FrmLabels::onSaveLayout);
    connect(CmdDeleteLayout, &QPushButton::clicked, this, &FrmLabels::onDeleteLayout);
    connect(CmdPdf, &QPushButton::clicked, this, &FrmLabels::onPdf);
    connect(CmdPrint, &QPushButton::clicked, this, &FrmLabels::onPrint);
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

FrmLabels::~FrmLabels() = default;

void FrmLabels::fillLayouts(const QString &select)
{
    // Keeps the index changes made while clearing and adding from running onLayoutChosen.
    m_filling = true;
    // Built-in layouts come first, then the kept ones. Each item's data is its index here, so an
    // index below builtInLayouts().size() is built-in; showLayout, onLayoutChosen and
    // onDeleteLayout rely on this.
    m_layouts = builtInLayouts();
    {
        auto settings = m_ctx.settings();
        m_layouts += savedLayouts::all(*settings);
    }
    CboLayout->clear();
    int chosen = -1;
    for (int i = 0; i < m_layouts.size(); ++i) {
        CboLayout->addItem(m_layouts[i].name, i);
        // Names match without regard to case; with no match the own-layout item is chosen.
        if (m_layouts[i].name.compare(select, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    CboLayout->addItem(CustomName, -1);
    CboLayout->setCurrentIndex(chosen >= 0 ? chosen : CboLayout->count() - 1);
    m_filling = false;
}

void FrmLabels::showLayout(const LabelLayout &l)
{
    // The earlier flag is put back at the end rather than cleared. Without the flag, every value
    // set below would fire onLayoutEdited or refresh.
    const bool was = m_filling;
    m_filling = true;
    SpnPageWidth->setValue(l.page.width());
    SpnPageHeight->setValue(l.page.height());
    SpnRows->setValue(l.rows);
    SpnColumns->setValue(l.columns);
    SpnTop->setValue(l.top);
    SpnLeft->setValue(l.left);
    SpnColumnGap->setValue(l.columnGap);
    SpnRowGap->setValue(l.rowGap);
    SpnLabelWidth->setValue(l.label.width());
    SpnLabelHeight->setValue(l.label.height());
    ChkBorder->setChecked(l.border);
    ChkParticulars->setChecked(l.content.particulars);
    ChkBrand->setChecked(l.content.brand);
    ChkBin->setChecked(l.content.bin);
    ChkPrice->setChecked(l.content.price);
    // A field the entries do not have (findData gives -1) falls back to item 0, no other field.
    // The entries are read again only when the field actually changes.
    const int field = CboUserField->findData(l.content.userField);
    if (CboUserField->currentIndex() != std::max(0, field)) {
        CboUserField->setCurrentIndex(std::max(0, field));
        readEntries();
    }
    CboCode->setCurrentIndex(std::max(0, CboCode->findData(int(l.content.code))));
    // The name box shows the layout's name only for a kept layout; for a built-in one and for the
    // own-layout item it is emptied.
    const bool own = CboLayout->currentData().toInt() < 0 ||
                     CboLayout->currentData().toInt() >= int(builtInLayouts().size());
    TxtLayoutName->setText(own && CboLayout->currentData().toInt() >= 0 ? l.name : QString());
    m_filling = was;
}

LabelLayout FrmLabels::layout() const
{
    LabelLayout l;
    const int chosen = CboLayout->currentData().toInt();
    // Any index outside m_layouts, the own-layout item's -1 included, gives CustomName.
    l.name = chosen >= 0 && chosen < m_layouts.size() ? m_layouts[chosen].name : CustomName;
    l.page = {SpnPageWidth->value(), SpnPageHeight->value()};
    l.rows = SpnRows->value();
    l.columns = SpnColumns->value();
    l.top = SpnTop->value();
    l.left = SpnLeft->value();
    l.columnGap = SpnColumnGap->value();
    l.rowGap = SpnRowGap->value();
    l.label = {SpnLabelWidth->value(), SpnLabelHeight->value()};
    l.border = ChkBorder->isChecked();
    l.content.particulars = ChkParticulars->isChecked();
    l.content.brand = ChkBrand->isChecked();
    l.content.bin = ChkBin->isChecked();
    l.content.price = ChkPrice->isChecked();
    l.content.userField = CboUserField->currentData().toString();
    l.content.code = LabelCode(CboCode->currentData().toInt());
    return l;
}

void FrmLabels::onLayoutChosen()
{
    if (m_filling)
        return;
    const int chosen = CboLayout->currentData().toInt();
    // Choosing the own-layout item changes nothing: the boxes keep what they hold.
    if (chosen < 0 || chosen >= m_layouts.size())
        return;
    // A new sheet keeps what the labels show.
    LabelLayout l = m_layouts[chosen];
    // A built-in sheet takes the content and border shown now; a kept layout brings back the
    // content and border it was kept with.
    if (chosen < int(builtInLayouts().size())) {
        l.content = layout().content;
        l.border = ChkBorder->isChecked();
    }
    showLayout(l);
    refresh();
}

void FrmLabels::onLayoutEdited()
{
    if (m_filling)
        return;
    // Changed by hand, the layout is the user's own until kept under a name.
    const int chosen = CboLayout->currentData().toInt();
    // Moves to the own-layout item only when the boxes no longer hold the chosen layout; the flag
    // stops onLayoutChosen from running for that move.
    if (chosen >= 0 && chosen < m_layouts.size() && !(m_layouts[chosen] == layout())) {
        m_filling = true;
        CboLayout->setCurrentIndex(CboLayout->count() - 1);
        m_filling = false;
    }
    refresh();
}

void FrmLabels::onSaveLayout()
{
    LabelLayout l = layout();
    // The name is trimmed; savedLayouts::save judges it and the layout, and a refusal is shown in
    // red with nothing kept.
    l.name = TxtLayoutName->text().trimmed();
    QString problem;
    {
        auto settings = m_ctx.settings();
        problem = savedLayouts::save(*settings, l);
    }
    if (!problem.isEmpty()) {
        say(problem, true);
        return;
    }
    // Refilled so the new layout is in the box and chosen.
    fillLayouts(l.name);
    say(QStringLiteral("The layout is kept as \"%1\".").arg(l.name));
}

void FrmLabels::onDeleteLayout()
{
    const int chosen = CboLayout->currentData().toInt();
    // Built-in layouts and the own-layout item (data -1, below the built-in count) cannot be
    // forgotten.
    if (chosen < int(builtInLayouts().size()) || chosen >= m_layouts.size()) {
        say(QStringLiteral("Only a layout of your own can be forgotten."), true);
        return;
    }
    const QString name = m_layouts[chosen].name;
    if (m_ctx.services().message(QStringLiteral("Forget the layout \"%1\"?").arg(name), QStringLiteral("Labels"),
                                 MsgIcon::Question, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
        return;
    {
        auto settings = m_ctx.settings();
        savedLayouts::remove(*settings, name);
    }
    // The values on screen are kept across the refill and put back, so the sheet shown stays the
    // same after its layout is forgotten.
    const LabelLayout kept = layout();
    fillLayouts({});
    showLayout(kept);
    say(QStringLiteral("The layout \"%1\" is forgotten.").arg(name));
    refresh();
}

void FrmLabels::readEntries()
{
    // The cached code problems were worked out on the entries being replaced, so they are dropped.
    m_codeProblems.reset();
    // More entries than labels can be made in one go are not read at all.
    if (m_sources.size() > MostLabels) {
        m_read = {};
        m_read.problems << QStringLiteral("%1 entries are more than %2 in one go: choose fewer entries (a search, "
                                          "or rows of the grid).")
                               .arg(m_sources.size())
                               .arg(QLocale(QLocale::English).toString(MostLabels));
        return;
    }
    m_read = readLabelEntries(m_ctx.paths().dataFolder(), m_sources, CboUserField->currentData().toString());
}

bool FrmLabels::setStartCell(int cell)
{
    const int per = layout().perPage();
    // Cells count from 0 while the message counts from 1: a sheet with 21 per page takes cells 0
    // to 20.
    if (cell < 0 || cell >= per) {
        say(QStringLiteral("The sheet has %1 labels: start at label 1 to %1.").arg(per), true);
        return false;
    }
    m_start = cell;
    refresh();
    return true;
}

QString FrmLabels::labelsProblem() const
{
    // The total is the copies times the entries, or the items in stock summed, as chosen.
    const qint64 total = labelTotal(m_read.entries, SpnCopies->value(), OptInStock->isChecked());
    if (total == 0)
        return OptInStock->isChecked() ? QStringLiteral("None of the entries has an item in stock: there is no label to make.")
                                       : QStringLiteral("There is no entry to make labels for.");
    if (total > MostLabels)
        return QStringLiteral("%1 labels are more than %2 in one go. Choose fewer copies or fewer entries.")
            .arg(total)
            .arg(QLocale(QLocale::English).toString(MostLabels));
    return {};
}

LabelSheet FrmLabels::sheet() const
{
    // With a count problem the sheet gets no labels at all, never a part of the run.
    if (!labelsProblem().isEmpty())
        return LabelSheet(layout(), {}, m_start);
    return LabelSheet(layout(), repeatLabels(m_read.entries, SpnCopies->value(), OptInStock->isChecked()), m_start);
}

void FrmLabels::refresh()
{
    if (m_filling)
        return;
    const LabelLayout l = layout();
    const QString problem = layoutProblem(l);
    LblLayoutProblem->setText(problem);
    LblLayoutProblem->setVisible(!problem.isEmpty());
    // A start cell beyond a smaller sheet goes back to the first cell.
    if (m_start >= l.perPage())
        m_start = 0;

    const qint64 total = labelTotal(m_read.entries, SpnCopies->value(), OptInStock->isChecked());
    const QString tooMany = labelsProblem();
    if (!tooMany.isEmpty()) {
        LblCount->setText(tooMany);
    } else if (problem.isEmpty()) {
        // The skipped cells count on the first page, rounded up to whole pages: 21 per page, start
        // 5 and 40 labels give (5 + 40 + 20) / 21 = 3 pages.
        const int pages = int((m_start + total + l.perPage() - 1) / l.perPage());
        LblCount->setText(QStringLiteral("%1 %2 on %3 %4.")
                              .arg(total)
                              .arg(total == 1 ? QStringLiteral("label") : QStringLiteral("labels"))
                              .arg(pages)
                              .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
    } else {
        LblCount->clear();
    }
    // Only a bad layout disables output; count problems are caught by readyToOutput when a button
    // is pressed.
    CmdPdf->setEnabled(problem.isEmpty());
    CmdPrint->setEnabled(problem.isEmpty());

    LstProblems->clear();
    LstProblems->addItems(m_read.problems);
    if (!problem.isEmpty()) {
        // A bad layout clears the sheet picture and the preview.
        PicSheet->show(LabelLayout{}, 0, 0);
        LblPreview->clear();
        return;
    }
    // The first page only: its labels are the first ones of the run.
    QList<LabelEntry> firstPage =
        tooMany.isEmpty() ? repeatLabels(m_read.entries, SpnCopies->value(), OptInStock->isChecked()) : QList<LabelEntry>{};
    // Only the cells from the start to the end of the page are filled: 21 per page from cell 5
    // leaves room for 16.
    if (firstPage.size() > l.perPage() - m_start)
        firstPage.resize(l.perPage() - m_start);
    PicSheet->show(l, m_start, int(firstPage.size()));
    if (l.content.code != LabelCode::None) {
        // Worked out again only when the labels' look changes, not for copies or the start.
        LabelLayout look = l;
        // The border is left out of the cache key, so ticking it does not work the code problems
        // out again.
        look.border = false;
        // The code problems are worked out over all entries read, not just the first page.
        if (!m_codeProblems || !(m_codeProblems->first == look)) {
            m_codeProblems = {look, LabelSheet(l, m_read.entries).problems()};
        }
        LstProblems->addItems(m_codeProblems->second);
        int without = 0;
        // Entries whose code is empty or spaces only. The note below depends on whether codes can
        // be given and whether the box is ticked.
        for (const LabelEntry &e : m_read.entries)
            without += e.code.trimmed().isEmpty() ? 1 : 0;
        if (without > 0)
            LstProblems->addItem(QStringLiteral("%1 %2 no code: %3")
                                     .arg(without)
                                     .arg(without == 1 ? QStringLiteral("entry has") : QStringLiteral("entries have"))
                                     .arg(!m_giveCodes ? QStringLiteral("their labels show no code.")
                                          : ChkGiveCodes->isChecked()
                                              ? QStringLiteral("%1 given an in-store code when the labels are made.")
                                                    .arg(without == 1 ? QStringLiteral("it is") : QStringLiteral("each is"))
                                              : QStringLiteral("tick \"Give codes first\" to give them one.")));
    }

    const LabelSheet preview(l, firstPage, m_start);
    // The preview is at least 300 by 400 dots, and the smaller of the two scales is taken so the
    // whole page fits. A 210 by 297 mm page in 300 by 400 dots gets about 1.35 dots per mm, about
    // 283 by 400 dots.
    const QSize room = LblPreview->contentsRect().size().expandedTo(QSize(300, 400));
    const double dotsPerMm = std::min(room.width() / l.page.width(), room.height() / l.page.height());
    QImage image(qMax(1, int(l.page.width() * dotsPerMm)), qMax(1, int(l.page.height() * dotsPerMm)),
                 QImage::Format_RGB32);
    // The image's resolution is set to the same scale, in dots per metre.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // With no label to show, only the white page and its frame are drawn.
        if (!firstPage.isEmpty())
            preview.paintPage(painter, 0, dotsPerMm);
        // A grey frame marks the page's edge against the dialog.
        painter.setPen(QColor(200, 200, 200));
        painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    }
    LblPreview->setPixmap(QPixmap::fromImage(image));
}

void FrmLabels::say(const QString &text, bool problem)
{
    // Problems are shown in red; other messages use the default colour.
    LblStatus->setStyleSheet(problem ? QStringLiteral("color: #b00000") : QString());
    LblStatus->setText(text);
}

QString FrmLabels::status() const
{
    return LblStatus->text();
}

bool FrmLabels::codesFirst()
{
    // Nothing to do counts as success: giving codes is unavailable or unticked, or the labels show
    // no code.
    if (!m_giveCodes || !ChkGiveCodes->isChecked() || layout().content.code == LabelCode::None)
        return true;
    QList<LabelSource> without;
    for (int i = 0; i < m_read.entries.size(); ++i)
        if (m_read.entries[i].code.trimmed().isEmpty())
            without.append(m_read.sources[i]);
    if (without.isEmpty())
        return true;
    int given = 0;
    // The codes are given through runCommand; false from it stops the output with nothing written.
    if (!runCommand(m_ctx.services(), [&] { given = m_giveCodes(without); }))
        return false;
    // Read again so the labels carry the codes just given.
    readEntries();
    refresh();
    say(QStringLiteral("%1 %2 given a code.").arg(given).arg(given == 1 ? QStringLiteral("entry was")
                                                                        : QStringLiteral("entries were")));
    return true;
}

bool FrmLabels::readyToOutput()
{
    // The layout is checked first and the count second; codes are given only when both pass, so a
    // refused output writes nothing to the entries.
    if (const QString problem = layoutProblem(layout()); !problem.isEmpty()) {
        m_ctx.services().message(problem, QStringLiteral("Labels"), MsgIcon::Exclamation);
        return false;
    }
    if (const QString problem = labelsProblem(); !problem.isEmpty()) {
        m_ctx.services().message(problem, QStringLiteral("Labels"), MsgIcon::Exclamation);
        return false;
    }
    return codesFirst();
}

void FrmLabels::keepChoice()
{
    auto settings = m_ctx.settings();
    // Kept as the last layout, which the constructor starts from next time.
    savedLayouts::setLast(*settings, layout());
}

bool FrmLabels::writePdf(const QString &path)
{
    // The sheet is built from what the dialog shows now.
    if (const QString problem = writeLabelsPdf(sheet(), path); !problem.isEmpty()) {
        m_ctx.services().message(problem, QStringLiteral("Labels"), MsgIcon::Exclamation);
        say(problem, true);
        return false;
    }
    keepChoice();
    say(QStringLiteral("The labels are written to \"%1\".").arg(QDir::toNativeSeparators(path)));
    return true;
}

void FrmLabels::onPdf()
{
    if (!readyToOutput())
        return;
    const QString folder = defaultPrintFolder();
    // The folder is made when it is missing, before a name in it is suggested.
    QDir().mkpath(folder);
    const QString suggested = newPrintedListPath(folder, QStringLiteral("Labels"), QDateTime::currentDateTime(),
                                                 QStringLiteral("pdf"));
    QString path = m_ctx.services().chooseSaveFile(QStringLiteral("Labels as PDF"),
                                                   QStringLiteral("PDF documents (*.pdf)"), suggested);
    if (path.isEmpty())
        return;
    // ".pdf" is added when the chosen name lacks it, in any case of letters.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    writePdf(path);
}

bool FrmLabels::printOn(QPrinter &printer)
{
    // The layout's own page, edge to edge, at the printer's resolution: nothing is scaled.
    printer.setFullPage(true);
    // The page comes from the label layout, so the printer's own page choice does not move the
    // labels.
    printer.setPageLayout(labelPageLayout(layout()));
    // The printer's name, quoted, is used in the messages; a printer with no name is called "the
    // printer".
    const QString name = printer.printerName().isEmpty() ? QStringLiteral("the printer") : QStringLiteral("\"%1\"").arg(printer.printerName());
    QString problem;
    if (!printer.isValid())
        problem = QStringLiteral("The labels could not be printed: %1 is not there or not ready.").arg(name);
    else if (!paintLabelPages(sheet(), printer))
        problem = QStringLiteral("The labels could not be printed on %1: the printer could not be started.").arg(name);
    if (!problem.isEmpty()) {
        problem += QStringLiteral(" A PDF of the labels can still be made with \"PDF...\".");
        m_ctx.services().message(problem, QStringLiteral("Labels"), MsgIcon::Exclamation);
        say(problem, true);
        return false;
    }
    keepChoice();
    // The count is taken from a sheet built again from the dialog's state.
    say(QStringLiteral("%1 labels were sent to %2.").arg(sheet().labelCount()).arg(name));
    return true;
}

void FrmLabels::onPrint()
{
    if (!readyToOutput())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // Set before the dialog opens, so the dialog starts with the label page; printOn sets it again
    // after the dialog.
    printer.setPageLayout(labelPageLayout(layout()));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // The dialog offers no printing to a file; the PDF button writes files.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

} // namespace kvl
