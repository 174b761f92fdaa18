/*
 * Shows an open stocktake as a table, ties each scan to its row, and runs the commands that report
 * on, label, apply or abandon the count. CountModel reads the entries of the sheet's Stocktake by
 * reference and keeps two index maps, row to entry and entry to row, with the uncounted entries
 * first. StocktakeSheet rebuilds those maps through showCount whenever the count is opened,
 * started, applied or abandoned, and through CountModel::counted for the one entry a scan changed.
 * Apply, Report, Labels and Abandon each return at once when no count is open. The totals line is
 * recomputed after every scan that hits an entry and whenever the zero box is toggled.
 */
#include "StocktakeSheet.h"

#include "FrmCountScope.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/Services.h"
#include "output/Document.h"
#include "output/OutputFiles.h"
#include "output/PdfWriter.h"
#include "output/RtfWriter.h"
#include "store/DataControl.h"
#include "view/RecordView.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>

namespace kvl {

namespace {

// Caption of every message box the sheet shows.
const QString Title = QStringLiteral("Stocktake");

// Only exactly 1 takes the singular, so 0 gives "0 entries" and 3 gives "3 entries".
QString entriesText(int n)
{
    return n == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(n);
}

// Money with two fixed decimals: 12.5 gives "12.50" and -3 gives "-3.00".
QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

// Only a positive value gains a "+" before decimalText's text. A negative value keeps the "-" that
// decimalText gives it, and zero gets no sign.
QString signedText(double value)
{
    return (value > 0 ? QStringLiteral("+") : QString()) + decimalText(value);
}

} // namespace

// The entries of the count as the sheet lists them: those not yet counted first, then the counted
// ones, each group in the order of the count. Rows are made as the view asks for them.
class CountModel : public QAbstractTableModel
{
public:
    // The count is held by reference, so the Stocktake must outlive the model. The maps stay
    // empty, and the table has no rows, until the first reset.
    CountModel(const Stocktake &count, QObject *parent) : QAbstractTableModel(parent), m_count(count) {}

    // Columns is the number of columns, not a column. Book and every column after it hold numbers.
    enum Column { Category, Particulars, Book, Counted, Difference, Value, Columns };

    // A flat table: a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_order.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The names follow the order of the Column enum.
        static const QStringList names{QStringLiteral("Category"),   QStringLiteral("Particulars"),
                                       QStringLiteral("Book"),       QStringLiteral("Counted"),
                                       QStringLiteral("Difference"), QStringLiteral("Value")};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns)
            return names.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Guards against a row beyond the current order, such as one a view asks for while the
        // order is being rebuilt.
        if (!index.isValid() || index.row() >= m_order.size())
            return {};
        // m_order turns the view's row into the entry's position in the count.
        const CountEntry &e = m_count.entries().at(m_order.at(index.row()));
        const int column = index.column();
        // Book, Counted, Difference and Value are right-aligned.
        if (role == Qt::TextAlignmentRole && column >= Book)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // Difference and Value turn red only for a counted entry whose count is below its book
        // quantity.
        if (role == Qt::ForegroundRole && column >= Difference && e.isCounted() && e.difference() < 0)
            return QColor(Qt::red);
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case Category:
            return e.categoryPath();
        case Particulars:
            return e.particulars;
        case Book:
            return decimalText(e.book);
        case Counted:
            // An uncounted entry shows empty cells rather than a zero, which would read as
            // counted.
            return e.isCounted() ? decimalText(e.counted) : QString();
        case Difference:
            return e.isCounted() ? signedText(e.difference()) : QString();
        case Value:
            // For example, a difference of -2 at a price of 3.5 shows "-7.00".
            return e.isCounted() ? amountText(e.difference() * e.price) : QString();
        default:
            return {};
        }
    }

    // The count was opened, started or closed.
    void reset()
    {
        // A full reset makes views drop every row and their selection, which is needed because the
        // entries themselves may be new.
        beginResetModel();
        order();
        endResetModel();
    }

    // An entry of the count took a scan: its row shows the new count, and moves when it became
    // counted or uncounted.
    void counted(int entry)
    {
        // An entry the maps do not know gives -1 and is ignored.
        const int row = m_rowOf.value(entry, -1);
        if (row < 0)
            return;
        // Rows at or past m_uncounted were counted when the order was last built.
        const bool wasCounted = row >= m_uncounted;
        // When the entry stays in the same group, its row does not move, so only its cells are
        // refreshed.
        if (wasCounted == m_count.entries().at(entry).isCounted()) {
            emit dataChanged(index(row, 0), index(row, Columns - 1));
            return;
        }
        // The entry has moved between groups, so rows shift. Persistent indexes, such as the
        // view's current row, are moved so they stay on the same entries.
        emit layoutAboutToBeChanged();
        // Each persistent index is noted by the entry it points at, while the old order is still
        // in place.
        const QModelIndexList before = persistentIndexList();
        QVector<int> entries;
        entries.reserve(before.size());
        for (const QModelIndex &i : before)
            entries << m_order.at(i.row());
        // For example, if entries 0, 1 and 2 are all uncounted, the order is [0,1,2] with
        // m_uncounted 3. When entry 1 is counted, the order becomes [0,2,1], m_uncounted becomes 2
        // and entry 1 moves to row 2.
        order();
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < before.size(); ++i)
            after << index(m_rowOf.at(entries.at(i)), before.at(i).column());
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }

    // -1 for an entry the maps do not know.
    int rowOf(int entry) const { return m_rowOf.value(entry, -1); }

