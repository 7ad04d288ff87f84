/*
 * Finds a printer product's entry in the product plist and reads names from it. An entry is
 * reached either by a destination's device numbers, through infomationsForIot, or by the start of
 * its printer name, through stringToIotType. setupIotType joins the two: it derives the numbers
 * from the name, and lookups such as ppdFileName then use those numbers, so it has to run before
 * them on a destination whose numbers are not set.
 */
#include "Common/IotTypes.h"

#include "Common/BundleSupport.h"
#include "platform/Bundle.h"
#include "platform/Plist.h"

namespace lobsuite {

namespace {
const QString kShortVersionKey = QStringLiteral("CFBundleShortVersionString");
constexpr QChar kKeySeparator = u':';
constexpr QChar kNumberSeparator = u'/';
} // namespace

std::optional<QVariantMap> readIotTypes(const platform::Bundle *bundle)
{
    const platform::Bundle &from = bundle ? *bundle : BSPrincipalBundle();
    const QString path = from.pathForResource(kIotTypesResource, kPlistType);
    if (path.isEmpty())
        return std::nullopt;
    return platform::plist::readDictionaryCached(path);
}

QList<IotProduct> iotProducts(const QVariantMap &plist)
{
    // QVariantMap keeps its keys sorted as text: that is the walking order.
    QList<IotProduct> products;
    // Text order is not number order: "10:1" comes before "4:1".
    for (auto it = plist.cbegin(); it != plist.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = it.value().toMap();
        products.append({it.key(), entry.value(kIotNameKey).toString(), entry.value(kMatchPrefixKey).toString(),
                         entry.value(kMatchProductKey).toString(), entry});
    }
    return products;
}

std::optional<QVariantMap> infomationsForIot(const DestinationInfo &info)
{
    const auto plist = readIotTypes();
    if (!plist)
        return std::nullopt;
    // The key must match the plist's spelling exactly: type 4 and subtype 1 look for "4:1", so an
    // entry written "04:1" is not found.
    const QString key = QStringLiteral("%1:%2").arg(info.iotType()).arg(info.iotSubType());
    const auto found = plist->constFind(key);
    if (found == plist->cend() || found->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return found->toMap();
}

QString iotValueForVersion(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    if (value.typeId() == QMetaType::QVariantMap) {
        const QString version = BSPrincipalBundle().objectForInfoDictionaryKey(kShortVersionKey).toString();
        // The version must equal a key of the dictionary; there is no fallback to a nearby
        // version.
        const QVariant forVersion = version.isEmpty() ? QVariant() : value.toMap().value(version);
        if (forVersion.typeId() == QMetaType::QString)
            return forVersion.toString();
    }
    return QStringLiteral("");
}

// A missing plist, entry or key all give the same empty text, so callers cannot tell them apart.
QString iotInfomationForKey(const DestinationInfo &info, const QString &key)
{
    const auto entry = infomationsForIot(info);
    if (!entry)
        return QStringLiteral("");
    return iotValueForVersion(entry->value(key));
}

QString ppdFileName(const DestinationInfo &info)
{
    return iotInfomationForKey(info, kPpdFileNameKey);
}

QString panesTreeFileName(const DestinationInfo &info)
{
    return iotInfomationForKey(info, kPanesTreeFileNameKey);
}

QString convertTableFileName(const DestinationInfo &info)
{
    return iotInfomationForKey(info, kConvertTableFileNameKey);
}

QString iotName(const DestinationInfo &info)
{
    return iotInfomationForKey(info, kIotNameKey);
}

std::optional<QString> iotNumber(const DestinationInfo &info)
{
    const QString object = info.nbpObject();
    const qsizetype first = object.indexOf(kNumberSeparator);
    if (first < 0)
        return std::nullopt;
    const qsizetype next = object.indexOf(kNumberSeparator, first + 1);
    // For "AB/12/x" the separators are at 2 and 5, and mid(3, 2) gives "12". Without a second one,
    // -1 takes the rest; "AB/" gives an empty text, not nullopt.
    return object.mid(first + 1, next < 0 ? -1 : next - first - 1);
}

qint32 stringToIotType(const QString &text, bool subType)
{
    const auto plist = readIotTypes();
    if (!plist)
        return 0;
    for (const IotProduct &product : iotProducts(*plist)) {
        // An empty prefix would match every text, so it is skipped. When both "AB" and "ABC" fit,
        // the walking order decides, not the longer prefix.
        if (product.matchPrefix.isEmpty() || !text.startsWith(product.matchPrefix))
            continue;
        const qsizetype colon = product.key.indexOf(kKeySeparator);
        // A matching product with a malformed key ends the search; later products are not tried.
        if (colon <= 0)
            return 0;
        const QString part = subType ? product.key.mid(colon + 1) : product.key.left(colon);
        return DestinationInfo::intValueOfText(part);
    }
    return 0;
}

// Both calls search with the same text and order, so type and subtype come from the same entry.
// Without a match both are set to 0.
void setupIotType(DestinationInfo &info)
{
    info.setIotType(stringToIotType(info.nbpObject(), false));
    info.setIotSubType(stringToIotType(info.nbpObject(), true));
}

} // namespace lobsuite
