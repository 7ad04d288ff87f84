// The droplet maker Lobforge, run as a program the way Lobpress runs it: as the
// child of an application (a stand-in bundle with an identifier of its own) whose
// user defaults name the hand-off files. It writes the droplet from its template,
// replaces an existing one, refuses hand-off files it may not trust and scripts
// outside the language, and quits without writing anything when it has nothing.

#include "DropletScriptText.h"
#include "Common/SystemHelpers.h"
#include "droplet-maker/lib/DesktopEntry.h"
#include "droplet-maker/lib/DropletDictionary.h"
#include "droplet-maker/lib/ResourceFork.h"
#include "platform/Plist.h"
#include "platform/SafeFile.h"
#include "platform/UserDefaults.h"
#include "platform/script/ScriptCompiler.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStandInIdentifier = QStringLiteral("com.orvanel.test.StandIn");
const QString kStandInProgram = QStringLiteral(LOBPRESS_STANDIN_APP "/Contents/MacOS/StandIn");
const QString kLobforgeApp = QStringLiteral(LOBPRESS_BUNDLE_DIR "/Contents/Resources/Lobforge.app");
const QString kLobforgeProgram = kLobforgeApp + QStringLiteral("/Contents/MacOS/Lobforge");
/// What the droplets' desktop entries run: the droplet program of the installation.
const QString kLauncherProgram = kLobforgeApp
                                 + QStringLiteral("/Contents/Resources/DropletTemplate.app/Contents/MacOS/droplet");
constexpr int kRunTimeoutMs = 60000;
/// How long a program started through a desktop entry may take to decide.
constexpr int kEntryRunBoundMs = 60000;
/// The exit status of a run that wrote no droplet.
constexpr int kNotWritten = 1;
/// A user that is not the one running the tests: the other user of a shared folder.
constexpr uid_t kOtherUser = 54321;

struct ProgramRun
{
    int exitCode = -1;
    QString log;
};

