#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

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

} // namespace kvl
