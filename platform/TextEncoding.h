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
    DOSLatin1 = 0x80000410, ///< code page 850
    GBK = 0x80000631,       ///< GBK (code page 936)
};

/// The iconv name of the encoding.
const char *iconvName(TextEncoding encoding);
/// The encoding for a stored number; nullopt for numbers we do not know.
std::optional<TextEncoding> textEncodingFromNumber(unsigned number);

/// The system's default C-string encoding: UTF-8 on Linux.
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
