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

namespace {

/// The product's list without its passwords: only the address is handed on (the
/// hand-off file, the popup's choice); the passwords stay in the credential store,
/// whose lookups are a bus round trip each, on every Next.
QList<DestinationInfoPtr> addressesOnly(const QString &productCode)
{
    return AppPreference::sharedInstance()
        .destinationInfoListForKey(destinationsHttpKey(productCode), AppPreference::PasswordRead::Skip)
        .value_or(QList<DestinationInfoPtr>());
}

int storedRowInside(const QString &productCode, qsizetype listSize)
{
    if (productCode.isNull())
        return kNoDestinationIndex;
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QString key = destinationsHttpIndexKey(productCode);
    if (!defaults.hasKey(key))
        return kNoDestinationIndex;
    const qlonglong index = defaults.integerForKey(key);
    return index >= 0 && index < listSize ? int(index) : kNoDestinationIndex;
}

} // namespace

int chosenDstListIndex(const QString &productCode)
{
    if (productCode.isNull())
        return kNoDestinationIndex;
    return storedRowInside(productCode, addressesOnly(productCode).size());
}

void storeChosenDstListIndex(const QString &productCode, int row)
{
    Q_ASSERT(!productCode.isNull());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setObject(destinationsHttpIndexKey(productCode), row);
    defaults.synchronize();
}

DestinationInfoPtr chosenDestination(const QString &productCode)
{
    if (productCode.isNull())
        return nullptr;
    const QList<DestinationInfoPtr> list = addressesOnly(productCode);
    const int row = storedRowInside(productCode, list.size());
    return row >= 0 ? list.at(row) : nullptr;
}

} // namespace lobgate
