/*
 * Checks that the sort keys put texts, numbers and dates in the order a reader expects, on two
 * paths: sortedOrder on a list of texts, and a SortOrder fed each value's UTF-8 bytes one at a
 * time. Both paths give a vector of indices into the input, and inOrder turns that back into texts
 * for comparing. The second test sets up QCollator as case-insensitive and numeric, sorts with a
 * stable sort, and checks that the Text kind matches it in several locales over thousands of
 * generated texts. Each test sets the default locale, and cleanup puts it back.
 */
#include "store/SortKeys.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace kvl;

namespace {

// The order of the values handed over one at a time as UTF-8, as a query's rows are read; a null
// text as the engine gives a NULL.
QVector<int> utf8Order(const QStringList &values, SortKind kind)
{
    SortOrder order(kind);
    for (const QString &value : values) {
        const QByteArray bytes = value.toUtf8();
        // A null text is passed as a default-constructed view, which stands for NULL. An empty
        // text is passed as a view over its own bytes, so the two reach the order in different
        // forms.
        order.add(value.isNull() ? QByteArrayView() : QByteArrayView(bytes));
    }
    // take() hands back positions in the values list, in sorted order.
    return order.take();
}

// The order of the values from a list of texts, and from their UTF-8 bytes.
QList<QVector<int>> bothOrders(const QStringList &values, SortKind kind)
{
    // Both orders come from the same values, so the callers check each one against the same
    // expectation.
    return {sortedOrder(values, kind), utf8Order(values, kind)};
}

QStringList inOrder(const QStringList &values, const QVector<int> &order)
{
    QStringList sorted;
    // Every entry of order must be a valid index into values.
    for (int i : order)
        sorted << values[i];
    return sorted;
}

// The order the collator itself gives, one comparison at a time, equal texts by position.
QVector<int> collatorOrder(const QStringList &values, const QLocale &locale)
{
    QCollator collator(locale);
    // Ignoring case and comparing digit runs by value is what the sort keys are expected to do as
    // well, so "Shelf 2" comes before "shelf 10".
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    // The indices start as 0 to n-1. A stable sort keeps texts that the collator calls equal in
    // the order they came in, which is how the sort keys are expected to break ties.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return collator.compare(values[a], values[b]) < 0; });
    return order;
}

// Every text of one and two printable ASCII characters, and random texts of a shop's kind:
// letters of both cases, accented letters, blanks, punctuation, digit runs with leading zeros,
// a tab, long numbers, long texts that differ only far into them, and a few texts repeated.
QStringList manyTexts()
{
    // These fixed texts sit next to each other only past a long shared run, for example 300 sevens
    // against the same run with a 1 after it, and "ab/ab/ab/" against "ab/ab/ab/a".
    QStringList texts{QString(), QString(300, u'7'), QString(300, u'7') + u'1', QStringLiteral("Shelf 2"),
                      QStringLiteral("shelf 10"), QStringLiteral("Shelf abc"), QStringLiteral("Shelf ab"),
                      QStringLiteral("shelf AB"), QStringLiteral("Shelf ab/ab/ab/a"), QStringLiteral("Shelf ab/ab/ab/")};
    // The range 0x20 to 0x7e holds 95 characters, which gives 95 one-character texts and 95 × 95 =
    // 9025 two-character texts.
    for (char16_t a = 0x20; a < 0x7f; ++a) {
        texts << QString(QChar(a));
        for (char16_t b = 0x20; b < 0x7f; ++b)
            texts << QString(QChar(a)) + QChar(b);
    }
    // The alphabet repeats the blank and the zero, so these come up more often in the random
    // texts.
    const QString alphabet = QStringLiteral("aAbBcChHiIjJlLnNsSyYzZ  0001239-_.,'/&()\t\u00e9\u00c9\u00f6\u00d6\u00e5"
                                            "\u00c5\u00df\u00f1\u010d");
    // With a fixed seed, each run makes the same texts, so a failing place can be repeated.
    QRandomGenerator random(12);
    for (int i = 0; i < 4000; ++i) {
        static const QString prefixes[] = {QString(), QString(), QString(), QStringLiteral("Shelf "),
                                           QStringLiteral("Hex bolt M12, zinc plated, box of "),
                                           QStringLiteral("hex bolt m12, Zinc plated, box of 0")};
        // Three of the six prefixes are empty, so about half of the texts have no prefix.
        QString text = prefixes[random.bounded(6)];
        // bounded(9) gives a length from 0 to 8, so some texts are the bare prefix.
        const int length = random.bounded(9);
        for (int k = 0; k < length; ++k)
            text += alphabet[random.bounded(int(alphabet.size()))];
        texts << text;
        // About one text in ten is added twice, which makes ties that the stable order has to keep
        // by position.
        if (random.bounded(10) == 0)
            texts << text;
    }
    return texts;
}

} // namespace

