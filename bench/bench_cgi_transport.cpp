// Throughput of the CGI transport: LP_IMAGE bodies of 20 MiB posted to the local print
// server through LobpressHttpCmdExtensionMethods, against the curl program posting the
// same bodies to the same server in the same run.
//
//   bench_cgi_transport [MiB per round, default 200] [rounds, default 5]
//
// Rounds are paired and alternate which side goes first (ours first in even rounds),
// so a slower or busier stretch of the machine weighs on both. Each round prints both
// rates and their ratio; the summary gives the median and the range of each. The
// job-level figure (a whole document through SendFileTaskByHttp, with its phase
// pauses) is measured by bench/http_send.sh; this one isolates the wire.

#include "Common/cgi/LobpressHttpCmd.h"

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

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kSegment = 20 * kMiB;
constexpr qint64 kDefaultTotalMiB = 200;
constexpr int kDefaultRounds = 5;
constexpr int kMinRounds = 5;
constexpr double kNanosecondsPerSecond = 1e9;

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
        LobpressHttpCmdExtensionMethods::startForm(QStringLiteral("LobpressPrinter"), QStringLiteral("10.9.0"),
                                                   QStringLiteral("JJN=bench&JUN=bench")),
        url, nullptr, nullptr);
    return reply ? LobpressHttpCmdExtensionMethods::replyInteger(*reply, QStringLiteral("Y_SESSION"), -1) : -1;
}

double mibPerSecond(qint64 bytes, qint64 nanoseconds)
{
    return double(bytes) / kMiB / (double(nanoseconds) / kNanosecondsPerSecond);
}

/// MiB/s of the segments posted through the command layer; 0 when a request failed.
double sendOurs(const QUrl &url, qint64 segments, const QByteArray &segment)
{
    const int session = startSession(url);
    if (session <= 0)
        return 0;
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < segments; ++i) {
        const auto reply = LobpressHttpCmdExtensionMethods::sendRequestByData(
            LobpressHttpCmdExtensionMethods::imageBody(session, quint64(i * kSegment), segment), url, nullptr, nullptr);
        if (!reply || reply->value(QStringLiteral("Y_RESULT")).toString() != QStringLiteral("0"))
            return 0;
    }
    return mibPerSecond(segments * kSegment, timer.nsecsElapsed());
}

/// MiB/s of the same segments posted by curl, each body written to a file first (not
/// timed) and streamed from it; 0 when a request failed.
double sendCurl(const QUrl &url, qint64 segments, const QByteArray &segment, const QString &folder)
{
    const int session = startSession(url);
    if (session <= 0)
        return 0;
    qint64 elapsed = 0;
    for (qint64 i = 0; i < segments; ++i) {
        const QString body = folder + QStringLiteral("/body");
        QFile file(body);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(LobpressHttpCmdExtensionMethods::imageBody(session, quint64(i * kSegment), segment)) <= 0)
            return 0;
        file.close();
        QElapsedTimer timer;
        timer.start();
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("--http1.0"), QStringLiteral("--noproxy"),
                    QStringLiteral("*"), QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"),
                    QStringLiteral("Content-Type: application/x-www-form-urlencoded"), QStringLiteral("-T"), body,
                    url.toString()});
        if (!curl.waitForFinished(-1) || curl.exitCode() != 0 || !curl.readAllStandardOutput().startsWith("Y_RESULT=0"))
            return 0;
        elapsed += timer.nsecsElapsed();
    }
    return mibPerSecond(segments * kSegment, elapsed);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printSummary(const char *name, const QList<double> &values, int precision)
{
    std::printf("%-14s median %.*f  range %.*f-%.*f\n", name, precision, median(values), precision,
                *std::min_element(values.begin(), values.end()), precision,
                *std::max_element(values.begin(), values.end()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 totalMiB = argc > 1 ? QByteArray(argv[1]).toLongLong() : kDefaultTotalMiB;
    const int rounds = std::max(kMinRounds, argc > 2 ? QByteArray(argv[2]).toInt() : kDefaultRounds);
    const qint64 segments = std::max<qint64>(1, totalMiB * kMiB / kSegment);

    QTemporaryDir spool;
    const int port = freePort();
    if (QProcess::execute(script(QStringLiteral("start.sh")), {QString::number(port), spool.path()}) != 0) {
        std::fprintf(stderr, "the local print server did not start\n");
        return 1;
    }
    const QUrl url = LobpressHttpCmdExtensionMethods::lobpressCgiUrl(QStringLiteral("127.0.0.1:%1").arg(port), nullptr);
    const QString jobs = spool.filePath(QStringLiteral("jobs"));

    QByteArray segment(kSegment, Qt::Uninitialized);
    for (qsizetype i = 0; i < segment.size(); ++i)
        segment[i] = char(i * 31);

    QList<double> ours;
    QList<double> theirs;
    QList<double> ratios;
    bool ok = true;
    std::printf("%lld MiB per round in segments of 20 MiB, %d rounds\n", segments * kSegment / kMiB, rounds);
    for (int round = 0; ok && round < rounds; ++round) {
        double o = 0;
        double t = 0;
        if (round % 2 == 0) {
            o = sendOurs(url, segments, segment);
            t = sendCurl(url, segments, segment, spool.path());
        } else {
            t = sendCurl(url, segments, segment, spool.path());
            o = sendOurs(url, segments, segment);
        }
        QDir(jobs).removeRecursively(); // the received documents are not kept
        QDir().mkpath(jobs);
        ok = o > 0 && t > 0;
        if (!ok)
            break;
        ours << o;
        theirs << t;
        ratios << o / t;
        std::printf("round %d (%s first): OVHTTPRequest %.1f MiB/s, curl %.1f MiB/s, ratio %.2f\n", round,
                    round % 2 == 0 ? "ours" : "curl", o, t, o / t);
    }
    QProcess::execute(script(QStringLiteral("stop.sh")), {spool.path()});
    if (!ok) {
        std::fprintf(stderr, "a request failed\n");
        return 1;
    }
    printSummary("OVHTTPRequest", ours, 1);
    printSummary("curl", theirs, 1);
    printSummary("ratio", ratios, 2);
    return 0;
}