private:
    // Two passes over the entries, so each group keeps the order of the count.
    void order()
    {
        const QVector<CountEntry> &entries = m_count.entries();
        m_order.clear();
        m_order.reserve(entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            if (!entries.at(i).isCounted())
                m_order << i;
        }
        // The number of uncounted rows, which is also the first row of the counted group.
        m_uncounted = int(m_order.size());
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).isCounted())
                m_order << i;
        }
        // Each entry lands in m_order exactly once, so every slot of m_rowOf is written and no
        // value from an earlier order survives.
        m_rowOf.resize(entries.size());
        for (int row = 0; row < m_order.size(); ++row)
            m_rowOf[m_order.at(row)] = row;
    }

    const Stocktake &m_count;
    QVector<int> m_order; // row -> entry
    QVector<int> m_rowOf; // entry -> row
    // The boundary between the two groups, read by counted().
    int m_uncounted = 0;
};

// The count is kept in the data folder and looks scanned codes up through the code index.
StocktakeSheet::StocktakeSheet(AppContext &context, RecordView &view, CodeIndex &index, QWidget *parent)
    : CountSheet(parent), m_ctx(context), m_view(view), m_count(context.paths().dataFolder(), &index)
{
    setObjectName(QStringLiteral("StocktakeSheet"));
    auto *layout = new QVBoxLayout(this);
    LblScope = new QLabel(this);
    LblScope->setObjectName(QStringLiteral("LblScope"));
    layout->addWidget(LblScope);

    // The model must exist before the view gets it. It stays empty until showCount at the end of
    // the constructor.
    m_model = new CountModel(m_count, this);
    GrdCount = new QTableView(this);
    GrdCount->setObjectName(QStringLiteral("GrdCount"));
    GrdCount->setModel(m_model);
    GrdCount->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrdCount->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdCount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrdCount->setWordWrap(false);
    // Rows of one height and columns sized once: the view never measures every row.
    GrdCount->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 6 pixels.
    GrdCount->verticalHeader()->setDefaultSectionSize(GrdCount->fontMetrics().height() + 6);
    GrdCount->verticalHeader()->hide();
    GrdCount->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GrdCount->horizontalHeader()->setStretchLastSection(true);
    // Widths are in multiples of the width of "M". For example, Category and Particulars get 18
    // each and Difference gets 7. Value is not listed because it stretches as the last section.
    const int em = GrdCount->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    for (const auto &[column, width] : {std::pair{0, 18}, {1, 18}, {2, 6}, {3, 6}, {4, 7}})
        GrdCount->setColumnWidth(column, width * em);
    layout->addWidget(GrdCount, 1);

    LblTotals = new QLabel(this);
    LblTotals->setObjectName(QStringLiteral("LblTotals"));
    layout->addWidget(LblTotals);

    auto *buttons = new QHBoxLayout;
    ChkZero = new QCheckBox(QStringLiteral("set uncounted to 0"), this);
    ChkZero->setObjectName(QStringLiteral("ChkZero"));
    CmdReport = new QPushButton(QStringLiteral("Report..."), this);
    CmdReport->setObjectName(QStringLiteral("CmdReport"));
    CmdLabels = new QPushButton(QStringLiteral("Labels..."), this);
    CmdLabels->setObjectName(QStringLiteral("CmdLabels"));
    CmdApply = new QPushButton(QStringLiteral("Apply..."), this);
    CmdApply->setObjectName(QStringLiteral("CmdApply"));
    CmdAbandon = new QPushButton(QStringLiteral("Abandon..."), this);
    CmdAbandon->setObjectName(QStringLiteral("CmdAbandon"));
    buttons->addWidget(ChkZero);
    buttons->addStretch(1);
    buttons->addWidget(CmdReport);
    buttons->addWidget(CmdLabels);
    buttons->addWidget(CmdApply);
    buttons->addWidget(CmdAbandon);
    layout->addLayout(buttons);
    // Scans go to the Scan window's box, never to a button of the sheet.
    for (QWidget *w : std::initializer_list<QWidget *>{ChkZero, CmdReport, CmdLabels, CmdApply, CmdAbandon})
        w->setFocusPolicy(Qt::NoFocus);

    // The zero box changes only the totals line, through differenceValue, until Apply reads it.
    connect(ChkZero, &QCheckBox::toggled, this, &StocktakeSheet::showTotals);
    connect(CmdApply, &QPushButton::clicked, this, &StocktakeSheet::onApply);
    connect(CmdReport, &QPushButton::clicked, this, &StocktakeSheet::onReport);
    connect(CmdLabels, &QPushButton::clicked, this, &StocktakeSheet::onLabels);
    connect(CmdAbandon, &QPushButton::clicked, this, &StocktakeSheet::onAbandon);
    // Builds the model's maps for the first time and enables the buttons only if the Stocktake is
    // already open.
    showCount();
}

