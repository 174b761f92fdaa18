#pragma once

#include "common/Validation.h"

class QLineEdit;

namespace kvl {

class Services;

// Key filters and leave-the-box rules for text boxes, installed on a QLineEdit and owned by it
// (they go away with the box). They can be installed on any box at any time; installing again
// replaces the earlier filter or rule of the same sort, and a box carries at most one filter
// and one leave rule.
//
// How the entry form uses them, for each field box it builds:
//
//     auto *box = new QLineEdit(this);
//     installFieldRules(box, fieldName, ctx.services());
//     // "Quantity", "Price": number filter; "Price" completes itself to two decimals on leaving.
//     // "Date": date filter (at most 10 characters); on leaving, the date check.
//     // Any other field: nothing.
//
// and for the two quantity-limit boxes:
//
//     installNumberFilter(TxtMaxQty);
//     installNumberFilter(TxtMinQty);
//
// A filtered box discards every key its filter refuses before the box sees it (see
// passesKeyFilter), and has no input method, so every typed character comes through the filter.
// Text put in by code, by the context menu or by drag and drop is not filtered: the checks run
// when the entry is saved.
//
// Leaving a box means the focus moving to another control of the same window: switching to
// another window or opening the box's context menu does not count. A price is completed at
// once. The date check runs right after the focus has moved, from the event loop, so that its
// message box never opens inside the focus change and a button's pressed() handler has run
// first: the entry form's Close puts "01/01/2000" into the Date box in pressed(), and the check
// then passes. A box that is hidden by then is not checked. When the check refuses the date,
// its message is shown through `services` and the focus goes back into the box.

void installKeyFilter(QLineEdit *box, KeyFilter filter);
void installNumberFilter(QLineEdit *box); // digits, full stop, backspace
void installDateFilter(QLineEdit *box);   // digits, "/", backspace; also sets the box's maximum length to DateLength

void installLeaveRule(QLineEdit *box, LeaveRule rule, Services &services);
void installPriceCompletion(QLineEdit *box);
void installDateCheck(QLineEdit *box, Services &services);

// The key filter and the leave rule of an entry form field box, chosen by its label.
void installFieldRules(QLineEdit *box, QStringView label, Services &services);

} // namespace kvl
