#include "Lobgate/core/LauncherProducts.h"

#include "platform/Bundle.h"

#include <QFileInfo>

namespace lobgate {

QString productApplicationPath(const platform::Bundle &bundle, const QString &matchProduct)
{
    // The name is part of one file name inside Resources: a separator would let the
    // products list step out of Resources to a program anywhere on the machine.
    if (matchProduct.isEmpty() || matchProduct.contains(QLatin1Char('/')) || matchProduct.contains(QChar()))
        return QString();
    const QString path = bundle.pathForResource(kProductApplicationPrefix + matchProduct, kApplicationType);
    // An application is a bundle folder; a stray file of that name is not one.
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

QList<OfferedProduct> offeredProducts(const platform::Bundle &bundle, const QVariantMap &iotTypes)
{
    QList<OfferedProduct> offered;
    for (const lobsuite::IotProduct &product : lobsuite::iotProducts(iotTypes)) {
        const QString path = productApplicationPath(bundle, product.matchProduct);
        if (!path.isEmpty())
            offered.append({product, path});
    }
    return offered;
}

} // namespace lobgate
