#pragma once

#include "common/Twips.h"

#include <QRect>

class QWidget;

namespace kvl {

// A rectangle given in twips, in pixels.
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// The engraved two-tone line that separates a dialog's parts: a grey line over a white one.
void addSeparatorLine(QWidget *parent, int left, int top, int width);

} // namespace kvl
