#include "RecordGrid.h"

#include "common/CharAdvances.h"
#include "store/RecordSetModel.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <array>
#include <optional>

namespace kvl {

namespace {

constexpr int minColumnWidth = 60;
constexpr int maxColumnWidth = 280;
constexpr int cellPadding = 16;    // the cell's margins and grid line
constexpr int headingPadding = 24; // the heading's margins and a sort mark

// How wide a text can be at most without shaping it: the sum of its characters' advances when
// they all take the same room alone as within a text, and a few pixels against rounding.
class WidthBound
{
public:
    explicit WidthBound(const QFontMetrics &metrics)
        : m_advances([metrics](QStringView c) { return double(std::max(0, metrics.horizontalAdvance(c.toString()))); })
    {}

    // True when the text certainly takes no more than the width.
    bool fits(QStringView text, int width)
    {
        const std::optional<double> sum = m_advances.sum(text);
        return sum && *sum + slack <= width;
    }

private:
    static constexpr int slack = 2;
    CharAdvances m_advances;
};

// Paints a cell of the grid: its background as the style has it (selection, alternate rows),
// its value on one line, shortened with "..." when the column is narrower, and the focus frame.
// The grid's cells hold plain text only, so this leaves out what the general delegate does for
// every cell (a text layout, icons, check boxes), which makes the first screen of a large
// category show sooner.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);

        QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const QRect box = option.rect.adjusted(margin, 0, -margin, 0);
            const QFontMetrics &metrics = option.fontMetrics;
            // A value of several lines shows on one, as in the general delegate.
            if (text.contains(u'\n') || text.contains(u'\r'))
                text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
            // Only a text that may be too wide is measured; a short one fits on any account.
            if (!bound(option.font, metrics).fits(text, box.width()) && metrics.horizontalAdvance(text) > box.width())
                text = metrics.elidedText(text, Qt::ElideRight, box.width());
            const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                               : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                        : QPalette::Inactive;
            painter->save();
            painter->setClipRect(option.rect);
            painter->setFont(option.font);
            painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected)
                                                            ? QPalette::HighlightedText
                                                            : QPalette::Text));
            const int baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
            painter->drawText(QPoint(box.left(), baseline), text);
            painter->restore();
        }
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            focus.rect = option.rect;
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = option.palette.color(QPalette::Normal, (option.state & QStyle::State_Selected)
                                                                               ? QPalette::Highlight
                                                                               : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }

private:
    WidthBound &bound(const QFont &font, const QFontMetrics &metrics) const
    {
        if (!m_bound || m_boundFont != font) {
            m_bound.emplace(metrics);
            m_boundFont = font;
        }
        return *m_bound;
    }

    mutable std::optional<WidthBound> m_bound;
    mutable QFont m_boundFont;
};

// The row numbers at the left of the grid. Its width comes from the numbers' sizes, which the
// general header measures one by one for the first and the last hundred rows each time the grid
// opens a table. Where the font's digits are all equally wide (as in most fonts), a number's size
// depends on how many digits it has only, so each count of digits is measured once.
class RowNumberHeader : public QHeaderView
{
public:
    explicit RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

    // Wide enough for the numbers of every row the model can come to have: a large category's
    // rows arrive after it has opened, and the grid's columns must not move aside then.
    QSize sizeHint() const override
    {
        QSize hint = QHeaderView::sizeHint();
        const auto *records = qobject_cast<const RecordSetModel *>(model());
        const int shown = count();
        if (!records || shown == 0 || !equalDigits())
            return hint;
        const qsizetype digitsToCome =
            QString::number(records->rowCountAtMost()).size() - QString::number(shown).size();
        if (digitsToCome > 0) {
            QFont bold = font(); // as the numbers are measured
            bold.setBold(true);
            hint.rwidth() += int(digitsToCome) * QFontMetrics(bold).horizontalAdvance(QLatin1Char('0'));
        }
        return hint;
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QString number = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        if (!equalDigits() || number.isEmpty() || !std::all_of(number.cbegin(), number.cend(), [](QChar c) {
                return c >= u'0' && c <= u'9';
            }))
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        const auto digits = size_t(number.size());
        if (digits >= m_sizes.size())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        QSize &size = m_sizes[digits];
        if (!size.isValid())
            size = QHeaderView::sectionSizeFromContents(logicalIndex);
        return size;
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_sizes.fill(QSize());
            m_equalDigits.reset();
        }
        QHeaderView::changeEvent(event);
    }

private:
    bool equalDigits() const
    {
        if (!m_equalDigits) {
            // The header measures its numbers in bold, as a highlighted row shows them.
            bool equal = true;
            for (const bool bold : {false, true}) {
                QFont shown = font();
                shown.setBold(bold);
                const QFontMetrics metrics(shown);
                const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
                for (char digit = '1'; digit <= '9'; ++digit)
                    equal = equal && metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
            }
            m_equalDigits = equal;
        }
        return *m_equalDigits;
    }

    mutable std::array<QSize, 16> m_sizes; // by the count of digits
    mutable std::optional<bool> m_equalDigits;
};

// While a large category's count has not arrived, the grid shows its first rows only: a key in the
// grid or a press on its scroll bar, which may go beyond them (Ctrl+End, the thumb dragged to the
// end), has the table counted and every row added before it is handled.
class CountBeforeMoving : public QObject
{
public:
    explicit CountBeforeMoving(QTableView *grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            if (auto *model = qobject_cast<RecordSetModel *>(m_grid->model()))
                model->completeCount();
        }
        return false;
    }

private:
    QTableView *m_grid;
};

} // namespace

void configureRecordGrid(QTableView *grid)
{
    // The row-number header takes over the settings of the one it replaces.
    const QHeaderView *rows = grid->verticalHeader();
    auto *numbers = new RowNumberHeader(grid);
    numbers->setMinimumSectionSize(rows->minimumSectionSize());
    numbers->setDefaultSectionSize(rows->defaultSectionSize());
    numbers->setHighlightSections(rows->highlightSections());
    numbers->setSectionsClickable(rows->sectionsClickable());
    numbers->setVisible(!rows->isHidden());
    grid->setVerticalHeader(numbers);
    grid->setItemDelegate(new GridCellDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Ctrl+click and Shift+click choose several rows (for labels and codes); a click chooses one.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStretchLastSection(false);
    auto *counting = new CountBeforeMoving(grid);
    grid->installEventFilter(counting);
    grid->verticalScrollBar()->installEventFilter(counting);
}

void sizeGridColumns(QTableView *grid, int sampleRows)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    const QFontMetrics cells(grid->font());
    const QFontMetrics heading(grid->horizontalHeader()->font());
    const int rows = std::min(model->rowCount(), std::max(0, sampleRows));
    WidthBound bound(cells);
    for (int c = 0; c < model->columnCount(); ++c) {
        int width = std::max(minColumnWidth,
                             heading.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + headingPadding);
        for (int r = 0; r < rows && width < maxColumnWidth; ++r) {
            const QString text = model->index(r, c).data().toString();
            // A text that could not widen the column at its widest is not measured.
            if (!bound.fits(text, width - cellPadding))
                width = std::max(width, cells.horizontalAdvance(text) + cellPadding);
        }
        grid->setColumnWidth(c, std::clamp(width, minColumnWidth, maxColumnWidth));
    }
}

} // namespace kvl
