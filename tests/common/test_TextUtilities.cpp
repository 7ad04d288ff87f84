/*
 * Checks the text conversions: escaping by table and for scripts, URL encoding, sizes, booleans,
 * property lists, classic paths and leading signs. Most tests run a table of inputs and expected
 * outputs, and where two functions reverse each other they are also run as a pair. Failure looks
 * different from function to function, from unchanged text to a null string, an invalid variant or
 * an empty optional, and the tests pin down which one it is. The bundle tests read resources of
 * the main bundle, and the path test makes its own files.
 */
#include "Common/StringEscapeConverter.h"
#include "Common/TextUtilities.h"
#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using platform::TextEncoding;

namespace {

const QString kBackslash = QStringLiteral("\\");
const QString kQuote = QStringLiteral("\"");

} // namespace

TEST(StringEscapeConverter, EscapesByTableAndReverses)
{
    auto converter = StringEscapeConverter::emptyConverter();
    converter->replace(kBackslash, kBackslash + kBackslash);
    converter->replace(kQuote, kBackslash + kQuote);

    // The text a"b\c has to become a\"b\\c. The backslash added for the quote must not be doubled
    // by the backslash pair, or the quote could not be restored.
    const QString plain = QStringLiteral("a") + kQuote + QStringLiteral("b") + kBackslash + QStringLiteral("c");
    const QString escaped = QStringLiteral("a") + kBackslash + kQuote + QStringLiteral("b") + kBackslash + kBackslash
                            + QStringLiteral("c");
    EXPECT_EQ(converter->escape(plain), escaped);
    EXPECT_EQ(converter->unEscape(escaped), plain);

    // The table comes back in the order in which the pairs were added, so index 1 is the quote.
    const QVariantList table = converter->replacePattern();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[1].toMap().value(QStringLiteral("original")).toString(), kQuote);
    EXPECT_EQ(table[1].toMap().value(QStringLiteral("escaped")).toString(), kBackslash + kQuote);
}

TEST(StringEscapeConverter, FirstMatchingPairWinsNotTheLongest)
{
    // At the first character the pair for "a" already matches, so "ab" gives X and the b is left
    // over. The pair for "ab" is never reached.
    StringEscapeConverter shortFirst;
    shortFirst.replace(QStringLiteral("a"), QStringLiteral("X"));
    shortFirst.replace(QStringLiteral("ab"), QStringLiteral("Y"));
    EXPECT_EQ(shortFirst.escape(QStringLiteral("ab")), QStringLiteral("Xb"));

    // With the longer pair first, "abab a" gives Y twice, then the space, then X for the single a.
    // Whoever fills a table has to add longer texts before their own beginnings.
    StringEscapeConverter longFirst;
    longFirst.replace(QStringLiteral("ab"), QStringLiteral("Y"));
    longFirst.replace(QStringLiteral("a"), QStringLiteral("X"));
    EXPECT_EQ(longFirst.escape(QStringLiteral("abab a")), QStringLiteral("YY X"));

    // A later pair for the same plain text does not take over, and an empty
    // plain text never matches (it would never move the scan on).
    StringEscapeConverter duplicates;
    duplicates.replace(QStringLiteral("a"), QStringLiteral("1"));
    duplicates.replace(QStringLiteral("a"), QStringLiteral("2"));
    duplicates.replace(QString(), QStringLiteral("E"));
    EXPECT_EQ(duplicates.escape(QStringLiteral("aba")), QStringLiteral("1b1"));
}

