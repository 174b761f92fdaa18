/*
 * Builds and runs the modal History window of one entry. The constructor lays out the heading
 * labels, a table over an EntryHistoryModel and the Undo and Close buttons. It then calls reload
 * to read and show the history, and sizes the window to the measured columns within the screen.
 * enableUndo lets Undo act only on a movement that is not yet undone. onUndo asks, calls
 * undoMovement, records that the entry changed and reloads. showFor wraps construction and exec in
 * runCommand, so an error while reading reaches the error report rather than the caller.
 */
#include "FrmHistory.h"

#include "EntryHistory.h"
#include "EntryHistoryModel.h"
#include "MovementUndo.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/NumberText.h"
#include "common/Services.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kvl {

// These flags give a title bar with close and maximise buttons only.
FrmHistory::FrmHistory(AppContext &context, DataControl &control, const EntryLocation &entry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      m_ctx(context), m_control(control), m_entry(entry), m_model(new EntryHistoryModel(this))
{
    setObjectName(QStringLiteral("FrmHistory"));
    setModal(true);

    lblEntry = new QLabel(this);
    lblEntry->setObjectName(QStringLiteral("lblEntry"));
    lblEntry->setTextFormat(Qt::PlainText);
    QFont heading = font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblEntry->setFont(heading);
    lblCategory = new QLabel(this);
    lblCategory->setObjectName(QStringLiteral("lblCategory"));
    lblCategory->setTextFormat(Qt::PlainText);

    tblHistory = new QTableView(this);
    tblHistory->setObjectName(QStringLiteral("tblHistory"));
    tblHistory->setModel(m_model);
    tblHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    tblHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblHistory->setAlternatingRowColors(true);
    tblHistory->setWordWrap(false);
    tblHistory->verticalHeader()->hide();
    tblHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblHistory->verticalHeader()->setDefaultSectionSize(tblHistory->fontMetrics().height() + 8);
    tblHistory->horizontalHeader()->setStretchLastSection(true);
    tblHistory->horizontalHeader()->setHighlightSections(false);
    // Widths from the first rows only: a history of thousands of lines opens at once.
    tblHistory->horizontalHeader()->setResizeContentsPrecision(200);

    cmdUndo = new QPushButton(QStringLiteral("&Undo"), this);
    cmdUndo->setObjectName(QStringLiteral("cmdUndo"));
    cmdUndo->setToolTip(QStringLiteral("Take the chosen movement back"));
    cmdUndo->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdUndo, &QPushButton::clicked, this, &FrmHistory::onUndo);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *legend = new QLabel(QStringLiteral("Red: a change the stock journal did not see."), this);
    legend->setObjectName(QStringLiteral("lblLegend"));
    QPalette red = legend->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    legend->setPalette(red);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(legend);
    buttons->addStretch();
    buttons->addWidget(cmdUndo);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblEntry);
    layout->addWidget(lblCategory);
    layout->addWidget(tblHistory, 1);
    layout->addLayout(buttons);

    // reload runs before the currentRowChanged connection is made, so its chooseRow call sets
    // Undo's state directly. reload can throw KvlError out of the constructor, and showFor's
    // runCommand receives it.
    reload();

    connect(tblHistory->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { enableUndo(); });
    tblHistory->resizeColumnsToContents();
    // The width is the measured columns before Note, plus Note's content hint or at least 240
    // pixels, plus frame, scroll bar and layout margins. Worked: columns 500, a Note hint of 180
    // and extras of 40 give 780.
    int width = 0;
    for (int column = 0; column < EntryHistoryModel::Note; ++column)
        width += tblHistory->columnWidth(column);
    // The cast reaches QAbstractItemView's public sizeHintForColumn, which QTableView declares
    // protected.
    width += std::max(static_cast<const QAbstractItemView *>(tblHistory)->sizeHintForColumn(EntryHistoryModel::Note), 240);
    width += tblHistory->frameWidth() * 2 + tblHistory->verticalScrollBar()->sizeHint().width() +
             layout->contentsMargins().left() + layout->contentsMargins().right();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The width is held between 640 and nine tenths of the screen's available width, or 1200
    // without a screen. The outer max keeps 640 as the floor even on a narrow screen.
    const int most = screen ? screen->availableGeometry().width() * 9 / 10 : 1200;
    resize(std::clamp(width, 640, std::max(640, most)), 460);
}

