/*
 * Converts text between QString and the byte encodings of TextEncoding, with UTF-32 in host byte
 * order as the middle form. Encoding turns the QString into UTF-32 bytes and lets convert()
 * produce the target bytes; decoding runs the same function the other way and rebuilds the
 * QString. UTF-8 output skips iconv and uses Qt's own conversion. Strict calls give up at the
 * first unit that does not convert, while lossy ones put a replacement in its place and go on.
 */
#include "platform/TextEncoding.h"

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <QList>
#include <QtGlobal>
#include <memory>

namespace platform {

namespace {

// One conversion descriptor per call: iconv_t keeps state and is not thread-safe.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    // iconv_open() reports failure as (iconv_t)-1, which is no descriptor and must not reach
    // iconv_close().
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// QString::toUcs4 hands out code points in host byte order.
constexpr const char *kUtf32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-32LE" : "UTF-32BE";
constexpr char kReplacementByte = '?';
constexpr size_t kChunk = 4096;

enum class Mode { Strict, Lossy };

// Converts `in` (in `from`) to `to`. In lossy mode an unconvertible input unit is
// replaced and skipped: `skipUnit` bytes of input, `replacement` appended to output.
std::optional<QByteArray> convert(const QByteArray &in, const char *to, const char *from, Mode mode, size_t skipUnit,
                                  const QByteArray &replacement)
{
    Iconv cd(to, from);
    if (!cd.ok())
        return std::nullopt;
    QByteArray out;
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    char buffer[kChunk];
    while (true) {
        // Each round starts with an empty buffer. What it gathered is appended before the result
        // is looked at, so output made ahead of an error is kept.
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // iconv() advances inPtr and lowers inLeft itself, so the next round resumes where this
        // one stopped. Empty input passes a null pointer, succeeds at once and gives an empty
        // result, not nullopt.
        const size_t r = iconv(cd.get(), inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (r != size_t(-1)) {
            if (inLeft == 0) {
                // Flush any shift state.
                outPtr = buffer;
                outLeft = sizeof buffer;
                iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
                out.append(buffer, qsizetype(sizeof buffer - outLeft));
                return out;
            }
            continue;
        }
        // The buffer is full, not the input bad: 4096 bytes hold 1024 UTF-32 code points, so
        // longer text takes several rounds.
        if (errno == E2BIG)
            continue;
        if (mode == Mode::Strict)
            return std::nullopt;
        // EILSEQ or EINVAL (truncated): replace one unit and go on.
        const size_t skip = std::min(skipUnit, inLeft);
        inPtr += skip;
        inLeft -= skip;
        out.append(replacement);
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr); // reset state
        if (inLeft == 0)
            return out;
    }
}

// toUcs4() joins a surrogate pair into one code point, so a character is always four bytes here
// and encodeLossy() gives one "?" for it, not two.
QByteArray utf32(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QByteArray(reinterpret_cast<const char *>(ucs4.constData()), ucs4.size() * qsizetype(sizeof(uint)));
}

QString fromUtf32(const QByteArray &bytes)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(bytes.constData()), bytes.size() / 4);
}

} // namespace

// A value outside the enumeration falls through to UTF-8. A new encoding needs an entry here and
// in textEncodingFromNumber().
const char *iconvName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::ASCII: return "ASCII";
    case TextEncoding::JapaneseEUC: return "EUC-JP";
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::ISOLatin1: return "ISO-8859-1";
    case TextEncoding::ShiftJIS: return "CP932";
    case TextEncoding::WindowsCP1252: return "CP1252";
    case TextEncoding::MacRoman: return "MACINTOSH";
    case TextEncoding::MacJapanese: return "CP932";
    case TextEncoding::DOSLatin1: return "CP850";
    case TextEncoding::GBK: return "GBK";
    }
    return "UTF-8";
}

