/*
 * Puts a VKTLTextField through key events, setters and notifications, and checks the text, alerts,
 * beeps and posts that come out. Tests that type or leave the field place it in a
 * fieldtest::Window and show it first, because keys and the end of editing depend on focus; tests
 * of plain state use a bare field on the stack. A ScriptedAlertPresenter, made before the window,
 * collects alerts and beeps, while Posts listens on the shared notification center. Two starting
 * states matter throughout: a field made in code, and one that awakeFromNib has set up as a pane
 * file would.
 */
#include "Lobpress/options/ui/VKTLTextField.h"

#include "Common/ui/LengthFormatters.h"
#include "FieldTesting.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"

#include <QSignalSpy>

#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

using fieldtest::settle;
using fieldtest::typeText;

// Counts the notifications of the given names while it lives.
class Posts
{
public:
    explicit Posts(const QStringList &names)
    {
        // Each registration carries this as the observer and captures it in the handler, so the
        // object must stay at one address for as long as it listens.
        for (const QString &name : names)
            platform::NotificationCenter::defaultCenter().addObserver(
                this, name, nullptr, [this](const platform::Notification &n) { m_names.append(n.name); });
    }
    // One call drops the registrations for all the names. A handler left behind would append to
    // m_names after it is gone, since the center outlives each test.
    ~Posts() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    int count(const QString &name) const { return int(m_names.count(name)); }

private:
    // One entry per delivery, repeats included, because count() counts equal entries.
    QStringList m_names;
};

// A number field as the option controls make it: unit first, then the range.
void makeNumber(VKTLTextField *field, unsigned unit, double minimum, double maximum)
{
    field->setKeyword(QStringLiteral("Copies"));
    field->setNum(true);
    field->setUnit(unit);
    // setMax works out the digit limit from the maximum written in the current unit's format, so
    // the unit has to be set by now.
    field->setMax(maximum);
    field->setMin(minimum);
}

struct KeystrokeCase
{
    const char *name;
    // Runs on a field that is already in its window but not yet shown.
    std::function<void(VKTLTextField *)> setUp;
    QString typed;
    QString expected;
};

// Keys are judged one at a time against the text they would produce, and a refused key leaves the
// earlier text for the next one. With a maximum of 10, the second 1 of "11" is dropped and "1"
// stays; with minimum 0, "-1" loses its sign and keeps the 1; in an integer unit "1.5" loses the
// point and ends as "15".
TEST(VKTLTextField, NumericKeystrokesStayANumberOfTheUnitWithinLimitAndMaximum)
{
    const auto unit3 = [](VKTLTextField *f) { makeNumber(f, VKTLTextField::UnitOneDecimal, 0, 10); };
    const auto unit5 = [](VKTLTextField *f) { makeNumber(f, VKTLTextField::UnitThreeDecimals, 0, 1); };
    // awakeFromNib alone gives an integer unit, four digits and a range open below zero. That is
    // why a minus sign gets in here, and "-12345" ending as "-1234" shows that the sign does not
    // use up a digit.
    const auto nib = [](VKTLTextField *f) { f->awakeFromNib(); };
    const KeystrokeCase cases[] = {
        {"one decimal", unit3, "9.5", "9.5"},
        {"a second decimal", unit3, "9.55", "9.5"},
        {"a minus sign with minimum 0", unit3, "-1", "1"},
        {"above the maximum", unit3, "11", "1"},
        {"the maximum itself", unit3, "10.0", "10.0"},
        {"a letter", unit3, "1a", "1"},
        {"three decimals", unit5, "0.125", "0.125"},
        {"a fourth decimal", unit5, "0.1255", "0.125"},
        {"a point in an integer unit", nib, "1.5", "15"},
        {"four digits from a pane file", nib, "12345", "1234"},
        {"and a minus sign beyond them", nib, "-12345", "-1234"},
        {"text mode lets everything in", [](VKTLTextField *f) { f->setDigit(3); }, "abc.-日本", "abc.-日本"},
    };
    for (const KeystrokeCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new VKTLTextField);
        c.setUp(field);
        // Set-up may leave text behind, as setUnit can rewrite it; the typed keys must start from
        // an empty field.
        field->clear();
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.typed);
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(alerts.beeps(), 0) << "refused keystrokes are silent";
    }
}

