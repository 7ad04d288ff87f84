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

namespace {

/// The program of an application bundle (X.app) or the executable itself; empty
/// when nothing executable is there.
QString executableOf(const QString &bundleOrExecutable)
{
    QString program = bundleOrExecutable;
    if (bundleOrExecutable.endsWith(QLatin1String(".app"))) {
        const Bundle bundle(bundleOrExecutable);
        program = bundle.executablePath();
    }
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return QString();
    return program;
}

} // namespace

bool launchApplication(const QString &bundleOrExecutable, const QStringList &arguments)
{
    const QString program = executableOf(bundleOrExecutable);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

bool launchApplicationWithExitHandler(const QString &bundleOrExecutable, const QStringList &arguments,
                                      std::function<void(bool succeeded)> exited)
{
    const QString program = executableOf(bundleOrExecutable);
    if (program.isEmpty())
        return false;
    // Not owned by anything: it goes once the program has ended. Should this process
    // quit first, the program keeps running (a QProcess that is destroyed kills it).
    auto *process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    process->setProgram(program);
    process->setArguments(arguments);
    QObject::connect(process, &QProcess::finished, process,
                     [process, exited = std::move(exited)](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (exited)
                             exited(status == QProcess::NormalExit && exitCode == 0);
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
}

} // namespace platform::workspace
