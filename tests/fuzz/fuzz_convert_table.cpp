// A fuzzed convert table (the bundle's ConvertTable.plist is a resource a user can
// replace) driving the conversions of values made from the table itself: every
// option keyword it lists with each of its choices and a range of numbers, and
// every tag it lists with each of its tag values.

#include "FuzzSupport.h"
#include "ConvertFuzzing.h"

#include "Lobpress/options/PrintOptionConverter.h"

namespace {

/// Bounds that keep one input fast.
constexpr qsizetype kMaxEntries = 24;
constexpr qsizetype kMaxItems = 8;

/// Numbers at the edges of what the decimal steps take.
const char *const kNumbers[] = {
    "0", "-1", "12.75", "0.0000001", "99999999999999999999", "-9223372036854775808", "1e308", "nan", "",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::writeTempFile(QStringLiteral("ConvertTable.plist"), fuzz::bytes(data, size));
    PrintOptionConverter &converter = PrintOptionConverter::sharedInstance();
    converter.setConvertTablePath(path);
    const QVariantMap table = converter.convertTable();

    int round = 0;
    for (const char *number : kNumbers) {
        QVariantMap values;
        QVariantMap tags;
        qsizetype entries = 0;
        for (auto it = table.cbegin(); it != table.cend() && entries < kMaxEntries; ++it, ++entries) {
            const QVariantMap entry = it.value().toMap();
            const QVariantList items = entry.value(QStringLiteral("items")).toList();
            const QVariant item = items.value(round % qMax<qsizetype>(1, qMin(items.size(), kMaxItems)));
            const QVariantMap itemMap = item.toMap();
            values.insert(it.key(), itemMap.contains(QStringLiteral("optionKeyword"))
                                        ? itemMap.value(QStringLiteral("optionKeyword"))
                                        : QVariant(QString::fromLatin1(number)));
            const QString tagKey = entry.value(QStringLiteral("tagKey")).toString();
            if (!tagKey.isEmpty())
                tags.insert(tagKey, itemMap.contains(QStringLiteral("tagValue"))
                                        ? itemMap.value(QStringLiteral("tagValue"))
                                        : QVariant(QString::fromLatin1(number)));
        }
        fuzz::convertBothWays(values);
        (void)converter.toPpdKeywordFormat(tags);
        ++round;
    }
    return 0;
}
