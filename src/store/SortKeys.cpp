#include "SortKeys.h"

#include <QCollator>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvl {

namespace {

// The number that begins a text (blanks before it allowed), or nothing.
std::optional<double> leadingNumber(QStringView text)
{
    text = text.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    bool digits = false;
    while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) {
        ++end;
        digits = true;
    }
    if (end < text.size() && text[end] == u'.') {
        ++end;
        while (end < text.size() && text[end].isDigit() && text[end].unicode() < 128) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    // The characters are ASCII; a '+' is left out, which from_chars does not take.
    const qsizetype from = text[0] == u'+' ? 1 : 0;
    std::array<char, 64> buffer;
    if (end - from > qsizetype(buffer.size())) {
        bool ok = false;
        const double value = text.first(end).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    for (qsizetype i = from; i < end; ++i)
        buffer[size_t(i - from)] = char(text[i].unicode());
    double value = 0;
    if (std::from_chars(buffer.data(), buffer.data() + (end - from), value).ec != std::errc())
        return std::nullopt;
    return value;
}

// A real date DD/MM/YYYY as the number YYYYMMDD, or nothing ("30/02/2025" is no date).
std::optional<double> dateNumber(QStringView text)
{
    text = text.trimmed();
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/')
        return std::nullopt;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = text.sliced(0, 2).toInt(&okDay);
    const int month = text.sliced(3, 2).toInt(&okMonth);
    const int year = text.sliced(6, 4).toInt(&okYear);
    if (!okDay || !okMonth || !okYear || !QDate::isValid(year, month, day))
        return std::nullopt;
    return double(year) * 10000 + month * 100 + day;
}

// Texts in the order of the user's language, letter case ignored, digit runs by value. The plain C
// locale compares code points only, so it stands for English here.
QCollator personCollator()
{
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Keys for texts of printable ASCII characters whose byte order is the collator's order, made
// without asking the collator for each text. A character stands for its rank among the single
// characters as the collator orders them (both cases of a letter share one); a run of digits for
// its value: the rank of the digits, the count of digits without leading zeros, those digits.
// This matches the collator where the language gives no pair of these characters a place of its
// own (as "ch" in Czech or "aa" in Danish), so it is used for the languages listed below only,
// and only when the collator confirms the ranks. Every other text takes the collator's own key.
class AsciiKeys
{
public:
    explicit AsciiKeys(const QCollator &collator);

    bool usable() const { return m_usable; }
    // Appends the text's key; false when the text holds a character outside printable ASCII or a
    // run of more than 254 digits (which the collator splits).
    bool append(QStringView text, std::string &key) const;

private:
    std::array<unsigned char, 128> m_rank{};
    bool m_usable = false;
};

AsciiKeys::AsciiKeys(const QCollator &collator)
{
    static constexpr QLocale::Language plainLanguages[] = {
        QLocale::English, QLocale::German, QLocale::French,     QLocale::Italian,
        QLocale::Spanish, QLocale::Dutch,  QLocale::Portuguese,
    };
    if (std::find(std::begin(plainLanguages), std::end(plainLanguages), collator.locale().language()) ==
        std::end(plainLanguages))
        return;

    // "0" stands for every digit: as runs they sort among themselves by value.
    std::vector<QString> chars;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        if (c == u'0' || !isAsciiDigit(c))
            chars.emplace_back(QChar(c));
    }
    std::stable_sort(chars.begin(), chars.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    unsigned char rank = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || collator.compare(chars[i - 1], chars[i]) != 0)
            ++rank;
        m_rank[chars[i][0].unicode()] = rank;
    }
    for (char16_t d = u'1'; d <= u'9'; ++d)
        m_rank[d] = m_rank[u'0'];

    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    const QString &lowest = chars.front();
    const QString &highest = chars.back();
    for (size_t i = 0; i < chars.size(); ++i) {
        const QString &c = chars[i];
        // No character may count for nothing.
        if (collator.compare(c, QString()) <= 0)
            return;
        // Every number takes the same place among the other characters.
        if (c != QLatin1String("0")) {
            const int side = sign(collator.compare(c, QStringLiteral("0")));
            if (side == 0 || sign(collator.compare(c, QStringLiteral("9"))) != side ||
                sign(collator.compare(c, QStringLiteral("1000"))) != side)
                return;
        }
        // Characters of different ranks differ in their first level, where the whole text is
        // compared before any accent or case counts.
        if (i > 0 && m_rank[chars[i - 1][0].unicode()] != m_rank[c[0].unicode()] &&
            collator.compare(chars[i - 1] + highest, c + lowest) >= 0)
            return;
    }
    m_usable = true;
}

bool AsciiKeys::append(QStringView text, std::string &key) const
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c > 0x7e)
            return false;
        if (!isAsciiDigit(c)) {
            key.push_back(char(m_rank[c]));
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && isAsciiDigit(text[end].unicode()))
            ++end;
        while (i < end - 1 && text[i] == u'0') // leading zeros count for nothing
            ++i;
        if (end - i > 254)
            return false;
        key.push_back(char(m_rank[u'0']));
        key.push_back(char(end - i));
        for (; i < end; ++i)
            key.push_back(char(text[i].unicode()));
    }
    return true;
}

