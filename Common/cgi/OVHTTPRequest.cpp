/*
 * Sends one HTTP/1.0 request through libcurl and collects the reply, with its own time limits,
 * size limit and cancellation. The message, proxy and credentials are kept in the private state
 * apart from the transfer handle, so they outlive a closed stream and can be sent again on a new
 * one. Nothing goes out until readResponse(), which copies that state into libcurl options and
 * drives the transfer in short steps, while two callbacks write headers and body back into the
 * same state. A handle must exist before setProxy(), openStream() and readResponse() have any
 * effect, and addAuthentication() also needs a reply already read on it.
 */
#include "Common/cgi/OVHTTPRequest.h"

#include "platform/CurlEasy.h"
#include "platform/SystemLog.h"

#include <QList>
#include <QPair>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

/// How long one wait for socket activity may last, so the time limits are checked often.
constexpr int kPollSliceMs = 50;
/// Larger upload pieces keep a 20 MiB job segment from costing thousands of wake-ups.
constexpr long kUploadBufferSize = 512 * 1024;
/// The status a connection closed without any reply reads as.
constexpr uint32_t kNoStatus = 0;
/// Statuses from here on refuse the request; their body is never used as a reply.
constexpr long kFirstRefusalStatus = 400;

// Guards g_defaultLimits, which wrappers on different threads copy as they are constructed.
std::mutex g_limitsLock;
OVHTTPReadLimits g_defaultLimits;
// Thread-local, so a scope opened on one thread never cancels a request running on another. Null
// while no scope is open.
thread_local std::shared_ptr<const std::atomic_bool> t_abortFlag;

struct MultiDeleter
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

struct Credentials
{
    QByteArray user;
    QByteArray password;
};

} // namespace

// Its address is handed to libcurl as the callback argument. It sits behind a unique_ptr, so that
// address stays the same throughout a transfer.
struct OVHTTPRequest::Private
{
    // The message.
    bool hasMessage = false;
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString proxyHost;
    int32_t proxyPort = 0;
    std::optional<Credentials> serverCredentials;
    std::optional<Credentials> proxyCredentials;
    OVHTTPReadLimits limits;

    // The stream.
    platform::curl::Easy easy;
    // Set once the transfer loop has ended, whatever the outcome; addAuthentication() refuses to
    // work before that.
    bool replyRead = false;
    // Filled in only after the transfer has ended usably. After a time-out it is still 0, even if
    // statusLine already holds text.
    uint32_t statusCode = kNoStatus;
    QByteArray statusLine;
    // Several header fields of this name are joined, one value per line, so a scheme offered in
    // any of them is found.
    QByteArray challenge;      // WWW-Authenticate of the last reply
    QByteArray proxyChallenge; // Proxy-Authenticate of the last reply
    QByteArray received;
    // The time limits run on the body: a server may send its header block at once
    // and the body only when it has done the work.
    bool anyBodyByte = false;
    // Meaningful only while anyBodyByte is true; resetReply() leaves the old time in place.
    Clock::time_point lastBodyByte;
    // Tells a transfer ended by onBody() from a genuine libcurl failure, as libcurl reports both
    // as errors.
    bool tooLarge = false;

    // Clears only what a reply leaves behind. Message, proxy, credentials and limits stay, which
    // is what allows a second send after a challenge.
    void resetReply()
    {
        replyRead = false;
        statusCode = kNoStatus;
        statusLine.clear();
        challenge.clear();
        proxyChallenge.clear();
        received.clear();
        anyBodyByte = false;
        tooLarge = false;
    }

    // libcurl calls this once for each complete header line. The data has no terminating null, so
    // the length must be computed, and returning any other number would abort the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const size_t length = size * count;
        QByteArray line(data, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // A new status line starts a new header block (interim or final reply).
            p->statusLine = line;
            // Challenges of an earlier block are dropped, so addAuthentication() judges only the
            // last reply.
            p->challenge.clear();
            p->proxyChallenge.clear();
        } else {
            const qsizetype colon = line.indexOf(':');
            // Skips the blank line that ends the block (index -1) and a line that starts with a
            // colon (index 0), neither of which has a field name.
            if (colon > 0) {
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (name == "www-authenticate")
                    p->challenge += value + '\n';
                else if (name == "proxy-authenticate")
                    p->proxyChallenge += value + '\n';
            }
        }
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *p = static_cast<Private *>(self);
        const size_t length = size * count;
        p->anyBodyByte = true;
        p->lastBodyByte = Clock::now();
        // Tested before appending, so the buffer never exceeds the limit: a total of 1048576 bytes
        // is accepted, one byte more is not.
        if (p->received.size() + qsizetype(length) > OVHTTPRequest::kMaxReplyBytes) {
            p->tooLarge = true;
            return 0; // ends the transfer: no reply of ours is this large
        }
        p->received.append(data, qsizetype(length));
        return length;
    }
};

