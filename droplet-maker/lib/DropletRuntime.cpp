/*
 * Runs a droplet from start to exit status: a script is loaded, the arguments become document
 * paths, and the script runner passes each command to LobpressTarget::send, which turns it into a
 * message for the named application. Failures travel back as text, through an error pointer or a
 * returned string, and are logged where they become exit status 1. The functions share no state,
 * so each run depends on its arguments and the files on disk.
 */
#include "droplet-maker/lib/DropletRuntime.h"

#include "platform/sessionbus/DocumentSender.h"
#include "platform/sessionbus/DropCommand.h"
#include "droplet-maker/lib/ClassicPath.h"
#include "droplet-maker/lib/DesktopEntry.h"
#include "droplet-maker/lib/DropletDictionary.h"
#include "droplet-maker/lib/DropletWriter.h"
#include "droplet-maker/lib/LaunchingApplication.h"
#include "droplet-maker/lib/OwnDroplet.h"
#include "droplet-maker/lib/ResourceFork.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace lobforge {

namespace {

const QString kActivate = QStringLiteral("activate");
const QString kOpen = QStringLiteral("open");
const QString kFileScheme = QStringLiteral("file");

} // namespace

QStringList documentsFromArguments(const QStringList &arguments)
{
    QStringList documents;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && url.scheme().size() > 1) {
            if (url.scheme() == kFileScheme && url.isLocalFile())
                documents.append(url.toLocalFile());
            else
                platform::log::writef(QStringLiteral("### ## droplet: \"%@\" is not a local file"), {argument});
            continue;
        }
        documents.append(QFileInfo(argument).absoluteFilePath());
    }
    return documents;
}

std::optional<platform::script::CompiledScript> dropletScript(const QString &program, QString *error)
{
    QByteArray bytes;
    // A program file with a resource fork is settled here: if the fork holds no script resource,
    // the bytes stay empty and the bundle's script is not tried.
    if (const std::optional<QByteArray> fork = readResourceFork(program)) {
        bytes = firstResource(*fork, kScriptResourceType).value_or(QByteArray());
    } else {
        QFile file(enclosingApplicationBundle(program) + u'/' + kCompiledScriptPath);
        // The size is checked before reading, so an oversized file is never loaded into memory;
        // exactly kCompiledScriptLimit bytes still pass.
        if (!file.open(QIODevice::ReadOnly) || file.size() > kCompiledScriptLimit) {
            if (error)
                *error = QStringLiteral("no script at \"%1\"").arg(file.fileName());
            return std::nullopt;
        }
        bytes = file.readAll();
    }
    return platform::script::loadCompiledScript(bytes, error);
}

QVariantMap dropArgumentsOf(const platform::script::ApplicationCommand &command, QString *error)
{
    QVariantMap terms = command.parameters;
    // A switch has no value of its own, so its presence is stored as true; it replaces a labelled
    // parameter of the same name.
    for (const QString &term : command.switches)
        terms.insert(term, true);
    return lobpress::DocumentSender::dropArgumentsFromTerms(command.documents, terms, error);
}

lobpress::SendResult deliverDrop(const std::function<lobpress::SendResult()> &send, std::span<const int> retryWaitsMs)
{
    lobpress::SendResult result = send();
    // With the default waits there are at most five sends and 250 + 500 + 1000 + 2000 = 3750 ms of
    // sleep, which blocks the calling thread. An empty span means a single send.
    for (const int waitMs : retryWaitsMs) {
        // Only a refusal is worth repeating; success or any other error goes back at once.
        if (result.delivered || result.errorName != lobpress::drop::RefusedErrorName)
            return result;
        platform::log::writef(QStringLiteral("### ## droplet: drop refused, trying again: %@"), {result.error});
        QThread::msleep(static_cast<unsigned long>(waitMs));
        result = send();
    }
    // The loop logs a refusal only before a wait, so the answer to the last try is logged here.
    if (!result.delivered && result.errorName == lobpress::drop::RefusedErrorName)
        platform::log::writef(QStringLiteral("### ## droplet: drop refused: %@"), {result.error});
    return result;
}

std::optional<QString> LobpressTarget::send(const platform::script::ApplicationCommand &command)
{
    const QString path = command.application.startsWith(u'/') ? command.application
                                                              : posixPathFromClassic(command.application);
    const platform::Bundle application(path);
    // The bundle identifier is required as well as a valid bundle, because the sender is set up
    // with it below.
    if (path.isEmpty() || !application.isValid() || application.bundleIdentifier().isEmpty())
        return QStringLiteral("Can't find application \"%1\".").arg(command.application);

    lobpress::SendOptions options;
    options.executable = application.executablePath();
    options.bundleIdentifier = application.bundleIdentifier();
    const lobpress::DocumentSender sender(options);

    lobpress::SendResult result;
    if (command.command == kActivate) {
        // A Lobpress that does not run yet is started by the command that follows,
        // which it must receive: starting it here would race that start.
        if (!sender.isInstanceRunning())
            return std::nullopt;
        result = sender.sendActivate();
    } else if (command.command == kOpen) {
        result = sender.sendOpen(command.documents.value_or(QStringList()));
    } else if (command.command == kDropFilesCommand) {
        QString error;
        const QVariantMap arguments = dropArgumentsOf(command, &error);
        // An empty map is the sign of failure, so a drop command never goes out without arguments.
        if (arguments.isEmpty())
            return error;
        result = deliverDrop([&] { return sender.sendDrop(arguments); });
    } else {
        return QStringLiteral("\"%1\" is not understood.").arg(command.command);
    }
    // A returned string means failure and nullopt means success, the reverse of what an optional
    // often suggests.
    if (!result.delivered)
        return result.error;
    return std::nullopt;
}

int runDroplet(const QString &program, const QStringList &arguments)
{
    // For example, the option, "/home/u/A.app" and "x.pdf" run A.app's script with x.pdf. The
    // option needs a path after it to be recognised.
    if (arguments.value(0) == kRunDropletOption && arguments.size() >= 2)
        return runOwnDroplet(arguments.at(1), arguments.mid(2));
    QString error;
    const std::optional<platform::script::CompiledScript> script = dropletScript(program, &error);
    if (!script) {
        platform::log::writef(QStringLiteral("### ## droplet: %@"), {error});
        return 1;
    }
    return runDropletScript(*script, arguments);
}

int runOwnDroplet(const QString &dropletPath, const QStringList &arguments)
{
    const OwnDropletScript own = ownDropletScript(dropletPath);
    if (!own.script) {
        platform::log::writef(QStringLiteral("### ## droplet: %@"), {own.error});
        // Only a stale droplet loses its menu entry; after any other failure the entry stays, so
        // the user can try again.
        if (own.stale) {
            // Moved, deleted or taken over: the menu entry can never run it again.
            removeApplicationsEntry(dropletPath);
        }
        return 1;
    }
    return runDropletScript(*own.script, arguments);
}

int runDropletScript(const platform::script::CompiledScript &script, const QStringList &arguments)
{
    LobpressTarget target;
    if (const std::optional<platform::script::RunError> failed = platform::script::runScript(
            script, documentsFromArguments(arguments), target)) {
        platform::log::writef(QStringLiteral("### ## droplet: %@"), {failed->message()});
        return 1;
    }
    return 0;
}

} // namespace lobforge
