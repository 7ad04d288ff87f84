/*
 * Sends one SOAP POST through libcurl and, if the server answers 401 with a challenge, sends it
 * once more with the credentials; a separate parser checks and splits service addresses. perform()
 * runs the loop and calls attempt(), which builds a new curl handle each time and blocks until the
 * transfer ends. The three callbacks run inside that transfer and share one Attempt: they collect
 * the body and cookies, note a challenge, and record why they stopped it. attempt() then turns
 * that state into a Result. Only the cancel flag is meant to be changed from another thread.
 */
#include "Common/WebService/PrintService/SoapTransport_p.h"
#include "Common/WebService/PrintService/SoapValues.h"
#include "platform/CurlEasy.h"

#include <QRegularExpression>
#include <chrono>
#include <memory>
#include <mutex>

namespace soaptransport {

namespace {
constexpr long kHttpUnauthorized = 401;
// Error codes under this domain are CURLcode numbers; a refused authentication uses
// kAuthenticationDomain with code 0 instead.
constexpr char kTransportDomain[] = "PrintServiceSoapTransport";
constexpr char kUserAgent[] = "Lobpress-PrintService/1.0";

using Clock = std::chrono::steady_clock;

// State of one transfer, kept on the stack of attempt() and handed to the callbacks by pointer.
// timedOut and tooLarge exist because curl's own code only tells that a callback stopped the
// transfer, not why.
struct Attempt
{
    const std::atomic<bool> *cancel = nullptr;
    double idleTimeout = 30.0;
    Clock::time_point lastActivity;
    bool timedOut = false;
    bool tooLarge = false;
    QByteArray data;
    bool gotData = false;
    QList<QByteArray> setCookies;
    bool challenged = false;
    bool basicOffered = false;

    void touch() { lastActivity = Clock::now(); }
};

// Returning a count other than n makes curl end the transfer with CURLE_WRITE_ERROR.
size_t onData(char *ptr, size_t size, size_t count, void *user)
{
    auto *a = static_cast<Attempt *>(user);
    const size_t n = size * count;
    a->touch();
    // Checked before appending, so the buffer never passes the limit: with 10 bytes of room left,
    // a chunk of 10 is kept and one of 11 ends the transfer.
    if (qsizetype(a->data.size() + n) > soap::kMaxReplyBytes) {
        a->tooLarge = true;
        return 0; // refuse a reply larger than we would ever parse
    }
    a->data.append(ptr, qsizetype(n));
    a->gotData = a->gotData || n > 0;
    return n;
}

// Called by curl for each header line, status lines included.
size_t onHeader(char *ptr, size_t size, size_t count, void *user)
{
    auto *a = static_cast<Attempt *>(user);
    const size_t n = size * count;
    a->touch();
    const QByteArray line = QByteArray(ptr, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) { // a new response (after 100-continue or a retry)
        a->setCookies.clear();
        a->challenged = false;
        a->basicOffered = false;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Only the pair before the first ';' is kept: "Set-Cookie: id=7; Path=/" gives "id=7".
        if (name == "set-cookie")
            a->setCookies.append(value.left(value.indexOf(';') < 0 ? value.size() : value.indexOf(';')).trimmed());
        else if (name == "www-authenticate") {
            a->challenged = true;
            // Stays true across several challenge headers, so Basic followed by Digest still
            // counts as Basic offered.
            a->basicOffered = a->basicOffered || value.toLower().startsWith("basic");
        }
    }
    return n;
}

// A nonzero return aborts the transfer. Cancellation is tested first and sets no flag, so it
// surfaces as curl's own abort code and not as a timeout.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *a = static_cast<Attempt *>(user);
    if (a->cancel && a->cancel->load())
        return 1;
    // Measures silence, not total time: with a limit of 30 seconds, a reply that brings a chunk
    // every 20 seconds is never cut off here.
    const std::chrono::duration<double> idle = Clock::now() - a->lastActivity;
    if (idle.count() >= a->idleTimeout) {
        a->timedOut = true;
        return 1;
    }
    return 0;
}

Result failure(const QString &domain, int code, const QString &description)
{
    Result r;
    r.failed = true;
    r.errorDomain = domain;
    r.errorCode = code;
    r.errorDescription = description;
    return r;
}

/// One HTTP exchange.
/// `credentialScheme` answers an authentication challenge (0: none offered).
std::optional<Result> attempt(const Request &req, const std::atomic<bool> &cancel, unsigned long credentialScheme,
                              long *status, bool *challenged, bool *basicOffered)
{
    platform::curl::Easy h = platform::curl::makeEasy();
    if (!h)
        return failure(QString::fromLatin1(kTransportDomain), CURLE_FAILED_INIT,
                       QStringLiteral("The HTTP client could not be set up."));
    platform::curl::HeaderList headers;
    for (const QByteArray &line : req.headers) {
        if (!headers.append(line))
            return failure(QString::fromLatin1(kTransportDomain), CURLE_OUT_OF_MEMORY,
                           QStringLiteral("Out of memory."));
    }
    if (!headers.withoutCurlDefaults())
        return failure(QString::fromLatin1(kTransportDomain), CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory."));

    Attempt a;
    a.cancel = &cancel;
    a.idleTimeout = req.idleTimeoutSeconds;
    // Starts the idle clock; a default time point would make the first progress call see a huge
    // idle time and abort.
    a.touch();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // At least 1 ms, because curl reads 0 as its own default connect timeout: 0.0004 seconds would
    // otherwise truncate to 0.
    const long connectMs = std::max(1L, long(req.idleTimeoutSeconds * 1000));

    CURL *c = h.get();
    platform::curl::setUpExchange(c, req.url, headers);
    platform::curl::setPostBody(c, req.body);
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &a);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &a);
    // Progress calls are off by default; without this neither cancellation nor the idle limit
    // would take effect.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &a);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // With scheme 0 no user name or password is given to curl at all.
    if (credentialScheme != 0) {
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, credentialScheme);
        curl_easy_setopt(c, CURLOPT_USERNAME, req.username.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, req.password.constData());
    }

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        // The recorded causes go first, since rc alone would show a generic abort or write error.
        if (a.timedOut)
            return failure(QString::fromLatin1(kTransportDomain), CURLE_OPERATION_TIMEDOUT,
                           QStringLiteral("The request timed out."));
        if (a.tooLarge)
            return failure(QString::fromLatin1(kTransportDomain), CURLE_WRITE_ERROR,
                           QStringLiteral("The reply is too large."));
        // The buffer starts empty, so an empty first character means curl left no detailed text.
        const QString text = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(rc));
        return failure(QString::fromLatin1(kTransportDomain), int(rc), text);
    }
    // The three outputs are written only on this path; after a failure they keep their old values,
    // so the caller must look at failed first.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, status);
    *challenged = a.challenged;
    *basicOffered = a.basicOffered;
    // The HTTP status does not set failed: once curl reports success, judging a 401 is left to
    // perform().
    Result r;
    r.data = std::move(a.data);
    r.gotData = a.gotData;
    r.setCookies = std::move(a.setCookies);
    return r;
}
} // namespace