FrmHistory::~FrmHistory() = default;

bool FrmHistory::showFor(AppContext &context, DataControl &control, const EntryLocation &entry, QWidget *parent)
{
    bool changed = false;
    // The form lives only inside the lambda. If its constructor throws, exec never runs and
    // changed stays false.
    runCommand(context.services(), [&] {
        FrmHistory form(context, control, entry, parent);
        form.exec();
        changed = form.changed();
    });
    return changed;
}

void FrmHistory::reload()
{
    // This throws on a read failure. When the entry is gone, the heading falls back to the
    // deletion message and the bare category.
    EntryHistory history = readEntryHistory(m_control, m_ctx.paths(), m_entry);
    const QString category = shownCategoryPath(history.categoryPath);
    const QString particulars = history.entry ? history.entry->particulars : QString();
    setWindowTitle(QStringLiteral("History: %1 — %2").arg(particulars, category));
    lblEntry->setText(history.entry ? particulars : QStringLiteral("This entry was deleted."));
    lblCategory->setText(history.entry ? QStringLiteral("%1        Quantity now: %2").arg(category, history.entry->quantity)
                                       : category);
    m_model->setLines(std::move(history.lines));
    // The numbers' columns follow what they hold now (an undo brings a longer value); the note keeps its width.
    for (int column = 0; column < EntryHistoryModel::Note; ++column)
        tblHistory->resizeColumnToContents(column);
    // The newest line is chosen after each read. With no lines nothing is chosen, and Undo stays
    // off.
    chooseRow(0);
}

void FrmHistory::chooseRow(int row)
{
    // A row outside the model selects nothing, but Undo's state is refreshed either way.
    if (row >= 0 && row < m_model->rowCount())
        tblHistory->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                                  QItemSelectionModel::Rows);
    enableUndo();
}

int FrmHistory::chosenRow() const
{
    const QModelIndex current = tblHistory->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FrmHistory::enableUndo()
{
    const int row = chosenRow();
    // Undo needs a real movement not yet undone; outside changes and brought-forward lines have
    // nothing to take back.
    bool can = row >= 0;
    if (can) {
        const HistoryLine &line = m_model->lines().at(row);
        can = line.type == HistoryLine::Type::Movement && line.undoneBy == 0;
    }
    cmdUndo->setEnabled(can);
}

void FrmHistory::onUndo()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    // The line is copied because reload replaces the model's list while this method still uses the
    // line.
    const HistoryLine line = m_model->lines().at(row);
    if (line.type != HistoryLine::Type::Movement)
        return;
    Services &services = m_ctx.services();
    const QString change = EntryHistoryModel::text(line, EntryHistoryModel::Change);
    // A line that carries only the negated change lets the model's signed text word the effect:
    // undoing +5 reads as -5.
    HistoryLine opposite;
    opposite.change = -line.change;
    const QString question = QStringLiteral("Undo the %1 of %2 booked on %3?\n\nThe Quantity moves by %4.")
                                 .arg(line.kind, change, movementTimeText(line.when),
                                      EntryHistoryModel::text(opposite, EntryHistoryModel::Change));
    if (services.message(question, QStringLiteral("Undo"), MsgIcon::Question, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
        return;
    QString refusal;
    // undoMovement gives a refusal text, or an empty one when it undid the movement. done is false
    // when runCommand caught an error, and then nothing is marked changed.
    const bool done = runCommand(services, [&] { refusal = undoMovement(m_control, m_ctx.paths(), line.id); });
    if (done && !refusal.isEmpty()) {
        services.message(refusal, QStringLiteral("Undo"), MsgIcon::Exclamation);
        return;
    }
    if (done)
        m_changed = true;
    // The history is read again whether or not the undo happened, so the table matches the journal
    // after a refusal or failure too. Errors from reload go through runCommand.
    runCommand(services, [this] { reload(); });
}

} // namespace kvl
