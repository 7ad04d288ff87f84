/*
 * Checks how a numeric formatter attached to a QLineEdit filters keys and pastes, turns text into
 * a number or an error, decides whether editing may end, and writes numbers back. Three helpers
 * attach a formatter with a fixed range, and tables of cases pick one through a function pointer.
 * Filtering and parsing are tested apart: typing goes through a shown, focused field, while
 * parsing hands text straight to getObjectValue. A scripted alert presenter records beeps and
 * alerts, so each test or case that counts them creates its own before the window.
 */
#include "Common/ui/WexaNumberFormatter.h"

#include "FieldTesting.h"
#include "platform/Alert.h"

#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>

namespace {

using fieldtest::pasteText;
using fieldtest::settle;
using fieldtest::typeText;

WexaNumberFormatter *port(QLineEdit *f)
{
    return WexaNumberFormatter::attachIntFormatter(f, 0, 65535);
}
WexaNumberFormatter *positive(QLineEdit *f)
{
    return WexaNumberFormatter::attachFloatFormatter(f, 0, 100);
}
WexaNumberFormatter *signedDecimal(QLineEdit *f)
{
    return WexaNumberFormatter::attachFloatFormatter(f, -10, 10);
}

// One typing run: attach picks the formatter, typed is sent key by key, and expected is what the
// field must hold afterwards. A refused character is dropped and typing goes on, so "80a80" leaves
// "8080" with one beep.
struct TypingCase
{
    const char *name;
    WexaNumberFormatter *(*attach)(QLineEdit *);
    QString typed;
    QString expected;
    int beeps;
};

TEST(WexaNumberFormatter, TypingLetsInOnlyWhatANumberOfItsKindHolds)
{
    // The filter looks at the kind of character, and at the sign of the minimum for a minus: "-2"
    // becomes "2" with range 0 to 100, but "-2.5" stays whole with range -10 to 10. Digits of
    // another script pass in the integer field and are refused in the decimal one.
    const TypingCase cases[] = {
        {"digits", port, "8080", "8080", 0},
        {"a letter", port, "80a80", "8080", 1},
        {"a minus sign in an integer field", port, "-1", "1", 1},
        {"a point in an integer field", port, "1.5", "15", 1},
        {"digits of another script", port, QStringLiteral("١٢"), QStringLiteral("١٢"), 0},
        {"a point in a decimal field", positive, "1.5", "1.5", 0},
        {"a minus sign where nothing is negative", positive, "-2", "2", 1},
        {"a minus sign where the minimum is negative", signedDecimal, "-2.5", "-2.5", 0},
        {"a letter in a decimal field", signedDecimal, "2e3", "23", 1},
        {"other-script digits in a decimal field", positive, QStringLiteral("٣"), "", 1},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new QLineEdit);
        c.attach(field);
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.typed);
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(alerts.beeps(), c.beeps);
    }
}

