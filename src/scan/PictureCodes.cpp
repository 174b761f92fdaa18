#include "PictureCodes.h"

#include "store/ItemCode.h"

#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QPolygonF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kvl {

namespace {

// The symbols whose codes an entry can hold.
constexpr ZXing::BarcodeFormats readFormats = ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                                              ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE |
                                              ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode;

QString kindName(ZXing::BarcodeFormat format)
{
    switch (format) {
    case ZXing::BarcodeFormat::EAN13:
        return codeKindName(CodeKind::Ean13);
    case ZXing::BarcodeFormat::EAN8:
        return codeKindName(CodeKind::Ean8);
    case ZXing::BarcodeFormat::UPCA:
        return codeKindName(CodeKind::UpcA);
    case ZXing::BarcodeFormat::UPCE:
        return codeKindName(CodeKind::UpcE);
    case ZXing::BarcodeFormat::Code128:
        return codeKindName(CodeKind::Code128);
    case ZXing::BarcodeFormat::QRCode:
        return QStringLiteral("QR");
    default:
        return QString::fromUtf8(ZXing::ToString(format));
    }
}

// The longer side a photograph is read at first: enough for the bars of a label that fills a
// fair part of the picture, small enough to read a camera's picture in a fraction of a second.
constexpr int workingSide = 2000;
// The last try: a label photographed from close by has bars too wide for the reader at full size.
constexpr int smallSide = 800;

// A grey picture made smaller by a whole factor, so that its longer side is at most longSide:
// each pixel the mean of a square of the original's. (Much quicker than a smooth scaling on a
// camera's picture, and the bars keep their edges.)
QImage scaledTo(const QImage &grey, int longSide)
{
    const int factor = (std::max(grey.width(), grey.height()) + longSide - 1) / longSide;
    if (factor <= 1)
        return grey;
    const int width = grey.width() / factor;
    const int height = grey.height() / factor;
    QImage small(width, height, QImage::Format_Grayscale8);
    std::vector<int> sums(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < factor; ++dy) {
            const uchar *line = grey.constScanLine(y * factor + dy);
            for (int x = 0; x < width; ++x) {
                const uchar *square = line + x * factor;
                for (int dx = 0; dx < factor; ++dx)
                    sums[size_t(x)] += square[dx];
            }
        }
        uchar *out = small.scanLine(y);
        const int area = factor * factor;
        for (int x = 0; x < width; ++x)
            out[x] = uchar(sums[size_t(x)] / area);
    }
    return small;
}

// The most symbols read from one picture.
constexpr int mostSymbols = 12;

// The place of a symbol found, widened to cover all of it: a bar code is found along a line
// across its bars, so its place is widened across that line by more than a label's bars are
// high; a matrix symbol's own corners are widened a little.
QPolygonF coveredPlace(const ZXing::Result &result)
{
    const ZXing::Position &at = result.position();
    QPolygonF place;
    for (const ZXing::PointI &corner : {at.topLeft(), at.topRight(), at.bottomRight(), at.bottomLeft()})
        place << QPointF(corner.x, corner.y);
    const QPointF centre = (place[0] + place[1] + place[2] + place[3]) / 4;
    if (ZXing::BarcodeFormats(ZXing::BarcodeFormat::MatrixCodes).testFlag(result.format())) {
        for (QPointF &corner : place)
            corner = centre + (corner - centre) * 1.2;
        return place;
    }
    const QPointF along = (place[1] - place[0] + place[2] - place[3]) / 2;
    const qreal length = std::hypot(along.x(), along.y());
    if (length < 1)
        return place;
    const QPointF across = QPointF(-along.y(), along.x()) / length * (length * 0.8);
    const QPointF start = (place[0] + place[3]) / 2 - along * 0.1;
    const QPointF end = (place[1] + place[2]) / 2 + along * 0.1;
    return QPolygonF{start - across, end - across, end + across, start + across};
}

// Reads the codes of a grey picture one symbol at a time, covering each one found before
// looking again, until no further symbol is found. (Asking the reader for all symbols at once
// lets it compare two bar codes of the same text, which the library checks by an assertion that
// fails and ends the program.)
void readInto(QImage grey, QList<PictureCode> &found, QSet<QString> &seen)
{
    ZXing::DecodeHints hints;
    hints.setFormats(readFormats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(false); // the sizes are chosen here
    hints.setMaxNumberOfSymbols(1);
    for (int i = 0; i < mostSymbols; ++i) {
        const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                    int(grey.bytesPerLine()));
        const ZXing::Results results = ZXing::ReadBarcodes(view, hints);
        if (results.empty() || results.front().format() == ZXing::BarcodeFormat::None)
            return;
        const ZXing::Result &result = results.front();
        if (result.isValid()) {
            const CodeCheck check = checkCode(QString::fromStdString(result.text()));
            if (check.ok() && !seen.contains(check.code->text)) {
                seen.insert(check.code->text);
                found.append({check.code->text, kindName(result.format())});
            }
        }
        QPainter cover(&grey);
        cover.setPen(Qt::NoPen);
        cover.setBrush(Qt::white);
        cover.drawPolygon(coveredPlace(result));
    }
}

} // namespace

QList<PictureCode> picturedCodes(const QImage &picture)
{
    QList<PictureCode> found;
    if (picture.isNull())
        return found;
    QSet<QString> seen;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int longSide = std::max(grey.width(), grey.height());

    if (longSide > workingSide) {
        readInto(scaledTo(grey, workingSide), found, seen);
        if (found.isEmpty())
            readInto(grey, found, seen);
    } else {
        readInto(grey, found, seen);
    }
    if (found.isEmpty() && longSide > smallSide * 3 / 2)
        readInto(scaledTo(grey, smallSide), found, seen);
    return found;
}

QStringList codesIn(const QImage &picture)
{
    QStringList texts;
    for (const PictureCode &code : picturedCodes(picture))
        texts << code.text;
    return texts;
}

} // namespace kvl
