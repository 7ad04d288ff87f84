// Throughput of the CGI transport: LP_IMAGE bodies of 20 MiB posted to the local print
// server through LobpressHttpCmdExtensionMethods, against the curl program posting the
// same bodies to the same server in the same run.
//
//   bench_cgi_transport [MiB to send, default 512]
//
// Prints both rates and their ratio. The job-level figure (a whole document through
// SendFileTaskByHttp) is measured by the job benchmark; this one isolates the wire.

#include "Lobpress/cgi/LobpressHttpCmd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kSegment = 20 * kMiB;
constexpr qint64 kDefaultTotalMiB = 512;

QString script(const QString &name)
{
    return QStringLiteral(LOBPRESS_SOURCE_DIR "/tests/servers/printserver/") + name;
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

int startSession(const QUrl &url)
{
    const auto reply = LobpressHttpCmdExtensionMethods::sendRequest(
        LobpressHttpCmdExtensionMethods::commandString(QStringLiteral("LP_START"), kLobpressHttpCmdVer)
            + QStringLiteral("X_PRINTER=LobpressPrinter&X_CLIENT=MacOS_X/10.9.0&"),
        url, nullptr, nullptr);
    return reply ? LobpressHttpCmdExtensionMethods::replyInteger(*reply, QStringLiteral("Y_SESSION"), -1) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 totalMiB = argc > 1 ? QByteArray(argv[1]).toLongLong() : kDefaultTotalMiB;
    const qint64 segments = std::max<qint64>(1, totalMiB * kMiB / kSegment);

    QTemporaryDir spool;
    const int port = freePort();
    if (QProcess::execute(script(QStringLiteral("start.sh")), {QString::number(port), spool.path()}) != 0) {
        std::fprintf(stderr, "the local print server did not start\n");
        return 1;
    }
    const QUrl url = LobpressHttpCmdExtensionMethods::lobpressCgiUrl(QStringLiteral("127.0.0.1:%1").arg(port), nullptr);

    QByteArray segment(kSegment, Qt::Uninitialized);
    for (qsizetype i = 0; i < segment.size(); ++i)
        segment[i] = char(i * 31);

    // Ours.
    int session = startSession(url);
    QElapsedTimer timer;
    timer.start();
    bool ok = session > 0;
    for (qint64 i = 0; ok && i < segments; ++i) {
        const auto reply = LobpressHttpCmdExtensionMethods::sendRequestByData(
            LobpressHttpCmdExtensionMethods::imageBody(session, quint64(i * kSegment), segment), url, nullptr, nullptr);
        ok = reply && reply->value(QStringLiteral("Y_RESULT")).toString() == QStringLiteral("0");
    }
    const double ours = double(segments * kSegment) / kMiB / (double(timer.nsecsElapsed()) / 1e9);

    // curl, with bodies written to files beforehand (file writing is not timed).
    session = startSession(url);
    QStringList bodies;
    for (qint64 i = 0; ok && i < segments; ++i) {
        const QString path = spool.filePath(QStringLiteral("body-%1").arg(i));
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly)
             && file.write(LobpressHttpCmdExtensionMethods::imageBody(session, quint64(i * kSegment), segment)) > 0;
        bodies.append(path);
    }
    timer.restart();
    for (qint64 i = 0; ok && i < segments; ++i) {
        ok = QProcess::execute(QStringLiteral("curl"),
                               {QStringLiteral("-s"), QStringLiteral("-0"), QStringLiteral("--noproxy"), QStringLiteral("*"),
                                QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-H"),
                                QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
                                QStringLiteral("--data-binary"), u'@' + bodies[i], url.toString()})
             == 0;
        QFile::remove(bodies[i]);
    }
    const double theirs = double(segments * kSegment) / kMiB / (double(timer.nsecsElapsed()) / 1e9);

    QProcess::execute(script(QStringLiteral("stop.sh")), {spool.path()});
    if (!ok) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }
    std::printf("sent %lld MiB in %lld segments of 20 MiB\n", segments * kSegment / kMiB, segments);
    std::printf("OVHTTPRequest: %.1f MiB/s\ncurl:          %.1f MiB/s\nratio:         %.2f\n", ours, theirs,
                ours / theirs);
    return 0;
}
