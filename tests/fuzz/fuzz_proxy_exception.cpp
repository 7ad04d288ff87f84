// Proxy choice from outside text: host names and addresses from destinations,
// http_proxy and no_proxy. The input's first line is the server address, the
// second http_proxy, the rest no_proxy entries (one a line).

#include "FuzzSupport.h"

#include "Common/cgi/LobpressHttpCmd.h"
#include "Common/cgi/OVHTTPRequest.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Cmd = LobpressHttpCmdExtensionMethods;
    fuzz::setUp();
    const QStringList lines = QString::fromUtf8(fuzz::bytes(data, size)).split(u'\n');
    const QString address = lines.value(0);
    const QStringList exceptions = lines.mid(2);

    (void)Cmd::isProxyException(address, exceptions);
    (void)Cmd::convertTo4Digit(address);
    if (address.contains(u':'))
        (void)Cmd::ip6Normalization(address);

    const QUrl url = Cmd::lobpressCgiUrl(address, nullptr);
    if (url.isEmpty())
        return 0;
    FUZZ_CHECK(url.isValid());
    FUZZ_CHECK(url.scheme() == QLatin1String("http"));
    (void)Cmd::isProxyException(url.host(), exceptions);

    qputenv("http_proxy", lines.value(1).toUtf8());
    qputenv("no_proxy", exceptions.join(u',').toUtf8());
    const SystemProxySettings settings = SystemProxySettings::current();
    FUZZ_CHECK(settings.httpPort >= 0 && settings.httpPort <= 65535);
    if (auto request = OVHTTPRequest::request(QStringLiteral("POST"), url))
        Cmd::proxySetting(*request, url, settings);
    return 0;
}
