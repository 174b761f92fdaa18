#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace kvl {

// How the values of a field are ordered when the entries are sorted by it.
enum class SortKind {
    Number, // by the number that begins the text: "9" before "10", "12.5 pcs" as 12.5
    Date,   // DD/MM/YYYY by year, month and day
    Text,   // letter case ignored, in the order of the user's language, digit runs by value
};

// "Quantity", "Price" and "Total" hold numbers, "Date" a date; every other field is text.
SortKind sortKeyKind(const QString &field);

// The positions of the values in ascending order for the kind; equal values keep their order.
// A value that is no number (or no date) comes after every one that is, ordered as text.
// Texts are ordered exactly as a QCollator of the user's language (letter case ignored, digit runs
// by value) compares them; each text is turned into a key once, so a long list sorts quickly.
QVector<int> sortedOrder(const QStringList &values, SortKind kind);

// The same order built from values handed over one at a time, such as the rows of a query as they
// are read: each value is turned into its key at once and not kept, so a long list never holds its
// texts. UTF-8 text of printable ASCII characters becomes a key without being decoded.
class SortOrder
{
public:
    explicit SortOrder(SortKind kind);
    ~SortOrder();
    SortOrder(const SortOrder &) = delete;
    SortOrder &operator=(const SortOrder &) = delete;

    // The next value (its position is the number of values added before it).
    void add(QByteArrayView utf8);
    void add(QStringView text);
    // The positions of the values added, as sortedOrder gives them. The values are dropped.
    QVector<int> take();

private:
    struct Keys;
    std::unique_ptr<Keys> d;
};

} // namespace kvl
