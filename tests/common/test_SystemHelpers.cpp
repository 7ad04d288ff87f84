/*
 * Checks the helpers that report the system version, read property lists from the bundle, keep
 * Finder-like attributes on files and convert four-character codes. The version tests put a chosen
 * version, or none, in place of the real one and compare what the helpers derive from it. The
 * other tests work on the application's own bundle, on running processes and on a file in a fresh
 * folder.
 */
#include "Common/SystemHelpers.h"

#include "Common/BundleSupport.h"
#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"
#include "platform/SystemVersion_p.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The version set for a test outlives the test body, so tests that set one use this fixture.
// TearDown also runs after a failed assertion, and later tests see the real version again.
class SystemVersionTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::resetSystemVersionForTesting(); }
};

TEST(SystemHelpers, ReleaseNumberFromAppKitVersion)
{
    // The cases sit on both sides of the limits. A fraction does not round up: 577.9 still gives
    // 1000 and 578 gives 1010, just as 1265.5 gives 10090 and 1266 gives 10100. Values beyond the
    // last limit stay at 10100.
    const struct
    {
        double appKit;
        int release;
    } cases[] = {
        {0, 1000},     {577, 1000},     {577.9, 1000}, {578, 1010},      {620, 1010},   {663, 1020},
        {743, 1030},   {824, 1040},     {949, 1050},   {1038.36, 10060}, {1138, 10070}, {1187, 10080},
        {1265, 10090}, {1265.5, 10090}, {1266, 10100}, {2000, 10100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(osVersionFromAppKitVersion(c.appKit), c.release) << c.appKit;
}

TEST_F(SystemVersionTest, VersionTestsFollowTheSystem)
{
    const struct
    {
        platform::SystemVersion version;
        // The last hex digit holds the patch number and stops at 9, so 10.4.11 gives 0x1049. For
        // 10.5.8 the digits are simply 0x1058.
        unsigned gestalt;
        // The named release itself counts as after: 10.4.11 answers true for 10.4 and 10.9.0
        // answers true for 10.9. The bundle form of the droplet begins between 10.5.8 and 10.6.8.
        bool dropletBundle, after10_4, after10_9, after10_10;
    } cases[] = {
        {{10, 3, 9}, 0x1039, false, false, false, false}, {{10, 4, 11}, 0x1049, false, true, false, false},
        {{10, 5, 8}, 0x1058, false, true, false, false},  {{10, 6, 8}, 0x1068, true, true, false, false},
        {{10, 9, 0}, 0x1090, true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.gestalt);
        platform::setSystemVersionForTesting(c.version);
        EXPECT_EQ(osVersionFromGestaltManager(), c.gestalt);
        EXPECT_EQ(isDropletApplicationBundle(), c.dropletBundle);
        // AppleTalk support ends where the droplet bundle begins, so the two answers are opposites
        // in each case.
        EXPECT_EQ(isSystemSupportedAppleTalk(), !c.dropletBundle);
        EXPECT_TRUE(isOSVer_After10_2());
        EXPECT_EQ(isOSVer_After10_4(), c.after10_4);
        EXPECT_EQ(isOSVer_After10_9(), c.after10_9);
        EXPECT_EQ(isOSVer_After10_10(), c.after10_10);
    }
}

TEST_F(SystemVersionTest, FailedGestaltAnswersZeroAndLogs)
{
    // No version at all makes the lookup fail. Callers then get 0 and the older behaviour, not an
    // error.
    platform::setSystemVersionForTesting(std::nullopt);
    platform::log::Capture log;
    EXPECT_EQ(osVersionFromGestaltManager(), 0u);
    EXPECT_FALSE(isDropletApplicationBundle());
    EXPECT_TRUE(log.contains(QStringLiteral("### Gestalt failed")));
}

TEST(SystemHelpers, DictionaryNamedReadsOnlyExistingPlistResources)
{
    const auto misc = DictionaryNamed(QStringLiteral("miscellaneous"), BSPrincipalBundle());
    // The result is dereferenced below, so its absence has to end the test here.
    ASSERT_TRUE(misc);
    EXPECT_TRUE(misc->contains(QStringLiteral("Lobpress")));
    EXPECT_FALSE(DictionaryNamed(QStringLiteral("no-such-resource"), BSPrincipalBundle()));
    EXPECT_FALSE(DictionaryNamed(QString(), BSPrincipalBundle()));
    EXPECT_FALSE(DictionaryNamed(QStringLiteral("miscellaneous"), nullptr));

    QVariantMap dictionary;
    // An invalid value adds no entry at all, so the key "a" is missing from the result and not
    // present with an empty value.
    SetIfObjectForKey(dictionary, QVariant(), QStringLiteral("a"));
    SetIfObjectForKey(dictionary, QStringLiteral("x"), QStringLiteral("b"));
    EXPECT_EQ(dictionary, (QVariantMap{{QStringLiteral("b"), QStringLiteral("x")}}));
}

TEST(SystemHelpers, InvisibleFlagAndTypeCreatorLiveInExtendedAttributes)
{
    const QString folder = testenv::freshDirectory(QStringLiteral("finder"));
    const QString path = folder + QStringLiteral("/doc.txt");
    {
        // The inner scope closes the file, which writes the content out before the attributes are
        // touched.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
    }
    EXPECT_FALSE(isFileInVisible(folder + QStringLiteral("/missing")));
    EXPECT_FALSE(isFileInVisible(path));
    // The first attempt to set the flag doubles as the probe for attribute support. Skipping here
    // also leaves out the type and creator checks below, which need the same support.
    if (!setFileInVisible(path, true))
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_TRUE(isFileInVisible(path));
    EXPECT_TRUE(setFileInVisible(path, false));
    EXPECT_FALSE(isFileInVisible(path));

    // Codes are passed in single quotes and stored without them, so 'TEXT' reads back as TEXT.
    changeFileTypeAndCreator(path, QStringLiteral("'TEXT'"), QStringLiteral("'ttxt'"));
    EXPECT_EQ(fileTypeCode(path), QStringLiteral("TEXT"));
    EXPECT_EQ(fileCreatorCode(path), QStringLiteral("ttxt"));
    changeFileTypeAndCreator(path, QStringLiteral("TEXT"), QStringLiteral("'toolong'"));
    EXPECT_EQ(fileTypeCode(path), QStringLiteral("TEXT")) << "malformed codes change nothing";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("content"));
}

TEST(SystemHelpers, FourCharCodesAndProcessHelpers)
{
    // The first character goes into the highest byte: T, E, X, T are 0x54, 0x45, 0x58, 0x54. A
    // text that is not four characters long gives 0.
    EXPECT_EQ(fourCharCodeFromString(QStringLiteral("TEXT")), 0x54455854u);
    EXPECT_EQ(stringFromFourCharCode(0x54455854u), QStringLiteral("TEXT"));
    EXPECT_EQ(fourCharCodeFromString(QStringLiteral("TOOLONG")), 0u);

    quint32 signature = 0;
    EXPECT_EQ(signatureOfThisApplication(&signature), kNoErr);
    const QString declared =
        BSPrincipalBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleSignature")).toString();
    // A declared signature counts only when it has exactly four characters. Otherwise the answer
    // is four question marks, and the call still succeeds.
    EXPECT_EQ(stringFromFourCharCode(signature), declared.size() == 4 ? declared : QStringLiteral("????"));

    // Starting at -1 shows that the 0 was written by the call. Finding no process is a result, not
    // an error.
    int count = -1;
    EXPECT_EQ(countProcess(fourCharCodeFromString(QStringLiteral("Zq9!")), &count), kNoErr);
    EXPECT_EQ(count, 0);
}

} // namespace
