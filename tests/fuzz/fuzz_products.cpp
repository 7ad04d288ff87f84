// The launcher's products plist (iotTypes.plist): any bytes either are no
// dictionary, or give the products in the one walking order (keys sorted as text),
// each whole from a dictionary entry, its names the entry's texts; every value
// reads for any version.

#include "FuzzSupport.h"

#include "Common/IotTypes.h"
#include "platform/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const std::optional<QVariant> parsed = platform::plist::parse(fuzz::bytes(data, size));
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariantMap plist = parsed->toMap();
    const QList<lobsuite::IotProduct> products = lobsuite::iotProducts(plist);
    FUZZ_CHECK(products.size() <= plist.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const lobsuite::IotProduct &product = products.at(i);
        FUZZ_CHECK(plist.value(product.key).typeId() == QMetaType::QVariantMap);
        FUZZ_CHECK(product.entry == plist.value(product.key).toMap());
        FUZZ_CHECK(product.matchPrefix == product.entry.value(lobsuite::kMatchPrefixKey).toString());
        FUZZ_CHECK(product.matchProduct == product.entry.value(lobsuite::kMatchProductKey).toString());
        if (i > 0)
            FUZZ_CHECK(products.at(i - 1).key < product.key);
        // The display value of each entry's keys, for any version.
        for (const QVariant &value : product.entry)
            lobsuite::iotValueForVersion(value);
    }
    return 0;
}
