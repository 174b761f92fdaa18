#pragma once

#include <QColor>

namespace kvl {

// A fixed tool window without minimise and maximise buttons: a small caption with a close box,
// a size the user cannot change and no entry of its own in the task bar.
inline constexpr Qt::WindowFlags fixedToolWindow = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The grey of an inactive window border: the back colour of boxes that cannot be typed into.
inline QColor inactiveBorderColour()
{
    return QColor(212, 208, 200);
}

} // namespace kvl
