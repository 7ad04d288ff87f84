#pragma once
// Decimal arithmetic on decimal text, independent of the locale: "." is always the
// decimal point. Option values carry numbers as text in every form, and a binary
// double would turn "0.1" x 10 into "1.0000000000000002"; these helpers keep the
// digits exact and round the way the server's units expect. The exact decimal type
// itself is private to the option engine (DecimalText_p.h).

#include <QString>
#include <optional>

namespace decimaltext {

/// The leading number of `text` as a double (C locale), with an optional exponent
/// ("1.5e3mm" -> 1500); 0 when none. The one reader of leading numbers as doubles.
double toDouble(const QString &text);
/// The leading integer of `text` ("600dpi" -> 600, "12.7" -> 12, "x" -> 0). A value
/// outside the range of long long is refused with a log line and reads as 0.
long long toInteger(const QString &text);
/// A double cut toward zero; outside the range of long long (or not a number) it
/// is refused with a log line and gives 0.
long long integerOfDouble(double value);
/// Logs that a value (named by `what`) is out of range and refused.
void refuseOutOfRange(const QString &what);
/// a + b; a sum outside the range of long long is refused with a log line naming
/// `what` and gives nothing.
std::optional<long long> checkedSum(long long a, long long b, const QString &what);
/// The value as an int; outside the range of int it is refused with a log line
/// naming `what` and gives nothing.
std::optional<int> checkedInt(long long value, const QString &what);

enum class Rounding { HalfAwayFromZero, HalfEven };

/// "%f": six fraction digits of a double, C locale.
QString formatF(double value);

/// A number-format pattern such as "0.00", "#,##0.##" or "0": how many fraction and
/// integer digits it asks for. Grouping marks are recognised and not applied:
/// option values never carry thousands separators.
struct Pattern
{
    int minFraction = 0;
    int maxFraction = 0;
    int minInteger = 1;
};
Pattern parsePattern(const QString &pattern);

} // namespace decimaltext
