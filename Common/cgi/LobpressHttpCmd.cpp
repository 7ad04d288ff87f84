/*
 * Turns print commands into form text, posts them to the print server's CGI program over HTTP and
 * hands the reply back as a map of keys and values. A text form is escaped in the server encoding,
 * posted as bytes, and its reply is unescaped and split into lines; image data joins the same path
 * as bytes already made. The target URL comes from a destination's address, which is checked piece
 * by piece before it is used. Before each exchange the proxy is settled: the destination's own one
 * goes in first, then the one named by the environment takes its place unless the host is on the
 * exceptions list. The server encoding and the environment are read again for each request, so
 * nothing is kept here between calls.
 */
#include "Common/cgi/LobpressHttpCmd.h"

#include "Common/AppPreference.h"
#include "Common/DestinationInfo.h"
#include "Common/TextUtilities.h"
#include "platform/TextEncoding.h"

#include <QRegularExpression>

#include <algorithm>
#include <memory>

const int32_t kLobpressHttpCmdVer = 140;

namespace {

const QString kCgiFolder = QStringLiteral("/cgi-bin/");
const QString kCgiProgram = QStringLiteral("lobpress.exe");
const QString kPost = QStringLiteral("POST");
constexpr uint32_t kStatusOk = 200;
constexpr uint32_t kStatusProxyAuthRequired = 407;
constexpr int kIPv6Groups = 8;
constexpr int kMaxHostLabels = 4;
constexpr int kMaxPort = 65535;
/// The port http_proxy means when it names none (libcurl's convention for proxies).
constexpr int32_t kDefaultProxyPort = 1080;

platform::TextEncoding serverEncoding()
{
    return AppPreference::sharedInstance().stringEncodingForServer();
}

/// The value of an ASCII hexadecimal digit; -1 for any other character.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Letters and digits are meant in the Unicode sense, so a name like "büro" passes as well as an
// ASCII one.
bool isHostNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

/// A host name or an IPv4 address: labels of letters, digits, "-" and "_" joined by ".".
bool isHostName(const QString &host)
{
    if (host.isEmpty())
        return false;
    const QStringList labels = host.split(u'.');
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString &label = labels[i];
        // An empty label comes from a leading, doubled or trailing dot: "a..b" and "." fail,
        // "host." passes.
        if (label.isEmpty()) {
            // One trailing dot is the fully qualified form.
            if (i == labels.size() - 1 && i > 0)
                continue;
            return false;
        }
        for (QChar c : label) {
            if (!isHostNameCharacter(c))
                return false;
        }
    }
    return true;
}

/// An IPv6 literal, optionally with "%zone": hex digits, ":" and "." (IPv4 tail).
bool isIPv6Literal(const QString &text)
{
    // The pattern asks for at least one colon but counts no groups, so "1:2" passes here;
    // lobpressCgiUrl leaves the final word to QUrl.
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    static const QRegularExpression zone(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    // The zone is checked apart from the address: "fe80::1%en0" gives "fe80::1" and "en0". A "%"
    // with nothing after it fails, because the zone pattern needs a character.
    const qsizetype percent = text.indexOf(u'%');
    const QString bare = percent < 0 ? text : text.left(percent);
    if (!address.match(bare).hasMatch())
        return false;
    return percent < 0 || zone.match(text.mid(percent + 1)).hasMatch();
}

bool isPort(const QString &text)
{
    // Five digits at most keep toInt far from overflowing; the range check below then drops 0 and
    // 65536 to 99999.
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int port = text.toInt();
    return port > 0 && port <= kMaxPort;
}

// The host is held without brackets and with its zone as typed; `ipv6` tells lobpressCgiUrl to put
// the brackets back. An empty port means that the address named none.
struct ServerAddress
{
    QString host;
    bool ipv6 = false;
    QString port;
};

/// Splits a destination's server address into host and port, or nothing when it is no host.
std::optional<ServerAddress> parseServerAddress(const QString &address)
{
    ServerAddress parsed;
    // Brackets mark an IPv6 literal and free the colon after them for a port: "[::1]:8080" gives
    // host "::1" and port "8080". Anything else after the closing bracket makes the whole address
    // fail.
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        parsed.host = address.mid(1, close - 1);
        parsed.ipv6 = true;
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':') || !isPort(rest.mid(1)))
                return std::nullopt;
            parsed.port = rest.mid(1);
        }
        if (!isIPv6Literal(parsed.host))
            return std::nullopt;
        return parsed;
    }
    const qsizetype colons = address.count(u':');
    if (colons >= 2) {
        // Two or more colons can only be an IPv6 literal (a port needs brackets then).
        if (!isIPv6Literal(address))
            return std::nullopt;
        parsed.host = address;
        parsed.ipv6 = true;
        return parsed;
    }
    // With a single colon both sides must hold: "host:" fails as an empty port, ":80" as an empty
    // host.
    if (colons == 1) {
        const qsizetype colon = address.indexOf(u':');
        parsed.host = address.left(colon);
        parsed.port = address.mid(colon + 1);
        if (!isPort(parsed.port))
            return std::nullopt;
    } else {
        parsed.host = address;
    }
    if (!isHostName(parsed.host))
        return std::nullopt;
    return parsed;
}

