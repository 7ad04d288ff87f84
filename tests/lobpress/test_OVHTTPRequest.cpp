// OVHTTPRequest against loopback peers: a scripted socket server for wire details and
// timing faults that lighttpd cannot be made to show (a reply stalled mid-way, a peer
// that closes without a word).

#include "Common/cgi/LobpressHttpCmd.h"
#include "Common/cgi/OVHTTPRequest.h"
#include "platform/SystemLog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

/// One-shot HTTP peer on 127.0.0.1: takes one request, answers with the scripted
/// pieces (each after its pause) and closes.
class ScriptedPeer
{
public:
    // One step of the script. The pause comes once, before the first copy; repeated copies follow
    // each other without a gap.
    struct Piece
    {
        std::chrono::milliseconds pauseBefore;
        QByteArray bytes;
        int repeat = 1; ///< sent this many times in a row (a flood), until the client goes away
    };

    // The address is zero-initialized, so the port is 0 and the kernel picks a free one, which
    // getsockname reads back for url(). The socket is listening before the thread starts, so a
    // client may connect as soon as the constructor has returned.
    explicit ScriptedPeer(QList<Piece> reply, std::chrono::milliseconds holdBeforeClose = 0ms)
        : m_reply(std::move(reply)), m_hold(holdBeforeClose)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
        m_thread = std::thread([this] { serve(); });
    }

    // The flag goes first: the waits in serve() look at it every 20 ms, so the join does not sit
    // out a hold of several seconds. The listener is closed only after the join, because the
    // thread may still be polling it.
    ~ScriptedPeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/cgi-bin/lobpress.exe").arg(m_port)); }
    /// The request exactly as it arrived (valid once the reply was read).
    QByteArray request() const { return m_request; }

private:
    static constexpr int kPollMs = 20;
    // Limits the wait for a client and also each wait for more of its request.
    static constexpr int kAcceptWaitMs = 10000;

    // Waits in short slices so that a stop is noticed soon. False means time-out or stop. True may
    // also mean that the client hung up; the read that follows then returns 0 or an error and ends
    // the loop.
    bool waitReadable(int fd, int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs && !m_stop; waited += kPollMs) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) > 0)
                return true;
        }
        return false;
    }

    // Runs on the peer's thread and serves a single connection. A request that breaks off early
    // still gets the scripted reply.
    void serve()
    {
        if (!waitReadable(m_listener, kAcceptWaitMs))
            return;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        // Read the header block and Content-Length bytes of body.
        qsizetype expected = -1;
        char buffer[65536];
        while (waitReadable(connection, kAcceptWaitMs)) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_request.append(buffer, n);
            const qsizetype end = m_request.indexOf("\r\n\r\n");
            // Done once, when the header block is complete. The total is the header length, 4 for
            // the blank line and the body length: a block ending at 200 with a body of 54 bytes
            // gives 258. Without a Content-Length only the headers are awaited.
            if (end >= 0 && expected < 0) {
                expected = end + 4;
                for (const QByteArray &line : m_request.left(end).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        expected += line.mid(15).trimmed().toLongLong();
                }
            }
            // The size has to decide, as the client keeps its side open while it waits for the
            // reply and no end of stream would come.
            if (expected >= 0 && m_request.size() >= expected)
                break;
        }
        // Turns false at the first failed or short send, after which no further bytes are sent
        // from this or any later piece.
        bool open = true;
        for (const Piece &piece : m_reply) {
            sleepUnlessStopped(piece.pauseBefore);
            for (int i = 0; open && i < piece.repeat && !m_stop; ++i) {
                // No SIGPIPE when the client has hung up on a flood.
                open = ::send(connection, piece.bytes.constData(), size_t(piece.bytes.size()), MSG_NOSIGNAL)
                       == ssize_t(piece.bytes.size());
            }
        }
        // While the connection is held open the client sees silence; closing it would mark the end
        // of a reply that has no Content-Length.
        sleepUnlessStopped(m_hold);
        ::close(connection);
    }

    // Sleeps in slices, so the span is rounded up to the next 20 ms. A span of 0 returns without
    // sleeping.
    void sleepUnlessStopped(std::chrono::milliseconds span)
    {
        const auto until = std::chrono::steady_clock::now() + span;
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }

    QList<Piece> m_reply;
    std::chrono::milliseconds m_hold;
    int m_listener = -1;
    int m_port = 0;
    // Written by the test's thread and read by the peer's, hence atomic.
    std::atomic<bool> m_stop{false};
    // Filled by the peer's thread without a lock and complete before the first piece goes out,
    // which is why a test looks at it only after the reply.
    QByteArray m_request;
    std::thread m_thread;
};

// Prepares a request up to the point where openStream() and then readResponse() can follow. The
// headers need the size of the body, and the stream is created last, from the finished message.
std::unique_ptr<OVHTTPRequest> post(const QUrl &url, const QByteArray &body)
{
    auto request = OVHTTPRequest::request(QStringLiteral("POST"), url);
    request->setBody(body);
    LobpressHttpCmdExtensionMethods::_setWexaHeader(*request, uint32_t(body.size()));
    request->createStream();
    return request;
}

