/*
 * Lays out and draws a run of labels on the pages of a label layout. It works in millimetres
 * scaled by a dots-per-millimetre figure, so the same code serves a preview, a picture, a PDF or a
 * printer. paintPage walks the labels of one page and asks plan where each label's text lines,
 * code symbol and notes go; plan measures fonts on the target device and fits the symbol's module
 * width to whole device dots. symbolFor builds each barcode or QR symbol once and caches it in the
 * sheet. problems reruns plan on a small probe image to report codes that cannot be drawn, and
 * paintLabelPages and writeLabelsPdf take a paged device through every page.
 */
#include "LabelSheet.h"

#include "output/PrintLayouts.h"
#include "records/StockLogic.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace kvl {

namespace {

const QString FontFamily = QStringLiteral("DejaVu Sans");

// The tallest bars a label gives a code, and the shortest it still draws.
constexpr double MostBarHeight = 22.85;
// In millimetres: plan gives a note instead of bars shorter than LeastBarHeight, and LeastTextSize
// is the smallest em that text is scaled or fitted to.
constexpr double LeastBarHeight = 4.0;
constexpr double LeastTextSize = 1.4;

// A font whose em is sizeMm high on a device of dotsPerMm.
QFont fontOf(double sizeMm, bool bold, const QPaintDevice *device, double dotsPerMm)
{
    QFont f(FontFamily);
    // Turns the em into points: sizeMm times dotsPerMm is its height in device dots, and 72 over
    // the logical dpi turns dots into points. 3 mm on a 96 dpi device (3.78 dots a millimetre)
    // gives about 8.5 pt. The size never goes below 0.5 pt.
    f.setPointSizeF(std::max(0.5, sizeMm * dotsPerMm * 72.0 / device->logicalDpiY()));
    f.setBold(bold);
    // Without hinting, glyph widths scale with the size instead of snapping to the device's pixel
    // grid.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The font for a text that should not be shortened: as large as asked, or smaller down to the
// least size until it fits the width (0: any width).
QFont fitted(const QString &text, double sizeMm, bool bold, double widthMm, const QPaintDevice *device,
             double dotsPerMm)
{
    QFont font = fontOf(sizeMm, bold, device, dotsPerMm);
    // Each pass shrinks the size by a tenth, not below LeastTextSize: 3 mm goes to 2.7, then 2.43,
    // and so on, until the text's advance fits widthMm in dots. At the least size it stops even if
    // the text is still too wide.
    while (widthMm > 0 && sizeMm > LeastTextSize &&
           QFontMetricsF(font, device).horizontalAdvance(text) > widthMm * dotsPerMm) {
        sizeMm = std::max(LeastTextSize, sizeMm * 0.9);
        font = fontOf(sizeMm, bold, device, dotsPerMm);
    }
    return font;
}

double snapDown(double mm, double dotsPerMm)
{
    // Rounds down to a whole device dot. The 1e-6 keeps a value that lies on a dot, but computes a
    // hair below it, from losing that dot. 0.33 mm at 11.811 dots a millimetre is 3.9 dots,
    // floored to 3, which is 0.254 mm.
    return std::floor(mm * dotsPerMm + 1e-6) / dotsPerMm;
}

double snap(double mm, double dotsPerMm)
{
    // Rounds to the nearest whole dot; used for the symbol's corner.
    return std::round(mm * dotsPerMm) / dotsPerMm;
}

QRectF toDevice(const QRectF &mm, double dotsPerMm)
{
    return {mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm};
}

QString oneLine(const QString &text)
{
    QString t = text;
    // Line breaks become spaces so each value draws on a single line.
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

QString mmText(double mm)
{
    // Rounded to one decimal, for the sizes quoted in problems.
    return decimalText(std::round(mm * 10) / 10) + QStringLiteral(" mm");
}

// A text line that plan wants to place, before it knows what fits.
struct Wanted
{
    QString text;
    double size; // em, millimetres
    bool bold;
    bool whole = false; // made smaller to fit rather than shortened
};

} // namespace

QString labelPriceText(const QString &price)
{
    // A blank price gives no text, so want adds no price line.
    if (price.trimmed().isEmpty())
        return {};
    return totalAmountText(leadingNumber(price));
}

// The start cell is clamped into the first page. max(0, …) keeps the upper bound at least 0, so
// std::clamp gets a valid range when perPage is 0.
LabelSheet::LabelSheet(LabelLayout layout, QList<LabelEntry> labels, int startCell)
    : m_layout(std::move(layout)), m_labels(std::move(labels)),
      m_start(std::clamp(startCell, 0, std::max(0, m_layout.perPage() - 1)))
{
}

int LabelSheet::pageCount() const
{
    const int per = m_layout.perPage();
    // The labels plus the skipped leading cells, rounded up to whole pages: start 5, 20 labels and
    // 21 per page give (5 + 20 + 20) / 21 = 2 pages.
    return per <= 0 || m_labels.isEmpty() ? 0 : (m_start + int(m_labels.size()) + per - 1) / per;
}

std::shared_ptr<const BarcodeSymbol> LabelSheet::symbolFor(const QString &code) const
{
    const bool qr = m_layout.content.code == LabelCode::QrCode;
    // The prefix keeps a QR symbol and a barcode of the same code as separate cache entries.
    const QString key = (qr ? QStringLiteral("Q") : QStringLiteral("B")) + code;
    if (auto found = m_symbols.constFind(key); found != m_symbols.cend())
        return *found;
    BarcodeSymbol symbol;
    if (qr) {
        symbol = qrSymbol(code);
    } else {
        const CodeCheck check = checkCode(code);
        // A code that checkCode does not accept is drawn as Code 128 of its plain text.
        symbol = linearSymbol(check.ok() ? *check.code : ItemCode{code, CodeKind::Code128});
    }
    auto shared = std::make_shared<const BarcodeSymbol>(std::move(symbol));
    // The cache is mutable, so the const plan and problems fill it; shared pointers let a plan
    // keep its symbol after planning.
    m_symbols.insert(key, shared);
    return shared;
}

double LabelSheet::moduleFor(const BarcodeSymbol &symbol, QSizeF space, double dotsPerMm)
{
    const ModuleWidths widths = moduleWidths(symbol);
    // Starts from the nominal module width, or narrower when the space is too small. A matrix
    // symbol is also limited by the height.
    double most = std::min(widths.nominal, space.width() / symbol.width);
    if (symbol.shape == BarcodeSymbol::Shape::Matrix)
        most = std::min(most, space.height() / symbol.height);
    if (most < widths.least - 1e-9)
        return 0;
    // Whole dots of the device: a little wider where the space allows (EAN and UPC codes may be
    // drawn larger than nominal), else a little narrower while still wide enough.
    const double fit = symbol.shape == BarcodeSymbol::Shape::Matrix
                           ? std::min(space.width() / symbol.width, space.height() / symbol.height)
                           : space.width() / symbol.width;
    // 0.33 mm in 40 mm for a 95-module symbol at 11.811 dots a millimetre rounds up to 4 dots,
    // 0.339 mm. That is under both the 0.421 mm fit and the 0.363 mm cap, so it is taken. When the
    // rounded-down width is below the least width, the unsnapped value is kept.
    const double up = std::ceil(most * dotsPerMm - 1e-6) / dotsPerMm;
    if (up <= fit + 1e-9 && up <= widths.nominal * 1.1)
        return up;
    const double down = snapDown(most, dotsPerMm);
    return down >= widths.least - 1e-9 ? down : most;
}

QString LabelSheet::tooLarge(const BarcodeSymbol &symbol, QSizeF space)
{
    const ModuleWidths widths = moduleWidths(symbol);
    const double need = symbol.width * widths.least;
    // A QR code is square, so when its room is lower than it is wide, the height limits it and is
    // the size reported.
    if (symbol.shape == BarcodeSymbol::Shape::Matrix && space.height() < space.width())
        return QStringLiteral("the QR code needs %1 square, the label has room for %2.")
            .arg(mmText(need), mmText(std::max(0.0, space.height())));
    return QStringLiteral("the code needs %1 of width, the label has %2.").arg(mmText(need), mmText(space.width()));
}

LabelPlan LabelSheet::plan(int label, QPaintDevice *device, double dotsPerMm) const
{
    LabelPlan out;
    const LabelEntry &e = m_labels.at(label);
    const LabelContent &c = m_layout.content;
    const QRectF cell = cellOf(label);
    // Padding is 5% of the cell's shorter side, from 1 to 2 mm: a 63.5 × 38.1 mm cell gets 1.905
    // mm.
    const double pad = std::clamp(std::min(cell.width(), cell.height()) * 0.05, 1.0, 2.0);
    const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);

    // The base text size is 12% of the inner height, from 1.8 to 3.6 mm: 34.29 mm inside that cell
    // gives 4.11, held to 3.6. Particulars draw at 1.15 times the base. The price draws at 1.3
    // times, bold, and is made smaller rather than shortened.
    const double base = std::clamp(inner.height() * 0.12, 1.8, 3.6);
    QList<Wanted> wanted;
    auto want = [&](bool shown, const QString &text, double size, bool bold, bool whole = false) {
        // A value that is empty or only spaces and line breaks gives no line.
        if (shown && !oneLine(text).isEmpty())
            wanted.append({oneLine(text), size, bold, whole});
    };
    want(c.particulars, e.particulars, base * 1.15, true);
    want(c.brand, e.brand, base, false);
    want(c.bin, e.bin.trimmed().isEmpty() ? QString() : QStringLiteral("Bin ") + oneLine(e.bin), base, false);
    want(!c.userField.isEmpty(), e.userField, base, false);
    want(c.price, labelPriceText(e.price), base * 1.3, true, true);

    const bool codeShown = c.code != LabelCode::None && !e.code.trimmed().isEmpty();
    std::shared_ptr<const BarcodeSymbol> symbol = codeShown ? symbolFor(e.code.trimmed()) : nullptr;
    const bool qr = c.code == LabelCode::QrCode;

    // The text column: the whole label, or beside a QR code.
    QRectF textArea = inner;
    QRectF codeArea;
    double qrTextSize = 0;
    if (symbol && qr) {
        // The QR text size is 9% of the inner height, within 1.4 to 2.6 mm. The side leaves 1.25
        // times that size below for the code's text and takes at most half the width.
        qrTextSize = std::clamp(inner.height() * 0.09, LeastTextSize, 2.6);
        double side = std::min(inner.height() - qrTextSize * 1.25, inner.width() * 0.5);
        // The text begins beside the symbol as it is drawn.
        if (const double module = symbol->ok() ? moduleFor(*symbol, {side, side}, dotsPerMm) : 0; module > 0)
            side = symbol->width * module;
        codeArea = QRectF(inner.left(), inner.top(), side, side);
        // The text column starts 1 mm right of the symbol's side.
        textArea.setLeft(inner.left() + side + 1.0);
    }

    auto heightOf = [&](const Wanted &w) {
        return QFontMetricsF(fontOf(w.size, w.bold, device, dotsPerMm), device).height() / dotsPerMm;
    };
    auto textHeight = [&]() {
        double h = 0;
        for (const Wanted &w : wanted)
            h += heightOf(w);
        return h;
    };
    // A linear code keeps at least half the label below the text.
    const double codeRoom = symbol && !qr ? std::max(inner.height() * 0.5, std::min(inner.height(), 8.0)) : 0;
    const double textRoom = textArea.height() - codeRoom;
    if (double h = textHeight(); h > textRoom && h > 0) {
        // Every size shrinks by one factor so their proportions stay. The factor is not below the
        // one that brings the base to LeastTextSize, and no size goes below LeastTextSize.
        const double scale = std::max(LeastTextSize / base, textRoom / h);
        for (Wanted &w : wanted)
            w.size = std::max(LeastTextSize, w.size * scale);
    }
    // What still does not fit is left out, the least needed first: the user field, bin, brand.
    while (textHeight() > textRoom + 1e-9 && wanted.size() > 1)
        wanted.removeAt(wanted.size() > 2 ? wanted.size() - 2 : 0);
    // A single line that still does not fit is dropped too, leaving the label to the code alone.
    if (textHeight() > textRoom + 1e-9)
        wanted.clear();

    double y = textArea.top();
    for (const Wanted &w : wanted) {
        LabelPlan::Line line;
        // Only the price's font is fitted to the width; other lines keep their size and are elided
        // instead.
        line.font = fitted(w.text, w.size, w.bold, w.whole ? textArea.width() : 0, device, dotsPerMm);
        const QFontMetricsF fm(line.font, device);
        line.rect = QRectF(textArea.left(), y, textArea.width(), fm.height() / dotsPerMm);
        line.text = fm.elidedText(w.text, Qt::ElideRight, textArea.width() * dotsPerMm);
        y += line.rect.height();
        out.lines.append(line);
    }

    if (!symbol)
        return out;
    if (!qr)
        codeArea = QRectF(inner.left(), y + 0.3, inner.width(), inner.bottom() - y - 0.3);
    out.codeArea = codeArea;

    auto noteOf = [&](const QString &why) {
        LabelPlan::Line note;
        note.font = fontOf(LeastTextSize, false, device, dotsPerMm);
        const QFontMetricsF fm(note.font, device);
        const double h = fm.height() / dotsPerMm;
        // The note starts at the top of the code's room. It is lifted to stay inside the label
        // when that room is lower than one line.
        note.rect = QRectF(inner.left(), std::min(codeArea.top(), inner.bottom() - h), inner.width(), h);
        note.text = fm.elidedText(why, Qt::ElideRight, inner.width() * dotsPerMm);
        out.note = note;
    };
    if (!symbol->ok()) {
        noteOf(QStringLiteral("No barcode: the code cannot be drawn"));
        return out;
    }
    const double module = moduleFor(*symbol, codeArea.size(), dotsPerMm);
    if (module <= 0) {
        noteOf(QStringLiteral("No barcode: too large for this label"));
        return out;
    }
    double barHeight = 0;
    if (!qr) {
        // under is the part of the symbol below its bars, in millimetres at this module. The bars
        // get what is left of the room, up to MostBarHeight.
        const double under = (symbol->height - symbol->barHeight) * module;
        const double bars = std::min(codeArea.height() - under, MostBarHeight);
        if (bars < LeastBarHeight) {
            noteOf(QStringLiteral("No barcode: no room on this label"));
            return out;
        }
        // The bar height is kept in modules, from its millimetres rounded down to whole dots.
        barHeight = snapDown(bars, dotsPerMm) / module;
    }
    const double width = symbol->width * module;
    const double height = symbol->heightWith(barHeight) * module;
    // A linear code is centred in its room; a QR code stays at the left, beside its text column.
    const double x = qr ? codeArea.left() : codeArea.left() + (codeArea.width() - width) / 2;
    out.symbol = symbol;
    out.module = module;
    out.barHeight = barHeight;
    // The corner is put on whole dots so the bars, whose widths are whole dots, line up with
    // device dots.
    out.symbolAt = QPointF(snap(x, dotsPerMm), snap(codeArea.top(), dotsPerMm));
    out.symbolRect = QRectF(out.symbolAt, QSizeF(width, height));
    if (qr) {
        // The code's text under the symbol, as small as needed to stay within its width.
        LabelPlan::Line text;
        const QString code = oneLine(e.code);
        // The code's text is fitted to the symbol's width, and then elided if it is still too wide
        // at the least size.
        text.font = fitted(code, qrTextSize, false, width, device, dotsPerMm);
        const QFontMetricsF fm(text.font, device);
        text.rect = QRectF(out.symbolAt.x(), out.symbolRect.bottom(), width, fm.height() / dotsPerMm);
        text.text = fm.elidedText(code, Qt::ElideRight, width * dotsPerMm);
        out.codeText = text;
    }
    return out;
}

void LabelSheet::paintPage(QPainter &painter, int page, double dotsPerMm) const
{
    const int per = m_layout.perPage();
    if (per <= 0)
        return;
    // The page's labels, shifted by the start cell: with start 5 and 21 per page, page 0 draws
    // labels 0 to 15 and page 1 begins at 16.
    const int first = std::max(0, page * per - m_start);
    const int end = std::min(int(m_labels.size()), (page + 1) * per - m_start);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    auto drawLine = [&](const LabelPlan::Line &line, Qt::Alignment align) {
        painter.setFont(line.font);
        painter.drawText(toDevice(line.rect, dotsPerMm), int(align | Qt::AlignVCenter | Qt::TextSingleLine),
                         line.text);
    };
    for (int label = first; label < end; ++label) {
        if (m_layout.border) {
            // The border pen is at least one dot wide and inset by half its width, so the stroke
            // stays inside the cell.
            const double pen = std::max(1.0, 0.15 * dotsPerMm);
            painter.setPen(QPen(QColor(110, 110, 110), pen));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toDevice(cellOf(label), dotsPerMm).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
            painter.setPen(Qt::black);
        }
        // Each label is planned again at draw time on the painter's device, so fonts are measured
        // where they are drawn.
        const LabelPlan p = plan(label, painter.device(), dotsPerMm);
        for (const LabelPlan::Line &line : p.lines)
            drawLine(line, Qt::AlignLeft);
        if (p.note) {
            painter.setPen(QColor(150, 0, 0));
            // Notes are drawn in red, then the pen goes back to black.
            drawLine(*p.note, Qt::AlignLeft);
            painter.setPen(Qt::black);
        }
        if (!p.symbol)
            continue;
        const BarcodeSymbol &s = *p.symbol;
        const bool linear = s.shape == BarcodeSymbol::Shape::Linear;
        // Linear bars are lengthened by the planned bar height minus the symbol's own, and the
        // texts under them move down by the same amount.
        const double stretch = linear ? p.barHeight - s.barHeight : 0;
        // Antialiasing is off so bar edges are not blended into grey.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF &bar : s.bars) {
            const QRectF mm(p.symbolAt.x() + bar.x() * p.module, p.symbolAt.y() + bar.y() * p.module,
                            bar.width() * p.module, (bar.height() + stretch) * p.module);
            painter.fillRect(toDevice(mm, dotsPerMm), Qt::black);
        }
        for (const BarcodeSymbol::Text &t : s.texts) {
            // The symbol's texts draw at 0.8 of their size in modules, scaled by the module width.
            const QFont font = fontOf(t.size * p.module * 0.8, false, painter.device(), dotsPerMm);
            const QFontMetricsF fm(font, painter.device());
            const double advance = fm.horizontalAdvance(t.text);
            double x = (p.symbolAt.x() + t.baseline.x() * p.module) * dotsPerMm;
            // The baseline's x is the anchor: centred texts move left by half their advance,
            // right-aligned ones by all of it.
            if (t.align & Qt::AlignHCenter)
                x -= advance / 2;
            else if (t.align & Qt::AlignRight)
                x -= advance;
            const double baseline = (p.symbolAt.y() + (t.baseline.y() + stretch) * p.module) * dotsPerMm;
            painter.setFont(font);
            painter.drawText(QPointF(x, baseline), t.text);
        }
        if (p.codeText)
            drawLine(*p.codeText, Qt::AlignHCenter);
    }
    painter.restore();
}

