#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QVariant>

#include <algorithm>

namespace kvl {

// Positions and sizes of the program's screens are stated in twips: 15 twips to a pixel.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips)
{
    return twips >= 0 ? (twips + twipsPerPixel / 2) / twipsPerPixel : -((-twips + twipsPerPixel / 2) / twipsPerPixel);
}
constexpr int twips(int pixels)
{
    return pixels * twipsPerPixel;
}

// A rectangle given in twips, in pixels.
constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}
constexpr QRect twipsRect(const QRect &twips)
{
    return twipsRect(twips.left(), twips.top(), twips.width(), twips.height());
}

// The control property that keeps the place a control was given in twips.
inline constexpr char twipsProperty[] = "kvlTwips";

// Places a control (any widget) at a rectangle given in twips, and keeps the rectangle so that
// twipsGeometry gives it back unrounded.
template<typename Widget> void setTwipsGeometry(Widget *control, const QRect &twips)
{
    control->setProperty(twipsProperty, twips);
    const QRect r = twipsRect(twips);
    control->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
}
template<typename Widget> void setTwipsGeometry(Widget *control, int left, int top, int width, int height)
{
    setTwipsGeometry(control, QRect(left, top, width, height));
}

// A control's place in twips, as setTwipsGeometry last set it.
inline QRect twipsGeometry(const QObject *control)
{
    return control->property(twipsProperty).toRect();
}

// Moves a dialog to the middle of the window its owner stands in; without an owner on the screen,
// to the middle of the screen.
template<typename Widget> void centreOnOwner(Widget *dialog, const Widget *owner)
{
    QRect area;
    if (owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    else
        return;
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

} // namespace kvl