StocktakeSheet::~StocktakeSheet() = default;

// Returns true at once if a count is already open, or if a saved count resumes. Otherwise it asks
// for a scope and starts a new count. It returns true only when a count with at least one entry is
// open.
bool StocktakeSheet::open()
{
    if (m_count.isOpen())
        return true;
    Services &services = m_ctx.services();
    if (m_count.resume()) {
        showCount();
        return true;
    }
    // The reason resume failed, if it gave one, is shown before the scope dialog.
    if (!m_count.problem().isEmpty())
        services.message(m_count.problem(), Title, MsgIcon::Exclamation);

    FrmCountScope dialog(m_view.tree(), m_view.openCategoryNode(), window());
    const int answer = dialog.exec();
    // The keyboard goes back to the window the sheet is in, where the scans come.
    window()->activateWindow();
    if (answer != QDialog::Accepted)
        return false;
    const CountScope scope = dialog.scope();
    // runCommand's result is taken as whether the start succeeded. showCount runs either way so
    // the sheet shows whatever state the start left.
    const bool started = runCommand(services, [&] { m_count.start(scope); });
    showCount();
    if (!started)
        return false;
    // Files that could not be read are named, but the count goes on without them.
    if (!m_count.skipped().isEmpty())
        services.message(QStringLiteral("These files could not be read and are left out of the count:\r\n\r\n") +
                             m_count.skipped().join(QStringLiteral("\r\n")),
                         Title, MsgIcon::Exclamation);
    // A scope with nothing to count is abandoned at once, so no empty count is left open.
    if (m_count.entries().isEmpty()) {
        m_count.abandon();
        showCount();
        services.message(QStringLiteral("%1 holds no entries to count.").arg(scope.text()), Title,
                         MsgIcon::Exclamation);
        return false;
    }
    return true;
}

