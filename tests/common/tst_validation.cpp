/*
 * Data-driven Qt tests of the entry checks. They cover the refused-character lists and the message
 * for a refused character, date checking and the order of its messages, reading and building the
 * "max:min;narration" quantity details, price completion, the key filter and leave rule of each
 * field, and how key strokes are classed. Each _data method fills a table that QTest runs the
 * method of the same name against once per row, and QFETCH reads the columns by name. Only
 * checkDate goes through FakeServices, whose recorded messages stand for what the user would be
 * shown.
 */
#include "FakeServices.h"
#include "common/Validation.h"

#include <QTest>

using namespace kvl;

// QTest::addColumn and QFETCH can only carry types known to the meta-type system, so the enum
// types used as columns are declared here.
Q_DECLARE_METATYPE(kvl::EntryCheck::Outcome)
Q_DECLARE_METATYPE(kvl::KeyFilter)
Q_DECLARE_METATYPE(kvl::LeaveRule)

class TestValidation : public QObject
{
    Q_OBJECT

private slots:
    // The lists are long escaped literals: a lost backslash or quote shows in the length.
    // clang-format off
    void refusedListsHaveTheirLength_data()
    {
        // Each row pairs a list with its expected count of UTF-16 code units, which is what
        // QString::size counts.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("length");
        QTest::newRow("category name") << RefusedChars::CategoryName.toString() << 31;
        QTest::newRow("field name") << RefusedChars::FieldName.toString() << 32;
        QTest::newRow("column rename") << RefusedChars::ColumnRename.toString() << 33;
        QTest::newRow("password") << RefusedChars::Password.toString() << 32;
        QTest::newRow("page name") << RefusedChars::PageName.toString() << 30;
        // The stop variant is one shorter, and quantityLimitListsDifferOnlyInTheFullStop checks
        // that the missing character is the full stop.
        QTest::newRow("quantity limit") << RefusedChars::QtyLimit.toString() << 34;
        QTest::newRow("quantity limit, no stop") << RefusedChars::QtyLimitNoStop.toString() << 33;
    }
    // clang-format on
    void refusedListsHaveTheirLength()
    {
        QFETCH(QString, list);
        QFETCH(int, length);
        QCOMPARE(list.size(), length);
    }

    void quantityLimitListsDifferOnlyInTheFullStop()
    {
        // A copy is taken because remove changes the string in place.
        QString withStop = RefusedChars::QtyLimit.toString();
        // Index 5 is where the full stop sits in the longer list; removing that one character must
        // give the shorter list exactly, so the two lists match in content and in order everywhere
        // else.
        QCOMPARE(withStop.at(5), QChar(u'.'));
        QCOMPARE(withStop.remove(5, 1), RefusedChars::QtyLimitNoStop.toString());
    }

    // clang-format off
    void characterCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("required");
        // The title column is empty on accepted rows too, since nothing is shown for them.
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("title");

