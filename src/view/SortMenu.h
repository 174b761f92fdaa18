#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>

class QAction;
class QMenu;

namespace kvl {

class RecordView;

// The sort pop-up mnuSort: item 0 is a template that stays; items 1 to n are the sortable fields
// of the list the record view last made the menu from. Choosing an item sorts the record view.
class SortMenu : public QObject
{
    Q_OBJECT

public:
    // The menu belongs to the window; its first action is the template item 0.
    SortMenu(RecordView &view, QMenu *mnuSort, QObject *parent = nullptr);

    // Removes items 1 to n.
    void clearSortMenu();
    // Makes one item per sortable field of the list, in its order.
    void makeSortMenu(const QStringList &menuCol);
    // The sort command: pops the menu up at the pointer with item 0 hidden, or says that there
    // are no entries.
    void popUp(const QPoint &at);
    // The field names the items show, in order.
    QStringList captions() const;
    // The items, the template item 0 first.
    const QList<QAction *> &items() const { return m_items; }

private:
    RecordView &m_view;
    QMenu *m_menu;
    QList<QAction *> m_items;
};

} // namespace kvl
