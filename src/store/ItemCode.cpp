/*
 * Checks codes typed or scanned for an entry and tells their kind. checkCode trims the text and
 * tries the fixed digit lengths 13, 12 and 8, comparing the last digit with gtinCheckDigit of the
 * others. An 8-digit code that fails as EAN-8 is written out by upcEToUpcA and checked as UPC-A.
 * Every other code falls through to the free-text rule of length and printable ASCII.
 * checkPackedCode cuts off an optional "*pack" ending before handing the rest to checkCode, and
 * inStoreEan13 builds codes with the same check-digit sum.
 */
#include "ItemCode.h"

#include <algorithm>

namespace kvl {

namespace {

// Empty text counts as not all digits, so an empty string never counts as a digit code.
bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int digit(QChar c)
{
    // Gives 0 to 9 only for the ASCII digits; any other character gives a number outside that
    // range.
    return c.unicode() - u'0';
}

bool checkDigitHolds(QStringView code)
{
    // The last character is the check digit and the rest its body; the callers here pass only 8,
    // 12 or 13 digits.
    return gtinCheckDigit(code.first(code.size() - 1)) == digit(code.back());
}

CodeCheck accepted(const QString &text, CodeKind kind)
{
    return {ItemCode{text, kind}, {}};
}

CodeCheck refused(const QString &problem)
{
    return {std::nullopt, problem};
}

QString wrongCheckDigit(const QString &code, CodeKind kind, int expected)
{
    return QStringLiteral("The check digit of the %1 code %2 is wrong: it should be %3, not %4.")
        .arg(codeKindName(kind), code, QString::number(expected), code.back());
}

} // namespace

QString codeKindName(CodeKind kind)
{
    // Code128 breaks out to the shared return below.
    switch (kind) {
    case CodeKind::Ean13:
        return QStringLiteral("EAN-13");
    case CodeKind::Ean8:
        return QStringLiteral("EAN-8");
    case CodeKind::UpcA:
        return QStringLiteral("UPC-A");
    case CodeKind::UpcE:
        return QStringLiteral("UPC-E");
    case CodeKind::Code128:
        break;
    }
    return QStringLiteral("Code 128");
}

int gtinCheckDigit(QStringView digits)
{
    // From the right, the digits count three times and once in turn.
    int sum = 0;
    // Example: the body "1234567" weighs 7×3 + 6 + 5×3 + 4 + 3×3 + 2 + 1×3 = 60, so 10 - 0 gives
    // 10, and the outer % 10 turns that into the check digit 0.
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += digit(digits[digits.size() - 1 - i]) * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

QString upcEToUpcA(QStringView upcE)
{
    if (upcE.size() != 8 || !allDigits(upcE) || (upcE[0] != u'0' && upcE[0] != u'1'))
        return {};
    // The six middle digits; the last of them picks how the UPC-A body is laid out.
    const QString d = upcE.sliced(1, 6).toString();
    QString body;
    // Each layout gives a 10-digit body. Example: "01234565" has d = "123456"; 6 takes the
    // default: "12345" + "0000" + "6". With the leading "0" and the trailing "5" this gives
    // "012345000065".
    switch (digit(d[5])) {
    case 0:
    case 1:
    case 2:
        body = d.first(2) + d.sliced(5, 1) + QStringLiteral("0000") + d.sliced(2, 3);
        break;
    case 3:
        body = d.first(3) + QStringLiteral("00000") + d.sliced(3, 2);
        break;
    case 4:
        body = d.first(4) + QStringLiteral("00000") + d.sliced(4, 1);
        break;
    default:
        body = d.first(5) + QStringLiteral("0000") + d.sliced(5, 1);
        break;
    }
    return upcE.first(1).toString() + body + upcE.last(1).toString();
}

CodeCheck checkCode(const QString &typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return refused(QStringLiteral("The code is empty."));
    if (allDigits(code)) {
        switch (code.size()) {
        case 13:
            if (!checkDigitHolds(code))
                return refused(wrongCheckDigit(code, CodeKind::Ean13, gtinCheckDigit(QStringView(code).first(12))));
            return accepted(code, CodeKind::Ean13);
        case 12:
            if (!checkDigitHolds(code))
                return refused(wrongCheckDigit(code, CodeKind::UpcA, gtinCheckDigit(QStringView(code).first(11))));
            return accepted(code, CodeKind::UpcA);
        case 8: {
            // EAN-8 is tried first, so a code whose digit holds both ways is taken as EAN-8. The
            // refusal below quotes the EAN-8 check digit.
            if (checkDigitHolds(code))
                return accepted(code, CodeKind::Ean8);
            const QString upcA = upcEToUpcA(code);
            if (!upcA.isEmpty() && checkDigitHolds(upcA))
                return accepted(code, CodeKind::UpcE);
            return refused(wrongCheckDigit(code, CodeKind::Ean8, gtinCheckDigit(QStringView(code).first(7))));
        }
        default:
            break;
        }
    }
    // Digit codes of other lengths reach this point and count as free text.
    if (code.size() > MaxFreeCodeLength)
        return refused(QStringLiteral("The code is %1 characters long; a code holds at most %2.")
                           .arg(code.size())
                           .arg(MaxFreeCodeLength));
    for (const QChar c : code) {
        // Blanks, controls, DEL and every non-ASCII character fail here. Only the message tells
        // them apart.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) {
            const QString shown = c.unicode() == u' ' ? QStringLiteral("a blank")
                                  : c.unicode() < 0x20 || c.unicode() == 0x7f
                                      ? QStringLiteral("a control character")
                                      : QStringLiteral("\"%1\"").arg(c);
            return refused(QStringLiteral("The code holds %1: a code is made of letters, digits and the signs of "
                                          "plain ASCII, without blanks.")
                               .arg(shown));
        }
        // ";" parts the codes of one entry where they are listed (a CSV file's Codes column).
        if (c == u';')
            return refused(QStringLiteral("The code holds \";\", which parts the codes of an entry in a list."));
    }
    return accepted(code, CodeKind::Code128);
}

QString inStoreEan13(qint64 number)
{
    // Example: 42 gives the body "200000000042", whose weighted sum is 12, so the code is
    // "2000000000428". rightJustified pads but does not cut, so a number of more than 11 digits
    // gives a longer code.
    const QString body = QStringLiteral("2") + QString::number(number).rightJustified(11, u'0');
    return body + QString::number(gtinCheckDigit(body));
}

PackedCodeCheck checkPackedCode(const QString &typed)
{
    PackedCodeCheck packed;
    QString code = typed.trimmed();
    // The last "*" is taken, so "AB*C*12" is the code "AB*C" with a pack of 12.
    if (const qsizetype star = code.lastIndexOf(u'*'); star >= 0) {
        const QString packText = code.mid(star + 1).trimmed();
        code = code.left(star).trimmed();
        bool number = allDigits(packText);
        // toInt clears number when the digits overflow an int. Text that is not digits gives pack
        // 0, so "X*" is refused too.
        packed.pack = number ? packText.toInt(&number) : 0;
        if (!number || packed.pack < 1 || packed.pack > MaxPack) {
            packed.check.problem = QStringLiteral("The pack of the code %1 must be a whole number from 1 to %2, not \"%3\".")
                                       .arg(code)
                                       .arg(MaxPack)
                                       .arg(packText);
            // check.code stays empty here, so ok() is false.
            return packed;
        }
    }
    packed.check = checkCode(code);
    return packed;
}

} // namespace kvl
