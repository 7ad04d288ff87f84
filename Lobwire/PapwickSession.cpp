/*
 * Runs one tool process at a time and exchanges bytes with it while the caller blocks. start()
 * sets m_process and m_replyFd together and end() clears both, so the object can be started again.
 * Writes go through QProcess and replies come straight from the pipe, but both wait in
 * waitForTool, which watches the deadline, the cancel flag and the end of the tool. Until the next
 * start(), m_outputEnded stops further reads, and m_gaveUp stops reads and writes and takes the
 * grace out of end().
 */
#include "Lobwire/PapwickSession.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickTool.h"
#include "platform/SystemLog.h"

#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kInteractiveCommand = QStringLiteral("--interactive");
constexpr char kLineEnd = '\n';
/// How often a wait looks at the cancel flag.
constexpr qint64 kWaitSliceMs = 50;
/// The most a reply read takes from the pipe at once.
constexpr qsizetype kReadChunk = 4096;

} // namespace

PapwickSession::PapwickSession(std::chrono::milliseconds endGrace) : m_endGrace(endGrace) {}

PapwickSession::~PapwickSession()
{
    end();
}

bool PapwickSession::start(const DestinationInfo &node)
{
    // One session at a time: an earlier tool is ended here, which may block for its grace.
    end();
    const std::optional<QString> path = papwick::toolPathOrLog();
    if (!path)
        return false;
    int replyPipe[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other programs started by this process; a stray copy of
    // the write end would keep the pipe from reporting its end.
    if (::pipe2(replyPipe, O_CLOEXEC) != 0) {
        platform::log::write(QStringLiteral("### ## Exception: %1: no pipe for its replies").arg(*path));
        return false;
    }
    auto process = std::make_unique<QProcess>();
    process->setProgram(*path);
    process->setArguments(papwick::nodeArguments(kInteractiveCommand, node));
    process->setStandardOutputFile(QProcess::nullDevice()); // replaced by our pipe in the child
    process->setStandardErrorFile(QProcess::nullDevice());
    papwick::endWithParent(*process, replyPipe[1]);
    platform::UniqueFd readEnd(replyPipe[0]);
    platform::UniqueFd writeEnd(replyPipe[1]);
    process->start();
    // Must come after start(), which hands the descriptor to the child. With a write end still
    // open here, a read would wait on after the tool had closed its output.
    writeEnd.reset(); // the child holds the only write end now
    if (!process->waitForStarted()) {
        platform::log::write(QStringLiteral("### ## Exception: %1: %2").arg(*path, process->errorString()));
        return false;
    }
    // The members change only once the tool runs; on a failure before this the locals close the
    // pipe.
    m_replyFd = std::move(readEnd);
    m_outputEnded = false;
    m_gaveUp = false;
    m_process = std::move(process);
    return true;
}

bool PapwickSession::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

qint64 PapwickSession::processId() const
{
    return isRunning() ? m_process->processId() : 0;
}

bool PapwickSession::writeLine(const QByteArray &line)
{
    return writeBlockBytes(line + kLineEnd);
}

bool PapwickSession::writeBlock(const QByteArray &data)
{
    // The bytes "abc" go out as "3\nabc" and an empty block as "0\n"; no line feed is added after
    // the data.
    return writeBlockBytes(QByteArray::number(data.size()) + kLineEnd + data);
}

bool PapwickSession::writeBlockBytes(const QByteArray &bytes)
{
    if (!isRunning() || m_gaveUp)
        return false;
    if (m_process->write(bytes) != bytes.size())
        return false;
    // The tool reads as the printer takes the data: wait for it as the reads do.
    while (m_process->bytesToWrite() > 0)
        if (waitForTool(Direction::Write, QDeadlineTimer(QDeadlineTimer::Forever)) != Wait::Ready)
            return false;
    return true;
}

PapwickSession::Wait PapwickSession::waitForTool(Direction direction, QDeadlineTimer deadline)
{
    // Set when this wait first sees the flag, so each wait has a grace of its own, and an answer
    // within it still counts as Ready.
    std::optional<QDeadlineTimer> cancelGrace;
    for (;;) {
        // A tool that has ended may have left its last reply in the pipe: reads
        // go on until the pipe's end.
        if (direction == Direction::Read ? m_outputEnded : m_process->state() != QProcess::Running)
            return Wait::Ended;
        if (deadline.hasExpired())
            return Wait::TimedOut;
        if (m_cancelFlag && m_cancelFlag->load()) {
            if (!cancelGrace) {
                cancelGrace = QDeadlineTimer(kCancelGrace);
            } else if (cancelGrace->hasExpired()) {
                platform::log::write(
                    QStringLiteral("### ## %1 gave no answer after the job was cancelled").arg(m_process->program()));
                m_gaveUp = true;
                return Wait::GaveUp;
            }
        }
        const qint64 remaining = deadline.remainingTime(); // -1: forever
        // With 120 ms left the slice is 50, with 30 ms left it is 30. The -1 of an endless
        // deadline must not reach poll, which would then block without end and miss the cancel
        // flag.
        const int slice = int(remaining < 0 ? kWaitSliceMs : qMin(kWaitSliceMs, remaining));
        if (direction == Direction::Write) {
            if (m_process->waitForBytesWritten(slice))
                return Wait::Ready;
            continue;
        }
        pollfd reply{m_replyFd.get(), POLLIN, 0};
        const int ready = ::poll(&reply, 1, slice);
        if (ready > 0)
            return Wait::Ready; // data, or the pipe's end, which the read then sees
        if (ready < 0 && errno != EINTR) {
            m_outputEnded = true;
            return Wait::Ended;
        }
    }
}

QByteArray PapwickSession::readReply(qsizetype size, QDeadlineTimer deadline)
{
    QByteArray reply;
    if (!m_process || m_gaveUp || !m_replyFd)
        return reply;
    while (reply.size() < size && waitForTool(Direction::Read, deadline) == Wait::Ready) {
        char chunk[kReadChunk];
        // Asks for no more than is still missing, so the bytes of a following reply stay in the
        // pipe for the next call.
        const ssize_t got = ::read(m_replyFd.get(), chunk, size_t(qMin(kReadChunk, size - reply.size())));
        if (got > 0)
            reply.append(chunk, qsizetype(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            m_outputEnded = true; // its output is closed: nothing more can come
    }
    return reply;
}

bool PapwickSession::sendCommand(const QByteArray &command)
{
    // A reply cut short by a cancel or by the end of the output differs from "OK\n", so it counts
    // as a failure just like a command that was not sent.
    return writeLine(command) && readReply() == kOkReply;
}

void PapwickSession::closeInput()
{
    if (m_process)
        m_process->closeWriteChannel();
}

void PapwickSession::closeReplyPipe()
{
    m_replyFd.reset();
}

void PapwickSession::end()
{
    // The read end goes first: a tool blocked on a full pipe then gets a broken-pipe error instead
    // of using up the grace.
    closeReplyPipe();
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        // A tool given up on after a cancel gets no second wait.
        const int grace = m_gaveUp ? 0 : int(m_endGrace.count());
        if (!m_process->waitForFinished(grace)) {
            platform::log::write(QStringLiteral("### ## %1 did not end within %2 ms of its session: killed")
                                     .arg(m_process->program())
                                     .arg(grace));
            m_process->kill();
            m_process->waitForFinished(papwick::kReapMilliseconds);
        }
    }
    m_process.reset();
}
