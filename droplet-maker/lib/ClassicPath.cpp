/*
 * Turns a classic path into a POSIX one: splits it at the colons, matches the first part against
 * the classic names of the mounted volumes and joins the rest below that volume's root.
 */
#include "droplet-maker/lib/ClassicPath.h"

#include "Common/ClassicName.h"
#include "Common/TextUtilities.h"

#include <QStorageInfo>

namespace lobforge {

namespace {
const QString kRoot = QStringLiteral("/");
} // namespace

QString posixPathFromClassic(const QString &classicPath)
{
    if (classicPath.isEmpty() || classicPath.startsWith(u'/') || classicPath.startsWith(u':'))
        return QString();
    QStringList names = classicPath.split(u':');
    const QString volume = names.takeFirst();
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast(); // the final ":" of a folder
    // Runs after the single trailing empty name is dropped, so "Disk:a:b:" passes with a and b
    // while "Disk:a::b" is refused.
    if (names.contains(QString()) || names.contains(QStringLiteral("..")) || names.contains(QStringLiteral(".")))
        return QString();
    for (QString &name : names)
        name = classicName(name);

    QString root;
    if (volume == classicVolumeName(kRoot)) {
        root = kRoot;
    } else {
        for (const QStorageInfo &storage : QStorageInfo::mountedVolumes()) {
            if (storage.rootPath() != kRoot && classicVolumeName(storage.rootPath()) == volume) {
                root = storage.rootPath();
                break;
            }
        }
    }
    if (root.isEmpty())
        return QString();
    // "/" already ends in a slash, a mount point such as "/mnt/x" does not. A volume with no names
    // after it gives just this root.
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + names.join(u'/');
}

} // namespace lobforge
