#include "SearchCommands.h"

#include "FrmLowStock.h"
#include "FrmTotal.h"
#include "QryBuilder2.h"
#include "WalkFeedback.h"
#include "common/AppContext.h"
#include "common/Services.h"

#include <QFileInfo>
#include <QRadioButton>
#include <QTreeWidget>

namespace kvl {

SearchCommands::SearchCommands(AppContext &context, SearchViewHooks hooks, QWidget *window)
    : QObject(window), m_ctx(context), m_hooks(std::move(hooks)), m_window(window), m_printFolder(defaultPrintFolder())
{}

FrmLowStock *SearchCommands::lowStock() const
{
    return m_lowStock.data();
}

void SearchCommands::setPrintFolder(const QString &folder)
{
    m_printFolder = folder;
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
    connect(window, &FrmLowStock::openEntryRequested, this, &SearchCommands::openEntryRequested);
    m_lowStock = window;
    window->show();
}

QWidget *SearchCommands::parentFor(QWidget *over) const
{
    return over ? over : m_window.data();
}

void SearchCommands::onTotal()
{
    runCommand(m_ctx.services(), [&] {
        const int level = m_hooks.selectedLevel ? m_hooks.selectedLevel() : 0;
        if (level <= 0) {
            m_ctx.services().message(QStringLiteral("Please select a category to calculate total."),
                                     QStringLiteral("No Category Selected"), MsgIcon::Exclamation);
            return;
        }
        FrmTotal dialog(m_ctx, level, parentFor(nullptr));
        if (m_hooks.categoryOpen && m_hooks.categoryOpen()) {
            if (m_ctx.flags.fieldsHidden && m_hooks.displayAll)
                m_hooks.displayAll();
            dialog.Option2->setEnabled(false);
        } else {
            dialog.Option1->setEnabled(false);
            dialog.selectScope(2);
        }
        dialog.exec();
    });
}

void SearchCommands::onSearchAllCategories()
{
    m_ctx.flags.closeDB = false;
    QryBuilder2 dialog(m_ctx, parentFor(nullptr));
    dialog.exec(); // closing it sets closeDB back to true
    m_ctx.flags.closeDB = true;
}

int SearchCommands::verify(const QString &field, const QString &value, QWidget *over)
{
    int found = 0;
    runCommand(m_ctx.services(), [&] {
        Services &services = m_ctx.services();
        QryBuilder2 screen(m_ctx, parentFor(over));
        screen.setCriterion(field, value);
        const QString dbFile = m_ctx.current.categoryDbPath + QStringLiteral(".mdb");
        screen.searchEachDB(dbFile, QFileInfo(m_ctx.current.mainFolderPath).fileName(), QFileInfo(dbFile).fileName());
        reportSkippedFiles(services, screen.skipped());
        found = screen.LV->topLevelItemCount();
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