/// Runs the program to its end; its log lines come on standard error.
ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOBPRESS_LOG_STDERR"), QStringLiteral("1"));
    // The program finds its own bundle, as it does outside the tests.
    environment.remove(QStringLiteral("LOBPRESS_MAIN_BUNDLE"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted() || !process.waitForFinished(kRunTimeoutMs))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.log = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString dropletText(const QStringList &switches = {QStringLiteral("direct")})
{
    droplettest::DropletValues values;
    values.profile = droplettest::escaped(QStringLiteral("Draft \"A\""));
    values.destination = QStringLiteral("127.0.0.1:8080\thttp\tLobpressPrinter\t0\t0\tServer");
    values.options = droplettest::escaped(QStringLiteral("<plist>\n<dict/>\n</plist>\n"));
    values.application = QStringLiteral("Macintosh HD:opt:Lobpress.app:");
    values.switches = switches;
    return droplettest::dropletScript(values);
}

platform::script::CompiledScript compiled(const QString &text)
{
    return std::get<platform::script::CompiledScript>(
        platform::script::compileScript(text, lobforge::lobpressScriptDictionary()));
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class LobforgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = testenv::freshDirectory(
            QStringLiteral("forge-")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        m_handOff = m_dir + QStringLiteral("/handoff");
        ASSERT_TRUE(QDir().mkpath(m_handOff));
        ASSERT_EQ(::chmod(QFile::encodeName(m_handOff).constData(), 0700), 0);
        m_dataHome.set((m_dir + QStringLiteral("/data")).toUtf8());
        setHandOffKeys(m_handOff + QStringLiteral("/path.txt"), m_handOff + QStringLiteral("/Script.txt"));
    }

    void TearDown() override { setHandOffKeys(QString(), QString()); }

    static void setHandOffKeys(const QString &pathFile, const QString &scriptFile)
    {
        platform::UserDefaults defaults(kStandInIdentifier);
        defaults.setObject(QStringLiteral("Applet path"), pathFile.isEmpty() ? QVariant() : QVariant(pathFile));
        defaults.setObject(QStringLiteral("Applet script"), scriptFile.isEmpty() ? QVariant() : QVariant(scriptFile));
        ASSERT_TRUE(defaults.synchronize());
    }

    void handOff(const QString &target, const QString &script)
    {
        ASSERT_TRUE(testenv::writeFile(m_handOff + QStringLiteral("/path.txt"), target.toUtf8()));
        ASSERT_TRUE(testenv::writeFile(m_handOff + QStringLiteral("/Script.txt"), script.toUtf8()));
    }

    ProgramRun runAsChildOfStandIn() { return runProgram(kStandInProgram, {kLobforgeProgram}); }

    /// Every file below the folder, relative, sorted (to see that nothing was written).
    QStringList filesBelow(const QString &folder) const
    {
        QStringList files;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QString m_dir;
    QString m_handOff;
    testenv::ScopedEnv m_dataHome{"XDG_DATA_HOME", QByteArray()};
};

TEST_F(LobforgeTest, WritesTheDropletBundleFromTheTemplate)
{
    const QString script = dropletText();
    for (const char *name : {"Print Draft", "Print Draft.APP"}) {
        SCOPED_TRACE(name);
        const QString target = m_dir + u'/' + QLatin1String(name);
        handOff(target, script);
        const ProgramRun run = runAsChildOfStandIn();
        ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("### ##"))) << run.log.toStdString();

        const QString droplet = target.endsWith(QStringLiteral(".APP")) ? target : target + QStringLiteral(".app");
        const std::optional<QVariantMap> info = platform::plist::readDictionary(
            droplet + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->value(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Print Draft"));
        EXPECT_EQ(info->value(QStringLiteral("CFBundleExecutable")).toString(), QStringLiteral("droplet"));

        QFile stored(droplet + QStringLiteral("/Contents/Resources/Scripts/main.scpt"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(platform::script::loadCompiledScript(stored.readAll()), compiled(script));

        // Writable by the user alone: a program others may change is not run here.
        EXPECT_EQ(modeOf(droplet + QStringLiteral("/Contents/MacOS/droplet")), mode_t(0755));
        EXPECT_EQ(modeOf(droplet), mode_t(0755));
        EXPECT_EQ(modeOf(droplet + QStringLiteral("/Contents/Resources/Scripts/main.scpt")), mode_t(0644));
        EXPECT_EQ(fileTypeCode(droplet), QStringLiteral("APPL"));
        EXPECT_EQ(fileCreatorCode(droplet), QStringLiteral("dplt"));

        // Desktop entries: beside the droplet and among the user's applications. They
        // run the installation's droplet program with the droplet's path, never a
        // program inside the droplet's folder, and open no file type by default.
        for (const QString &entry :
             {m_dir + QStringLiteral("/Print Draft.desktop"), lobforge::applicationsEntryPath(droplet)}) {
            QFile file(entry);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(text.contains(
                QStringLiteral("\nExec=\"%1\" \"--run-droplet\" \"%2\" %F\n").arg(kLauncherProgram, droplet)))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("MimeType"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("\nName=Print Draft\n")));
            EXPECT_TRUE(modeOf(entry) & S_IXUSR) << "file managers run only entries marked executable";
            EXPECT_EQ(modeOf(entry) & 022, mode_t(0)) << "writable by the user alone";
        }
        EXPECT_TRUE(lobforge::applicationsEntryPath(droplet).startsWith(m_dir + QStringLiteral("/data/applications/")));
    }
}

TEST_F(LobforgeTest, ReplacesAnExistingDroplet)
{
    const QString droplet = m_dir + QStringLiteral("/Again.app");
    ASSERT_TRUE(testenv::writeFile(droplet + QStringLiteral("/Contents/Resources/Scripts/main.scpt"), "old"));
    ASSERT_TRUE(testenv::writeFile(droplet + QStringLiteral("/Contents/stale.txt"), "stale"));
    // A link inside the old droplet is removed, never followed.
    const QString outside = m_dir + QStringLiteral("/outside.txt");
    ASSERT_TRUE(testenv::writeFile(outside, "keep"));
    ASSERT_TRUE(QFile::link(m_dir, droplet + QStringLiteral("/Contents/link")));

    const QString script = dropletText({QStringLiteral("writeToFile"), QStringLiteral("direct")});
    handOff(droplet, script);
    const ProgramRun run = runAsChildOfStandIn();
    ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(droplet + QStringLiteral("/Contents/stale.txt")));
    EXPECT_FALSE(QFileInfo(droplet + QStringLiteral("/Contents/link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside));
    QFile stored(droplet + QStringLiteral("/Contents/Resources/Scripts/main.scpt"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::script::loadCompiledScript(stored.readAll()), compiled(script));
}

TEST_F(LobforgeTest, RefusesHandOffFilesItMayNotTrust)
{
    const QString target = m_dir + QStringLiteral("/Refused");
    const QString realScript = m_dir + QStringLiteral("/elsewhere/Script.txt");
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        const char *reason;
    } cases[] = {
        {"script file is a symbolic link",
         [&] {
             ASSERT_TRUE(testenv::writeFile(realScript, dropletText().toUtf8()));
             QFile::remove(m_handOff + QStringLiteral("/Script.txt"));
             ASSERT_TRUE(QFile::link(realScript, m_handOff + QStringLiteral("/Script.txt")));
         },
         "it is a symbolic link"},
        {"script file writable by others",
         [&] { ASSERT_EQ(::chmod(QFile::encodeName(m_handOff + QStringLiteral("/Script.txt")).constData(), 0666), 0); },
         "may be written by another user"},
        {"folder writable by others", [&] { ASSERT_EQ(::chmod(QFile::encodeName(m_handOff).constData(), 0777), 0); },
         "its folder may be written by another user"},
        {"file of another user",
         [&] {
             if (::getuid() != 0)
                 GTEST_SKIP() << "only root can give a file to another user";
             ASSERT_EQ(::chown(QFile::encodeName(m_handOff + QStringLiteral("/path.txt")).constData(), 65534, 65534),
                       0);
         },
         "it belongs to another user"},
        {"a folder in place of the file",
         [&] {
             QFile::remove(m_handOff + QStringLiteral("/path.txt"));
             ASSERT_TRUE(QDir().mkpath(m_handOff + QStringLiteral("/path.txt")));
         },
         "not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_handOff).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_handOff));
        ASSERT_EQ(::chmod(QFile::encodeName(m_handOff).constData(), 0700), 0);
        handOff(target, dropletText());
        c.arrange();
        if (::testing::Test::IsSkipped())
            continue;
        const ProgramRun run = runAsChildOfStandIn();
        EXPECT_EQ(run.exitCode, kNotWritten);
        EXPECT_TRUE(run.log.contains(QStringLiteral("### ## fail to read \""))) << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QLatin1String(c.reason))) << run.log.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".app")));
        EXPECT_FALSE(QFileInfo::exists(m_dir + QStringLiteral("/Refused.desktop")));
    }
}

TEST_F(LobforgeTest, AScriptOutsideTheLanguageWritesNothing)
{
    const QString target = m_dir + QStringLiteral("/Evil.app");
    // The same target already holds a droplet: a failed compile leaves it alone.
    ASSERT_TRUE(testenv::writeFile(target + QStringLiteral("/Contents/keep.txt"), "earlier"));
    handOff(target, QStringLiteral("on open (theList)\r\tdo shell script \"touch /tmp/x\"\rend open\r"));
    const ProgramRun run = runAsChildOfStandIn();
    EXPECT_EQ(run.exitCode, kNotWritten) << "the droplet there is not this one";
    EXPECT_TRUE(run.log.contains(QStringLiteral("### ## fail to compile script: line 2: unknown statement \"do\"")))
        << run.log.toStdString();
    const QStringList expected{QStringLiteral("Contents"), QStringLiteral("Contents/keep.txt")};
    EXPECT_EQ(filesBelow(target), expected);
}

/// Runs a shell command as the other user; false when it fails.
bool asOtherUser(const QString &command)
{
    const QString id = QString::number(kOtherUser);
    return QProcess::execute(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                              QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"), command})
           == 0;
}

QString quoted(const QString &path)
{
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// A folder that other users share (sticky, writable by all), as /tmp is: what
// another user left at the droplet's names is refused, never followed or changed,
// and the run says that it wrote nothing.
TEST_F(LobforgeTest, WhatAnotherUserLeftInASharedFolderIsNeverFollowedOrChanged)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root";
    const QString victim = m_dir + QStringLiteral("/victim");
    const QString important = victim + QStringLiteral("/important.txt");
    const QString shared = m_dir + QStringLiteral("/shared");
    const QString droplet = shared + QStringLiteral("/Report.app");
    const QString entry = shared + QStringLiteral("/Report.desktop");
    // The other user may pass through the test's folders to the shared one.
    for (const QString &folder : {QFileInfo(m_dir).absolutePath(), m_dir})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    const struct
    {
        const char *name;
        QString plant;      // run as the other user
        bool writtenAnyway; // an older droplet of ours with a link inside is replaced
    } cases[] = {
        {"link at X.desktop", QStringLiteral("ln -s %1 %2").arg(quoted(important), quoted(entry)), false},
        {"link at X.app", QStringLiteral("ln -s %1 %2").arg(quoted(victim), quoted(droplet)), false},
        {"another user's X.app", QStringLiteral("mkdir -p %1/Contents").arg(quoted(droplet)), false},
        {"a file in place of the folder", QStringLiteral("echo x > %1").arg(quoted(droplet)), false},
        {"link at X.app/Contents", QStringLiteral("ln -s %1 %2/Contents").arg(quoted(victim), quoted(droplet)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(victim).removeRecursively();
        QDir(shared).removeRecursively();
        ASSERT_TRUE(testenv::writeFile(important, "important"));
        ASSERT_EQ(::chmod(QFile::encodeName(important).constData(), 0600), 0);
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        if (c.writtenAnyway) {
            // Our older droplet, which other users could write into.
            ASSERT_TRUE(QDir().mkpath(droplet));
            ASSERT_EQ(::chmod(QFile::encodeName(droplet).constData(), 0777), 0);
        }
        ASSERT_TRUE(asOtherUser(c.plant)) << c.plant.toStdString();
        const QStringList plantedBefore = filesBelow(shared);

        handOff(droplet, dropletText());
        const ProgramRun run = runAsChildOfStandIn();
        EXPECT_EQ(filesBelow(victim), QStringList{QStringLiteral("important.txt")});
        QFile file(important);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("important"));
        EXPECT_EQ(modeOf(important), mode_t(0600));
        if (c.writtenAnyway) {
            EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
            EXPECT_TRUE(QFileInfo(droplet + QStringLiteral("/Contents")).isDir());
            EXPECT_FALSE(QFileInfo(droplet + QStringLiteral("/Contents")).isSymLink());
            EXPECT_EQ(modeOf(droplet), mode_t(0755));
        } else {
            EXPECT_EQ(run.exitCode, kNotWritten);
            EXPECT_TRUE(run.log.contains(QStringLiteral("### ## refuse to replace \""))) << run.log.toStdString();
            EXPECT_EQ(filesBelow(shared), plantedBefore) << "nothing added, nothing taken away";
        }
    }
}

/// Hands every item below `path` (the item itself included, links not followed) to
/// the other user, as if that user had made it.
bool giveToOtherUser(const QString &path)
{
    const QString id = QString::number(kOtherUser);
    return QProcess::execute(QStringLiteral("chown"),
                             {QStringLiteral("-R"), QStringLiteral("-h"), id + u':' + id, path})
           == 0;
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Save a droplet in a shared sticky folder, then delete or move it: another user
// may put anything at its path. Neither of its desktop entries may run what that
// user put there (a program, a link, a script naming that user's application); the
// menu entry goes once it is used.
TEST_F(LobforgeTest, EntriesOfAGoneDropletNeverRunWhatAnotherUserPutsAtItsPath)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "making items of another user needs root";
    const QString gio = testenv::findProgram(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed";
    const QString shared = m_dir + QStringLiteral("/shared");
    const QString droplet = shared + QStringLiteral("/Report.app");
    const QString beside = shared + QStringLiteral("/Report.desktop");
    const QString marker = shared + QStringLiteral("/planted-program-ran");
    const QString moved = m_dir + QStringLiteral("/mine/Report.app");
    const QString document = m_dir + QStringLiteral("/a.pdf");
    ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n"));
    const QString program = QStringLiteral("#!/bin/sh\necho ran > '%1'\n").arg(marker);

    // Another user's droplet: a program of theirs, and a script naming an
    // application of theirs whose program would run too.
    const auto plantBundle = [&](const QString &at) {
        const QString evil = shared + QStringLiteral("/Evil.app");
        ASSERT_TRUE(testenv::writeFile(evil + QStringLiteral("/Contents/MacOS/Evil"), program.toUtf8()));
        ASSERT_TRUE(platform::plist::writeFile(
            evil + QStringLiteral("/Contents/Info.plist"),
            QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.evil")},
                        {QStringLiteral("CFBundleExecutable"), QStringLiteral("Evil")}}));
        droplettest::DropletValues values;
        values.application = evil;
        values.switches = {QStringLiteral("direct")};
        const QByteArray stored = platform::script::storeCompiledScript(compiled(droplettest::dropletScript(values)));
        ASSERT_TRUE(testenv::writeFile(at + QStringLiteral("/Contents/Resources/Scripts/main.scpt"), stored));
        ASSERT_TRUE(testenv::writeFile(at + QStringLiteral("/Contents/MacOS/droplet"), program.toUtf8()));
        for (const QString &exe :
             {evil + QStringLiteral("/Contents/MacOS/Evil"), at + QStringLiteral("/Contents/MacOS/droplet")})
            ASSERT_EQ(::chmod(QFile::encodeName(exe).constData(), 0755), 0);
        ASSERT_TRUE(giveToOtherUser(evil));
        ASSERT_TRUE(giveToOtherUser(at));
    };
    const struct
    {
        const char *name;
        bool move; // moved into a folder of the user's own, else deleted
        std::function<void()> plant;
    } cases[] = {
        {"deleted, another user's droplet in its place", false, [&] { plantBundle(droplet); }},
        {"moved away, another user's droplet in its place", true, [&] { plantBundle(droplet); }},
        {"deleted, a link to another user's droplet", false,
         [&] {
             const QString theirs = shared + QStringLiteral("/Theirs.app");
             plantBundle(theirs);
             ASSERT_TRUE(QFile::link(theirs, droplet));
             ASSERT_TRUE(giveToOtherUser(droplet));
         }},
        {"deleted, a program in its place", false,
         [&] {
             ASSERT_TRUE(testenv::writeFile(droplet, program.toUtf8()));
             ASSERT_EQ(::chmod(QFile::encodeName(droplet).constData(), 0755), 0);
             ASSERT_TRUE(giveToOtherUser(droplet));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        QDir(m_dir + QStringLiteral("/mine")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        handOff(droplet, dropletText());
        const ProgramRun saved = runAsChildOfStandIn();
        ASSERT_EQ(saved.exitCode, 0) << saved.log.toStdString();
        const QString menu = lobforge::applicationsEntryPath(droplet);
        const QString menuText = fileText(menu);
        ASSERT_FALSE(menuText.isEmpty());

        if (c.move) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).absolutePath()));
            ASSERT_TRUE(QDir().rename(droplet, moved));
        } else {
            ASSERT_TRUE(QDir(droplet).removeRecursively());
        }
        ASSERT_NO_FATAL_FAILURE(c.plant());

        for (const QString &entry : {beside, menu}) {
            SCOPED_TRACE(entry.toStdString());
            if (!QFileInfo::exists(menu)) {
                ASSERT_TRUE(testenv::writeFile(menu, menuText.toUtf8()));
            }
            QProcess launch;
            launch.setProcessChannelMode(QProcess::ForwardedChannels); // its log lines, when it fails
            launch.start(gio, {QStringLiteral("launch"), entry, document});
            ASSERT_TRUE(launch.waitForFinished(kRunTimeoutMs));
            // The entries' program decides before it would run anything: the menu
            // entry of a droplet it refuses goes.
            EXPECT_TRUE(testenv::spinUntil([&] { return !QFileInfo::exists(menu); }, kEntryRunBoundMs))
                << "the menu entry of a gone droplet is removed when used";
            EXPECT_FALSE(QFileInfo::exists(marker)) << "the planted program ran as the user";
        }
        EXPECT_TRUE(QFileInfo::exists(beside)) << "the entry beside it is left to the user";
    }
}

// A droplet is a drop target, never the opener of a file type: indexed as the
// desktop indexes applications, no type names it, as default or otherwise.
TEST_F(LobforgeTest, NoFileTypeGetsTheDropletAsItsOpener)
{
    const QString gio = testenv::findProgram(QStringLiteral("gio"));
    const QString index = testenv::findProgram(QStringLiteral("update-desktop-database"));
    if (gio.isEmpty() || index.isEmpty())
        GTEST_SKIP() << "gio or update-desktop-database is not installed";
    // The droplet saved in a folder the desktop also reads entries from.
    const QString dataDirs = m_dir + QStringLiteral("/share");
    const QString droplet = dataDirs + QStringLiteral("/applications/Print.app");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(droplet).absolutePath()));
    handOff(droplet, dropletText());
    const ProgramRun run = runAsChildOfStandIn();
    ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();

    const QString entries[] = {lobforge::besideEntryPath(droplet), lobforge::applicationsEntryPath(droplet)};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_dir + QStringLiteral("/config-dirs"));
    for (const QString &entry : entries) {
        ASSERT_TRUE(QFileInfo::exists(entry)) << entry.toStdString();
        ASSERT_EQ(QProcess::execute(index, {QFileInfo(entry).absolutePath()}), 0);
        const QString cache = fileText(QFileInfo(entry).absolutePath() + QStringLiteral("/mimeinfo.cache"));
        EXPECT_FALSE(cache.contains(QFileInfo(entry).fileName())) << cache.toStdString();
    }
    for (const QString &type :
         {QStringLiteral("application/pdf"), QStringLiteral("image/jpeg"), QStringLiteral("application/postscript")}) {
        SCOPED_TRACE(type.toStdString());
        QProcess mime;
        mime.setProcessEnvironment(environment);
        mime.start(gio, {QStringLiteral("mime"), type});
        ASSERT_TRUE(mime.waitForFinished(kRunTimeoutMs));
        const QString answer = QString::fromUtf8(mime.readAllStandardOutput() + mime.readAllStandardError());
        for (const QString &entry : entries)
            EXPECT_FALSE(answer.contains(QFileInfo(entry).fileName())) << answer.toStdString();
        EXPECT_FALSE(answer.contains(QStringLiteral("lobpress-droplet"))) << answer.toStdString();
    }
}

