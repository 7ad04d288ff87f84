/*
 * Puts one question to an AppleTalk tool per call: a process is started, run to its end and read
 * while the caller blocks. The bundle's tool is looked up again for each question. run() collects
 * status and output, successfulOutput lets only status 0 through, and the decoded text goes to the
 * readers in papwick. papStatusForNode calls run() itself, since it compares raw bytes and tells a
 * failure from a busy printer. The run limit is the one state the calls share.
 */
#include "Lobwire/PapwickWrapper.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickTool.h"
#include "platform/SystemLog.h"
#include "platform/TextEncoding.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <atomic>

namespace {

const QString kNbpLookupCommand = QStringLiteral("--nbp_lookup");
const QString kMyZoneCommand = QStringLiteral("--myzone");
const QString kIotTypeCommand = QStringLiteral("--iottype");
const QString kHostNameCommand = QStringLiteral("--hostname");
const QString kPapStatusCommand = QStringLiteral("--papstatus");
const QString kMaxToGetOption = QStringLiteral("-x");
// Stands alone here and asks atlookup for its zones; in nbpLookup the same letters come before a
// zone name.
const QString kZoneListOption = QStringLiteral("-z");

// Atomic, so that one thread may set the limit while another runs a command.
std::atomic<qint64> sRunLimitMilliseconds{PapwickWrapper::kDefaultRunLimit.count()};

enum class ErrorOutput { Inherited, Discarded };

struct RunResult
{
    // Keeps this value when the program did not start, was killed here or crashed; an exit code
    // replaces it only after a normal exit.
    int status = PapwickWrapper::kNoExitStatus;
    QByteArray output;
};

void killAndReap(QProcess &process)
{
    process.kill();
    process.waitForFinished(papwick::kReapMilliseconds);
}

/// Runs the program to its end (or to the limit) and collects its output.
RunResult run(const QString &path, const QStringList &arguments, ErrorOutput errorOutput)
{
    RunResult result;
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (errorOutput == ErrorOutput::Inherited)
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    papwick::endWithParent(process);
    process.start();
    if (!process.waitForStarted()) {
        platform::log::write(QStringLiteral("### ## Exception: %1: %2").arg(path, process.errorString()));
        return result;
    }

    const auto limit = PapwickWrapper::runLimit();
    // One limit for the whole run, counted from the successful start; output that keeps coming
    // does not extend it.
    QDeadlineTimer deadline(limit.count());
    for (;;) {
        // Read before the state is tested, so that bytes which arrived during the wait that saw
        // the program end are still taken. The other way round they would be lost.
        result.output += process.readAllStandardOutput();
        // Exactly kMaxOutputBytes is still allowed. Above it, as when the time is up, the partial
        // output is dropped and the caller gets a result without an exit status.
        if (result.output.size() > PapwickWrapper::kMaxOutputBytes) {
            platform::log::write(QStringLiteral("### ## %1 wrote more than %2 bytes: killed")
                                     .arg(path)
                                     .arg(PapwickWrapper::kMaxOutputBytes));
            killAndReap(process);
            return {};
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            platform::log::write(
                QStringLiteral("### ## %1 did not end within %2 ms: killed").arg(path).arg(limit.count()));
            killAndReap(process);
            return {};
        }
        // No new output: the tool has ended, closed its output while it runs on,
        // or the time is up; the next round tells which.
        if (!process.waitForReadyRead(int(deadline.remainingTime())) && process.state() != QProcess::NotRunning)
            process.waitForFinished(int(deadline.remainingTime()));
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

std::optional<QByteArray> successfulOutput(const QString &path, const RunResult &result)
{
    if (result.status != 0) {
        platform::log::write(QStringLiteral("### ## Error=%1 from %2").arg(result.status).arg(path));
        return std::nullopt;
    }
    return result.output;
}

} // namespace

std::optional<QString> PapwickWrapper::executeCommand(const QString &path, const QStringList &arguments)
{
    const std::optional<QByteArray> output = successfulOutput(path, run(path, arguments, ErrorOutput::Inherited));
    if (!output)
        return std::nullopt;
    std::optional<QString> text = platform::decode(*output, platform::TextEncoding::UTF8);
    if (!text)
        platform::log::write(QStringLiteral("### ## the output of %1 is not UTF-8").arg(path));
    return text;
}

std::optional<QString> PapwickWrapper::executePapwick(const QStringList &arguments)
{
    const std::optional<QString> path = papwick::toolPathOrLog();
    if (!path)
        return std::nullopt;
    return executeCommand(*path, arguments);
}

QList<QVariantMap> PapwickWrapper::nbpLookup(const QString &object, const QString &type, const QString &zone,
                                             qint32 maxToGet)
{
    const std::optional<QString> output = executePapwick({kNbpLookupCommand, QStringLiteral("-o"), object,
                                                          QStringLiteral("-t"), type, QStringLiteral("-z"), zone,
                                                          kMaxToGetOption, QString::number(maxToGet)});
    // A failed run and a reply that lists no printers both give an empty list.
    return output ? papwick::parseNbpLookupReply(*output) : QList<QVariantMap>();
}

QString PapwickWrapper::myZone()
{
    return papwick::parseMyZoneReply(executePapwick({kMyZoneCommand}));
}

qint32 PapwickWrapper::getIotTypeForNode(const DestinationInfo &node)
{
    const std::optional<QString> output = executePapwick(papwick::nodeArguments(kIotTypeCommand, node));
    // 0 stands for a failed run as well as for a reply without a number.
    return output ? papwick::parseIotTypeReply(*output) : 0;
}

// The text comes back unread; papwick::parseHostNameReply is the reader for its form.
std::optional<QString> PapwickWrapper::getHostNameForNode(const DestinationInfo &node)
{
    return executePapwick(papwick::nodeArguments(kHostNameCommand, node));
}

PapwickWrapper::PapStatus PapwickWrapper::papStatusForNode(const DestinationInfo &node)
{
    const std::optional<QString> path = papwick::toolPathOrLog();
    if (!path)
        return PapStatus::Failed;
    const RunResult result = run(*path, papwick::nodeArguments(kPapStatusCommand, node), ErrorOutput::Discarded);
    // Failed means that the question got no valid answer; with status 0, any output other than the
    // idle line counts as Busy.
    if (result.status != 0)
        return PapStatus::Failed;
    return papwick::isIdlePapStatus(result.output) ? PapStatus::Idle : PapStatus::Busy;
}

QStringList PapwickWrapper::zoneList()
{
    // A failed run reaches the reader as nullopt and becomes "*" alone, while empty output with
    // status 0 becomes an empty list.
    return papwick::parseZoneListReply(executeCommand(kAtlookupPath, {kZoneListOption}));
}

std::chrono::milliseconds PapwickWrapper::runLimit()
{
    return std::chrono::milliseconds(sRunLimitMilliseconds.load());
}

void PapwickWrapper::setRunLimit(std::chrono::milliseconds limit)
{
    // Zero or less brings back the default: 200 ms is kept, 0 and -1 are not. QDeadlineTimer takes
    // -1 as forever, which would let a run go on without end.
    sRunLimitMilliseconds.store(limit.count() > 0 ? limit.count() : kDefaultRunLimit.count());
}
