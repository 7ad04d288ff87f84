// Canonical <-> server tag form through a convert table.

#include "Lobpress/options/PrintOptionConverter.h"
#include "platform/LoginName.h"
#include "platform/SystemLog.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The directory comes in as a string literal macro from the build, joined to the file name at
// compile time. The expected values below depend on the entries and their order in this table.
const QString kSampleTable = QStringLiteral(LOBPRESS_TEST_DATA_DIR "/ConvertTableSample.plist");

// The converter is one instance shared by the whole process, so the table path is set before each
// test and cleared after it. Tests may therefore point it at another table without restoring it
// themselves.
class ConvertTableTest : public ::testing::Test
{
protected:
    void SetUp() override { conv().setConvertTablePath(kSampleTable); }
    void TearDown() override { conv().setConvertTablePath(QString()); }
    static PrintOptionConverter &conv() { return PrintOptionConverter::sharedInstance(); }
};

// The value is a QVariant because the type matters on both sides: switches may arrive as text or
// as a real boolean, and tags may be numbers, strings or booleans.
struct ToTagCase
{
    const char *keyword;
    QVariant value;
    QVariant tag; // invalid: dropped
};

TEST_F(ConvertTableTest, CanonicalValuesBecomeTagValues)
{
    // In a family the digits are added to the entry's tagValue: Tray3 gives 3 + 10 = 13, and
    // "abc7x" under Count gives 7 + 5 = 12. Secure ignores case and takes other text as false.
    // Gamma multiplies by ten and Shrink divides by ten, both returning text.
    const ToTagCase cases[] = {
        {"Tray", QStringLiteral("Auto"), qlonglong(0)},
        {"Tray", QStringLiteral("TrayStock"), QStringLiteral("99")}, // plain items win over the family
        {"Tray", QStringLiteral("Tray3"), qlonglong(13)},            // family: number + tagValue
        {"Tray", QStringLiteral("Tray"), QVariant()},                // family prefix without digits
        {"Tray", QStringLiteral("Bin2"), QVariant()},                // matches nothing
        {"Count", QStringLiteral("abc7x"), qlonglong(12)},           // empty prefix takes any digits
        {"Count", QStringLiteral("none"), QVariant()},
        {"Secure", QStringLiteral("True"), true},
        {"Secure", QStringLiteral("true"), true},
        {"Secure", QStringLiteral("False"), false},
        {"Secure", QStringLiteral("yes"), false},
        {"Secure", true, true},
        {"JobPassword", true, QVariant()},                      // a boolean matches as "True"
        {"Gamma", QStringLiteral("1.8"), QStringLiteral("18")}, // exact decimal, no 17.999…
        {"Gamma", QStringLiteral("0.1"), QStringLiteral("1")},
        {"Gamma", QStringLiteral("-2.25"), QStringLiteral("-22.5")},
        {"Shrink", QStringLiteral("3"), QStringLiteral("0.3")},
        {"Name", QStringLiteral("a\\b"), QStringLiteral("a\\b")},
        {"Unknown", QStringLiteral("x"), QVariant()}, // no entry: dropped
    };
    for (const ToTagCase &c : cases) {
        // One keyword per call, so whatever comes out belongs to this case and first() is enough
        // to fetch it.
        const QVariantMap tags = conv().toInputMgrFormat({{QString::fromLatin1(c.keyword), c.value}});
        SCOPED_TRACE(std::string(c.keyword) + "=" + c.value.toString().toStdString());
        // A value that cannot be converted must leave no key behind, not a key with an invalid
        // value.
        if (!c.tag.isValid()) {
            EXPECT_TRUE(tags.isEmpty());
            continue;
        }
        ASSERT_EQ(tags.size(), 1);
        const QVariant got = tags.first();
        // QVariant lets different numeric types compare equal, so a qlonglong 1 would pass for
        // true. The type is therefore checked on its own.
        EXPECT_EQ(got.typeId(), c.tag.typeId());
        EXPECT_EQ(got, c.tag);
    }
}

// The reverse direction of ToTagCase: a tag as it comes from the server and the canonical value
// expected for it.
struct ToPpdCase
{
    const char *tag;
    QVariant value;
    QVariant keyword; // invalid: dropped
};

