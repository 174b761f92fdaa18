/*
 * Runs the Movement Report window. The user picks a date range, a category scope and movement
 * kinds. Show checks that query, opens a MovementReport on the data folder, summarises it, loads
 * its lines into the grid model, and draws a bar chart of goods in and out and a line chart of
 * stock value. The last query shown is kept in m_shown together with m_hasShown, and Report and
 * the charts follow it. The model reads from m_report, so the model is cleared before the report
 * is replaced or destroyed. Undo here only asks and emits undoRequested with the movement id.
 */
#include "FrmMovements.h"

#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/Services.h"
#include "journal/EntryHistory.h"
#include "output/ChartView.h"
#include "output/OutputFiles.h"
#include "output/RtfWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace kvl {

namespace {

const QString Title = QStringLiteral("Movement Report");
const QString AllCategories = QStringLiteral("All Categories");
constexpr double figurePoints = 210; // two charts fit on a page across

// Object names come from the kind's text with its spaces removed; for example, "Stock in" gives
// ChkStockin.
QString kindBoxName(MovementKind kind)
{
    return QStringLiteral("Chk") + movementKindText(kind).remove(QLatin1Char(' '));
}

QDateEdit *dateBox(const char *name, QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    return box;
}

// autoDefault is off, so Enter presses the one default button, Show, rather than whichever button
// has focus.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// m_scopeValue is moved in and may be empty; showSummary checks it before calling it.
FrmMovements::FrmMovements(AppContext &context, ScopeValue scopeValue, QWidget *parent)
    : QDialog(parent, Qt::Window), m_ctx(context), m_scopeValue(std::move(scopeValue))
{
    setObjectName(QStringLiteral("FrmMovements"));
    setWindowTitle(Title);
    m_model = new MovementModel(this);

    DtpFrom = dateBox("DtpFrom", this);
    DtpTo = dateBox("DtpTo", this);
    const QDate today = QDate::currentDate();
    // The range starts as the last month up to today: one month back plus a day, so the same day
    // of last month is not counted alongside today.
    DtpFrom->setDate(today.addMonths(-1).addDays(1));
    DtpTo->setDate(today);
    CboScope = new QComboBox(this);
    CboScope->setObjectName(QStringLiteral("CboScope"));
    CboScope->setMinimumContentsLength(28);
    CboScope->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CmdShow = button("CmdShow", QStringLiteral("&Show"), this);
    CmdShow->setDefault(true);

    auto *kinds = new QGroupBox(QStringLiteral("Kinds"), this);
    kinds->setObjectName(QStringLiteral("FraKinds"));
    auto *kindGrid = new QGridLayout(kinds);
    // One box is made per kind from Opening to Undo, in enum order, five to a grid row: kind 7
    // goes to row 1, column 2. query relies on each box's position in m_kindBoxes to give back its
    // kind.
    for (int k = int(MovementKind::Opening); k <= int(MovementKind::Undo); ++k) {
        auto *box = new QCheckBox(movementKindText(MovementKind(k)), kinds);
        box->setObjectName(kindBoxName(MovementKind(k)));
        box->setChecked(true);
        kindGrid->addWidget(box, k / 5, k % 5);
        m_kindBoxes << box;
    }

    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("&From"), this));
    range->itemAt(0)->widget()->setObjectName(QStringLiteral("LblFrom"));
    static_cast<QLabel *>(range->itemAt(0)->widget())->setBuddy(DtpFrom);
    range->addWidget(DtpFrom);
    auto *toLabel = new QLabel(QStringLiteral("&To"), this);
    toLabel->setObjectName(QStringLiteral("LblTo"));
    toLabel->setBuddy(DtpTo);
    // Room for the whole caption: a tight label loses the last letter beside the date box.
    toLabel->setMinimumWidth(toLabel->fontMetrics().horizontalAdvance(QStringLiteral("To ")) + 2);
    range->addSpacing(8);
    range->addWidget(toLabel);
    range->addWidget(DtpTo);
    auto *scopeLabel = new QLabel(QStringLiteral("&Category"), this);
    scopeLabel->setBuddy(CboScope);
    range->addSpacing(12);
    range->addWidget(scopeLabel);
    range->addWidget(CboScope, 1);
    range->addWidget(CmdShow);

    const auto totalLabel = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    LblIn = totalLabel("LblIn");
    LblOut = totalLabel("LblOut");
    LblAdjusted = totalLabel("LblAdjusted");
    LblNote = new QLabel(this);
    LblNote->setObjectName(QStringLiteral("LblNote"));
    LblNote->setWordWrap(true);
    auto *totals = new QHBoxLayout;
    totals->setSpacing(24);
    totals->addWidget(LblIn);
    totals->addWidget(LblOut);
    totals->addWidget(LblAdjusted);
    totals->addStretch(1);

    ChtInOut = new ChartView(this);
    ChtInOut->setObjectName(QStringLiteral("ChtInOut"));
    ChtValue = new ChartView(this);
    ChtValue->setObjectName(QStringLiteral("ChtValue"));
    CmdSaveInOut = button("CmdSaveInOut", QStringLiteral("Save Chart..."), this);
    CmdSaveValue = button("CmdSaveValue", QStringLiteral("Save Chart..."), this);
    auto *charts = new QGridLayout;
    charts->addWidget(ChtInOut, 0, 0);
    charts->addWidget(ChtValue, 0, 1);
    charts->addWidget(CmdSaveInOut, 1, 0, Qt::AlignRight);
    charts->addWidget(CmdSaveValue, 1, 1, Qt::AlignRight);

    GrdLines = new QTableView(this);
    GrdLines->setObjectName(QStringLiteral("GrdLines"));
    GrdLines->setModel(m_model);
    GrdLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdLines->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdLines->verticalHeader()->setDefaultSectionSize(GrdLines->fontMetrics().height() + 6);
    GrdLines->verticalHeader()->hide();
    GrdLines->horizontalHeader()->setStretchLastSection(true);
    // These are the starting pixel widths of the grid's first eleven columns; the last column
    // stretches.
    const int widths[] = {140, 80, 180, 160, 90, 60, 60, 60, 60, 60, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        GrdLines->setColumnWidth(c, widths[c]);

    CmdUndo = button("CmdUndo", QStringLiteral("&Undo"), this);
    CmdUndo->setEnabled(false);
    CmdReport = button("CmdReport", QStringLiteral("&Report..."), this);
    CmdClose = button("CmdClose", QStringLiteral("Close"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CmdUndo);
    buttons->addStretch(1);
    buttons->addWidget(CmdReport);
    buttons->addWidget(CmdClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(kinds);
    layout->addLayout(totals);
    layout->addWidget(LblNote);
    layout->addLayout(charts, 3);
    layout->addWidget(GrdLines, 4);
    layout->addLayout(buttons);
    // As large as the report asks, within the screen it opens on (its title bar above it).
    QSize size(1100, 820);
    // Without a screen yet, the fixed size stands.
    if (const QScreen *shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() - QSize(0, 40));
    resize(size);

    connect(CmdShow, &QPushButton::clicked, this, &FrmMovements::onShow);
    connect(CmdUndo, &QPushButton::clicked, this, &FrmMovements::onUndo);
    connect(CmdReport, &QPushButton::clicked, this, &FrmMovements::onReport);
    connect(CmdClose, &QPushButton::clicked, this, &FrmMovements::close);
    connect(CmdSaveInOut, &QPushButton::clicked, this, [this] { onSaveChart(0); });
    connect(CmdSaveValue, &QPushButton::clicked, this, [this] { onSaveChart(1); });
    // Undo follows the grid's selection, and a model reset turns it off again because the reset
    // drops the selection.
    connect(GrdLines->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { CmdUndo->setEnabled(GrdLines->selectionModel()->hasSelection()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { CmdUndo->setEnabled(false); });
    // Chart saving stays off until showSummary has drawn a chart with data.
    CmdSaveInOut->setEnabled(false);
    CmdSaveValue->setEnabled(false);

    fillScopes();
}

FrmMovements::~FrmMovements()
{
    m_model->clear(); // before the report it reads from goes
}

void FrmMovements::fillScopes()
{
    // The chosen text is kept across the refill. When it is no longer offered, findText gives -1,
    // and max turns that into index 0, All Categories.
    const QString chosen = CboScope->currentText();
    CboScope->clear();
    CboScope->addItem(AllCategories);
    try {
        MovementReport report(m_ctx.paths().dataFolder());
        CboScope->addItems(report.categoryPaths());
    } catch (const KvlError &) {
        // A journal that cannot be read offers all categories only; Show says what is wrong.
    }
    const int at = CboScope->findText(chosen);
    CboScope->setCurrentIndex(std::max(at, 0));
}

MovementQuery FrmMovements::query() const
{
    MovementQuery q;
    q.from = DtpFrom->date();
    q.to = DtpTo->date();
    // Index 0 is All Categories and maps to an empty scope, as does -1 for an empty box.
    q.scope = CboScope->currentIndex() <= 0 ? QString() : CboScope->currentText();
    // Box k stands for MovementKind(k), in the order the constructor made the boxes.
    for (int k = 0; k < m_kindBoxes.size(); ++k) {
        if (m_kindBoxes.at(k)->isChecked())
            q.kinds << MovementKind(k);
    }
    return q;
}

void FrmMovements::setQuery(const MovementQuery &q)
{
    DtpFrom->setDate(q.from);
    DtpTo->setDate(q.to);
    if (q.allCategories()) {
        CboScope->setCurrentIndex(0);
    } else {
        // A scope missing from the list, such as a category the journal no longer names, is added
        // so the query can be shown as it was.
        if (CboScope->findText(q.scope) < 0)
            CboScope->addItem(q.scope);
        CboScope->setCurrentText(q.scope);
    }
    for (int k = 0; k < m_kindBoxes.size(); ++k)
        m_kindBoxes.at(k)->setChecked(q.kinds.contains(MovementKind(k)));
}

void FrmMovements::onShow()
{
    Services &services = m_ctx.services();
    const MovementQuery q = query();
    // A problem with the query is reported before any file is opened, and what is shown is left as
    // it was.
    const QString problem = movementQueryProblem(q);
    if (!problem.isEmpty()) {
        services.message(problem, Title, MsgIcon::Exclamation);
        return;
    }
    setCursor(Qt::WaitCursor);
    runCommand(services, [&] {
        // The model is cleared before m_report is replaced, since the model reads from the report.
        // If a step throws, runCommand reports it, and m_shown and m_hasShown keep the last good
        // query.
        m_model->clear();
        m_report = std::make_unique<MovementReport>(m_ctx.paths().dataFolder());
        m_summary = m_report->summarise(q);
        m_model->load(m_report.get(), q);
        m_shown = q;
        m_hasShown = true;
        showSummary();
    });
    // runCommand returns after a failure too, so the wait cursor is always taken off.
    unsetCursor();
}

void FrmMovements::showSummary()
{
    // Totals, note and charts come from m_summary and m_shown, never from the controls, so an
    // edited but unshown query does not change what is drawn.
    LblIn->setText(movementTotalText(MovementDirection::In, m_summary.in));
    LblOut->setText(movementTotalText(MovementDirection::Out, m_summary.out));
    LblAdjusted->setText(movementTotalText(MovementDirection::Adjusted, m_summary.adjusted));
    QString note = m_summary.note();
    // When the journal was found but nothing matched, a sentence follows the summary's own note,
    // with a space between. The note label hides when there is nothing to say.
    if (m_summary.journalFound && m_summary.lines == 0)
        note = (note.isEmpty() ? QString() : note + QLatin1Char(' ')) +
               QStringLiteral("No movements of the kinds ticked in this range.");
    LblNote->setText(note);
    LblNote->setVisible(!note.isEmpty());

    const QString scope = m_shown.allCategories() ? AllCategories : m_shown.scope;
    ChartData inOut;
    inOut.kind = ChartData::Kind::Bars;
    inOut.title = QStringLiteral("Goods in and out, %1").arg(scope);
    const MovementPeriod period = periodFor(m_shown.from, m_shown.to);
    // The bar chart's axis title follows the period periodFor picks for the shown range: Day, Week
    // from, Month or Year.
    inOut.categoryTitle = period == MovementPeriod::Day    ? QStringLiteral("Day")
                          : period == MovementPeriod::Week  ? QStringLiteral("Week from")
                          : period == MovementPeriod::Month ? QStringLiteral("Month")
                                                            : QStringLiteral("Year");
    inOut.valueTitle = QStringLiteral("Rs.");
    ChartSeries in{QStringLiteral("In"), {}, QColor(46, 139, 87)};
    ChartSeries out{QStringLiteral("Out"), {}, QColor(205, 55, 55)};
    // Each bar adds one category label and one value to each series, so the three lists stay the
    // same length.
    for (const MovementBar &bar : movementBars(m_shown, m_summary)) {
        inOut.categories << bar.label;
        in.values << bar.inValue;
        out.values << bar.outValue;
    }
    inOut.series = {in, out};
    ChtInOut->setData(inOut);

    ChartData value;
    value.kind = ChartData::Kind::Line;
    value.title = QStringLiteral("Stock value, %1").arg(scope);
    value.categoryTitle = QStringLiteral("End of day");
    value.valueTitle = QStringLiteral("Rs.");
    // The value line is drawn only when a scope-value function was given; without one the chart
    // gets no series.
    if (m_scopeValue) {
        ChartSeries line{QStringLiteral("Stock value"), {}, QColor(30, 90, 170)};
        // m_scopeValue is called with the shown scope, which is empty for all categories. Its
        // result feeds stockValueLine, and each point is labelled by day and month.
        for (const StockValuePoint &p : stockValueLine(m_shown, m_summary, m_scopeValue(m_shown.scope))) {
            value.categories << p.day.toString(QStringLiteral("dd/MM"));
            line.values << p.value;
        }
        value.series = {line};
    }
    ChtValue->setData(value);
    CmdSaveInOut->setEnabled(!inOut.isEmpty());
    CmdSaveValue->setEnabled(!value.isEmpty());
    layout()->activate(); // the totals' labels take the width of their new texts at once
}

const ChartData &FrmMovements::inOutChart() const
{
    return ChtInOut->data();
}

const ChartData &FrmMovements::valueChart() const
{
    return ChtValue->data();
}

void FrmMovements::onUndo()
{
    // Only the first selected row counts, as the grid allows a single row.
    const QModelIndexList rows = GrdLines->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const MovementLine line = m_model->lineAt(rows.first().row());
    // A line without a positive id is no movement that can be taken back.
    if (line.id <= 0)
        return;
    const QString question = QStringLiteral("Undo the %1 of %2 of \"%3\" booked on %4?")
                                 .arg(line.kind, decimalText(line.change), line.particulars, movementTimeText(line.when));
    // On Yes this window only emits undoRequested; whoever receives the signal does the undo
    // itself.
    if (m_ctx.services().message(question, QStringLiteral("Undo"), MsgIcon::Question, MsgButtons::YesNo, 1) ==
        MsgAnswer::Yes)
        emit undoRequested(line.id);
}

QVector<PdfFigure> FrmMovements::figures() const
{
    QVector<PdfFigure> list;
    // Each non-empty chart becomes a PDF figure figurePoints wide. The chart data is copied into
    // the painting lambda, so painting does not read the chart views.
    for (const ChartData *data : {&inOutChart(), &valueChart()}) {
        if (data->isEmpty())
            continue;
        const ChartData copy = *data;
        list.append({figurePoints, [copy](QPainter &painter, const QRectF &target) {
                         chart::paint(copy, painter, target, 760);
                     }});
    }
    return list;
}

void FrmMovements::onReport()
{
    // Report shows again first when nothing was shown yet or the controls differ from the shown
    // query, so the file matches the screen.
    if (!m_hasShown || query() != m_shown)
        onShow();
    // Report needs a shown report; when Show could not make one, it stops here.
    if (!m_hasShown || !m_report)
        return;
    Services &services = m_ctx.services();
    const QString path = chooseReportFile(services, Title, QStringLiteral("Stock Movements"));
    // An empty path is taken as nothing chosen.
    if (path.isEmpty())
        return;
    setCursor(Qt::WaitCursor);
    runCommand(services, [&] {
        const QString heading = movementHeading(m_shown);
        // The file's extension picks the format, case ignored. .csv writes the lines and says
        // where. .pdf adds the charts as figures. Anything else is written as RTF; both PDF and
        // RTF are then passed to openPrintedList.
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            saveMovementsCsv(*m_report, m_shown, path);
            services.message(QStringLiteral("The movements were written to %1.").arg(QDir::toNativeSeparators(path)),
                             Title, MsgIcon::Information);
        } else if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            savePdf(heading, *movementDocRows(*m_report, m_shown, m_summary), path, figures());
            openPrintedList(services, path, ListFormat::Pdf);
        } else {
            saveRtf(heading, *movementDocRows(*m_report, m_shown, m_summary), path);
            openPrintedList(services, path, ListFormat::WordProcessor);
        }
    });
    unsetCursor();
}

void FrmMovements::onSaveChart(int which)
{
    // A which of 0 picks the in/out chart and any other value the stock-value chart, each with its
    // own name text.
    saveChartPng(m_ctx.services(), which == 0 ? inOutChart() : valueChart(),
                 which == 0 ? QStringLiteral("Goods in and out") : QStringLiteral("Stock value"));
}

} // namespace kvl
