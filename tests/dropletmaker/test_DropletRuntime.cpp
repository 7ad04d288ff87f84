// Droplets end to end: a droplet written from the template, run with two documents
// (as a program, with paths and file:// URIs, and through its desktop entry), hands
// them to a Lobpress of its own identifier over the session bus, starting it when
// it does not run; with "direct" on, both jobs reach the local print server with
// the saved options and destination. One droplet is saved the way the option
// window saves it (the Save Applet panel's controller, AppPreference's hand-off and
// the real droplet maker of the bundle, started by a program inside the bundle so
// that the maker finds it as its parent), over a droplet already at its target.
// Also what the program reads: its script,
// the documents from its arguments, and the application a classic path names.

#include "DropletScriptText.h"
#include "Common/ClassicName.h"
#include "Common/TextUtilities.h"
#include "platform/sessionbus/DocumentSender.h"
#include "platform/sessionbus/DropCommand.h"
#include "droplet-maker/lib/DropletDictionary.h"
#include "droplet-maker/lib/ClassicPath.h"
#include "droplet-maker/lib/DesktopEntry.h"
#include "droplet-maker/lib/DropletRuntime.h"
#include "droplet-maker/lib/DropletWriter.h"
#include "lobpress/PrintServerFixture.h"
#include "platform/Plist.h"
#include "platform/SystemLog.h"
#include "support/HangWatchdog.h"
#include "support/SpinUntil.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDirIterator>
#include <QProcess>
#include <QDeadlineTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const QString kLobforgeResources = QStringLiteral(LOBPRESS_BUNDLE_DIR
                                                  "/Contents/Resources/Lobforge.app/Contents/Resources");
constexpr int kJobTimeoutMs = 90000;
/// How long a Lobpress asked to quit may take before it is ended.
constexpr int kQuitBoundMs = 10000;
/// How long Lobpress may take to quit by itself once the droplet's run is over: the
/// queue ends 0.2 s after the server has the last job.
constexpr int kAutoQuitBoundMs = 30000;
/// Longer than every bound of one case together on a loaded machine, shorter than
/// the test runner's time-out, so that a hang says where it stood.
constexpr std::chrono::seconds kHangBound{240};

template <typename Predicate> bool spinUntil(Predicate done, int timeoutMs = kJobTimeoutMs)
{
    return testenv::spinUntil(done, timeoutMs);
}

TEST(DropletRuntime, DocumentsFromPathsAndFileUris)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("arguments"));
    const QString spaced = dir + QStringLiteral("/a b%20c.pdf");
    const QStringList documents = lobforge::documentsFromArguments(
        {spaced, QString::fromUtf8(QUrl::fromLocalFile(dir + QStringLiteral("/d é.ps")).toEncoded()),
         QStringLiteral("https://example.com/x.pdf"), QStringLiteral("relative.pdf")});
    EXPECT_EQ(documents, (QStringList{spaced, dir + QStringLiteral("/d é.ps"),
                                      QDir::current().absoluteFilePath(QStringLiteral("relative.pdf"))}))
        << "a URI of another scheme is left out";
}

