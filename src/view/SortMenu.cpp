/*
 * Keeps the sort pop-up in step with the record view. The view's signals either empty the menu
 * down to its template item or add one action per sortable field, and choosing an action sorts the
 * view by that field. Popping up hides the template while the menu is open, and shows a no-records
 * message instead when the record set is empty.
 */
#include "SortMenu.h"

#include "RecordView.h"
#include "SortFields.h"
#include "common/AppContext.h"
#include "common/Messages.h"
#include "store/DataControl.h"

#include <QAction>
#include <QMenu>

namespace kvl {

SortMenu::SortMenu(RecordView &view, QMenu *mnuSort, QObject *parent)
    : QObject(parent), m_view(view), m_menu(mnuSort), m_items(mnuSort->actions().mid(0, 1))
{
    connect(&view, &RecordView::sortMenuCleared, this, &SortMenu::clearSortMenu);
    connect(&view, &RecordView::sortMenuMade, this, &SortMenu::makeSortMenu);
}

void SortMenu::clearSortMenu()
{
    // Stopping at one item means the template is never taken off; deleteLater frees each removed
    // action once pending events are done.
    while (m_items.size() > 1) {
        QAction *item = m_items.takeLast();
        m_menu->removeAction(item);
        item->deleteLater();
    }
}

void SortMenu::makeSortMenu(const QStringList &menuCol)
{
    const QStringList fields = sortableFields(menuCol);
    for (const QString &field : fields) {
        // The caption is shown as it is: an "&" in a field name is no mnemonic.
        auto *item = new QAction(QString(field).replace(QLatin1Char('&'), QLatin1String("&&")), m_menu);
        // The name carries the item's index in m_items, so the first field's action is
        // sortmenu1_1.
        item->setObjectName(QStringLiteral("sortmenu1_%1").arg(m_items.size()));
        connect(item, &QAction::triggered, &m_view, [this, field] { m_view.sortBy(field); });
        m_menu->addAction(item);
        m_items << item;
    }
}

QStringList SortMenu::captions() const
{
    QStringList names;
    // Starts at 1 to skip the template, and undoes the doubled "&" so the names come back as
    // given.
    for (int i = 1; i < m_items.size(); ++i)
        names << m_items[i]->text().replace(QLatin1String("&&"), QLatin1String("&"));
    return names;
}

void SortMenu::popUp(const QPoint &at)
{
    QAction *templateItem = m_items.value(0);
    if (templateItem)
        templateItem->setVisible(false);
    if (!m_view.Adodc1->recordSet()->isEmpty())
        m_menu->exec(at);
    else
        showNoRecords(m_view.context().services());
    if (templateItem)
        templateItem->setVisible(true);
}

} // namespace kvl