// The table changes only when the scan hit an entry of the count. Otherwise the step's own line
// and values are passed back unchanged.
CountSheet::Step StocktakeSheet::count(const CodeHolder &holder, double quantity)
{
    CountStep step;
    try {
        // Step's second value is set to true for this failure, and the table and totals stay as
        // they were.
        step = m_count.count(holder, quantity);
    } catch (const KvlError &e) {
        // Said in the scan's own line: a dialog would take the next scan.
        return Step{QStringLiteral("The scan could not be saved, so it is not counted: %1").arg(e.description()), true};
    }
    if (step.entry >= 0) {
        // The model is updated before rowOf so that the row looked up is the entry's new position.
        m_model->counted(step.entry);
        const QModelIndex row = m_model->index(m_model->rowOf(step.entry), 0);
        GrdCount->setCurrentIndex(row);
        GrdCount->scrollTo(row);
        showTotals();
    }
    return Step{step.line, step.problem, step.counted, step.book};
}

void StocktakeSheet::onApply()
{
    if (!m_count.isOpen())
        return;
    Services &services = m_ctx.services();
    // The same zero choice feeds the plan, the question and the apply, so what is confirmed is
    // what is written.
    const bool zero = ChkZero->isChecked();
    ApplyPlan plan;
    // The plan gives the entries and value the apply would change. A failure, reported by
    // runCommand, stops here with nothing written.
    if (!runCommand(services, [&] { plan = m_count.plan(zero); }))
        return;
    const QString question =
        QStringLiteral("Apply the count of %1?\r\n\r\nThe Quantity of %2 changes, by a value of %3.\r\n%4")
            .arg(m_count.scope().text(), entriesText(plan.entries), amountText(plan.value),
                 zero ? QStringLiteral("Entries not counted are set to 0.")
                      : QStringLiteral("Entries not counted are left as they are."));
    if (services.message(question, Title, MsgIcon::Question, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
        return;

    // The entry files are gathered before the apply. Afterwards they decide whether the open
    // category must be reloaded.
    QSet<QString> files;
    for (const CountEntry &e : m_count.entries())
        files.insert(e.file);
    ApplyOutcome outcome;
    if (!runCommand(services, [&] { outcome = m_count.apply(zero); }))
        return;

    // The open category shows the new quantities.
    const QString shown = m_view.Adodc1->databaseFile();
    // The reload runs only when a category node is open, a database is shown, and that database's
    // path relative to the data folder is one of the count's files.
    if (QTreeWidgetItem *node = m_view.openCategoryNode();
        node && !shown.isEmpty() && files.contains(QDir(m_ctx.paths().dataFolder()).relativeFilePath(shown)))
        runCommand(services, [&] { m_view.openMainData(node); });

    QString text =
        QStringLiteral("%1 changed, by a value of %2.").arg(entriesText(outcome.entries), amountText(outcome.value));
    if (!outcome.passed.isEmpty())
        text += QStringLiteral("\r\n\r\nLeft alone, as they changed since the count began:\r\n") +
                outcome.passed.join(QStringLiteral("\r\n"));
    // If any file failed, the count stays open and the message says so. Otherwise an archive name,
    // when there is one, tells where the closed count is kept.
    if (!outcome.ok()) {
        text += QStringLiteral("\r\n\r\nThese files could not be written and are left as they were:\r\n") +
                outcome.failed.join(QStringLiteral("\r\n")) +
                QStringLiteral("\r\n\r\nThe count stays open: apply it again once they can be written.");
    } else if (!m_count.archive().isEmpty()) {
        text += QStringLiteral("\r\n\r\nThe count is closed and kept as \"%1\".")
                    .arg(QFileInfo(m_count.archive()).fileName());
    }
    // The sheet is brought up to date before the message, so it shows the new state behind the
    // dialog.
    showCount();
    services.message(text, Title, outcome.ok() ? MsgIcon::Information : MsgIcon::Exclamation);
    // countClosed is emitted only when the apply closed the count.
    if (!m_count.isOpen())
        emit countClosed();
}

void StocktakeSheet::onLabels()
{
    if (!m_count.isOpen())
        return;
    QList<LabelSource> entries;
    // Only counted entries that differ from their book quantity are sent for labels. Uncounted
    // ones are never sent, even with the zero box checked.
    for (const CountEntry &e : m_count.entries()) {
        if (e.isCounted() && e.difference() != 0)
            entries.append({e.file, e.table, e.rowid});
    }
    if (entries.isEmpty()) {
        m_ctx.services().message(QStringLiteral("No counted entry differs from its book quantity."), Title,
                                 MsgIcon::Information);
        return;
    }
    emit labelsRequested(entries);
}

void StocktakeSheet::onReport()
{
    if (!m_count.isOpen())
        return;
    Services &services = m_ctx.services();
    // The rows that countDifferences returns from the entries. When it returns none, there is no
    // report.
    const QVector<CountEntry> rows = countDifferences(m_count.entries());
    if (rows.isEmpty()) {
        services.message(QStringLiteral("Every entry is counted and matches its book quantity: there is nothing to "
                                        "report."),
                         Title, MsgIcon::Information);
        return;
    }
    // An empty path means the file choice was given up.
    const QString path = chooseReportFile(services, QStringLiteral("Count Report"), QStringLiteral("Stocktake"));
    if (path.isEmpty())
        return;
    const QString heading = QStringLiteral("Count of %1").arg(m_count.scope().text());
    // The extension picks the format, ignoring case: ".csv" writes a CSV file and confirms it,
    // ".pdf" writes a PDF, and any other extension writes RTF. The PDF and the RTF file are then
    // opened. Failures are reported by runCommand.
    runCommand(services, [&] {
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            saveCountReportCsv(rows, path);
            services.message(QStringLiteral("The count report was written to %1.").arg(QDir::toNativeSeparators(path)),
                             Title, MsgIcon::Information);
        } else if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            savePdf(countReportDocument(heading, rows), path);
            openPrintedList(services, path, ListFormat::Pdf);
        } else {
            saveRtf(countReportDocument(heading, rows), path);
            openPrintedList(services, path, ListFormat::WordProcessor);
        }
    });
}

