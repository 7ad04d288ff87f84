/*
 * Checks the formatters that guard a line edit, first their rules on plain texts and then their
 * effect in a real window. While the user types, a formatter holds the field to its character set
 * and length; when the user leaves the field, the validity of the text decides whether the focus
 * may go. The window tests replace the alert display with a scripted presenter that records alerts
 * and beeps, so it has to exist before any key is sent.
 */
#include "Common/ui/ValidationFormatters.h"

#include "FieldTesting.h"
#include "platform/Alert.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Hands the formatter back with its own type, so that a lambda can create, attach and return it in
// one expression.
template <class F> F *install(QLineEdit *field, F *formatter)
{
    formatter->attachTo(field);
    return formatter;
}

using fieldtest::settle;
using fieldtest::typeText;

struct TextCase
{
    const char *text;
    bool valid;
};

TEST(PageRangeFormatter, PageListsWithTheLimitsOfAJob)
{
    // Empty pieces are skipped, so ",,2" is valid, but a text of nothing except commas is not,
    // while an empty text is. A range may be open on one side but not on both. An end beyond the
    // last page is accepted, as in "1-99999999999", whereas a single page must lie within the
    // limits. Zero is refused even as the start of a range.
    const TextCase cases[] = {
        {"", true},
        {"1-3,5", true},
        {",,2", true},
        {"-4", true},
        {"8-", true},
        {" 1 - 3 ,\t5 ", true},
        {"2147483647", true},
        {"1-99999999999", true},
        {"0", false},
        {"3-1", false},
        {"1-2-3", false},
        {"a", false},
        {",", false},
        {"-", false},
        {"1,-", false},
        {"5a", false},
        {"2147483648", false},
        {"0-5", false},
        {"99999999999999999999999", false},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageRangeFormatter::isValidPageRange(QString::fromUtf8(c.text), PageRangeFormatter::kFirstPage,
                                                       PageRangeFormatter::kLastPage),
                  c.valid);
    }
}

TEST(PageRangeFormatter, APieceCountsWhenItMeetsTheInterval)
{
    // Pages 10 to 20: a list must reach into them with at least one piece.
    const TextCase cases[] = {
        {"5-12", true}, {"15", true},        {"20-30", true}, {"1-5", false},
        {"21", false},  {"1-5,21,12", true}, {"-9", false},   {"-10", true},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageRangeFormatter::isValidPageRange(QString::fromUtf8(c.text), 10, 20), c.valid);
    }
}

TEST(MailAddressFormatter, AddressLists)
{
    const QString long129 = QString(120, QLatin1Char('a')) + QStringLiteral("@b.example");
    // The limit of 128 applies to UTF-8 bytes and not to characters: 128 letters pass, but 43
    // characters of 3 bytes make 129 and fail. No @ is required, and a list without any address in
    // it is invalid.
    const struct
    {
        QString text;
        bool valid;
    } cases[] = {
        {"a; b", true},
        {"ann@example.com, bob@example.com", true},
        {"x", true},
        {", ;\t ", false},
        {"", false},
        {long129, false},
        {QString(128, QLatin1Char('a')), true},
        {QString(43, QChar(0x65E5)), false}, // 129 UTF-8 bytes
    };
    // Validity can be asked without attaching the formatter to a field. The wide character set and
    // the limit of 1024 keep the input rules from being the reason for a refusal.
    MailAddressFormatter formatter(0, 1024, FormatterCharacterSet::fromRange(0x20, 0x10FFFF), QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(formatter.isValid(c.text), c.valid);
    }
}

