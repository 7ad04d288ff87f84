#include "platform/SystemLog.h"
#include "platform/SystemLog_p.h"

#include "platform/SafeFile.h"
#include "platform/SettingsFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace platform::log {

struct Capture::Private
{
    mutable QMutex mutex;
    QStringList lines;
};

namespace {
QMutex g_capturesMutex;
std::vector<Capture::Private *> g_captures;

/// The facility and level of every line (what syslog(3) is given as well).
constexpr int kPriority = LOG_USER | LOG_NOTICE;

struct SinkState
{
    QMutex mutex;
    bool chosen = false;
    detail::SinkChoice choice;
    QString systemLogSocket = detail::kSystemLogSocket;
    QString journalSocket = detail::kJournalSocket;
    int journalFd = -1;
    int logFileFd = -1;
};

SinkState &sinkState()
{
    static SinkState state;
    return state;
}

bool copyToStandardError()
{
    // LOBPRESS_LOG_STDERR=1 copies every line to standard error as well, for
    // watching a run from a terminal.
    static const bool copy = qEnvironmentVariableIntValue("LOBPRESS_LOG_STDERR") != 0;
    return copy;
}

QString tag()
{
    return QString::fromLocal8Bit(program_invocation_short_name);
}

/// Opens the log file for appending; -1 when it cannot be. The folder is the user's
/// own (0700); the file is opened without following a link and taken only when it is
/// a regular file (a FIFO put in its place neither blocks nor takes the lines).
int openLogFile()
{
    const QString path = detail::logFilePath();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(QFileInfo(folder).path()))
        return -1;
    const QByteArray folderName = QFile::encodeName(folder);
    if (::mkdir(folderName.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    if (::lstat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > detail::kLogFileLimitBytes)
        ::rename(name.constData(), QFile::encodeName(path + QStringLiteral(".1")).constData());
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (fd > STDERR_FILENO)
        return fd;
    // With standard error closed the file would take its number, and whatever the
    // program writes there after would land in the log.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

void writeStandardError(const QByteArray &line)
{
    safefile::writeAll(STDERR_FILENO,
                       tag().toLocal8Bit() + '[' + QByteArray::number(qint64(::getpid())) + "]: " + line + '\n');
}

/// Sends one datagram to the journal's socket; false when it could not go.
bool sendToJournal(SinkState &state, const QString &line)
{
    if (state.journalFd < 0)
        state.journalFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (state.journalFd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(state.choice.socketPath);
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const QByteArray bytes = detail::datagram(tag(), ::getpid(), line);
    return ::sendto(state.journalFd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr *>(&address), socklen_t(sizeof(address)))
           == ssize_t(bytes.size());
}

void writeToSink(const QString &line)
{
    SinkState &state = sinkState();
    QMutexLocker lock(&state.mutex);
    if (!state.chosen) {
        state.choice = detail::chooseSink(state.systemLogSocket, state.journalSocket);
        state.chosen = true;
        // Nobody reads a standard error that goes nowhere: the user's log file
        // keeps the lines (standard error stays the way when it cannot be opened).
        if (state.choice.sink == detail::Sink::StandardError && detail::goesNowhere(STDERR_FILENO)) {
            state.logFileFd = openLogFile();
            if (state.logFileFd >= 0)
                state.choice.sink = detail::Sink::LogFile;
        }
        if (state.choice.sink == detail::Sink::SystemLog)
            openlog(nullptr, copyToStandardError() ? LOG_PID | LOG_PERROR : LOG_PID, LOG_USER);
    }
    const QByteArray bytes = line.toUtf8();
    switch (state.choice.sink) {
    case detail::Sink::SystemLog: syslog(kPriority, "%s", bytes.constData()); return;
    case detail::Sink::JournalSocket:
        // A journal gone since the start leaves standard error.
        if (!sendToJournal(state, line) || copyToStandardError())
            writeStandardError(bytes);
        return;
    case detail::Sink::StandardError: writeStandardError(bytes); return;
    case detail::Sink::LogFile:
        if (!safefile::writeAll(state.logFileFd, detail::logFileLine(tag(), ::getpid(), line)) || copyToStandardError())
            writeStandardError(bytes);
        return;
    }
}
} // namespace

namespace detail {

SinkChoice chooseSink(const QString &systemLogSocket, const QString &journalSocket)
{
    const auto isSocket = [](const QString &path) {
        struct stat info
        {};
        return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
    };
    if (isSocket(systemLogSocket))
        return {Sink::SystemLog, systemLogSocket};
    if (isSocket(journalSocket))
        return {Sink::JournalSocket, journalSocket};
    return {Sink::StandardError, QString()};
}

QString logFilePath()
{
    // The state folder of the XDG base directories: a relative value is ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = folders::homeDirectory() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/lobpress/lobpress.log");
}

bool goesNowhere(int fd)
{
    struct stat info
    {};
    if (::fstat(fd, &info) != 0)
        return true;
    struct stat null
    {};
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode)
           && info.st_rdev == null.st_rdev;
}

QByteArray logFileLine(const QString &tag, qint64 pid, const QString &line)
{
    return QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' + tag.toUtf8() + '['
           + QByteArray::number(pid) + "]: " + line.toUtf8() + '\n';
}

QByteArray datagram(const QString &tag, qint64 pid, const QString &line)
{
    return '<' + QByteArray::number(kPriority) + '>' + tag.toUtf8() + '[' + QByteArray::number(pid)
           + "]: " + line.toUtf8();
}

void setSocketPathsForTesting(const QString &systemLogSocket, const QString &journalSocket)
{
    SinkState &state = sinkState();
    QMutexLocker lock(&state.mutex);
    const bool restore = systemLogSocket.isEmpty() && journalSocket.isEmpty();
    state.systemLogSocket = restore ? kSystemLogSocket : systemLogSocket;
    state.journalSocket = restore ? kJournalSocket : journalSocket;
    state.chosen = false;
    if (state.logFileFd >= 0) {
        ::close(state.logFileFd);
        state.logFileFd = -1;
    }
}

} // namespace detail

void write(const QString &line)
{
    writeToSink(line);
    QMutexLocker lock(&g_capturesMutex);
    for (auto *c : g_captures) {
        QMutexLocker inner(&c->mutex);
        c->lines.append(line);
    }
}

void writef(const QString &format, const QStringList &args)
{
    static const QRegularExpression spec(QStringLiteral("%(@|l?d|s|u|x|X|f|p)"));
    QString out;
    qsizetype pos = 0;
    int next = 0;
    auto it = spec.globalMatch(format);
    while (it.hasNext()) {
        const auto m = it.next();
        out += format.mid(pos, m.capturedStart() - pos);
        out += next < args.size() ? args.at(next) : QString();
        ++next;
        pos = m.capturedEnd();
    }
    out += format.mid(pos);
    write(out);
}

Capture::Capture() : d(new Private)
{
    QMutexLocker lock(&g_capturesMutex);
    g_captures.push_back(d);
}

Capture::~Capture()
{
    {
        QMutexLocker lock(&g_capturesMutex);
        std::erase(g_captures, d);
    }
    delete d;
}

QStringList Capture::lines() const
{
    QMutexLocker lock(&d->mutex);
    return d->lines;
}

bool Capture::contains(const QString &line) const
{
    return lines().contains(line);
}

bool Capture::containsPart(const QString &part) const
{
    for (const auto &l : lines())
        if (l.contains(part))
            return true;
    return false;
}

void Capture::clear()
{
    QMutexLocker lock(&d->mutex);
    d->lines.clear();
}

} // namespace platform::log