QStringList LabelSheet::problems() const
{
    QStringList out;
    if (m_layout.content.code == LabelCode::None)
        return out;
    // A one-pixel image is enough for plan to measure fonts on. It gets 11811 dots a metre, which
    // matches the 11.811 dots a millimetre passed to plan.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(11811);
    probe.setDotsPerMeterY(11811);
    QSet<QString> seen;
    for (int i = 0; i < m_labels.size(); ++i) {
        const LabelEntry &e = m_labels[i];
        const QString code = e.code.trimmed();
        // Each pair of particulars and code is checked once; the NUL between them keeps "AB" with
        // "C" apart from "A" with "BC".
        if (code.isEmpty() || seen.contains(e.particulars + QChar(0) + code))
            continue;
        seen.insert(e.particulars + QChar(0) + code);
        const LabelPlan p = plan(i, &probe, 11.811);
        if (!p.note)
            continue;
        // The cached symbol that plan used.
        const BarcodeSymbol &s = *symbolFor(code);
        QString why;
        if (!s.ok())
            why = s.problem;
        else if (p.note->text.contains(QLatin1String("too large")))
            why = tooLarge(s, p.codeArea.size());
        else
            why = QStringLiteral("the label has no room left for the code under its text.");
        out.append(QStringLiteral("%1 (%2): %3").arg(oneLine(e.particulars), code, why));
    }
    return out;
}

