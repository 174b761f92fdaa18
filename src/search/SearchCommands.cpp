/*
 * Carries out Total, the all-categories Search, Verify and Low Stock for the main window. The Low
 * Stock window is deleted on close and held through a QPointer, so the pointer turns null then and
 * the next onLowStock builds a new window. Total and Verify run inside runCommand, so a thrown
 * error goes to the services instead of escaping the slot.
 */
#include "SearchCommands.h"

#include "FrmLowStock.h"
#include "FrmTotal.h"
#include "QryBuilder2.h"
#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "tree/CategoryTree.h"
#include "view/RecordView.h"

#include <QFileInfo>

namespace kvl {

SearchCommands::SearchCommands(AppContext &context, RecordView &view, QWidget *window)
    : QObject(window), m_ctx(context), m_view(view), m_window(window), m_printFolder(defaultPrintFolder())
{}

FrmLowStock *SearchCommands::lowStock() const
{
    // Null once the window has been closed, because it deletes itself on close.
    return m_lowStock.data();
}

void SearchCommands::setPrintFolder(const QString &folder)
{
    m_printFolder = folder;
    // Passes the folder to an open window too; a window made later gets m_printFolder when it is
    // created.
    if (m_lowStock)
        m_lowStock->setPrintFolder(folder);
}

void SearchCommands::onLowStock()
{
    if (m_lowStock) {
        m_lowStock->show();
        m_lowStock->raise();
        m_lowStock->activateWindow();
        return;
    }
    auto *window = new FrmLowStock(m_ctx, parentFor(nullptr));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setPrintFolder(m_printFolder);
    connect(window, &FrmLowStock::openEntryRequested, this,
            [this](const QString &nodeKey, const QString &, qint64 rowid) {
                // The category-name argument is ignored; the entry is found by node key and rowid,
                // and a failure is reported through runCommand.
                runCommand(m_ctx.services(), [&] { m_view.showEntry(nodeKey, rowid); });
            });
    m_lowStock = window;
    window->show();
}

QWidget *SearchCommands::parentFor(QWidget *over) const
{
    // Falls back to the main window, which may itself be null if it was never given or is gone;
    // the dialog then has no parent.
    return over ? over : m_window.data();
}

void SearchCommands::onTotal()
{
    runCommand(m_ctx.services(), [&] {
        const int level = m_view.tree().getLevel();
        // A level of zero or less means the root is selected.
        if (level <= 0) {
            m_ctx.services().message(QStringLiteral("Please select a category to calculate total."),
                                     QStringLiteral("No Category Selected"), MsgIcon::Exclamation);
            return;
        }
        FrmTotal dialog(m_ctx, level, parentFor(nullptr));
        // With a category open, all its fields are shown first and scope 2 is disabled. Otherwise
        // scope 1 is disabled and scope 2 preselected.
        if (m_view.isOpen()) {
            m_view.showAllFields();
            dialog.disableScope(2);
        } else {
            dialog.disableScope(1);
            dialog.selectScope(2);
        }
        dialog.exec();
    });
}

void SearchCommands::onSearchAllCategories()
{
    QryBuilder2 dialog(m_ctx, parentFor(nullptr));
    dialog.exec();
}

int SearchCommands::verify(const QString &field, const QString &value, QWidget *over)
{
    // Stays 0 if runCommand fails before the count is taken.
    int found = 0;
    runCommand(m_ctx.services(), [&] {
        Services &services = m_ctx.services();
        QryBuilder2 screen(m_ctx, parentFor(over));
        screen.setCriterion(field, value);
        // The database file is the current category path with ".mdb" appended. The main category
        // name is the last part of the main folder path.
        const QString dbFile = m_ctx.current.categoryDbPath + QStringLiteral(".mdb");
        screen.searchEachDB(dbFile, QFileInfo(m_ctx.current.mainFolderPath).fileName(), QFileInfo(dbFile).fileName());
        // Skipped files are reported before the count message, and the screen is only shown when
        // at least one entry was found.
        reportSkippedFiles(services, screen.skipped());
        found = screen.foundCount();
        if (found == 0) {
            services.message(QStringLiteral("No entries found."), QStringLiteral("No Match Found"),
                             MsgIcon::Exclamation);
            return;
        }
        services.message(QStringLiteral("%1 entries found.").arg(found), QStringLiteral("Found"), MsgIcon::Exclamation);
        screen.exec();
    });
    return found;
}

} // namespace kvl
