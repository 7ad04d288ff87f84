#include "platform/Workspace.h"

#include "platform/Bundle.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace platform::workspace {

bool openPath(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool launchApplication(const QString &bundleOrExecutable, const QStringList &arguments)
{
    QString program = bundleOrExecutable;
    if (bundleOrExecutable.endsWith(QLatin1String(".app"))) {
        const Bundle bundle(bundleOrExecutable);
        program = bundle.executablePath();
    }
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace platform::workspace
