#include "EntryValues.h"

#include "common/KvlError.h"
#include "common/Validation.h"
#include "pictures/PictureFiles.h"
#include "records/StockLogic.h"
#include "store/Database.h"

#include <QDate>

namespace kvl {

namespace {

const QString Measurement = QStringLiteral("Quantity Measurement");
const QString PriceList = QStringLiteral("Price List");
const QString QtyDetails = QStringLiteral("Qty Details");
const QString Picture = QStringLiteral("Picture");

constexpr int MaxPrices = 7;

QString notANumber()
{
    return QStringLiteral("Only digits and a full stop are allowed.");
}

// A quantity limit as the form's OK takes it: "0" for an empty box, then the character check.
// The full stop is accepted, as it is when an entry is edited, so that every limit the program
// stores can come back.
QString checkLimit(QString &limit)
{
    if (limit.isEmpty())
        limit = QStringLiteral("0");
    if (const EntryCheck check = isInvalidEntry(limit, RefusedChars::QtyLimitNoStop, true))
        return check.message().text;
    if (!fitsKeyFilter(KeyFilter::Number, limit))
        return notANumber();
    return {};
}

// ASCII digits with at most one full stop between two of them: a finite number for certain, as
// no value is long enough to pass the largest one, so it needs no conversion to tell.
bool isPlainDecimal(QStringView text)
{
    qsizetype stop = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && stop < 0 && i > 0 && i + 1 < text.size())
            stop = i;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty() && text.size() <= MaxValueLength;
}

QString checkPriceList(const QString &value)
{
    if (value == QLatin1String("N/A"))
        return {};
    const QString wrong = QStringLiteral("A price list is \"N/A\" or up to seven prices each followed by \";\".");
    if (!value.endsWith(u';'))
        return wrong;
    const QStringList prices = value.first(value.size() - 1).split(u';');
    if (prices.size() > MaxPrices)
        return wrong;
    for (const QString &price : prices) {
        if (price.isEmpty() || !fitsKeyFilter(KeyFilter::Number, price))
            return wrong;
        if (isPlainDecimal(price))
            continue;
        try {
            toNumber(price);
        } catch (const KvlError &) {
            return wrong;
        }
    }
    return {};
}

QString checkQtyDetails(QString &value)
{
    QString maxQty = getMaxQty(value);
    QString minQty = getMinQty(value);
    if (!value.contains(u':') || minQty == QLatin1String("N/A"))
        return QStringLiteral("Quantity details are maximum \":\" minimum \";\" narration.");
    const QString narration = getQtyNarration(value);
    if (QString refusal = checkLimit(maxQty); !refusal.isEmpty())
        return refusal;
    if (QString refusal = checkLimit(minQty); !refusal.isEmpty())
        return refusal;
    value = buildQtyDetails(maxQty, minQty, narration);
    return {};
}

QString checkPicture(const QString &value)
{
    // The value names a file inside the category's pictures folder and nothing else: deleting
    // the entry deletes that file.
    if (value.contains(u'/') || value.contains(u'\\') || value == QLatin1String(".") || value == QLatin1String(".."))
        return QStringLiteral("A picture is named by its file name alone.");
    return {};
}

// A box's value as the program's commands may have stored it: only an entry's particulars are
// required (a field added later is empty in the entries that were there), and the characters
// the entry form refuses may still have come in through an edit of an older version or another
// command, so only what no command stores is refused: a date that is no date, a number with
// letters.
QString checkFormBox(const QString &field, QString &value)
{
    if (field == QLatin1String("Particulars")) {
        if (const EntryCheck check = isInvalidEntry(value, {}, true))
            return check.message().text;
    }
    if (value.isEmpty())
        return {};
    if (leaveRuleForField(field) == LeaveRule::CheckDate && !isValidDate(value))
        return dateErrorMessage(value);
    if (!fitsKeyFilter(keyFilterForField(field), value))
        return notANumber();
    return {};
}

} // namespace

std::optional<QString> newEntryDefault(const QString &field)
{
    if (field == Picture)
        return noPictureValue();
    if (field == Measurement)
        return QStringLiteral("Number");
    if (field == PriceList)
        return QStringLiteral("N/A");
    if (field == QtyDetails)
        return buildQtyDetails(u"0", u"0", u"");
    if (field == QLatin1String("Date"))
        return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (field == QLatin1String("Particulars"))
        return std::nullopt;
    return QString();
}

QString checkNewEntryValue(const QString &field, QString &value)
{
    QString refusal;
    if (field == Measurement) {
        if (value.isEmpty())
            value = *newEntryDefault(field);
        if (value != QLatin1String("Number") && value != QLatin1String("Numbers") && value != QLatin1String("Meters"))
            refusal = QStringLiteral("The measurement is Number, Numbers or Meters.");
    } else if (field == PriceList) {
        if (value.isEmpty())
            value = *newEntryDefault(field);
        refusal = checkPriceList(value);
    } else if (field == QtyDetails) {
        if (value.isEmpty())
            value = *newEntryDefault(field);
        refusal = checkQtyDetails(value);
    } else if (field == Picture) {
        if (value.isEmpty())
            value = noPictureValue();
        refusal = checkPicture(value);
    } else {
        refusal = checkFormBox(field, value);
    }
    if (refusal.isEmpty() && value.size() > MaxValueLength)
        refusal = QStringLiteral("The value is longer than %1 characters.").arg(MaxValueLength);
    if (refusal.isEmpty() && value.contains(QChar(0)))
        refusal = QStringLiteral("The value holds a zero character.");
    return refusal;
}

} // namespace kvl
