/*
 * Turns ASCII text into hexadecimal digits and back with a chained cipher: each plain byte is
 * added to the scrambled byte before it, modulo 255, and the sum is XORed with a key byte. The
 * QString functions check for ASCII and hand the bytes to Encryption or Decryption, which must
 * agree on the modulus, the key position and the leading start byte. A null QString means refusal,
 * while an empty one is a real value, so callers must tell the two apart. The only state kept here
 * is the one-time registration of the default key.
 */
#include "Common/PasswordScrambler.h"

#include "platform/UserDefaults.h"

#include <QVariantMap>
#include <ctime>
#include <mutex>
#include <random>

namespace {

// The running sum is taken modulo 255, so every ASCII byte survives the round trip.
constexpr int kModulus = 255;
constexpr unsigned char kAsciiLimit = 0x80;
const char kHexDigits[] = "0123456789abcdef";

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would pass this comparison
        // without the cast.
        if (static_cast<unsigned char>(c) >= kAsciiLimit)
            return false;
    }
    return true;
}

std::optional<QByteArray> asciiBytes(const QString &text)
{
    for (const QChar c : text) {
        // Checked before toLatin1(), which would replace characters outside Latin-1 without
        // reporting it.
        if (c.unicode() >= kAsciiLimit)
            return std::nullopt;
    }
    return text.toLatin1();
}

// An empty key acts as a key of one zero byte.
unsigned char keyByte(const QByteArray &key, qsizetype index)
{
    // This also keeps the modulo below from dividing by zero.
    if (key.isEmpty())
        return 0;
    return static_cast<unsigned char>(key[index % key.size()]);
}

void appendHex(QByteArray &out, unsigned value)
{
    out.append(kHexDigits[(value >> 4) & 0x0F]);
    out.append(kHexDigits[value & 0x0F]);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A start byte that stays the same within one second, as before, without
// re-seeding the process-wide rand() generator that other code may use.
unsigned startByte()
{
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return static_cast<unsigned>(generator() % kModulus);
}

} // namespace

QString secureValueKey()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        platform::UserDefaults::standard().registerDefaults(
            {{QString::fromLatin1(kSecureValueKeyDefault), QString::fromLatin1(kDefaultSecureValueKey)}});
    });
    const QString key = platform::UserDefaults::standard().stringForKey(QString::fromLatin1(kSecureValueKeyDefault));
    // Only a null answer falls back to the built-in key; a stored empty text is used as it is.
    return key.isNull() ? QString::fromLatin1(kDefaultSecureValueKey) : key;
}

QByteArray Encryption(const QByteArray &key, const QByteArray &plain)
{
    QByteArray out;
    out.reserve(encryptionBufLen(plain.size()));
    unsigned prev = startByte();
    appendHex(out, prev);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const unsigned c = static_cast<unsigned char>(plain[i]);
        // With prev 250, 'A' (65) and key byte 1, the sum is 315 % 255 = 60, and 60 ^ 1 = 61 is
        // written as "3d".
        const unsigned sum = (prev + c) % kModulus;
        const unsigned scrambled = sum ^ keyByte(key, i);
        appendHex(out, scrambled);
        // The chain runs on the scrambled byte, which Decryption can read straight from its input.
        prev = scrambled;
    }
    return out;
}

std::optional<QByteArray> Decryption(const QByteArray &key, const QByteArray &scrambled)
{
    // Two digits hold the start byte alone and unscramble to an empty text.
    if (scrambled.size() < 2 || scrambled.size() % 2 != 0)
        return std::nullopt;
    QByteArray plain;
    plain.reserve(scrambled.size() / 2);
    int prev = -1;
    for (qsizetype i = 0; i < scrambled.size(); i += 2) {
        const int high = hexValue(scrambled[i]);
        const int low = hexValue(scrambled[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const int c = (high << 4) | low;
        if (prev < 0) {
            prev = c;
            continue;
        }
        // The first pair is the start byte and uses no key byte, so the pair at i = 2 takes key
        // byte 0.
        const int x = c ^ keyByte(key, i / 2 - 1);
        // Undoes the modulo: for prev 250 and x 60 the sum had wrapped, and 60 - 250 + 255 gives
        // 65 again; for prev 10 and x 75 the plain difference is 65.
        const int byte = prev < x ? x - prev : x - prev + kModulus;
        if (byte >= kAsciiLimit)
            return std::nullopt;
        if (byte != 0)
            plain.append(static_cast<char>(byte));
        prev = c;
    }
    return plain;
}

QString encryptString(const QString &key, const QString &plain)
{
    const auto keyBytes = asciiBytes(key);
    const auto plainBytes = asciiBytes(plain);
    if (!keyBytes || !plainBytes)
        return QString();
    return QString::fromLatin1(Encryption(*keyBytes, *plainBytes));
}

QString decryptString(const QString &key, const QString &scrambled)
{
    const auto keyBytes = asciiBytes(key);
    const auto scrambledBytes = asciiBytes(scrambled);
    if (!keyBytes || !scrambledBytes)
        return QString();
    const auto plain = Decryption(*keyBytes, *scrambledBytes);
    if (!plain)
        return QString();
    // An empty result is a valid (empty) password, not a failure.
    return plain->isEmpty() ? QString(QLatin1String("")) : QString::fromLatin1(*plain);
}

QString stringByCString(const char *bytes)
{
    if (!bytes)
        return QString();
    const QByteArray data(bytes);
    if (!isAscii(data))
        return QString();
    return QString::fromLatin1(data);
}
