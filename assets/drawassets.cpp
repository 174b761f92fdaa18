// Draws the pictures that ship beside the programs: Default.jpg, the neutral "no picture" image.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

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
    p.drawEllipse(QPointF(190, 88), 10, 10);
    QFont f = p.font();
    f.setPixelSize(17);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(120, 128, 140));
    p.drawText(QRectF(0, 170, 320, 30), Qt::AlignCenter, QStringLiteral("No Picture"));
    p.end();
    return img.save(out + QStringLiteral("/Default.jpg"), "JPG", 92) ? 0 : 1;
}