class TestSortKeys : public QObject
{
    Q_OBJECT

private slots:
    // Each test changes the default locale, so resetting it here stops one test's locale from
    // leaking into the next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void orderAsAPersonReads_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("expected");
        // The kind is stored as an int in the data table and turned back into a SortKind in the
        // test.
        const int text = int(SortKind::Text), number = int(SortKind::Number), date = int(SortKind::Date);
        QTest::newRow("letter case ignored")
            << text << QStringList{"bolt", "Axe", "nut", "AXLE"} << QStringList{"Axe", "AXLE", "bolt", "nut"};
        QTest::newRow("accents among their base letters")
            << text << QStringList{"ezel", "\u00c9crou", "eagle", "\u00d6lfilter", "ox", "oil"}
            << QStringList{"eagle", "\u00c9crou", "ezel", "oil", "\u00d6lfilter", "ox"};
        QTest::newRow("digit runs by value") << text << QStringList{"Shelf 10", "shelf 2", "Shelf 1", "Shelf 9b"}
                                             << QStringList{"Shelf 1", "shelf 2", "Shelf 9b", "Shelf 10"};
        QTest::newRow("leading zeros count for nothing") << text << QStringList{"007", "7", "06", "Bin 010", "bin 9"}
                                                         << QStringList{"06", "007", "7", "bin 9", "Bin 010"};
        QTest::newRow("equal texts keep their order")
            << text << QStringList{"b", "A", "a", "B", "\u00fcber", "uber", "Uber"}
            << QStringList{"A", "a", "b", "B", "uber", "Uber", "\u00fcber"};
        // Numbers come first by value, with a leading blank, a plus sign or a trailing text
        // allowed, as in " 3" and "12.5 pcs". The empty text and non-numbers such as "Apple"
        // follow, in text order.
        QTest::newRow("numbers by value, then the rest as text")
            << number << QStringList{"10", "9", "100", "x", "12.5 pcs", " 3", "+7", "-.5", "5.", "Apple", ""}
            << QStringList{"-.5", " 3", "5.", "+7", "9", "10", "12.5 pcs", "100", "", "Apple", "x"};
        QTest::newRow("ASCII and accented texts together, equal ones by position")
            << text << QStringList{"\u00c9crou 10", "ecrou 9", "Ecrou 010", "\u00e9crou 9", "ecrou 10", "", QString(), "zinc"}
            << QStringList{"", QString(), "ecrou 9", "\u00e9crou 9", "Ecrou 010", "ecrou 10", "\u00c9crou 10", "zinc"};
        // "€ 1" comes last because a leading currency sign does not make a number. "7 €" still
        // counts as 7.
        QTest::newRow("numbers after blanks of any script, long numbers")
            << number
            << QStringList{"\u00a012", "\u2003 5", "7 \u20ac", "\u20ac 1", QString(70, u'9'), "1" + QString(70, u'0'), "-" + QString(70, u'9') + ".5", ""}
            << QStringList{"-" + QString(70, u'9') + ".5", "\u2003 5", "7 \u20ac", "\u00a012", QString(70, u'9'), "1" + QString(70, u'0'), "", "\u20ac 1"};
        QTest::newRow("dates by year, month, day")
            << date << QStringList{"02/01/2024", "15/12/2023", "not a date", "30/06/2022", "01/01/2024"}
            << QStringList{"30/06/2022", "15/12/2023", "01/01/2024", "02/01/2024", "not a date"};
        QTest::newRow("dates between blanks of any script")
            << date << QStringList{" 02/01/2024\t", "\u00a001/01/2024\u3000", "31/12/2023", "0\u00e9/01/2024", "", "01/01/2024 x"}
            << QStringList{"31/12/2023", "\u00a001/01/2024\u3000", " 02/01/2024\t", "", "0\u00e9/01/2024", "01/01/2024 x"};
        // Only the valid dates sort by date. The impossible ones fall in with the texts in text
        // order: "00/01/2025", then "30/02/2025", then "32/13/2025".
        QTest::newRow("impossible dates with the texts")
            << date << QStringList{"31/01/2026", "30/02/2025", "01/12/2024", "32/13/2025", "29/02/2024", "00/01/2025"}
            << QStringList{"29/02/2024", "01/12/2024", "31/01/2026", "00/01/2025", "30/02/2025", "32/13/2025"};
    }
    void orderAsAPersonReads()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, values);
        QFETCH(QStringList, expected);
        // The expectations are written for UK English, where dates read day/month/year, so
        // "02/01/2024" is the second of January.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        for (const QVector<int> &order : bothOrders(values, SortKind(kind)))
            QCOMPARE(inOrder(values, order), expected);
    }

    void sameOrderAsTheCollator_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish, QLocale::Spain);
        QTest::newRow("Danish (aa after z)") << QLocale(QLocale::Danish, QLocale::Denmark);
        QTest::newRow("Czech (ch after h)") << QLocale(QLocale::Czech, QLocale::CzechRepublic);
        QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
    }
    void sameOrderAsTheCollator()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        // Marked static so the texts are made only once across all the locale rows.
        static const QStringList texts = manyTexts();
        const QVector<int> expected = collatorOrder(texts, locale);
        for (const QVector<int> &order : bothOrders(texts, SortKind::Text)) {
            QCOMPARE(order.size(), expected.size());
            for (int i = 0; i < order.size(); ++i) {
                // The test stops at the first place that differs and names both texts, rather than
                // printing two lists of thousands of texts.
                if (order[i] != expected[i])
                    QFAIL(qPrintable(QStringLiteral("place %1: \"%2\" where the collator has \"%3\"")
                                         .arg(i)
                                         .arg(texts[order[i]], texts[expected[i]])));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
