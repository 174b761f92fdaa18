#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenu;
class QPoint;
class QTableView;
class QWidget;

namespace kvl {

class AppContext;
class CodeIndex;
class RecordView;

// The commands of the Data Operation menu that work on the codes of the open category's entries.
class CodeCommands : public QObject
{
    Q_OBJECT

public:
    CodeCommands(AppContext &context, RecordView &view, CodeIndex &index, QObject *parent = nullptr);

    // "Give Codes": every entry of the open category (or the current entry only) that holds no
    // code is given a new in-store EAN-13 code, unique in the data folder.
    void onGiveCodes();

    // The grid's context menu: the codes of the entry under the pointer (which becomes current),
    // each with its pack quantity, and the given menu items below them.
    void attachToGrid(QTableView *grid, const QList<QAction *> &items);
    // The menu for the current entry, as the grid shows it.
    QMenu *entryMenu(QWidget *parent, const QList<QAction *> &items);

private:
    // The rows chosen in the grid, when more than one is.
    QList<int> chosenRows() const;

    AppContext &m_ctx;
    RecordView &m_view;
    CodeIndex &m_index;
    QTableView *m_grid = nullptr;
};

} // namespace kvl
