// The shared value checks on any text: the first byte chooses the check, the rest is the text.
#include "common/Validation.h"
#include "records/EntryValues.h"

#include <cstdint>

namespace {

// The check lists for case 0, indexed by (choice / 6) % 10 so that the upper part of the first
// byte picks the list; for example choice 13 gives index 2, the ColumnRename list.
const QStringView lists[] = {kvl::RefusedChars::CategoryName,   kvl::RefusedChars::FieldName,
                             kvl::RefusedChars::ColumnRename,   kvl::RefusedChars::Password,
                             kvl::RefusedChars::PageName,       kvl::RefusedChars::QtyLimit,
                             kvl::RefusedChars::QtyLimitNoStop, kvl::RefusedChars::Brackets,
                             kvl::RefusedChars::StockBrackets,  kvl::RefusedChars::ValueBrackets};

// The field names for case 5, picked the same way from 12 entries; for example choice 11 gives 11
// / 6 = 1, so "Date".
const char *const fields[] = {"Particulars", "Date",       "Brand",    "Bin",   "Quantity Measurement",
                              "Qty Details", "Price List", "Quantity", "Price", "Total",
                              "Picture",     "Colour"};

} // namespace

// The libFuzzer entry point returns 0 for every input. A broken property is reported only by
// stopping the run with __builtin_trap.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no first byte to choose a check, so it is skipped.
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    // The bytes after the first are decoded as UTF-8. Invalid sequences still yield a QString, so
    // every input reaches a check.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The same byte also feeds the list or field index and, in case 0, bit 0x80. Each check
    // therefore sees several argument settings.
    switch (choice % 6) {
    case 0: {
        // Bit 0x80 of the first byte sets the third argument, so each list is tried both ways.
        // Asking for the message also runs the code that builds it.
        const auto check = kvl::isInvalidEntry(text, lists[(choice / 6) % std::size(lists)], choice & 0x80);
        (void)check.message();
        break;
    }
    case 1:
        // The validity test and the error message must agree: a valid date has an empty message
        // and an invalid date has a non-empty one.
        if (kvl::isValidDate(text) != kvl::dateErrorMessage(text).isEmpty())
            __builtin_trap();
        break;
    case 2: {
        const QString max = kvl::getMaxQty(text), min = kvl::getMinQty(text), narration = kvl::getQtyNarration(text);
        // A value built from its parts gives the same parts back when the limits hold no ":" or ";".
        if (!max.contains(u':') && !max.contains(u';') && !min.contains(u';') && max != u"N/A" && min != u"N/A" &&
            narration != u"N/A") {
            // Round trip: the three parts are joined back into a details value, which is then
            // split again.
            const QString again = kvl::buildQtyDetails(max, min, narration);
            if (kvl::getMaxQty(again) != max || kvl::getMinQty(again) != min ||
                kvl::getQtyNarration(again) != narration)
                __builtin_trap();
        }
        break;
    }
    case 3:
        (void)kvl::completePrice(text);
        break;
    case 4:
        (void)kvl::fitsKeyFilter(kvl::keyFilterForField(text), text);
        (void)kvl::passesKeyFilter(kvl::KeyFilter(choice % 3), kvl::KeyStroke{int(choice) * 131, {}, text});
        break;
    case 5: {
        // The call is given a writable copy, so text itself is never changed.
        QString value = text;
        kvl::checkNewEntryValue(QString::fromLatin1(fields[(choice / 6) % std::size(fields)]), value);
        break;
    }
    }
    return 0;
}
