#include "SortKeys.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <optional>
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
    bool ok = false;
    const double value = text.first(end).toString().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A date DD/MM/YYYY as the number YYYYMMDD, or nothing.
std::optional<double> dateNumber(QStringView text)
{
    text = text.trimmed();
    if (text.size() != 10 || text[2] != u'/' || text[5] != u'/')
        return std::nullopt;
    bool okDay = false, okMonth = false, okYear = false;
    const int day = text.sliced(0, 2).toInt(&okDay);
    const int month = text.sliced(3, 2).toInt(&okMonth);
    const int year = text.sliced(6, 4).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return std::nullopt;
    return double(year) * 10000 + month * 100 + day;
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

QVector<int> sortedOrder(const QVector<QVariant> &values, SortKind kind)
{
    const int n = int(values.size());
    // The plain C locale compares code points only: letter case and digit runs would count.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);

    // Numbers (or dates) first by value, then everything else as text.
    std::vector<std::optional<double>> numbers(static_cast<size_t>(n));
    std::vector<std::optional<QCollatorSortKey>> texts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const QString text = values[i].toString();
        if (kind == SortKind::Number)
            numbers[size_t(i)] = leadingNumber(text);
        else if (kind == SortKind::Date)
            numbers[size_t(i)] = dateNumber(text);
        if (!numbers[size_t(i)])
            texts[size_t(i)].emplace(collator.sortKey(text));
    }

    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto &na = numbers[size_t(a)];
        const auto &nb = numbers[size_t(b)];
        if (na && nb)
            return *na < *nb;
        if (na || nb)
            return bool(na);
        return texts[size_t(a)]->compare(*texts[size_t(b)]) < 0;
    });
    return order;
}

} // namespace kvl
