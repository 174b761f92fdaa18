#pragma once

#include "common/Twips.h"

#include <QRect>

class QWidget;

namespace kvl {

// The engraved two-tone line that separates a dialog's parts: a grey line over a white one.
void addSeparatorLine(QWidget *parent, int left, int top, int width);

} // namespace kvl
