#include "SortKeys.h"

#include <QCollator>
#include <QDate>
#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvl {

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The blanks of ASCII, the ones among them that a text's trimming removes.
bool isAsciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The number at the start of the characters (a sign, digits, a point, digits), or nothing. Unit is
// char16_t for text and unsigned char for UTF-8: a number is made of ASCII characters only.
template <typename Unit>
std::optional<double> numberAt(const Unit *text, qsizetype size)
{
    qsizetype end = 0;
    if (end < size && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    bool digits = false;
    while (end < size && isAsciiDigit(text[end])) {
        ++end;
        digits = true;
    }
    if (end < size && text[end] == u'.') {
        ++end;
        while (end < size && isAsciiDigit(text[end])) {
            ++end;
            digits = true;
        }
    }
    if (!digits)
        return std::nullopt;
    // A '+' is left out, which from_chars does not take.
    const qsizetype from = text[0] == u'+' ? 1 : 0;
    std::array<char, 64> buffer;
    if (end - from > qsizetype(buffer.size())) {
        QString chars(end, Qt::Uninitialized);
        for (qsizetype i = 0; i < end; ++i)
            chars[i] = QChar(char16_t(text[i]));
        bool ok = false;
        const double value = chars.toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    std::copy(text + from, text + end, buffer.begin());
    double value = 0;
    if (std::from_chars(buffer.data(), buffer.data() + (end - from), value).ec != std::errc())
        return std::nullopt;
    return value;
}

// The number that begins a text (blanks before it allowed), or nothing.
std::optional<double> leadingNumber(QStringView text)
{
    text = text.trimmed();
    return numberAt(text.utf16(), text.size());
}

std::optional<double> leadingNumber(QByteArrayView utf8)
{
    qsizetype i = 0;
    while (i < utf8.size() && isAsciiBlank(utf8[i]))
        ++i;
    // A blank of another script may come before the number.
    if (i < utf8.size() && static_cast<unsigned char>(utf8[i]) >= 0x80)
        return leadingNumber(QString::fromUtf8(utf8));
    return numberAt(reinterpret_cast<const unsigned char *>(utf8.data()) + i, utf8.size() - i);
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

std::optional<double> dateNumber(QByteArrayView utf8)
{
    std::array<char16_t, 32> wide;
    if (utf8.size() > qsizetype(wide.size()) || !isAscii(utf8))
        return dateNumber(QString::fromUtf8(utf8));
    std::copy(utf8.begin(), utf8.end(), wide.begin());
    return dateNumber(QStringView(wide.data(), utf8.size()));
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
    // Appends the key of a text, of char16_t (text) or unsigned char (UTF-8) units; false when the
    // text holds a character outside printable ASCII or a run of more than 254 digits (which the
    // collator splits).
    template <typename Unit>
    bool append(const Unit *text, qsizetype size, std::string &key) const;
    // A text of the key: one the collator puts exactly where it puts every text of that key.
    QString text(const std::string &key) const;

private:
    std::array<unsigned char, 128> m_rank{};
    std::array<char, 256> m_char{}; // a character of each rank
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
        if (!m_char[rank])
            m_char[rank] = char(chars[i][0].unicode());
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

template <typename Unit>
bool AsciiKeys::append(const Unit *text, qsizetype size, std::string &key) const
{
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text[i];
        if (c < 0x20 || c > 0x7e)
            return false;
        if (!isAsciiDigit(c)) {
            key.push_back(char(m_rank[c]));
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && isAsciiDigit(text[end]))
            ++end;
        while (i < end - 1 && text[i] == u'0') // leading zeros count for nothing
            ++i;
        if (end - i > 254)
            return false;
        key.push_back(char(m_rank[u'0']));
        key.push_back(char(end - i));
        for (; i < end; ++i)
            key.push_back(char(text[i]));
    }
    return true;
}

QString AsciiKeys::text(const std::string &key) const
{
    QString text;
    text.reserve(qsizetype(key.size()));
    const auto digits = static_cast<unsigned char>(m_rank[u'0']);
    for (size_t i = 0; i < key.size(); ++i) {
        const auto rank = static_cast<unsigned char>(key[i]);
        if (rank != digits) {
            text += QLatin1Char(m_char[rank]);
            continue;
        }
        const size_t count = static_cast<unsigned char>(key[i + 1]);
        text += QLatin1StringView(key.data() + i + 2, qsizetype(count));
        i += 1 + count;
    }
    return text;
}

// The keys of many short byte strings, kept one after another in blocks that never move.
class KeyBytes
{
public:
    const char *keep(const char *bytes, size_t size)
    {
        if (size > m_left) {
            const size_t capacity = std::max(BlockSize, size);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(capacity));
            m_next = m_blocks.back().get();
            m_left = capacity;
        }
        char *kept = m_next;
        std::memcpy(kept, bytes, size);
        m_next += size;
        m_left -= size;
        return kept;
    }

private:
    static constexpr size_t BlockSize = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char *m_next = nullptr;
    size_t m_left = 0;
};

// Eight bytes of a key from the given place as a number, zeros past its end.
std::uint64_t keyWord(const char *bytes, size_t size)
{
    std::uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i)
        word = (word << 8) | (i < size ? static_cast<unsigned char>(bytes[i]) : 0u);
    return word;
}

// One ASCII key: its first eight bytes as a number for quick comparing, the rest kept in KeyBytes.
// Key bytes are never 0, so equal words hold equal bytes up to the same end.
struct AsciiEntry
{
    std::uint64_t word; // the first eight bytes, or later ones while the entries are sorted
    const char *rest;
    std::uint32_t size;
    int index;

    std::string key() const
    {
        std::string key;
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(size, 8); ++i)
            key.push_back(char(word >> (56 - 8 * i)));
        if (size > 8)
            key.append(rest, size - 8);
        return key;
    }
};

