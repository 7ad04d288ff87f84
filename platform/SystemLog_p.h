#pragma once
// Where the log lines go. The system log when its socket is there; on a machine
// without one (no syslog daemon, a container, a session without /dev/log) the
// journal's own syslog socket, and where neither is there, standard error. A
// program whose standard error goes nowhere (/dev/null or closed: started on the
// user's behalf by the session-bus sender, a droplet or the desktop) writes to a
// log file of the user's instead: a line is never dropped without a trace.

#include <QString>

namespace platform::log::detail {

enum class Sink {
    SystemLog,     ///< syslog(3) through the system log socket
    JournalSocket, ///< syslog datagrams sent to the journal's socket ourselves
    StandardError, ///< no log socket at all
    LogFile,       ///< no log socket, and standard error goes nowhere
};

struct SinkChoice
{
    Sink sink = Sink::StandardError;
    QString socketPath; ///< the socket the lines go to (empty for standard error)
};

/// The log file, under the user's state folder: $XDG_STATE_HOME/lobpress/lobpress.log,
/// ~/.local/state/lobpress/lobpress.log when the variable is unset or not absolute.
QString logFilePath();
/// A log file that has grown past this is moved to "lobpress.log.1" when a program
/// opens it, so two files bound what the log keeps.
constexpr qint64 kLogFileLimitBytes = 1024 * 1024;

/// Whether the descriptor goes nowhere: closed, or the null device.
bool goesNowhere(int fd);

/// The system log socket syslog(3) writes to, and the journal's syslog socket.
inline const QString kSystemLogSocket = QStringLiteral("/dev/log");
inline const QString kJournalSocket = QStringLiteral("/run/systemd/journal/dev-log");

/// The sink for these socket paths: the first that is a socket (not a plain file,
/// nor a link to nothing), else standard error.
SinkChoice chooseSink(const QString &systemLogSocket, const QString &journalSocket);

/// One line as a syslog datagram: "<priority>tag[pid]: line".
QByteArray datagram(const QString &tag, qint64 pid, const QString &line);
/// One line of the log file: "YYYY-MM-DDTHH:MM:SS tag[pid]: line" and a line end
/// (local time, as the system log writes it).
QByteArray logFileLine(const QString &tag, qint64 pid, const QString &line);

/// Other socket paths for the lines from now on (tests); empty texts restore both.
/// The sink is chosen anew, standard error and the log file looked at again.
void setSocketPathsForTesting(const QString &systemLogSocket, const QString &journalSocket);

} // namespace platform::log::detail
