#include "Lobpress/options/DecimalText_p.h"

#include "Common/TextUtilities.h"
#include "platform/SystemLog.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace decimaltext {

namespace {

// Keeps every product of two parsed values inside 128 bits (38 digits).
constexpr int kMaxDigits = 18;
// Zeros straight after the point do not use up kMaxDigits, so the scale needs a limit of its own.
constexpr int kMaxScale = 30;
// The largest power of ten that 128 signed bits hold.
constexpr int kMaxPower = 38;

void refuse(const QString &what)
{
    platform::log::write(QStringLiteral("### # ") + what + QStringLiteral(" out of range, refused"));
}

// Not the same as a default Decimal, which is a valid 0.
Decimal invalid()
{
    return Decimal{0, 0, false};
}

/// 10^n, or nothing when it does not fit.
std::optional<__int128> pow10(int n)
{
    if (n < 0 || n > kMaxPower)
        return std::nullopt;
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

std::optional<__int128> times(__int128 a, __int128 b)
{
    __int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

__int128 abs128(__int128 v)
{
    return v < 0 ? -v : v;
}

// Rounds q (with exact remainder r of a division by d, all signs folded into q/r)
// at the last digit.
__int128 roundQuotient(__int128 q, __int128 r, __int128 d, Rounding rounding)
{
    if (r == 0)
        return q;
    // The sign comes from r and d because q may already be 0: -7 / 10 has q 0 and r -7, and must
    // round to -1.
    const bool negative = (r < 0) != (d < 0);
    // |r| against |d| - |r| instead of 2|r| against |d|: no doubling near the top.
    const __int128 ar = abs128(r);
    // For 25 / 10, q is 2 and both r and the rest are 5, a tie: HalfEven keeps the even 2,
    // HalfAwayFromZero gives 3. For 35 / 10 both give 4.
    const __int128 rest = abs128(d) - ar;
    bool up = false;
    if (ar > rest)
        up = true;
    else if (ar == rest)
        up = rounding == Rounding::HalfAwayFromZero || (abs128(q) % 2 == 1);
    if (!up)
        return q;
    return negative ? q - 1 : q + 1;
}

// Expects a value that is not negative; the loop would give an empty text for one below zero.
// toFixed() passes the absolute value and adds the sign itself.
QString digitsOf(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

// Gathers digits into the mantissa and counts those after the point in the scale: "12.50mm"
// becomes 1250 with scale 2. A second point or any other character ends the number.
Decimal parse(const QString &text)
{
    Decimal d;
    const LeadingSign sign = leadingSignOf(text);
    const bool negative = sign.negative;
    int i = int(sign.digitsAt);
    const int n = int(text.size());
    int digits = 0;
    bool fraction = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        // Past 18 digits, a further integer digit would change the size of the number, so it is
        // refused; a further fraction digit is cut off without rounding, and the scale stays as it
        // is.
        if (digits >= kMaxDigits) {
            if (fraction)
                continue; // further fraction digits fall below what we keep
            refuse(QStringLiteral("number \"%1\"").arg(text.left(kMaxDigits * 2)));
            return invalid();
        }
        // Leading zeros are free: "0.000123" uses three of the 18 digits.
        if (d.mantissa != 0 || c != u'0')
            ++digits;
        if (fraction && d.scale >= kMaxScale)
            continue;
        d.mantissa = d.mantissa * 10 + (c.unicode() - u'0');
        if (fraction)
            ++d.scale;
    }
    if (negative)
        d.mantissa = -d.mantissa;
    return d;
}

Decimal fromDouble(double value)
{
    if (!std::isfinite(value)) {
        refuse(QStringLiteral("number %1").arg(value));
        return invalid();
    }
    char buf[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    // The fixed form matters because parse() stops at an exponent.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        return {};
    return parse(QString::fromLatin1(buf, int(res.ptr - buf)));
}

double toDouble(const QString &text)
{
    // Only the leading number counts, like every numeric option step.
    const LeadingSign sign = leadingSignOf(text);
    const int start = int(sign.signAt);
    int i = int(sign.digitsAt);
    const int n = int(text.size());
    bool point = false, digit = false;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        digit = true;
    }
    if (!digit)
        return 0.0;
    // An exponent counts only with digits after it ("2e" is 2, "2e3" is 2000).
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        int e = i + 1;
        if (e < n && (text.at(e) == u'+' || text.at(e) == u'-'))
            ++e;
        const int exponentDigits = e;
        while (e < n && text.at(e) >= u'0' && text.at(e) <= u'9')
            ++e;
        if (e > exponentDigits)
            i = e;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok); // QString::toDouble is C-locale
    // A number too large for a double, such as "1e999", fails the conversion and reads as 0.
    return ok ? v : 0.0;
}

void refuseOutOfRange(const QString &what)
{
    refuse(what);
}

std::optional<long long> checkedSum(long long a, long long b, const QString &what)
{
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        refuse(what);
        return std::nullopt;
    }
    return sum;
}

std::optional<int> checkedInt(long long value, const QString &what)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        refuse(what);
        return std::nullopt;
    }
    return int(value);
}

