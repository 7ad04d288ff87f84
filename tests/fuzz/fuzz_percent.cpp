// Percent encoding of form texts and decoding of replies, in every text encoding a
// server may use. Decoding takes any text; encoding a text the encoding holds
// decodes back to what the encoding itself gives back for it.

#include "FuzzSupport.h"

#include "Common/TextUtilities.h"

namespace {
using platform::TextEncoding;
const TextEncoding kEncodings[] = {
    TextEncoding::UTF8,      TextEncoding::ShiftJIS,      TextEncoding::JapaneseEUC,
    TextEncoding::GBK,       TextEncoding::WindowsCP1252, TextEncoding::ISOLatin1,
    TextEncoding::DOSLatin1, TextEncoding::MacRoman,      TextEncoding::ASCII,
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    // The first byte picks the encoding; the whole input is the text, read as
    // UTF-8 (a form) and as Latin-1 (a reply of any bytes).
    const TextEncoding encoding = kEncodings[data[0] % std::size(kEncodings)];
    const QByteArray input = fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    const QString latin = QString::fromLatin1(input);
    (void)urlDecodedString(text, encoding);
    (void)urlDecodedString(latin, encoding);
    for (const QString &plain : {text, latin}) {
        const QString encoded = urlEncodedString(plain, encoding);
        for (const QChar c : encoded)
            FUZZ_CHECK(c.unicode() < 0x80);
        // The percent layer adds nothing to the encoding's own round trip (EUC-JP,
        // for one, writes the yen sign as 0x5C, which reads back as a backslash).
        const auto bytes = platform::encode(plain, encoding);
        const auto expected = bytes ? platform::decode(*bytes, encoding) : std::nullopt;
        if (expected && urlDecodedString(encoded, encoding) != *expected) {
            std::fprintf(stderr, "encoding %u: \"%s\" -> \"%s\" -> \"%s\"\n", unsigned(encoding), qPrintable(plain),
                         qPrintable(encoded), qPrintable(urlDecodedString(encoded, encoding)));
            FUZZ_CHECK(!"percent encoding round trip");
        }
    }
    return 0;
}
