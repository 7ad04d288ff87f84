#pragma once
// Decimal arithmetic on decimal text, independent of the locale: "." is always the
// decimal point. Option values carry numbers as text in every form, and a binary
// double would turn "0.1" x 10 into "1.0000000000000002"; these helpers keep the
// digits exact and round the way the server's units expect.

#include <QString>

#include <cstdint>

namespace decimaltext {

/// An exact decimal: mantissa x 10^-scale.
struct Decimal
{
    __int128 mantissa = 0;
    int scale = 0;
};

/// Reads the leading number of `text` ("  -12.50mm" -> -12.50). Text without a
/// number reads as 0, as every numeric option step expects.
Decimal parse(const QString &text);
/// Shortest exact decimal form of a double (0.1 -> 0.1, not 0.1000000000000000055).
Decimal fromDouble(double value);
/// The leading number of `text` as a double (C locale); 0 when none.
double toDouble(const QString &text);
/// The leading integer of `text` ("600dpi" -> 600, "12.7" -> 12, "x" -> 0).
long long toInteger(const QString &text);

Decimal multiply(const Decimal &a, const Decimal &b);

enum class Rounding { HalfAwayFromZero, HalfEven };

/// a / b rounded to `places` fraction digits. b == 0 gives 0.
Decimal divide(const Decimal &a, const Decimal &b, int places, Rounding rounding);
/// Rounds to `places` fraction digits (never adds digits).
Decimal round(const Decimal &value, int places, Rounding rounding);

/// Text with at least minFraction and (after rounding) at most the digits it has;
/// trailing zeros beyond minFraction are dropped. minInteger pads leading zeros.
QString toText(const Decimal &value, int minFraction = 0, int minInteger = 1);
/// Plain text of the value with exactly `places` fraction digits (like "%.Nf").
QString toFixed(const Decimal &value, int places);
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
/// Value written with the pattern (halves to even, as the platform formatter does).
QString format(const Decimal &value, const QString &pattern);

} // namespace decimaltext
