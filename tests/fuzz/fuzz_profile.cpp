// Profile files (.cps) users bring: any bytes read as a dictionary (UTF-8, else
// code page 850, which takes every byte), keys and values never holding a line
// end, and what reads writes back as CR LF lines that read to the same entries.

#include "FuzzSupport.h"

#include "Common/AppPreference.h"

namespace {

bool holdsLineEnd(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x0085 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QString path = fuzz::writeTempFile(QStringLiteral("input.cps"), fuzz::bytes(data, size));
    const std::optional<QVariantMap> read = AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(path);
    FUZZ_CHECK(read.has_value());

    QString written;
    for (auto it = read->cbegin(); it != read->cend(); ++it) {
        const QString key = it.key();
        const QString value = it.value().toString();
        FUZZ_CHECK(!key.isEmpty());
        FUZZ_CHECK(!key.front().isSpace());
        FUZZ_CHECK(!key.contains(u'='));
        FUZZ_CHECK(!holdsLineEnd(key) && !holdsLineEnd(value));
        written += key + u'=' + value + QStringLiteral("\r\n");
    }
    FUZZ_CHECK(AppPreference::_profileDictionaryWithText(written) == *read);
    return 0;
}
