#include "Lobwire/PapwickSession.h"

#include "Common/DestinationInfo.h"
#include "Lobwire/PapwickTool.h"
#include "platform/SystemLog.h"

#include <QProcess>

namespace {

const QString kInteractiveCommand = QStringLiteral("--interactive");
constexpr char kLineEnd = '\n';

} // namespace

PapwickSession::PapwickSession(std::chrono::milliseconds endGrace) : m_endGrace(endGrace) {}

PapwickSession::~PapwickSession()
{
    end();
}

bool PapwickSession::start(const DestinationInfo &node)
{
    end();
    const std::optional<QString> path = papwick::toolPathOrLog();
    if (!path)
        return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(*path);
    process->setArguments(papwick::nodeArguments(kInteractiveCommand, node));
    process->setStandardErrorFile(QProcess::nullDevice());
    papwick::endWithParent(*process);
    process->start();
    if (!process->waitForStarted()) {
        platform::log::write(QStringLiteral("### ## Exception: %1: %2").arg(*path, process->errorString()));
        return false;
    }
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
    return writeBlockBytes(QByteArray::number(data.size()) + kLineEnd + data);
}

bool PapwickSession::writeBlockBytes(const QByteArray &bytes)
{
    if (!isRunning())
        return false;
    if (m_process->write(bytes) != bytes.size())
        return false;
    // The tool reads as the printer takes the data: wait for it as the reads do.
    while (m_process->bytesToWrite() > 0)
        if (!m_process->waitForBytesWritten(-1))
            return false;
    return true;
}

QByteArray PapwickSession::readReply(qsizetype size, QDeadlineTimer deadline)
{
    QByteArray reply;
    if (!m_process)
        return reply;
    for (;;) {
        reply += m_process->read(size - reply.size());
        if (reply.size() >= size || m_process->state() != QProcess::Running || deadline.hasExpired())
            break;
        // No new output while the tool runs on: its output is closed, so nothing
        // more can come before it ends.
        if (!m_process->waitForReadyRead(int(deadline.remainingTime())) && m_process->state() == QProcess::Running)
            m_process->waitForFinished(int(deadline.remainingTime()));
    }
    // What came in after the tool ended is still the reply.
    if (reply.size() < size)
        reply += m_process->read(size - reply.size());
    return reply;
}

bool PapwickSession::sendCommand(const QByteArray &command)
{
    return writeLine(command) && readReply() == kOkReply;
}

void PapwickSession::closeInput()
{
    if (m_process)
        m_process->closeWriteChannel();
}

void PapwickSession::end()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(int(m_endGrace.count()))) {
            platform::log::write(QStringLiteral("### ## %1 did not end within %2 ms of its session: killed")
                                     .arg(m_process->program())
                                     .arg(m_endGrace.count()));
            m_process->kill();
            m_process->waitForFinished(papwick::kReapMilliseconds);
        }
    }
    m_process.reset();
}