// The number is checked before the cast, so a stored 2, which no encoding has, gives nullopt and
// not an enum value without a name.
std::optional<TextEncoding> textEncodingFromNumber(unsigned number)
{
    switch (number) {
    case unsigned(TextEncoding::ASCII):
    case unsigned(TextEncoding::JapaneseEUC):
    case unsigned(TextEncoding::UTF8):
    case unsigned(TextEncoding::ISOLatin1):
    case unsigned(TextEncoding::ShiftJIS):
    case unsigned(TextEncoding::WindowsCP1252):
    case unsigned(TextEncoding::MacRoman):
    case unsigned(TextEncoding::MacJapanese):
    case unsigned(TextEncoding::DOSLatin1):
    case unsigned(TextEncoding::GBK): return TextEncoding(number);
    default: return std::nullopt;
    }
}

TextEncoding defaultCStringEncoding()
{
    struct Codeset
    {
        const char *name;
        TextEncoding encoding;
    };
    // glibc's names for the codesets of the locales we have a number for.
    static constexpr Codeset kCodesets[] = {
        {"UTF-8", TextEncoding::UTF8},
        {"ISO-8859-1", TextEncoding::ISOLatin1},
        {"EUC-JP", TextEncoding::JapaneseEUC},
        {"SHIFT_JIS", TextEncoding::ShiftJIS},
        {"CP932", TextEncoding::ShiftJIS},
        {"CP1252", TextEncoding::WindowsCP1252},
        {"GBK", TextEncoding::GBK},
        {"CP850", TextEncoding::DOSLatin1},
    };
    const char *codeset = nl_langinfo(CODESET);
    // Names match without regard to case. The C locale's codeset in glibc, "ANSI_X3.4-1968", is
    // not in the table and so ends at UTF-8 below.
    for (const Codeset &known : kCodesets) {
        if (codeset && qstricmp(codeset, known.name) == 0)
            return known.encoding;
    }
    return TextEncoding::UTF8;
}

std::optional<QByteArray> encode(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::UTF8) {
        // Lone surrogates have no UTF-8 form.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A valid pair such as D83D DE00 is stepped over whole; the size test keeps a high
            // surrogate at the very end from reading past the text.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate())
                return std::nullopt;
        }
        return text.toUtf8();
    }
    // Strict mode returns before the skip size and the replacement are used, so their values here
    // do not matter.
    return convert(utf32(text), iconvName(encoding), kUtf32, Mode::Strict, 4, {});
}

QByteArray encodeLossy(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::UTF8)
        return text.toUtf8();
    // The skip is four bytes, one whole code point: "aéb" in ASCII becomes "a?b". When iconv
    // cannot open the encoding the result is empty.
    return convert(utf32(text), iconvName(encoding), kUtf32, Mode::Lossy, 4, QByteArray(1, kReplacementByte))
        .value_or(QByteArray());
}

// Does the full conversion and drops the bytes; a caller that needs them too can call encode()
// once and test its result.
bool canEncode(const QString &text, TextEncoding encoding)
{
    return encode(text, encoding).has_value();
}

std::optional<QString> decode(const QByteArray &bytes, TextEncoding encoding)
{
    // UTF-8 goes through iconv here as well, unlike in encode(). A multi-byte character cut off at
    // the end counts as invalid.
    auto out = convert(bytes, kUtf32, iconvName(encoding), Mode::Strict, 1, {});
    if (!out)
        return std::nullopt;
    return fromUtf32(*out);
}

QString decodeLossy(const QByteArray &bytes, TextEncoding encoding)
{
    const char32_t replacement = 0xFFFD;
    // The replacement joins raw UTF-32 output, so it must be four bytes in host order, as
    // fromUtf32() reads them.
    const QByteArray rep(reinterpret_cast<const char *>(&replacement), 4);
    return fromUtf32(convert(bytes, kUtf32, iconvName(encoding), Mode::Lossy, 1, rep).value_or(QByteArray()));
}

} // namespace platform
