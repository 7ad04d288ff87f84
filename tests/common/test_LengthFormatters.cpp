/*
 * Feeds typed, pasted and input-method text to length-limited line edits and checks the text,
 * focus, beeps and alerts that result. A formatter attached to a QLineEdit acts at two moments: a
 * change over the maximum or with a barred character is undone with a beep, and a text under the
 * minimum holds back Tab or Return with an alert. One family counts UTF-8 bytes, the other UTF-16
 * code units; variants add a character set or an escaped stored form. Where beeps or alerts
 * matter, a ScriptedAlertPresenter is created first and records them for the checks.
 */
#include "Common/ui/LengthFormatters.h"

#include "Common/StringEscapeConverter.h"
#include "Common/ui/ControlHelpers.h"
#include "FieldTesting.h"
#include "platform/Alert.h"

#include <QDialog>
#include <QPushButton>
#include <QLineEdit>

#include <functional>
#include <gtest/gtest.h>

namespace {

using fieldtest::commitInput;
using fieldtest::pasteText;
using fieldtest::settle;
using fieldtest::typeText;

const QString kKanji = QStringLiteral("日本語");         // 3 bytes each in UTF-8
const QString kSmile = QString::fromUcs4(U"\U0001F600"); // two UTF-16 code units, four UTF-8 bytes

enum class Input { Type, Paste, Commit };

// selectFrom and selectLength are set just before the input, so with a length of 0 the input goes
// in at selectFrom. beeps counts refused changes, not characters: a paste or commit is judged as
// one change, typing one character at a time.
struct TypingCase
{
    const char *name;
    std::function<LimitFormatter *(QLineEdit *)> attach;
    QString start;                ///< the field's text before
    int selectFrom, selectLength; ///< the selection the input replaces
    Input how;
    QString input;
    QString expected; ///< the text after
    int beeps;
};

LimitFormatter *bytes(QLineEdit *f, quint32 max)
{
    return MaxBytesFormatter::setMaxBytesFormatter(f, max);
}
LimitFormatter *chars(QLineEdit *f, quint32 max)
{
    return MaxLengthFormatter::setMaxLengthFormatter(f, max);
}
LimitFormatter *digitsOnly(QLineEdit *f, quint32 max)
{
    return MaxBytesFormatterWithCharacterSet::setMaxBytesFormatter(f, max, FormatterCharacterSet::asciiDigits());
}
LimitFormatter *charDigitsOnly(QLineEdit *f, quint32 max)
{
    return MaxLengthFormatterWithCharacterSet::setMaxLengthFormatter(f, max, FormatterCharacterSet::asciiDigits());
}

// Each case types, pastes or commits into a focused field and checks what is left
// and how often the field beeped: a refused change leaves the last good text.
TEST(LengthFormatters, TypingKeepsTheLimitAndTheAllowedCharacters)
{
    // With a maximum of 5 bytes the first kanji takes 3; the other two would each make 6 and beep.
    // The commit of three kanji after ab would make 2 + 9 = 11 over 8 and is dropped whole, while
    // two make exactly 8. A paste is measured against what remains: abcd less the 2 selected plus
    // 3 is 5 and fits, plus 4 is 6 and doesn't. The last row starts with 4 bytes under a maximum
    // of 2, and replacing them all with x is accepted.
    const TypingCase cases[] = {
        {"ascii up to the byte limit", [](QLineEdit *f) { return bytes(f, 4); }, "", 0, 0, Input::Type, "abcd", "abcd",
         0},
        {"ascii past the byte limit", [](QLineEdit *f) { return bytes(f, 4); }, "", 0, 0, Input::Type, "abcdef", "abcd",
         2},
        {"kanji fill the byte limit exactly", [](QLineEdit *f) { return bytes(f, 6); }, "", 0, 0, Input::Type, kKanji,
         "日本", 1},
        {"a kanji never splits at the byte limit", [](QLineEdit *f) { return bytes(f, 5); }, "", 0, 0, Input::Type,
         kKanji, "日", 2},
        {"kanji count one each in the character family", [](QLineEdit *f) { return chars(f, 4); }, "", 0, 0,
         Input::Type, "日本語日本", "日本語日", 1},
        {"a character outside the BMP counts two code units", [](QLineEdit *f) { return chars(f, 2); }, "a", 1, 0,
         Input::Type, kSmile, "a", 1},
        {"and four bytes", [](QLineEdit *f) { return bytes(f, 4); }, "", 0, 0, Input::Type, kSmile + "a", kSmile, 1},
        {"input-method text over the byte limit", [](QLineEdit *f) { return bytes(f, 8); }, "ab", 2, 0, Input::Commit,
         kKanji, "ab", 1},
        {"input-method text within the byte limit", [](QLineEdit *f) { return bytes(f, 8); }, "ab", 2, 0, Input::Commit,
         "日本", "ab日本", 0},
        {"paste over a selection that fits", [](QLineEdit *f) { return bytes(f, 5); }, "abcd", 1, 2, Input::Paste,
         "XYZ", "aXYZd", 0},
        {"paste over a selection that does not fit", [](QLineEdit *f) { return bytes(f, 5); }, "abcd", 1, 2,
         Input::Paste, "XYZW", "abcd", 1},
        {"paste of kanji over ascii at the byte limit", [](QLineEdit *f) { return bytes(f, 6); }, "abcdef", 0, 6,
         Input::Paste, "日本", "日本", 0},
        {"a pasted tab", [](QLineEdit *f) { return bytes(f, 20); }, "ab", 2, 0, Input::Paste, "c\td", "ab", 1},
        {"a pasted escape character", [](QLineEdit *f) { return chars(f, 20); }, "ab", 2, 0, Input::Paste,
         QStringLiteral("c\x1b"), "ab", 1},
        {"a typed zero-width space (format character)", [](QLineEdit *f) { return chars(f, 20); }, "ab", 2, 0,
         Input::Type, QString(QChar(0x200B)), "ab", 1},
        {"a typed right-to-left mark", [](QLineEdit *f) { return bytes(f, 20); }, "ab", 1, 0, Input::Type,
         QString(QChar(0x200F)), "ab", 1},
        {"control characters allowed when enabled",
         [](QLineEdit *f) {
             LimitFormatter *formatter = bytes(f, 20);
             // Tab is among the control characters refused by default. The switch belongs to the
             // one formatter, and the length limit still applies: ab and the pasted three bytes
             // make 5 of 20.
             formatter->setControlCharactersEnabled(true);
             return formatter;
         },
         "ab", 2, 0, Input::Paste, "c\td", "abc\td", 0},
        {"a letter among digits", [](QLineEdit *f) { return digitsOnly(f, 8); }, "", 0, 0, Input::Type, "12a3", "123",
         1},
        {"a pasted letter among digits", [](QLineEdit *f) { return charDigitsOnly(f, 8); }, "12", 1, 0, Input::Paste,
         "4x", "12", 1},
        {"pasted digits into a digit field", [](QLineEdit *f) { return charDigitsOnly(f, 8); }, "12", 1, 0,
         Input::Paste, "345", "13452", 0},
        {"deleting is always allowed", [](QLineEdit *f) { return bytes(f, 2); }, "abcd", 0, 4, Input::Type, "x", "x",
         0},
    };
    for (const TypingCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new QLineEdit);
        // Set before the formatter is attached, so the start text may already be over the maximum,
        // as in the last row.
        field->setText(c.start);
        ASSERT_TRUE(c.attach(field));
        ASSERT_TRUE(window.show());
        field->setFocus();
        field->setSelection(c.selectFrom, c.selectLength);
        switch (c.how) {
        case Input::Type: typeText(field, c.input); break;
        case Input::Paste: pasteText(field, c.input); break;
        case Input::Commit: commitInput(field, c.input); break;
        }
        settle();
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(alerts.beeps(), c.beeps);
        EXPECT_TRUE(alerts.requests().empty()) << "typing never alerts";
    }
}

