#pragma once

#include <functional>

namespace kvl {

// What the entry form and the record commands ask of the main window. The main window fills
// these in; an empty one is skipped.
struct RecordViewHooks
{
    std::function<void()> displayAll;           // show the whole table again after a search that hid fields
    std::function<void(bool)> enableControlPad; // EnableDisableControlPad
    std::function<void()> showGrid;             // make DG1 visible (the control pad hides it)
    std::function<void()> focusTree;            // give the focus to TV1
    std::function<void()> reselectNode;         // mark the selected node of TV1 selected again
    std::function<void()> refreshView;          // after a save: reselect the node, refresh DG1, setPicture
};

} // namespace kvl
