/*
 * Runs the Search command over the open category. All fields are shown first, and Qry Settings
 * then asks for the scope: a this-category-only answer opens the query builder, and any other
 * accepted answer starts the search across all categories.
 */
#include "CategorySearch.h"

#include "FrmQrySet.h"
#include "QryBuilder.h"
#include "SearchCommands.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "view/RecordView.h"

namespace kvl {

CategorySearch::CategorySearch(AppContext &context, RecordView &view, SearchCommands &allCategories,
                               QWidget *window, QObject *parent)
    : QObject(parent), m_ctx(context), m_view(view), m_allCategories(allCategories), m_window(window)
{
}

void CategorySearch::onSearch()
{
    m_view.showAllFields();

    FrmQrySet settings(m_window);
    if (settings.exec() != QDialog::Accepted)
        return;
    if (!settings.thisCategoryOnly()) {
        m_allCategories.onSearchAllCategories();
        return;
    }
    QryBuilder builder(m_ctx, m_view, m_window);
    builder.exec();
}

} // namespace kvl