        // Title expected when a listed character is found; an empty required entry gets the title
        // "Invalid Entry" instead.
        const QString chars = QStringLiteral("Invalid Character Found");
        const QString empty = QStringLiteral("Please provide a valid entry.");
        const QString brackets = RefusedChars::Brackets.toString();
        // Null string used for both message and title on the rows that are accepted.
        const QString none;
        const QString category = RefusedChars::CategoryName.toString();
        const QString field = RefusedChars::FieldName.toString();
        const QString limit = RefusedChars::QtyLimit.toString();
        const QString limitNoStop = RefusedChars::QtyLimitNoStop.toString();
        const QString rename = RefusedChars::ColumnRename.toString();
        const QString password = RefusedChars::Password.toString();
        const QString page = RefusedChars::PageName.toString();
        const QString stock = RefusedChars::StockBrackets.toString();
        const QString value = RefusedChars::ValueBrackets.toString();
        // The text holds '(' before '<', yet '<' is reported, so the check walks the list and
        // reports the first listed character it finds in the text; the brackets list must
        // therefore hold '<' ahead of '('.
        QTest::newRow("list order, not text order") << "(a<b" << brackets << true << "< not allowed." << chars;
        // Only the empty string counts as empty, so three blanks pass when required because the
        // brackets list does not refuse a blank.
        QTest::newRow("blanks are not empty") << "   " << brackets << true << none << none;
        QTest::newRow("empty, required") << "" << brackets << true << empty << "Invalid Entry";
        QTest::newRow("empty, not required") << "" << brackets << false << none << none;
        // With a null list nothing is refused, even though '(' would be refused by the brackets
        // list.
        QTest::newRow("empty list") << "a(b" << QString() << true << none << none;
        // The same text gives ']' for the category list and '[' for the field list, so the two
        // lists hold the brackets in opposite orders.
        QTest::newRow("category: ] before [") << "a[b]" << category << true << "] not allowed." << chars;
        QTest::newRow("field: [ before ]") << "a[b]" << field << true << "[ not allowed." << chars;
        QTest::newRow("category: hyphen, blank") << "Hand Tools-2" << category << true << none << none;
        // The escaped quote and backslash rows show that the lists hold those characters
        // unescaped, as single characters.
        QTest::newRow("category: quote") << "6\" nails" << category << true << "\" not allowed." << chars;
        QTest::newRow("category: backslash") << "a\\b" << category << true << "\\ not allowed." << chars;
        // The field list refuses the hyphen that the category list lets through.
        QTest::newRow("field: hyphen") << "Serial-No" << field << true << "- not allowed." << chars;
        QTest::newRow("rename: '") << "Maker's" << rename << true << "' not allowed." << chars;
        QTest::newRow("password: grave") << "pa`ss" << password << true << "` not allowed." << chars;
        QTest::newRow("page: full stop") << "stock.list" << page << true << ". not allowed." << chars;
        // Adding a quantity limit refuses the full stop, while the update list accepts "2.5", so
        // decimal limits can only be entered on update.
        QTest::newRow("limit on add: stop") << "2.5" << limit << true << ". not allowed." << chars;
        QTest::newRow("limit on update: stop") << "2.5" << limitNoStop << true << none << none;
        QTest::newRow("stock quantity: {") << "1{" << stock << true << "{ not allowed." << chars;
        // The value list does not refuse '<', while the stock list refuses '{'.
        QTest::newRow("changed value: <") << "<5" << value << true << none << none;
    }
    // clang-format on
    void characterCheck()
    {
        QFETCH(QString, text);
        QFETCH(QString, list);
        QFETCH(bool, required);
        QFETCH(QString, message);
        QFETCH(QString, title);

        const EntryCheck check = isInvalidEntry(text, list, required);
        // A true EntryCheck means the text was refused, so it must be true exactly on rows that
        // expect a message.
        QCOMPARE(bool(check), !message.isEmpty());
        if (!check)
            return;
        const Message shown = check.message();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.title, title);
        // Every refusal is expected as an exclamation box with only an OK button.
        QCOMPARE(shown.icon, MsgIcon::Exclamation);
        QCOMPARE(shown.buttons, MsgButtons::Ok);
    }

    // clang-format off
    void dateCheck_data()
    {
        QTest::addColumn<QString>("date");
        // Each message is compared as a whole string, so a change to any CheckText wording must be
        // matched here.
        QTest::addColumn<QString>("message"); // empty: valid

        const QString format = CheckText::DateFormat.toString();
        const QString month = CheckText::DateMonth.toString();
        QTest::newRow("ordinary") << "15/06/2005" << "";
        QTest::newRow("31 December") << "31/12/2005" << "";
        // Both leap rules are covered: 2004 is divisible by 4, and 2000 is a leap year because it
        // is divisible by 400, while 2100, divisible by 100 but not 400, is not.
        QTest::newRow("leap day") << "29/02/2004" << "";
        QTest::newRow("leap day, 2000") << "29/02/2000" << "";
        // The day limit message depends on the month's length in that year: 28, 29, 30 or 31.
        QTest::newRow("29 Feb, common year") << "29/02/2005" << CheckText::Date28.toString();
        QTest::newRow("29 Feb, 2100 (no leap year)") << "29/02/2100" << CheckText::Date28.toString();
        QTest::newRow("30 Feb, leap year") << "30/02/2004" << CheckText::Date29.toString();
        QTest::newRow("31 April") << "31/04/2005" << CheckText::Date30.toString();
        QTest::newRow("32 January") << "32/01/2005" << CheckText::Date31.toString();
        QTest::newRow("day 00") << "00/01/2005" << CheckText::DateDayZero.toString();
        // The format must be exactly dd/mm/yyyy, 10 characters with two-digit day and month, so
        // "1/1/2005" at 8 characters fails the format check before any field is read.
        QTest::newRow("8 characters") << "1/1/2005" << format;
        QTest::newRow("hyphens") << "01-01-2005" << format;
        QTest::newRow("letters in the day") << "ab/01/2005" << format;
        QTest::newRow("letters in the year") << "01/01/20o5" << format;
        // A leading blank or sign would be accepted by a lenient integer parse, so these rows show
        // that each position must be a digit.
        QTest::newRow("blank in the day") << " 1/01/2005" << format;
        QTest::newRow("sign in the month") << "01/+1/2005" << format;
        // Arabic-Indic digits are digits to Unicode but are refused, so only ASCII 0 to 9 count.
        QTest::newRow("other digits") << QString::fromUtf8("٠١/01/2005") << format;
        QTest::newRow("empty") << "" << format;
        QTest::newRow("11 characters") << "01/01/20055" << format;
        // Five emoji are 10 UTF-16 code units, the same length as a valid date, so this row shows
        // the content is checked, not only the size.
        QTest::newRow("surrogate pairs") << QString::fromUtf8("😀😀😀😀😀") << format;
        // An invalid month is reported even when the year is invalid too, so the month is checked
        // before the year.
        QTest::newRow("month 13") << "01/13/2005" << month;
        QTest::newRow("month 00") << "01/00/2005" << month;
        QTest::newRow("month before year") << "01/13/1999" << month;
        // 1999 is refused while 2000 passes, so the lowest accepted year lies between them.
        QTest::newRow("1999") << "01/01/1999" << CheckText::DateYear.toString();
        // Day 00 with year 1999 gives the year message, so the year is checked before day zero.
        // The full order is format, month, year, day.
        QTest::newRow("year before day") << "00/01/1999" << CheckText::DateYear.toString();
    }
    // clang-format on
    void dateCheck()
    {
        QFETCH(QString, date);
        QFETCH(QString, message);
        QCOMPARE(dateErrorMessage(date), message);
        // isValidDate must agree with dateErrorMessage, true exactly when the message is empty.
        QCOMPARE(isValidDate(date), message.isEmpty());
    }

    void checkDateShowsTheReason()
    {
        test::FakeServices services;
        // A valid date returns true and shows nothing.
        QVERIFY(checkDate(u"28/02/2005", services));
        QVERIFY(services.messages.isEmpty());

        // An invalid date returns false and shows exactly one message: the Date30 reason under the
        // title "Invalid Date Format".
        QVERIFY(!checkDate(u"31/04/2005", services));
        QCOMPARE(services.messages.size(), 1);
        QCOMPARE(services.lastMessage().text, "You can't have more than 30 days in this month.");
        QCOMPARE(services.lastMessage().title, "Invalid Date Format");
        QCOMPARE(services.lastMessage().icon, MsgIcon::Exclamation);
        QCOMPARE(services.lastMessage().buttons, MsgButtons::Ok);
    }

    // clang-format off
    void quantityDetails_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("maxQty");
        QTest::addColumn<QString>("minQty");
        QTest::addColumn<QString>("narration");
        // The maximum ends at the first ':' and the minimum at the first ';' after it; the
        // narration is everything after that ';', so later ':' and ';' stay in it.
        QTest::newRow("narration with ;") << "25:5;Keep two; or three" << "25" << "5" << "Keep two; or three";
        QTest::newRow("narration with :") << "25:5;Shelf: top" << "25" << "5" << "Shelf: top";
        // Empty parts between present separators read as empty strings, not "N/A".
        QTest::newRow("all empty") << ":;" << "" << "" << "";
        QTest::newRow("saved without limits") << "0:0;" << "0" << "0" << "";
        // A missing separator gives "N/A": with no ':' all three are "N/A", and with no ';' the
        // minimum and narration are.
        QTest::newRow("maximum only") << "25" << "N/A" << "N/A" << "N/A";
        QTest::newRow("no narration") << "25:5" << "25" << "N/A" << "N/A";
        // With ';' before ':', the maximum still ends at the first ':', giving "25;5", while the
        // narration starts after the first ';' anywhere, giving "5:x". The minimum is "N/A".
        QTest::newRow("; before :") << "25;5:x" << "25;5" << "N/A" << "5:x";
        QTest::newRow("empty") << "" << "N/A" << "N/A" << "N/A";
    }
    // clang-format on
    void quantityDetails()
    {
        QFETCH(QString, value);
        QFETCH(QString, maxQty);
        QFETCH(QString, minQty);
        QFETCH(QString, narration);
        QCOMPARE(getMaxQty(value), maxQty);
        QCOMPARE(getMinQty(value), minQty);
        QCOMPARE(getQtyNarration(value), narration);
    }

    void quantityDetailsReadBackWhatIsBuilt()
    {
        // buildQtyDetails joins the parts as max:min;narration with no escaping, so a narration
        // holding ':' or ';' is still read back unchanged.
        const QString value = buildQtyDetails(u"2.5", u"1", u"Top: left; back");
        QCOMPARE(value, "2.5:1;Top: left; back");
        QCOMPARE(getMaxQty(value), "2.5");
        QCOMPARE(getMinQty(value), "1");
        QCOMPARE(getQtyNarration(value), "Top: left; back");
    }

    // clang-format off
    void priceCompletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");
        // Empty input becomes "0.00", and input without a full stop gets ".00" appended.
        QTest::newRow("empty") << "" << "0.00";
        QTest::newRow("whole") << "7" << "7.00";
        // When the only stop is last, "00" is appended: "7." gives "7.00" and "." gives ".00".
        QTest::newRow("trailing stop") << "7." << "7.00";
        QTest::newRow("lone stop") << "." << ".00";
        // Once any digit follows the stop the text is left as typed, so ".5" stays ".5" and is not
        // padded to two decimals.
        QTest::newRow("leading stop") << ".5" << ".5";
        QTest::newRow("one decimal") << "7.5" << "7.5";
        QTest::newRow("three decimals") << "12.345" << "12.345";
        // With a second stop the text is left as typed, even though it ends in a stop.
        QTest::newRow("second stop last") << "1.2." << "1.2.";
    }
    // clang-format on
    void priceCompletion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QCOMPARE(completePrice(typed), price);
    }

    // clang-format off
    void fieldRules_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<KeyFilter>("filter");
        QTest::addColumn<LeaveRule>("rule");
        // Labels match case-sensitively: only "Price" completes the price and only "Date" checks
        // the date on leaving, while Quantity filters keys but has no leave rule.
        QTest::newRow("Quantity") << "Quantity" << KeyFilter::Number << LeaveRule::None;
        QTest::newRow("Price") << "Price" << KeyFilter::Number << LeaveRule::CompletePrice;
        QTest::newRow("Date") << "Date" << KeyFilter::Date << LeaveRule::CheckDate;
        QTest::newRow("Total") << "Total" << KeyFilter::None << LeaveRule::None;
        QTest::newRow("Brand") << "Brand" << KeyFilter::None << LeaveRule::None;
        // A user field named "price" in lower case gets no filter or rule.
        QTest::newRow("user field, other case") << "price" << KeyFilter::None << LeaveRule::None;
    }
    // clang-format on
    void fieldRules()
    {
        QFETCH(QString, label);
        QFETCH(KeyFilter, filter);
        QFETCH(LeaveRule, rule);
        QCOMPARE(keyFilterForField(label), filter);
        QCOMPARE(leaveRuleForField(label), rule);
    }

    // clang-format off
    void keyFilter_data()
    {
        QTest::addColumn<KeyFilter>("filter");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");

        const auto number = KeyFilter::Number;
        const auto date = KeyFilter::Date;
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // Number passes digits and the full stop; Date passes digits and the slash. Keypad digits
        // count as digits.
        QTest::newRow("number: digit") << number << int(Qt::Key_7) << none << "7" << true;
        QTest::newRow("number: keypad digit") << number << int(Qt::Key_7) << int(Qt::KeypadModifier) << "7" << true;
        QTest::newRow("number: full stop") << number << int(Qt::Key_Period) << none << "." << true;
        QTest::newRow("number: slash") << number << int(Qt::Key_Slash) << none << "/" << false;
        QTest::newRow("number: letter") << number << int(Qt::Key_A) << none << "a" << false;
        QTest::newRow("number: minus") << number << int(Qt::Key_Minus) << none << "-" << false;
        QTest::newRow("number: blank") << number << int(Qt::Key_Space) << none << " " << false;
        // Key 0 with an Arabic-Indic digit as text is refused, so only ASCII digits pass, whatever
        // the key code.
        QTest::newRow("number: other digit") << number << 0 << none << QString::fromUtf8("٥") << false;
        // Editing and moving keys pass through the filter, whatever text they carry.
        QTest::newRow("number: backspace") << number << int(Qt::Key_Backspace) << none << "\b" << true;
        // Ctrl+V and Ctrl+C are refused under a filter whether their text is the control code or
        // the plain letter, and so are Shift+Insert and the Paste key, so nothing can be pasted
        // past the filter.
        QTest::newRow("number: Ctrl+V") << number << int(Qt::Key_V) << ctrl << "\x16" << false;
        QTest::newRow("number: Ctrl+V, letter text") << number << int(Qt::Key_V) << ctrl << "v" << false;
        QTest::newRow("number: Ctrl+C") << number << int(Qt::Key_C) << ctrl << "\x03" << false;
        QTest::newRow("number: Shift+Insert") << number << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << false;
        QTest::newRow("number: Paste key") << number << int(Qt::Key_Paste) << none << "" << false;
        QTest::newRow("number: arrow") << number << int(Qt::Key_Left) << none << "" << true;
        QTest::newRow("number: Delete") << number << int(Qt::Key_Delete) << none << "\x7f" << true;
        QTest::newRow("number: Enter") << number << int(Qt::Key_Return) << none << "\r" << true;
        QTest::newRow("number: Tab") << number << int(Qt::Key_Tab) << none << "\t" << true;
        // A letter typed through an unknown key code is still refused.
        QTest::newRow("number: unknown key typing a letter") << number << int(Qt::Key_unknown) << none << "é" << false;
        QTest::newRow("date: slash") << date << int(Qt::Key_Slash) << none << "/" << true;
        QTest::newRow("date: digit") << date << int(Qt::Key_0) << none << "0" << true;
        QTest::newRow("date: full stop") << date << int(Qt::Key_Period) << none << "." << false;
        QTest::newRow("date: hyphen") << date << int(Qt::Key_Minus) << none << "-" << false;
        QTest::newRow("date: backspace") << date << int(Qt::Key_Backspace) << none << "\b" << true;
        QTest::newRow("date: Ctrl+V") << date << int(Qt::Key_V) << ctrl << "\x16" << false;
        // KeyFilter::None passes letters and pasting alike.
        QTest::newRow("free: letter") << KeyFilter::None << int(Qt::Key_A) << none << "a" << true;
        QTest::newRow("free: Ctrl+V") << KeyFilter::None << int(Qt::Key_V) << ctrl << "\x16" << true;
    }
    // clang-format on
    void keyFilter()
    {
        QFETCH(KeyFilter, filter);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        // The three fetched values are braced into a key stroke in the order key, modifiers, text.
        QCOMPARE(passesKeyFilter(filter, {key, Qt::KeyboardModifiers(modifiers), text}), passes);
    }

    // clang-format off
    void characterKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("character");
        QTest::addColumn<bool>("control");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        // A stroke is a character key when it carries printable text or is a Ctrl or Meta chord on
        // a letter key, and a control character key only in the chord case.
        QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << true << false;
        QTest::newRow("capital") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << true << false;
        QTest::newRow("blank") << int(Qt::Key_Space) << none << " " << true << false;
        QTest::newRow("accented letter") << int(Qt::Key_unknown) << none << "é" << true << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << true << true;
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "\x16" << true << true;
        QTest::newRow("Ctrl+V, letter text") << int(Qt::Key_V) << ctrl << "v" << true << true;
        // Ctrl+V and Meta+V count as character keys even with no text, so the key and modifiers
        // decide, not the text.
        QTest::newRow("Ctrl+V, no text") << int(Qt::Key_V) << ctrl << "" << true << true;
        QTest::newRow("Meta+V") << int(Qt::Key_V) << int(Qt::MetaModifier) << "" << true << true;
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier) << "\x1a" << true << true;
        // Keys that carry a control code as text, such as backspace, Delete, Enter, Tab and Esc,
        // are not character keys.
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << false << false;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "\x7f" << false << false;
        QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << false << false;
        // Ctrl on a non-letter key such as an arrow is neither kind.
        QTest::newRow("Ctrl+arrow") << int(Qt::Key_Left) << ctrl << "" << false << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r" << false << false;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << none << "\t" << false << false;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "\x1b" << false << false;
        // Shift+Insert and the Paste key are neither kind, so passesKeyFilter has to refuse them
        // by some other test.
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "" << false << false;
        QTest::newRow("Paste key") << int(Qt::Key_Paste) << none << "" << false << false;
    }
    // clang-format on
    void characterKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, character);
        QFETCH(bool, control);
        const KeyStroke stroke{key, Qt::KeyboardModifiers(modifiers), text};
        QCOMPARE(isCharacterKey(stroke), character);
        QCOMPARE(isControlCharacterKey(stroke), control);
    }
};

// No widgets are made here, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
