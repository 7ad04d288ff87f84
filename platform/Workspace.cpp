#include "platform/Workspace.h"

#include "platform/Bundle.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QUrl>

namespace platform::workspace {

namespace {
QMutex g_mutex;
std::function<bool(const QString &)> g_opener;
} // namespace

bool openPath(const QString &path)
{
    std::function<bool(const QString &)> opener;
    {
        QMutexLocker lock(&g_mutex);
        opener = g_opener;
    }
    if (opener)
        return opener(path);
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

void setOpenerForTesting(std::function<bool(const QString &)> opener)
{
    QMutexLocker lock(&g_mutex);
    g_opener = std::move(opener);
}

} // namespace platform::workspace