/// Cuts the text at `separator` from the left into at most `maxCuts` labels, and takes
/// the non-empty rest as one more label when fewer were cut (but at least one).
QStringList hostLabels(const QString &host, QChar separator, int maxCuts)
{
    QStringList labels;
    qsizetype from = 0;
    while (labels.size() < maxCuts) {
        const qsizetype at = host.indexOf(separator, from);
        if (at < 0)
            break;
        labels.append(host.mid(from, at - from));
        from = at + 1;
    }
    if (!labels.isEmpty() && labels.size() < maxCuts && from < host.size())
        labels.append(host.mid(from));
    return labels;
}

bool entryMatches(QString entry, const QStringList &host, QChar separator)
{
    // The host was normalized by proxySetting, so an IPv6 entry has to take the same form before
    // the groups can be compared as text.
    if (entry.contains(u':'))
        entry = LobpressHttpCmdExtensionMethods::ip6Normalization(entry);
    if (!entry.contains(separator))
        return false;
    const QStringList labels = entry.split(separator);
    if (labels.size() > host.size())
        return false;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels[i] != QStringLiteral("*") && labels[i] != host[i])
            return false;
    }
    return true;
}

} // namespace

// The lower-case variables win over the upper-case ones, but by different tests: an empty
// http_proxy gives way to HTTP_PROXY, while a no_proxy that is set but empty still hides NO_PROXY
// and gives an empty list.
SystemProxySettings SystemProxySettings::current()
{
    SystemProxySettings settings;
    QByteArray proxy = qgetenv("http_proxy");
    if (proxy.isEmpty())
        proxy = qgetenv("HTTP_PROXY");
    QString text = QString::fromUtf8(proxy).trimmed();
    if (!text.isEmpty()) {
        // Without a scheme, QUrl would read the host of "proxy:3128" as the scheme, and no host
        // would be found.
        if (!text.contains(QStringLiteral("://")))
            text.prepend(QStringLiteral("http://"));
        const QUrl url(text);
        if (url.isValid() && !url.host().isEmpty()) {
            settings.httpEnable = true;
            settings.httpProxy = url.host();
            settings.httpPort = url.port(kDefaultProxyPort);
        }
    }
    const char *exceptionsVariable = qEnvironmentVariableIsSet("no_proxy")   ? "no_proxy"
                                     : qEnvironmentVariableIsSet("NO_PROXY") ? "NO_PROXY"
                                                                             : nullptr;
    if (exceptionsVariable) {
        QStringList entries;
        for (const QString &entry : qEnvironmentVariable(exceptionsVariable).split(u',')) {
            if (!entry.trimmed().isEmpty())
                entries.append(entry.trimmed());
        }
        settings.exceptionsList = entries;
    }
    return settings;
}

void LobpressHttpCmdExtensionMethods::_setWexaHeader(OVHTTPRequest &request, uint32_t bodyLength)
{
    if (bodyLength > 0)
        request.setHeader(QStringLiteral("Content-Length"), QString::number(bodyLength));
    request.setHeader(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QStringLiteral("Pragma"), QStringLiteral("No-cache"));
    request.setHeader(QStringLiteral("X-VKTL-Language"), QStringLiteral("Japanese"));
}