TEST(LengthFormatters, ARefusedChangeRestoresTheSelection)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit(QStringLiteral("abcd")));
    LimitFormatter *formatter = MaxBytesFormatter::setMaxBytesFormatter(field, 4);
    ASSERT_TRUE(window.show());
    field->setFocus();
    field->setSelection(1, 2);
    pasteText(field, QStringLiteral("XYZ"));
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    EXPECT_EQ(field->selectionStart(), 1);
    EXPECT_EQ(field->selectedText(), QStringLiteral("bc"));
    EXPECT_EQ(formatter->undoBuffer(), QStringLiteral("abcd"));
    // undoRange() holds start and length, not start and end: 1 and 2 here stand for bc. The extra
    // parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ(formatter->undoRange(), (TextRange{1, 2}));

    // The cursor alone comes back too, and the next keystroke goes where it was.
    field->setCursorPosition(2);
    // The field is full, so Q is refused. Z below replaces the selected a and keeps the length at
    // 4, which is why only the paste and Q beeped.
    typeText(field, QStringLiteral("Q"));
    settle();
    EXPECT_EQ(field->cursorPosition(), 2);
    field->setCursorPosition(0);
    field->setSelection(0, 1);
    typeText(field, QStringLiteral("Z"));
    EXPECT_EQ(field->text(), QStringLiteral("Zbcd"));
    EXPECT_EQ(alerts.beeps(), 2);
}

