/*
 * Holds the Data Operation commands that act on the codes of the open category's entries. Give
 * Codes gathers row ids from the record set: all rows, the rows chosen in the grid, or the current
 * row. It then asks the CodeIndex to assign in-store codes inside runCommand. The grid's context
 * menu makes the clicked row current first, then builds entryMenu from that row's codes.
 */
#include "CodeCommands.h"

#include "CodeStore.h"
#include "common/AppContext.h"
#include "common/KvlError.h"
#include "common/Services.h"
#include "store/DataControl.h"
#include "store/RecordSet.h"
#include "store/EntryCodes.h"
#include "view/RecordView.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace kvl {

CodeCommands::CodeCommands(AppContext &context, RecordView &view, CodeIndex &index, QObject *parent)
    : QObject(parent), m_ctx(context), m_view(view), m_index(index)
{}

void CodeCommands::onGiveCodes()
{
    Services &services = m_ctx.services();
    RecordSet *records = m_view.Adodc1->recordSet();
    // A record set that is closed, read-only or empty has no entry to give a code to, so the
    // command stops after a warning.
    if (!m_view.isOpen() || !records->isUpdatable() || records->isEmpty()) {
        services.message(QStringLiteral("No records available to perform this task"), QStringLiteral("Empty Records"),
                         MsgIcon::Exclamation);
        return;
    }
    // Whether a current record exists: neither before the first row nor past the last.
    const bool current = !records->isBOF() && !records->isEOF();
    const QList<int> chosen = chosenRows();
    // When there is no current entry and fewer than two rows are chosen, only OK and Cancel are
    // offered, so OK takes the else branch and codes every shown entry.
    const MsgAnswer answer = services.message(
        QStringLiteral("Give a new in-store code to every entry of %1 that has none?\n\n"
                       "Yes: every entry shown.\nNo: %2.")
            .arg(m_ctx.current.categoryTable,
                 chosen.isEmpty() ? QStringLiteral("the current entry only")
                                  : QStringLiteral("the %1 entries chosen").arg(chosen.size())),
        QStringLiteral("Give Codes"), MsgIcon::Question,
        current || !chosen.isEmpty() ? MsgButtons::YesNoCancel : MsgButtons::OkCancel);
    if (answer == MsgAnswer::Cancel)
        return;
    QList<qint64> rowids;
    if (answer == MsgAnswer::No) {
        // With no multi-row choice, No means the current entry; chosenRows never returns a single
        // row.
        if (chosen.isEmpty())
            rowids << records->rowid();
        for (int row : chosen)
            rowids << records->rowidAt(row);
    } else {
        // Row ids are gathered before the command runs, so the list does not change while codes
        // are written.
        rowids.reserve(records->recordCount());
        for (int row = 0; row < records->recordCount(); ++row)
            rowids << records->rowidAt(row);
    }
    runCommand(services, [&] {
        // The count covers only entries that held no code; entries that already hold one are
        // skipped inside giveInStoreCodes.
        const int given = m_index.giveInStoreCodes(m_view.Adodc1->database(), records->tableName(), rowids);
        services.message(given == 0 ? QStringLiteral("Every entry holds a code already.")
                         : given == 1 ? QStringLiteral("1 entry was given a code.")
                                      : QStringLiteral("%1 entries were given codes.").arg(given),
                         QStringLiteral("Give Codes"), MsgIcon::Information);
    });
}

QList<int> CodeCommands::chosenRows() const
{
    QList<int> rows;
    // Without a grid or a selection model nothing is chosen, and the command falls back to the
    // current entry.
    if (!m_grid || !m_grid->selectionModel())
        return rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // A single selected row is treated as no choice, because that row is normally just the current
    // entry.
    if (rows.size() < 2)
        rows.clear();
    return rows;
}

void CodeCommands::attachToGrid(QTableView *grid, const QList<QAction *> &items)
{
    // Kept so that chosenRows can read this grid's selection.
    m_grid = grid;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, items](const QPoint &pos) {
        const QModelIndex at = grid->indexAt(pos);
        RecordSet *records = m_view.Adodc1->recordSet();
        // A click outside any row, or on a closed record set, shows no menu.
        if (!at.isValid() || !records->isOpen())
            return;
        // The clicked row becomes current before the menu is built, because entryMenu reads the
        // codes of the current record.
        records->moveTo(at.row());
        QMenu *menu = entryMenu(grid, items);
        // The popup is not exec'd, so it deletes itself when closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(grid->viewport()->mapToGlobal(pos));
    });
}

QMenu *CodeCommands::entryMenu(QWidget *parent, const QList<QAction *> &items)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mnuEntryCodes"));
    RecordSet *records = m_view.Adodc1->recordSet();
    QList<EntryCode> codes;
    // Codes are read only for an updatable set positioned on a record; otherwise the menu shows
    // "No codes".
    if (records->isUpdatable() && !records->isBOF() && !records->isEOF()) {
        try {
            codes = entryCodes::of(m_view.Adodc1->database(), records->tableName(), records->rowid());
        } catch (const KvlError &e) {
            // A read failure is shown as a disabled line, and "No codes" still follows it because
            // the list stays empty.
            menu->addAction(QStringLiteral("The codes cannot be read: %1").arg(e.description()))->setEnabled(false);
        }
    }
    menu->addSection(QStringLiteral("Codes"));
    if (codes.isEmpty())
        menu->addAction(QStringLiteral("No codes"))->setEnabled(false);
    for (const EntryCode &code : std::as_const(codes)) {
        // A pack above 1 is shown beside the code, for example "4006381333931  (a pack of 6)".
        // Every code line is disabled because it only informs.
        QAction *shown = menu->addAction(code.pack > 1 ? QStringLiteral("%1  (a pack of %2)").arg(code.code).arg(code.pack)
                                                       : code.code);
        shown->setEnabled(false);
    }
    menu->addSeparator();
    menu->addActions(items);
    return menu;
}

} // namespace kvl
