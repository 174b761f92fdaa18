#pragma once

#include "LabelLayout.h"

#include <QWidget>

#include <functional>

namespace kvl {

// The small picture of a sheet: its cells, the ones the labels fill on the first page shaded, the
// start cell marked. A click on a cell chooses it as the start.
class SheetPicture : public QWidget
{
    Q_OBJECT

public:
    explicit SheetPicture(QWidget *parent);

    std::function<void(int cell)> chosen;

    void show(const LabelLayout &layout, int start, int filled);
    const LabelLayout &layout() const { return m_layout; }
    // Where the page and a cell are drawn in the widget.
    QRectF pageRect() const;
    QRectF cellRect(int cell) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    LabelLayout m_layout;
    int m_start = 0;
    int m_filled = 0;
};

} // namespace kvl
