/*
 * Converts option values to tag values and back by the rules of one table entry. compile() reads
 * the plist dictionary once, and tagValue() and optionKeyword() then walk the resulting fields in
 * opposite directions. An item list takes precedence over the other rules both ways; without one,
 * the Boolean type, the magnification and the format decide. Numbers go through exact decimals,
 * and an invalid QVariant reports that a value does not convert.
 */
#include "Lobpress/options/ConvertTableEntry_p.h"

#include "Lobpress/options/PrintOptionConverter_p.h"

namespace optionconv {

namespace {

const QString kPercentD = QStringLiteral("%d");
const QChar kYen(0x00A5);

// Reads the first run of digits anywhere in the text: "Tray12" gives 12. A minus sign before the
// digits is not looked at, and text without a digit gives an invalid QVariant, which tells it
// apart from a real 0.
QVariant suffixNumber(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            return QVariant(qlonglong(decimaltext::toInteger(text.mid(i))));
    }
    return {};
}

} // namespace

QVariant suffixNumberOf(const QString &text)
{
    return suffixNumber(text);
}

ConvertEntry ConvertEntry::compile(const QVariantMap &entry)
{
    ConvertEntry e;
    e.tagKey = entry.value(QStringLiteral("tagKey")).toString();
    const auto items = entry.constFind(QStringLiteral("items"));
    // Presence counts, not content: an entry with an empty list still has items, so it converts
    // nothing instead of falling through to the other rules.
    e.hasItems = items != entry.constEnd();
    if (e.hasItems) {
        for (const QVariant &itemValue : items->toList()) {
            const QVariantMap item = itemValue.toMap();
            ConvertItem i;
            i.keyword = item.value(QStringLiteral("optionKeyword")).toString();
            i.family = i.keyword.endsWith(kPercentD);
            if (i.family)
                i.prefix = i.keyword.left(i.keyword.indexOf(kPercentD));
            i.tagValue = item.value(QStringLiteral("tagValue"));
            // The integer form serves the family arithmetic and the reverse comparison; tagValue()
            // hands out the stored variant for an exact match, so its type survives.
            i.tagInteger = integerValue(i.tagValue);
            e.items.push_back(std::move(i));
        }
    }
    e.boolean = entry.value(QStringLiteral("tagValueType")).toString() == QLatin1String("Boolean");
    const auto mag = entry.constFind(QStringLiteral("magnification"));
    e.hasMagnification = mag != entry.constEnd();
    if (e.hasMagnification) {
        // A magnification stored as text is parsed digit by digit; a stored number goes through
        // its shortest decimal form, so 0.1 stays exactly 0.1.
        e.magnification = mag->typeId() == QMetaType::QString ? decimaltext::parse(mag->toString())
                                                              : decimaltext::fromDouble(mag->toDouble());
    }
    const auto format = entry.constFind(QStringLiteral("format"));
    e.hasFormat = format != entry.constEnd();
    if (e.hasFormat)
        e.format = format->toString();
    return e;
}

QVariant ConvertEntry::tagValue(const QVariant &value) const
{
    if (hasItems) {
        const QString match = value.typeId() == QMetaType::QString
                                  ? value.toString()
                                  : (boolValueIfString(value) ? QStringLiteral("True") : QStringLiteral("False"));
        // The first matching item wins. A bare "%d" has an empty prefix and takes any text, so
        // items after it are never reached.
        for (const ConvertItem &item : items) {
            if (item.family) {
                if (item.prefix.isEmpty() || match.startsWith(item.prefix)) {
                    const QVariant number = suffixNumber(match);
                    long long sum = 0;
                    // With tagValue 100, "Tray3" becomes 103. A matching prefix without a number
                    // ends the search as not convertible.
                    if (!number.isValid() || __builtin_add_overflow(number.toLongLong(), item.tagInteger, &sum))
                        return {};
                    return QVariant(qlonglong(sum));
                }
            } else if (match == item.keyword) {
                return item.tagValue;
            }
        }
        return {};
    }
    if (value.typeId() == QMetaType::QString && !boolean) {
        if (!hasMagnification)
            return value;
        // "2.5" with magnification 10 gives the text "25".
        const QString product = decimaltext::toText(
            decimaltext::multiply(decimaltext::parse(value.toString()), magnification));
        return product.isNull() ? QVariant() : QVariant(product);
    }
    return QVariant(boolValueIfString(value));
}

QVariant ConvertEntry::optionKeyword(const QVariant &tag) const
{
    if (!tag.isValid() || tag.isNull())
        return {};
    QVariant result;
    if (hasItems) {
        const long long value = integerValue(tag);
        for (const ConvertItem &item : items) {
            if (item.family) {
                // "%d" is replaced as text: table text never acts as a printf format.
                long long difference = 0;
                // The reverse of the sum in tagValue(): tag 103 with tagValue 100 turns "Tray%d"
                // into "Tray3". A family item takes any tag whose difference fits, so exact items
                // must come before it in the table.
                if (__builtin_sub_overflow(value, item.tagInteger, &difference))
                    return {};
                QString out = item.keyword;
                out.replace(out.indexOf(kPercentD), kPercentD.size(), decimal(difference));
                result = out;
                break;
            }
            if (value == item.tagInteger) {
                result = item.keyword;
                break;
            }
        }
    } else if (boolean) {
        result = QVariant(integerValue(tag) == 1);
    } else if (hasMagnification) {
        // The format sets the precision of the quotient: tag 254 with magnification 10 gives
        // "25.4" under "0.0". Without a format no fraction digits are kept.
        const decimaltext::Pattern p = decimaltext::parsePattern(format);
        const decimaltext::Decimal q = decimaltext::divide(decimaltext::parse(text(tag)), magnification, p.maxFraction,
                                                           decimaltext::Rounding::HalfEven);
        result = decimaltext::format(q, format);
    } else if (hasFormat) {
        result = decimaltext::format(decimaltext::parse(text(tag)), format);
    } else {
        result = tag;
    }
    // An invalid decimal is written as a null text; it must leave here as an invalid QVariant, or
    // callers would take it for a converted value.
    if (result.typeId() == QMetaType::QString && result.toString().isNull())
        return {}; // out of range: refused and logged on the way
    if (result.typeId() == QMetaType::QString && result.toString().contains(kYen))
        result = result.toString().replace(kYen, u'\\');
    return result;
}

} // namespace optionconv
