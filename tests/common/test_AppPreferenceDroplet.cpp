// The droplet hand-off: the files and defaults keys the droplet maker reads, their
// encodings, the private hand-off folder, and the failures.

#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/SystemHelpers.h"

#include "TestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/Exception.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Upper limit for the marker poll in the launch test. The wait ends as soon as the marker is
// there, so the full time is spent only when the launch fails.
constexpr int kLaunchWaitMs = 20000;

// A service whose default C-string encoding the test chooses.
class PreferenceWithEncoding : public AppPreference
{
public:
    explicit PreferenceWithEncoding(platform::TextEncoding encoding) : m_encoding(encoding) {}
    // The bytes of the saved script follow this answer, so fixing it here makes the expected bytes
    // independent of the locale the tests run in.
    platform::TextEncoding defaultCStringEncoding() const override { return m_encoding; }

private:
    platform::TextEncoding m_encoding;
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // A file that can't be opened gives a text of its own instead of an empty array, so a missing
    // file never compares equal to an empty one. It also lets the launch test poll for a marker
    // that doesn't exist yet.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A droplet maker whose program writes "launched" to $LOBPRESS_TEST_MARKER.
QString makeFakeMaker(const QString &folder)
{
    const QString maker = folder + QStringLiteral("/Lobforge.app");
    // mkpath also succeeds for folders that exist, and opening the program for writing below
    // truncates it, so the maker can be made again in the same folder, as the loop over runtime
    // folders does.
    EXPECT_TRUE(QDir().mkpath(maker + QStringLiteral("/Contents/MacOS")));
    EXPECT_TRUE(QDir().mkpath(maker + QStringLiteral("/Contents/Resources")));
    // CFBundleExecutable names the file inside Contents/MacOS, so it must stay equal to the last
    // part of the program path below.
    EXPECT_TRUE(platform::plist::writeFile(
        maker + QStringLiteral("/Contents/Info.plist"),
        QVariantMap{{QStringLiteral("CFBundleExecutable"), QStringLiteral("Lobforge")},
                    {QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.orvanel.Lobforge")}}));
    const QString program = maker + QStringLiteral("/Contents/MacOS/Lobforge");
    QFile file(program);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The started program takes the marker path from its environment. Where a test doesn't set the
    // variable, the redirection fails and no marker is written. printf adds no line end, so the
    // marker holds exactly "launched".
    file.write("#!/bin/sh\nprintf launched > \"$LOBPRESS_TEST_MARKER\"\n");
    // Closing flushes the buffered text and gives up the write handle; Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return maker;
}

QVariant storedDefault(const QString &key)
{
    // Reads the named persistent domain, not the defaults object's own lookup, so the checks see
    // what was stored. An absent key gives an invalid QVariant, which the tests take as "no
    // hand-off recorded".
    return platform::UserDefaults::persistentDomainForName(platform::UserDefaults::standard().domain()).value(key);
}

/// The folder of the last hand-off, as the "Applet path" key names it.
QString handOffFolder()
{
    // A stored ".../run/lobpress-applet-X/path.txt" gives ".../run/lobpress-applet-X". The key
    // must be set, so call this only after a hand-off that succeeded.
    return QFileInfo(storedDefault(QStringLiteral("Applet path")).toString()).absolutePath();
}

/// The hand-off folders in a folder.
QStringList handOffFoldersIn(const QString &folder)
{
    // The filters take in files, hidden entries and broken links as well as folders, so a leftover
    // of whatever kind under this prefix makes an "is empty" check fail.
    return QDir(folder).entryList({QStringLiteral("lobpress-applet-*")},
                                  QDir::AllEntries | QDir::System | QDir::Hidden);
}

// The standard defaults outlive a single test. Without this, a key left by an earlier hand-off
// would break the checks that no key was stored.
void forgetHandOffKeys()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.removeObject(QStringLiteral("Applet path"));
    defaults.removeObject(QStringLiteral("Applet script"));
    defaults.synchronize();
}

// Runs the call and answers whether it raised the hand-off failure.
bool raisesFailToSaveApplet(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.name(), QStringLiteral("Error"));
        EXPECT_EQ(e.reason(), BSLocalizedString(QStringLiteral("msgFailToSaveApplet")));
        // Without this line the comparison above would also hold if the lookup gave back the bare
        // key on both sides.
        EXPECT_NE(e.reason(), QStringLiteral("msgFailToSaveApplet")) << "a text of its own";
        EXPECT_TRUE(e.userInfo().isEmpty());
        return true;
    }
    return false;
}

// Points both places a hand-off folder can go, the runtime folder and the temporary folder, into a
// directory of the test's own, so the tests can list everything a save leaves there.
class DropletHandOff : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A parameterized test's name contains a slash, so
        // "ScriptTextInTheDefaultCStringEncoding/Utf8" gives a nested folder and the cases don't
        // share a root.
        m_root = testenv::freshDirectory(
            QStringLiteral("droplet-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_temporary = m_root + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(m_temporary));
        m_tmpdir.set(m_temporary.toUtf8());
        m_runtime = m_root + QStringLiteral("/run");
        ASSERT_TRUE(QDir().mkpath(m_runtime));
        // mkpath leaves the mode to the umask. The runtime folder has to be private to be chosen;
        // a 0777 one is passed over, as a later test shows.
        ASSERT_EQ(::chmod(QFile::encodeName(m_runtime).constData(), 0700), 0);
        m_runtimeEnv.set(m_runtime.toUtf8());
        forgetHandOffKeys();
    }

    QString m_root;
    QString m_temporary;
    QString m_runtime;
    testenv::ScopedEnv m_tmpdir{"TMPDIR", QByteArray()};
    testenv::ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", QByteArray()};
};

TEST_F(DropletHandOff, WithoutADropletMakerNothingHappens)
{
    // A copy of the bundle whose resources carry no droplet maker.
    const QString bundle = m_root + QStringLiteral("/Lobpress.app");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), testenv::bundleDirectory(), bundle}), 0);
    // The result isn't checked, because the copied bundle may have no maker to begin with. The
    // assertion on pathForResource below is what establishes the precondition.
    QDir(bundle + QStringLiteral("/Contents/Resources/Lobforge.app")).removeRecursively();
    platform::Bundle::setMainBundlePath(bundle);
    ASSERT_TRUE(platform::Bundle::main().pathForResource(QStringLiteral("Lobforge"), QStringLiteral("app")).isEmpty());
    platform::log::Capture log;
    AppPreference::sharedInstance().makeDroplet(m_root + QStringLiteral("/Drop.app"), QStringLiteral("on open"));
    // The override holds for the whole process, so it is cleared before later tests ask for the
    // main bundle.
    platform::Bundle::setMainBundlePath(QString());
    EXPECT_TRUE(handOffFoldersIn(m_runtime).isEmpty());
    EXPECT_FALSE(storedDefault(QStringLiteral("Applet path")).isValid());
    // A missing maker is not treated as a failure: no exception, no folder, no key and not even a
    // log line.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(DropletHandOff, LeavesPathAndScriptForTheMakerFromTheBundleAndLaunchesIt)
{
    // A copy of the bundle that carries a droplet maker in its resources.
    const QString bundle = m_root + QStringLiteral("/Lobpress.app");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), testenv::bundleDirectory(), bundle}), 0);
    makeFakeMaker(bundle + QStringLiteral("/Contents/Resources"));
    platform::Bundle::setMainBundlePath(bundle);
    const QString marker = m_root + QStringLiteral("/launched");
    // Must be set before makeDroplet, since the started program inherits the environment, and must
    // stay in scope until the wait at the end is over.
    testenv::ScopedEnv markerEnv("LOBPRESS_TEST_MARKER", marker.toUtf8());

    const QString droplet = m_root + QStringLiteral("/My Dröplet.app");
    // Mixes CRLF, a tab, a bare LF, quotes, a yen sign and a backslash, so that a change to line
    // ends or characters on the way to the file shows up in the byte comparison.
    const QString script = QStringLiteral("on open theFiles\r\n\ttell application \"Lobpress\" -- é ¥ \\\r\nend open");
    AppPreference::sharedInstance().makeDroplet(droplet, script);
    platform::Bundle::setMainBundlePath(QString());

    const QString folder = handOffFolder();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), m_runtime) << "in the user's runtime folder";
    EXPECT_EQ(handOffFoldersIn(m_runtime), QStringList{QFileInfo(folder).fileName()});
    const QString pathFile = folder + QStringLiteral("/path.txt");
    const QString scriptFile = folder + QStringLiteral("/Script.txt");
    EXPECT_EQ(contentsOf(pathFile), droplet.toUtf8()) << "no line end";
    EXPECT_EQ(contentsOf(scriptFile), script.toUtf8());
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits but keeps setuid, setgid and sticky, so the mode must be
    // exactly 0700.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0700));
    EXPECT_EQ(storedDefault(QStringLiteral("Applet path")).toString(), pathFile);
    EXPECT_EQ(storedDefault(QStringLiteral("Applet script")).toString(), scriptFile);
    // The program runs on its own after makeDroplet returns. A poll may find the marker missing or
    // still empty; both just lead to another try.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contentsOf(marker) == "launched"; }, kLaunchWaitMs))
        << "the droplet maker was started";
}

