#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

namespace kvl {

// How a label shows the entry's code.
enum class LabelCode {
    None,
    Barcode, // EAN-13, EAN-8, UPC-A, UPC-E or Code 128, as the code is
    QrCode,
};

// What each label of a layout shows, top to bottom: the Particulars, Brand, Bin, one user field,
// the price, and the entry's first code with its digits under it.
struct LabelContent
{
    bool particulars = true;
    bool brand = false;
    bool bin = false;
    bool price = true;
    QString userField; // empty: none
    LabelCode code = LabelCode::Barcode;

    bool operator==(const LabelContent &) const = default;
};

// A sheet (or roll) of labels: all sizes in millimetres. Labels are laid out in rows from the
// top left corner: the first label at (left, top), the next one a label width and a column gap
// to the right, the next row a label height and a row gap below. A roll holds one label a page.
struct LabelLayout
{
    QString name;
    QSizeF page;        // width, height
    int rows = 1;
    int columns = 1;
    double top = 0;     // page edge to the first row
    double left = 0;    // page edge to the first column
    double columnGap = 0;
    double rowGap = 0;
    QSizeF label;       // width, height
    bool border = false;
    LabelContent content;

    int perPage() const { return rows * columns; }
    // The rectangle of a cell of the page, numbered from 0 along the rows.
    QRectF cell(int index) const;
    // The cell under a point of the page, or -1 between and outside the labels.
    int cellAt(QPointF point) const;
    bool operator==(const LabelLayout &) const = default;
};

// Why a layout cannot be printed (sizes not above zero, labels that run past the page edge), or
// an empty text when it fits.
QString layoutProblem(const LabelLayout &layout);

// The sheets and rolls the program knows: A4 sheets of 21, 14, 24 and 65, US Letter 30, and
// rolls of 62 x 29, 57 x 32 and 54 x 25 mm. The first is the one offered at first.
QList<LabelLayout> builtInLayouts();
// A layout whose grid sits in the middle of its page: the margins follow from the page, the
// label size and the gaps.
LabelLayout centredLayout(const QString &name, QSizeF page, int rows, int columns, QSizeF label,
                          double columnGap = 0, double rowGap = 0);
// A roll: one label a page, the page the label's size.
LabelLayout rollLayout(const QString &name, QSizeF label);

// The layouts the user saved under names, kept in the program's settings.
namespace savedLayouts {
QList<LabelLayout> all(QSettings &settings);
// Keeps a layout under its name, replacing one of that name. Refuses (returns why) a layout that
// does not fit, an empty name, or the name of a built-in layout.
QString save(QSettings &settings, const LabelLayout &layout);
void remove(QSettings &settings, const QString &name);
// The layout chosen last time, and what its labels showed.
void setLast(QSettings &settings, const LabelLayout &layout);
std::optional<LabelLayout> last(QSettings &settings);
} // namespace savedLayouts

} // namespace kvl