class OVHTTPRequestTest : public ::testing::Test
{
protected:
    // The limits are static and would otherwise carry over into the next test.
    void TearDown() override { OVHTTPRequest::resetDefaultReadLimits(); }
};

} // namespace

TEST_F(OVHTTPRequestTest, SendsAnHttp10PostWithItsHeadersInOrder)
{
    // The reply has no Content-Length, so it ends when the peer closes the connection.
    ScriptedPeer peer({{0ms, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nY_RESULT=0\n"}});
    const QByteArray body = "X_PROTOCOL%3D140%26X_COMMAND%3DLP_END%26X_SESSION%3D3";
    auto request = post(peer.url(), body);
    ASSERT_TRUE(request->openStream());
    int32_t errType = 0;
    const auto reply = request->readResponse(&errType);

    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QByteArray("Y_RESULT=0\n"));
    EXPECT_EQ(request->responseStatusCode(), 200u);
    EXPECT_EQ(request->responseStatusLine(), QStringLiteral("HTTP/1.0 200 OK"));
    EXPECT_EQ(errType, 0);

    const QByteArray wire = peer.request();
    const qsizetype headerEnd = wire.indexOf("\r\n\r\n");
    QList<QByteArray> lines = wire.left(headerEnd).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    EXPECT_EQ(lines.value(0), QByteArray("POST /cgi-bin/lobpress.exe HTTP/1.0"));
    QList<QByteArray> names;
    // Starts at 1 to leave out the request line. The list is compared as a whole, so an additional
    // header or another order fails, including headers that an HTTP library adds by itself.
    for (qsizetype i = 1; i < lines.size(); ++i)
        names.append(lines[i].left(lines[i].indexOf(':')));
    EXPECT_EQ(names, (QList<QByteArray>{"Host", "Content-Length", "Content-Type", "Pragma", "X-VKTL-Language"}));
    EXPECT_TRUE(lines.contains(QByteArray("Content-Length: ") + QByteArray::number(body.size())));
    EXPECT_TRUE(lines.contains("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(lines.contains("Pragma: No-cache"));
    EXPECT_TRUE(lines.contains("X-VKTL-Language: Japanese"));
    EXPECT_EQ(wire.mid(headerEnd + 4), body);
}

TEST_F(OVHTTPRequestTest, ReadsAReplyThatArrivesInPiecesWhole)
{
    struct Case
    {
        const char *name;
        QByteArray head;
    };
    // 11 and 13 bytes, so the first case announces a Content-Length of 24 and the reader must not
    // stop after the first 11.
    const QByteArray first = "Y_RESULT=0\n";
    const QByteArray second = "Y_SESSION=17\n";
    const Case cases[] = {
        {"to its Content-Length",
         "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(first.size() + second.size()) + "\r\n\r\n"},
        {"to the end of the stream", "HTTP/1.0 200 OK\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pause is far above a poll slice but within the between-bytes limit.
        ScriptedPeer peer({{0ms, c.head + first}, {1200ms, second}});
        auto request = post(peer.url(), "X_PROTOCOL%3D140");
        ASSERT_TRUE(request->openStream());
        const auto reply = request->readResponse(nullptr);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(*reply, first + second);
    }
}

TEST_F(OVHTTPRequestTest, ABodyLateAfterItsHeaderBlockIsStillTheReply)
{
    // A server that sends its headers at once and its body once the job is done:
    // until the first body byte the long first-byte limit applies, not the short
    // between-bytes one.
    OVHTTPRequest::setDefaultReadLimits({5000ms, 300ms});
    // The 1500 ms before the body are five times the between-bytes limit of 300 ms but well within
    // the 5000 ms for the first byte, so the test passes only if the headers do not count as that
    // first byte.
    ScriptedPeer peer({{0ms, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n"}, {1500ms, "Y_RESULT=0\n"}});
    auto request = post(peer.url(), "X_PROTOCOL%3D140");
    ASSERT_TRUE(request->openStream());
    int32_t errType = 0;
    const auto reply = request->readResponse(&errType);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QByteArray("Y_RESULT=0\n"));
    EXPECT_EQ(errType, 0);
}

TEST_F(OVHTTPRequestTest, AReplyWithoutEndIsCutAtItsCapAndFails)
{
    // A reply is a few KEY=VALUE lines; a server streaming without end must not grow
    // the client without bound.
    const QByteArray line(64 * 1024, 'A');
    // Up to 4096 pieces of 64 KiB, 256 MiB in all, without a pause. Once the client gives up and
    // closes, the next send fails and the flood ends.
    ScriptedPeer peer({{0ms, "HTTP/1.0 200 OK\r\n\r\n"}, {0ms, line, 4096}});
    platform::log::Capture log;
    auto request = post(peer.url(), "X_PROTOCOL%3D140");
    ASSERT_TRUE(request->openStream());
    int32_t errType = 0;
    EXPECT_FALSE(request->readResponse(&errType).has_value());
    EXPECT_EQ(errType, 0) << "a network failure, not a time-out";
    EXPECT_TRUE(log.containsPart(QStringLiteral("### ## readResponse reply larger than")))
        << log.lines().join('\n').toStdString();
}

TEST_F(OVHTTPRequestTest, TimeLimitsEndTheRead)
{
    OVHTTPRequest::setDefaultReadLimits({400ms, 300ms});
    struct Case
    {
        const char *name;
        QList<ScriptedPeer::Piece> reply;
        int32_t expectedErrType;
        // The two kinds of time-out are reported differently. If no body byte comes at all, the
        // error type says so and this log line is absent. If a body that has begun stalls, the
        // error type stays 0 and the line is logged.
        bool logsTimeOut;
    };
    const Case cases[] = {
        // Accepts, reads, says nothing: the first-byte limit.
        {"silent peer", {}, OVHTTPRequest::kTimeOutErrorType, false},
        // Headers only, then nothing: no body byte within the first-byte limit.
        {"headers without a body", {{0ms, "HTTP/1.0 200 OK\r\n\r\n"}}, OVHTTPRequest::kTimeOutErrorType, false},
        // The body begins and then stalls: a half reply is no reply.
        {"stalled reply",
         {{0ms, "HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\nY_RESULT=0\n"}, {3000ms, "Y_SESSION=1\n"}},
         0,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hold keeps the connection open well past both limits. Without it the peer would
        // close at once, and the client would see the end of the stream instead of silence.
        ScriptedPeer peer(c.reply, 3000ms);
        platform::log::Capture log;
        auto request = post(peer.url(), "X_PROTOCOL%3D140");
        ASSERT_TRUE(request->openStream());
        int32_t errType = 0;
        EXPECT_FALSE(request->readResponse(&errType).has_value());
        EXPECT_EQ(errType, c.expectedErrType);
        EXPECT_EQ(log.contains(QStringLiteral("### ## readResponse posixError:<Connection timed out>")), c.logsTimeOut);
    }
    // Without an error-type pointer the time-out is still a plain failure.
    ScriptedPeer silent({}, 3000ms);
    auto request = post(silent.url(), "X");
    ASSERT_TRUE(request->openStream());
    EXPECT_FALSE(request->readResponse(nullptr).has_value());
}

TEST_F(OVHTTPRequestTest, TransportFailures)
{
    {
        SCOPED_TRACE("peer closes without a reply: empty data, status 0");
        // An empty script closes the connection right after the request. This counts as a reply
        // without data and not as a failure, so only the status of 0 shows that no HTTP response
        // came.
        ScriptedPeer peer({});
        auto request = post(peer.url(), "X");
        ASSERT_TRUE(request->openStream());
        const auto reply = request->readResponse(nullptr);
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->isEmpty());
        EXPECT_EQ(request->responseStatusCode(), 0u);
    }
    {
        SCOPED_TRACE("nothing listens on the port");
        platform::log::Capture log;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/cgi-bin/lobpress.exe").arg(testenv::freePort()));
        auto request = post(url, "X");
        // Opening succeeds even though nothing listens; the refused connection comes to light only
        // in readResponse().
        ASSERT_TRUE(request->openStream());
        int32_t errType = 0;
        EXPECT_FALSE(request->readResponse(&errType).has_value());
        EXPECT_EQ(errType, 0);
        EXPECT_TRUE(log.contains(QStringLiteral("### ## readResponse posixError:<Connection refused>")))
            << log.lines().join('\n').toStdString();
    }
}

TEST_F(OVHTTPRequestTest, WithoutMessageOrStream)
{
    // Without a method or with an empty URL there is no request object at all, so callers have to
    // test for null.
    EXPECT_EQ(OVHTTPRequest::request(QString(), QUrl(QStringLiteral("http://127.0.0.1/"))), nullptr);
    EXPECT_EQ(OVHTTPRequest::request(QStringLiteral("POST"), QUrl()), nullptr);

    // A default-constructed request has no message. Setting a body or creating a stream then has
    // no effect, and the getters return 0 or null values.
    OVHTTPRequest empty;
    empty.setBody("ignored");
    empty.createStream();
    EXPECT_FALSE(empty.hasStream());
    EXPECT_FALSE(empty.openStream());
    EXPECT_FALSE(empty.readResponse(nullptr).has_value());
    EXPECT_EQ(empty.responseStatusCode(), 0u);
    EXPECT_TRUE(empty.responseStatusLine().isNull());
    EXPECT_TRUE(empty.serializedMessage(platform::TextEncoding::UTF8).isNull());

    // Credentials are only added in answer to a challenge that asked for them.
    platform::log::Capture log;
    auto request = OVHTTPRequest::request(QStringLiteral("POST"), QUrl(QStringLiteral("http://127.0.0.1/")));
    request->createStream();
    // No response has been read yet, so there is no challenge to answer. The call fails and is
    // logged, but the password must not show up in the log.
    EXPECT_FALSE(request->addAuthentication(QStringLiteral("alice"), QStringLiteral("s3cret"), false));
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail at CFHTTPMessageAddAuthentication")));
    EXPECT_FALSE(log.containsPart(QStringLiteral("s3cret")));
}
