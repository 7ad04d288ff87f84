/*
 * Checks a password field from several sides: its value goes out and comes in as a scrambled
 * string, input outside ASCII is refused with a beep, and an edit is announced without the text.
 * The typing tests need the field focused in a shown window, and a scripted presenter that counts
 * the beeps. The last test switches the field to numbers and checks its limits.
 */
#include "Lobpress/options/ui/VKTLSecureTextField.h"

#include "Common/PasswordScrambler.h"
#include "Common/ui/LengthFormatters.h"
#include "FieldTesting.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

namespace {

using fieldtest::commitInput;
using fieldtest::pasteText;
using fieldtest::settle;
using fieldtest::typeText;

// ASCII throughout, so it can be typed whole without a beep and then searched for as one piece.
const QString kPassword = QStringLiteral("s3cret!");

TEST(VKTLSecureTextField, ItsValueTravelsScrambled)
{
    VKTLSecureTextField field;
    field.setText(kPassword);
    const QString scrambled = field.scrambledValue();
    EXPECT_FALSE(scrambled.contains(kPassword));
    EXPECT_EQ(decryptString(secureValueKey(), scrambled), kPassword);

    // A second field, so its text can have come only from the scrambled string.
    VKTLSecureTextField other;
    EXPECT_TRUE(other.setScrambledValue(scrambled));
    EXPECT_EQ(other.text(), kPassword);

    EXPECT_EQ(VKTLSecureTextField().scrambledValue(), QString())
        << "an empty field has no value, so the check before printing sees the password missing";
    EXPECT_TRUE(other.setScrambledValue(QString()));
    EXPECT_TRUE(other.text().isEmpty());
    // Filled again, so that the empty text afterwards shows that loading cleared it.
    other.setText(kPassword);
    EXPECT_TRUE(other.setScrambledValue(encryptString(secureValueKey(), QString())))
        << "settings saved with the scramble of the empty text still read back";
    EXPECT_TRUE(other.text().isEmpty());
    EXPECT_FALSE(other.setScrambledValue(QStringLiteral("not hex")));
    EXPECT_TRUE(other.text().isEmpty()) << "a value that does not unscramble is never shown as typed";
}

// `beeps` is the number of refused characters: in the accented case three letters get in and the
// fourth is refused, which makes one.
struct TypingCase
{
    const char *name;
    bool withByteLimit;
    QString typed;
    QString expected;
    int beeps;
};

// Only ASCII can be scrambled: anything else would be lost on the way, so it is
// never let in, also where a byte-limit formatter watches the field.
TEST(VKTLSecureTextField, OnlyPrintableAsciiGetsIn)
{
    const TypingCase cases[] = {
        {"ascii", false, kPassword, kPassword, 0},
        {"an accented letter", false, QStringLiteral("caf\u00e9"), QStringLiteral("caf"), 1},
        {"kanji under a byte limit", true, QStringLiteral("ab日"), QStringLiteral("ab"), 1},
        {"the byte limit itself", true, QStringLiteral("abcdefg"), QStringLiteral("abcdef"), 1},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new VKTLSecureTextField);
        // Six bytes leave room for the kanji: after "ab" it would reach 5 bytes in UTF-8, so the
        // ASCII rule refuses it and not the limit. In the last row the seventh letter is the one
        // too many.
        if (c.withByteLimit)
            MaxBytesFormatter::setMaxBytesFormatter(field, 6);
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.typed);
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(alerts.beeps(), c.beeps);
    }
}

// A refused piece is dropped whole: the pasted "c" is allowed by itself but does not get in
// alongside its neighbour. Paste and commit beep once each, which makes two.
TEST(VKTLSecureTextField, PastedOrComposedTextFollowsTheSameRule)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new VKTLSecureTextField);
    ASSERT_TRUE(window.show());
    field->setFocus();
    typeText(field, QStringLiteral("ab"));
    pasteText(field, QStringLiteral("c\u00fc"));
    commitInput(field, QStringLiteral("日本"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(alerts.beeps(), 2);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST(VKTLSecureTextField, EditingNeverLogsThePassword)
{
    platform::ScriptedAlertPresenter alerts;
    platform::log::Capture log;
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &posts, QStringLiteral("JobPassword"), nullptr, [&](const platform::Notification &n) {
            ++posts;
            EXPECT_TRUE(n.userInfo.isEmpty()) << "the notification carries no value";
        });
    fieldtest::Window window;
    auto *field = window.add(new VKTLSecureTextField);
    // Gives Tab another field to move to, so that the edit ends.
    window.add(new VKTLSecureTextField);
    field->setKeyword(QStringLiteral("JobPassword"));
    ASSERT_TRUE(window.show());
    field->setFocus();
    typeText(field, kPassword);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    // The default center outlives this test while the observer refers to its local variables, so
    // it must be removed before they go.
    platform::NotificationCenter::defaultCenter().removeObserver(&posts);
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(log.containsPart(kPassword));
}

// The numeric mode is the plain field's, its maximum test included.
TEST(VKTLSecureTextField, NumericModeAsThePlainField)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new VKTLSecureTextField);
    field->setNum(true);
    field->setUnit(VKTLTextField::UnitOneDecimal);
    field->setMax(10);
    field->setMin(0);
    ASSERT_TRUE(window.show());
    field->setFocus();
    // Empties the field first, so the typed characters do not join any text the set-up left there.
    field->clear();
    // The second 1 would make 11, above the maximum of 10, and the last 5 would be a second
    // decimal. Both are refused, which leaves 1.5.
    typeText(field, QStringLiteral("11.55"));
    EXPECT_EQ(field->text(), QStringLiteral("1.5"));
    field->setDoubleValue(2.5);
    EXPECT_EQ(field->text(), QStringLiteral("2.5"));
    // A value set from code is limited rather than refused: 12 becomes the maximum, shown with its
    // one decimal.
    field->setDoubleValue(12);
    EXPECT_EQ(field->text(), QStringLiteral("10.0"));
}

} // namespace
