#pragma once

#include <QString>

#include <optional>

namespace kvl {

// The kinds of code a shop's goods carry and a hand scanner reads.
enum class CodeKind {
    Ean13,
    Ean8,
    UpcA,
    UpcE,
    Code128, // any other printable text
};

// The name of a kind as a person reads it: "EAN-13", "UPC-E", "Code 128".
QString codeKindName(CodeKind kind);

// A code as an entry holds it: the text exactly as the scanner types it, and its kind.
struct ItemCode
{
    QString text;
    CodeKind kind = CodeKind::Code128;
};

// What checking a typed or scanned code found: the code, or why it is refused.
struct CodeCheck
{
    std::optional<ItemCode> code;
    QString problem; // empty when the code is accepted

    bool ok() const { return code.has_value(); }
};

// The longest free text code.
constexpr int MaxFreeCodeLength = 48;

// Checks a code. Blanks at either end are left out. A code of digits only with 8, 12 or 13 digits
// is an EAN-8 (or, where that check digit does not hold and it starts with 0 or 1, a UPC-E), a
// UPC-A or an EAN-13, and its check digit must be right. Any other code is free text of 1 to 48
// printable ASCII characters without blanks and without ";" (which parts the codes of a list).
CodeCheck checkCode(const QString &typed);

// The largest pack quantity a code can stand for.
constexpr int MaxPack = 100000;

// A code typed with the pack it stands for: "code" for a pack of 1, or "code*pack" (the last "*"
// begins the pack, a whole number from 1 to MaxPack; a code may hold "*" itself).
struct PackedCodeCheck
{
    CodeCheck check; // the code, or why it is refused
    int pack = 1;
    bool ok() const { return check.ok(); }
    const QString &problem() const { return check.problem; }
};
PackedCodeCheck checkPackedCode(const QString &typed);

// The check digit of an EAN or UPC-A code's other digits (12 for EAN-13, 7 for EAN-8, 11 for UPC-A).
int gtinCheckDigit(QStringView digits);

// A UPC-E code of 8 digits written out as the UPC-A code it stands for (12 digits); empty when it
// is no UPC-E code.
QString upcEToUpcA(QStringView upcE);

// The EAN-13 code of the in-store range (prefix 20 to 29, kept by GS1 for codes used inside one
// shop) with the given number: "2" followed by the number in 11 digits and the check digit.
// Numbers from 0 to 99,999,999,999 give distinct codes.
QString inStoreEan13(qint64 number);

} // namespace kvl