// One ASCII key in the shared buffer, with its first eight bytes as a number for quick comparing.
struct AsciiEntry
{
    std::uint64_t head;
    size_t offset;
    std::uint32_t size;
    int index;
};

std::uint64_t headOf(const std::string &key)
{
    std::uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return head;
}

// Appends the given positions of the values to the order, their texts ascending and equal texts in
// the order of their positions (which come ascending).
void appendTextOrder(const QStringList &values, const std::vector<int> &positions, QVector<int> &order)
{
    const QCollator collator = personCollator();
    const AsciiKeys ascii(collator);

    std::string bytes;
    std::string key;
    std::vector<AsciiEntry> fast;
    std::vector<std::pair<QCollatorSortKey, int>> slow;
    for (int i : positions) {
        key.clear();
        if (ascii.usable() && ascii.append(values[i], key)) {
            fast.push_back({headOf(key), bytes.size(), std::uint32_t(key.size()), i});
            bytes += key;
        } else {
            slow.emplace_back(collator.sortKey(values[i]), i);
        }
    }

    // Key bytes are never 0, so equal heads mean equal first eight bytes of equal-length prefixes.
    const char *data = bytes.data();
    std::sort(fast.begin(), fast.end(), [data](const AsciiEntry &a, const AsciiEntry &b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::uint32_t common = std::min(a.size, b.size);
        if (common > 8) {
            if (const int c = std::memcmp(data + a.offset + 8, data + b.offset + 8, common - 8))
                return c < 0;
        }
        if (a.size != b.size)
            return a.size < b.size;
        return a.index < b.index;
    });
    std::sort(slow.begin(), slow.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });

    // The two runs are each in the collator's order; one pass through both merges them.
    size_t f = 0, s = 0;
    while (f < fast.size() && s < slow.size()) {
        const int a = fast[f].index;
        const int b = slow[s].second;
        const int c = collator.compare(values[a], values[b]);
        if (c < 0 || (c == 0 && a < b)) {
            order.append(a);
            ++f;
        } else {
            order.append(b);
            ++s;
        }
    }
    for (; f < fast.size(); ++f)
        order.append(fast[f].index);
    for (; s < slow.size(); ++s)
        order.append(slow[s].second);
}

} // namespace

SortKind sortKeyKind(const QString &field)
{
    if (field == QLatin1String("Quantity") || field == QLatin1String("Price") || field == QLatin1String("Total"))
        return SortKind::Number;
    if (field == QLatin1String("Date"))
        return SortKind::Date;
    return SortKind::Text;
}

QVector<int> sortedOrder(const QStringList &values, SortKind kind)
{
    const int n = int(values.size());
    // Numbers (or dates) first by value, then everything else as text.
    std::vector<std::pair<double, int>> numbers;
    std::vector<int> texts;
    for (int i = 0; i < n; ++i) {
        std::optional<double> number;
        if (kind == SortKind::Number)
            number = leadingNumber(values[i]);
        else if (kind == SortKind::Date)
            number = dateNumber(values[i]);
        if (number)
            numbers.emplace_back(*number, i);
        else
            texts.push_back(i);
    }
    std::sort(numbers.begin(), numbers.end());

    QVector<int> order;
    order.reserve(n);
    for (const auto &number : numbers)
        order.append(number.second);
    if (!texts.empty())
        appendTextOrder(values, texts, order);
    return order;
}

} // namespace kvl