// Lobforge says it wrote the droplet only when the droplet stands with both its
// entries: an entry that cannot be written (another user took its name, the
// applications folder cannot be made) means no droplet, and an older droplet at
// the target stays as it was.
TEST_F(LobforgeTest, AnEntryThatCannotBeWrittenMeansNoDroplet)
{
    const QString droplet = m_dir + QStringLiteral("/Blocked.app");
    const QString beside = m_dir + QStringLiteral("/Blocked.desktop");
    testenv::ScopedEnv dataHome("XDG_DATA_HOME", (m_dir + QStringLiteral("/data")).toUtf8());
    const struct
    {
        const char *name;
        bool olderDroplet;
        std::function<void()> block;
    } cases[] = {
        {"a folder of ours in the way of the entry beside it", false,
         [&] { ASSERT_TRUE(testenv::writeFile(beside + QStringLiteral("/keep.txt"), "keep")); }},
        {"the applications folder cannot be made", false,
         [&] {
             dataHome.set((m_dir + QStringLiteral("/blocked-data")).toUtf8());
             ASSERT_TRUE(testenv::writeFile(m_dir + QStringLiteral("/blocked-data/applications"), "a file"));
         }},
        {"the same, over an older droplet", true,
         [&] {
             dataHome.set((m_dir + QStringLiteral("/blocked-data")).toUtf8());
             ASSERT_TRUE(testenv::writeFile(m_dir + QStringLiteral("/blocked-data/applications"), "a file"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dataHome.set((m_dir + QStringLiteral("/data")).toUtf8());
        for (const QString &path : {droplet, beside, m_dir + QStringLiteral("/blocked-data")})
            ASSERT_TRUE(platform::safefile::removeItem(path));
        if (c.olderDroplet) {
            ASSERT_TRUE(testenv::writeFile(droplet + QStringLiteral("/Contents/older.txt"), "older"));
        }
        c.block();
        handOff(droplet, dropletText());
        const QStringList before = filesBelow(m_dir);
        const ProgramRun run = runAsChildOfStandIn();
        EXPECT_EQ(run.exitCode, kNotWritten) << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("### ## fail to write the desktop entries of \"%1\"").arg(droplet)))
            << run.log.toStdString();
        EXPECT_EQ(filesBelow(m_dir), before) << "nothing added, nothing taken away";
        EXPECT_FALSE(QFileInfo::exists(lobforge::applicationsEntryPath(droplet)));
    }
}

TEST_F(LobforgeTest, AFolderThatCannotBeWrittenInWritesNothing)
{
    // Not even root may make anything in /proc.
    handOff(QStringLiteral("/proc/Report.app"), dropletText());
    const ProgramRun run = runAsChildOfStandIn();
    EXPECT_EQ(run.exitCode, kNotWritten);
    EXPECT_TRUE(run.log.contains(QStringLiteral("### ## fail to write \"/proc/Report.app\""))) << run.log.toStdString();
}

TEST_F(LobforgeTest, LaunchedBySomethingElseWithoutKeysDoesNothingAndQuits)
{
    // The test program is in no application bundle: no identifier, no keys, and the
    // built droplet maker carries no fallback files.
    const QStringList before = filesBelow(m_dir);
    const ProgramRun alone = runProgram(kLobforgeProgram, {});
    EXPECT_EQ(alone.exitCode, kNotWritten);
    EXPECT_TRUE(alone.log.contains(QStringLiteral("### ## fail to get parent application path")));
    EXPECT_TRUE(alone.log.contains(QStringLiteral("### ## fail to obtaion bundleIdentifier")));

    // An application that has no keys in its defaults.
    setHandOffKeys(QString(), QString());
    const ProgramRun standIn = runAsChildOfStandIn();
    EXPECT_EQ(standIn.exitCode, kNotWritten);
    EXPECT_FALSE(standIn.log.contains(QStringLiteral("bundleIdentifier"))) << standIn.log.toStdString();
    EXPECT_EQ(filesBelow(m_dir), before);
}

TEST_F(LobforgeTest, FallbackFilesInItsOwnResources)
{
    // A copy of the droplet maker whose Resources hold the hand-off files.
    const QString copy = m_dir + QStringLiteral("/Lobforge.app");
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), kLobforgeApp, copy});
    ASSERT_TRUE(cp.waitForFinished(kRunTimeoutMs) && cp.exitCode() == 0);
    const QString target = m_dir + QStringLiteral("/FromResources.app");
    ASSERT_TRUE(testenv::writeFile(copy + QStringLiteral("/Contents/Resources/path.txt"), target.toUtf8()));
    ASSERT_TRUE(testenv::writeFile(copy + QStringLiteral("/Contents/Resources/Script.txt"), dropletText().toUtf8()));
    setHandOffKeys(QString(), QString());
    const ProgramRun run = runProgram(kStandInProgram, {copy + QStringLiteral("/Contents/MacOS/Lobforge")});
    ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Contents/Resources/Scripts/main.scpt")));
}