TEST_F(ConvertTableTest, TagValuesBecomeCanonicalValues)
{
    // A family subtracts what the other direction added: 13 - 10 gives Tray3, and 12 - 5 gives
    // "7", without the letters that once stood around it. For SEC just 1 and true mean true.
    // COPIES is padded to three digits, and yen signs become backslashes, a change the forward
    // direction does not make.
    const ToPpdCase cases[] = {
        {"TRAY", qlonglong(0), QStringLiteral("Auto")},
        {"TRAY", QStringLiteral("99"), QStringLiteral("TrayStock")},
        {"TRAY", qlonglong(13), QStringLiteral("Tray3")},
        {"COUNT", qlonglong(12), QStringLiteral("7")},
        {"FAMFIRST", qlonglong(0), QStringLiteral("Level0")}, // a family placed first takes every value
        {"FMT", qlonglong(4), QStringLiteral("%s1004")},      // table text is never a printf format
        {"SEC", qlonglong(1), true},
        {"SEC", true, true},
        {"SEC", qlonglong(2), false},
        {"SEC", QStringLiteral("0"), false},
        {"GAMMA", QStringLiteral("18"), QStringLiteral("1.8")},
        {"GAMMA", qlonglong(25), QStringLiteral("2.5")},
        {"GAMMA", QStringLiteral("1"), QStringLiteral("0.1")},
        {"GAMMA", QStringLiteral("0.25"), QStringLiteral("0.0")}, // 0.025: halves to even at the pattern
        {"SHRINK", QStringLiteral("0.3"), QStringLiteral("3")},
        {"COPIES", QStringLiteral("7"), QStringLiteral("007")},
        {"NAME", QString(QChar(0x00A5)) + QStringLiteral("share") + QChar(0x00A5) + u'x', QStringLiteral("\\share\\x")},
        {"NOBODY", QStringLiteral("1"), QVariant()},
    };
    for (const ToPpdCase &c : cases) {
        const QVariantMap out = conv().toPpdKeywordFormat({{QString::fromLatin1(c.tag), c.value}});
        SCOPED_TRACE(std::string(c.tag) + "=" + c.value.toString().toStdString());
        if (!c.keyword.isValid()) {
            EXPECT_TRUE(out.isEmpty());
            continue;
        }
        ASSERT_EQ(out.size(), 1);
        // Distinguishes the boolean true from a number or text, as in the forward test.
        EXPECT_EQ(out.first().typeId(), c.keyword.typeId());
        EXPECT_EQ(out.first(), c.keyword);
    }
}

// Some settings need more than a lookup of one tag: the file format takes its resolution from a
// second tag, and the user ID kind has no tag of its own.
TEST_F(ConvertTableTest, TagsTheTableCannotExpress)
{
    struct Case
    {
        QVariantMap tags;
        QString key;
        QVariant expected; // invalid: absent
    };
    // SP_TFDPI matters for TIFF, where "1200" selects 1200 dpi and "0" ends at 600. Codes outside
    // the known set give no key at all. CL_RGBMD is accepted as a number as well as text.
    const Case cases[] = {
        {{{"SP_SAVEFT", "2"}}, "OVSaveFile", QStringLiteral("PDF600dpi")},
        {{{"SP_SAVEFT", "1"}, {"SP_TFDPI", "1200"}}, "OVSaveFile", QStringLiteral("TIFF1200dpi")},
        {{{"SP_SAVEFT", "1"}, {"SP_TFDPI", "0"}}, "OVSaveFile", QStringLiteral("TIFF600dpi")},
        {{{"SP_SAVEFT", "0"}}, "OVSaveFile", QStringLiteral("None")},
        {{{"SP_SAVEFT", "3"}}, "OVSaveFile", QVariant()},
        {{{"CL_RGBMD", qlonglong(3)}}, "OVRGBColorCorrect", QStringLiteral("AdobeRGB")},
        {{{"CL_RGBMD", "7"}}, "OVRGBColorCorrect", QStringLiteral("sRGBAutoOnSitePhoto")},
        {{{"CL_RGBMD", "8"}}, "OVRGBColorCorrect", QVariant()},
        // The user-ID kind travels only as the user ID it chose.
        {{{"AU_UID", platform::loginName()}}, "AuthJobUserIdType", QStringLiteral("Login")},
        {{{"AU_UID", "operator7"}}, "AuthJobUserIdType", QStringLiteral("Input")},
        {{{"AU_UID", ""}}, "AuthJobUserIdType", QStringLiteral("Input")},
        {{{"SP_SAVEFT", "0"}}, "AuthJobUserIdType", QVariant()}, // no user ID, no kind
    };
    for (const Case &c : cases) {
        const QVariantMap out = conv().toPpdKeywordFormat(c.tags);
        // Looks at one key instead of the whole result, because a tag may also produce other
        // keywords through the table.
        EXPECT_EQ(out.value(c.key), c.expected) << c.key.toStdString();
    }
    // Starts with both automatic sRGB keys already in the result, as the step has to remove them
    // and not merely avoid adding them.
    QVariantMap result{{"OVSRGBAuto", "True"}, {"OVSRGBAutoType", "sRGBAutoScene"}};
    // The value "9" yields no color correction of its own, so the empty result shows that the
    // removal does not depend on a known code.
    PrintOptionConverter::_extraProcessToPpdKeywordFormat({{"CL_RGBMD", "9"}}, {}, result);
    EXPECT_TRUE(result.isEmpty()) << "the automatic sRGB keys go whenever CL_RGBMD comes";
}

