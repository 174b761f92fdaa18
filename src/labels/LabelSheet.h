#pragma once

#include "Barcode.h"
#include "LabelLayout.h"

#include <QFont>
#include <QPageLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace kvl {

// What one label is made from: an entry's values and its first code.
struct LabelEntry
{
    QString particulars;
    QString brand;
    QString bin;
    QString price;     // the entry's "Price" as stored
    QString userField; // the value of the layout's user field
    QString code;      // the entry's first code; empty when it holds none
    QString quantity;  // the entry's "Quantity" as stored
};

// The price as the program writes amounts: "Rs. " and the plain decimal of the text's leading
// number; empty for an empty price.
QString labelPriceText(const QString &price);

// Where the parts of one label go, in millimetres on the page, as drawn on one device.
struct LabelPlan
{
    struct Line
    {
        QRectF rect;
        QString text; // shortened with "…" to fit the rect's width
        QFont font;
    };
    QList<Line> lines;
    std::shared_ptr<const BarcodeSymbol> symbol; // none when no code is drawn
    QPointF symbolAt;     // the top left corner of the symbol, quiet zone included
    double module = 0;    // the module width
    double barHeight = 0; // in modules
    QRectF symbolRect;    // where the symbol lies, quiet zones and digits included
    QRectF codeArea;      // the room the label has for the code
    std::optional<Line> codeText; // a QR code's text under it
    std::optional<Line> note;     // why the code is not drawn
};

// A run of labels laid out on the pages of a layout from a start cell of the first page.
// Drawing works in millimetres on any device of known resolution: the screen's preview, a
// 300 dpi picture, a PDF or a printer, so that what is previewed is what is printed.
class LabelSheet
{
public:
    LabelSheet(LabelLayout layout, QList<LabelEntry> labels, int startCell = 0);

    const LabelLayout &layout() const { return m_layout; }
    int labelCount() const { return int(m_labels.size()); }
    const LabelEntry &label(int index) const { return m_labels.at(index); }
    int pageCount() const;
    // The page and cell of a label.
    int pageOf(int label) const { return (m_start + label) / m_layout.perPage(); }
    QRectF cellOf(int label) const { return m_layout.cell((m_start + label) % m_layout.perPage()); }

    // Draws one page with its top left corner at the device's origin; dotsPerMm is the device's
    // resolution, to which bars are aligned.
    void paintPage(QPainter &painter, int page, double dotsPerMm) const;
    // Where the parts of a label go on a device (whose fonts measure the text).
    LabelPlan plan(int label, QPaintDevice *device, double dotsPerMm) const;

    // The labels whose code cannot be drawn, each with why: "Long nose: …". Once per entry.
    QStringList problems() const;

private:
    std::shared_ptr<const BarcodeSymbol> symbolFor(const QString &code) const;
    // The module width a symbol is drawn at in a space, or 0 when it does not fit.
    static double moduleFor(const BarcodeSymbol &symbol, QSizeF space, double dotsPerMm);
    static QString tooLarge(const BarcodeSymbol &symbol, QSizeF space);

    LabelLayout m_layout;
    QList<LabelEntry> m_labels;
    int m_start = 0;
    mutable QHash<QString, std::shared_ptr<const BarcodeSymbol>> m_symbols;
};

// The page of a layout for a PDF writer or a printer: its own size, no margins, turned to
// landscape when it is wider than high.
QPageLayout labelPageLayout(const LabelLayout &layout);

// Writes the sheet as a PDF of the layout's page size. Returns why it failed, or an empty text.
QString writeLabelsPdf(const LabelSheet &sheet, const QString &path);

// Paints every page of the sheet on a device that is already set to the layout's page size:
// a printer or a PDF writer. Returns false when the device cannot be painted on.
bool paintLabelPages(const LabelSheet &sheet, QPagedPaintDevice &device);

} // namespace kvl