struct EncodingCase
{
    const char *name;
    platform::TextEncoding encoding;
    QString script;
    QByteArray scriptBytes;
    // False doesn't mean the save fails. For UTF-8 and MacRoman the function gives no value, and
    // the hand-off still writes the script in that encoding.
    bool japaneseForm; // whether _scriptStringToWritableData gives the bytes
};

class DropletEncodings : public DropletHandOff, public ::testing::WithParamInterface<EncodingCase>
{};

// Checks the Japanese conversion by itself first, then the whole hand-off. The path file is
// expected in UTF-8 for each case; only the script follows the default C-string encoding.
TEST_P(DropletEncodings, ScriptTextInTheDefaultCStringEncoding)
{
    const EncodingCase &c = GetParam();
    const PreferenceWithEncoding prefs(c.encoding);
    const std::optional<QByteArray> japanese = prefs._scriptStringToWritableData(c.script);
    EXPECT_EQ(japanese.has_value(), c.japaneseForm);

    const QString droplet = m_root + QStringLiteral("/Drop.app");
    prefs._makeDropletWithMaker(makeFakeMaker(m_root), droplet, c.script);
    EXPECT_EQ(contentsOf(handOffFolder() + QStringLiteral("/Script.txt")), c.scriptBytes);
    EXPECT_EQ(contentsOf(handOffFolder() + QStringLiteral("/path.txt")), droplet.toUtf8());
}

