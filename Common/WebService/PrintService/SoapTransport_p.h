#pragma once
// One HTTP POST carried by libcurl on a thread of its own. Private to the binding.

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <optional>

namespace soaptransport {

struct Request
{
    QByteArray url;
    QList<QByteArray> headers; ///< in wire order; "Name;" sends an empty value
    QByteArray body;
    double idleTimeoutSeconds = 30.0;
    QByteArray username;
    QByteArray password;
};

struct Result
{
    bool failed = false;
    QString errorDomain;
    int errorCode = 0;
    QString errorDescription;
    QByteArray data;
    bool gotData = false;
    QList<QByteArray> setCookies; ///< "name=value" of each Set-Cookie header
};

/// Error domain and code of an authentication refused twice.
inline constexpr char kAuthenticationDomain[] = "Connection Authentication";
inline constexpr char kAuthenticationDescription[] = "Authentication Error";

/// Runs the exchange to its end (blocking; call it on a worker thread). It ends
/// early when `cancel` becomes true.
Result perform(const Request &request, const std::atomic<bool> &cancel);

/// host and port of "http://HOST[:PORT][/]" where HOST is a plain name, an IPv4
/// address or a bracketed IPv6 literal; nothing for any other text.
struct ServiceUrl
{
    QString host; ///< as written in the URL (IPv6 with its brackets)
    int port = 80;
};
std::optional<ServiceUrl> parseServiceUrl(const QString &url);

} // namespace soaptransport
