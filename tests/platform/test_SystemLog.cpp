// Where the log lines go: the system log when its socket is there, else the
// journal's syslog socket (a real datagram socket of the test's own stands for it),
// else standard error (read back through a file put in its place), and where that
// goes nowhere, the user's log file.

#include "platform/SystemLog.h"
#include "platform/SystemLog_p.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform::log;

namespace {

/// A bound datagram socket at `path`, as a log daemon listens; closed on scope end.
class ListeningSocket
{
public:
    // A failed socket() leaves -1 in m_fd, which the later steps test for; the constructor itself
    // reports nothing, so a test asks isBound() first.
    explicit ListeningSocket(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // At most 100 bytes are copied into the zeroed address, so a zero byte always follows the
        // name in sun_path.
        std::memcpy(address.sun_path, name.constData(), size_t(std::min<qsizetype>(name.size(), 100)));
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    }
    // Closing the socket does not remove its name from the folder; the tests bind in a fresh
    // directory, so no old name is in the way.
    ~ListeningSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isBound() const { return m_bound; }
    /// The next datagram, or nothing when none is waiting.
    QByteArray receive() const
    {
        char buffer[4096];
        // MSG_DONTWAIT makes an empty queue return -1 at once, so a line that never came shows as
        // an empty array and not as a hanging test.
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    int m_fd;
    bool m_bound = false;
};

/// Standard error goes to a file while it lives.
class StandardErrorToFile
{
public:
    // Members are initialized in the order they are declared, so the old standard error is
    // duplicated before dup2() replaces descriptor 2. The file is not truncated, so a test gives a
    // path that is not there yet.
    explicit StandardErrorToFile(const QString &path)
        : m_saved(::dup(STDERR_FILENO)), m_file(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600))
    {
        ::dup2(m_file, STDERR_FILENO);
    }
    // Descriptor 2 is put back first, while the saved duplicate is still open; only then can both
    // spare descriptors go.
    ~StandardErrorToFile()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_file);
    }

private:
    int m_saved;
    int m_file;
};

// The socket paths outlast a single test, so they are reset in a destructor, which also runs when
// an ASSERT leaves the test early.
struct RestoreSockets
{
    ~RestoreSockets() { detail::setSocketPathsForTesting({}, {}); }
};

// A file that cannot be opened reads as empty, so a missing log fails the comparison with the
// expected line and needs no check of its own.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SystemLog, TheFirstSocketThereTakesTheLinesElseStandardError)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("log"));
    const QString socket = dir + QStringLiteral("/socket");
    const QString file = dir + QStringLiteral("/file");
    const QString missing = dir + QStringLiteral("/missing");
    // Has to live through the whole loop, since the cases use its path as the one real socket.
    ListeningSocket listening(socket);
    ASSERT_TRUE(listening.isBound());
    ASSERT_TRUE(testenv::writeFile(file, "not a socket"));
    const struct
    {
        const char *name;
        QString systemLog, journal;
        detail::Sink sink;
        // Empty for standard error, which has no socket.
        QString socketPath;
    } cases[] = {
        {"a system log", socket, missing, detail::Sink::SystemLog, socket},
        {"a plain file is no system log", file, socket, detail::Sink::JournalSocket, socket},
        {"only the journal", missing, socket, detail::Sink::JournalSocket, socket},
        {"neither", missing, file, detail::Sink::StandardError, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The system log is asked before the journal, and being there is not enough: the plain
        // file is passed over in either place, which gives the journal in the second case and
        // standard error in the last.
        const detail::SinkChoice choice = detail::chooseSink(c.systemLog, c.journal);
        EXPECT_EQ(choice.sink, c.sink);
        EXPECT_EQ(choice.socketPath, c.socketPath);
    }
}

TEST(SystemLog, WithoutASystemLogTheLinesReachTheJournalOrStandardError)
{
    RestoreSockets restore;
    const QString dir = testenv::freshDirectory(QStringLiteral("log"));
    // The umlaut shows that the line goes out as UTF-8, and the percent sign that it is taken as
    // text and never as a format.
    const QString line = QStringLiteral("### ## a line \u00e4 100%");
    // Builds the sender's mark from the program's short name and process id, in the form
    // name[1234]: with a space after the colon.
    const QByteArray tag = QByteArray(program_invocation_short_name) + '[' + QByteArray::number(qint64(::getpid()))
                           + "]: ";

    ListeningSocket journal(dir + QStringLiteral("/journal"));
    ASSERT_TRUE(journal.isBound());
    detail::setSocketPathsForTesting(dir + QStringLiteral("/no-log"), dir + QStringLiteral("/journal"));
    write(line);
    // The datagram starts with syslog's priority in angle brackets, 1 * 8 + 5 = 13 for a
    // user-level notice, and has neither a time nor a newline.
    EXPECT_EQ(journal.receive(), "<13>" + tag + line.toUtf8());

    detail::setSocketPathsForTesting(dir + QStringLiteral("/no-log"), dir + QStringLiteral("/no-journal"));
    const QString captured = dir + QStringLiteral("/stderr.txt");
    {
        StandardErrorToFile redirect(captured);
        write(line);
    }
    // On standard error the same line has no priority, and ends in a newline that parts it from
    // the next.
    EXPECT_EQ(readAll(captured), tag + line.toUtf8() + '\n');
}

