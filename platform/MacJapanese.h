#pragma once
// Byte-level facts of Mac Japanese text that the script hand-off relies on: a
// single byte 0x5C is the yen sign, the script's own backslash is the byte 0x80,
// and a byte 0x5C or 0x80 that follows a lead byte is the second half of a
// two-byte character and must be left as it is.

namespace platform::macjapanese {

/// The yen sign (and ASCII backslash) byte.
constexpr char kYenByte = '\x5c';
/// The byte a Mac Japanese script reads as the backslash.
constexpr char kScriptBackslashByte = '\x80';

/// Whether the byte opens a two-byte character (a Shift JIS lead byte).
constexpr bool isDoubleByteLead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc);
}

} // namespace platform::macjapanese
