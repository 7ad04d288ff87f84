#pragma once
// The exact decimal behind DecimalText.h. Its 128-bit mantissa is a compiler
// extension, so the type stays inside the option engine.

#include "Lobpress/options/DecimalText.h"

namespace decimaltext {

/// An exact decimal: mantissa x 10^-scale. A value read from outside, or a step
/// on one, that leaves the exactly kept range is not valid: it has no text, and
/// every later step keeps it invalid instead of wrapping it to another number.
struct Decimal
{
    __int128 mantissa = 0;
    int scale = 0;
    bool valid = true;
};

/// Reads the leading number of `text` ("  -12.50mm" -> -12.50). Text without a
/// number reads as 0, as every numeric option step expects. An integer part of
/// more than 18 digits is refused (invalid, with a log line); fraction digits
/// beyond what is kept are dropped.
Decimal parse(const QString &text);
/// Shortest exact decimal form of a double (0.1 -> 0.1, not 0.1000000000000000055).
Decimal fromDouble(double value);

Decimal multiply(const Decimal &a, const Decimal &b);

/// a / b rounded to `places` fraction digits. b == 0 gives 0; a quotient beyond
/// the kept range is invalid.
Decimal divide(const Decimal &a, const Decimal &b, int places, Rounding rounding);
/// Rounds to `places` fraction digits (never adds digits).
Decimal round(const Decimal &value, int places, Rounding rounding);

/// Text with at least minFraction and (after rounding) at most the digits it has;
/// trailing zeros beyond minFraction are dropped. minInteger pads leading zeros.
/// The text functions answer a null text for an invalid value.
QString toText(const Decimal &value, int minFraction = 0, int minInteger = 1);
/// Plain text of the value with exactly `places` fraction digits (like "%.Nf").
QString toFixed(const Decimal &value, int places);
/// Value written with the pattern (halves to even, as the platform formatter does).
QString format(const Decimal &value, const QString &pattern);

} // namespace decimaltext
