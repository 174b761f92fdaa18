#pragma once

#include "common/Services.h"

#include <QString>
#include <QStringView>
#include <Qt>

// The shared checks of typed values: the character check of names and entries, the date check,
// the parts of a quantity-details value, price completion and the key filters of the entry
// form's boxes, all as pure functions of text. The widget side (message boxes, emptying a box,
// the focus, installing a filter on a QLineEdit) lives in common/BoxChecks.h and
// common/KeyFilters.h.

namespace kvl {

// The characters each screen refuses in a typed name or value. Every list is searched in its
// own order, so when a text holds several of them the one that comes first in the list is
// the one reported. Repeated characters are kept as they stand.
namespace RefusedChars {

// New category names (Add Category, Rename). The hyphen and the blank are allowed.
inline constexpr QStringView CategoryName = u",./?><;':][{}\\|=+_()*&^%$#@!~`\"";
// Field names in the field list of a new category and in Add Field.
inline constexpr QStringView FieldName = u",./<>?;':[]{}\\|=+-_)(*&^%$#@!`~\"";
// A new name given to a field.
inline constexpr QStringView ColumnRename = u"<>.,/?'\"\";:{}][\\|=+-_)(*&^%$#@!`~";
// A new password.
inline constexpr QStringView Password = u":;,./<>?'][}{|\\=+-_)(*&^%$#@!`~\"";
// The name of a web page.
inline constexpr QStringView PageName = u":,;?/><].[}{=+|\\)($#@!%^&*-_~`";
// The maximum and minimum quantity boxes when a new entry is saved.
inline constexpr QStringView QtyLimit = u"/?><,.:\"\"':;}{[]|+=\\_-)(*&^%$#@!~`";
// The same when an edited entry is saved: a full stop is accepted there.
inline constexpr QStringView QtyLimitNoStop = u"/?><,:\"\"':;}{[]|+=\\_-)(*&^%$#@!~`";
// Every field box of an entry; a value searched for across categories.
inline constexpr QStringView Brackets = u"<>}{[])(";
// The quantity of a stock operation.
inline constexpr QStringView StockBrackets = u"<>{}[])(";
// A value changed in the query builder.
inline constexpr QStringView ValueBrackets = u"[]{})(";

} // namespace RefusedChars

// The message texts and titles of the checks, exactly as the user sees them.
namespace CheckText {

inline constexpr QStringView EmptyEntry = u"Please provide a valid entry.";
inline constexpr QStringView EmptyEntryTitle = u"Invalid Entry";
inline constexpr QStringView NotAllowed = u" not allowed."; // follows the refused character
inline constexpr QStringView RefusedCharTitle = u"Invalid Character Found";

inline constexpr QStringView DateFormat = u"Invalid Date Format.Please enter in the format 'DD/MM/YYYY'";
inline constexpr QStringView DateMonth = u"Invalid Month.Please enter between 1 && 12";
inline constexpr QStringView DateYear = u"Years before 2000 cannot be entered.";
inline constexpr QStringView DateDayZero = u"Invalid Day.The day cannot be 00.";
inline constexpr QStringView Date31 = u"You can't have more than 31 days in a month.";
inline constexpr QStringView Date30 = u"You can't have more than 30 days in this month.";
inline constexpr QStringView Date29 = u"You can't have more than 29 days in this month.";
inline constexpr QStringView Date28 = u"You can't have more than 28 days in this month.";
inline constexpr QStringView InvalidDateTitle = u"Invalid Date Format";

} // namespace CheckText

// ---- Character check ----------------------------------------------------------------------

// The outcome of the character check. Converts to true when the entry is refused.
struct EntryCheck
{
    enum Outcome { Accepted, Empty, RefusedChar };
    Outcome outcome = Accepted;
    QChar refused; // with RefusedChar: the first character of the list found in the text

