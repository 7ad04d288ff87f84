#pragma once
// The print server's CGI command layer: builds the URL, form body and headers of
// each command, applies the proxy settings, sends the request through OVHTTPRequest
// and turns the KEY=VALUE reply into a dictionary.
//
// Commands (body after commandString(command, kLobpressHttpCmdVer)):
//   LP_ISSTART         X_PRINTER=<printer, "&" as "%26">
//   LP_START           X_PRINTER=<printer>&X_CLIENT=MacOS_X/<version>&<option string>
//   LP_IMAGE           X_SESSION=<n>&X_FILEPOS=<offset>&X_FILESIZE=<n>&X_FILEDATA=<raw bytes>
//   LP_END, LP_CANCEL  X_SESSION=<n>
//   LP_GETPRINTERLIST  (nothing)
// Replies: Y_RESULT (0 success, missing -1), Y_ISSTART, Y_SESSION, Y_PRINTER.

#include "Common/cgi/OVHTTPRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class DestinationInfo;

/// The protocol version sent as X_PROTOCOL.
extern const int32_t kLobpressHttpCmdVer;

/// The system's HTTP proxy settings (read from http_proxy / no_proxy).
struct SystemProxySettings
{
    bool httpEnable = false;
    QString httpProxy;
    int32_t httpPort = 0;
    /// Present only when an exception list is configured (no_proxy set).
    std::optional<QStringList> exceptionsList;

    /// The settings of this process: http_proxy ("http://host:port" or "host:port";
    /// port 1080, the usual proxy default, when absent) and no_proxy (comma-separated
    /// entries such as "10.1.*" or "*.local"). libcurl's own reading of these variables
    /// is never used.
    static SystemProxySettings current();
};

class LobpressHttpCmdExtensionMethods
{
public:
    /// Sets Content-Length (only for a non-empty body), Content-Type
    /// "application/x-www-form-urlencoded", Pragma "No-cache" and
    /// X-VKTL-Language "Japanese", in this order.
    static void _setWexaHeader(OVHTTPRequest &request, uint32_t bodyLength);

    /// Sends one request and returns the reply body when the status is 200; null
    /// otherwise. With the destination's proxy switch on its proxy is used, unless the
    /// system proxy applies. With its authentication switch on as well, that proxy's
    /// 407 challenge is answered once with Basic user name and password; the print
    /// server never receives them.
    static std::optional<QByteArray> _sendRequestByData(const QByteArray &data, const QString &method, const QUrl &url,
                                                        const DestinationInfo *param, int32_t *errType);

    /// "http://<address>/cgi-bin/lobpress.exe". The address is a host name, an IPv4
    /// address, either with ":port", or an IPv6 literal (bracketed or not, with or
    /// without "%zone", bracketed with ":port"). Anything else (a path, query, user
    /// part, blank...) is not a host and gives an empty URL.
    static QUrl lobpressCgiUrl(const QString &serverAddress, const DestinationInfo *param);

    /// "X_PROTOCOL=<version>&X_COMMAND=<command>&"; the caller appends its fields.
    static QString commandString(const QString &command, int32_t version);

    /// The form texts of the commands (before the whole-form encoding of sendRequest).
    /// The option string is the job's HTTP form, its values percent-encoded already.
    static QString isStartForm(const QString &printer);
    static QString startForm(const QString &printer, const QString &systemVersion, const QString &optionString);
    static QString endForm(int32_t session);
    static QString cancelForm(int32_t session);
    static QString printerListForm();
    /// The X_PRINTER value: the printer name with every "&" written as "%26".
    static QString printerField(const QString &printer);
    /// The X_CLIENT version text of a packed system version: 0x1068 gives "10.6.8"
    /// (bits 8 and up, 4 to 7, 0 to 3, each in hexadecimal).
    static QString clientVersionText(unsigned packedSystemVersion);

    /// POSTs the body unchanged and decodes the reply (used for LP_IMAGE).
    static std::optional<QVariantMap> sendRequestByData(const QByteArray &data, const QUrl &url,
                                                        const DestinationInfo *param, int32_t *errType);
    /// Percent-encodes the whole form text in the server text encoding, then sends it
    /// as sendRequestByData does (every command but LP_IMAGE).
    static std::optional<QVariantMap> sendRequest(const QString &form, const QUrl &url, const DestinationInfo *param,
                                                  int32_t *errType);

    /// The body of LP_IMAGE: the percent-encoded text part ending in "X_FILEDATA="
    /// (ASCII), followed by the segment bytes. Built with one allocation.
    static QByteArray imageBody(int32_t session, uint64_t filePos, const QByteArray &segment);
    /// The encoded text part of LP_IMAGE for a segment of the given size; a caller that
    /// reads the file itself reserves prefix + size bytes and reads straight behind it.
    static QByteArray imageBodyPrefix(int32_t session, uint64_t filePos, int32_t fileSize);

    /// Leading hexadecimal number (optional "0x") written with at least four
    /// lower-case digits; null for null.
    static QString convertTo4Digit(const QString &text);

    /// Parses KEY=VALUE lines (split at LF only; a CR before it stays) in the server
    /// text encoding. Keys keep their text, values are QString.
    static QVariantMap _parseResult(const QByteArray &data);

    /// Applies the system proxy for the URL unless an exception entry matches its host.
    static void proxySetting(OVHTTPRequest &request, const QUrl &url);
    /// As above with the given settings (the environment-free form).
    static void proxySetting(OVHTTPRequest &request, const QUrl &url, const SystemProxySettings &settings);
    /// Whether one of the exception entries matches the host (bare host, no port).
    static bool isProxyException(const QString &host, const QStringList &exceptionsList);

    /// The full form of an IPv6 address: eight groups of four lower-case hex digits.
    static QString ip6Normalization(const QString &text);

    /// The integer reading of a reply value: leading white space skipped, leading
    /// digits (optional sign) taken; 0 when none; defaultValue when the key is missing.
    static int32_t replyInteger(const QVariantMap &reply, const QString &key, int32_t defaultValue);
};