void StocktakeSheet::onAbandon()
{
    if (!m_count.isOpen())
        return;
    // The question names how many entries have been counted so far, because those counts are lost.
    const QString question = QStringLiteral("Abandon the count of %1?\r\n\r\nThe counts of %2 are forgotten; no "
                                            "entry is changed.")
                                 .arg(m_count.scope().text(), entriesText(m_count.countedEntries()));
    if (m_ctx.services().message(question, Title, MsgIcon::Question, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
        return;
    // The model is reset, then countClosed tells listeners that no count is open.
    m_count.abandon();
    showCount();
    emit countClosed();
}

// Empty when no count is open. Otherwise it reads like "Counted 3 of 10 entries; value of the
// differences -7.00", with the value following the zero box.
QString StocktakeSheet::totalsText() const
{
    if (!m_count.isOpen())
        return {};
    return QStringLiteral("Counted %1 of %2; value of the differences %3")
        .arg(QString::number(m_count.countedEntries()), entriesText(int(m_count.entries().size())),
             amountText(m_count.differenceValue(ChkZero->isChecked())));
}

void StocktakeSheet::showCount()
{
    // The model is reset first, so the table matches the count before the labels are set.
    m_model->reset();
    const bool open = m_count.isOpen();
    LblScope->setText(
        open ? QStringLiteral("Count of %1, begun %2")
                   .arg(m_count.scope().text(), m_count.started().toString(QStringLiteral("dd/MM/yyyy hh:mm")))
             : QStringLiteral("No count is open."));
    // Every button and the zero box are enabled only while a count is open.
    for (QWidget *w : std::initializer_list<QWidget *>{ChkZero, CmdReport, CmdLabels, CmdApply, CmdAbandon})
        w->setEnabled(open);
    showTotals();
}

void StocktakeSheet::showTotals()
{
    LblTotals->setText(totalsText());
}

} // namespace kvl
