/*
 * Implements the pure text checks and the thin parts that show their messages. The character check
 * walks the refused list and reports the first list character present. The date check tests a
 * fixed DD/MM/YYYY layout step by step, each step with its own CheckText message, which
 * isValidDate and checkDate both reuse. Quantity details split at the first ':' and the first ';'
 * after it, and the key filters judge each keystroke from its key code, modifiers and typed text.
 */
#include "common/Validation.h"

namespace kvl {

// ---- Character check ----------------------------------------------------------------------

Message EntryCheck::message() const
{
    switch (outcome) {
    case Empty:
        return {CheckText::EmptyEntry.toString(), CheckText::EmptyEntryTitle.toString(), MsgIcon::Exclamation};
    case RefusedChar:
        return {refused + CheckText::NotAllowed.toString(), CheckText::RefusedCharTitle.toString(),
                MsgIcon::Exclamation};
    case Accepted:
        break;
    }
    // An accepted check falls through to a default Message with empty text and title and no icon.
    return {};
}

EntryCheck isInvalidEntry(QStringView text, QStringView refusedChars, bool required)
{
    if (required && text.isEmpty())
        return {EntryCheck::Empty, {}};
    // The list is walked, not the text: for "a#b!" against a list where '!' stands before '#', '!'
    // is reported although '#' comes first in the text.
    for (const QChar c : refusedChars) {
        if (text.contains(c, Qt::CaseSensitive))
            return {EntryCheck::RefusedChar, c};
    }
    return {};
}

EntryCheck checkCategoryName(QStringView text)
{
    const EntryCheck check = isInvalidEntry(text, RefusedChars::CategoryName, true);
    // Only when the character check accepted: "   " is not empty, so it passes isInvalidEntry and
    // is turned into Empty here; an earlier refusal is returned as it was.
    if (!check && text.trimmed().isEmpty())
        return {EntryCheck::Empty, {}};
    return check;
}

// ---- Date check ---------------------------------------------------------------------------

namespace {

// The value of a run of ASCII digits, or -1 when any character is something else.
int digitsValue(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

QString dateErrorMessage(QStringView date)
{
    // Layout first: exactly ten characters with slashes at positions 2 and 5, so "1/2/2020" gets
    // the format message.
    if (date.size() != 10 || date[2] != u'/' || date[5] != u'/')
        return CheckText::DateFormat.toString();
    const int day = digitsValue(date.sliced(0, 2));
    const int month = digitsValue(date.sliced(3, 2));
    const int year = digitsValue(date.sliced(6, 4));
    if (day < 0 || month < 0 || year < 0)
        return CheckText::DateFormat.toString();
    // The checks run month, year, then day, so "00/13/1999" reports the month only.
    if (month < 1 || month > 12)
        return CheckText::DateMonth.toString();
    if (year < 2000)
        return CheckText::DateYear.toString();
    if (day == 0)
        return CheckText::DateDayZero.toString();
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return day > 30 ? CheckText::Date30.toString() : QString();
    case 2:
        // 2000 is a leap year by the 400 rule, so "29/02/2000" passes, while "29/02/2100" gets the
        // 28-day message.
        if (isLeapYear(year))
            return day > 29 ? CheckText::Date29.toString() : QString();
        return day > 28 ? CheckText::Date28.toString() : QString();
    default:
        return day > 31 ? CheckText::Date31.toString() : QString();
    }
}

bool isValidDate(QStringView date)
{
    return dateErrorMessage(date).isEmpty();
}

bool checkDate(QStringView date, Services &services)
{
    const QString why = dateErrorMessage(date);
    if (why.isEmpty())
        return true;
    services.message(why, CheckText::InvalidDateTitle.toString(), MsgIcon::Exclamation);
    return false;
}

// ---- Quantity details ---------------------------------------------------------------------

static const QString NotAvailable = QStringLiteral("N/A");

QString getMaxQty(QStringView qtyDetails)
{
    const qsizetype p = qtyDetails.indexOf(u':');
    return p < 0 ? NotAvailable : qtyDetails.first(p).toString();
}

QString getMinQty(QStringView qtyDetails)
{
    const qsizetype p = qtyDetails.indexOf(u':');
    // The ';' is sought only after the ':', so "5;x:2" has no minimum and gives "N/A", while
    // "5:2;a;b" gives "2".
    const qsizetype q = p < 0 ? -1 : qtyDetails.indexOf(u';', p);
    return q < 0 ? NotAvailable : qtyDetails.sliced(p + 1, q - p - 1).toString();
}

QString getQtyNarration(QStringView qtyDetails)
{
    const qsizetype q = qtyDetails.indexOf(u';');
    // The narration starts after the first ';' anywhere, regardless of the ':', so "5:2;a:b;c"
    // gives "a:b;c" and "5;x:2" gives "x:2".
    return q < 0 ? NotAvailable : qtyDetails.sliced(q + 1).toString();
}

QString buildQtyDetails(QStringView maxQty, QStringView minQty, QStringView narration)
{
    QString value;
    value.reserve(maxQty.size() + minQty.size() + narration.size() + 2);
    // buildQtyDetails("5","2","n") gives "5:2;n", which the getters read back as 5, 2 and n. That
    // holds as long as the maximum holds no ':' or ';' and the minimum no ';'.
    value.append(maxQty).append(u':').append(minQty).append(u';').append(narration);
    return value;
}

// ---- Price completion ---------------------------------------------------------------------

QString completePrice(QStringView text)
{
    if (text.isEmpty())
        return QStringLiteral("0.00");
    const qsizetype stop = text.indexOf(u'.');
    // Only the first full stop counts: "1.2.3" is left as it stands, and "." becomes ".00".
    if (stop < 0)
        return text.toString() + QLatin1String(".00");
    if (stop == text.size() - 1)
        return text.toString() + QLatin1String("00");
    return text.toString();
}

// ---- Key filters --------------------------------------------------------------------------

KeyFilter keyFilterForField(QStringView label)
{
    if (label == u"Quantity" || label == u"Price")
        return KeyFilter::Number;
    if (label == u"Date")
        return KeyFilter::Date;
    return KeyFilter::None;
}

LeaveRule leaveRuleForField(QStringView label)
{
    if (label == u"Date")
        return LeaveRule::CheckDate;
    if (label == u"Price")
        return LeaveRule::CompletePrice;
    return LeaveRule::None;
}

namespace {

// A key that stands for a character of its own (letters, digits, signs), not a named key.
bool isCharacterKeyCode(int key)
{
    // In Qt, character keys have codes below Key_Escape and named keys have codes from there up.
    return key > 0 && key < Qt::Key_Escape;
}

// The characters a filtered box takes besides backspace.
bool isFilterChar(KeyFilter filter, QChar c)
{
    const QChar extra = filter == KeyFilter::Number ? u'.' : u'/';
    return (c >= u'0' && c <= u'9') || c == extra;
}

} // namespace

bool isControlCharacterKey(const KeyStroke &stroke)
{
    return isCharacterKeyCode(stroke.key) && (stroke.modifiers & (Qt::ControlModifier | Qt::MetaModifier));
}

bool isCharacterKey(const KeyStroke &stroke)
{
    if (stroke.key == Qt::Key_Backspace)
        return false;
    return isControlCharacterKey(stroke) || (!stroke.text.isEmpty() && stroke.text.at(0).isPrint());
}

bool passesKeyFilter(KeyFilter filter, const KeyStroke &stroke)
{
    if (filter == KeyFilter::None || stroke.key == Qt::Key_Backspace)
        return true;

    // Paste keys that type no character of their own.
    if (stroke.key == Qt::Key_Paste || (stroke.key == Qt::Key_Insert && (stroke.modifiers & Qt::ShiftModifier)))
        return false;
    // Control keys that arrive as characters (Ctrl+V and the like).
    if (isControlCharacterKey(stroke))
        return false;
    const bool characterKey = isCharacterKeyCode(stroke.key);

    // Keys that type nothing (arrows, Home, End, dead keys) pass, and so do the control codes
    // that Enter, Tab, Esc and Delete carry; every character typed must be an allowed one.
    for (const QChar c : stroke.text) {
        // A disallowed character blocks the key when its key code is a character key or when the
        // character is printable. With Number, '5' passes and 'a' fails, and Enter (a named key
        // typing a non-printable "\r") passes.
        if (!isFilterChar(filter, c) && (characterKey || c.isPrint()))
            return false;
    }
    return true;
}

bool fitsKeyFilter(KeyFilter filter, QStringView text)
{
    if (filter == KeyFilter::None)
        return true;
    for (const QChar c : text) {
        // An empty text fits every filter; "12.5" fits Number but not Date, and "01/02/2020" fits
        // Date only.
        if (!isFilterChar(filter, c))
            return false;
    }
    return true;
}

} // namespace kvl
