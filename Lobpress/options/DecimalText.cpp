#include "Lobpress/options/DecimalText_p.h"

#include "Common/TextUtilities.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace decimaltext {

namespace {

// Keeps every product of two parsed values inside 128 bits (38 digits).
constexpr int kMaxDigits = 18;
constexpr int kMaxScale = 30;

__int128 pow10(int n)
{
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

// Rounds q (with exact remainder r of a division by d, all signs folded into q/r)
// at the last digit.
__int128 roundQuotient(__int128 q, __int128 r, __int128 d, Rounding rounding)
{
    if (r == 0)
        return q;
    const bool negative = (r < 0) != (d < 0);
    const __int128 twice = abs128(r) * 2;
    const __int128 ad = abs128(d);
    bool up = false;
    if (twice > ad)
        up = true;
    else if (twice == ad)
        up = rounding == Rounding::HalfAwayFromZero || (abs128(q) % 2 == 1);
    if (!up)
        return q;
    return negative ? q - 1 : q + 1;
}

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
        if (digits >= kMaxDigits) {
            if (fraction)
                continue; // further fraction digits fall below what we keep
            // an integer part this long saturates
            continue;
        }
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
    if (!std::isfinite(value))
        return {};
    char buf[64];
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
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok); // QString::toDouble is C-locale
    return ok ? v : 0.0;
}

long long toInteger(const QString &text)
{
    const LeadingSign sign = leadingSignOf(text);
    const bool negative = sign.negative;
    int i = int(sign.digitsAt);
    const int n = int(text.size());
    long long v = 0;
    constexpr long long kLimit = 1000000000000000000LL;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            break;
        if (v < kLimit)
            v = v * 10 + (c.unicode() - u'0');
    }
    return negative ? -v : v;
}

Decimal multiply(const Decimal &a, const Decimal &b)
{
    Decimal r{a.mantissa * b.mantissa, a.scale + b.scale};
    // Drop trailing zeros so later steps keep headroom.
    while (r.scale > 0 && r.mantissa % 10 == 0) {
        r.mantissa /= 10;
        --r.scale;
    }
    return r;
}

Decimal divide(const Decimal &a, const Decimal &b, int places, Rounding rounding)
{
    if (b.mantissa == 0)
        return {};
    // a/b = (ma / 10^sa) / (mb / 10^sb) = ma * 10^(sb - sa) / mb; scaled by 10^places.
    __int128 num = a.mantissa;
    __int128 den = b.mantissa;
    const int shift = places + b.scale - a.scale;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    const __int128 q = num / den;
    const __int128 r = num % den;
    return Decimal{roundQuotient(q, r, den, rounding), places};
}

Decimal round(const Decimal &value, int places, Rounding rounding)
{
    if (value.scale <= places)
        return value;
    const __int128 d = pow10(value.scale - places);
    return Decimal{roundQuotient(value.mantissa / d, value.mantissa % d, d, rounding), places};
}

QString toFixed(const Decimal &value, int places)
{
    Decimal v = round(value, places, Rounding::HalfAwayFromZero);
    __int128 m = v.mantissa * pow10(places - v.scale);
    const bool negative = m < 0;
    QString digits = digitsOf(abs128(m));
    if (digits.size() <= places)
        digits = QString(places + 1 - digits.size(), u'0') + digits;
    QString out = places > 0 ? digits.left(digits.size() - places) + u'.' + digits.right(places)
                             : digits;
    return negative ? u'-' + out : out;
}

QString toText(const Decimal &value, int minFraction, int minInteger)
{
    Decimal v = value;
    while (v.scale > minFraction && v.mantissa % 10 == 0) {
        v.mantissa /= 10;
        --v.scale;
    }
    const int places = std::max(v.scale, minFraction);
    QString out = toFixed(v, places);
    const bool negative = out.startsWith(u'-');
    if (negative)
        out.remove(0, 1);
    int integerDigits = int(out.indexOf(u'.'));
    if (integerDigits < 0)
        integerDigits = int(out.size());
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
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (res.ec != std::errc())
        return QStringLiteral("0.000000");
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

Pattern parsePattern(const QString &pattern)
{
    Pattern p;
    QString positive = pattern.section(u';', 0, 0);
    const qsizetype point = positive.indexOf(u'.');
    const QString integerPart = point < 0 ? positive : positive.left(point);
    const QString fractionPart = point < 0 ? QString() : positive.mid(point + 1);
    p.minInteger = int(integerPart.count(u'0'));
    for (const QChar c : fractionPart) {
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
    return toText(round(value, p.maxFraction, Rounding::HalfEven), p.minFraction, p.minInteger);
}

} // namespace decimaltext
