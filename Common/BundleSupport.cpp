#include "Common/BundleSupport.h"

#include "platform/Bundle.h"

platform::Bundle &BSPrincipalBundle()
{
    return platform::Bundle::main();
}

QString BSLocalizedString(const QString &key, const QString &comment)
{
    Q_UNUSED(comment);
    // An empty value makes a missing entry answer the key itself.
    return platform::Bundle::main().localizedString(key, QString());
}

QString BSLocalizedString(const char *key)
{
    Q_ASSERT(key);
    return BSLocalizedString(QString::fromLatin1(key));
}
