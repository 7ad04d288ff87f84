/*
 * Carries one request from the launching application to DropletWriter and turns the result into
 * the exit status. The parent's identifier leads to its defaults, these name two files, readText()
 * turns each into text, and m_written keeps the outcome until the timer fires terminateApp().
 */
#include "droplet-maker/lib/MakerController.h"

#include "droplet-maker/lib/DropletWriter.h"
#include "droplet-maker/lib/HandOffFile.h"
#include "droplet-maker/lib/LaunchingApplication.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

namespace lobforge {

namespace {

/// The file's text, or nothing (logged) when it may not or cannot be read.
std::optional<QString> readText(const QString &path, qint64 limit)
{
    QString error;
    std::optional<QByteArray> bytes = readHandOffFile(path, limit, &error);
    std::optional<QString> text = bytes ? handOffText(*bytes) : std::nullopt;
    // Read but not converted: the log line below needs a reason for this case too.
    if (bytes && !text)
        error = QStringLiteral("not text in the default encoding");
    if (!text)
        platform::log::writef(QStringLiteral("### ## fail to read \"%@\" (%@)"), {path, error});
    return text;
}

} // namespace

void MakerController::applicationDidFinishLaunching()
{
    QString pathFile;
    QString scriptFile;
    const QString identifier = parentBundleIdentifier();
    if (!identifier.isEmpty()) {
        // Read fresh from the launching application's own defaults.
        const QVariantMap domain = platform::UserDefaults::persistentDomainForName(identifier);
        pathFile = domain.value(kAppletPathKey).toString();
        scriptFile = domain.value(kAppletScriptKey).toString();
    }
    // Each file falls back on its own, so the path may come from the defaults and the script from
    // our Resources folder.
    const platform::Bundle &own = platform::Bundle::main();
    if (pathFile.isEmpty())
        pathFile = own.pathForResource(kPathResourceName, kTextType);
    if (scriptFile.isEmpty())
        scriptFile = own.pathForResource(kScriptResourceName, kTextType);

    const std::optional<QString> target = pathFile.isEmpty() ? std::nullopt : readText(pathFile, kPathFileLimit);
    const std::optional<QString> script = scriptFile.isEmpty() ? std::nullopt : readText(scriptFile, kScriptFileLimit);
    // The && chain creates a DropletWriter only when both texts were read; a failed read leaves
    // m_written false.
    m_written = target && script && DropletWriter(own.resourcePath()).saveDroplet(*target, *script);
    promptToTerminate();
}

void MakerController::promptToTerminate()
{
    // exit() takes effect only within a running event loop; main() starts the run from a timer, so
    // the loop is running by now.
    QTimer::singleShot(kTerminateDelayMs, this, &MakerController::terminateApp);
}

void MakerController::terminateApp()
{
    QCoreApplication::exit(m_written ? kExitWritten : kExitNotWritten);
}

} // namespace lobforge