Result perform(const Request &request, const std::atomic<bool> &cancel)
{
    platform::curl::ensureGlobalInit();
    long status = 0;
    bool challenged = false;
    bool basicOffered = false;
    // The first challenge is answered with the binding's credential (in the scheme
    // the server offered: Basic goes with the one request); a second one ends the
    // exchange.
    for (int previousFailures = 0;; ++previousFailures) {
        // Round 0 sends no credentials; round 1 uses Basic if it was offered, else lets curl pick
        // a scheme. There is no round 2.
        const unsigned long scheme = previousFailures == 0 ? 0UL : basicOffered ? CURLAUTH_BASIC : CURLAUTH_ANY;
        auto r = attempt(request, cancel, scheme, &status, &challenged, &basicOffered);
        // A 401 without a WWW-Authenticate header is returned as an ordinary result, as there is
        // nothing to answer.
        if (r->failed || !(status == kHttpUnauthorized && challenged))
            return std::move(*r);
        if (previousFailures > 0)
            return failure(QString::fromLatin1(kAuthenticationDomain), 0,
                           QString::fromLatin1(kAuthenticationDescription));
    }
}

std::optional<ServiceUrl> parseServiceUrl(const QString &url)
{
    static const QRegularExpression pattern(
        QStringLiteral("^http://(\\[[0-9A-Fa-f:.]+(?:%25[A-Za-z0-9._~-]+)?\\]|[^\\s\\x00-\\x20\\x7f:/?#@\\[\\]%\\\\]+)"
                       "(?::([0-9]{1,5}))?/?$"));
    const auto m = pattern.match(url);
    if (!m.hasMatch())
        return std::nullopt;
    ServiceUrl s;
    s.host = m.captured(1);
    if (m.hasCaptured(2)) {
        // Five digits can still be out of range: "70000" matches the pattern but is refused here,
        // as is "0".
        s.port = m.captured(2).toInt();
        if (s.port < 1 || s.port > 65535)
            return std::nullopt;
    }
    return s;
}

} // namespace soaptransport
