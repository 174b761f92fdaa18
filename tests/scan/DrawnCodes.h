#pragma once

// Barcodes drawn by the tests themselves, and photograph-like pictures that show them.

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <array>

namespace kvl::test {

// The bars of an EAN-13 code (13 digits, check digit included) as 95 modules, '1' for a bar:
// the guard, six digits in the L or G set as the first digit says, the centre guard, six digits
// in the R set, the guard.
inline QString ean13Modules(const QString &digits)
{
    static const std::array<const char *, 10> L = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const std::array<const char *, 10> parity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                        "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    auto rSet = [](int d) {
        QString r = QString::fromLatin1(L[d]);
        for (QChar &c : r)
            c = c == u'1' ? u'0' : u'1';
        return r;
    };
    QString bars = QStringLiteral("101");
    const char *sets = parity[digits[0].digitValue()];
    for (int i = 1; i <= 6; ++i) {
        const int d = digits[i].digitValue();
        if (sets[i - 1] == 'L') {
            bars += QString::fromLatin1(L[d]);
        } else { // G: the R pattern read backwards
            QString g = rSet(d);
            std::reverse(g.begin(), g.end());
            bars += g;
        }
    }
    bars += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        bars += rSet(digits[i].digitValue());
    bars += QStringLiteral("101");
    return bars;
}

// A printed EAN-13 label: black bars on white with quiet zones, module pixels wide.
inline QImage ean13Label(const QString &digits, int module = 3, int height = 140)
{
    const QString bars = ean13Modules(digits);
    const int quiet = 12 * module;
    QImage label(bars.size() * module + 2 * quiet, height, QImage::Format_RGB32);
    label.fill(Qt::white);
    QPainter p(&label);
    for (int i = 0; i < bars.size(); ++i) {
        if (bars[i] == u'1')
            p.fillRect(quiet + i * module, 10, module, height - 20, Qt::black);
    }
    return label;
}

// A QR or Code 128 symbol made by the reader library's own writer, on white with a quiet zone.
inline QImage writtenSymbol(ZXing::BarcodeFormat format, const QString &text, int width, int height)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(text.toStdString(), width,
                                                                                      height);
    QImage symbol(bits.width(), bits.height(), QImage::Format_RGB32);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            symbol.setPixel(x, y, bits.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return symbol;
}

// A photograph-like picture: a shaded, grainy background of the given size with each label laid
// on it at its place, turned by a few degrees as a hand-held camera would.
struct Placed
{
    QImage label;
    QPointF centre;
    qreal degrees = 0;
};

inline QImage photoWith(const QSize &size, const QList<Placed> &labels, quint32 seed = 7)
{
    QImage photo(size, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, QColor(150, 120, 90));
    shade.setColorAt(1, QColor(60, 70, 90));
    p.fillRect(photo.rect(), shade);
    for (const Placed &placed : labels) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(placed.centre);
        p.rotate(placed.degrees);
        p.drawImage(QPointF(-placed.label.width() / 2.0, -placed.label.height() / 2.0), placed.label);
        p.restore();
    }
    p.end();
    // Grain over everything, the labels too.
    QRandomGenerator random(seed);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(random.bounded(41)) - 20;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return photo;
}

} // namespace kvl::test
