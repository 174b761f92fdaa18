#pragma once

#include "CodeStore.h"

#include <QWidget>

namespace kvl {

// The sheet of a stocktake as the Scan window shows it in its Count mode: every entry of the
// count's scope with its book quantity, counted quantity and difference, and the count's own
// commands (Apply, the count report). The Scan window hands it each scan of that mode.
class CountSheet : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // What one scan did to the count, said in the Scan window's own line.
    struct Step
    {
        QString line;          // "4006381333931: \"Pliers\" counted 7 (book 5, +2)"
        bool problem = false;  // refused (an entry outside the count's scope, no count open): the line is red
        double counted = 0;    // the entry's counted quantity after the scan
        double book = 0;       // its Quantity in the category
    };

    // Makes a count ready to take scans: the one saved in the data folder is resumed, or a new one
    // is started after asking its scope. False when the user declines to start one.
    virtual bool open() = 0;
    // Whether a count is open now.
    virtual bool isOpen() const = 0;
    // Adds a quantity to the counted quantity of the entry that holds the scanned code; a negative
    // quantity takes a scan back (the Scan window's Undo last). The count is saved before this returns.
    virtual Step count(const CodeHolder &holder, double quantity) = 0;
};

} // namespace kvl
