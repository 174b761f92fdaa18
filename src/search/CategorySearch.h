#pragma once

#include <QObject>

class QWidget;

namespace kvl {

class AppContext;
class RecordView;

// The Search command over the open category: Qry Settings, then the query builder. While it
// runs, closing the record set keeps the category database attached (closeDB false); it is
// true again on every way out.
class CategorySearch : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over the window.
    CategorySearch(AppContext &context, RecordView &view, QWidget *window, QObject *parent = nullptr);

    void onSearch();

signals:
    // A query found entries: the record view shows them; the window goes into search mode.
    void searchModeEntered();
    // "All Categories" was chosen in Qry Settings.
    void allCategoriesSearchRequested();

private:
    AppContext &m_ctx;
    RecordView &m_view;
    QWidget *m_window;
};

} // namespace kvl