    explicit operator bool() const { return outcome != Accepted; }
    // The message box to show for a refusal (exclamation, OK): "Please provide a valid
    // entry." / "Invalid Entry", or "<c> not allowed." / "Invalid Character Found".
    Message message() const;
};

// Checks a typed text against a list of refused characters. With `required` an empty text is
// refused (a text of blanks is not empty). Otherwise the list is searched from its first
// character to its last, exact and case-sensitive; the first one that occurs anywhere in the
// text is reported. An empty list refuses nothing.
EntryCheck isInvalidEntry(QStringView text, QStringView refusedChars, bool required);

// The check of a new category name: the character check with the characters refused in a
// category name, empty refused. A name of blanks only counts as empty: it would name a folder, a
// file or a table that the category list file cannot give back.
EntryCheck checkCategoryName(QStringView text);

// ---- Date check ---------------------------------------------------------------------------

// Why the text is not a date written DD/MM/YYYY (one of the CheckText date messages), or an
// empty text when it is one. Day, month and year are plain ASCII digits; the year is 2000 or
// later; February has 29 days in leap years of the Gregorian calendar. Any text is safe to
// pass.
QString dateErrorMessage(QStringView date);

// True when the text is a valid DD/MM/YYYY date; dateErrorMessage(date) says why it is not.
bool isValidDate(QStringView date);

// The date check as its callers use it: on a refusal shows dateErrorMessage(date) with the
// title "Invalid Date Format" (exclamation, OK) and returns false.
bool checkDate(QStringView date, Services &services);

// ---- Quantity details ---------------------------------------------------------------------

// A quantity-details value is maximum ":" minimum ";" narration; the narration may itself hold
// ":" and ";". Each part reads "N/A" when it cannot be found.
QString getMaxQty(QStringView qtyDetails);       // before the first ":"
QString getMinQty(QStringView qtyDetails);       // between the first ":" and the first ";" after it
QString getQtyNarration(QStringView qtyDetails); // after the first ";"
QString buildQtyDetails(QStringView maxQty, QStringView minQty, QStringView narration);

// ---- Price completion ---------------------------------------------------------------------

// A typed price completed to two decimals: "" gives "0.00", "12" gives "12.00", "12." gives
// "12.00"; a text whose first full stop is followed by anything ("12.5", ".5", "12.345") is
// left as it stands.
QString completePrice(QStringView text);

// ---- Key filters and leave-the-box rules of the entry form's boxes -----------------------

// Which keys a box lets through.
enum class KeyFilter {
    None,   // every key
    Number, // digits 0-9, full stop, backspace: Quantity, Price and the two quantity limits
    Date,   // digits 0-9, "/", backspace; the box holds at most DateLength characters
};
inline constexpr int DateLength = 10;

// What happens when the focus leaves a box.
enum class LeaveRule {
    None,
    CheckDate,     // the date check; on a refusal its message, and the focus goes back
    CompletePrice, // completePrice() on the text
};

// The rules of an entry form field box, by its label (the field name, exact).
KeyFilter keyFilterForField(QStringView label);
LeaveRule leaveRuleForField(QStringView label);

// One key press as a box receives it.
struct KeyStroke
{
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text; // the characters it types, if any
};

// A Control or Meta combination of a character key (Ctrl+A, Ctrl+V, ...): it arrives as a
// control character, whether or not the box does anything with it.
bool isControlCharacterKey(const KeyStroke &stroke);
// A key that arrives as a character other than backspace: one that types a printable character,
// or a control character key as above. Keys that type nothing (arrows, Delete, ...) and the
// dialog keys Enter, Tab and Esc are not.
bool isCharacterKey(const KeyStroke &stroke);

// Whether a filtered box lets the key through. Keys that type characters pass only when every
// character is one the filter allows; backspace always passes. Control and Meta combinations
// of character keys (Ctrl+V, Ctrl+X, ...) are discarded, and so are the other paste keys
// (Shift+Insert, the Paste key), so a filtered box cannot be pasted into by keyboard. Keys that
// type nothing (arrows, Home, End, Delete, Tab, Enter, Esc, ...) pass, so moving, deleting and
// the dialog's default button keep working.
bool passesKeyFilter(KeyFilter filter, const KeyStroke &stroke);

// Whether every character of a text is one the filter lets through, that is, whether the text
// could have been typed into a box with that filter. Any text passes KeyFilter::None.
bool fitsKeyFilter(KeyFilter filter, QStringView text);

} // namespace kvl