TEST(MailAddressFormatter, StoresItsValueEscaped)
{
    QLineEdit field;
    auto *formatter = new MailAddressFormatter(0, 64, FormatterCharacterSet::fromRange(0x20, 0x7E), QString());
    formatter->attachTo(&field);
    // The field shows the plain text and value() gives the escaped one. The pair works both ways:
    // a,b is read as a\,b, and setting c\,d shows c,d.
    formatter->replace(QStringLiteral(","), QStringLiteral("\\,"));
    field.setText(QStringLiteral("a,b"));
    EXPECT_EQ(formatter->value(), QStringLiteral("a\\,b"));
    formatter->setValue(QStringLiteral("c\\,d"));
    EXPECT_EQ(field.text(), QStringLiteral("c,d"));
}

struct EndCase
{
    const char *name;
    // A function and not a finished formatter, because the field it attaches to is created anew
    // for each case.
    std::function<ValidationFormatter *(QLineEdit *)> attach;
    QString typed;
    bool alerts;
    // The informative text the alert must show, which is "--" when the formatter was given no
    // message of its own.
    QString message;
};

// A text the formatter does not validate keeps the focus and shows the formatter's
// own message; the base class and a valid text let the focus go.
TEST(ValidationFormatter, AnInvalidTextKeepsTheFocusWithTheMessage)
{
    // The set contains each character typed in the cases below, so a refusal comes from the
    // validation and not from the filter on typing.
    const FormatterCharacterSet pageCharacters = FormatterCharacterSet::fromCharacters(QStringLiteral("0123456789,- "));
    const EndCase cases[] = {
        {"page range, invalid",
         [&](QLineEdit *f) {
             return install(f, new PageRangeFormatter(0, 32, pageCharacters, QStringLiteral("Check the pages.")));
         },
         "3-1", true, "Check the pages."},
        {"page range, without message",
         [&](QLineEdit *f) { return install(f, new PageRangeFormatter(0, 32, pageCharacters, QString())); }, "0", true,
         "--"},
        {"page range, valid",
         [&](QLineEdit *f) { return install(f, new PageRangeFormatter(0, 32, pageCharacters, QString())); },
         "1-3, 5",
         false,
         {}},
        {"page range, empty",
         [&](QLineEdit *f) { return install(f, new PageRangeFormatter(0, 32, pageCharacters, QString())); },
         "",
         false,
         {}},
        {"base class accepts everything",
         [&](QLineEdit *f) {
             return ValidationFormatter::setValidationFormatter(f, 32, pageCharacters, QStringLiteral("never"));
         },
         "0",
         false,
         {}},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the requests start out empty. It is declared before the
        // window and therefore outlives it.
        platform::ScriptedAlertPresenter alerts;
        fieldtest::Window window;
        auto *field = window.add(new QLineEdit);
        // Gives the Tab key somewhere to go; the focus arriving here is the sign that the first
        // field let go.
        auto *next = window.add(new QLineEdit);
        c.attach(field);
        ASSERT_TRUE(window.show());
        field->setFocus();
        typeText(field, c.typed);
        QTest::keyClick(field, Qt::Key_Tab);
        settle();
        // The count has to be right before front() is used, which is undefined on an empty list.
        ASSERT_EQ(alerts.requests().size(), c.alerts ? 1u : 0u);
        if (c.alerts) {
            EXPECT_EQ(alerts.requests().front().informativeText, c.message);
            EXPECT_TRUE(alerts.requests().front().sheet);
            EXPECT_TRUE(field->hasFocus());
        } else {
            EXPECT_TRUE(next->hasFocus());
        }
    }
}

TEST(ValidationFormatter, TypingStillKeepsTheSetAndTheLimit)
{
    platform::ScriptedAlertPresenter alerts;
    fieldtest::Window window;
    auto *field = window.add(new QLineEdit);
    ValidationFormatter::setValidationFormatter(field, 4, FormatterCharacterSet::asciiDigits(), QString());
    ASSERT_TRUE(window.show());
    field->setFocus();
    // The x is not a digit and the 5 would be a fifth character. Both are refused with a beep,
    // which makes the two beeps, and the typing goes on after the first.
    typeText(field, QStringLiteral("1x2345"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    EXPECT_EQ(alerts.beeps(), 2);
}

} // namespace
