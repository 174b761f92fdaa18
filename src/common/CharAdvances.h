#pragma once

#include <QStringView>

#include <array>
#include <functional>
#include <optional>

namespace kvl {

// The advances of the characters that take the same room alone as within a text (Latin, Greek and
// Cyrillic letters, digits and signs, without controls and combining marks), each measured once
// when first asked for. A text of such characters alone is no wider than the sum of their
// advances (kerning only brings letters closer), so that sum stands in for shaping the text.
class CharAdvances
{
public:
    // measure: the advance of a text of one character, in the unit the caller wants.
    explicit CharAdvances(std::function<double(QStringView)> measure);

    static bool plain(char16_t c);
    // The advance of a plain character.
    double of(char16_t c);
    // The sum of the advances of a text of plain characters; nothing when it holds another.
    std::optional<double> sum(QStringView text);

private:
    static constexpr char16_t plainEnd = 0x530;
    std::function<double(QStringView)> m_measure;
    std::array<double, plainEnd> m_advances;
};

} // namespace kvl
