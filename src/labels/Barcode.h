#pragma once

#include "store/ItemCode.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace kvl {

// A code drawn as a symbol: its bars (or a QR code's dark squares) and its digits, measured in
// modules (the narrowest bar's width) from the symbol's top left corner, quiet zones included.
// Drawn at a module width of X millimetres, each bar is a whole number of modules wide.
struct BarcodeSymbol
{
    enum class Shape { Linear, Matrix };
    struct Text
    {
        QPointF baseline; // where the text stands, by its alignment
        double size = 0;  // height of the font's em
        Qt::Alignment align = Qt::AlignHCenter;
        QString text;
    };

    QString problem; // why the code cannot be drawn; empty when it can
    Shape shape = Shape::Linear;
    CodeKind kind = CodeKind::Code128;
    QList<QRectF> bars;
    QList<Text> texts;
    double width = 0;  // quiet zones included
    double height = 0; // digits included
    // A linear symbol's bars are barHeight high (its guard bars a little more); drawn with other
    // bars' height, everything below them moves with their foot.
    double barHeight = 0;

    bool ok() const { return problem.isEmpty(); }
    // The height of the symbol with bars of the given height.
    double heightWith(double bars) const { return shape == Shape::Linear ? height - barHeight + bars : height; }
};

// The code as a barcode of its own kind (EAN-13, EAN-8, UPC-A, UPC-E, or Code 128 for any other
// text), its digits under it, quiet zones kept.
BarcodeSymbol linearSymbol(const ItemCode &code);
// The code as a QR code, with its margin of 4 modules; its text is drawn by the label.
BarcodeSymbol qrSymbol(const QString &text);

// The module widths a symbol is drawn at, in millimetres: the usual one, and the narrowest a
// scanner still reads well (for EAN and UPC codes 80 % of their nominal 0.33 mm).
struct ModuleWidths
{
    double nominal = 0.33;
    double least = 0.264;
};
ModuleWidths moduleWidths(const BarcodeSymbol &symbol);

} // namespace kvl
