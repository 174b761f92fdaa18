// Draws the pictures of the program at build time:
//   <app folder>/Default.jpg     the neutral "no picture" image beside the programs
//   <image folder>/*.png         the splash and About pictures, the window icon, the tree root's
//                                two images, the tool bar icons, the scroll buttons and the error icon;
//                                compiled into the program as resources.
//   <image folder>/hicolor/<n>x<n>/apps/korvelle.png  the program's icon in the sizes of the icon theme
// Usage: kvl_drawassets <app folder> [<image folder>]
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

// Premultiplied ARGB starts fully transparent, so every pixel a drawing leaves untouched stays
// see-through in the saved PNG.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Makes a transparent canvas, turns on antialiasing for shapes and text, lets the callback paint,
// and saves as PNG. Returns false when saving fails, and main folds that into the exit code.
bool draw(const QString &file, int w, int h, const std::function<void(QPainter &)> &paint)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    // The painter is ended before saving so the image is no longer being painted on when it is
    // written.
    p.end();
    return img.save(file, "PNG");
}

// The families are tried in order, and DejaVu Sans is the default. A pixel size keeps text the
// same size in pixels whatever the screen's resolution. The splash subtitle turns bold off again
// after calling this.
QFont boldFont(int pixelSize, const QStringList &families = {QStringLiteral("DejaVu Sans")})
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// A closed carton seen slightly from above: the shop's sign for goods in stock.
void carton(QPainter &p, QRectF r, QColor base)
{
    // The lid band takes 28% of the carton's height. A 58 px carton on the splash gets a lid of
    // about 16.2 px.
    const qreal lid = r.height() * 0.28;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, base.lighter(118));
    g.setColorAt(1, base.darker(112));
    // The outline grows with width / 28 but never drops below 1 px. A 64 px carton gets about 2.29
    // px, while the cartons of the 16 px icon (about 5.3 px wide) are clamped to 1.
    p.setPen(QPen(base.darker(165), std::max<qreal>(1.0, r.width() / 28)));
    p.setBrush(g);
    p.drawRoundedRect(r, r.width() * 0.05, r.width() * 0.05);
    p.setBrush(base.lighter(135));
    // The lid is drawn over the top of the body with the same pen, so its lower edge shows as a
    // line across the carton.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), lid));
    // Packing tape across the lid and down the front.
    p.setPen(Qt::NoPen);
    // The tape is slightly translucent (alpha 220) and drawn without a pen, so the lid line shows
    // faintly through it over the whole height.
    p.setBrush(QColor(236, 214, 160, 220));
    const qreal tape = r.width() * 0.16;
    p.drawRect(QRectF(r.center().x() - tape / 2, r.top(), tape, r.height()));
}

void cartonStack(QPainter &p, QRectF area)
{
    // The two lower cartons sit flush with the left and right edges, 46% wide each, which leaves
    // an 8% gap between them. The top carton is centred and lowered by 2% of the area's height, so
    // it overlaps the lower pair and hides their lids' edges. The stack fills 82% of the area's
    // height and leaves the top 18% empty.
    const qreal w = area.width() * 0.46;
    const qreal h = area.height() * 0.42;
    const QColor brown(196, 142, 84);
    carton(p, QRectF(area.left(), area.bottom() - h, w, h), brown);
    carton(p, QRectF(area.right() - w, area.bottom() - h, w, h), brown.darker(108));
    carton(p, QRectF(area.center().x() - w / 2, area.bottom() - 2 * h + area.height() * 0.02, w, h),
           brown.lighter(106));
}

