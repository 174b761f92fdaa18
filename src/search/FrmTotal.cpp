/*
 * Shows the Total Stock Amount dialog. A scope option (1 current table, 2 the selected category at
 * m_level, 3 all categories) is read into OP when Show is clicked. onShow resets the StockTotal
 * walk, runs the computation under runCommand with a progress bar, writes the amount, and then
 * draws a bar chart from the walk's per-table sums (or from m_currentSum for scope 1). Timer1
 * blinks the amount for as long as the dialog is open; done() stops it and clears the walk.
 */
#include "FrmTotal.h"

#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "output/ChartView.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl {

namespace {

// Shared by the caption and the amount so that both match.
QFont amountFont()
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPointSizeF(14.25);
    f.setBold(true);
    return f;
}

} // namespace

FrmTotal::FrmTotal(AppContext &context, int selectedLevel, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ctx(context), m_level(selectedLevel)
{
    setObjectName(QStringLiteral("FrmTotal"));
    setWindowTitle(QStringLiteral("Total Stock Amount"));
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("Calculate Total For : "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("Current Category"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Selected Category"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(QStringLiteral("All Categories"), Frame1);
    Option3->setObjectName(QStringLiteral("Option3"));
    auto *options = new QVBoxLayout(Frame1);
    options->addWidget(Option1);
    options->addWidget(Option2);
    options->addWidget(Option3);

    Label1 = new QLabel(QStringLiteral("TOTAL AMOUNT :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(amountFont());
    LblAmount = new QLabel(this);
    LblAmount->setObjectName(QStringLiteral("LblAmount"));
    LblAmount->setFont(amountFont());
    LblAmount->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    LblAmount->setTextInteractionFlags(Qt::NoTextInteraction);
    // Blinking must not move the other controls about.
    QSizePolicy keep = LblAmount->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    LblAmount->setSizePolicy(keep);
    LblAmount->setMinimumWidth(220);

    CmdShow = new QPushButton(QStringLiteral("&Show"), this);
    CmdShow->setObjectName(QStringLiteral("CmdShow"));
    CmdShow->setAutoDefault(false); // Enter always closes the dialog
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    PrgWalk = new QProgressBar(this);
    PrgWalk->setObjectName(QStringLiteral("PrgWalk"));
    QSizePolicy keepBar = PrgWalk->sizePolicy();
    keepBar.setRetainSizeWhenHidden(true);
    PrgWalk->setSizePolicy(keepBar);
    PrgWalk->hide();

    auto *amount = new QHBoxLayout;
    amount->addWidget(Label1);
    amount->addWidget(LblAmount, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(PrgWalk, 1);
    buttons->addWidget(CmdShow);
    buttons->addWidget(cmdClose);
    // The chart and its save button stay hidden until a computation gives at least one bar.
    ChtTotal = new ChartView(this);
    ChtTotal->setObjectName(QStringLiteral("ChtTotal"));
    ChtTotal->setFixedSize(520, 320);
    ChtTotal->hide();
    CmdSaveChart = new QPushButton(QStringLiteral("Save C&hart..."), this);
    CmdSaveChart->setObjectName(QStringLiteral("CmdSaveChart"));
    CmdSaveChart->setAutoDefault(false);
    CmdSaveChart->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(amount);
    layout->addLayout(buttons);
    layout->addWidget(ChtTotal);
    layout->addWidget(CmdSaveChart, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    // Toggles visibility every 500 ms. The kept size policy stops the layout from moving while the
    // label is hidden.
    connect(Timer1, &QTimer::timeout, this, [this] { LblAmount->setVisible(!LblAmount->isVisible()); });
    Timer1->start();

    connect(CmdShow, &QPushButton::clicked, this, &FrmTotal::onShow);
    connect(cmdClose, &QPushButton::clicked, this, &FrmTotal::reject);
    // Saves whatever data the chart currently shows, titled with the window title.
    connect(CmdSaveChart, &QPushButton::clicked, this,
            [this] { saveChartPng(m_ctx.services(), chart(), windowTitle()); });

    // The dialog starts on Current Category. The caller may then call disableScope or selectScope
    // to change this.
    selectScope(1);
    adjustSize();
    if (parent)
        move(parent->window()->geometry().center() - rect().center());
}

QRadioButton *FrmTotal::scopeOption(int op) const
{
    // Any value other than 1 or 2 maps to Option3: 0 or 4 both give "All Categories".
    return op == 1 ? Option1 : op == 2 ? Option2 : Option3;
}

void FrmTotal::selectScope(int op)
{
    // OP follows the checked button here, and onShow reads it again from the buttons anyway.
    OP = op;
    scopeOption(op)->setChecked(true);
}

void FrmTotal::disableScope(int op)
{
    scopeOption(op)->setEnabled(false);
}

void FrmTotal::enableControls(bool flag)
{
    // While a walk runs every control is off; afterwards each option gets back its own state,
    // so an option the Total command disabled stays disabled.
    if (!flag) {
        m_optionEnabled[0] = Option1->isEnabled();
        m_optionEnabled[1] = Option2->isEnabled();
        m_optionEnabled[2] = Option3->isEnabled();
    }
    Option1->setEnabled(flag && m_optionEnabled[0]);
    Option2->setEnabled(flag && m_optionEnabled[1]);
    Option3->setEnabled(flag && m_optionEnabled[2]);
    CmdShow->setEnabled(flag);
    cmdClose->setEnabled(flag);
    if (flag)
        unsetCursor();
    else
        setCursor(Qt::WaitCursor);
}

void FrmTotal::showAmount()
{
    // formatAmount throws on a non-finite sum; every call is inside runCommand's lambda. A total
    // of 1234.5 shows as "Rs. 1234.5".
    LblAmount->setText(QStringLiteral("Rs. ") + formatAmount(m_walk.total()));
}

void FrmTotal::getTotalForCurrentCat(const QString &dbPath)
{
    // The kvl:: qualifier calls the free function rather than this member of the same name. A null
    // sum (a table with no entries) leaves m_currentSum empty and the label reading just "Rs. ",
    // so the chart gets no bar.
    const QVariant sum = kvl::getTotalForCurrentCat(dbPath, m_ctx.current.categoryTable);
    m_currentSum = sum.isNull() ? std::optional<double>() : sum.toDouble();
    LblAmount->setText(QStringLiteral("Rs. ") + (sum.isNull() ? QString() : formatAmount(sum.toDouble())));
}

void FrmTotal::getTotalForAllCategories(const QString &dbPath)
{
    // Forwards to the walk, which adds to its running total rather than replacing it.
    m_walk.getTotalForAllCategories(dbPath);
}

void FrmTotal::calculateGrandTotal(const QString &folderPath)
{
    m_walk.calculateGrandTotal(folderPath);
}

void FrmTotal::onShow()
{
    // The checked option, however it was checked (a click, the keyboard, an accessibility tool).
    OP = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : 3;
    // Each Show starts from 0. Without these resets, totals and skipped files would pile up across
    // clicks.
    m_walk.reset();
    m_currentSum.reset();
    Services &services = m_ctx.services();
    enableControls(false);
    {
        // The feedback object lives only in this block, so the walk's pointer to it is cleared
        // below before it goes away.
        ProgressBarFeedback feedback(PrgWalk);
        m_walk.setProgress(&feedback);
        runCommand(services, [&] {
            switch (OP) {
            case 1:
                // The ".mdb" extension is appended to the stored path here. Scope 1 does not use
                // the walk; the label is set directly.
                getTotalForCurrentCat(m_ctx.current.categoryDbPath + QStringLiteral(".mdb"));
                break;
            case 2:
                // Level 2 sums every table of the selected sub category database, and level 1
                // every database of the main folder.
                if (m_level == 2)
                    getTotalForAllCategories(m_ctx.current.categoryDbPath + QStringLiteral(".mdb"));
                else if (m_level == 1)
                    calculateGrandTotal(m_ctx.current.mainFolderPath);
                else
                    return; // nothing to compute at another level; the label keeps its text
                showAmount();
                break;
            case 3:
                // When the data folder cannot be listed this throws, nothing is added, and
                // showAmount is skipped.
                m_walk.totalAllCategories(m_ctx.paths().dataFolder());
                showAmount();
                break;
            }
        });
        m_walk.setProgress(nullptr);
    }
    // Runs even after a failure. The chart then shows whatever the walk had collected since the
    // reset.
    showChart();
    enableControls(true);
    reportSkippedFiles(services, m_walk.skipped());
}

const ChartData &FrmTotal::chart() const
{
    return ChtTotal->data();
}

// The bars: each category one level below the scope (the main categories of all, the sub
// categories of a main one, the tables of a sub category or the open table), largest first; past
// a dozen, the rest together as "Others".
void FrmTotal::showChart()
{
    // A QMap keeps the names sorted, so the stable sort leaves equal sums in name order. Tables
    // that share a name are added together.
    QMap<QString, double> sums;
    // Scope 1 gives a single bar for the open table, since the walk holds no table sums in that
    // case.
    if (OP == 1 && m_currentSum)
        sums[m_ctx.current.categoryTable] = *m_currentSum;
    for (const StockTotal::TableTotal &t : m_walk.tableTotals()) {
        const QFileInfo file(t.file);
        QString name;
        // The bar names for "Data/Tools/Hand.mdb", table "Spanners", are: scope 3 gives "Tools",
        // scope 2 at level 1 gives "Hand", and any other case gives "Spanners".
        if (OP == 3)
            name = file.absoluteDir().dirName();
        else if (OP == 2 && m_level == 1)
            name = file.completeBaseName();
        else
            name = t.table;
        sums[name] += t.total;
    }
    QVector<std::pair<QString, double>> bars;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        bars.append({it.key(), it.value()});
    std::stable_sort(bars.begin(), bars.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    constexpr int shown = 12;
    // With 15 bars, the first 11 are kept and bars 11 to 14 are summed into "Others", which makes
    // 12 bars in all.
    if (bars.size() > shown) {
        double others = 0;
        for (qsizetype i = shown - 1; i < bars.size(); ++i)
            others += bars[i].second;
        bars.resize(shown - 1);
        bars.append({QStringLiteral("Others"), others});
    }
    ChartData data;
    data.kind = ChartData::Kind::BarsAcross;
    data.title = QStringLiteral("Stock value by category");
    data.valueTitle = QStringLiteral("Rs.");
    ChartSeries series{QStringLiteral("Stock value"), {}, QColor(30, 90, 170)};
    for (const auto &[name, total] : bars) {
        data.categories << name;
        series.values << total;
    }
    data.series = {series};
    // No bars gives empty chart data, and both the chart and the save button are hidden.
    ChtTotal->setData(bars.isEmpty() ? ChartData{} : data);
    ChtTotal->setVisible(!bars.isEmpty());
    CmdSaveChart->setVisible(!bars.isEmpty());
    // The chart makes the window taller: it moves up as far as needed to stay on the screen.
    adjustSize();
    // If the frame's bottom is at 1100 and the screen's usable area ends at 1040, the window moves
    // up by 60, but never above the top of that area.
    if (const QScreen *shownOn = screen(); shownOn && isVisible()) {
        const QRect room = shownOn->availableGeometry();
        const int over = frameGeometry().bottom() - room.bottom();
        if (over > 0)
            move(x(), std::max(room.top(), y() - over));
    }
}

void FrmTotal::done(int result)
{
    // Stops the blinking. Resetting the walk clears its totals and skipped list, so a dialog shown
    // again starts clean.
    Timer1->stop();
    m_walk.reset();
    QDialog::done(result);
}

} // namespace kvl
