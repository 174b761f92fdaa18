// The field commands: add a field to the open category, rename or delete its user fields. Each
// shows the whole table first when a search shows only some fields.
#include "FieldCommands.h"

#include "FieldChanges.h"
#include "FrmAddCol.h"
#include "FrmDelCol.h"
#include "common/AppContext.h"

namespace kvl {

FieldCommands::FieldCommands(AppContext &context, FieldView &view, QWidget *window)
    : QObject(window), m_ctx(context), m_view(view), m_window(window)
{}

void FieldCommands::onAddField()
{
    m_view.showAllFields();
    FrmAddCol dialog(m_ctx, m_view, m_window);
    dialog.exec();
}

void FieldCommands::onRenameField()
{
    m_view.showAllFields();
    FrmDelCol dialog(m_ctx, QStringLiteral("RENAME"), m_view, m_window);
    dialog.exec();
}

void FieldCommands::onDeleteFields()
{
    m_view.showAllFields();
    FrmDelCol dialog(m_ctx, QStringLiteral("DELETE"), m_view, m_window);
    dialog.exec();
}

} // namespace kvl
