#pragma once
// The products the launcher offers: the entries of its iotTypes.plist whose
// application, "OV Lobsuite for <matchProduct>.app" in its Resources folder, is
// there. A product whose application is missing is not offered.

#include "Common/IotTypes.h"

#include <QList>
#include <QString>

namespace platform {
class Bundle;
}

namespace lobgate {

/// "OV Lobsuite for " + matchProduct: the product application's name without ".app".
inline const QString kProductApplicationPrefix = QStringLiteral("OV Lobsuite for ");
inline const QString kApplicationType = QStringLiteral("app");

struct OfferedProduct
{
    lobsuite::IotProduct product;
    QString applicationPath; ///< the product's Lobpress bundle
};

/// The product application's path in the bundle's Resources; empty when missing.
QString productApplicationPath(const platform::Bundle &bundle, const QString &matchProduct);
/// The offered products, in the plist's walking order (the menu's tags).
QList<OfferedProduct> offeredProducts(const platform::Bundle &bundle, const QVariantMap &iotTypes);

} // namespace lobgate
