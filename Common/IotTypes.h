#pragma once
// The launcher's products: its resource iotTypes.plist, one entry per printer
// product keyed "<device type>:<subtype>", and what connects a destination to its
// product's entry (the product's PPD, panes tree and convert table names, its
// display name, the device numbers from a printer name's product prefix).
//
// Entries are always walked in one order, the keys sorted as text, so that the
// product menu and the prefix lookup agree from one start to the next.

#include "Common/DestinationInfo.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform {
class Bundle;
}

namespace lobsuite {

/// Keys of one entry.
inline const QString kIotNameKey = QStringLiteral("iotName");
inline const QString kMatchPrefixKey = QStringLiteral("matchPrefix");
inline const QString kMatchProductKey = QStringLiteral("matchProduct");
inline const QString kPpdFileNameKey = QStringLiteral("ppdFileName");
inline const QString kPanesTreeFileNameKey = QStringLiteral("panesTreeFileName");
inline const QString kConvertTableFileNameKey = QStringLiteral("convertTableFileName");

/// The resource's name and type.
inline const QString kIotTypesResource = QStringLiteral("iotTypes");
inline const QString kPlistType = QStringLiteral("plist");

/// One entry of the plist, in walking order.
struct IotProduct
{
    QString key;         ///< "type:subtype" as written
    QString iotName;     ///< display name
    QString matchPrefix; ///< product code
    QString matchProduct;
    QVariantMap entry; ///< the whole entry
};

/// The plist of the bundle (the main bundle when none is given); nullopt when it is
/// missing or not a dictionary.
std::optional<QVariantMap> readIotTypes(const platform::Bundle *bundle = nullptr);
/// Its entries in walking order (entries that are not dictionaries are left out).
QList<IotProduct> iotProducts(const QVariantMap &plist);

/// The entry for the destination's "%d:%d" of iotType and iotSubType; nullopt when
/// the plist or the entry is missing.
std::optional<QVariantMap> infomationsForIot(const DestinationInfo &info);
/// A text value of the entry: a string as it is; a dictionary by the main bundle's
/// CFBundleShortVersionString; "" for anything else or anything missing.
QString iotInfomationForKey(const DestinationInfo &info, const QString &key);
/// The same lookup on a value (for callers that hold the entry already).
QString iotValueForVersion(const QVariant &value);
QString ppdFileName(const DestinationInfo &info);
QString panesTreeFileName(const DestinationInfo &info);
QString convertTableFileName(const DestinationInfo &info);
QString iotName(const DestinationInfo &info);
/// The part of nbpObject after its first "/" up to the next "/"; nullopt without one.
std::optional<QString> iotNumber(const DestinationInfo &info);
/// Device type and subtype from the product whose matchPrefix begins the nbpObject.
void setupIotType(DestinationInfo &info);
/// The device type (subType false) or subtype of the first entry whose matchPrefix
/// is a prefix of `text`; 0 when none matches or its key has no "A:B" form.
qint32 stringToIotType(const QString &text, bool subType);

} // namespace lobsuite
