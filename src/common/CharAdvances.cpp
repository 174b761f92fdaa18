/*
 * Caches per-character advances in an array indexed by the UTF-16 code unit, for units below
 * plainEnd. Each entry is filled by the measure function on first use. sum gives up with no value
 * at the first character outside the plain ranges, so callers fall back to full text measurement.
 */
#include "CharAdvances.h"

namespace kvl {

CharAdvances::CharAdvances(std::function<double(QStringView)> measure) : m_measure(std::move(measure))
{
    // -1 marks an advance not measured yet.
    m_advances.fill(-1);
}

bool CharAdvances::plain(char16_t c)
{
    // Printable ASCII, 0xa0 up to the combining marks at 0x300, Greek and Cyrillic from 0x370
    // without the marks 0x483 to 0x489, up to 0x52f; every plain character is below plainEnd and
    // so a valid array index.
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c < 0x300) || (c >= 0x370 && c < 0x483) ||
           (c >= 0x48a && c < plainEnd);
}

double CharAdvances::of(char16_t c)
{
    // c must be plain: the array holds only plainEnd entries; the reference stores the first
    // measurement for later calls.
    double &known = m_advances[c];
    if (known < 0)
        known = m_measure(QStringView(&c, 1));
    return known;
}

std::optional<double> CharAdvances::sum(QStringView text)
{
    double total = 0;
    for (const QChar c : text) {
        // A surrogate, control or mark ends the sum at once with no value, even after part of the
        // text was added up.
        if (!plain(c.unicode()))
            return std::nullopt;
        total += of(c.unicode());
    }
    return total;
}

} // namespace kvl
