/*
 * Turns a double into plain decimal text by rounding it once in scientific form and then placing
 * the point from the exponent.
 */
#include "common/NumberText.h"

#include <cmath>

namespace kvl {

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);

    // Rounded once, in scientific form: "d.dddddddddddddde[+-]x".
    const QString scientific = QString::number(value, 'e', MaxSignificantDigits - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.sliced(e + 1).toInt();
    QString digits;
    digits.reserve(MaxSignificantDigits);
    for (const QChar c : scientific.first(e)) {
        if (c.isDigit())
            digits += c;
    }
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    // Zero and negative zero both leave the single digit "0", which is returned before any sign is
    // added.
    if (digits == QLatin1String("0"))
        return digits;

    QString text;
    if (value < 0)
        text += QLatin1Char('-');
    if (exponent < 0) {
        text += QLatin1String("0.");
        text += QString(-exponent - 1, QLatin1Char('0'));
        text += digits;
    } else if (digits.size() <= exponent + 1) {
        text += digits;
        text += QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text += digits.first(exponent + 1);
        text += QLatin1Char('.');
        text += digits.sliced(exponent + 1);
    }
    return text;
}

} // namespace kvl