TEST(DropletRuntime, ARefusedDropIsTriedAgainAndAFinalRefusalKeepsTheReason)
{
    const lobpress::SendResult refused{false, QStringLiteral("Lobpress is busy."), 0, lobpress::drop::RefusedErrorName};
    const lobpress::SendResult broken{false, QStringLiteral("bad argument"), 0,
                                      QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")};
    const lobpress::SendResult taken{true, QString(), 0, QString()};
    const int waits[] = {0, 0, 0};
    const struct
    {
        const char *name;
        QList<lobpress::SendResult> answers; ///< the last one repeats
        int sends;
        bool delivered;
        QString error;
        int refusalLines;
    } cases[] = {
        {"taken at once", {taken}, 1, true, QString(), 0},
        {"taken on the third try", {refused, refused, taken}, 3, true, QString(), 2},
        {"refused every time", {refused}, 4, false, refused.error, 4},
        {"another error is final", {broken}, 1, false, broken.error, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::log::Capture log;
        int sends = 0;
        const lobpress::SendResult result = lobforge::deliverDrop(
            [&] { return c.answers.at(std::min<qsizetype>(sends++, c.answers.size() - 1)); }, waits);
        EXPECT_EQ(sends, c.sends);
        EXPECT_EQ(result.delivered, c.delivered);
        EXPECT_EQ(result.error, c.error);
        int lines = 0;
        for (const QString &line : log.lines())
            lines += line.startsWith(QStringLiteral("### ## droplet: drop refused")) ? 1 : 0;
        EXPECT_EQ(lines, c.refusalLines) << "every refusal is logged";
    }
}

TEST(DropletRuntime, ClassicPathsBackToPosixPaths)
{
    const QString root = testenv::freshDirectory(QStringLiteral("classic"));
    // Any name a Linux file may have comes back: a ":" inside a name included.
    const QString apps[] = {QStringLiteral("/Lob press.app"), QStringLiteral("/Tools: 2026/Lob:press.app"),
                            QStringLiteral("/:lead:/trail:/Lobpress.app"), QStringLiteral("/a::b/%20 \\ \"q\"/L.app")};
    QString classic;
    for (const QString &app : apps) {
        const QString dir = root + app;
        SCOPED_TRACE(dir.toStdString());
        ASSERT_TRUE(QDir().mkpath(dir));
        classic = toClassicPath(dir);
        ASSERT_TRUE(classic.endsWith(u':' + classicName(QFileInfo(dir).fileName()) + u':')) << classic.toStdString();
        EXPECT_EQ(classic.count(u':'), toClassicPath(root).count(u':') + app.count(u'/'));
        EXPECT_EQ(QFileInfo(lobforge::posixPathFromClassic(classic)).canonicalFilePath(),
                  QFileInfo(dir).canonicalFilePath());
    }
    for (const QString &refused : {QString(), QStringLiteral("/already/posix"), QStringLiteral("No Such Volume:x:"),
                                   QStringLiteral(":relative:"), classic + QStringLiteral("::x"),
                                   toClassicPath(QStringLiteral("/")) + QStringLiteral("tmp:..:etc")})
        EXPECT_TRUE(lobforge::posixPathFromClassic(refused).isEmpty()) << refused.toStdString();
}

TEST(DropletRuntime, ADropletWithoutAScriptSaysSo)
{
    const QString program = testenv::freshDirectory(QStringLiteral("noscript"))
                            + QStringLiteral("/X.app/Contents/MacOS/droplet");
    ASSERT_TRUE(testenv::writeFile(program, "#"));
    QString error;
    EXPECT_FALSE(lobforge::dropletScript(program, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("main.scpt"))) << error.toStdString();
}

/// Records the drop command's arguments instead of delivering them.
class RecordingTarget : public platform::script::ScriptTarget
{
public:
    std::optional<QString> send(const platform::script::ApplicationCommand &command) override
    {
        application = command.application;
        if (command.command == lobforge::kDropFilesCommand) {
            QString error;
            arguments = lobforge::dropArgumentsOf(command, &error);
            if (arguments.isEmpty())
                return error;
        }
        return std::nullopt;
    }
    QString application;
    QVariantMap arguments;
};

TEST(DropletRuntime, EveryValueComesBackExactlyFromASavedDroplet)
{
    const QString dir = testenv::freshDirectory(QStringLiteral("exact"));
    // The application in a folder whose name holds ":"; the droplet's name a "%".
    const QString application = dir + QStringLiteral("/Tools: 2026/Lob:press.app");
    ASSERT_TRUE(QDir().mkpath(application));
    const QString document = dir + QStringLiteral("/a.pdf");
    ASSERT_TRUE(testenv::writeFile(document, "%PDF-1.4\n"));
    const QString values[] = {
        QStringLiteral("Draft\rA"),      QStringLiteral("Line\r\nTwo\r\n"), QStringLiteral("\n\r\r\n"),
        QStringLiteral("100% \"q\" \\"), QStringLiteral("a:b/c\t%F %%"),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        droplettest::DropletValues script;
        script.profile = droplettest::escaped(value);
        script.destination = droplettest::escaped(value);
        script.options = droplettest::escaped(
            QString::fromUtf8(*platform::plist::serialize(QVariantMap{{QStringLiteral("Note"), value}})));
        script.application = toClassicPath(application);
        script.switches = {QStringLiteral("direct")};
        const QString droplet = dir + QStringLiteral("/100% Sure.app");
        ASSERT_TRUE(
            lobforge::DropletWriter(kLobforgeResources).saveDroplet(droplet, droplettest::dropletScript(script)));

        QString error;
        const std::optional<platform::script::CompiledScript> saved = lobforge::dropletScript(
            droplet + QStringLiteral("/Contents/MacOS/droplet"), &error);
        ASSERT_TRUE(saved) << error.toStdString();
        RecordingTarget target;
        ASSERT_FALSE(platform::script::runScript(*saved, {document}, target));
        EXPECT_EQ(lobforge::posixPathFromClassic(target.application), application);
        EXPECT_EQ(target.arguments.value(lobpress::drop::ProfileNameKey).toString(), value);
        EXPECT_EQ(target.arguments.value(lobpress::drop::ToPrinterKey).toString(), value);
        const std::optional<QVariant> options = platform::plist::parse(
            target.arguments.value(lobpress::drop::PrintOptionKey).toString().toUtf8());
        ASSERT_TRUE(options);
        EXPECT_EQ(options->toMap().value(QStringLiteral("Note")).toString(), value);
    }
}

enum class Start { LobpressRunning, LobpressNotRunning, DesktopEntry, SavedFromTheOptionWindow };

struct EndToEndCase
{
    const char *name;
    Start start;
    /// The folder that holds Lobpress.app: a ":" the droplet's classic path keeps;
    /// a yen sign and other non-ASCII characters that must come back as they are.
    const char *lobpressFolder = "Apps: 2026";
};

class DropletEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no D-Bus session bus";
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.setPrinters({QStringLiteral("LobpressPrinter")});
        m_dir = testenv::freshDirectory(QStringLiteral("e2e-") + QLatin1String(GetParam().name));
        m_identifier =
            QStringLiteral("com.orvanel.test.Lobpress.p%1.%2").arg(::getpid()).arg(QLatin1String(GetParam().name));
        ASSERT_TRUE(privateLobpress());
    }

    void TearDown() override
    {
        watchdog.step("tearing down");
        if (m_identifier.isEmpty() || !QDBusConnection::sessionBus().isConnected())
            return;
        // Whoever started it, the private Lobpress goes: asked to quit, and ended by
        // its process id when it is still there after the bound.
        lobpress::SendOptions options;
        options.bundleIdentifier = m_identifier;
        const lobpress::DocumentSender sender(options);
        if (sender.isInstanceRunning()) {
            const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(m_identifier);
            sender.sendQuit();
            if (!spinUntil([&] { return !sender.isInstanceRunning(); }, kQuitBoundMs) && pid.isValid())
                ::kill(pid_t(pid.value()), SIGTERM);
            EXPECT_TRUE(spinUntil([&] { return !sender.isInstanceRunning(); }));
        }
        if (m_started.state() != QProcess::NotRunning)
            m_started.waitForFinished(kJobTimeoutMs);
    }

    /// Lobpress.app under an identifier of this test's own (so that runs side by side
    /// never meet on the bus): its files linked, its Info.plist its own.
    bool privateLobpress()
    {
        m_lobpress = m_dir + u'/' + QString::fromUtf8(GetParam().lobpressFolder) + QStringLiteral("/Lobpress.app");
        const QString source = testenv::bundleDirectory();
        QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            const QString target = m_lobpress + u'/' + QDir(source).relativeFilePath(entry.filePath());
            if (entry.isDir() && !entry.isSymLink()) {
                if (!QDir().mkpath(target))
                    return false;
            } else if (::link(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(target).constData())
                       != 0) {
                return false;
            }
        }
        const QString info = m_lobpress + QStringLiteral("/Contents/Info.plist");
        std::optional<QVariantMap> dictionary = platform::plist::readDictionary(info);
        if (!dictionary || !QFile::remove(info))
            return false;
        dictionary->insert(QStringLiteral("CFBundleIdentifier"), m_identifier);
        return platform::plist::writeFile(info, *dictionary);
    }

    QString document(const QString &name, int seed, QByteArray *bytes) const
    {
        bytes->append("%PDF-1.4\n");
        for (int i = 0; i < 3000; ++i)
            bytes->append(char((i * 11 + seed) % 256));
        const QString path = m_dir + u'/' + name;
        return testenv::writeFile(path, *bytes) ? path : QString();
    }

    /// The droplet, as the droplet maker writes it from Lobpress's script.
    void writeDroplet(const QString &droplet, const QString &destination) const
    {
        droplettest::DropletValues values;
        values.profile = droplettest::escaped(QStringLiteral("No \"profile\""));
        values.destination = droplettest::escaped(destination);
        values.options = droplettest::escaped(QString::fromUtf8(
            *platform::plist::serialize(QVariantMap{{QStringLiteral("PR_COPIES"), QStringLiteral("2")}})));
        values.application = toClassicPath(m_lobpress);
        values.switches = {QStringLiteral("direct"), QStringLiteral("passPrintOrderDlg")};
        ASSERT_TRUE(
            lobforge::DropletWriter(kLobforgeResources).saveDroplet(droplet, droplettest::dropletScript(values)));
    }

    /// The droplet saved as the option window saves it, with direct print on and 2
    /// copies, over an older droplet at the same place: the saving program runs from
    /// inside the private Lobpress.app, whose droplet maker is the built one.
    void saveFromTheOptionWindow(const QString &droplet, const QString &destination)
    {
        const QString stale = droplet + QStringLiteral("/Contents/Resources/stale.txt");
        ASSERT_TRUE(testenv::writeFile(stale, "from the droplet before"));
        const QString saver = m_lobpress + QStringLiteral("/Contents/MacOS/SaveApplet");
        ASSERT_EQ(::link(LOBPRESS_SAVEAPPLET_PROGRAM, QFile::encodeName(saver).constData()), 0);
        QProcess save;
        QProcessEnvironment environment = childEnvironment();
        // A hand-off folder of this test's own: tests running side by side do not
        // share this user's one.
        environment.insert(QStringLiteral("TMPDIR"), m_dir + QStringLiteral("/tmp"));
        ASSERT_TRUE(QDir().mkpath(m_dir + QStringLiteral("/tmp")));
        save.setProcessEnvironment(environment);
        save.start(saver, {QFileInfo(droplet).absolutePath(), QFileInfo(droplet).completeBaseName(), destination});
        ASSERT_TRUE(save.waitForFinished(kJobTimeoutMs));
        ASSERT_EQ(save.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(save.exitCode(), 0) << save.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(stale)) << "the older droplet is replaced, not merged into";
        EXPECT_TRUE(QFileInfo(droplet + QStringLiteral("/Contents/MacOS/droplet")).isExecutable());
    }

    QProcessEnvironment childEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each program finds its own bundle, as it does outside the tests.
        environment.remove(QStringLiteral("LOBPRESS_MAIN_BUNDLE"));
        environment.insert(QStringLiteral("LOBPRESS_LOG_STDERR"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir + QStringLiteral("/data"));
        return environment;
    }

    testenv::HangWatchdog watchdog{kHangBound};
    PrintServer server;
    QString m_dir;
    QString m_identifier;
    QString m_lobpress;
    QProcess m_started;
};

