// The profile (.cps) reader and favorite saving of the configuration service.

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/FavoriteFile.h"

#include "TestEnvironment.h"
#include "platform/Exception.h"
#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <gtest/gtest.h>

namespace {

// QStringLiteral builds its text at compile time, so the macro has to expand to a plain string
// literal without a trailing slash; the tests add the slash themselves.
const QString kDataDir = QStringLiteral(LOBPRESS_TEST_DATA_DIR);

using Entries = QMap<QString, QString>;

// Turns each value into text so that a dictionary can be compared with a literal table of strings.
// A value that has no text form becomes an empty string here, and a null string compares equal to
// an empty one.
Entries entriesOf(const QVariantMap &dictionary)
{
    Entries entries;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        entries.insert(it.key(), it.value().toString());
    return entries;
}

// Each name gets a directory of its own, so files of different tests don't meet. The file is
// opened without the Text flag, which keeps line ends and a byte order mark exactly as given. The
// path comes back even if the open fails; the reader under test then meets a missing file. The
// QFile closes on return, so the bytes are on disk before a caller reads them.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = testenv::freshDirectory(QStringLiteral("profile-") + name) + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// One fixture: a file name relative to kDataDir, which also supplies the test's name, and the
// entries it must give.
struct FileCase
{
    const char *file;
    Entries expected;
};

class ProfileFiles : public ::testing::TestWithParam<FileCase>
{};

// Every fixture reads without a log line: a text that is not UTF-8 is taken as
// code page 850 quietly.
TEST_P(ProfileFiles, ReadsTheKeyValueLines)
{
    const FileCase &c = GetParam();
    // Must exist before the read, or a line logged during it would be missed.
    platform::log::Capture log;
    const auto dictionary = AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(
        kDataDir + u'/' + QString::fromLatin1(c.file));
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(dictionary.has_value());
    EXPECT_EQ(entriesOf(*dictionary), c.expected);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// Shared by three fixtures that differ only in their line ends. A reader that cut only the LF of a
// CRLF would give "2.2\r" for Gamma and fail the comparison.
const Entries kProfileA{{QStringLiteral("NAME"), QStringLiteral("Profile A")},
                        {QStringLiteral("Gamma"), QStringLiteral("2.2")}};

INSTANTIATE_TEST_SUITE_P(AppPreference, ProfileFiles,
                         ::testing::Values(FileCase{"profile_crlf.cps", kProfileA},
                                           // LF line ends lose nothing of the values.
                                           FileCase{"profile_lf.cps", kProfileA},
                                           // Nor does a last line without a line end.
                                           FileCase{"profile_no_final_line_end.cps", kProfileA},
                                           // "=x", a line without "=", an empty line, "key=".
                                           FileCase{"profile_no_key.cps", {{QStringLiteral("key"), QString()}}},
                                           FileCase{"profile_cp850.cps",
                                                    {{QStringLiteral("NAME"), QStringLiteral("Café crème")},
                                                     {QStringLiteral("Gamma"), QStringLiteral("2.2")}}}),
                         [](const auto &testCase) {
                             // Test names may hold only letters, digits and underscores, so
                             // "profile_lf.cps" becomes "profile_lf_cps". Two files that differ
                             // only in punctuation would collide. The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name = testCase.param.file;
                             for (char &c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

struct TextCase
{
    const char *name;
    QString text;
    Entries expected;
};

class ProfileText : public ::testing::TestWithParam<TextCase>
{};

// Feeds the parser directly, with no file and no decoding, so a failure here lies in the line
// splitting alone.
TEST_P(ProfileText, CutsExactlyTheLineEndThatIsThere)
{
    EXPECT_EQ(entriesOf(AppPreference::_profileDictionaryWithText(GetParam().text)), GetParam().expected);
}

// The first "=" splits a line, so " \tkey =  value = more " gives the key "key " and keeps the
// second "=" in the value. In "a=1\r\r\nb=2" the first CR ends the line, and the CRLF after it
// ends an empty line that adds nothing. The names go to the test framework unchanged, so they must
// stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    AppPreference, ProfileText,
    ::testing::Values(TextCase{"EveryLineEnd",
                               QStringLiteral("a=1\rb=2\nc=3\r\nd=4\u0085e=5\u2028f=6\u2029g=7"),
                               {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}, {"g", "7"}}},
                      TextCase{"LeadingBlanksSkippedBlanksBeforeEqualsKept",
                               QStringLiteral(" \tkey =  value = more \r\n"),
                               {{"key ", "  value = more "}}},
                      TextCase{"LaterKeyWins", QStringLiteral("k=1\r\nk=2\r\n"), {{"k", "2"}}},
                      TextCase{"BlankLinesAndLoneCharacters", QStringLiteral("\r\n\r\n=\r\nx\r\n \r\n"), {}},
                      TextCase{"EmptyText", QString(), {}},
                      TextCase{"CrCrLfIsTwoLineEnds", QStringLiteral("a=1\r\r\nb=2"), {{"a", "1"}, {"b", "2"}}}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(AppPreference, ProfileOfABomFileKeepsItsFirstKey)
{
    // The escape \xBF ends at the N because N is no hex digit; a key starting with A to F would be
    // swallowed into it. If the mark were not dropped, the key would be U+FEFF followed by "NAME"
    // and the lookup of "NAME" would fail.
    const QString path = writeFile(QStringLiteral("bom.cps"), QByteArray("\xEF\xBB\xBFNAME=A\r\n"));
    const auto dictionary = AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(path);
    ASSERT_TRUE(dictionary.has_value());
    EXPECT_EQ(entriesOf(*dictionary), (Entries{{"NAME", "A"}}));
}

TEST(AppPreference, ProfileReaderFailures)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    // No path at all is answered with an empty optional, while a path to a missing file raises.
    EXPECT_FALSE(prefs.profileDictionaryWithContentsOfFile(QString()).has_value());

    const QString missing = testenv::freshDirectory(QStringLiteral("profile-missing")) + QStringLiteral("/gone.cps");
    try {
        prefs.profileDictionaryWithContentsOfFile(missing);
        // Reached only when nothing was thrown. It records the failure without ending the test, so
        // the folder case below still runs.
        ADD_FAILURE() << "a missing file raises";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.name(), QStringLiteral("File not found"));
        EXPECT_EQ(e.reason(), missing + QStringLiteral(" not found"));
    }

    // Something that exists but cannot be read as a file: nil after the log line.
    const QString folder = testenv::freshDirectory(QStringLiteral("profile-folder")) + QStringLiteral("/folder.cps");
    // A directory with a profile's name passes a test for existence but can't be read as a file,
    // which leads to the third outcome.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Created only now, so the count of one covers this read and not the cases above.
    platform::log::Capture log;
    EXPECT_FALSE(prefs.profileDictionaryWithContentsOfFile(folder).has_value());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(
        log.lines().first().startsWith(QStringLiteral("### ## fail to read \"folder.cps\" (encoding=4, error=")))
        << log.lines().first().toStdString();
}

// --- favorite saving --------------------------------------------------------------------

class FavoriteSaving : public ::testing::Test
{
protected:
    // The variable has to be set before the folder is asked for, because the path follows from it.
    // The test's own name goes into the directory, so a favorite saved by one test is not found by
    // another. value(0) gives an empty string if the list is empty, where an index would assert.
    void SetUp() override
    {
        m_user.set((testenv::freshDirectory(
                        QStringLiteral("favorites-")
                        + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                    + QStringLiteral("/Library"))
                       .toUtf8());
        m_folder = AppPreference::sharedInstance().favoriteFolderPathArray(false).value(0);
    }

    testenv::ScopedEnv m_user{"LOBPRESS_USER_LIBRARY", QByteArray()};
    QString m_folder;
};

TEST_F(FavoriteSaving, WritesTheFavoriteIntoTheCreatedFolderAndReplacesAnOldOne)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const QVariantMap first{{QStringLiteral("Copies"), QStringLiteral("2")}};
    const QVariantMap second{{QStringLiteral("Copies"), QStringLiteral("3")},
                             {QStringLiteral("Duplex"), QStringLiteral("On")}};
    // The save below can only prove that it creates the folder if the folder is absent beforehand.
    ASSERT_FALSE(QFileInfo::exists(m_folder));

    const QString path = prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Weekly"), QStringLiteral("proofs"),
                                                               first);
    EXPECT_EQ(path, m_folder + QStringLiteral("/Weekly.pfj"));
    // The file name comes from the favorite's name alone, so the second save lands on the same
    // path. Its null comment replaces "proofs" and reads back as empty.
    EXPECT_EQ(prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Weekly"), QString(), second), path);

    const FavoriteFile read = FavoriteFile::favoriteFileWithContentsOfFile(path);
    EXPECT_EQ(read.version(), FavoriteFile::kFormatVersion);
    EXPECT_TRUE(read.comment().isEmpty());
    EXPECT_EQ(read.options(), second);
    // A favorite without a name has no file name: the answer is a null path, not an exception.
    EXPECT_TRUE(prefs.saveFavoriteOnFavoriteDirectory(QString(), QString(), first).isNull());
}

TEST_F(FavoriteSaving, AFavoriteThatCannotBeWrittenIsReportedAndTheOldFileStays)
{
    AppPreference &prefs = AppPreference::sharedInstance();
    const QVariantMap options{{QStringLiteral("Copies"), QStringLiteral("2")}};
    // Puts a good file in place first. Both saves use the same options, so the comment is what
    // tells afterwards which of them the file holds.
    const QString path = prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Kept"), QStringLiteral("old"), options);
    const QString tooLong(300, u'c'); // longer than a favorite's comment can be

    platform::log::Capture log;
    try {
        prefs.saveFavoriteOnFavoriteDirectory(QStringLiteral("Kept"), tooLong, options);
        ADD_FAILURE() << "a failed save raises";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.name(), QStringLiteral("Error"));
        EXPECT_EQ(e.reason(), BSLocalizedString(QStringLiteral("msgFailToSaveFavorite")));
        // A key without a translation could come back as itself and satisfy the line above; this
        // makes sure that a real text exists.
        EXPECT_NE(e.reason(), QStringLiteral("msgFailToSaveFavorite")) << "a text of its own";
    }
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail to save favorite \"%1\"").arg(path)));
    EXPECT_EQ(FavoriteFile::favoriteFileWithContentsOfFile(path).comment(), QStringLiteral("old"));
}

} // namespace
