// Decimal text from outside (favorites, drop commands, convert tables): exact
// where it can be, refused with a log line where it cannot, never wrapped.

#include "Lobpress/options/DecimalText_p.h"
#include "platform/SystemLog.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace decimaltext;

namespace {

bool loggedOutOfRange(const platform::log::Capture &capture)
{
    // Both the prefix and the phrase must stand in the same line, so other log output does not
    // count as a refusal.
    for (const QString &line : capture.lines())
        if (line.startsWith(QStringLiteral("### # ")) && line.contains(QStringLiteral("out of range")))
            return true;
    return false;
}

} // namespace

// The leading number is read and its fraction cut towards zero, so " -12.7" gives -12. Outside the
// 64-bit range the result is 0 plus a log line, not a clamped or wrapped number.
TEST(DecimalText, IntegersOutsideTheRangeAreRefused)
{
    struct Case
    {
        const char *text;
        long long value;
        // Tells a refusal from an ordinary 0: "x" also gives 0, but without a log line.
        bool refused;
    };
    // The two limits themselves pass; one step beyond either, such as 9223372036854775808, is
    // refused.
    const Case cases[] = {
        {"600dpi", 600, false},
        {" -12.7", -12, false},
        {"x", 0, false},
        {"9223372036854775807", std::numeric_limits<long long>::max(), false},
        {"-9223372036854775808", std::numeric_limits<long long>::min(), false},
        {"9223372036854775808", 0, true},
        {"9999999999999999999", 0, true}, // nineteen digits, as a favorite may carry them
        {"-9223372036854775809", 0, true},
        {"123456789012345678901234567890", 0, true},
    };
    for (const Case &c : cases) {
        // A fresh capture for each case, so that a line logged by one cannot satisfy the next.
        platform::log::Capture capture;
        EXPECT_EQ(toInteger(QString::fromLatin1(c.text)), c.value) << c.text;
        EXPECT_EQ(loggedOutOfRange(capture), c.refused) << c.text;
    }
    struct DoubleCase
    {
        double value;
        long long integer;
        bool refused;
    };
    // The limit lies near 9.223e18, so 9.2e18 converts and 9.3e18 does not. NaN and infinity have
    // no integer and are refused likewise.
    const DoubleCase doubles[] = {
        {12.9, 12, false},   {-12.9, -12, false}, {9.2e18, 9200000000000000000LL, false},
        {9.3e18, 0, true},   {-1e300, 0, true},   {std::nan(""), 0, true},
        {INFINITY, 0, true},
    };
    for (const DoubleCase &c : doubles) {
        platform::log::Capture capture;
        EXPECT_EQ(integerOfDouble(c.value), c.integer) << c.value;
        EXPECT_EQ(loggedOutOfRange(capture), c.refused) << c.value;
    }
}

// An exponent counts only when digits follow it: "2e" and "2e+" stay 2, while "1.5e3mm" gives
// 1500. The comma is no decimal point, and "1e400", too large for a double, gives 0 rather than
// infinity.
TEST(DecimalText, LeadingNumbersReadWithTheirExponent)
{
    struct Case
    {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"1.5e3mm", 1500}, {"2e", 2},  {"2e+", 2}, {"-2.5E-1", -0.25}, {" +.5", 0.5},
        {"5.", 5},         {"1,5", 1}, {"abc", 0}, {"e3", 0},          {"1e400", 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(toDouble(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(DecimalText, ArithmeticBeyondTheKeptRangeGivesNoText)
{
    const Decimal big = parse(QStringLiteral("999999999999999999")); // eighteen digits: kept
    ASSERT_TRUE(big.valid);
    EXPECT_EQ(toText(big), QStringLiteral("999999999999999999"));
    // The digit limit applies to parsed text, not to results: (10^18 - 1) squared is 10^36 -
    // 2*10^18 + 1, whose 36 digits are all kept.
    EXPECT_EQ(toText(multiply(big, big)), QStringLiteral("999999999999999998000000000000000001"));

    // Opened before the table, because its texts are computed while the array is initialised.
    platform::log::Capture capture;
    struct Case
    {
        const char *name;
        QString text;
    };
    // The quotient would be about 10^18 / 10^-30 = 10^48. Forty places would scale 1 to 10^40,
    // while a signed 128-bit integer ends near 1.7*10^38. The last entry shows that an invalid
    // operand makes the product invalid too.
    const Case refused[] = {
        {"nineteen integer digits", toText(parse(QStringLiteral("9999999999999999999")))},
        {"not finite", toText(fromDouble(INFINITY))},
        {"a quotient scaled past 10^38",
         toText(divide(big, parse(QStringLiteral("0.000000000000000000000000000001")), 2, Rounding::HalfEven))},
        {"more places than 128 bits hold", toFixed(parse(QStringLiteral("1")), 40)},
        {"a format of forty places", format(parse(QStringLiteral("1")), QStringLiteral("0.") + QString(40, u'0'))},
        {"a product of a refused value", toText(multiply(parse(QStringLiteral("99999999999999999999")), big))},
    };
    // Null is the mark of a refusal; an empty but non-null string would fail here.
    for (const Case &c : refused)
        EXPECT_TRUE(c.text.isNull()) << c.name << ": " << c.text.toStdString();
    // Shows that at least one of the refusals above was logged, not that each was.
    EXPECT_TRUE(loggedOutOfRange(capture));

    // Within the range the same steps stay exact.
    EXPECT_EQ(toText(divide(parse(QStringLiteral("1")), parse(QStringLiteral("3")), 30, Rounding::HalfEven)),
              QStringLiteral("0.333333333333333333333333333333"));
    // Padding with zeros is exact as well: 2.5 scaled by 10^30 has 31 digits and still fits.
    EXPECT_EQ(toFixed(parse(QStringLiteral("2.5")), 30),
              QStringLiteral("2.") + QStringLiteral("5") + QString(29, u'0'));
    EXPECT_EQ(toText(round(parse(QStringLiteral("0.000000000000000000000000000001")), 0, Rounding::HalfEven)),
              QStringLiteral("0"));
}
