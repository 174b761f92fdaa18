#pragma once

#include <QString>

namespace kvl {

// The most significant digits a number text carries.
inline constexpr int MaxSignificantDigits = 15;

// A number as a person writes it, the one form every stored or shown quantity, price, stock and
// automatic total takes: rounded to at most MaxSignificantDigits significant digits, then
// written in plain decimal with no exponent, no thousands separators and no trailing zeros
// after the point; a "." only when a fraction remains, "-" for a negative value, and "0" for
// zero (negative zero included).
//   12.00 -> "12"   7.5 -> "7.5"   0.1 + 0.2 -> "0.3"   1e7 -> "10000000"   1e-5 -> "0.00001"
//   1e20 -> "100000000000000000000"
// Infinity and NaN have no such form: they are written "inf", "-inf" and "nan".
QString decimalText(double value);

} // namespace kvl
