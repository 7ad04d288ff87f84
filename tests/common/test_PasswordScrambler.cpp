/*
 * Checks a keyed, reversible scrambling of ASCII text into lowercase hex digits. The first byte is
 * a start value taken from the clock, and a later byte depends on the key, which repeats when it
 * is too short, and on the scrambled byte before it. Failure is reported as a null string, which
 * is distinct from the empty string that an empty text gives. The key itself is a user default
 * with a built-in fallback.
 */
#include "Common/PasswordScrambler.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>
#include <ctime>
#include <gtest/gtest.h>

namespace {

const QString kKey = QString::fromLatin1(kDefaultSecureValueKey);

bool isLowerHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    return hex.match(text).hasMatch();
}

} // namespace

TEST(PasswordScrambler, RoundTripsAsciiWithAnyKey)
{
    QString printable;
    // Covers the 95 printable characters, from space to tilde; 0x7F is the DEL control character.
    for (char c = ' '; c < 0x7F; ++c)
        printable += QLatin1Char(c);
    const struct
    {
        QString key;
        QString plain;
    } cases[] = {
        {kKey, QString(QLatin1String(""))},
        {kKey, QStringLiteral("secret")},
        {kKey, QStringLiteral("0123456789abcdefghijklmno")}, // 25 bytes: the key wraps
        {kKey, printable},
        {QStringLiteral("k"), QStringLiteral("password")},
        {QString(), QStringLiteral("empty key")},
    };
    for (const auto &c : cases) {
        const QString scrambled = encryptString(c.key, c.plain);
        // Two digits for the start byte and two for each character: "secret" gives 2 + 2 * 6 = 14.
        EXPECT_EQ(scrambled.size(), 2 + 2 * c.plain.size());
        EXPECT_TRUE(isLowerHex(scrambled)) << scrambled.toStdString();
        const QString back = decryptString(c.key, scrambled);
        // Tested apart from the comparison below because Qt treats a null and an empty string as
        // equal.
        EXPECT_FALSE(back.isNull());
        EXPECT_EQ(back, c.plain) << c.plain.toStdString();
    }
}

TEST(PasswordScrambler, SameSecondGivesSameScramble)
{
    // The start byte follows the clock's seconds; retry when a second boundary
    // falls between the two calls.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const QString first = encryptString(kKey, QStringLiteral("same"));
        const QString second = encryptString(kKey, QStringLiteral("same"));
        // The clock moved on, so the two start bytes may differ and the pair proves nothing.
        if (std::time(nullptr) != before)
            continue;
        EXPECT_EQ(first, second);
        return;
    }
    GTEST_SKIP() << "the clock kept crossing second boundaries";
}

TEST(PasswordScrambler, UnscramblesKnownValues)
{
    // Undoing a byte means XOR with the key byte, then subtracting the scrambled byte before it,
    // plus 255 when the result is negative. For "0019f00a" with key "ab": 0x19 ^ 0x61 = 120, less
    // 0, is x; 0xf0 ^ 0x62 = 146, less 25, is 121, y; 0x0a ^ 0x61 = 107, less 240, is -133, plus
    // 255 is 122, z.
    const struct
    {
        QString key;
        QString scrambled;
        QString plain;
    } cases[] = {
        {kKey, QStringLiteral("10160a"), QStringLiteral("ab")},
        // Key "ab" wraps after two bytes; the last byte needs the modulo step.
        {QStringLiteral("ab"), QStringLiteral("0019f00a"), QStringLiteral("xyz")},
        {QStringLiteral("ab"), QStringLiteral("0019F00A"), QStringLiteral("xyz")},
        {kKey, QStringLiteral("7f"), QString(QLatin1String(""))},
        // A zero byte adds nothing.
        {kKey, QStringLiteral("ff67"), QString(QLatin1String(""))},
    };
    for (const auto &c : cases) {
        const QString plain = decryptString(c.key, c.scrambled);
        EXPECT_FALSE(plain.isNull()) << c.scrambled.toStdString();
        EXPECT_EQ(plain, c.plain) << c.scrambled.toStdString();
    }
    EXPECT_EQ(Decryption("ab", "0019f00a"), QByteArray("xyz"));
}

TEST(PasswordScrambler, RefusesWhatItCannotHandle)
{
    // Not hexadecimal, an odd number of digits, nothing at all, or bytes outside ASCII.
    for (const char *scrambled : {"", "1", "abc", "10160", "zz", "1016xa", "10 60a", "00ff"})
        EXPECT_TRUE(decryptString(kKey, QString::fromLatin1(scrambled)).isNull()) << scrambled;
    EXPECT_TRUE(decryptString(kKey, QStringLiteral("10\u00E9a")).isNull());

    EXPECT_TRUE(encryptString(kKey, QStringLiteral("caf\u00E9")).isNull());
    EXPECT_TRUE(encryptString(QStringLiteral("k\u00E9y"), QStringLiteral("abc")).isNull());

    EXPECT_TRUE(stringByCString(nullptr).isNull());
    EXPECT_TRUE(stringByCString("caf\xC3\xA9").isNull());
    EXPECT_EQ(stringByCString("abc"), QStringLiteral("abc"));
    // 25 characters need 2 + 2 * 25 = 52 digits; the length has room for one character more.
    EXPECT_EQ(encryptionBufLen(25), 53);
}

TEST(PasswordScrambler, KeyIsASettingWithTheBuiltInDefault)
{
    auto &defaults = platform::UserDefaults::standard();
    const QString keyName = QString::fromLatin1(kSecureValueKeyDefault);
    // The defaults are shared by the process, so a value set earlier must go before the fallback
    // can be seen.
    defaults.removeObject(keyName);
    EXPECT_EQ(secureValueKey(), QStringLiteral("gravelpeak=sumo_flit"));

    defaults.setObject(keyName, QStringLiteral("site-key"));
    EXPECT_EQ(secureValueKey(), QStringLiteral("site-key"));
    const QString scrambled = encryptString(secureValueKey(), QStringLiteral("pin"));
    // Giving the key literally proves that the stored setting, not the fallback, did the
    // scrambling.
    EXPECT_EQ(decryptString(QStringLiteral("site-key"), scrambled), QStringLiteral("pin"));
    defaults.removeObject(keyName);
}
