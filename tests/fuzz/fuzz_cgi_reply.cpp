// CGI replies of the print server: the body is read the way a reply is (UTF-8,
// percent-decoded, into the server encoding, KEY=VALUE lines) and every value is
// read as the reply integers are. Any bytes give a dictionary, never a crash.

#include "FuzzSupport.h"

#include "Common/AppPreference.h"
#include "Common/TextUtilities.h"
#include "Common/cgi/LobpressHttpCmd.h"

namespace {

void readReply(const QVariantMap &reply)
{
    using Cmd = LobpressHttpCmdExtensionMethods;
    for (auto it = reply.cbegin(); it != reply.cend(); ++it) {
        FUZZ_CHECK(!it.key().isEmpty() && !it.key().at(0).isSpace());
        FUZZ_CHECK(!it.key().contains(u'\n'));
        (void)Cmd::replyInteger(reply, it.key(), -1);
    }
    // The keys the job road reads; a missing one answers its default.
    for (const char *key : {"Y_RESULT", "Y_ISSTART", "Y_SESSION"}) {
        const QString k = QString::fromLatin1(key);
        if (!reply.contains(k))
            FUZZ_CHECK(Cmd::replyInteger(reply, k, -7) == -7);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray body = fuzz::bytes(data, size);
    readReply(LobpressHttpCmdExtensionMethods::_parseResult(body));

    // The road of sendRequestByData, after the transfer.
    const platform::TextEncoding encoding = AppPreference::sharedInstance().stringEncodingForServer();
    if (const auto text = platform::decode(body, platform::TextEncoding::UTF8)) {
        const QString decoded = urlDecodedString(*text, encoding);
        const auto bytes = platform::encode(decoded, encoding);
        readReply(
            LobpressHttpCmdExtensionMethods::_parseResult(bytes ? *bytes : platform::encodeLossy(decoded, encoding)));
    }
    return 0;
}