namespace {

/// Standard error goes to /dev/null (as the session-bus sender starts Lobpress), or is
/// closed, while it lives.
class StandardErrorNowhere
{
public:
    // The duplicate is taken before either branch touches descriptor 2, so the destructor can
    // restore it from both states.
    explicit StandardErrorNowhere(bool closed) : m_saved(::dup(STDERR_FILENO))
    {
        if (closed) {
            ::close(STDERR_FILENO);
        } else {
            // Descriptor 2 keeps /dev/null open by itself after dup2(), so the extra descriptor is
            // closed at once.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    // dup2() works whether descriptor 2 is open or closed at this point, so one way back serves
    // both cases.
    ~StandardErrorNowhere()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

} // namespace

TEST(SystemLog, WhereStandardErrorGoesNowhereTheLinesGoToTheUsersLogFile)
{
    RestoreSockets restore;
    const QString dir = testenv::freshDirectory(QStringLiteral("log-file"));
    const QString state = dir + QStringLiteral("/state");
    // Set before logFilePath() is asked, so the log lands in the test's folder and not in the
    // state folder of whoever runs the test.
    testenv::ScopedEnv stateHome("XDG_STATE_HOME", state.toUtf8());
    const QString logFile = state + QStringLiteral("/lobpress/lobpress.log");
    ASSERT_EQ(detail::logFilePath(), logFile);
    const QByteArray tag = QByteArray(program_invocation_short_name) + '[' + QByteArray::number(qint64(::getpid()))
                           + "]: ";
    const auto noSockets = [&dir] {
        detail::setSocketPathsForTesting(dir + QStringLiteral("/no-log"), dir + QStringLiteral("/no-journal"));
    };

    const struct
    {
        const char *name;
        bool closed;
    } cases[] = {{"standard error is /dev/null", false}, {"standard error is closed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts without a log, so the count of lines below covers its own two writes
        // only.
        QFile::remove(logFile);
        const QString line = QStringLiteral("job sent: document \"a.pdf\" (%1)").arg(QString::fromLatin1(c.name));
        {
            StandardErrorNowhere nowhere(c.closed);
            noSockets();
            EXPECT_TRUE(detail::goesNowhere(STDERR_FILENO));
            write(line);
            // A second line shows that the file is added to, not started over.
            write(line + QStringLiteral(" again"));
        }
        // Both lines end in a newline, so the split gives three parts, the last of them empty.
        const QList<QByteArray> lines = readAll(logFile).split('\n');
        ASSERT_EQ(lines.size(), 3) << readAll(logFile).toStdString();
        EXPECT_TRUE(lines[0].endsWith(' ' + tag + line.toUtf8())) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(tag + line.toUtf8() + " again"));
        // Local time in front, as the system log keeps it.
        EXPECT_TRUE(
            QDateTime::fromString(QString::fromUtf8(lines[0].left(lines[0].indexOf(' '))), Qt::ISODate).isValid());
        // Log lines can name the user's documents, so neither the group nor others may read the
        // file; the next check asks the same of its folder.
        EXPECT_EQ(QFileInfo(logFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        EXPECT_EQ(QFileInfo(QFileInfo(logFile).path()).permissions()
                      & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                  0);
    }

    // A terminal or a pipe someone reads keeps the lines on standard error.
    const QString captured = dir + QStringLiteral("/stderr.txt");
    // Removed so that the last check can tell that this write did not create the log again.
    QFile::remove(logFile);
    {
        StandardErrorToFile redirect(captured);
        noSockets();
        // A regular file counts as somewhere, as the lines can be read there later.
        EXPECT_FALSE(detail::goesNowhere(STDERR_FILENO));
        write(QStringLiteral("to standard error"));
    }
    EXPECT_EQ(readAll(captured), tag + "to standard error\n");
    EXPECT_FALSE(QFile::exists(logFile));
}

TEST(SystemLog, TheLogFileIsBoundedAndNeverFollowsALink)
{
    RestoreSockets restore;
    const QString dir = testenv::freshDirectory(QStringLiteral("log-file-bound"));
    testenv::ScopedEnv stateHome("XDG_STATE_HOME", (dir + QStringLiteral("/state")).toUtf8());
    const QString logFile = detail::logFilePath();
    // The test puts its own files at the log's path before anything is written, so the folder has
    // to be made here.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(logFile).path()));
    const auto writeNowhere = [&dir](const QString &line) {
        StandardErrorNowhere nowhere(false);
        detail::setSocketPathsForTesting(dir + QStringLiteral("/no-log"), dir + QStringLiteral("/no-journal"));
        write(line);
    };

    // Grown past its bound: moved aside when a program opens it.
    const QByteArray old(int(detail::kLogFileLimitBytes) + 1, 'x');
    // One byte over the bound is enough to have the file moved aside.
    ASSERT_TRUE(testenv::writeFile(logFile, old));
    writeNowhere(QStringLiteral("fresh"));
    // The old log is kept whole under the .1 name, and the new line starts a file of its own.
    EXPECT_EQ(readAll(logFile + QStringLiteral(".1")), old);
    EXPECT_TRUE(readAll(logFile).endsWith("]: fresh\n"));

    // A link planted in its place is not written through.
    const QString target = dir + QStringLiteral("/elsewhere");
    ASSERT_TRUE(testenv::writeFile(target, "untouched"));
    // The name has to be free, as QFile::link() does not replace a file that is there.
    QFile::remove(logFile);
    ASSERT_TRUE(QFile::link(target, logFile));
    writeNowhere(QStringLiteral("not through the link"));
    // Only the target is checked; where the refused line ends up is left open.
    EXPECT_EQ(readAll(target), QByteArray("untouched"));

    // Nor is a FIFO (which would block a writer with no reader).
    QFile::remove(logFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(logFile).constData(), 0600), 0);
    // Coming back from this call is the whole check: opening the FIFO with a blocking write would
    // hang, as nobody reads it.
    writeNowhere(QStringLiteral("not into a FIFO"));
    SUCCEED();
}