void reportStreamError(int posixError, const QString &stepName)
{
    // Zero means no system error, and strerror(0) would log a misleading success text.
    if (posixError == 0)
        return;
    platform::log::write(
        QStringLiteral("### ## %1 posixError:<%2>").arg(stepName, QString::fromLocal8Bit(std::strerror(posixError))));
}

std::unique_ptr<OVHTTPRequest> OVHTTPRequest::request(const QString &method, const QUrl &url)
{
    if (method.isEmpty() || url.isEmpty() || !url.isValid())
        return nullptr;
    auto wrapper = std::make_unique<OVHTTPRequest>();
    wrapper->createRequest(method, url);
    return wrapper;
}

OVHTTPRequest::OVHTTPRequest() : d(std::make_unique<Private>())
{
    // A copy, so later changes to the defaults leave this wrapper alone.
    d->limits = defaultReadLimits();
}

OVHTTPRequest::~OVHTTPRequest()
{
    closeStream();
}

// Starts the message afresh: body and headers of a previous one are dropped, while proxy,
// credentials and an open stream are kept.
void OVHTTPRequest::createRequest(const QString &method, const QUrl &url)
{
    d->hasMessage = true;
    d->method = method.toLatin1();
    d->url = url;
    d->body.clear();
    d->headers.clear();
}

void OVHTTPRequest::setBody(const QByteArray &body)
{
    if (d->hasMessage)
        d->body = body;
}

void OVHTTPRequest::setHeader(const QString &name, const QString &value)
{
    if (!d->hasMessage)
        return;
    const QByteArray key = name.toLatin1();
    // Header values must not be able to start a new header line.
    QByteArray text = value.toUtf8();
    // Each character becomes one blank, so "a\r\nb" is sent as "a", two blanks and "b" on a single
    // line.
    text.replace('\r', ' ').replace('\n', ' ');
    for (auto &header : d->headers) {
        // Header names are case-insensitive in HTTP, so "content-type" replaces the value of
        // "Content-Type" and the first spelling stays.
        if (header.first.compare(key, Qt::CaseInsensitive) == 0) {
            header.second = text;
            return;
        }
    }
    d->headers.append({key, text});
}

void OVHTTPRequest::createStream()
{
    if (!d->hasMessage)
        return;
    // Replaces any earlier handle. After addAuthentication() has closed the stream, this must be
    // called again before the next send.
    d->easy = platform::curl::makeEasy();
    d->resetReply();
}

void OVHTTPRequest::closeStream()
{
    d->easy.reset();
}

bool OVHTTPRequest::hasStream() const
{
    return d->easy != nullptr;
}

uint32_t OVHTTPRequest::responseStatusCode() const
{
    // The stored code outlives closeStream(), so the handle is checked to make a closed stream
    // read as 0.
    return d->easy ? d->statusCode : kNoStatus;
}

QString OVHTTPRequest::responseStatusLine() const
{
    if (!d->easy)
        return {};
    return QString::fromLatin1(d->statusLine);
}

QString OVHTTPRequest::serializedMessage(platform::TextEncoding encoding) const
{
    if (!d->hasMessage)
        return {};
    QByteArray path = d->url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    if (d->url.hasQuery())
        path += '?' + d->url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray text = d->method + ' ' + path + " HTTP/1.0\r\n";
    // Credentials given to addAuthentication() are kept outside this list, which is why they don't
    // show up in the text.
    for (const auto &header : d->headers)
        text += header.first + ": " + header.second + "\r\n";
    text += "\r\n";
    text += d->body;
    return platform::decodeLossy(text, encoding);
}

bool OVHTTPRequest::addAuthentication(const QString &userName, const QString &password, bool forProxy)
{
    const uint32_t expected = forProxy ? 407 : 401;
    const QByteArray &challenge = forProxy ? d->proxyChallenge : d->challenge;
    // A case-insensitive search over all collected challenge lines; "Digest ...\nBasic ..."
    // therefore counts as offering Basic.
    const bool offersBasic = challenge.toLower().contains("basic");
    if (!d->easy || !d->hasMessage || !d->replyRead || d->statusCode != expected || !offersBasic) {
        platform::log::write(QStringLiteral("### ## fail at CFHTTPMessageAddAuthentication"));
        return false;
    }
    // Closing drops the handle but not the proxy or the message, so the caller needs only a new
    // stream to repeat the request with the credentials.
    closeStream();
    Credentials credentials{userName.toUtf8(), password.toUtf8()};
    if (forProxy)
        d->proxyCredentials = std::move(credentials);
    else
        d->serverCredentials = std::move(credentials);
    return true;
}

