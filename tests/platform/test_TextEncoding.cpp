/*
 * Runs pairs of text and bytes through encode() and decode(), which return nothing on failure,
 * then sets these strict calls against the lossy ones, which always give a result with substitutes
 * in it.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextEncoding, StrictAndLossyConversions)
{
    struct Case
    {
        TextEncoding enc;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {TextEncoding::UTF8, QStringLiteral("é漢"), QByteArray("\xc3\xa9\xe6\xbc\xa2")},
        {TextEncoding::ShiftJIS, QStringLiteral("漢字"), QByteArray("\x8a\xbf\x8e\x9a")},
        {TextEncoding::ShiftJIS, QString(QChar(0xFF5E)), QByteArray("\x81\x60")}, // CP932's wave dash
        {TextEncoding::JapaneseEUC, QStringLiteral("漢"), QByteArray("\xb4\xc1")},
        {TextEncoding::DOSLatin1, QStringLiteral("é"), QByteArray("\x82")},
        {TextEncoding::WindowsCP1252, QStringLiteral("€"), QByteArray("\x80")},
        {TextEncoding::GBK, QStringLiteral("汉"), QByteArray("\xba\xba")},
    };
    for (const auto &c : cases) {
        // No expected value is FAIL, so a conversion that returns nothing shows up as a mismatch.
        EXPECT_EQ(encode(c.text, c.enc).value_or("FAIL"), c.bytes) << iconvName(c.enc);
        EXPECT_EQ(decode(c.bytes, c.enc).value_or(QStringLiteral("FAIL")), c.text) << iconvName(c.enc);
    }
    // One character without a place in the encoding refuses the whole string, though a and b would
    // convert; the lossy call gives a?b.
    EXPECT_FALSE(encode(QStringLiteral("a漢b"), TextEncoding::DOSLatin1));
    EXPECT_EQ(encodeLossy(QStringLiteral("a漢b"), TextEncoding::DOSLatin1), QByteArray("a?b"));
    // The byte 0xFF never occurs in UTF-8.
    EXPECT_FALSE(decode(QByteArray("\xff\xfe"), TextEncoding::UTF8));
    EXPECT_EQ(decodeLossy(QByteArray("a\xff"), TextEncoding::UTF8), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(defaultCStringEncoding(), TextEncoding::UTF8);
    EXPECT_EQ(textEncodingFromNumber(8), TextEncoding::ShiftJIS);
    EXPECT_FALSE(textEncodingFromNumber(9999));
}
