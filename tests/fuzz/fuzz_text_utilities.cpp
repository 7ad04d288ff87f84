// The text utilities: the script escape and percent-encoding round trips, the size
// text of the progress window and the unit converter's texts. Input: one byte
// choosing the encoding, eight bytes of a size (little-endian), two bytes choosing
// the units converted from and to, then the text (UTF-8).

#include "FuzzSupport.h"

#include "Common/MeasurementUnitConverter.h"
#include "Common/TextUtilities.h"
#include "platform/TextEncoding.h"

#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using platform::TextEncoding;

constexpr TextEncoding kEncodings[] = {
    TextEncoding::ASCII,     TextEncoding::JapaneseEUC,   TextEncoding::UTF8,     TextEncoding::ISOLatin1,
    TextEncoding::ShiftJIS,  TextEncoding::WindowsCP1252, TextEncoding::MacRoman, TextEncoding::MacJapanese,
    TextEncoding::DOSLatin1, TextEncoding::GBK,
};

constexpr size_t kHeaderBytes = 1 + 8 + 2;

void checkEscape(const QString &text)
{
    // A yen sign is escaped as a backslash is, so it comes back as one.
    QString expected = text;
    expected.replace(QChar(0x00A5), QLatin1Char('\\'));
    FUZZ_CHECK(unEscape(escape(text)) == expected);
}

void checkPercentEncoding(const QString &text, TextEncoding encoding)
{
    static const QRegularExpression encodedForm(QStringLiteral("^(?:[A-Za-z0-9._~-]|%[0-9A-F]{2})*$"));
    const QString encoded = urlEncodedString(text, encoding);
    FUZZ_CHECK(encodedForm.match(encoded).hasMatch());
    (void)urlDecodedString(text, encoding);
    // A text the encoding holds exactly comes back whole.
    const auto bytes = platform::encode(text, encoding);
    if (bytes && platform::decode(*bytes, encoding) == text)
        FUZZ_CHECK(urlDecodedString(encoded, encoding) == text);
}

void checkSizeText(quint64 bytes)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)B$|^(\\d+) KB$|^(\\d+\\.\\d) (MB|GB)$"));
    const QString text = SizeToString(bytes);
    const auto match = form.match(text);
    FUZZ_CHECK(match.hasMatch());
    if (!match.captured(1).isEmpty()) {
        FUZZ_CHECK(bytes < 1024 && match.captured(1).toULongLong() == bytes);
    } else if (!match.captured(2).isEmpty()) {
        FUZZ_CHECK(match.captured(2).toULongLong() == bytes / 1024);
    } else {
        // One decimal: the text is within half a tenth of its unit of the size, give
        // or take what a double holds of a size far beyond any disk.
        const double unit = match.captured(4) == QLatin1String("MB") ? 1024.0 * 1024.0 : 1024.0 * 1024.0 * 1024.0;
        const double shown = match.captured(3).toDouble() * unit;
        const double precision = 0.05 * unit + double(bytes) * 1e-12;
        FUZZ_CHECK(std::fabs(shown - double(bytes)) <= std::max(0.05 * unit + 1.0, precision));
    }
}

void checkUnitText(const QString &text, unsigned char fromIndex, unsigned char toIndex)
{
    MeasurementUnitConverter *converter = MeasurementUnitConverter::sharedConverter();
    FUZZ_CHECK(converter);
    const QStringList units = converter->allUnits();
    FUZZ_CHECK(!units.isEmpty());
    const QString from = units.at(fromIndex % units.size());
    const QString to = units.at(toIndex % units.size());
    // A number with the converter's decimals, whatever the text holds.
    static const QRegularExpression number(
        QStringLiteral("^-?\\d+\\.\\d{%1}$").arg(MeasurementUnitConverter::kDefaultPrecision));
    const QString converted = converter->convertString(text, from, to);
    FUZZ_CHECK(number.match(converted).hasMatch() || converted.endsWith(QLatin1String("inf")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    unsigned char header[kHeaderBytes] = {};
    const size_t headerSize = size < kHeaderBytes ? size : kHeaderBytes;
    if (headerSize > 0)
        std::memcpy(header, data, headerSize);
    const QString text = QString::fromUtf8(fuzz::bytes(data + headerSize, size - headerSize));

    checkEscape(text);
    checkPercentEncoding(text, kEncodings[header[0] % std::size(kEncodings)]);
    checkSizeText(qFromLittleEndian<quint64>(header + 1));
    checkUnitText(text, header[9], header[10]);
    return 0;
}