long long toInteger(const QString &text)
{
    const LeadingSign sign = leadingSignOf(text);
    const bool negative = sign.negative;
    int i = int(sign.digitsAt);
    const int n = int(text.size());
    // Accumulated negatively, so that the most negative value reads too.
    long long v = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            break;
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_sub_overflow(v, c.unicode() - u'0', &v)) {
            refuse(QStringLiteral("integer \"%1\"").arg(text.left(kMaxDigits * 2)));
            return 0;
        }
    }
    if (negative)
        return v;
    // 9223372036854775808 without a minus sign reaches this value, which has no positive
    // counterpart, so negating it would overflow.
    if (v == std::numeric_limits<long long>::min()) {
        refuse(QStringLiteral("integer \"%1\"").arg(text.left(kMaxDigits * 2)));
        return 0;
    }
    return -v;
}

long long integerOfDouble(double value)
{
    // 2^63 is exact as a double; every double below it in size fits.
    constexpr double kLimit = 9223372036854775808.0;
    // The test is negated so that NaN, for which every comparison is false, is refused as well;
    // casting it would be undefined.
    if (!(value > -kLimit - 1.0 && value < kLimit)) {
        refuse(QStringLiteral("number %1").arg(value));
        return 0;
    }
    return static_cast<long long>(value);
}

Decimal multiply(const Decimal &a, const Decimal &b)
{
    if (!a.valid || !b.valid)
        return invalid();
    const auto product = times(a.mantissa, b.mantissa);
    if (!product) {
        refuse(QStringLiteral("product"));
        return invalid();
    }
    // Scales add up: 0.1 x 10 is 1 x 10 with scale 1 + 0, so mantissa 10 and scale 1, which the
    // loop below reduces to a plain 1.
    Decimal r{*product, a.scale + b.scale};
    // Drop trailing zeros so later steps keep headroom.
    while (r.scale > 0 && r.mantissa % 10 == 0) {
        r.mantissa /= 10;
        --r.scale;
    }
    return r;
}

Decimal divide(const Decimal &a, const Decimal &b, int places, Rounding rounding)
{
    if (!a.valid || !b.valid)
        return invalid();
    // Division by zero answers a valid 0, so later steps still produce a text.
    if (b.mantissa == 0)
        return {};
    // a/b = (ma / 10^sa) / (mb / 10^sb) = ma * 10^(sb - sa) / mb; scaled by 10^places.
    __int128 num = a.mantissa;
    __int128 den = b.mantissa;
    // A positive shift enlarges the numerator: 1 / 3 to two places is 100 / 3, giving 33 and so
    // 0.33. A negative shift enlarges the denominator instead, so no digit is lost before
    // rounding: 1.25 / 1 to one place is 125 / 10, a tie that gives 1.2 or 1.3 depending on the
    // rounding.
    const int shift = places + b.scale - a.scale;
    const auto factor = pow10(shift >= 0 ? shift : -shift);
    const auto scaled = factor ? times(shift >= 0 ? num : den, *factor) : std::nullopt;
    if (!scaled) {
        refuse(QStringLiteral("quotient"));
        return invalid();
    }
    (shift >= 0 ? num : den) = *scaled;
    const __int128 q = num / den;
    const __int128 r = num % den;
    return Decimal{roundQuotient(q, r, den, rounding), places};
}

