/*
 * Locates the tool and prepares how it is run, but starts nothing itself. toolPath gives a path
 * only after a row of checks, the first failed one ending it with its reason, which toolPathOrLog
 * logs. nodeArguments and endWithParent supply what a QProcess needs before its start().
 */
#include "Lobwire/PapwickTool.h"

#include "Common/DestinationInfo.h"
#include "platform/Bundle.h"
#include "platform/PathTrust.h"
#include "platform/SystemLog.h"

#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace papwick {

namespace {

const QString kObjectOption = QStringLiteral("-o");
const QString kTypeOption = QStringLiteral("-t");
const QString kZoneOption = QStringLiteral("-z");

} // namespace

std::optional<QString> toolPath(QString *refusal)
{
    const auto refuse = [&](const QString &reason) -> std::optional<QString> {
        if (refusal)
            *refusal = reason;
        return std::nullopt;
    };
    const platform::Bundle &bundle = platform::Bundle::main();
    if (!bundle.isValid())
        return refuse(QStringLiteral("no application bundle"));
    const QString resources = bundle.resourcePath();
    const QString path = resources + QLatin1Char('/') + kToolName;
    const QFileInfo info(path);
    // Tested first because exists(), isFile() and isExecutable() follow a link and would judge its
    // target; a dangling link would be reported as missing.
    if (info.isSymLink())
        return refuse(QStringLiteral("%1 is a symbolic link").arg(path));
    if (!info.exists())
        return refuse(QStringLiteral("%1 does not exist").arg(path));
    if (!info.isFile() || !info.isExecutable())
        return refuse(QStringLiteral("%1 is not a regular executable file").arg(path));
    // Whoever can write the Resources folder can swap the tool.
    const uid_t installingUser = platform::ownerOfPath(bundle.bundlePath()).value_or(::getuid());
    for (const QString &checked : {resources, path})
        if (auto reason = platform::untrustedPathReason(checked, installingUser))
            return refuse(*reason);
    return path;
}

std::optional<QString> toolPathOrLog()
{
    QString refusal;
    std::optional<QString> path = toolPath(&refusal);
    if (!path)
        platform::log::write(QStringLiteral("### ## Papwick refused: ") + refusal);
    return path;
}

QStringList nodeArguments(const QString &command, const DestinationInfo &node)
{
    // Each value is an argument of its own, so a name with blanks stays whole: the object "Front
    // Desk" follows "-o" as one argument.
    return {command, kObjectOption, node.nbpObject(), kTypeOption, node.nbpType(), kZoneOption, node.nbpZone()};
}

// Call this before start(), which runs the modifier in the child. The descriptor is captured by
// value because this function has returned by then.
void endWithParent(QProcess &process, int standardOutput)
{
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([standardOutput] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copy made by dup2 is not close-on-exec, so it stays open in the tool even when the
        // original descriptor is closed by exec.
        if (standardOutput >= 0)
            ::dup2(standardOutput, STDOUT_FILENO);
    });
}

} // namespace papwick