// Forces failures in both directions with recognisable password texts, then searches the log for
// them.
TEST_F(ConvertTableTest, FailuresAreLoggedWithoutPasswordValues)
{
    platform::log::Capture capture;
    // Neither value has a match, so the result is empty, but each failure must still name its tag
    // in the log.
    EXPECT_TRUE(conv().toInputMgrFormat({{"Tray", "Bin2"}, {"JobPassword", "hunter2"}}).isEmpty());
    EXPECT_TRUE(capture.contains(QStringLiteral("### ## \"\" can't convert to tagValue for \"TRAY\"")));
    EXPECT_TRUE(capture.contains(QStringLiteral("### ## \"\" can't convert to tagValue for \"PWD\"")));
    // The refused password does not stop the other tags. No plain item is expected for 55, and the
    // Tray family can take it as a number, so the Tray key must be there.
    EXPECT_TRUE(conv().toPpdKeywordFormat({{"PWD", "7-secret"}, {"SEC", "x"}, {"TRAY", "55"}}).contains("Tray"));
    EXPECT_TRUE(capture.containsPart(QStringLiteral("### ## \"\" can't convert to optionKeyword for \"PWD\"")));
    // The capture covers both calls above, so each line is searched for both passwords, not just
    // the messages expected here.
    for (const QString &line : capture.lines())
        EXPECT_FALSE(line.contains(QLatin1String("hunter2")) || line.contains(QLatin1String("7-secret")))
            << line.toStdString();
}

// Having nothing to convert and having no table both end in an empty map, so callers get a result
// they can use either way.
TEST_F(ConvertTableTest, MissingTableOrInputGivesEmptyResults)
{
    EXPECT_TRUE(conv().toInputMgrFormat({}).isEmpty());
    EXPECT_TRUE(conv().toPpdKeywordFormat({}).isEmpty());
    // A fresh directory makes sure that no file of this name is left from an earlier run.
    conv().setConvertTablePath(testenv::freshDirectory("notable") + "/missing.plist");
    EXPECT_TRUE(conv().convertTable().isEmpty());
    EXPECT_TRUE(conv().toInputMgrFormat({{"Tray", "Auto"}}).isEmpty());
    EXPECT_TRUE(conv().toPpdKeywordFormat({{"TRAY", 0}}).isEmpty());
}

TEST_F(ConvertTableTest, TableIsReadAgainWhenItsFileChanges)
{
    const QString dir = testenv::freshDirectory("reload");
    const QString path = dir + "/Table.plist";
    // ASSERT_TRUE returns from this lambda alone, so after a failed open the test goes on and
    // fails at the key comparison. The QFile closes when the lambda ends, which puts the full text
    // on disk before the converter reads it.
    auto write = [&](const char *tag) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An entry with nothing but a tagKey is enough: the test looks at the resulting key, which
        // tells which version of the table was used.
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                           "<key>Name</key><dict><key>tagKey</key><string>")
                + tag + "</string></dict></dict></plist>");
    };
    write("A1");
    conv().setConvertTablePath(path);
    // This conversion loads the first version, so the next one has an old table in memory that
    // must be replaced.
    EXPECT_EQ(conv().toInputMgrFormat({{"Name", "x"}}).keys(), QStringList{"A1"});
    write("B22"); // a different size, whatever the file system's time resolution
    // The path was not set again, so the converter has to notice the new contents by itself.
    EXPECT_EQ(conv().toInputMgrFormat({{"Name", "x"}}).keys(), QStringList{"B22"});
}

