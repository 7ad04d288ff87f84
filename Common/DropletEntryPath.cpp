/*
 * Only builds a path and creates nothing: "/a/Print.APP" gives "/a/Print.desktop", and a relative
 * droplet path is made absolute against the current directory.
 */
#include "Common/DropletEntryPath.h"

#include <QFileInfo>

namespace {
const QString kApplicationSuffix = QStringLiteral(".app");
const QString kDesktopEntrySuffix = QStringLiteral(".desktop");
} // namespace

QString dropletDesktopEntryPath(const QString &dropletPath)
{
    const QFileInfo info(dropletPath);
    QString name = info.fileName();
    if (name.endsWith(kApplicationSuffix, Qt::CaseInsensitive))
        name.chop(kApplicationSuffix.size());
    return info.absolutePath() + u'/' + name + kDesktopEntrySuffix;
}
