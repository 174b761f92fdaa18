/*
 * Holds the arithmetic of stock operations on values stored as text: reading and formatting
 * numbers, and handling the price list, whose prices each end with a semicolon.
 * computeStockOperation works on a copy of the entry's values and reads "N/A" as the empty list.
 * It uses takeOldestPrice and addtoPList to keep the list at most maxPrices long, first in, first
 * out. Nothing here touches a database; the caller writes the result.
 */
#include "StockLogic.h"

#include "common/KvlError.h"

#include <cmath>

namespace kvl {

QString totalText(double value)
{
    // A value that rounds to 0.00 loses its sign: -0.004 gives "00.00", not "-00.00".
    const bool negative = value < 0 && std::round(std::fabs(value) * 100) != 0;
    QString digits = QString::number(std::fabs(value), 'f', 2);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    // Pads the whole part to two digits: 5 gives "5.00" with the point at 1, so one zero is
    // prepended, giving "05.00"; 0.5 gives "00.50".
    if (point < 2)
        digits.prepend(QString(2 - point, QLatin1Char('0')));
    return negative ? QLatin1Char('-') + digits : digits;
}

double leadingNumber(const QString &text)
{
    QString number;
    bool seenDigit = false, seenPoint = false, seenExponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Blanks are skipped anywhere, even between digits, so "1 2" reads as 12.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            seenDigit = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+'))
                   && (number.isEmpty() || number.endsWith(QLatin1Char('e')))) {
            number += c;
        } else if (c == QLatin1Char('.') && !seenPoint && !seenExponent) {
            number += c;
            seenPoint = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && seenDigit && !seenExponent) {
            number += QLatin1Char('e');
            seenExponent = true;
        } else {
            // The first character that fits no rule ends the number: "12.5 pcs" stops at 'p' with
            // "12.5".
            break;
        }
    }
    // Drop a dangling exponent or sign so the rest still reads as a number.
    while (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.'))
        number.chop(1);
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A failed or infinite read counts as 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

double toNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Unlike leadingNumber, empty input or trailing text throws instead of giving 0.
    if (!ok || !std::isfinite(v))
        throw KvlError(13, QStringLiteral("Type mismatch"));
    return v;
}

QStringList separatePList(const QString &priceList)
{
    QStringList prices;
    if (priceList == QLatin1String("N/A"))
        return prices;
    qsizetype start = 0;
    // Only pieces ended by ';' are returned: "1.5;2;" gives 1.5 and 2, and any text after the last
    // ';' is left out.
    for (qsizetype end = priceList.indexOf(QLatin1Char(';')); end >= 0;
         end = priceList.indexOf(QLatin1Char(';'), start)) {
        prices << priceList.mid(start, end - start);
        start = end + 1;
    }
    return prices;
}

int getPListLen(const QString &priceList) { return int(separatePList(priceList).size()); }

QString addtoPList(const QString &priceList, double price)
{
    // Example: "N/A" with 2.5 gives decimalText(2.5) followed by ';' alone.
    const QString list = priceList == QLatin1String("N/A") ? QString() : priceList;
    return list + decimalText(price) + QLatin1Char(';');
}

QString takeOldestPrice(QString &priceList)
{
    const qsizetype end = priceList.indexOf(QLatin1Char(';'));
    // With no ';', the whole remaining text counts as the oldest price and the list becomes empty.
    if (end < 0) {
        const QString all = priceList;
        priceList.clear();
        return all;
    }
    const QString oldest = priceList.left(end);
    priceList.remove(0, end + 1);
    return oldest;
}

StockResult computeStockOperation(const StockValues &entry, StockOperation operation, double typedQuantity,
                                  double chosenPrice, bool newPrice)
{
    StockResult r;
    r.values = entry;
    if (r.values.priceList == QLatin1String("N/A"))
        r.values.priceList.clear();
    const double value = typedQuantity * chosenPrice;

    if (operation == StockOperation::Decrease) {
        r.values.quantity = entry.quantity - typedQuantity;
        if (r.values.quantity < 0) {
            r.outcome = StockOutcome::QuantityBelowZero;
            // A refusal returns the entry's own values, "N/A" included, so nothing partial is
            // written.
            r.values = entry;
            return r;
        }
        r.values.total = entry.total - value;
        // The total is tested on its own: quantity 5 and total 10, taking 2 at price 6, leaves
        // quantity 3 but total -2, so the operation is refused.
        if (r.values.total < 0) {
            r.outcome = StockOutcome::TotalBelowZero;
            r.values = entry;
            return r;
        }
    } else {
        r.values.quantity = entry.quantity + typedQuantity;
        r.values.total = entry.total + value;
    }

    if (newPrice) {
        // A full list such as "1;2;3;4;5;6;7;" loses "1" before the new price is appended, so it
        // stays at 7. The dropped price is returned so that its history can be deleted.
        if (getPListLen(r.values.priceList) >= maxPrices)
            r.droppedPrice = takeOldestPrice(r.values.priceList);
        r.values.priceList = addtoPList(r.values.priceList, chosenPrice);
    }
    if (r.values.priceList.isEmpty())
        r.values.priceList = QStringLiteral("N/A");
    return r;
}

} // namespace kvl
