#pragma once
// One convert-table entry, read once from its plist dictionary into the form the
// per-value conversions walk (no dictionary look-ups per value).

#include "Lobpress/options/DecimalText_p.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace optionconv {

struct ConvertItem
{
    QString keyword;     ///< `optionKeyword`
    QString prefix;      ///< text before the first "%d" (family items)
    bool family = false; ///< keyword ends with "%d"
    QVariant tagValue;   ///< `tagValue` as stored
    long long tagInteger = 0;
};

struct ConvertEntry
{
    QString tagKey;
    bool hasItems = false;
    std::vector<ConvertItem> items;
    bool boolean = false; ///< `tagValueType` "Boolean"
    bool hasMagnification = false;
    decimaltext::Decimal magnification;
    bool hasFormat = false;
    QString format;

    static ConvertEntry compile(const QVariantMap &entry);

    /// PPD value -> tag value; invalid when it does not convert.
    QVariant tagValue(const QVariant &value) const;
    /// Tag value -> PPD value; invalid when it does not convert.
    QVariant optionKeyword(const QVariant &tagValue) const;
};

} // namespace optionconv