// One exchange, with at most one repeat to log in to the proxy. Only a reply with status 200 is
// returned; a reply read in full with any other status gives std::nullopt just like a failed
// connection.
std::optional<QByteArray> LobpressHttpCmdExtensionMethods::_sendRequestByData(const QByteArray &data,
                                                                              const QString &method, const QUrl &url,
                                                                              const DestinationInfo *param,
                                                                              int32_t *errType)
{
    std::unique_ptr<OVHTTPRequest> request = OVHTTPRequest::request(method, url);
    if (!request)
        return std::nullopt;
    if (!data.isEmpty())
        request->setBody(data);
    _setWexaHeader(*request, uint32_t(data.size()));
    request->createStream();
    if (param && param->isUseProxy())
        request->setProxy(param->proxyHost(), param->proxyPort());
    // Noted before proxySetting may replace it, so that the comparison below can tell whose proxy
    // is in force.
    const QString destinationProxy = request->proxy();
    proxySetting(*request, url);
    // The destination's login is its proxy's: it answers that proxy's challenge, once,
    // and never goes to the print server (whose 401 is a failure like any other
    // status) nor to a system proxy that took the destination's place.
    const bool mayAnswerProxy = param && param->isUseProxy() && param->isUseAuthentication()
                                && !destinationProxy.isEmpty() && request->proxy() == destinationProxy;
    if (!request->openStream())
        return std::nullopt;
    std::optional<QByteArray> reply = request->readResponse(errType);
    if (reply && mayAnswerProxy && request->responseStatusCode() == kStatusProxyAuthRequired
        && request->addAuthentication(param->userName(), param->password(), true)) {
        // The first exchange has been read by now, so the repeat gets a new stream. Its result
        // stands whatever it is: a second 407 fails at the status check below.
        request->createStream();
        if (!request->openStream())
            return std::nullopt;
        reply = request->readResponse(errType);
    }
    if (!reply || request->responseStatusCode() != kStatusOk)
        return std::nullopt;
    return reply;
}