TEST(LengthFormatters, TextSetByTheProgramIsNotRefused)
{
    platform::ScriptedAlertPresenter alerts;
    QLineEdit field;
    MaxBytesFormatter::setMaxBytesFormatter(&field, 2);
    // Eight characters against a maximum of 2. setText() isn't judged, so code that fills a field
    // has to keep to the limit itself if it matters.
    field.setText(QStringLiteral("too long"));
    settle();
    EXPECT_EQ(field.text(), QStringLiteral("too long"));
    EXPECT_EQ(alerts.beeps(), 0);
}

// alerts doubles as the expected outcome for the focus: true means it stays in the field, false
// means it has moved to the next one. message is compared only when alerts is true.
struct MinimumCase
{
    const char *name;
    QString text;
    QVariant represented; ///< the field's represented object
    bool alerts;
    QString message;
};

// A field with a minimum may be left empty or long enough; otherwise it keeps the
// focus and the alert names the field.
TEST(LengthFormatters, TheMinimumIsCheckedWhenTheFocusMovesOn)
{
    const QVariantMap copies{{QStringLiteral("title"), QStringLiteral("Copies")}};
    // The minimum is 3 bytes, so ab falls short while one kanji, a single character, passes.
    // Without a represented object there's no title to name, and the message puts -- in its place.
    // An empty field passes although 0 is below 3, so a minimum doesn't make a field required.
    const MinimumCase cases[] = {
        {"empty", "", copies, false, {}},
        {"at the minimum", "abc", copies, false, {}},
        {"short, titled", "ab", copies, true, "Please specify at least 3 characters for Copies."},
        {"short, untitled", "ab", QVariant(), true, "Please specify at least 3 characters for --."},
        {"one kanji is three bytes", "日", copies, false, {}},
    };
    for (const MinimumCase &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new QLineEdit);
        auto *next = window.add(new QLineEdit);
        field->setProperty(kRepresentedObjectProperty, c.represented);
        MaxBytesFormatter::setLengthFormatter(field, 3, 10);
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.text);
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
        ASSERT_EQ(alerts.requests().size(), c.alerts ? 1u : 0u);
        if (c.alerts) {
            const platform::AlertRequest &alert = alerts.requests().front();
            EXPECT_EQ(alert.informativeText, c.message);
            EXPECT_TRUE(alert.sheet);
            EXPECT_EQ(alert.window, window.widget());
            EXPECT_TRUE(alert.buttons.isEmpty()) << "only the default button";
            EXPECT_TRUE(field->hasFocus());
            EXPECT_EQ(field->text(), c.text);
        } else {
            EXPECT_TRUE(next->hasFocus());
        }
    }
}

TEST(LengthFormatters, TheCharacterFamilyCountsCodeUnitsForItsMinimum)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit);
    window.add(new QLineEdit);
    MaxLengthFormatter::setLengthFormatter(field, 3, 10);
    ASSERT_TRUE(window.show());
    field->setFocus();
    // Two code units but 6 bytes: the byte family would take this as past a minimum of 3, the
    // character family doesn't.
    typeText(field, QStringLiteral("日本"));
    // shouldEndEditing() isn't a mere query: on a short text it also raises the alert, as the next
    // line counts.
    EXPECT_FALSE(static_cast<LineEditFormatter *>(LineEditFormatter::formatterOf(field))->shouldEndEditing());
    ASSERT_EQ(alerts.requests().size(), 1u);
    typeText(field, QStringLiteral("語"));
    EXPECT_TRUE(LineEditFormatter::formatterOf(field)->shouldEndEditing());
}

