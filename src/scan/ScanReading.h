#pragma once

#include "CodeStore.h"

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace kvl {

class CodeIndex;
class RecordSet;
class RecordView;

// What a box that takes scans does with the text a hand scanner typed, shared by the tool bar's
// scan box and the Scan window: when a scan ends, what the code is and who holds it, and the
// entry shown in the main window.

// Calls scanned when the box's scan ends: on Enter, and on Tab when the box holds text (a scanner
// set to end its codes with Tab), which then keeps the focus.
void takeScansFrom(QLineEdit *box, std::function<void()> scanned);

// The tree key of the category table that holds a code: main, sub and table, in capitals.
QString nodeKeyOf(const CodeHolder &holder);

// A scanned text looked up in the index of the data folder.
struct ScanLookup
{
    QString code;                     // the code as checked; empty when the check refused it
    std::optional<CodeHolder> holder; // the entry that holds it
    QString problem;                  // why no entry was found: refused, unknown, run together, unreadable
    bool unknown = false;             // a sound code that no entry holds: it may be given to one
};
ScanLookup lookUpScan(CodeIndex &index, const QString &typed);

// Shows the entry that holds a code: its category opened in the record view (unless it is open
// already) and its row current. Returns why it could not be shown, or an empty text.
QString showScannedEntry(RecordView &view, const CodeHolder &holder, const QString &code);

// A field of the record set's current entry as text; empty when there is no such field or entry.
QString currentText(const RecordSet &records, const QString &field);

} // namespace kvl
