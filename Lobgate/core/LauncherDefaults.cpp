#include "Lobgate/core/LauncherDefaults.h"

#include "Common/AppPreference.h"
#include "platform/UserDefaults.h"

namespace lobgate {

QString destinationsHttpKey(const QString &productCode)
{
    return AppPreference::kDestinationsHttpKey + productCode;
}

QString destinationsHttpIndexKey(const QString &productCode)
{
    return kDestinationsHttpIndexKeyPrefix + productCode;
}

int selectedDstListIndex(const QString &productCode)
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString key = destinationsHttpIndexKey(productCode);
    return defaults.hasKey(key) ? int(defaults.integerForKey(key)) : 0;
}

QList<DestinationInfoPtr> productDestinations(const QString &productCode)
{
    return AppPreference::sharedInstance()
        .destinationInfoListForKey(destinationsHttpKey(productCode))
        .value_or(QList<DestinationInfoPtr>());
}

DestinationInfoPtr chosenDestination(const QString &productCode)
{
    if (productCode.isNull())
        return nullptr;
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString key = destinationsHttpIndexKey(productCode);
    if (!defaults.hasKey(key))
        return nullptr;
    const qlonglong index = defaults.integerForKey(key);
    // Only the address is handed on (the hand-off file, the popup's choice): the
    // passwords stay in the credential store, whose lookups are a bus round trip
    // each, on every Next.
    const QList<DestinationInfoPtr> list = AppPreference::sharedInstance()
                                               .destinationInfoListForKey(destinationsHttpKey(productCode),
                                                                          AppPreference::PasswordRead::Skip)
                                               .value_or(QList<DestinationInfoPtr>());
    return index >= 0 && index < list.size() ? list.at(index) : nullptr;
}

} // namespace lobgate