TEST_F(LobforgeTest, BeforeBundlesTheDropletIsOneFileWithItsScriptInTheResourceFork)
{
    testenv::ScopedEnv version("LOBPRESS_SYSTEM_VERSION", "10.5.8");
    const QString target = m_dir + QStringLiteral("/Old Droplet");
    droplettest::DropletValues values;
    values.application = QStringLiteral("Macintosh HD:opt:Lobpress.app:");
    values.switches = {QStringLiteral("direct")};
    values.bundleForm = false;
    const QString script = droplettest::dropletScript(values);
    handOff(target, script);
    const ProgramRun run = runAsChildOfStandIn();
    ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("### ##"))) << run.log.toStdString();

    ASSERT_TRUE(QFileInfo(target).isFile()) << "no \".app\" is appended";
    QFile data(target);
    QFile program(kLobforgeApp + QStringLiteral("/Contents/Resources/DropletTemplate.dat"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly) && program.open(QIODevice::ReadOnly));
    EXPECT_TRUE(data.readAll() == program.readAll()) << "the data fork is the droplet program";
    const std::optional<QByteArray> fork = lobforge::readResourceFork(target);
    ASSERT_TRUE(fork);
    const std::optional<QByteArray> stored = lobforge::firstResource(*fork, lobforge::kScriptResourceType);
    ASSERT_TRUE(stored);
    EXPECT_EQ(platform::script::loadCompiledScript(*stored), compiled(script));
    EXPECT_EQ(modeOf(target), mode_t(0755));
    EXPECT_EQ(fileTypeCode(target), QStringLiteral("APPL"));
    EXPECT_EQ(fileCreatorCode(target), QStringLiteral("dplt"));
}

} // namespace