// Gives an empty QUrl for any address that is no host, so callers have to check the result before
// sending.
QUrl LobpressHttpCmdExtensionMethods::lobpressCgiUrl(const QString &serverAddress, const DestinationInfo *)
{
    const std::optional<ServerAddress> address = parseServerAddress(serverAddress);
    if (!address)
        return QUrl();
    QString host = address->host;
    if (address->ipv6) {
        const qsizetype percent = host.indexOf(u'%');
        // In a URL a "%" starts an escape, so the zone's separator is written as one itself:
        // "fe80::1%en0" becomes "[fe80::1%25en0]".
        if (percent >= 0)
            host = host.left(percent) + QStringLiteral("%25") + host.mid(percent + 1);
        host = QStringLiteral("[%1]").arg(host);
    }
    if (!address->port.isEmpty())
        host += u':' + address->port;
    // The three values go in with one arg call on purpose: chained calls would take the "%25" of a
    // zone for a place marker and overwrite it. Strict mode refuses a malformed URL where the
    // tolerant mode would try to mend it.
    const QUrl url(QStringLiteral("http://%1%2%3").arg(host, kCgiFolder, kCgiProgram), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    return url;
}

// The text ends with "&", so the next field is appended directly.
QString LobpressHttpCmdExtensionMethods::commandString(const QString &command, int32_t version)
{
    return QStringLiteral("X_PROTOCOL=%1&X_COMMAND=%2&").arg(version).arg(command);
}

// A bare "&" would end the field early, so "A&B" goes in as "A%26B"; other characters are left as
// they are at this step.
QString LobpressHttpCmdExtensionMethods::printerField(const QString &printer)
{
    QString field = printer;
    return field.replace(u'&', QStringLiteral("%26"));
}

QString LobpressHttpCmdExtensionMethods::isStartForm(const QString &printer)
{
    return commandString(QStringLiteral("LP_ISSTART"), kLobpressHttpCmdVer) + QStringLiteral("X_PRINTER=")
           + printerField(printer);
}

QString LobpressHttpCmdExtensionMethods::startForm(const QString &printer, const QString &systemVersion,
                                                   const QString &optionString)
{
    // Both values are put in by one arg call, since the "%26" of an escaped printer name would be
    // a place marker to a second one. The options are appended outside it for the same reason: any
    // "%" in them stays as it is.
    return commandString(QStringLiteral("LP_START"), kLobpressHttpCmdVer)
           + QStringLiteral("X_PRINTER=%1&X_CLIENT=MacOS_X/%2&").arg(printerField(printer), systemVersion)
           + optionString;
}

QString LobpressHttpCmdExtensionMethods::endForm(int32_t session)
{
    return commandString(QStringLiteral("LP_END"), kLobpressHttpCmdVer) + QStringLiteral("X_SESSION=%1").arg(session);
}

QString LobpressHttpCmdExtensionMethods::cancelForm(int32_t session)
{
    return commandString(QStringLiteral("LP_CANCEL"), kLobpressHttpCmdVer)
           + QStringLiteral("X_SESSION=%1").arg(session);
}

QString LobpressHttpCmdExtensionMethods::printerListForm()
{
    return commandString(QStringLiteral("LP_GETPRINTERLIST"), kLobpressHttpCmdVer);
}

// The packed version holds its decimal digits as hexadecimal ones, so printing in base 16 restores
// them: 0x1095 gives 0x10, 9 and 5, that is "10.9.5". The second and third parts have one digit
// each.
QString LobpressHttpCmdExtensionMethods::clientVersionText(unsigned packedSystemVersion)
{
    constexpr unsigned kNibble = 0xF;
    return QStringLiteral("%1.%2.%3")
        .arg(packedSystemVersion >> 8, 0, 16)
        .arg((packedSystemVersion >> 4) & kNibble, 0, 16)
        .arg(packedSystemVersion & kNibble, 0, 16);
}

// std::nullopt means that the exchange failed; an empty map means that a reply came but was no
// UTF-8 or held no usable line.
std::optional<QVariantMap> LobpressHttpCmdExtensionMethods::sendRequestByData(const QByteArray &data, const QUrl &url,
                                                                              const DestinationInfo *param,
                                                                              int32_t *errType)
{
    const std::optional<QByteArray> reply = _sendRequestByData(data, kPost, url, param, errType);
    if (!reply)
        return std::nullopt;
    const std::optional<QString> text = platform::decode(*reply, platform::TextEncoding::UTF8);
    if (!text)
        return QVariantMap();
    const platform::TextEncoding encoding = serverEncoding();
    const QString decoded = urlDecodedString(*text, encoding);
    // Straight into the server encoding: a detour through Shift JIS would empty any
    // reply with characters Shift JIS lacks.
    const std::optional<QByteArray> bytes = platform::encode(decoded, encoding);
    // _parseResult decodes from the server encoding, so the text has to be in it here. The lossy
    // form is the fallback when some character does not fit: the other lines of the reply are
    // still read.
    return _parseResult(bytes ? *bytes : platform::encodeLossy(decoded, encoding));
}

// For forms made of text. A body that holds raw data, such as imageBody's, belongs in
// sendRequestByData, as escaping it again would change the data.
std::optional<QVariantMap> LobpressHttpCmdExtensionMethods::sendRequest(const QString &form, const QUrl &url,
                                                                        const DestinationInfo *param, int32_t *errType)
{
    const platform::TextEncoding encoding = serverEncoding();
    const QString encoded = urlEncodedString(form, encoding);
    const std::optional<QByteArray> bytes = platform::encode(encoded, encoding);
    return sendRequestByData(bytes ? *bytes : encoded.toLatin1(), url, param, errType);
}

// X_FILEDATA has to stay the last field, with nothing after its "=", because the raw bytes follow
// directly.
QByteArray LobpressHttpCmdExtensionMethods::imageBodyPrefix(int32_t session, uint64_t filePos, int32_t fileSize)
{
    const QString text =
        commandString(QStringLiteral("LP_IMAGE"), kLobpressHttpCmdVer)
        + QStringLiteral("X_SESSION=%1&X_FILEPOS=%2&X_FILESIZE=%3&X_FILEDATA=").arg(session).arg(filePos).arg(fileSize);
    return urlEncodedString(text, serverEncoding()).toLatin1();
}

// Only the prefix is escaped; the segment is appended byte for byte, and X_FILESIZE carries its
// length. That length is narrowed to 32 signed bits, so a segment has to stay below 2 GiB.
QByteArray LobpressHttpCmdExtensionMethods::imageBody(int32_t session, uint64_t filePos, const QByteArray &segment)
{
    const QByteArray prefix = imageBodyPrefix(session, filePos, int32_t(segment.size()));
    QByteArray body;
    body.reserve(prefix.size() + segment.size());
    body.append(prefix).append(segment);
    return body;
}

// Reads hexadecimal digits up to the first other character and pads them to four in lower case: "
// 0xDB8z" gives "0db8". Text without a leading digit gives "0000", a null text a null one. Four is
// a minimum width: "12345" keeps its five digits.
QString LobpressHttpCmdExtensionMethods::convertTo4Digit(const QString &text)
{
    if (text.isNull())
        return {};
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace())
        ++at;
    if (text.mid(at, 2).compare(QStringLiteral("0x"), Qt::CaseInsensitive) == 0)
        at += 2;
    uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const int digit = hexDigit(text[at]);
        if (digit < 0)
            break;
        // The scanner's reading saturates at 32 bits.
        value = std::min<uint64_t>(value * 16 + uint64_t(digit), 0xFFFFFFFFu);
    }
    return QStringLiteral("%1").arg(uint32_t(value), 4, 16, QChar(u'0'));
}

