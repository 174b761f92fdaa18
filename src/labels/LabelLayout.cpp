/*
 * Describes label sheets as a grid in millimetres, checks that a grid fits its page, builds
 * centred and roll layouts and the built-in sheets, and keeps named user layouts in QSettings.
 * layoutProblem is the gate the rest shares: savedLayouts::save refuses what it rejects, and read
 * drops stored layouts it rejects, so a layout from all() or last() fits its page. Saved layouts
 * live as one settings array. Each change rereads it in full with all(), edits the list and
 * rewrites it with writeAll. The layout used last sits apart in its own group with the same keys.
 */
#include "LabelLayout.h"

#include "common/NumberText.h"

#include <QSettings>

#include <cmath>

namespace kvl {

namespace {

// Sizes are kept to a hundredth of a millimetre; a grid may end that much past the edge.
constexpr double Slack = 0.005;

// Millimetre text for the problem messages, the number written as decimalText writes it.
QString mm(double value)
{
    return decimalText(value) + QStringLiteral(" mm");
}

// How far a grid of n items reaches from the page edge.
double reach(double margin, int n, double size, double gap)
{
    // A margin plus n sizes and n - 1 gaps: a 7.2 mm margin and 3 labels of 63.5 mm with 2.5 mm
    // gaps give 7.2 + 190.5 + 5 = 202.7 mm. With a margin of 0 it is the grid's own extent, which
    // centredLayout uses.
    return margin + n * size + (n - 1) * gap;
}

// Builds the message for a grid that runs past the page, naming each size that adds up to need, so
// the user sees which value to change.
QString runsOver(int n, const QString &what, double size, double gap, double margin, const QString &edge,
                 double need, double page, const QString &dimension)
{
    return QStringLiteral("%1 %2 of %3 with %4 gaps, %5 from the %6 edge, need %7; the page is %8 %9.")
        .arg(n)
        .arg(what, mm(size), mm(gap), mm(margin), edge, mm(need), mm(page), dimension);
}

} // namespace

QRectF LabelLayout::cell(int index) const
{
    // Cells are numbered along the rows: with 3 columns, index 4 is row 1, column 1, one label
    // width and column gap right and one label height and row gap down from the first cell.
    const int r = index / columns;
    const int c = index % columns;
    return {left + c * (label.width() + columnGap), top + r * (label.height() + rowGap), label.width(),
            label.height()};
}

int LabelLayout::cellAt(QPointF point) const
{
    // Tries the cells in order and returns the first that holds the point, so a point in a gap or
    // outside every cell falls through to -1.
    for (int i = 0; i < perPage(); ++i)
        if (cell(i).contains(point))
            return i;
    return -1;
}

QString layoutProblem(const LabelLayout &l)
{
    // The checks run in this order and the first that fails is returned, so sizes and counts are
    // known to be positive before the reach sums below are taken.
    if (l.rows < 1 || l.columns < 1)
        return QStringLiteral("A sheet needs at least one row and one column of labels.");
    if (l.label.width() <= 0 || l.label.height() <= 0)
        return QStringLiteral("The labels must be wider and higher than 0 mm.");
    if (l.page.width() <= 0 || l.page.height() <= 0)
        return QStringLiteral("The page must be wider and higher than 0 mm.");
    if (l.top < 0 || l.left < 0 || l.columnGap < 0 || l.rowGap < 0)
        return QStringLiteral("Margins and gaps cannot be below 0 mm.");
    const double width = reach(l.left, l.columns, l.label.width(), l.columnGap);
    // A centred margin that rounds up by half a thousandth still passes: on a 210 mm page the grid
    // may reach 210.005 mm.
    if (width > l.page.width() + Slack)
        return runsOver(l.columns, l.columns == 1 ? QStringLiteral("column") : QStringLiteral("columns"),
                        l.label.width(), l.columnGap, l.left, QStringLiteral("left"), width, l.page.width(),
                        QStringLiteral("wide"));
    const double height = reach(l.top, l.rows, l.label.height(), l.rowGap);
    if (height > l.page.height() + Slack)
        return runsOver(l.rows, l.rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"), l.label.height(),
                        l.rowGap, l.top, QStringLiteral("top"), height, l.page.height(), QStringLiteral("high"));
    return {};
}

LabelLayout centredLayout(const QString &name, QSizeF page, int rows, int columns, QSizeF label, double columnGap,
                          double rowGap)
{
    LabelLayout l;
    l.name = name;
    l.page = page;
    l.rows = rows;
    l.columns = columns;
    l.label = label;
    l.columnGap = columnGap;
    l.rowGap = rowGap;
    // The margin is half of what the grid leaves of the page, rounded to a thousandth: a 210 mm
    // page with 3 labels of 63.5 mm and 2.5 mm gaps leaves 14.5 mm, so left is 7.25. A grid larger
    // than the page gives a negative margin, which layoutProblem then rejects.
    l.left = std::round((page.width() - reach(0, columns, label.width(), columnGap)) / 2 * 1000) / 1000;
    l.top = std::round((page.height() - reach(0, rows, label.height(), rowGap)) / 2 * 1000) / 1000;
    return l;
}

LabelLayout rollLayout(const QString &name, QSizeF label)
{
    // The page is the label itself, so both margins come out 0.
    return centredLayout(name, label, 1, 1, label);
}

QList<LabelLayout> builtInLayouts()
{
    const QSizeF a4(210, 297);
    const QSizeF letter(215.9, 279.4);
    // The standard sheets' own margins and gaps, which centre their grids.
    LabelLayout a4of21 = centredLayout(QStringLiteral("A4, 21 labels 63.5 x 38.1 mm"), a4, 7, 3, {63.5, 38.1}, 2.5);
    LabelLayout a4of14 = centredLayout(QStringLiteral("A4, 14 labels 99.1 x 38.1 mm"), a4, 7, 2, {99.1, 38.1}, 2.5);
    // With no gaps, 3 labels of 70 mm fill the 210 mm width, so left is 0, and 8 rows of 37 mm
    // leave 0.5 mm above and below.
    LabelLayout a4of24 = centredLayout(QStringLiteral("A4, 24 labels 70 x 37 mm"), a4, 8, 3, {70, 37});
    LabelLayout a4of65 = centredLayout(QStringLiteral("A4, 65 labels 38.1 x 21.2 mm"), a4, 13, 5, {38.1, 21.2}, 2.5);
    LabelLayout letterOf30 =
        centredLayout(QStringLiteral("US Letter, 30 labels 66.7 x 25.4 mm"), letter, 10, 3, {66.675, 25.4}, 3.175);
    a4of21.left = 7.2; // the sheet's own margin, a twentieth of a millimetre off the middle
    // The list order is the order offered, with a4of21 first.
    QList<LabelLayout> all{a4of21, a4of14, a4of24, a4of65, letterOf30,
                           rollLayout(QStringLiteral("Roll, 62 x 29 mm"), {62, 29}),
                           rollLayout(QStringLiteral("Roll, 57 x 32 mm"), {57, 32}),
                           rollLayout(QStringLiteral("Roll, 54 x 25 mm"), {54, 25})};
    return all;
}

namespace savedLayouts {

namespace {

const QString ArrayKey = QStringLiteral("LabelLayouts");
const QString LastGroup = QStringLiteral("LabelLayoutLast");

void write(QSettings &s, const LabelLayout &l)
{
    // These keys must match the ones read reads back; a key renamed on one side alone is lost on
    // the next read.
    s.setValue("name", l.name);
    s.setValue("pageWidth", l.page.width());
    s.setValue("pageHeight", l.page.height());
    s.setValue("rows", l.rows);
    s.setValue("columns", l.columns);
    s.setValue("top", l.top);
    s.setValue("left", l.left);
    s.setValue("columnGap", l.columnGap);
    s.setValue("rowGap", l.rowGap);
    s.setValue("labelWidth", l.label.width());
    s.setValue("labelHeight", l.label.height());
    s.setValue("border", l.border);
    s.setValue("particulars", l.content.particulars);
    s.setValue("brand", l.content.brand);
    s.setValue("bin", l.content.bin);
    s.setValue("price", l.content.price);
    s.setValue("userField", l.content.userField);
    s.setValue("code", int(l.content.code));
}

std::optional<LabelLayout> read(QSettings &s)
{
    LabelLayout l;
    l.name = s.value("name").toString();
    l.page = {s.value("pageWidth").toDouble(), s.value("pageHeight").toDouble()};
    l.rows = s.value("rows").toInt();
    l.columns = s.value("columns").toInt();
    l.top = s.value("top").toDouble();
    l.left = s.value("left").toDouble();
    l.columnGap = s.value("columnGap").toDouble();
    l.rowGap = s.value("rowGap").toDouble();
    l.label = {s.value("labelWidth").toDouble(), s.value("labelHeight").toDouble()};
    l.border = s.value("border").toBool();
    // Missing keys fall back to the LabelContent defaults: particulars and price shown, code 1, a
    // barcode. Any stored number outside 0 to 2 also becomes a barcode.
    l.content.particulars = s.value("particulars", true).toBool();
    l.content.brand = s.value("brand").toBool();
    l.content.bin = s.value("bin").toBool();
    l.content.price = s.value("price", true).toBool();
    l.content.userField = s.value("userField").toString();
    const int code = s.value("code", 1).toInt();
    l.content.code = code >= 0 && code <= 2 ? LabelCode(code) : LabelCode::Barcode;
    // A hand-edited settings file may hold anything: what does not fit is left out.
    if (l.name.isEmpty() || !layoutProblem(l).isEmpty())
        return std::nullopt;
    return l;
}

void writeAll(QSettings &s, const QList<LabelLayout> &layouts)
{
    // Removing the array first clears items past the new size that a longer earlier list left,
    // which beginWriteArray alone would keep.
    s.remove(ArrayKey);
    s.beginWriteArray(ArrayKey, int(layouts.size()));
    for (int i = 0; i < layouts.size(); ++i) {
        s.setArrayIndex(i);
        write(s, layouts[i]);
    }
    s.endArray();
    // sync writes to storage now, so status() read right after it reports a failed write.
    s.sync();
}

} // namespace

QList<LabelLayout> all(QSettings &s)
{
    QList<LabelLayout> layouts;
    const int n = s.beginReadArray(ArrayKey);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        // Items that read rejects are skipped, so positions in the result can differ from indexes
        // in the settings.
        if (auto l = read(s))
            layouts.append(*l);
    }
    s.endArray();
    return layouts;
}

QString save(QSettings &s, const LabelLayout &layout)
{
    // The name is stored trimmed and names compare case-insensitively here and in remove, so "my
    // sheet " replaces a saved "My Sheet".
    const QString name = layout.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Give the layout a name.");
    for (const LabelLayout &b : builtInLayouts())
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("\"%1\" is the name of a built-in layout.").arg(name);
    if (QString problem = layoutProblem(layout); !problem.isEmpty())
        return problem;
    LabelLayout kept = layout;
    kept.name = name;
    QList<LabelLayout> layouts = all(s);
    auto same = std::find_if(layouts.begin(), layouts.end(),
                             [&](const LabelLayout &l) { return l.name.compare(name, Qt::CaseInsensitive) == 0; });
    // A layout of the same name is replaced in place, keeping its position in the list.
    if (same != layouts.end())
        *same = kept;
    else
        layouts.append(kept);
    writeAll(s, layouts);
    if (s.status() != QSettings::NoError)
        return QStringLiteral("The layout could not be kept in the settings file.");
    return {};
}

void remove(QSettings &s, const QString &name)
{
    QList<LabelLayout> layouts = all(s);
    layouts.removeIf([&](const LabelLayout &l) { return l.name.compare(name, Qt::CaseInsensitive) == 0; });
    // The list is rewritten even when no name matched.
    writeAll(s, layouts);
}

void setLast(QSettings &s, const LabelLayout &layout)
{
    // The last layout is written with the same keys as an array item, but in a group outside the
    // array.
    s.beginGroup(LastGroup);
    write(s, layout);
    s.endGroup();
    s.sync();
}

std::optional<LabelLayout> last(QSettings &s)
{
    s.beginGroup(LastGroup);
    // When nothing was kept, the missing name makes read give no layout.
    auto l = read(s);
    s.endGroup();
    return l;
}

} // namespace savedLayouts

} // namespace kvl