// Sorts the entries by their keys, equal keys by position. The keys are compared eight bytes at a
// time as numbers: the entries that share their first eight bytes are then sorted by the next
// eight, and so on, so that a key's later bytes are read once at each step and not at each
// comparison.
void sortAsciiEntries(std::vector<AsciiEntry> &entries)
{
    struct Span
    {
        AsciiEntry *first, *last;
        std::uint32_t depth; // the entries share their first 8 * depth bytes and are longer
    };
    const auto sortSpan = [](const Span &span, std::vector<Span> &longer) {
        const std::uint32_t end = 8 * (span.depth + 1);
        std::sort(span.first, span.last, [end](const AsciiEntry &a, const AsciiEntry &b) {
            if (a.word != b.word)
                return a.word < b.word;
            const bool aGoesOn = a.size > end, bGoesOn = b.size > end;
            if (aGoesOn != bGoesOn)
                return bGoesOn; // a key is ordered before the longer keys it begins
            return a.index < b.index;
        });
        for (AsciiEntry *from = span.first; from != span.last;) {
            AsciiEntry *to = from + 1;
            while (to != span.last && to->word == from->word)
                ++to;
            AsciiEntry *goesOn = std::find_if(from, to, [end](const AsciiEntry &e) { return e.size > end; });
            if (to - goesOn > 1)
                longer.push_back({goesOn, to, span.depth + 1});
            from = to;
        }
    };

    std::vector<Span> heads, longer;
    sortSpan({entries.data(), entries.data() + entries.size(), 0}, heads);
    for (const Span &head : heads) {
        const std::uint64_t word = head.first->word;
        longer.push_back(head);
        while (!longer.empty()) {
            const Span span = longer.back();
            longer.pop_back();
            const size_t from = 8 * (span.depth - 1);
            for (AsciiEntry *e = span.first; e != span.last; ++e)
                e->word = keyWord(e->rest + from, e->size - 8 - from);
            sortSpan(span, longer);
        }
        for (AsciiEntry *e = head.first; e != head.last; ++e)
            e->word = word;
    }
}

// A text that took the collator's own key.
struct CollatedEntry
{
    QCollatorSortKey key;
    int index;
};

// The texts of an order: ASCII keys where they match the collator, the collator's keys for the rest.
class TextKeys
{
public:
    TextKeys() : m_collator(personCollator()), m_ascii(m_collator) {}

    void add(QByteArrayView utf8, int index)
    {
        if (!addAscii(reinterpret_cast<const unsigned char *>(utf8.data()), utf8.size(), index))
            m_collated.push_back({m_collator.sortKey(QString::fromUtf8(utf8)), index});
    }
    void add(QStringView text, int index)
    {
        if (!addAscii(text.utf16(), text.size(), index))
            m_collated.push_back({m_collator.sortKey(text.toString()), index});
    }
    // Appends the positions of the texts in order, equal texts by position.
    void appendOrder(QVector<int> &order);

private:
    template <typename Unit>
    bool addAscii(const Unit *text, qsizetype size, int index)
    {
        m_key.clear();
        if (!m_ascii.usable() || !m_ascii.append(text, size, m_key))
            return false;
        const char *rest = m_key.size() > 8 ? m_bytes.keep(m_key.data() + 8, m_key.size() - 8) : nullptr;
        m_fast.push_back({keyWord(m_key.data(), m_key.size()), rest, std::uint32_t(m_key.size()), index});
        return true;
    }

