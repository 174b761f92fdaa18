#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kvl {

class AppContext;
class FieldView;

// The field commands: add a field to the open category, rename or delete its user fields. Each
// shows the whole table first when a search shows only some fields, and has the record view let
// go of the table while it changes.
class FieldCommands : public QObject
{
    Q_OBJECT

public:
    // The window is the parent of the dialogs.
    FieldCommands(AppContext &context, FieldView &view, QWidget *window);

    void onAddField();     // "&Add Field", tool bar "Add Field"
    void onRenameField();  // "&Rename Field"
    void onDeleteFields(); // "&Delete Fields", tool bar "Delete Field"

private:

    AppContext &m_ctx;
    FieldView &m_view;
    QPointer<QWidget> m_window;
};

} // namespace kvl