// A paste is taken or refused as a whole, unlike typing. Pasting "9x" over the selected "80" must
// not let the 9 in: text and selection stay as they were and one beep sounds. Backspace then
// removes that same selection, leaving "80" without a second beep.
TEST(WexaNumberFormatter, PasteAndDeleteFollowTheSameRule)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit(QStringLiteral("8080")));
    port(field);
    ASSERT_TRUE(window.show());
    field->setFocus();
    field->setSelection(0, 2);
    pasteText(field, QStringLiteral("9x"));
    EXPECT_EQ(field->text(), QStringLiteral("8080"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("80"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("80"));
    EXPECT_EQ(alerts.beeps(), 1);
}

// Empty text gives neither a number nor an error, so a caller has to tell three outcomes apart: a
// number, an error, or nothing entered. The optional keeps "nothing" distinct from 0.
struct ParseCase
{
    const char *name;
    WexaNumberFormatter *(*attach)(QLineEdit *);
    QString text;
    std::optional<double> number;
    QString error;
};

TEST(WexaNumberFormatter, ReadsNumbersInItsRange)
{
    // Some texts here could not be typed, such as "12.5" in an integer field, where the point is
    // refused; they stand for text set by the program. The 23-digit number exceeds a 64-bit
    // integer and must still report the maximum, not an invalid number.
    const ParseCase cases[] = {
        {"empty", port, "", std::nullopt, {}},
        {"in range", port, "65535", 65535, {}},
        {"above", port, "65536", std::nullopt, "Maximum exceeded"},
        {"a fraction set into an integer field", port, "12.5", std::nullopt, "Invalid number"},
        {"far above", port, "99999999999999999999999", std::nullopt, "Maximum exceeded"},
        {"another script", port, QStringLiteral("٨٠"), 80, {}},
        {"a sign alone", signedDecimal, "-", std::nullopt, "Invalid number"},
        {"a point alone", positive, ".", std::nullopt, "Invalid number"},
        {"signs and points", signedDecimal, "-.-", std::nullopt, "Invalid number"},
        {"two points", positive, "1.2.3", std::nullopt, "Invalid number"},
        {"below", signedDecimal, "-10.5", std::nullopt, "Fell short of minimum"},
        {"decimal", signedDecimal, "-9.75", -9.75, {}},
        {"leading point", positive, ".5", 0.5, {}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        const WexaNumberFormatter::Parse parse = c.attach(&field)->getObjectValue(c.text);
        // Compared exactly, which works because the expected fractions, -9.75 and 0.5, have exact
        // binary forms. Keep to such values when adding cases.
        EXPECT_EQ(parse.number, c.number);
        EXPECT_EQ(parse.error, c.error);
    }
}

struct EndCase
{
    const char *name;
    QString typed;
    bool enabled;
    bool alerts;
    QString message;
    int beeps;
};

// The callers put the range in the tool tip, so every alert names it.
TEST(WexaNumberFormatter, EndOfEditingAlertsWithTheToolTip)
{
    // "70000" is typed without a beep, since the range is checked at the end of editing and not
    // per key. Its alert adds the parse error in brackets after the tool tip. An empty field has
    // no parse error, so the tool tip stands alone, and there the beep sounds.
    const EndCase cases[] = {
        {"in range", "8080", true, false, {}, 0},
        {"above the maximum", "70000", true, true, "0 to 65535 (Maximum exceeded)", 0},
        {"empty and enabled", "", true, true, "0 to 65535", 1},
        {"empty and disabled", "", false, false, {}, 0},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new QLineEdit);
        WexaNumberFormatter *formatter = port(field);
        field->setToolTip(QStringLiteral("0 to 65535"));
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.typed);
        // Disabled after the typing, because a disabled line edit takes no keys.
        field->setEnabled(c.enabled);
        EXPECT_EQ(formatter->shouldEndEditing(), !c.alerts);
        // Has to be an ASSERT: front() below must not run on an empty list.
        ASSERT_EQ(alerts.requests().size(), c.alerts ? 1u : 0u);
        if (c.alerts) {
            EXPECT_EQ(alerts.requests().front().informativeText, c.message);
            EXPECT_TRUE(alerts.requests().front().sheet);
        }
        EXPECT_EQ(alerts.beeps(), c.beeps);
    }
}

// A lone "-" passes the filter as the start of a negative number, yet it is no number when Tab
// comes, so the alert shows and the focus stays. After the 5 is typed the field is valid and Tab
// moves on; the count of 1 shows that no second alert came.
TEST(WexaNumberFormatter, TabbingOutOfAnInvalidNumberKeepsTheFocus)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit);
    auto *next = window.add(new QLineEdit);
    signedDecimal(field);
    field->setToolTip(QStringLiteral("-10 to 10"));
    ASSERT_TRUE(window.show());
    field->setFocus();
    typeText(field, QStringLiteral("-"));
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, QStringLiteral("-10 to 10 (Invalid number)"));
    EXPECT_TRUE(field->hasFocus());
    typeText(field, QStringLiteral("5"));
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(alerts.requests().size(), 1u);
}

TEST(WexaNumberFormatter, WritesNumbersWithItsPattern)
{
    QLineEdit field;
    WexaNumberFormatter *formatter = WexaNumberFormatter::attachFloatFormatter(&field, 0, 100);
    EXPECT_EQ(formatter->format(), QStringLiteral("###0.0"));
    EXPECT_EQ(formatter->stringForNumber(2), QStringLiteral("2.0"));
    EXPECT_EQ(formatter->stringForNumber(2.25), QStringLiteral("2.2")); // halves go to even
    // A 0 in the pattern is a digit that is always written, a # one written when needed: "0.0#"
    // gives "1.25" and "1.0", and "0.##" gives "3" without a point.
    formatter->setFormat(QStringLiteral("0.0#"));
    EXPECT_EQ(formatter->stringForNumber(1.25), QStringLiteral("1.25"));
    EXPECT_EQ(formatter->stringForNumber(1), QStringLiteral("1.0"));
    formatter->setFormat(QStringLiteral("0.##"));
    EXPECT_EQ(formatter->stringForNumber(3), QStringLiteral("3"));
    formatter->setNumber(42.5);
    EXPECT_EQ(field.text(), QStringLiteral("42.5"));
    EXPECT_EQ(formatter->number(), 42.5);
    // Attaches a second formatter to the same field, so this stays last: the checks above belong
    // to the first one. The integer pattern rounds 3.7 to "4" rather than cutting it to 3.
    EXPECT_EQ(WexaNumberFormatter::attachIntFormatter(&field, 0, 9)->stringForNumber(3.7), QStringLiteral("4"));
}

} // namespace