TEST_P(DropletEndToEnd, BothDocumentsReachTheServerWithTheSavedOptionsAndDestination)
{
    const Start start = GetParam().start;
    QString gio;
    if (start == Start::DesktopEntry) {
        gio = testenv::findProgram(QStringLiteral("gio"));
        if (gio.isEmpty())
            GTEST_SKIP() << "gio is not installed";
    }

    watchdog.step("saving the droplet");
    // A "%" in the droplet's name: its desktop entry must still launch.
    const QString droplet = m_dir + QStringLiteral("/Print 100% Two.app");
    const QString destination = QStringLiteral("%1\thttp\tLobpressPrinter\t0\t0\tDroplet server").arg(server.address());
    if (start == Start::SavedFromTheOptionWindow)
        ASSERT_NO_FATAL_FAILURE(saveFromTheOptionWindow(droplet, destination));
    else
        ASSERT_NO_FATAL_FAILURE(writeDroplet(droplet, destination));

    lobpress::SendOptions options;
    options.bundleIdentifier = m_identifier;
    const lobpress::DocumentSender sender(options);
    if (start == Start::LobpressRunning) {
        watchdog.step("starting Lobpress");
        m_started.setProcessEnvironment(childEnvironment());
        m_started.setStandardOutputFile(QProcess::nullDevice());
        m_started.setStandardErrorFile(QProcess::nullDevice());
        m_started.start(m_lobpress + QStringLiteral("/Contents/MacOS/Lobpress"), {});
        ASSERT_TRUE(spinUntil([&] { return sender.isInstanceRunning(); }, kJobTimeoutMs));
    }

    QByteArray first;
    QByteArray second;
    const QString a = document(QStringLiteral("first page.pdf"), 1, &first);
    const QString b = document(QStringLiteral("second.pdf"), 2, &second);
    watchdog.step("running the droplet");
    QProcess run;
    run.setProcessEnvironment(childEnvironment());
    if (start == Start::DesktopEntry) {
        run.start(gio, {QStringLiteral("launch"), lobforge::besideEntryPath(droplet), a, b});
    } else {
        run.start(droplet + QStringLiteral("/Contents/MacOS/droplet"),
                  {a, QString::fromUtf8(QUrl::fromLocalFile(b).toEncoded())});
    }
    ASSERT_TRUE(run.waitForFinished(kJobTimeoutMs));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    watchdog.step("waiting for the jobs at the server");
    ASSERT_TRUE(spinUntil(
        [&] {
            const QList<int> sessions = server.sessions();
            return sessions.size() == 2 && std::all_of(sessions.begin(), sessions.end(), [&](int s) {
                       return server.jobState(s) == QStringLiteral("ended");
                   });
        },
        kJobTimeoutMs))
        << "jobs at the server: " << server.sessions().size();
    QList<QByteArray> received;
    for (const int session : server.sessions()) {
        received.append(server.document(session));
        EXPECT_EQ(server.printer(session), QStringLiteral("LobpressPrinter"));
        const QString optionString = server.optionString(session);
        EXPECT_TRUE(optionString.contains(QStringLiteral("PR_COPIES=2&"))) << optionString.toStdString();
    }
    EXPECT_TRUE(received == (QList<QByteArray>{first, second}) || received == (QList<QByteArray>{second, first}));

    // The drop command reached a Lobpress that had not stopped being the active
    // application since it started (whoever started it): the run is the droplet's,
    // and Lobpress quits by itself once its queue is over. Asking it to quit before
    // then would ask the user whether to abort the job still ending.
    watchdog.step("waiting for Lobpress to quit by itself");
    EXPECT_TRUE(spinUntil([&] { return !sender.isInstanceRunning(); }, kAutoQuitBoundMs));
}

INSTANTIATE_TEST_SUITE_P(Droplets, DropletEndToEnd,
                         ::testing::Values(EndToEndCase{"LobpressRunning", Start::LobpressRunning},
                                           EndToEndCase{"LobpressNotRunning", Start::LobpressNotRunning},
                                           EndToEndCase{"DesktopEntry", Start::DesktopEntry},
                                           EndToEndCase{"SavedFromTheOptionWindow", Start::SavedFromTheOptionWindow},
                                           EndToEndCase{"YenSignInLobpressFolder", Start::SavedFromTheOptionWindow,
                                                        "Apps \u00a5 caf\u00e9 \u65e5\u672c"}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
