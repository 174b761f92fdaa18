#pragma once

#include <QObject>

class QWidget;

namespace kvl {

class AppContext;
class RecordView;
class SearchCommands;

// The Search command over the open category: Qry Settings, then the query builder, or the
// search across all categories.
class CategorySearch : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over the window.
    CategorySearch(AppContext &context, RecordView &view, SearchCommands &allCategories, QWidget *window,
                   QObject *parent = nullptr);

public slots:
    void onSearch();

private:
    AppContext &m_ctx;
    RecordView &m_view;
    SearchCommands &m_allCategories;
    QWidget *m_window;
};

} // namespace kvl