// In UTF-8 "é¥\" is C3 A9, C2 A5, 5C; in MacRoman it is 8E, B4, 5C. The Japanese bytes are split
// into several literals because "b" and "c" are hex digits: written as one literal, "\x80b" would
// be read as a single, longer escape.
INSTANTIATE_TEST_SUITE_P(AppPreference, DropletEncodings,
                         ::testing::Values(EncodingCase{"Utf8", platform::TextEncoding::UTF8, QStringLiteral("é¥\\"),
                                                        QByteArray("\xC3\xA9\xC2\xA5\\"), false},
                                           EncodingCase{"MacRoman", platform::TextEncoding::MacRoman,
                                                        QStringLiteral("é¥\\"), QByteArray("\x8E\xB4\\"), false},
                                           // Every yen sign (and backslash) becomes 0x80; the 0x5C inside a two-byte
                                           // character stays.
                                           EncodingCase{"MacJapanese", platform::TextEncoding::MacJapanese,
                                                        QStringLiteral("a¥b\\cソ"),
                                                        QByteArray("a\x80"
                                                                   "b\x80"
                                                                   "c\x83\x5C"),
                                                        true}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST_F(DropletHandOff, ScriptWithoutAFormInTheEncodingFails)
{
    const PreferenceWithEncoding prefs(platform::TextEncoding::MacJapanese);
    // An emoji has no MacJapanese form, so the conversion gives no value and, unlike in the
    // MacRoman and UTF-8 cases, the save has to fail.
    const QString script = QStringLiteral("-- \U0001F600");
    EXPECT_FALSE(prefs._scriptStringToWritableData(script).has_value());
    const QString droplet = m_root + QStringLiteral("/Drop.app");
    platform::log::Capture log;
    EXPECT_TRUE(raisesFailToSaveApplet([&] { prefs._makeDropletWithMaker(makeFakeMaker(m_root), droplet, script); }));
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail to save applet \"%1\"").arg(droplet)));
    EXPECT_FALSE(storedDefault(QStringLiteral("Applet script")).isValid());
}

// The temporary folder is not usable (here a file stands in its place) while the
// droplet maker's Resources folder is: the hand-off still fails.
TEST_F(DropletHandOff, UnusableTemporaryFolderFailsWithoutFallingBackToResources)
{
    const QString notAFolder = m_root + QStringLiteral("/tmp-file");
    // The unnamed QFile is destroyed at the end of the statement, which closes it and leaves an
    // empty file where a folder is expected.
    QFile(notAFolder).open(QIODevice::WriteOnly);
    m_tmpdir.set(notAFolder.toUtf8());
    // With no runtime folder named, the temporary folder is the only place left to try.
    m_runtimeEnv.set(QByteArray());
    const QString maker = makeFakeMaker(m_root);
    const QString droplet = m_root + QStringLiteral("/Drop.app");

    platform::log::Capture log;
    EXPECT_TRUE(raisesFailToSaveApplet(
        [&] { AppPreference::sharedInstance()._makeDropletWithMaker(maker, droplet, QStringLiteral("on open")); }));
    EXPECT_TRUE(
        log.lines().first().startsWith(QStringLiteral("### ## fail to create a folder in \"%1\"").arg(notAFolder)));
    // The folder name ends right after its prefix because no folder was created, so nothing was
    // added to make the name unique. This line comes after the one about the folder, which must be
    // the first in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail to update \"%1/lobpress-applet-/path.txt\"").arg(notAFolder)));
    EXPECT_TRUE(log.contains(QStringLiteral("### ## fail to save applet \"%1\"").arg(droplet)));
    // makeFakeMaker creates this folder empty, so a script or path file written there as a
    // fallback would show.
    EXPECT_TRUE(QDir(maker + QStringLiteral("/Contents/Resources")).isEmpty());
    EXPECT_FALSE(storedDefault(QStringLiteral("Applet path")).isValid());
}

