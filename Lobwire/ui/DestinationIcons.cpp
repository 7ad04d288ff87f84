/*
 * Finds a file type's icon by walking a small constant table, so a further kind needs one more row
 * and no new branch.
 */
#include "Lobwire/ui/DestinationIcons.h"

#include <QApplication>
#include <QStyle>

namespace {

struct KindIcon
{
    const char *hfsFileType;
    const char *themeName;
    QStyle::StandardPixmap fallback;
};

constexpr KindIcon kKindIcons[] = {
    {"htps", "network-server", QStyle::SP_DriveNetIcon},
    {"atlk", "network-wired", QStyle::SP_ComputerIcon},
};

} // namespace

QIcon destinationTypeIcon(const QString &hfsFileType)
{
    for (const KindIcon &kind : kKindIcons) {
        // The comparison is exact, case included: "HTPS" matches no row and gets the file icon.
        if (hfsFileType == QLatin1String(kind.hfsFileType))
            return QIcon::fromTheme(QString::fromLatin1(kind.themeName),
                                    QApplication::style()->standardIcon(kind.fallback));
    }
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}