// Each line is split at its first "=", so "A=b=c" gives key "A" and value "b=c". Blanks before the
// key are dropped, while the value is kept whole, trailing blanks included. Lines without "=" or
// with a blank key are skipped, and a repeated key keeps its last value.
QVariantMap LobpressHttpCmdExtensionMethods::_parseResult(const QByteArray &data)
{
    QVariantMap result;
    const std::optional<QString> text = platform::decode(data, serverEncoding());
    if (!text)
        return result;
    // Lines end at LF only: a CR is data (printer lists use it between entries).
    for (const QString &line : text->split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        qsizetype start = 0;
        while (start < equals && line[start].isSpace())
            ++start;
        if (start == equals)
            continue;
        result.insert(line.mid(start, equals - start), line.mid(equals + 1));
    }
    return result;
}

void LobpressHttpCmdExtensionMethods::proxySetting(OVHTTPRequest &request, const QUrl &url)
{
    proxySetting(request, url, SystemProxySettings::current());
}

// Returning early leaves the request's proxy untouched, so a destination's own proxy stays in
// force when the environment names none or the host is an exception.
void LobpressHttpCmdExtensionMethods::proxySetting(OVHTTPRequest &request, const QUrl &url,
                                                   const SystemProxySettings &settings)
{
    if (!settings.httpEnable)
        return;
    if (settings.exceptionsList) {
        // The host alone: a port is no label of it.
        QString host = url.host();
        if (host.contains(u':'))
            host = ip6Normalization(host);
        if (isProxyException(host, *settings.exceptionsList))
            return;
    }
    request.setProxy(settings.httpProxy, settings.httpPort);
}

// Dots are tried first, then colons for an IPv6 host in its normalized form. A host with neither,
// such as "localhost", matches no entry.
bool LobpressHttpCmdExtensionMethods::isProxyException(const QString &host, const QStringList &exceptionsList)
{
    QChar separator = u'.';
    QStringList labels = hostLabels(host, separator, kMaxHostLabels);
    if (labels.isEmpty()) {
        separator = u':';
        labels = hostLabels(host, separator, kIPv6Groups);
    }
    if (labels.isEmpty())
        return false;
    for (const QString &entry : exceptionsList) {
        if (entryMatches(entry, labels, separator))
            return true;
    }
    return false;
}

// Writes out all the groups of an IPv6 address. For "fe80::1" two groups are present, so the empty
// piece becomes six "0000" and the result has eight groups from "fe80" to "0001". A zone falls
// away, as convertTo4Digit stops at the "%".
QString LobpressHttpCmdExtensionMethods::ip6Normalization(const QString &text)
{
    const QStringList pieces = text.split(u':');
    int present = 0;
    for (const QString &piece : pieces) {
        if (!piece.isEmpty())
            ++present;
    }
    QString result;
    int written = 0;
    bool filled = false;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (!pieces[i].isEmpty()) {
            result += convertTo4Digit(pieces[i]) + u':';
            ++written;
        } else if (!filled) {
            // A leading or trailing "::" splits into two empty pieces; only the first one met may
            // be filled, or the zeros would be written twice.
            filled = true;
            for (int missing = kIPv6Groups - present; missing > 0; --missing) {
                result += QStringLiteral("0000");
                // No colon follows the eighth group: "1::" ends in these zeros, with no last piece
                // to come after them.
                if (++written < kIPv6Groups)
                    result += u':';
            }
        }
    }
    if (!pieces.last().isEmpty())
        result += convertTo4Digit(pieces.last());
    return result;
}

// The default stands in for a missing key only; a key that is there with an empty or odd value
// goes to DestinationInfo::intValueOfText.
int32_t LobpressHttpCmdExtensionMethods::replyInteger(const QVariantMap &reply, const QString &key,
                                                      int32_t defaultValue)
{
    const auto it = reply.constFind(key);
    if (it == reply.constEnd())
        return defaultValue;
    return DestinationInfo::intValueOfText(it->toString());
}