TEST(LengthFormatters, ReturnWithAShortTextIsKeptFromTheWindow)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit);
    MaxBytesFormatter::setLengthFormatter(field, 3, 10);
    ASSERT_TRUE(window.show());
    field->setFocus();
    typeText(field, QStringLiteral("ab"));
    bool returned = false;
    // The formatter swallows the key while the text is short, so slots connected to returnPressed
    // don't run.
    QObject::connect(field, &QLineEdit::returnPressed, [&] { returned = true; });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(returned);
    EXPECT_EQ(alerts.requests().size(), 1u);
    typeText(field, QStringLiteral("c"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(returned);
    EXPECT_EQ(alerts.requests().size(), 1u);
}

// The formatter handles the field's keystrokes itself; a key the field leaves
// alone must still reach the window (Return presses the default button).
TEST(LengthFormatters, ReturnStillReachesTheDefaultButton)
{
    platform::ScriptedAlertPresenter alerts;
    // The default button is handled by QDialog, hence a real dialog here instead of the fieldtest
    // window. It becomes the parent of field and button through its layout and deletes them.
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit;
    auto *ok = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(field);
    layout->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    MaxBytesFormatter::setLengthFormatter(field, 2, 10);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    field->setFocus();
    typeText(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(alerts.requests().empty());
}

// typed goes in with setText(), stored is what value() must give, and shownAgain is the field
// after setValue() with the stored form. The last can differ from the first.
struct EscapeCase
{
    const char *name;
    bool japanese;
    QString typed;
    QString stored;
    QString shownAgain;
};

TEST(LengthFormatters, EscapeVariantsStoreEscapedAndShowPlain)
{
    const QString yen(QChar(0x00A5));
    // In C++ source "\\\\" is two backslashes. Yen and backslash both store as that pair, so the
    // stored form can't tell them apart; on the way back the japanese flag decides which is shown.
    // That is why a typed backslash returns as a yen sign when Japanese is preferred.
    const EscapeCase cases[] = {
        {"yen, Japanese preferred", true, yen, "\\\\", yen},
        {"yen, otherwise", false, yen, "\\\\", "\\"},
        {"backslash, Japanese preferred", true, "\\", "\\\\", yen},
        {"quote", false, "say \"hi\"", "say \\\"hi\\\"", "say \"hi\""},
        {"plain text", false, "Report 7", "Report 7", "Report 7"},
    };
    for (const EscapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        auto *formatter = MaxLengthFormatterWithEscape::setMaxLengthFormatter(&field, 20);
        attachEscapeRule(formatter, c.japanese);
        field.setText(c.typed);
        EXPECT_EQ(formatter->value(), c.stored);
        formatter->setValue(c.stored);
        EXPECT_EQ(field.text(), c.shownAgain);
    }
    // Line feed and line separator both store as backslash-n, which shows as a line feed.
    MaxBytesFormatterWithEscape formatter(0, 20);
    attachEscapeRule(&formatter, false);
    // No field is attached here: the two conversions work on strings alone. U+2028 returns as a
    // line feed, so that difference is lost once stored.
    EXPECT_EQ(formatter.objectValue(QStringLiteral("a\nb") + QChar(0x2028)), QStringLiteral("a\\nb\\n"));
    EXPECT_EQ(formatter.stringForObjectValue(QStringLiteral("a\\nb")), QStringLiteral("a\nb"));
}

TEST(LengthFormatters, EscapeLimitsApplyToThePlainText)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit);
    LimitFormatter *formatter = attachMaxLengthFormatterWithEscape(field, 3, QString());
    ASSERT_TRUE(window.show());
    field->setFocus();
    // Four quotes against a maximum of 3: the last is refused. The three left store as six
    // characters, twice the maximum, so whatever receives value() needs room for the escaped
    // length.
    typeText(field, QStringLiteral("\"\"\"\""));
    EXPECT_EQ(field->text(), QStringLiteral("\"\"\""));
    EXPECT_EQ(formatter->value(), QStringLiteral("\\\"\\\"\\\""));
    EXPECT_EQ(alerts.beeps(), 1);
}

struct AttachCase
{
    const char *name;
    std::function<LimitFormatter *(QLineEdit *, const QString &, const FormatterCharacterSet *)> attach;
    bool withSet;
    LimitFormatter::Measure measure;
    bool escapes;
};