TEST_F(ConvertTableTest, SmallHelpers)
{
    // Takes the first run of digits and stops there: "Tray12a3" gives 12, not 123 or 3.
    EXPECT_EQ(conv()._suffixNumber("Tray12a3"), QVariant(qlonglong(12)));
    EXPECT_FALSE(conv()._suffixNumber("Tray").isValid());
    EXPECT_FALSE(conv()._addNumber(QVariant(), 1).isValid());
    // Text and numbers may be mixed, and the sum is a qlonglong in either case.
    EXPECT_EQ(conv()._addNumber("4", qlonglong(5)), QVariant(qlonglong(9)));
    {
        // Sums beyond 64 bits are refused, whichever way they leave the range.
        platform::log::Capture log;
        EXPECT_FALSE(conv()._addNumber("9223372036854775807", 10).isValid());
        // The smallest 64-bit value is written as a subtraction because its digits without the
        // sign do not fit in a long long literal.
        EXPECT_FALSE(conv()._addNumber(qlonglong(-9223372036854775807LL - 1), "-1").isValid());
        // This sum lands exactly on the largest value, 9223372036854775807, and must still be
        // accepted.
        EXPECT_EQ(conv()._addNumber("9223372036854775797", 10), QVariant(qlonglong(9223372036854775807LL)));
        // One line for each of the two refused sums, and none for the accepted one.
        EXPECT_EQ(log.lines().size(), 2);
        EXPECT_TRUE(log.containsPart(QStringLiteral("\"9223372036854775807\" and \"10\" out of range, refused")));
    }
    const QVariantMap table = conv().convertTable();
    // Searches by tag key and returns the keyword of the entry; an unknown tag gives an empty
    // string.
    EXPECT_EQ(conv()._findMainKeyword(table, "COUNT"), QStringLiteral("Count"));
    EXPECT_TRUE(conv()._findMainKeyword(table, "NOPE").isEmpty());
    EXPECT_EQ(conv().inputMgrTagValue("Tray", "Tray2"), QVariant(qlonglong(12)));
    // The result is true for a map without MediaTypeWeightValue and false for one that has it.
    EXPECT_TRUE(PrintOptionConverter::mediaTypeWeightValueExist({}));
    EXPECT_FALSE(PrintOptionConverter::mediaTypeWeightValueExist({{"MediaTypeWeightValue", "1"}}));
}

TEST_F(ConvertTableTest, KeyUtilities)
{
    QVariantMap d{{"Punch", "Left"}, {"PunchHoles", "Holes2"}};
    // The parts are named by the joined key itself, split at the underscore, and their values are
    // joined with an underscore too. This differs from convertToInternalPunch, which writes
    // "LeftHoles2" without one. The separate keys are removed.
    PrintOptionConverter::joinKeyword(d, "Punch_PunchHoles");
    EXPECT_EQ(d, (QVariantMap{{"Punch_PunchHoles", "Left_Holes2"}}));
    PrintOptionConverter::splitKeyword(d, "Punch_PunchHoles");
    EXPECT_EQ(d, (QVariantMap{{"Punch", "Left"}, {"PunchHoles", "Holes2"}}));

    QVariantMap partial{{"Punch", "Left"}, {"PunchHoles", ""}};
    // An empty part counts as missing, otherwise a value such as "Left_" would arise.
    PrintOptionConverter::joinKeyword(partial, "Punch_PunchHoles");
    EXPECT_FALSE(partial.contains("Punch_PunchHoles"));
    QVariantMap boolPart{{"A", true}, {"B", "x"}};
    // A boolean part is written as "True", with a capital, the spelling the canonical values use.
    PrintOptionConverter::joinKeyword(boolPart, "A_B");
    EXPECT_EQ(boolPart.value("A_B"), QVariant("True_x"));
    QVariantMap wrongCount{{"A_B", "1_2_3"}};
    // Three values cannot be assigned to two keys, so the entry stays whole instead of losing one.
    PrintOptionConverter::splitKeyword(wrongCount, "A_B");
    EXPECT_EQ(wrongCount, (QVariantMap{{"A_B", "1_2_3"}}));

    QVariantMap s{{"K1", "a"}, {"K2", "b"}, {"K3", "c"}};
    PrintOptionConverter::swapKeywordValue(s, "K1", "K2");
    // K4 does not exist, so nothing is swapped: K3 keeps its value and no K4 appears.
    PrintOptionConverter::swapKeywordValue(s, "K3", "K4");
    EXPECT_EQ(s, (QVariantMap{{"K1", "b"}, {"K2", "a"}, {"K3", "c"}}));
}

} // namespace
