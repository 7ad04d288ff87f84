#pragma once
// One interactive job session with the AppleTalk tool: Papwick runs with
// "--interactive" for one printer, takes command lines, count lines and data
// blocks on its standard input and answers each command with a short reply on
// its standard output (standard error is discarded). The AppleTalk job task
// drives the protocol; this object owns the process, and ends it when it goes
// away: standard input closed, a short grace to end on its own, then killed.
//
// Blocking, like the job task's steps: use it on one thread only, the thread that
// started it, and end it before that thread ends (the kernel kills the tool when
// the thread that started it goes away, so that a crash never leaves it behind).
// A tool that stops answering never holds that thread for good: a read gives up as
// soon as the tool's output ends (its standard output is a pipe of the session's
// own, read directly, so that its end is seen even while the tool runs on; the
// process object reports it only once the tool has ended), and another thread can
// raise the cancel flag,
// after which a waiting read or write gives the tool kCancelGrace and then gives up
// on it for the rest of the session.

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>

class DestinationInfo;
class QProcess;

class PapwickSession
{
public:
    /// Every reply of the tool is this long ("OK\n" for success).
    static constexpr qsizetype kReplySize = 3;
    static inline const QByteArray kOkReply = QByteArrayLiteral("OK\n");
    /// How long an ended session's tool may take to go after its input closed.
    static constexpr std::chrono::milliseconds kDefaultEndGrace{std::chrono::seconds(5)};

    /// How long a waiting read or write goes on once the cancel flag is up: a tool
    /// that still answers gets a cancelled job's last commands through.
    static constexpr std::chrono::milliseconds kCancelGrace{std::chrono::seconds(2)};

    explicit PapwickSession(std::chrono::milliseconds endGrace = kDefaultEndGrace);
    ~PapwickSession();
    PapwickSession(const PapwickSession &) = delete;
    PapwickSession &operator=(const PapwickSession &) = delete;

    /// Starts the bundle's Papwick with "--interactive" "-o" object "-t" type "-z"
    /// zone. False (logged) when the tool may not run or does not start.
    bool start(const DestinationInfo &node);
    bool isRunning() const;
    /// The tool's process id; 0 when none runs.
    qint64 processId() const;

    /// Writes the text and a line feed.
    bool writeLine(const QByteArray &line);
    /// Writes a count line (the byte count in decimal) and then the bytes.
    bool writeBlock(const QByteArray &data);
    /// Reads exactly `size` bytes, or fewer when the output ends or the deadline
    /// passes first (by default the read waits as long as the tool runs).
    QByteArray readReply(qsizetype size = kReplySize,
                         QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    /// writeLine, then readReply: whether the reply is "OK\n".
    bool sendCommand(const QByteArray &command);

    /// The flag another thread raises to cancel (see the header comment); null: none.
    void setCancelFlag(std::shared_ptr<const std::atomic_bool> flag) { m_cancelFlag = std::move(flag); }

    /// Closes the tool's standard input (it ends the session on its side).
    void closeInput();
    /// Ends the tool: input closed, the grace, then killed (at once when the session
    /// gave up on it). Nothing when none runs.
    void end();

private:
    enum class Wait { Ready, TimedOut, Ended, GaveUp };
    enum class Direction { Read, Write };
    bool writeBlockBytes(const QByteArray &bytes);
    void closeReplyPipe();
    /// One wait for the tool, in slices so that the cancel flag is seen.
    Wait waitForTool(Direction direction, QDeadlineTimer deadline);

    std::unique_ptr<QProcess> m_process;
    std::chrono::milliseconds m_endGrace;
    std::shared_ptr<const std::atomic_bool> m_cancelFlag;
    platform::UniqueFd m_replyFd; ///< read end of the tool's standard output
    bool m_outputEnded = false;
    bool m_gaveUp = false;
};
