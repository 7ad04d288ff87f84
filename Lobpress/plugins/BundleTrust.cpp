#include "Lobpress/plugins/BundleTrust.h"

#include "platform/PathTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace lobpress::plugins {

std::optional<QString> untrustedBundleReason(const QString &plugInsFolder, const QString &bundlePath,
                                             const QString &executablePath, uid_t installingUser)
{
    QStringList paths;
    // The folders between the PlugIns folder and the bundle: whoever can write one
    // of them can swap the bundle.
    const QString root = QDir::cleanPath(plugInsFolder);
    QString folder = QDir::cleanPath(bundlePath);
    while (folder.startsWith(root + QLatin1Char('/'))) {
        paths.prepend(folder);
        folder = QFileInfo(folder).path();
    }
    paths.prepend(root);
    paths << bundlePath + QStringLiteral("/Contents") << bundlePath + QStringLiteral("/Contents/Info.plist");
    if (!executablePath.isEmpty())
        paths << executablePath;
    for (const QString &path : paths)
        if (auto reason = platform::untrustedPathReason(path, installingUser))
            return reason;
    return std::nullopt;
}

} // namespace lobpress::plugins