TEST(TextUtilities, UrlEncodedString)
{
    // Letters, digits and the four signs - . _ ~ pass unchanged, and other characters become one
    // %XX in capital hex digits for each byte they have in the given encoding. The letter U+00E9
    // has the UTF-8 bytes C3 A9 and so becomes %C3%A9.
    const struct
    {
        QString text;
        TextEncoding encoding;
        QString expected;
    } cases[] = {
        {QStringLiteral("a&b=c d"), TextEncoding::UTF8, QStringLiteral("a%26b%3Dc%20d")},
        {QStringLiteral("100%"), TextEncoding::UTF8, QStringLiteral("100%25")},
        {QStringLiteral("\u00E9"), TextEncoding::UTF8, QStringLiteral("%C3%A9")},
        {QStringLiteral("Az09-._~"), TextEncoding::UTF8, QStringLiteral("Az09-._~")},
        {QStringLiteral(":/?#[]@!$&'()*+,;="), TextEncoding::UTF8,
         QStringLiteral("%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D")},
        // Every byte of a double-byte character is escaped, even an ASCII letter byte.
        {QStringLiteral("\u30A2x"), TextEncoding::ShiftJIS, QStringLiteral("%83%41x")},
        // A character the encoding lacks goes in as its replacement byte.
        {QStringLiteral("a\u20ACb"), TextEncoding::ShiftJIS, QStringLiteral("a%3Fb")},
        {QString(), TextEncoding::UTF8, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(urlEncodedString(c.text, c.encoding), c.expected) << c.text.toStdString();
}

TEST(TextUtilities, UrlDecodedString)
{
    // The log line is the only way to tell a failed decoding from a text that had nothing to
    // decode, as both return the text unchanged.
    const QString failure = QStringLiteral("### urlDecodedString: NOT DECODED");
    // Small hex digits are accepted, and a plus sign stays a plus and does not turn into a space.
    // Decoding fails as a whole on a bad digit, on an escape cut short, and on bytes such as FF FE
    // that are well escaped but not valid in the encoding.
    const struct
    {
        QString text;
        TextEncoding encoding;
        QString expected;
        bool logged;
    } cases[] = {
        {QStringLiteral("%41%2b+"), TextEncoding::UTF8, QStringLiteral("A++"), false},
        {QStringLiteral("%C3%A9t%C3%A9"), TextEncoding::UTF8, QStringLiteral("\u00E9t\u00E9"), false},
        {QStringLiteral("%83%41"), TextEncoding::ShiftJIS, QStringLiteral("\u30A2"), false},
        // A double-byte character whose second byte arrives unescaped.
        {QStringLiteral("%83A"), TextEncoding::ShiftJIS, QStringLiteral("\u30A2"), false},
        {QStringLiteral("%zz"), TextEncoding::UTF8, QStringLiteral("%zz"), true},
        {QStringLiteral("ab%4"), TextEncoding::UTF8, QStringLiteral("ab%4"), true},
        {QStringLiteral("%FF%FE"), TextEncoding::UTF8, QStringLiteral("%FF%FE"), true},
    };
    for (const auto &c : cases) {
        // A new capture for each case keeps the message of one failed case from counting for the
        // next.
        platform::log::Capture capture;
        EXPECT_EQ(urlDecodedString(c.text, c.encoding), c.expected) << c.text.toStdString();
        EXPECT_EQ(capture.contains(failure), c.logged) << c.text.toStdString();
    }

    // Each character here exists in both encodings. One that Shift-JIS lacks would be encoded as a
    // question mark and could not come back.
    const QString mixed = QStringLiteral("name=\u65E5\u672C & 100% / \u30A2");
    for (const auto encoding : {TextEncoding::UTF8, TextEncoding::ShiftJIS})
        EXPECT_EQ(urlDecodedString(urlEncodedString(mixed, encoding), encoding), mixed);
}

TEST(TextUtilities, ScriptEscaping)
{
    const QChar yen(0x00A5);
    const QString text = QStringLiteral("a") + kQuote + kBackslash + yen + QStringLiteral("b");
    // The quote gains one backslash, while the backslash and the yen sign each turn into two
    // backslashes. That makes five backslashes in all, the first of them before the quote.
    const QString escaped = QStringLiteral("a") + kBackslash + kQuote + kBackslash + kBackslash + kBackslash
                            + kBackslash + QStringLiteral("b");
    EXPECT_EQ(escape(text), escaped);
    // The yen sign comes back as the backslash it stood for.
    EXPECT_EQ(unEscape(escaped), QStringLiteral("a") + kQuote + kBackslash + kBackslash + QStringLiteral("b"));
    // A backslash at the very end has nothing to escape and is dropped.
    EXPECT_EQ(unEscape(QStringLiteral("x\\")), QStringLiteral("x"));
}

TEST(TextUtilities, SizeToString)
{
    // Units step by 1024. Kilobytes are cut to a whole number, so one byte short of a megabyte is
    // 1023 KB and not 1024 KB. From megabytes on there is one decimal, and gigabytes are the
    // largest unit, so 5 times 2^40 bytes are 5120.0 GB.
    const struct
    {
        quint64 bytes;
        const char *expected;
    } cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1 KB"},
        {(1u << 20) - 1, "1023 KB"},
        {1u << 20, "1.0 MB"},
        {(1ull << 30) + (1ull << 29), "1.5 GB"},
        {5ull << 40, "5120.0 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SizeToString(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
}

TEST(TextUtilities, BoolValueIfString)
{
    // Of the strings only the word true counts, in small or capital letters; "YES" and "1" do not.
    // Numbers count when they are not zero, so the number 1 and the string "1" give different
    // answers.
    const struct
    {
        QVariant value;
        bool expected;
    } cases[] = {
        {QStringLiteral("TRUE"), true},
        {QStringLiteral("true"), true},
        {QStringLiteral("YES"), false},
        {QStringLiteral("1"), false},
        {1, true},
        {0, false},
        {2.5, true},
        {false, false},
        {QVariant(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(boolValueIfString(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(TextUtilities, SmallTextHelpers)
{
    // Each of the eleven characters is replaced on its own, so the letters stay apart. The
    // replacement may be longer than one character, as the next check shows.
    EXPECT_EQ(toAllowedForWindows(QStringLiteral("a\\b/c:d;e,f*g?h\"i<j>k|l"), QStringLiteral(" ")),
              QStringLiteral("a b c d e f g h i j k l"));
    EXPECT_EQ(toAllowedForWindows(QStringLiteral("a:b"), QStringLiteral("__")), QStringLiteral("a__b"));

    // The length is in UTF-8 bytes: 1 for a, 2 for U+00E9 and 3 for U+65E5.
    EXPECT_EQ(lengthByBytes(QStringLiteral("a\u00E9\u65E5")), 6);
    EXPECT_EQ(lengthByBytes(QString()), 0);

    EXPECT_TRUE(isContain(QStringLiteral("favorite"), QStringLiteral("vor")));
    EXPECT_FALSE(isContain(QStringLiteral("favorite"), QStringLiteral("VOR")));
    // A null text is never contained, unlike in QString::contains, which finds an empty text
    // everywhere.
    EXPECT_FALSE(isContain(QStringLiteral("favorite"), QString()));

    // Replacing ignores case, so "a4" is replaced along with "A4", whereas isContain above tells
    // the cases apart.
    EXPECT_EQ(replaceOccurrencesOfString(QStringLiteral("A4 a4 b5"), QStringLiteral("A4"), QStringLiteral("Letter")),
              QStringLiteral("Letter Letter b5"));
    EXPECT_TRUE(replaceOccurrencesOfString(QString(), QStringLiteral("a"), QStringLiteral("b")).isNull());
    EXPECT_EQ(replaceOccurrencesOfString(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    // A null replacement means that nothing is done. It does not delete the matches.
    EXPECT_EQ(replaceOccurrencesOfString(QStringLiteral("abc"), QStringLiteral("b"), QString()), QStringLiteral("abc"));
}

TEST(TextUtilities, PropertyListText)
{
    // The job name holds the characters that XML has to escape and one outside ASCII, so the round
    // trip covers both.
    const QVariantMap options{{QStringLiteral("Copies"), 2},
                              {QStringLiteral("JobName"), QStringLiteral("<\u65E5 & \"x\">")},
                              {QStringLiteral("Collate"), true}};
    const QString xml = xmlDescription(options);
    ASSERT_FALSE(xml.isNull());
    const QVariant restored = restoreFromXMLString(xml);
    EXPECT_EQ(restored.toMap(), options);
    // Integers come back as 64-bit values although an int went in. The maps above still compare
    // equal because QVariant compares numbers by value, but code that checks the type has to
    // expect this.
    EXPECT_EQ(restored.toMap().value(QStringLiteral("Copies")).typeId(), QMetaType::LongLong);

    EXPECT_FALSE(restoreFromXMLString(QStringLiteral("<plist><dict><key>a</key></plist>")).isValid());
    EXPECT_FALSE(restoreFromXMLString(QStringLiteral("not a plist")).isValid());
    // One value that a property list cannot hold makes the whole description null; the entry is
    // not just left out.
    EXPECT_TRUE(xmlDescription({{QStringLiteral("bad"), QVariant()}}).isNull());
}

TEST(TextUtilities, DictionaryFromBundle)
{
    const platform::Bundle &bundle = platform::Bundle::main();
    const auto table = dictionaryFromBundle(&bundle, QStringLiteral("MeasurementUnitConverter"));
    ASSERT_TRUE(table.has_value());
    // This spelling is the key in the resource itself, so it cannot be changed here alone.
    EXPECT_TRUE(table->contains(QStringLiteral("Milimeters")));

    // A missing resource, a null bundle and a null name all end in an empty optional, so callers
    // need a single check.
    EXPECT_FALSE(dictionaryFromBundle(&bundle, QStringLiteral("NoSuchResource")).has_value());
    EXPECT_FALSE(dictionaryFromBundle(nullptr, QStringLiteral("MeasurementUnitConverter")).has_value());
    EXPECT_FALSE(dictionaryFromBundle(&bundle, QString()).has_value());

    const auto factor = newDictionaryFromBundle(&bundle, QStringLiteral("MeasurementUnitConverter"),
                                                QStringLiteral("Milimeters"));
    ASSERT_TRUE(factor.has_value());
    EXPECT_DOUBLE_EQ(factor->toDouble(), 1.0);
    EXPECT_FALSE(newDictionaryFromBundle(&bundle, QStringLiteral("NoSuchResource"), QStringLiteral("x")).has_value());
}

TEST(TextUtilities, ClassicPath)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("classic"));
    const QString app = dir + QStringLiteral("/Lobpress.app");
    // The Contents folder gives the application the shape of a bundle, which on disk is still a
    // folder.
    ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("/Contents")));
    const QString file = dir + QStringLiteral("/My File.pdf");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    const QString folderName = QFileInfo(dir).fileName();
    const QString folderPath = toClassicPath(dir);
    // A classic path separates its parts with colons and begins with the volume name. A folder
    // also ends in a colon, which is why the path of a file inside it can be made by simply
    // appending the name.
    EXPECT_TRUE(folderPath.endsWith(QLatin1Char(':') + folderName + QLatin1Char(':'))) << folderPath.toStdString();
    EXPECT_TRUE(folderPath.startsWith(classicVolumeName(dir) + QStringLiteral(":")));
    EXPECT_FALSE(folderPath.contains(QLatin1Char('/')));
    // A bundle is a folder; a file has no final colon.
    EXPECT_EQ(toClassicPath(app), folderPath + QStringLiteral("Lobpress.app:"));
    EXPECT_EQ(toClassicPath(file), folderPath + QStringLiteral("My File.pdf"));
    // The way through the parent folder and the final slash are both resolved first, so the same
    // folder gives the same path without a second colon.
    EXPECT_EQ(toClassicPath(dir + QStringLiteral("/../") + folderName + QLatin1Char('/')), folderPath);

    EXPECT_EQ(toClassicPath(QStringLiteral("/")), QStringLiteral("Macintosh HD:"));
    EXPECT_EQ(toClassicPath(dir + QStringLiteral("/missing")), QString());
    // QString treats null and empty as equal, so the comparison above cannot tell them apart. A
    // missing file gives an empty text that is not null.
    EXPECT_FALSE(toClassicPath(dir + QStringLiteral("/missing")).isNull());
}

TEST(TextUtilities, LeadingSignOf)
{
    struct Case
    {
        const char *text;
        // Both are positions in the text. After leading white space signAt is where a sign would
        // stand, and digitsAt is one further only if there is one: "  -3.5" gives 2 and 3, "12"
        // gives 0 and 0. For blank text and for a lone "-" digitsAt equals the length, so it must
        // be checked before reading there. Nothing promises a digit at that place, as "x1" shows.
        qsizetype signAt, digitsAt;
        bool negative;
    };
    const Case cases[] = {
        {"12", 0, 0, false},  {"  -3.5", 2, 3, true}, {"\t+7", 1, 2, false}, {"", 0, 0, false},
        {"   ", 3, 3, false}, {"-", 0, 1, true},      {"x1", 0, 0, false},
    };
    for (const auto &c : cases) {
        const LeadingSign s = leadingSignOf(QString::fromLatin1(c.text));
        EXPECT_EQ(s.signAt, c.signAt) << c.text;
        EXPECT_EQ(s.digitsAt, c.digitsAt) << c.text;
        EXPECT_EQ(s.negative, c.negative) << c.text;
    }
}
