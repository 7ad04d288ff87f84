/*
 * Finds which application started this process: the parent's executable is looked up in /proc, the
 * folders above it are searched for a bundle, and the identifier is read from that bundle's
 * Info.plist. An empty string stands for "not found" along the way.
 */
#include "droplet-maker/lib/LaunchingApplication.h"

#include "platform/Plist.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace lobforge {

namespace {
constexpr pid_t kInitProcess = 1;
const QString kApplicationSuffix = QStringLiteral(".app");
const QString kBundleIdentifierKey = QStringLiteral("CFBundleIdentifier");
} // namespace

QString enclosingApplicationBundle(const QString &executable)
{
    if (executable.isEmpty())
        return QString();
    QDir folder = QFileInfo(executable).absoluteDir();
    // From /opt/A.app/Contents/MacOS/a the search tries MacOS, then Contents, then returns
    // /opt/A.app. The innermost bundle wins, and cdUp failing at the root ends the loop.
    for (;;) {
        if (folder.dirName().endsWith(kApplicationSuffix)
            && QFileInfo(folder.filePath(QStringLiteral("Contents"))).isDir())
            return folder.absolutePath();
        if (!folder.cdUp())
            return QString();
    }
}

std::optional<ParentProcessInfo> parentProcessInfo()
{
    const pid_t parent = ::getppid();
    // A parent of 1 usually means the launching process has already exited and this one was handed
    // to init.
    if (parent <= kInitProcess)
        return std::nullopt;
    const QString executable = QFileInfo(QStringLiteral("/proc/%1/exe").arg(parent)).symLinkTarget();
    if (executable.isEmpty())
        return std::nullopt;
    // The path may be empty here, when the parent runs outside a bundle, so callers must check it
    // as well.
    return ParentProcessInfo{parent, enclosingApplicationBundle(executable)};
}

QString parentBundleIdentifier()
{
    const std::optional<ParentProcessInfo> parent = parentProcessInfo();
    QString identifier;
    if (!parent || parent->applicationPath.isEmpty()) {
        platform::log::write(QStringLiteral("### ## fail to get parent application path"));
    } else {
        const QString infoPlist = parent->applicationPath + QStringLiteral("/Contents/Info.plist");
        const QFileInfo info(infoPlist);
        if (info.exists() && !info.isDir()) {
            const std::optional<QVariantMap> dictionary = platform::plist::readDictionary(infoPlist);
            if (!dictionary)
                platform::log::writef(QStringLiteral("### ## fail to read dictionary from \"%@\""), {infoPlist});
            else
                identifier = dictionary->value(kBundleIdentifierKey).toString();
        } else {
            platform::log::writef(QStringLiteral("### ## \"%@\" not found or is directory"), {infoPlist});
        }
    }
    // Also catches a readable Info.plist that lacks the key, which none of the messages above
    // report.
    if (identifier.isEmpty())
        platform::log::write(QStringLiteral("### ## fail to obtaion bundleIdentifier"));
    return identifier;
}

} // namespace lobforge
