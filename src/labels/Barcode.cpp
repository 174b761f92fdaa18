/*
 * Encodes item codes and QR texts with the zint library into vector symbols measured in modules.
 * Bars and digit texts are copied out into a BarcodeSymbol, so nothing of zint is kept once a call
 * returns. linearSymbol and qrSymbol each choose a symbology and shape and then go through one
 * encoder. That encoder reports a failure as the symbol's problem text rather than throwing.
 * moduleWidths gives the millimetre sizes a symbol is drawn at, by its shape and kind.
 */
#include "Barcode.h"

#include <zint.h>

#include <memory>

namespace kvl {

namespace {

struct SymbolDeleter
{
    // Lets unique_ptr free the zint symbol on every return from encode, the failures included.
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

// The height the bars are encoded at; a label stretches them to its own.
constexpr float EncodedBarHeight = 50;

// Both EAN kinds share zint's EAN symbology, which tells EAN-13 from EAN-8 by the number of
// digits; the _CHK symbologies take the text with its check digit and verify it.
int symbologyOf(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Ean13:
    case CodeKind::Ean8:
        return BARCODE_EANX_CHK;
    case CodeKind::UpcA:
        return BARCODE_UPCA_CHK;
    case CodeKind::UpcE:
        return BARCODE_UPCE_CHK;
    case CodeKind::Code128:
        break;
    }
    // Code 128, and any value outside the switch, is encoded as Code 128.
    return BARCODE_CODE128;
}

BarcodeSymbol encode(int symbology, const QString &text, BarcodeSymbol::Shape shape, CodeKind kind)
{
    BarcodeSymbol out;
    out.shape = shape;
    out.kind = kind;
    // zint is given the UTF-8 bytes and their byte count, not the number of characters.
    const QByteArray data = text.toUtf8();
    if (data.isEmpty()) {
        out.problem = QStringLiteral("There is no code to draw.");
        return out;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    if (!s) {
        out.problem = QStringLiteral("Out of memory.");
        return out;
    }
    s->symbology = symbology;
    s->output_options |= BARCODE_QUIET_ZONES;
    s->scale = 0.5f; // vectors in modules
    if (shape == BarcodeSymbol::Shape::Linear)
        s->height = EncodedBarHeight;
    else
        s->show_hrt = 0;
    // A warning (below ZINT_ERROR) still goes on to the vector output; only an error skips it.
    int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(s.get(), 0);
    // A missing vector counts as a failure even when the return code was only a warning.
    if (rc >= ZINT_ERROR || !s->vector) {
        QString why = QString::fromLatin1(s->errtxt);
        // zint's own messages begin with "Error 123: ".
        if (int colon = why.indexOf(QLatin1String(": ")); why.startsWith(QLatin1String("Error")) && colon > 0)
            why = why.mid(colon + 2);
        out.problem = QStringLiteral("%1 cannot carry this code: %2")
                          .arg(shape == BarcodeSymbol::Shape::Matrix ? QStringLiteral("A QR code") : codeKindName(kind),
                               why);
        return out;
    }
    out.width = s->vector->width;
    out.height = s->vector->height;
    out.barHeight = shape == BarcodeSymbol::Shape::Linear ? EncodedBarHeight : 0;
    for (auto *r = s->vector->rectangles; r; r = r->next)
        if (r->colour == -1 || r->colour == 7) // foreground, or black
            out.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (auto *t = s->vector->strings; t; t = t->next) {
        BarcodeSymbol::Text text;
        text.baseline = {t->x, t->y};
        text.size = t->fsize;
        // zint's halign 1 is left and 2 is right; anything else is centred.
        text.align = t->halign == 1 ? Qt::AlignLeft : t->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        text.text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
        out.texts.append(text);
    }
    return out;
}

} // namespace

BarcodeSymbol linearSymbol(const ItemCode &code)
{
    return encode(symbologyOf(code.kind), code.text, BarcodeSymbol::Shape::Linear, code.kind);
}

BarcodeSymbol qrSymbol(const QString &text)
{
    // The kind passed here plays no part for a Matrix shape: the error text and moduleWidths both
    // look at the shape first.
    return encode(BARCODE_QRCODE, text, BarcodeSymbol::Shape::Matrix, CodeKind::Code128);
}

ModuleWidths moduleWidths(const BarcodeSymbol &symbol)
{
    if (symbol.shape == BarcodeSymbol::Shape::Matrix)
        return {0.75, 0.254};
    switch (symbol.kind) {
    case CodeKind::Ean13:
    case CodeKind::Ean8:
    case CodeKind::UpcA:
    case CodeKind::UpcE:
        return {0.33, 0.264};
    case CodeKind::Code128:
        break;
    }
    return {0.33, 0.254};
}

} // namespace kvl
