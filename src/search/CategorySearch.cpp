#include "CategorySearch.h"

#include "FrmQrySet.h"
#include "QryBuilder.h"
#include "common/AppContext.h"
#include "common/Services.h"
#include "view/RecordView.h"

#include <QMetaMethod>
#include <QScopeGuard>

namespace kvl {

CategorySearch::CategorySearch(AppContext &context, RecordView &view, QWidget *window, QObject *parent)
    : QObject(parent), m_ctx(context), m_view(view), m_window(window)
{
}

void CategorySearch::onSearch()
{
    if (m_ctx.flags.fieldsHidden)
        m_view.displayAll();
    m_ctx.flags.closeDB = false;
    const auto release = qScopeGuard([this] { m_ctx.flags.closeDB = true; });

    FrmQrySet settings(m_window);
    if (settings.exec() != QDialog::Accepted)
        return;
    if (!settings.thisCategoryOnly()) {
        if (isSignalConnected(QMetaMethod::fromSignal(&CategorySearch::allCategoriesSearchRequested)))
            emit allCategoriesSearchRequested();
        else
            m_ctx.services().message(QStringLiteral("The search of all categories is not available in this version."),
                                     QStringLiteral("Qry Settings"), MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    QryBuilder builder(m_ctx, m_view, m_window);
    connect(&builder, &QryBuilder::searchModeEntered, this, &CategorySearch::searchModeEntered);
    builder.exec();
}

} // namespace kvl