Decimal round(const Decimal &value, int places, Rounding rounding)
{
    // An invalid value comes back unchanged, and so does one that already has few enough digits,
    // so the power below always has a positive exponent.
    if (!value.valid || value.scale <= places)
        return value;
    const auto d = pow10(value.scale - places);
    if (!d) // every digit kept falls below the rounding place
        return Decimal{0, places};
    return Decimal{roundQuotient(value.mantissa / *d, value.mantissa % *d, *d, rounding), places};
}

QString toFixed(const Decimal &value, int places)
{
    Decimal v = round(value, places, Rounding::HalfAwayFromZero);
    if (!v.valid)
        return QString();
    // After round() the scale is at most `places`, so this only adds zeros at the end.
    const auto factor = pow10(places - v.scale);
    const auto scaled = factor ? times(v.mantissa, *factor) : std::nullopt;
    if (!scaled) {
        refuse(QStringLiteral("%1 fraction digits").arg(places));
        return QString();
    }
    __int128 m = *scaled;
    // Taken after rounding, so -0.001 with two places is "0.00" without a sign.
    const bool negative = m < 0;
    QString digits = digitsOf(abs128(m));
    // Makes sure a digit stands before the point: 5 with two places is padded to "005" and becomes
    // "0.05".
    if (digits.size() <= places)
        digits = QString(places + 1 - digits.size(), u'0') + digits;
    QString out = places > 0 ? digits.left(digits.size() - places) + u'.' + digits.right(places) : digits;
    return negative ? u'-' + out : out;
}

QString toText(const Decimal &value, int minFraction, int minInteger)
{
    Decimal v = value;
    while (v.scale > minFraction && v.mantissa % 10 == 0) {
        v.mantissa /= 10;
        --v.scale;
    }
    // Never below the scale that is left, so toFixed() pads here and does not round.
    const int places = std::max(v.scale, minFraction);
    QString out = toFixed(v, places);
    if (out.isNull())
        return out;
    // The sign comes off first so that counting and padding the integer digits see digits only.
    const bool negative = out.startsWith(u'-');
    if (negative)
        out.remove(0, 1);
    int integerDigits = int(out.indexOf(u'.'));
    if (integerDigits < 0)
        integerDigits = int(out.size());
    // With minInteger 0 a lone zero before the point goes, so "0.5" becomes ".5"; with minInteger
    // 3, "5" becomes "005".
    if (minInteger == 0 && integerDigits == 1 && out.startsWith(u'0') && places > 0)
        out.remove(0, 1);
    else if (integerDigits < minInteger)
        out.prepend(QString(minInteger - integerDigits, u'0'));
    // "-0" is not a number anyone wants to read
    if (negative && v.mantissa != 0)
        out.prepend(u'-');
    return out;
}

QString formatF(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 integer digits; with sign, point and six fraction digits it still
    // fits.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc())
        return QStringLiteral("0.000000");
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

Pattern parsePattern(const QString &pattern)
{
    Pattern p;
    // Only the part before the first ";" counts; a separate pattern for negative numbers is
    // ignored.
    QString positive = pattern.section(u';', 0, 0);
    const qsizetype point = positive.indexOf(u'.');
    const QString integerPart = point < 0 ? positive : positive.left(point);
    const QString fractionPart = point < 0 ? QString() : positive.mid(point + 1);
    // Only zeros demand a digit: "#,##0" asks for one, "000" for three and "#" for none.
    p.minInteger = int(integerPart.count(u'0'));
    for (const QChar c : fractionPart) {
        // "0" asks for a digit and "#" allows one, so "0.0#" gives a minimum of 1 and a maximum of
        // 2. Anything else ends the pattern.
        if (c == u'0') {
            ++p.minFraction;
            ++p.maxFraction;
        } else if (c == u'#') {
            ++p.maxFraction;
        } else {
            break;
        }
    }
    return p;
}

QString format(const Decimal &value, const QString &pattern)
{
    const Pattern p = parsePattern(pattern);
    // Rounding comes first, since toText() by itself keeps every digit that is not a trailing
    // zero: 2.25 under "0.0" is cut to 2.2, the even neighbour.
    return toText(round(value, p.maxFraction, Rounding::HalfEven), p.minFraction, p.minInteger);
}

} // namespace decimaltext