// Folders another user may have made first: the old fixed name in the temporary
// folder (a link, or a folder of another user), and a runtime folder that is not
// private. None of them is used, and none stops the save.
TEST_F(DropletHandOff, FoldersMadeFirstByOthersAreNeitherUsedNorInTheWay)
{
    const QString elsewhere = m_root + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // For user 501 this is ".../tmp/lobpress-applet-501". It links to "elsewhere", so a write
    // through the old name would turn up in that folder.
    const QString fixedName = m_temporary + QStringLiteral("/lobpress-applet-") + QString::number(::getuid());
    ASSERT_TRUE(QFile::link(elsewhere, fixedName));
    const QString sharedRuntime = m_root + QStringLiteral("/shared-run");
    ASSERT_TRUE(QDir().mkpath(sharedRuntime));
    // Set by chmod because the umask would normally take the group and other write bits away from
    // a new folder.
    ASSERT_EQ(::chmod(QFile::encodeName(sharedRuntime).constData(), 0777), 0);
    const QString runtimeLink = m_root + QStringLiteral("/run-link");
    // The target is the private runtime folder that other tests use with success, so being a link
    // is the only reason to pass it over.
    ASSERT_TRUE(QFile::link(m_runtime, runtimeLink));
    // The three rounds cover a folder open to everyone, a link to a private folder, and an empty
    // variable. Each must end in the temporary folder.
    for (const QString &runtime : {sharedRuntime, runtimeLink, QString()}) {
        SCOPED_TRACE(runtime.toStdString());
        m_runtimeEnv.set(runtime.toUtf8());
        AppPreference::sharedInstance()._makeDropletWithMaker(makeFakeMaker(m_root), m_root + QStringLiteral("/D.app"),
                                                              QStringLiteral("on open"));
        const QString folder = handOffFolder();
        EXPECT_EQ(QFileInfo(folder).absolutePath(), m_temporary);
        EXPECT_NE(folder, fixedName);
        EXPECT_EQ(contentsOf(folder + QStringLiteral("/Script.txt")), QByteArray("on open"));
        EXPECT_TRUE(handOffFoldersIn(sharedRuntime).isEmpty());
        EXPECT_TRUE(QDir(elsewhere).isEmpty());
    }
}

TEST_F(DropletHandOff, EachSaveHasAFolderOfItsOwnAndTheOneBeforeGoes)
{
    const QString maker = makeFakeMaker(m_root);
    AppPreference::sharedInstance()._makeDropletWithMaker(maker, m_root + QStringLiteral("/A.app"),
                                                          QStringLiteral("on open"));
    // Kept now, because the second save overwrites the key this is read from.
    const QString first = handOffFolder();
    AppPreference::sharedInstance()._makeDropletWithMaker(maker, m_root + QStringLiteral("/B.app"),
                                                          QStringLiteral("on open"));
    const QString second = handOffFolder();
    EXPECT_NE(first, second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(handOffFoldersIn(m_runtime), QStringList{QFileInfo(second).fileName()});
    // The result is empty only if both read bits, for the group and for others, are clear.
    EXPECT_EQ(QFileInfo(second).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(DropletHandOff, MakerGoneLeavesTheScriptAtTheDropletPath)
{
    const QString droplet = m_root + QStringLiteral("/Drop.applescript");
    const PreferenceWithEncoding prefs(platform::TextEncoding::MacRoman);
    // Nothing exists at this maker path, so the script itself is written to the droplet path,
    // still in the default encoding: "é" becomes 0x8E in MacRoman. No folder or key is left, as
    // there is no maker to read them.
    prefs._makeDropletWithMaker(m_root + QStringLiteral("/Gone/Lobforge.app"), droplet, QStringLiteral("-- é"));
    EXPECT_EQ(contentsOf(droplet), QByteArray("-- \x8E"));
    EXPECT_TRUE(handOffFoldersIn(m_runtime).isEmpty());
    EXPECT_FALSE(storedDefault(QStringLiteral("Applet path")).isValid());
    // The codes need extended attributes. The skip comes after the checks on contents and keys, so
    // those count on every file system.
    if (fileTypeCode(droplet).isEmpty())
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(fileTypeCode(droplet), QStringLiteral("TEXT"));
    EXPECT_EQ(fileCreatorCode(droplet), QStringLiteral("ToyS"));
}

} // namespace
