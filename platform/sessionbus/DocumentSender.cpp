/*
 * Sends requests to the running instance as D-Bus method calls that wait for an answer, and starts
 * the program when a document request finds none. The two document requests start it differently:
 * sendOpen passes the paths as launch arguments and is done, while sendDrop starts it without
 * arguments, waits for its bus name and then makes the call. Each bus request goes through call(),
 * which turns the reply into a SendResult. Paths are made absolute on this side, because the
 * receiver refuses relative ones.
 */
#include "platform/sessionbus/DocumentSender.h"

#include "platform/sessionbus/DropCommand.h"
#include "platform/sessionbus/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

namespace lobpress {

namespace {
// How often a sender looks for a Lobpress it has just started.
constexpr int kLaunchPollMs = 50;
} // namespace

DocumentSender::DocumentSender(SendOptions options, const QDBusConnection &connection)
    : m_options(std::move(options)), m_connection(connection)
{}

bool DocumentSender::isInstanceRunning() const
{
    if (!m_connection.isConnected() || !m_connection.interface())
        return false;
    const QDBusReply<bool> reply = m_connection.interface()->isServiceRegistered(m_options.bundleIdentifier);
    // A failed query counts as no running instance.
    return reply.isValid() && reply.value();
}

QStringList DocumentSender::absolutePaths(const QStringList &paths)
{
    QStringList out;
    out.reserve(paths.size());
    // Empty entries pass through unchanged, so positions match the input. With /home/u as working
    // folder, "a.pdf" becomes "/home/u/a.pdf".
    for (const QString &p : paths)
        out.append(p.isEmpty() ? p : QFileInfo(p).absoluteFilePath());
    return out;
}

QVariantMap DocumentSender::dropArgumentsFromTerms(const std::optional<QStringList> &documents,
                                                   const QVariantMap &parameters, QString *error)
{
    // The list key is set only when the command names documents, so an absent parameter and an
    // empty list stay different on the wire.
    QVariantMap arguments;
    if (documents)
        arguments.insert(drop::FilePathListKey, absolutePaths(*documents));
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // Translates the script's word into the dictionary key, for example "printer" into
        // "toPrinter"; the value is copied as it is and its type checked at the end.
        const drop::Parameter *found = drop::parameterForTerm(it.key());
        if (!found) {
            if (error)
                *error = QStringLiteral("Unknown drop parameter \"%1\"").arg(it.key());
            return {};
        }
        arguments.insert(found->key, it.value());
    }
    // The receiver's own check: the same types, and "currentTab" left out.
    return SingleInstance::checkDropArguments(arguments, error);
}

SendResult DocumentSender::sendOpen(const QStringList &paths) const
{
    const QStringList absolute = absolutePaths(paths);
    if (!isInstanceRunning())
        return launch(absolute);
    QStringList uris;
    for (const QString &p : absolute)
        uris.append(QString::fromUtf8(QUrl::fromLocalFile(p).toEncoded()));
    // The argument types must marshal to exactly "asa{sv}", because the receiver compares the
    // signature as text.
    return call(InstanceAddress::applicationInterface, QStringLiteral("Open"),
                {QVariant(uris), QVariant::fromValue(QVariantMap())});
}

SendResult DocumentSender::sendActivate() const
{
    return call(InstanceAddress::applicationInterface, QStringLiteral("Activate"),
                {QVariant::fromValue(QVariantMap())});
}

SendResult DocumentSender::sendQuit() const
{
    return call(InstanceAddress::applicationInterface, QStringLiteral("ActivateAction"),
                {InstanceAddress::quitAction, QVariant::fromValue(QVariantList()), QVariant::fromValue(QVariantMap())});
}

SendResult DocumentSender::sendDrop(const QVariantMap &arguments) const
{
    // Stays at its defaults when an instance already runs, so the result then reports process id
    // 0.
    SendResult launched;
    if (!isInstanceRunning()) {
        // Checked before launching: unlike plain paths, the drop options can reach the program
        // only over the bus.
        if (!m_connection.isConnected())
            return {false, QStringLiteral("No D-Bus session bus: the drop command cannot be delivered."), 0, {}};
        // No paths are passed here; they travel in the drop command, and as launch arguments they
        // would be handed over a second time.
        launched = launch({});
        if (!launched.delivered)
            return launched;
        // On a timeout the result still carries the process id, since the program was started even
        // though nothing was delivered.
        if (!waitForInstance(m_options.launchTimeoutMs)) {
            launched.delivered = false;
            launched.error = QStringLiteral("Lobpress did not start in time.");
            return launched;
        }
    }
    QVariantMap wire = arguments;
    const auto list = wire.constFind(drop::FilePathListKey);
    // A value of another type is sent unchanged and left to the receiver's check.
    if (list != wire.constEnd() && list->typeId() == QMetaType::QStringList)
        wire.insert(drop::FilePathListKey, absolutePaths(list->toStringList()));
    SendResult result = call(InstanceAddress(m_options.bundleIdentifier).scriptingInterface,
                             InstanceAddress::dropFilesMethod, {QVariant::fromValue(wire)});
    result.launchedPid = launched.launchedPid;
    return result;
}

SendResult DocumentSender::call(const QString &interface, const QString &method, const QVariantList &arguments) const
{
    if (!m_connection.isConnected())
        return {false, QStringLiteral("No D-Bus session bus."), 0, {}};
    const InstanceAddress address(m_options.bundleIdentifier);
    QDBusMessage message = QDBusMessage::createMethodCall(address.serviceName, address.objectPath, interface, method);
    message.setArguments(arguments);
    // BlockWithGui keeps processing events while it waits, so other code of this program can run
    // before the call returns. A missing answer comes back as an error message as well.
    const QDBusMessage reply = m_connection.call(message, QDBus::BlockWithGui, m_options.callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The error name is kept beside the text so that a caller can tell RefusedErrorName, which
        // may be retried, from final errors.
        return {false, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage(), 0, reply.errorName()};
    }
    return {true, QString(), 0, {}};
}

SendResult DocumentSender::launch(const QStringList &arguments) const
{
    if (m_options.executable.isEmpty())
        return {false, QStringLiteral("No Lobpress program to start."), 0, {}};
    qint64 pid = 0;
    // Started directly with an argument vector: paths are never read by a shell. The
    // program outlives the sender, so it must not hold the sender's output open (a
    // caller reading it would wait for Lobpress to quit, and a closed pipe would
    // end Lobpress at its first message). Its standard error goes nowhere, so
    // without a system log its log lines go to the user's log file (SystemLog).
    QProcess process;
    process.setProgram(m_options.executable);
    process.setArguments(arguments);
    process.setWorkingDirectory(QDir::currentPath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that the process was started, not that it has opened its arguments.
    if (!process.startDetached(&pid))
        return {false, QStringLiteral("Cannot start %1.").arg(m_options.executable), 0, {}};
    return {true, QString(), pid, {}};
}

bool DocumentSender::waitForInstance(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // Each pass handles pending events and then sleeps 50 ms, so a limit of 20000 ms allows at
    // most about 400 passes.
    while (!deadline.hasExpired()) {
        if (isInstanceRunning())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kLaunchPollMs);
        QThread::msleep(kLaunchPollMs);
    }
    // One last look, since the name may have appeared during the final sleep.
    return isInstanceRunning();
}

} // namespace lobpress
