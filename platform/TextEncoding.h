#pragma once
// Text encodings through iconv. The numeric values are the platform's string
// encoding numbers (logged as "encoding=%d" and stored in settings), so they
// must not change.

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

enum class TextEncoding : unsigned {
    ASCII = 1,
    JapaneseEUC = 3, ///< EUC-JP
    UTF8 = 4,
    ISOLatin1 = 5,
    ShiftJIS = 8, ///< read and written as code page 932 (Windows Shift JIS)
    WindowsCP1252 = 12,
    MacRoman = 30,
    /// glibc has no Mac Japanese table: read and written as code page 932, which
    /// shares its double-byte set and its yen sign at 0x5C (Mac Japanese's own
    /// backslash at 0x80 is not produced).
    MacJapanese = 0x80000001,
    DOSLatin1 = 0x80000410, ///< code page 850
    GBK = 0x80000631,       ///< GBK (code page 936)
};

/// The iconv name of the encoding.
const char *iconvName(TextEncoding encoding);
/// The encoding for a stored number; nullopt for numbers we do not know.
std::optional<TextEncoding> textEncodingFromNumber(unsigned number);

/// The system's default C-string encoding: the codeset of the process's locale
/// (nl_langinfo(CODESET)); UTF-8 for the C locale, as Qt reads its 8-bit text, and
/// for a codeset without a number here.
TextEncoding defaultCStringEncoding();

/// Strict conversion: nullopt when a character has no form in the encoding.
std::optional<QByteArray> encode(const QString &text, TextEncoding encoding);
/// Lossy conversion: each character without a form becomes the encoding's
/// replacement byte ("?").
QByteArray encodeLossy(const QString &text, TextEncoding encoding);
/// Whether the text converts without loss.
bool canEncode(const QString &text, TextEncoding encoding);

/// Strict decoding: nullopt when the bytes are not valid in the encoding.
std::optional<QString> decode(const QByteArray &bytes, TextEncoding encoding);
/// Lossy decoding: invalid bytes become U+FFFD.
QString decodeLossy(const QByteArray &bytes, TextEncoding encoding);

} // namespace platform
