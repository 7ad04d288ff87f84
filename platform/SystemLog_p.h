#pragma once
// Where the log lines go. The system log when its socket is there; on a machine
// without one (no syslog daemon, a container, a session without /dev/log) the
// journal's own syslog socket, and where neither is there, standard error: a line
// is never dropped without a trace.

#include <QString>

namespace platform::log::detail {

enum class Sink {
    SystemLog,     ///< syslog(3) through the system log socket
    JournalSocket, ///< syslog datagrams sent to the journal's socket ourselves
    StandardError, ///< no log socket at all
};

struct SinkChoice
{
    Sink sink = Sink::StandardError;
    QString socketPath; ///< the socket the lines go to (empty for standard error)
};

/// The system log socket syslog(3) writes to, and the journal's syslog socket.
inline const QString kSystemLogSocket = QStringLiteral("/dev/log");
inline const QString kJournalSocket = QStringLiteral("/run/systemd/journal/dev-log");

/// The sink for these socket paths: the first that is a socket (not a plain file,
/// nor a link to nothing), else standard error.
SinkChoice chooseSink(const QString &systemLogSocket, const QString &journalSocket);

/// One line as a syslog datagram: "<priority>tag[pid]: line".
QByteArray datagram(const QString &tag, qint64 pid, const QString &line);

/// Other socket paths for the lines from now on (tests); empty texts restore both.
void setSocketPathsForTesting(const QString &systemLogSocket, const QString &journalSocket);

} // namespace platform::log::detail