void OVHTTPRequest::setProxy(const QString &host, int32_t port)
{
    // Without a stream the call is ignored, so createStream() has to come first.
    if (!d->easy)
        return;
    d->proxyHost = host;
    d->proxyPort = port;
}

QString OVHTTPRequest::proxy() const
{
    if (d->proxyHost.isEmpty())
        return {};
    // An IPv6 literal needs its brackets once a port follows.
    const QString host = d->proxyHost.contains(':') && !d->proxyHost.startsWith('[')
                             ? QStringLiteral("[%1]").arg(d->proxyHost)
                             : d->proxyHost;
    // Host "fe80::1" with port 8080 gives "[fe80::1]:8080"; without brackets the port would read
    // as part of the address.
    return QStringLiteral("%1:%2").arg(host).arg(d->proxyPort);
}

bool OVHTTPRequest::openStream()
{
    return d->easy != nullptr && d->hasMessage;
}

// Runs the transfer on the calling thread until it finishes, a limit passes or an abort is
// requested. Null means no usable reply, while empty data is a valid result. Status codes such as
// 404 still return their body, so callers must check responseStatusCode() as well.
std::optional<QByteArray> OVHTTPRequest::readResponse(int32_t *errType)
{
    if (!d->easy)
        return std::nullopt;
    CURL *easy = d->easy.get();
    d->resetReply();

    platform::curl::HeaderList headerList;
    bool headersComplete = true;
    // append() stands first in the condition, so it runs for every header even after one has
    // failed; a single failure still leaves headersComplete false.
    for (const auto &header : d->headers)
        headersComplete = headerList.append(header.first + ": " + header.second) && headersComplete;
    if (!headersComplete || !headerList.withoutCurlDefaults()) {
        reportStreamError(ENOMEM, QStringLiteral("openStream"));
        return std::nullopt;
    }
    platform::curl::setUpExchange(easy, d->url.toEncoded(), headerList);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
    // GET is libcurl's default and needs no option. Other methods only replace the verb, and the
    // body is passed on for POST alone.
    if (d->method == "POST")
        platform::curl::setPostBody(easy, d->body);
    else if (d->method != "GET")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, d->method.constData());

    // An empty proxy text keeps libcurl from reading http_proxy itself: only our rules choose.
    // Likewise an empty exception list keeps it from applying no_proxy to the proxy chosen.
    const QByteArray proxy = this->proxy().toUtf8();
    // libcurl copies string options, so the local text need not outlive the call.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (d->serverCredentials) {
        // With Basic as the sole permitted scheme, libcurl sends the credentials with the first
        // request instead of waiting for another challenge.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, d->serverCredentials->user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, d->serverCredentials->password.constData());
    }
    if (d->proxyCredentials) {
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, d->proxyCredentials->user.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, d->proxyCredentials->password.constData());
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, d.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, d.get());

    // The multi interface returns between steps, which gives the loop below the chance to check
    // limits and the abort flag; curl_easy_perform() would block until the end.
    MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        reportStreamError(ENOMEM, QStringLiteral("openStream"));
        return std::nullopt;
    }

    enum class Outcome { Running, Done, TimedOut, Stalled, Aborted };
    Outcome outcome = Outcome::Running;
    // The wait for the first body byte counts from the last byte of the request that
    // went out, so a large segment on a slow link is not mistaken for a silent server.
    Clock::time_point lastSent = Clock::now();
    curl_off_t sentSoFar = 0;
    CURLcode result = CURLE_OK;
    while (outcome == Outcome::Running) {
        int running = 0;
        curl_multi_perform(multi.get(), &running);
        // No running transfer means it has ended, well or badly; the reason is available only from
        // the message queue.
        if (running == 0) {
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi.get(), &queued)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            outcome = Outcome::Done;
            break;
        }
        const auto now = Clock::now();
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        // Any progress restarts the first-byte wait. If an upload takes 90 s and the limit is 60
        // s, the time-out comes only after 150 s, not in the middle of the upload.
        if (sent != sentSoFar) {
            sentSoFar = sent;
            lastSent = now;
        }
        // An abort takes precedence over the limits. The two limits exclude each other through
        // anyBodyByte: the first applies before the body begins, the second afterwards.
        if (OVHTTPAbortScope::abortRequested())
            outcome = Outcome::Aborted;
        else if (!d->anyBodyByte && now - lastSent > d->limits.firstByte)
            outcome = Outcome::TimedOut;
        else if (d->anyBodyByte && now - d->lastBodyByte > d->limits.betweenBytes)
            outcome = Outcome::Stalled;
        else
            curl_multi_poll(multi.get(), nullptr, 0, kPollSliceMs, nullptr);
    }
    // Reached on every outcome. It ends a transfer still in progress and detaches the handle
    // before the multi handle is destroyed.
    curl_multi_remove_handle(multi.get(), easy);
    // libcurl keeps only a pointer to the header list, which is released when this function
    // returns, while the easy handle lives on.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    d->replyRead = true;

    switch (outcome) {
    // The only outcome that writes *errType; in all other cases the caller's value is left as it
    // was.
    case Outcome::TimedOut:
        if (errType)
            *errType = kTimeOutErrorType;
        return std::nullopt;
    case Outcome::Stalled:
        // A reply cut short is no reply: callers must not act on half of it.
        reportStreamError(ETIMEDOUT, QStringLiteral("readResponse"));
        return std::nullopt;
    case Outcome::Aborted: platform::log::write(QStringLiteral("### ## readResponse aborted")); return std::nullopt;
    case Outcome::Running:
    case Outcome::Done: break;
    }
    // Checked before the libcurl result, which would otherwise be logged as an ordinary write
    // error.
    if (d->tooLarge) {
        platform::log::write(QStringLiteral("### ## readResponse reply larger than %1 bytes").arg(kMaxReplyBytes));
        return std::nullopt;
    }
    if (result == CURLE_GOT_NOTHING) {
        d->statusCode = kNoStatus;
        return QByteArray();
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Limited to refusals: a 200 whose body breaks off falls through to the failure below, so a
    // partial success is never returned.
    if (result != CURLE_OK && status >= kFirstRefusalStatus) {
        // A peer that refuses (a proxy's 407, say) may reset the connection while the
        // body is still going out; its status has arrived and is what counts.
        d->statusCode = uint32_t(status);
        return std::move(d->received);
    }
    if (result != CURLE_OK) {
        long osError = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
        // Some failures, such as a body shorter than its Content-Length, have no system error
        // number; libcurl's own text is logged for those.
        if (osError != 0)
            reportStreamError(int(osError), QStringLiteral("readResponse"));
        else
            platform::log::write(QStringLiteral("### ## readResponse curlError:<%1>")
                                     .arg(QString::fromUtf8(curl_easy_strerror(result))));
        return std::nullopt;
    }
    d->statusCode = uint32_t(status);
    return std::move(d->received);
}