bool paintLabelPages(const LabelSheet &sheet, QPagedPaintDevice &device)
{
    // A layout that does not fit its page draws nothing and reports failure.
    if (!layoutProblem(sheet.layout()).isEmpty())
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Painting uses device dots at the device's logical resolution: a PDF writer at 1200 dpi gives
    // about 47.24 dots a millimetre.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (int page = 0; page < sheet.pageCount(); ++page) {
        // The first page is open once the painter has begun, so only later pages need newPage.
        if (page > 0 && !device.newPage())
            return false;
        sheet.paintPage(painter, page, dotsPerMm);
    }
    // The result of ending the painter is the overall result.
    return painter.end();
}

QPageLayout labelPageLayout(const LabelLayout &layout)
{
    const QSizeF page = layout.page;
    const bool wide = page.width() > page.height();
    // QPageSize takes the portrait size, and the orientation turns it: a 62 × 29 mm roll becomes a
    // 29 × 62 mm page set to landscape.
    const QSizeF portrait = wide ? page.transposed() : page;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, layout.name, QPageSize::ExactMatch),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

QString writeLabelsPdf(const LabelSheet &sheet, const QString &path)
{
    if (QString problem = layoutProblem(sheet.layout()); !problem.isEmpty())
        return problem;
    // QSaveFile writes into a temporary file and replaces path only on commit, so a failed drawing
    // leaves any earlier file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
    {
        // The writer lives only in this block, so it is gone before the file is committed.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Korvelle"));
        writer.setTitle(QStringLiteral("Labels"));
        writer.setPageLayout(labelPageLayout(sheet.layout()));
        if (!paintLabelPages(sheet, writer)) {
            // Cancelling discards the partly written output, and path is left as it was.
            file.cancelWriting();
            return QStringLiteral("The labels could not be drawn into \"%1\".").arg(path);
        }
    }
    if (!file.commit())
        return QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
    return {};
}

} // namespace kvl