TEST(LengthFormatters, AttachHelpersPickTheClassAndSetPlaceholderAndToolTip)
{
    const FormatterCharacterSet digits = FormatterCharacterSet::asciiDigits();
    // Each wrapper fixes the maximum at 8 and leaves format and set open, so that the same checks
    // run for all four helpers with and without a character set.
    const auto bytesAttach = [](QLineEdit *f, const QString &fmt, const FormatterCharacterSet *s) {
        return attachMaxBytesFormatter(f, 8, fmt, s);
    };
    const auto charsAttach = [](QLineEdit *f, const QString &fmt, const FormatterCharacterSet *s) {
        return attachMaxLengthFormatter(f, 8, fmt, s);
    };
    const auto charsEscape = [](QLineEdit *f, const QString &fmt, const FormatterCharacterSet *s) {
        return attachMaxLengthFormatterWithEscape(f, 8, fmt, s);
    };
    const auto bytesEscape = [](QLineEdit *f, const QString &fmt, const FormatterCharacterSet *s) {
        return attachMaxBytesFormatterWithEscape(f, 8, fmt, s);
    };
    const AttachCase cases[] = {
        {"bytes", bytesAttach, false, LimitFormatter::Measure::Bytes, false},
        {"bytes with set", bytesAttach, true, LimitFormatter::Measure::Bytes, false},
        {"characters", charsAttach, false, LimitFormatter::Measure::CodeUnits, false},
        {"characters with set", charsAttach, true, LimitFormatter::Measure::CodeUnits, false},
        {"characters escaped", charsEscape, false, LimitFormatter::Measure::CodeUnits, true},
        {"characters escaped with set", charsEscape, true, LimitFormatter::Measure::CodeUnits, true},
        {"bytes escaped", bytesEscape, false, LimitFormatter::Measure::Bytes, true},
        {"bytes escaped with set", bytesEscape, true, LimitFormatter::Measure::Bytes, true},
    };
    for (const AttachCase &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        // %d in the format is filled with the maximum, giving "Up to 8 characters" for both
        // tooltip and placeholder.
        LimitFormatter *formatter = c.attach(&field, QStringLiteral("Up to %d characters"),
                                             c.withSet ? &digits : nullptr);
        ASSERT_TRUE(formatter);
        EXPECT_EQ(LineEditFormatter::formatterOf(&field), formatter);
        EXPECT_EQ(formatter->measure(), c.measure);
        EXPECT_EQ(formatter->minimum(), 0u);
        EXPECT_EQ(formatter->maximum(), 8u);
        EXPECT_EQ(formatter->characterSet() != nullptr, c.withSet);
        EXPECT_EQ(formatter->escapeConverter() != nullptr, c.escapes);
        if (c.escapes) {
            EXPECT_EQ(formatter->escapeConverter()->replacePattern().size(), 6);
        }
        EXPECT_EQ(field.toolTip(), QStringLiteral("Up to 8 characters"));
        EXPECT_EQ(field.placeholderText(), QStringLiteral("Up to 8 characters"));

        // Without a format the field's texts stay as they were.
        QLineEdit plain;
        plain.setToolTip(QStringLiteral("before"));
        c.attach(&plain, QString(), nullptr);
        EXPECT_EQ(plain.toolTip(), QStringLiteral("before"));
        EXPECT_TRUE(plain.placeholderText().isEmpty());
    }
    // A null field is accepted and gives a null formatter, so a caller that may have no field must
    // check the result.
    EXPECT_EQ(attachMaxBytesFormatter(nullptr, 8, QStringLiteral("%d"), nullptr), nullptr);
}

TEST(LengthFormatters, AFieldKeepsOneFormatter)
{
    QLineEdit field;
    // QPointer turns null when its object is destroyed. That it is null already, with no event
    // loop run in between, shows the second setter deletes the old formatter at once, so plain
    // pointers to a replaced formatter dangle.
    QPointer<LimitFormatter> first = MaxBytesFormatter::setMaxBytesFormatter(&field, 2);
    LimitFormatter *second = MaxLengthFormatter::setMaxLengthFormatter(&field, 5);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(LineEditFormatter::formatterOf(&field), second);
    // The field is the formatter's QObject parent and deletes it along with itself.
    EXPECT_EQ(second->parent(), &field);
}

} // namespace