// The limit is the length of the maximum as the unit prints it: 999 gives 3, and 10 with one
// decimal prints as "10.0", which gives 4 because the point counts too.
TEST(VKTLTextField, TheMaximumSetsTheDigitLimitInTheUnitsFormat)
{
    VKTLTextField field;
    field.setUnit(VKTLTextField::UnitInteger);
    field.setMax(999);
    EXPECT_EQ(field.digit(), 3u);
    field.setUnit(VKTLTextField::UnitOneDecimal);
    field.setMax(10);
    EXPECT_EQ(field.digit(), 4u);
    EXPECT_EQ(field.unitFormat(), QStringLiteral("%.01f"));
    EXPECT_EQ(field.unitCFormat(), QStringLiteral("%.01f"));
}

// Without awakeFromNib a field is not numeric and its unit, limit and range are all zero. With it
// the field is a number of unit 2 with four digits and no practical range.
TEST(VKTLTextField, StartValuesOfFieldsMadeInCodeAndFromPaneFiles)
{
    VKTLTextField made;
    EXPECT_FALSE(made.isNum());
    EXPECT_EQ(made.unit(), 0u);
    EXPECT_EQ(made.digit(), 0u);
    EXPECT_EQ(made.minValue(), 0);
    EXPECT_EQ(made.maxValue(), 0);
    VKTLTextField placed;
    placed.awakeFromNib();
    EXPECT_TRUE(placed.isNum());
    EXPECT_EQ(placed.unit(), 2u);
    EXPECT_EQ(placed.digit(), 4u);
    EXPECT_EQ(placed.maxValue(), std::numeric_limits<double>::max());
    // The lowest double is -max(); numeric_limits<double>::min() is the smallest positive normal
    // value.
    EXPECT_EQ(placed.minValue(), -std::numeric_limits<double>::max());
}

// The rewriting hangs on the unit alone: this field never had setNum(true), yet "7" becomes "7.0"
// and then "7.000".
TEST(VKTLTextField, SettingTheUnitShowsTheNumberAgain)
{
    VKTLTextField field;
    field.setText(QStringLiteral("7"));
    field.setUnit(VKTLTextField::UnitOneDecimal);
    EXPECT_EQ(field.text(), QStringLiteral("7.0"));
    field.setUnit(VKTLTextField::UnitThreeDecimals);
    EXPECT_EQ(field.text(), QStringLiteral("7.000"));
    field.setUnit(VKTLTextField::UnitAscii);
    EXPECT_EQ(field.text(), QStringLiteral("7.000")) << "text units leave the text";
}

TEST(VKTLTextField, ValuesInRange)
{
    VKTLTextField field;
    makeNumber(&field, VKTLTextField::UnitInteger, 0, 5);
    field.setText(QStringLiteral("7.9"));
    EXPECT_EQ(field.doubleValueInRange(), 5);
    EXPECT_EQ(field.intValueInRange(), 5);
    field.setText(QStringLiteral("-3"));
    EXPECT_EQ(field.intValueInRange(), 0);
    field.setIntValue(9);
    EXPECT_EQ(field.text(), QStringLiteral("5"));
    field.setDoubleValue(2.6);
    // The integer format rounds, so 2.6 shows as 3 and not as 2.
    EXPECT_EQ(field.text(), QStringLiteral("3"));

    VKTLTextField placed;
    placed.awakeFromNib();
    // The range of a placed field spans all doubles, so clamping to it does not help here.
    // Converting a double beyond the range of int is undefined in C++, so the getter has to stop
    // at the largest int itself.
    placed.setText(QStringLiteral("99999999999"));
    EXPECT_EQ(placed.intValueInRange(), std::numeric_limits<int>::max()) << "no overflow past an int";
}

