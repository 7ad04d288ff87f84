/*
 * Sends one set of option values through the shared converter, first as internal values and then
 * as tags, and drops the results, because only a crash counts here.
 */
#include "ConvertFuzzing.h"

#include "Lobpress/options/PrintOptionConverter.h"

namespace fuzz {

void convertBothWays(const QVariantMap &values)
{
    PrintOptionConverter &converter = PrintOptionConverter::sharedInstance();

    // The conversion works in place, so it gets a copy; values itself is read again below.
    QVariantMap canonical = values;
    (void)PrintOptionConverter::convertToCanonicalPpdKeyword(canonical, true);
    const QVariantMap tags = converter.toInputMgrFormat(canonical);
    QVariantMap internal = converter.toPpdKeywordFormat(tags);
    (void)PrintOptionConverter::convertToInternalPpdKeyword(internal);

    // The same values as a favorite or a droplet script hands them over.
    QVariantMap fromTags = converter.toPpdKeywordFormat(values);
    (void)converter.toInputMgrFormat(fromTags);
    (void)PrintOptionConverter::convertToInternalPpdKeyword(fromTags);

    for (auto it = values.cbegin(); it != values.cend(); ++it)
        (void)converter.inputMgrTagValue(it.key(), it.value());
}

} // namespace fuzz