// Installs the new flag and remembers the previous one in a single step, so scopes can be nested.
OVHTTPAbortScope::OVHTTPAbortScope(std::shared_ptr<const std::atomic_bool> flag)
    : m_previous(std::exchange(t_abortFlag, std::move(flag)))
{}

// Restores the enclosing scope's flag. Scopes must therefore end in reverse order and on the
// thread that opened them.
OVHTTPAbortScope::~OVHTTPAbortScope()
{
    t_abortFlag = std::move(m_previous);
}

bool OVHTTPAbortScope::abortRequested()
{
    // No flag reads as "not aborted". A nested scope given a null flag thus hides the outer one
    // while it lives.
    return t_abortFlag && t_abortFlag->load();
}

OVHTTPReadLimits OVHTTPRequest::defaultReadLimits()
{
    std::lock_guard lock(g_limitsLock);
    return g_defaultLimits;
}

void OVHTTPRequest::setDefaultReadLimits(const OVHTTPReadLimits &limits)
{
    std::lock_guard lock(g_limitsLock);
    g_defaultLimits = limits;
}

void OVHTTPRequest::resetDefaultReadLimits()
{
    // Takes no lock itself: setDefaultReadLimits() locks the same non-recursive mutex, and locking
    // it twice on one thread could deadlock.
    setDefaultReadLimits(OVHTTPReadLimits{});
}

void OVHTTPRequest::setReadLimits(const OVHTTPReadLimits &limits)
{
    // Affects this wrapper alone, and needs no lock because a wrapper belongs to one thread.
    d->limits = limits;
}
