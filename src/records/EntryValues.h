#pragma once

#include <QString>
#include <optional>

namespace kvl {

// The rules the entry form applies to each value of a new entry, as functions of text, for the
// entries that arrive without the form (a CSV import): which value a field gets when none is
// given, and whether a given value is accepted, completed as the form completes it.

// The value the entry form gives a new entry's field when the user leaves it alone: "Not Set"
// for "Picture", "Number" for "Quantity Measurement", "N/A" for "Price List", "0:0;" for
// "Qty Details", today's date for "Date" and nothing for "Particulars", which every entry needs;
// every other field is empty.
std::optional<QString> newEntryDefault(const QString &field);

// Checks one value of a new entry; an empty value of a field the form fills itself becomes its
// default, and empty quantity limits become "0", as on the form. Other values are kept as they
// stand (a price is not completed to two decimals). Returns an empty text when the
// value is accepted, otherwise the message that says why not (the form's own text where the
// form has one: "Please provide a valid entry.", "( not allowed.", a date message).
//  - "Particulars": required; every other field may be empty (a field added after its entries
//    were made is empty in them); any characters but the zero character;
//  - "Date", when given: a DD/MM/YYYY date; "Quantity", "Price": digits and full stops only;
//  - "Picture": a file name of the pictures folder, "Not Set" when empty;
//  - "Quantity Measurement": "Number", "Numbers" or "Meters", "Number" when empty;
//  - "Price List": "N/A" or up to seven prices each followed by ";", "N/A" when empty;
//  - "Qty Details": maximum ":" minimum ";" narration, the limits digits and full stops ("0"
//    when empty), "0:0;" when the value is empty;
//  - no value longer than a field holds.
QString checkNewEntryValue(const QString &field, QString &value);

} // namespace kvl
