/*
 * Draws an etched line: a grey one-pixel strip with a white one just below it.
 */
#include "Separator.h"

#include <QFrame>

namespace kvl {

void addSeparatorLine(QWidget *parent, int left, int top, int width)
{
    auto *dark = new QFrame(parent);
    dark->setStyleSheet(QStringLiteral("background-color: rgb(128, 128, 128);"));
    dark->setGeometry(px(left), px(top), px(width), 1);
    auto *light = new QFrame(parent);
    light->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    light->setGeometry(px(left), px(top) + 1, px(width), 1);
}

} // namespace kvl