    QCollator m_collator;
    AsciiKeys m_ascii;
    std::string m_key;
    KeyBytes m_bytes;
    std::vector<AsciiEntry> m_fast;
    std::vector<CollatedEntry> m_collated;
};

void TextKeys::appendOrder(QVector<int> &order)
{
    sortAsciiEntries(m_fast);
    std::sort(m_collated.begin(), m_collated.end(), [](const CollatedEntry &a, const CollatedEntry &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.index < b.index;
    });

    // The two runs are each in the collator's order; they are merged by the collator's keys, an
    // ASCII key's made from a text of that key when it is wanted. Long stretches of one run are
    // passed with few comparisons: the other run's next text is looked for by doubling steps.
    std::optional<QCollatorSortKey> fastKey;
    size_t fastKeyOf = 0;
    const auto collatedFirst = [&](size_t s, size_t f) {
        if (!fastKey || fastKeyOf != f) {
            fastKey = m_collator.sortKey(m_ascii.text(m_fast[f].key()));
            fastKeyOf = f;
        }
        const int c = m_collated[s].key.compare(*fastKey);
        return c < 0 || (c == 0 && m_collated[s].index < m_fast[f].index);
    };
    size_t f = 0, s = 0;
    while (f < m_fast.size() && s < m_collated.size()) {
        if (collatedFirst(s, f)) {
            order.append(m_collated[s++].index);
            continue;
        }
        // m_fast[f] comes before m_collated[s]; so does every ASCII text up to the first that
        // does not, which lies after "before" and not after "after".
        size_t before = f, after = f + 1;
        for (size_t step = 1; after < m_fast.size() && !collatedFirst(s, after); step *= 2) {
            before = after;
            after = std::min(before + step, m_fast.size());
        }
        while (after - before > 1) {
            const size_t middle = before + (after - before) / 2;
            if (collatedFirst(s, middle))
                after = middle;
            else
                before = middle;
        }
        for (; f < after; ++f)
            order.append(m_fast[f].index);
    }
    for (; f < m_fast.size(); ++f)
        order.append(m_fast[f].index);
    for (; s < m_collated.size(); ++s)
        order.append(m_collated[s].index);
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

// Numbers (or dates) first by value, then everything else as text.
struct SortOrder::Keys
{
    SortKind kind;
    int count = 0;
    std::vector<std::pair<double, int>> numbers;
    std::unique_ptr<TextKeys> texts; // made for the first text

    TextKeys &textKeys()
    {
        if (!texts)
            texts = std::make_unique<TextKeys>();
        return *texts;
    }

    template <typename Text>
    void add(Text value)
    {
        const int index = count++;
        std::optional<double> number;
        if (kind == SortKind::Number)
            number = leadingNumber(value);
        else if (kind == SortKind::Date)
            number = dateNumber(value);
        if (number)
            numbers.emplace_back(*number, index);
        else
            textKeys().add(value, index);
    }
};

SortOrder::SortOrder(SortKind kind) : d(std::make_unique<Keys>())
{
    d->kind = kind;
}

SortOrder::~SortOrder() = default;

void SortOrder::add(QByteArrayView utf8)
{
    d->add(utf8);
}

void SortOrder::add(QStringView text)
{
    d->add(text);
}

QVector<int> SortOrder::take()
{
    const std::unique_ptr<Keys> keys = std::exchange(d, std::make_unique<Keys>());
    d->kind = keys->kind;
    std::sort(keys->numbers.begin(), keys->numbers.end());
    QVector<int> order;
    order.reserve(keys->count);
    for (const auto &number : keys->numbers)
        order.append(number.second);
    keys->numbers = {};
    if (keys->texts)
        keys->texts->appendOrder(order);
    return order;
}

QVector<int> sortedOrder(const QStringList &values, SortKind kind)
{
    SortOrder order(kind);
    for (const QString &value : values)
        order.add(QStringView(value));
    return order.take();
}

} // namespace kvl