// The program's own picture: a stack of cartons on a blue tile with a green stock tick.
void appPicture(QPainter &p, qreal s)
{
    // The tile is inset by 3% on every side so its pen (s / 64) is not clipped at the canvas edge.
    // At s = 128 the pen is 2 px and the inset 3.84 px.
    QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient bg(tile.topLeft(), tile.bottomRight());
    bg.setColorAt(0, QColor(52, 120, 196));
    bg.setColorAt(1, QColor(22, 58, 112));
    p.setPen(QPen(QColor(16, 40, 80), s / 64));
    p.setBrush(bg);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);
    // The badge below is drawn after the cartons, so it lies over the right side of the top
    // carton.
    cartonStack(p, QRectF(s * 0.14, s * 0.2, s * 0.72, s * 0.66));
    // A round green badge with a tick: everything counted.
    QRectF badge(s * 0.6, s * 0.1, s * 0.3, s * 0.3);
    p.setPen(QPen(Qt::white, s / 40));
    p.setBrush(QColor(46, 160, 67));
    p.drawEllipse(badge);
    // The tick's three points are fractions of the badge, so it scales with it. At s = 16 the
    // stroke is 0.8 px wide.
    QPainterPath tick;
    tick.moveTo(badge.left() + badge.width() * 0.26, badge.top() + badge.height() * 0.52);
    tick.lineTo(badge.left() + badge.width() * 0.44, badge.top() + badge.height() * 0.7);
    tick.lineTo(badge.left() + badge.width() * 0.76, badge.top() + badge.height() * 0.32);
    p.setPen(QPen(Qt::white, s / 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With no brush the open tick path is only stroked; a brush would fill it as a closed
    // triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

// The shelf cartons are placed by fixed pixel offsets from sx, so this layout is made for the 683
// × 271 size that main passes.
void splash(QPainter &p, int w, int h)
{
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor(20, 52, 104));
    bg.setColorAt(1, QColor(8, 22, 48));
    // The background gradient is filled first. The glow then fades from alpha 90 to 0 over it,
    // lightening only the left middle.
    p.fillRect(0, 0, w, h, bg);
    // A soft light behind the shelf.
    QRadialGradient glow(QPointF(w * 0.2, h * 0.55), h * 0.9);
    glow.setColorAt(0, QColor(90, 150, 220, 90));
    glow.setColorAt(1, QColor(90, 150, 220, 0));
    p.fillRect(0, 0, w, h, glow);

    // A shelf unit with cartons on two boards.
    const QColor wood(150, 104, 62);
    // At 683 × 271, sx is about 34.2, sw about 218.6, and the uprights run from y ≈ 37.9 to y ≈
    // 243.9.
    const qreal sx = w * 0.05, sw = w * 0.32, top = h * 0.14, bottom = h * 0.9;
    p.setPen(QPen(wood.darker(150), 2));
    p.setBrush(wood);
    // The two uprights are 8 px wide inside each end of the shelf. The boards below are 9 px tall
    // at 48% and 86% of the height (about y 130.1 and 233.1).
    p.drawRect(QRectF(sx, top, 8, bottom - top));
    p.drawRect(QRectF(sx + sw - 8, top, 8, bottom - top));
    for (qreal y : {h * 0.48, h * 0.86})
        p.drawRect(QRectF(sx, y, sw, 9));
    const QColor brown(196, 142, 84);
    // Each carton's top is the board's y minus its height, so its bottom rests on the board. The
    // right-most cartons end at sx + 202 and sx + 206, inside the right upright at about sx +
    // 210.6.
    carton(p, QRectF(sx + 16, h * 0.48 - 58, 64, 58), brown);
    carton(p, QRectF(sx + 86, h * 0.48 - 44, 50, 44), brown.darker(110));
    carton(p, QRectF(sx + 142, h * 0.48 - 66, 60, 66), brown.lighter(108));
    carton(p, QRectF(sx + 18, h * 0.86 - 70, 78, 70), brown.darker(104));
    carton(p, QRectF(sx + 104, h * 0.86 - 52, 56, 52), brown.lighter(112));
    carton(p, QRectF(sx + 166, h * 0.86 - 40, 40, 40), brown);

    // The name and what the program is for.
    const qreal tx = w * 0.43;
    // The serif families are tried in order; if neither exists, Qt falls back to another font.
    p.setFont(boldFont(64, {QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")}));
    // A translucent black copy offset by 3 px is drawn first, so the white title drawn over it
    // appears to have a shadow.
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(QRectF(tx + 3, h * 0.1 + 3, w - tx, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvelle"));
    p.setPen(Qt::white);
    p.drawText(QRectF(tx, h * 0.1, w - tx, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvelle"));
    p.setPen(QPen(QColor(232, 176, 72), 3));
    // The gold rule sits 2 px below the 90 px title box and stops 40 px short of the right edge.
    p.drawLine(QPointF(tx + 2, h * 0.1 + 92), QPointF(w - 40, h * 0.1 + 92));
    // The subtitle takes its family and size from boldFont and is then set back to normal weight.
    QFont sub = boldFont(17);
    sub.setBold(false);
    p.setFont(sub);
    p.setPen(QColor(178, 206, 240));
    p.drawText(QRectF(tx + 2, h * 0.1 + 100, w - tx, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Stock keeping for the small shop"));
    // The lower right corner stays quiet: the window writes its version and platform there.
}

// The back panel with its tab is always drawn. Open adds a white sheet and a slanted front flap
// reaching out to 0.99 s; closed adds a rounded front. All parts share the s / 20 outline.
void folder(QPainter &p, qreal s, bool open)
{
    const QColor back(214, 160, 48), front(246, 204, 92);
    p.setPen(QPen(back.darker(150), s / 20));
    p.setBrush(back);
    QPainterPath tab;
    tab.moveTo(s * 0.06, s * 0.22);
    tab.lineTo(s * 0.38, s * 0.22);
    tab.lineTo(s * 0.46, s * 0.32);
    tab.lineTo(s * 0.94, s * 0.32);
    tab.lineTo(s * 0.94, s * 0.86);
    tab.lineTo(s * 0.06, s * 0.86);
    tab.closeSubpath();
    p.drawPath(tab);
    if (open) {
        p.setBrush(Qt::white);
        // The sheet is drawn before the flap, so the flap, starting at 0.44 s, hides the lower
        // part of the sheet (0.26 s to 0.66 s).
        p.drawRect(QRectF(s * 0.18, s * 0.26, s * 0.66, s * 0.4));
        QPainterPath flap;
        flap.moveTo(s * 0.2, s * 0.44);
        flap.lineTo(s * 0.99, s * 0.44);
        flap.lineTo(s * 0.86, s * 0.86);
        flap.lineTo(s * 0.06, s * 0.86);
        flap.closeSubpath();
        p.setBrush(front);
        p.drawPath(flap);
    } else {
        p.setBrush(front);
        p.drawRoundedRect(QRectF(s * 0.06, s * 0.4, s * 0.88, s * 0.46), s * 0.04, s * 0.04);
    }
}

// The badge fills the lower right 42% of the icon. With minus set, the colour argument is ignored
// for red and the vertical bar is left out. At s = 32 the badge is 13.44 px wide and each arm
// reaches about 3.5 px from its centre with a 2.9 px stroke.
void plusBadge(QPainter &p, qreal s, bool minus = false, QColor colour = QColor(46, 160, 67))
{
    QRectF b(s * 0.56, s * 0.56, s * 0.42, s * 0.42);
    p.setPen(QPen(Qt::white, s / 24));
    p.setBrush(minus ? QColor(204, 40, 40) : colour);
    p.drawEllipse(b);
    p.setPen(QPen(Qt::white, s / 11, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = b.center();
    const qreal a = b.width() * 0.26;
    p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (!minus)
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
}

// A small table with a highlighted column: the sign for a category's fields.
void table(QPainter &p, qreal s)
{
    QRectF t(s * 0.06, s * 0.1, s * 0.74, s * 0.68);
    p.setPen(QPen(QColor(70, 90, 120), s / 24));
    p.setBrush(Qt::white);
    p.drawRect(t);
    // The header band (a quarter of the height) and the highlighted third column (from half to
    // three quarters of the width) are filled over the first outline, covering its inner half.
    p.fillRect(QRectF(t.left(), t.top(), t.width(), t.height() * 0.25), QColor(84, 130, 196));
    p.fillRect(QRectF(t.left() + t.width() * 0.5, t.top(), t.width() * 0.25, t.height()), QColor(255, 214, 102, 200));
    p.setPen(QPen(QColor(70, 90, 120), s / 40));
    // Three inner lines each way divide the table into 4 × 4 cells.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(t.left(), t.top() + t.height() * i / 4), QPointF(t.right(), t.top() + t.height() * i / 4));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(t.left() + t.width() * i / 4, t.top()), QPointF(t.left() + t.width() * i / 4, t.bottom()));
    p.setBrush(Qt::NoBrush);
    // The border is stroked again without a brush so the fills above do not eat into it.
    p.setPen(QPen(QColor(70, 90, 120), s / 24));
    p.drawRect(t);
}

void pencil(QPainter &p, qreal s)
{
    // Saving and restoring keeps the translation and rotation from affecting anything drawn after
    // the pencil.
    p.save();
    p.translate(s * 0.62, s * 0.5);
    // In Qt's downward y axis a positive angle turns clockwise, so the tip, lying along +x, points
    // down and to the right.
    p.rotate(45);
    const qreal L = s * 0.62, W = s * 0.16;
    p.setPen(QPen(QColor(90, 60, 20), s / 32));
    p.setBrush(QColor(250, 196, 48));
    // The body covers 78% of L from -L / 2, the eraser sits W / 2 further left, and the tip closes
    // the remaining 22% up to +L / 2.
    p.drawRect(QRectF(-L / 2, -W / 2, L * 0.78, W));
    p.setBrush(QColor(232, 120, 120));
    p.drawRect(QRectF(-L / 2 - W * 0.5, -W / 2, W * 0.5, W));
    QPainterPath tip;
    tip.moveTo(-L / 2 + L * 0.78, -W / 2);
    tip.lineTo(L / 2, 0);
    tip.lineTo(-L / 2 + L * 0.78, W / 2);
    tip.closeSubpath();
    p.setBrush(QColor(240, 220, 180));
    p.drawPath(tip);
    p.restore();
}

void tag(QPainter &p, qreal s)
{
    // The label is a five-sided shape pointing right, with its white hole drawn near the point.
    QPainterPath t;
    t.moveTo(s * 0.08, s * 0.3);
    t.lineTo(s * 0.5, s * 0.3);
    t.lineTo(s * 0.66, s * 0.5);
    t.lineTo(s * 0.5, s * 0.7);
    t.lineTo(s * 0.08, s * 0.7);
    t.closeSubpath();
    p.setPen(QPen(QColor(60, 90, 140), s / 24));
    p.setBrush(QColor(160, 200, 246));
    p.drawPath(t);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.48, s * 0.5), s * 0.05, s * 0.05);
}

void bin(QPainter &p, qreal s)
{
    const QColor c(196, 48, 48);
    p.setPen(QPen(c.darker(150), s / 24));
    p.setBrush(c);
    // The lid bar and its handle are drawn first, then the tapered body below with a lighter fill.
    p.drawRoundedRect(QRectF(s * 0.16, s * 0.18, s * 0.68, s * 0.1), s * 0.03, s * 0.03);
    p.drawRect(QRectF(s * 0.4, s * 0.1, s * 0.2, s * 0.08));
    QPainterPath body;
    body.moveTo(s * 0.22, s * 0.32);
    body.lineTo(s * 0.78, s * 0.32);
    body.lineTo(s * 0.72, s * 0.92);
    body.lineTo(s * 0.28, s * 0.92);
    body.closeSubpath();
    p.setBrush(c.lighter(115));
    p.drawPath(body);
    p.setPen(QPen(Qt::white, s / 22, Qt::SolidLine, Qt::RoundCap));
    for (qreal x : {0.38, 0.5, 0.62})
        p.drawLine(QPointF(s * x, s * 0.42), QPointF(s * x, s * 0.82));
}

void printer(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(60, 60, 70), s / 24));
    p.setBrush(Qt::white);
    // The input sheet is drawn before the body, so the body, from 0.34 s, covers its lower part.
    p.drawRect(QRectF(s * 0.26, s * 0.08, s * 0.48, s * 0.3));
    QLinearGradient g(0, s * 0.34, 0, s * 0.74);
    g.setColorAt(0, QColor(150, 156, 168));
    g.setColorAt(1, QColor(96, 100, 112));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.34, s * 0.88, s * 0.38), s * 0.06, s * 0.06);
    p.setBrush(QColor(90, 210, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(s * 0.8, s * 0.46), s * 0.035, s * 0.035);
    p.setPen(QPen(QColor(60, 60, 70), s / 24));
    p.setBrush(Qt::white);
    // The output sheet is drawn after the body and overlaps its lower edge (body to 0.72 s, sheet
    // 0.6 s to 0.92 s).
    p.drawRect(QRectF(s * 0.24, s * 0.6, s * 0.52, s * 0.32));
    p.setPen(QPen(QColor(120, 130, 150), s / 32));
    for (qreal y : {0.7, 0.78, 0.86})
        p.drawLine(QPointF(s * 0.32, s * y), QPointF(s * 0.68, s * y));
}

void globe(QPainter &p, qreal s)
{
    QRectF g(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
    // The gradient's centre is shifted up and to the left, so the globe is lightest there.
    QRadialGradient sea(g.center() - QPointF(s * 0.12, s * 0.12), s * 0.5);
    sea.setColorAt(0, QColor(110, 180, 250));
    sea.setColorAt(1, QColor(30, 96, 190));
    p.setPen(QPen(QColor(20, 60, 130), s / 24));
    p.setBrush(sea);
    p.drawEllipse(g);
    p.setPen(QPen(QColor(230, 240, 255, 210), s / 36));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(g.center().x() - g.width() * 0.22, g.top(), g.width() * 0.44, g.height()));
    p.drawLine(QPointF(g.center().x(), g.top()), QPointF(g.center().x(), g.bottom()));
    p.drawLine(QPointF(g.left(), g.center().y()), QPointF(g.right(), g.center().y()));
    // The two parallels at 27% and 73% of the height are shortened by 0.07 s at each end to stay
    // within the circle.
    p.drawLine(QPointF(g.left() + s * 0.07, g.top() + g.height() * 0.27),
               QPointF(g.right() - s * 0.07, g.top() + g.height() * 0.27));
    p.drawLine(QPointF(g.left() + s * 0.07, g.top() + g.height() * 0.73),
               QPointF(g.right() - s * 0.07, g.top() + g.height() * 0.73));
}

void info(QPainter &p, qreal s)
{
    QRectF c(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
    QLinearGradient g(c.topLeft(), c.bottomLeft());
    g.setColorAt(0, QColor(80, 150, 230));
    g.setColorAt(1, QColor(30, 90, 180));
    p.setPen(QPen(QColor(20, 60, 130), s / 24));
    p.setBrush(g);
    p.drawEllipse(c);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s * 0.5, s * 0.3), s * 0.065, s * 0.065);
    p.drawRoundedRect(QRectF(s * 0.44, s * 0.42, s * 0.12, s * 0.36), s * 0.03, s * 0.03);
}

// A bar code on a white label with a red scan line across it.
void barcode(QPainter &p, qreal s)
{
    p.setPen(QPen(QColor(60, 60, 70), s / 24));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.16, s * 0.88, s * 0.68), s * 0.06, s * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 36));
    // The widths are in units of 0.028 s, alternating bar and gap and starting with a bar. The 13
    // entries give 7 bars, and the 21 units span 0.588 s, from 0.14 s to 0.728 s. At s = 32 a unit
    // is about 0.9 px.
    const qreal widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 3, 1, 1, 2};
    qreal x = s * 0.14;
    bool bar = true;
    for (const qreal w : widths) {
        if (bar)
            p.drawRect(QRectF(x, s * 0.26, s * 0.028 * w, s * 0.48));
        x += s * 0.028 * w;
        bar = !bar;
    }
    // The scan line runs from 0.02 s to 0.98 s, past both edges of the label.
    p.setPen(QPen(QColor(220, 30, 30), s / 16));
    p.drawLine(QPointF(s * 0.02, s * 0.5), QPointF(s * 0.98, s * 0.5));
}

void errorSign(QPainter &p, qreal s)
{
    QRectF c(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QRadialGradient g(c.center() - QPointF(s * 0.15, s * 0.15), s * 0.6);
    g.setColorAt(0, QColor(246, 90, 80));
    g.setColorAt(1, QColor(180, 16, 16));
    p.setPen(QPen(QColor(120, 0, 0), s / 24));
    p.setBrush(g);
    p.drawEllipse(c);
    // The cross's stroke is s / 7, about 4.6 px at 32, with round caps.
    p.setPen(QPen(Qt::white, s / 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
    p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
}

// Two stacked chevrons pointing up (earlier entries) or down (later entries).
void chevrons(QPainter &p, qreal s, bool up)
{
    p.setPen(QPen(QColor(30, 70, 140), s / 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    for (qreal y : {0.36, 0.64}) {
        // d is negative when up, which lifts the middle point above the ends. At s = 24 going up,
        // the first chevron's ends are at y 12 and its point at 5.28. The second's ends are at
        // 18.72 and its point at 12, meeting the first chevron's ends.
        const qreal d = up ? -0.14 : 0.14;
        QPainterPath v;
        v.moveTo(s * 0.22, s * (y - d));
        v.lineTo(s * 0.5, s * (y + d));
        v.lineTo(s * 0.78, s * (y - d));
        p.drawPath(v);
    }
}

bool defaultPicture(const QString &file)
{
    // The image is opaque RGB32 and filled with a light grey, because JPEG has no alpha channel.
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(QColor(238, 240, 243));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A framed landscape glyph: the usual sign for "no picture yet".
    QRectF frame(100, 62, 120, 92);
    p.setPen(QPen(QColor(160, 168, 180), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 10, 10);
    QPainterPath hills;
    hills.moveTo(110, 144);
    hills.lineTo(145, 104);
    hills.lineTo(170, 130);
    hills.lineTo(185, 116);
    hills.lineTo(210, 144);
    hills.closeSubpath();
    p.setBrush(QColor(188, 196, 207));
    p.setPen(Qt::NoPen);
    p.drawPath(hills);
    // The sun is drawn with the hills' fill and no pen.
    p.drawEllipse(QPointF(190, 88), 10, 10);
    p.setFont(boldFont(17));
    p.setPen(QColor(120, 128, 140));
    p.drawText(QRectF(0, 170, 320, 30), Qt::AlignCenter, QStringLiteral("No Picture"));
    p.end();
    // The image is written as JPEG at quality 92, and the result of the save is returned.
    return img.save(file, "JPG", 92);
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication object is created before any painting, since QPainter's font and text
    // drawing need one.
    QGuiApplication app(argc, argv);
    // With no arguments, the app folder is the current directory and the images go into its images
    // subfolder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString images = argc > 2 ? QString::fromLocal8Bit(argv[2]) : out + QStringLiteral("/images");
    // The results of mkpath are not checked; a folder that cannot be made shows up as a failed
    // save.
    QDir().mkpath(out);
    QDir().mkpath(images);
    auto png = [&](const char *name) {
        return images + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    };

    constexpr int icon = 32;
    // Each result is folded in with &=, so every picture is still attempted after a failure, and
    // any failure turns the exit code to 1.
    bool ok = defaultPicture(out + QStringLiteral("/Default.jpg"));
    ok &= draw(png("splash"), 683, 271, [](QPainter &p) { splash(p, 683, 271); });
    ok &= draw(png("korvelle"), 128, 128, [](QPainter &p) { appPicture(p, 128); });
    ok &= draw(png("root-closed"), icon, icon, [](QPainter &p) { folder(p, icon, false); });
    ok &= draw(png("root-open"), icon, icon, [](QPainter &p) { folder(p, icon, true); });
    // In the composite icons the badge or pencil is drawn second, so it lies on top of the folder,
    // table or tag.
    ok &= draw(png("category"), icon, icon, [](QPainter &p) {
        folder(p, icon, false);
        plusBadge(p, icon);
    });
    ok &= draw(png("rename"), icon, icon, [](QPainter &p) {
        tag(p, icon);
        pencil(p, icon);
    });
    ok &= draw(png("delete"), icon, icon, [](QPainter &p) { bin(p, icon); });
    ok &= draw(png("addfield"), icon, icon, [](QPainter &p) {
        table(p, icon);
        plusBadge(p, icon);
    });
    ok &= draw(png("deletefield"), icon, icon, [](QPainter &p) {
        table(p, icon);
        plusBadge(p, icon, true);
    });
    ok &= draw(png("print"), icon, icon, [](QPainter &p) { printer(p, icon); });
    ok &= draw(png("web"), icon, icon, [](QPainter &p) { globe(p, icon); });
    ok &= draw(png("about"), icon, icon, [](QPainter &p) { info(p, icon); });
    ok &= draw(png("scan"), icon, icon, [](QPainter &p) { barcode(p, icon); });
    ok &= draw(png("error"), icon, icon, [](QPainter &p) { errorSign(p, icon); });
    // The scroll buttons are 24 px rather than the 32 px of the tool bar icons.
    ok &= draw(png("scrollup"), 24, 24, [](QPainter &p) { chevrons(p, 24, true); });
    ok &= draw(png("scrolldown"), 24, 24, [](QPainter &p) { chevrons(p, 24, false); });
    // The icon theme's sizes, each drawn at its own size rather than scaled from another.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // Both %1 markers take the size, giving for example hicolor/48x48/apps.
        const QString folder = images + QStringLiteral("/hicolor/%1x%1/apps").arg(size);
        QDir().mkpath(folder);
        // size is captured by value, so each lambda draws at its own loop iteration's size.
        ok &= draw(folder + QStringLiteral("/korvelle.png"), size, size, [size](QPainter &p) { appPicture(p, size); });
    }
    return ok ? 0 : 1;
}