// Editing ends out of range: the range alert, then the number is clamped and
// shown in the unit's format, and the keyword's notification goes out.
TEST(VKTLTextField, EndOfEditingAlertsClampsAndNotifies)
{
    platform::ScriptedAlertPresenter alerts;
    Posts posts({QStringLiteral("Copies")});
    fieldtest::Window window;
    auto *field = window.add(new VKTLTextField);
    // Gives Tab a place to move the focus to, which is what ends editing in the first field.
    auto *next = window.add(new VKTLTextField);
    makeNumber(field, VKTLTextField::UnitOneDecimal, 0.5, 10);
    QSignalSpy ended(field, &VKTLTextField::editingEnded);
    ASSERT_TRUE(window.show());
    field->setFocus();
    field->setText(QStringLiteral("25"));
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(alerts.requests().size(), 1u);
    // Both limits are written in the unit's format, hence 10.0 for a maximum of 10.
    EXPECT_EQ(alerts.requests().front().informativeText, QStringLiteral("Enter a value from 0.5 to 10.0."));
    EXPECT_TRUE(alerts.requests().front().messageText.isEmpty());
    EXPECT_TRUE(alerts.requests().front().sheet);
    EXPECT_EQ(field->text(), QStringLiteral("10.0"));
    EXPECT_TRUE(next->hasFocus()) << "the field is corrected, not held";
    EXPECT_EQ(posts.count(QStringLiteral("Copies")), 1);
    EXPECT_EQ(ended.count(), 1);

    // In range: reformatted and notified, no alert; Return ends editing too.
    field->setFocus();
    // The typed 2 has to replace "10.0"; added to it, it would be a second decimal or a number
    // above the maximum.
    field->selectAll();
    typeText(field, QStringLiteral("2"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("2.0"));
    EXPECT_EQ(alerts.requests().size(), 1u);
    // The counts run on from the first half: one post for the Tab, one for Return.
    EXPECT_EQ(posts.count(QStringLiteral("Copies")), 2);
}

// A number out of range does not stand in the way of closing the window: Cancel
// clicked by hand, the close button and Escape close it without the range alert.
// A hand's click elsewhere in the window meets the alert after the release.
TEST(VKTLTextField, CancelCloseAndEscapeCloseTheWindowWithoutTheRangeAlert)
{
    // A maker and not a field, so that each caller gets a new one without a parent, holding 25 in
    // a range of 0.5 to 10.
    const auto outOfRange = [] {
        auto *field = new VKTLTextField;
        makeNumber(field, VKTLTextField::UnitOneDecimal, 0.5, 10);
        field->setText(QStringLiteral("25"));
        return field;
    };
    // Runs before this test's own presenter exists, so nothing it does is counted in the checks
    // below.
    fieldtest::expectEveryWayOutCloses(outOfRange);
    platform::ScriptedAlertPresenter alerts;
    VKTLTextField *field = outOfRange();
    fieldtest::CancelDialog window(field);
    ASSERT_TRUE(window.showWithFocusInField());
    const QPoint centre = window.next()->rect().center();
    // Press and release are sent apart, not as one mouseClick, so that the time in between can be
    // looked at.
    QTest::mousePress(window.next(), Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    EXPECT_TRUE(alerts.requests().empty()) << "no alert while the button is held";
    QTest::mouseRelease(window.next(), Qt::LeftButton, Qt::NoModifier, centre);
    settle();
    settle();
    EXPECT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(field->text(), QStringLiteral("10.0"));
}

// What counts is whether the text differs from before the edit. "Report" posts once, leaving
// without typing posts nothing, and a further "s" changes the text and posts again.
TEST(VKTLTextField, TextModeNotifiesOnlyAChangedText)
{
    platform::ScriptedAlertPresenter alerts;
    Posts posts({QStringLiteral("JobName")});
    fieldtest::Window window;
    auto *field = window.add(new VKTLTextField);
    window.add(new VKTLTextField);
    field->setKeyword(QStringLiteral("JobName"));
    field->setDigit(256);
    field->setUnit(VKTLTextField::UnitFreeText);
    ASSERT_TRUE(window.show());
    const auto editAndLeave = [&](const QString &typed) {
        field->setFocus();
        typeText(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
    };
    editAndLeave(QStringLiteral("Report"));
    EXPECT_EQ(posts.count(QStringLiteral("JobName")), 1);
    editAndLeave(QString());
    EXPECT_EQ(posts.count(QStringLiteral("JobName")), 1);
    editAndLeave(QStringLiteral("s"));
    EXPECT_EQ(posts.count(QStringLiteral("JobName")), 2);
    EXPECT_TRUE(alerts.requests().empty());
}

// One out-of-range number meets VALIDATE in three states: disabled, where nothing happens;
// enabled, where 50 becomes 10 with one alert and one cancel post; and then in range, where 4
// raises neither count.
TEST(VKTLTextField, AnswersValidateWhenItObservesIt)
{
    platform::ScriptedAlertPresenter alerts;
    Posts posts({QStringLiteral("TEXTFIELD_VALIDATE_CANCEL")});
    VKTLTextField placed;
    placed.awakeFromNib();
    // The range comes after awakeFromNib, which sets it to the whole span of double and would undo
    // an earlier one.
    placed.setMin(1);
    placed.setMax(10);
    VKTLTextField made;
    // Holds the same bad number as the placed field, so an answer from it would show as a changed
    // text and a second alert.
    makeNumber(&made, VKTLTextField::UnitInteger, 1, 10);
    const auto validateAll = [] {
        // The checks follow the post without settle(), so the field has to answer during the
        // delivery itself.
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("VALIDATE"), nullptr);
    };

    placed.setText(QStringLiteral("50"));
    made.setText(QStringLiteral("50"));
    placed.setEnabled(false);
    validateAll();
    EXPECT_EQ(placed.text(), QStringLiteral("50")) << "a disabled field changes nothing";
    EXPECT_TRUE(alerts.requests().empty());

    placed.setEnabled(true);
    validateAll();
    EXPECT_EQ(placed.text(), QStringLiteral("10"));
    EXPECT_EQ(made.text(), QStringLiteral("50")) << "fields made in code do not observe it";
    EXPECT_EQ(posts.count(QStringLiteral("TEXTFIELD_VALIDATE_CANCEL")), 1);
    EXPECT_EQ(alerts.requests().size(), 1u);

    placed.setText(QStringLiteral("4"));
    validateAll();
    EXPECT_EQ(posts.count(QStringLiteral("TEXTFIELD_VALIDATE_CANCEL")), 1);
    EXPECT_EQ(alerts.requests().size(), 1u);
}

struct TextFormatCase
{
    unsigned unit;
    const char *text;
    bool matches;
};

// Page lists need whole numbers from 1 up, joined by single commas, with ranges that do not run
// backwards: "2-2" passes and "5-3" fails. Allowed characters alone are not enough, as
// ",-0123456789" shows, while an empty list passes.
TEST(VKTLTextField, TextPatternsOfTheUnits)
{
    const TextFormatCase cases[] = {
        {VKTLTextField::UnitPageNumbers, "1,3-5,8", true},
        {VKTLTextField::UnitPageNumbers, "12", true},
        {VKTLTextField::UnitPageNumbers, "2-2", true},
        {VKTLTextField::UnitPageNumbers, "", true},
        {VKTLTextField::UnitPageNumbers, ",-0123456789", false},
        {VKTLTextField::UnitPageNumbers, "1,,3", false},
        {VKTLTextField::UnitPageNumbers, "5-3", false},
        {VKTLTextField::UnitPageNumbers, "0", false},
        {VKTLTextField::UnitPageNumbers, "1-", false},
        {VKTLTextField::UnitPageNumbers, "1, 2", false},
        {VKTLTextField::UnitPageNumbers, "a", false},
        {VKTLTextField::UnitEmail, "ann.lee@example.com", true},
        {VKTLTextField::UnitEmail, "a@example.com", false},
        {VKTLTextField::UnitEmail, "ann@x.c", false},
        {VKTLTextField::UnitEmail, "ann lee@example.com", false},
        {VKTLTextField::UnitFreeText, "Report_7%+-", true},
        {VKTLTextField::UnitAscii, "two words", false},
        {VKTLTextField::UnitFreeText, "0123456789012345678901234", false}, // over the limit of 20
    };
    for (const TextFormatCase &c : cases) {
        SCOPED_TRACE(c.text);
        VKTLTextField field;
        field.setUnit(c.unit);
        field.setDigit(20);
        EXPECT_EQ(field.isTextFormat(QString::fromUtf8(c.text)), c.matches);
    }
}

// A text control with a byte limit: the formatter takes over the keystrokes
// and the field still notifies when editing ends.
TEST(VKTLTextField, AByteLimitFormatterOnATextControl)
{
    platform::ScriptedAlertPresenter alerts;
    Posts posts({QStringLiteral("Comment")});
    fieldtest::Window window;
    auto *field = window.add(new VKTLTextField);
    window.add(new VKTLTextField);
    field->setKeyword(QStringLiteral("Comment"));
    // Far above what is typed, so only the byte limit can refuse a key.
    field->setDigit(256);
    // Attached before setUnit and setNum, so the test also shows that those calls leave the
    // formatter in place.
    MaxBytesFormatter::setMaxBytesFormatter(field, 6);
    field->setUnit(VKTLTextField::UnitFreeText);
    field->setNum(false);
    ASSERT_TRUE(window.show());
    field->setFocus();
    typeText(field, QStringLiteral("日本語"));
    // Each of these characters takes 3 bytes in UTF-8: two fill the 6 bytes and the third is
    // refused, here with a beep, unlike the silent refusals of number fields.
    EXPECT_EQ(field->text(), QStringLiteral("日本"));
    EXPECT_EQ(alerts.beeps(), 1);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(posts.count(QStringLiteral("Comment")), 1);
}

} // namespace
