// The scrambler of secure option values (saved settings, favorites and droplet
// scripts carry them). The input's first line is the key, the rest the text: any
// scrambled text unscrambles or is refused, and scrambling round-trips.

#include "FuzzSupport.h"

#include "Common/PasswordScrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::setUp();
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype newline = input.indexOf('\n');
    const QByteArray key = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);

    // Bytes: whatever unscrambles scrambles back to text that unscrambles the same.
    if (const auto plain = Decryption(key, body)) {
        const QByteArray again = Encryption(key, *plain);
        FUZZ_CHECK(Decryption(key, again) == plain);
    }
    bool ascii = true;
    for (const char c : key + body)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && !body.contains('\0') && !key.contains('\0')) {
        const QByteArray scrambled = Encryption(key, body);
        FUZZ_CHECK(scrambled.size() == 2 + 2 * body.size());
        FUZZ_CHECK(Decryption(key, scrambled) == body);
    }

    // Texts, as the settings hold them (C strings: a NUL ends them).
    const QString keyText = QString::fromUtf8(key);
    const QString bodyText = QString::fromUtf8(body);
    (void)decryptString(keyText, bodyText);
    const QString scrambledText = encryptString(keyText, bodyText);
    if (!scrambledText.isNull() && !keyText.contains(QChar(0)) && !bodyText.contains(QChar(0)))
        FUZZ_CHECK(decryptString(keyText, scrambledText) == bodyText);
    return 0;
}
