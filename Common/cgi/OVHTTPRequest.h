#pragma once
// One synchronous HTTP/1.0 request to the print server, on libcurl.
//
// The life of a wrapper: request(method, url), setBody / setHeader, createStream,
// setProxy, openStream, readResponse, responseStatusCode, destroy. One wrapper serves
// one request and is used by one thread only.

#include "platform/TextEncoding.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

/// Time limits of readResponse().
struct OVHTTPReadLimits
{
    /// 60 s for the first byte of the reply's body, counted from the last byte of the
    /// request sent; the status line and headers do not count, because a server may
    /// send them at once and the body only when its work is done. Passed: a time-out
    /// (error type -1).
    std::chrono::milliseconds firstByte{60000};
    /// 10 s: once the body has begun, a longer silence ends the read as a failure
    /// (half a reply is no reply).
    std::chrono::milliseconds betweenBytes{10000};
};

class OVHTTPRequest
{
public:
    /// The error type readResponse() writes when no byte arrived in time.
    static constexpr int32_t kTimeOutErrorType = -1;
    /// The largest reply body read: the print server's replies are a few KEY=VALUE
    /// lines (a printer list a few kilobytes), so a longer one is a server gone wrong.
    static constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

    /// A new wrapper whose message is made with the method and URL; null when either is empty/invalid.
    static std::unique_ptr<OVHTTPRequest> request(const QString &method, const QUrl &url);

    OVHTTPRequest();
    ~OVHTTPRequest();
    OVHTTPRequest(const OVHTTPRequest &) = delete;
    OVHTTPRequest &operator=(const OVHTTPRequest &) = delete;

    /// Makes the request message (HTTP/1.0) with the method and URL.
    void createRequest(const QString &method, const QUrl &url);
    /// The message body. QByteArray is shared, not copied: a 20 MiB job segment is
    /// sent straight from the caller's buffer. Nothing without a message.
    void setBody(const QByteArray &body);
    /// Sets one header field; a later call with the same name replaces the value but
    /// keeps its place. Nothing without a message.
    void setHeader(const QString &name, const QString &value);
    /// Makes the transfer handle for the message; nothing without a message.
    void createStream();
    /// Ends and releases the transfer handle.
    void closeStream();
    /// Whether a transfer handle exists.
    bool hasStream() const;

    /// Status code of the reply read; 0 without a stream or before a reply.
    uint32_t responseStatusCode() const;
    /// Status line of the reply ("HTTP/1.0 200 OK"); null without a stream.
    QString responseStatusLine() const;
    /// The request as it goes on the wire (request line, headers, body), decoded in the
    /// encoding; null without a message. Authorization values are never included.
    QString serializedMessage(platform::TextEncoding encoding) const;

    /// Answers a challenge: after a 401 (forProxy false) or 407 (forProxy true) reply,
    /// adds Basic credentials for the next send and closes the stream. Needs a stream
    /// and a message; logs "### ## fail at CFHTTPMessageAddAuthentication" and returns
    /// false otherwise. The password is kept in memory only and never logged.
    bool addAuthentication(const QString &userName, const QString &password, bool forProxy);

    /// Sends through this HTTP proxy; a later call replaces it. Without a call no proxy
    /// is used at all (the environment's proxy variables are not consulted here).
    void setProxy(const QString &host, int32_t port);
    /// The proxy set, "host:port"; empty when none.
    QString proxy() const;

    /// Checks that a stream exists and the request can be sent. The request itself goes
    /// out in readResponse().
    bool openStream();

    /// Sends the request and reads the whole reply body: to the end of the stream or to
    /// its Content-Length, however many packets it arrives in. Null on a transport
    /// failure (logged as "### ## readResponse posixError:<...>"), when no body byte
    /// arrived within the first-byte limit (then *errType = -1 when given), when the
    /// body stalled mid-way longer than the between-bytes limit, or when it grew past
    /// kMaxReplyBytes ("### ## readResponse reply larger than <n> bytes"). A connection
    /// closed without any reply gives empty data (status 0).
    std::optional<QByteArray> readResponse(int32_t *errType);

    /// The limits every new wrapper starts with (process-wide; tests shorten them).
    static OVHTTPReadLimits defaultReadLimits();
    static void setDefaultReadLimits(const OVHTTPReadLimits &limits);
    static void resetDefaultReadLimits();
    /// This wrapper's limits.
    void setReadLimits(const OVHTTPReadLimits &limits);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

/// Lets a request be ended from another thread: while a scope lives on a thread,
/// readResponse() on that thread gives up as soon as the flag is set (within one
/// poll slice), with no reply and the log line "### ## readResponse aborted". A
/// window whose user may cancel a running request opens one on its worker.
class OVHTTPAbortScope
{
public:
    explicit OVHTTPAbortScope(std::shared_ptr<const std::atomic_bool> flag);
    ~OVHTTPAbortScope();
    OVHTTPAbortScope(const OVHTTPAbortScope &) = delete;
    OVHTTPAbortScope &operator=(const OVHTTPAbortScope &) = delete;

    /// Whether the calling thread's innermost scope has been told to give up.
    static bool abortRequested();

private:
    std::shared_ptr<const std::atomic_bool> m_previous;
};

/// Logs a transfer error of a step: "### ## <step> posixError:<text>" for a system
/// error number; nothing for 0.
void reportStreamError(int posixError, const QString &stepName);
