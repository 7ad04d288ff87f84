// The application delegate: start-up, the three intake roads, the idle-posted start,
// auto-quit, menus and termination. The window system is replaced by a recording
// host; the option window, job queue and plug-in host by the smallest doubles that
// show what the delegate asked of them (their real classes are not part of this).

#include "Lobpress/shell/LobpressAppDelegate.h"

#include "TestEnvironment.h"
#include "platform/Alert.h"
#include "platform/Exception.h"
#include "platform/Bundle.h"
#include "platform/NotificationQueue.h"
#include "platform/SystemLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace lobpress;

namespace {

// Stands in for the window system by recording what the delegate asks and carrying none of it out.
// This and the doubles below work alike: a test sets plain fields to choose what a double answers,
// drives the delegate through an application event, lets the event loop run with settle(), and
// then reads the counters and lists. The fixture owns the doubles and gives the delegate pointers
// or references to them, so a field changed in mid-test is what the delegate meets at its next
// question. Nothing resets a double between steps, so tests that loop over cases clear them or
// compare with a count taken before.
class RecordingHost : public ApplicationHost
{
public:
    void activateIgnoringOtherApps() override { ++activations; }
    void terminate() override { ++terminations; }
    // Returns at once instead of running a panel. An empty optional, which is also the initial
    // answer, stands for a cancelled panel; a list stands for the chosen paths.
    std::optional<QStringList> runOpenPanel(const QString &directory, const QString &proposed) override
    {
        panelDirectory = directory;
        panelProposedName = proposed;
        return panelAnswer;
    }
    void menuNeedsUpdate() override { ++menuUpdates; }
    bool openFolder(const QString &path) override
    {
        openedFolders.append(path);
        return true;
    }

    int activations = 0;
    int terminations = 0;
    int menuUpdates = 0;
    QStringList openedFolders;
    std::optional<QStringList> panelAnswer;
    QString panelDirectory;
    QString panelProposedName;
};

// The shown and running flags are independent, so a test can have a run in progress without a
// visible window. Nothing here changes them: starting a run leaves both as the test set them.
class RecordingOptionWindow : public OptionWindowEntry
{
public:
    void startToShowWindow(QStringList &list) override
    {
        // The copy has to be made before the list is cleared below. The list is the caller's own,
        // taken by reference, so clearing it removes the documents for the caller as well.
        runs.append(list);
        if (takes)
            list.clear();
    }
    void loadAppleScriptArguments(const QVariantMap &arguments) override { scriptArguments.append(arguments); }
    bool isShown() const override { return shown; }
    bool isRunActive() const override { return running; }

    QList<QStringList> runs;
    QList<QVariantMap> scriptArguments;
    bool shown = false;
    bool running = false;
    /// Takes the documents it is given, as the real window does when it starts a run.
    bool takes = false;
};

// The answer matters only when the delegate asks; the keys record whether it asked and with which
// message. The initial answer is to continue sending.
class FakeJobQueue : public JobQueueState
{
public:
    bool isSending() const override { return sending; }
    int showAlertAndCancelIfNeed(const QString &key) override
    {
        askedKeys.append(key);
        return answer;
    }
    bool sending = false;
    int answer = ContinueAnswer;
    QStringList askedKeys;
};

// Plays both steps of pane loading: a load that can fail in two ways, and a build that is called
// once per pane until it answers false.
class CountingPlugInHost : public PanePlugInHost
{
public:
    bool loadPlugIns() override
    {
        if (failure == Failure::PlatformException)
            platform::raise(QStringLiteral("Plug-in error"), QStringLiteral("msgBrokenPlugIn"));
        // An int carries neither a name nor a message, so it reaches only a handler that catches
        // everything, not one for the platform's exceptions.
        if (failure == Failure::NotAnException)
            throw 7;
        return true;
    }
    bool loadPanelView() override
    {
        // Counted rather than asserted here, so that a test can check after its modal phase that
        // the number stayed at zero.
        if (platform::ModalSession::isActive())
            ++builtWhileModal;
        // True means that more panes are left. With panes = 3 the calls give 1 < 3 true, 2 < 3
        // true, 3 < 3 false, so exactly three are built. With the initial 0 the first call already
        // answers false, and built still becomes 1.
        return ++built < panes;
    }
    int panes = 0;
    int built = 0;
    int builtWhileModal = 0;
    enum class Failure { None, PlatformException, NotAnException } failure = Failure::None;
};

class CountingFileTypes : public FileTypeLoader
{
public:
    void loadFileTypePlugIns() override { ++loads; }
    int loads = 0;
};

// Keeps the flag of the last folder request, so a test can tell whether the delegate asked for
// missing folders to be created, and counts how often the server encoding was asked for.
class FixedPreferences : public ShellPreferences
{
public:
    QStringList profileFolderPathArray(bool createIfNeed) override
    {
        lastCreateIfNeed = createIfNeed;
        return folders;
    }
    platform::TextEncoding stringEncodingForServer() override
    {
        ++encodingAsked;
        return platform::TextEncoding::UTF8;
    }
    QStringList folders;
    bool lastCreateIfNeed = false;
    int encodingAsked = 0;
};

class Panel : public PreferencesPanel
{
public:
    void showPreferencePanel() override { ++shows; }
    int shows = 0;
};

// How many ticks of the pane timer's interval a modal loop runs in the test below.
constexpr int kTicksWhileModal = 10;

/// Lets the event loop run until the idle queue has posted (or a short while).
void settle()
{
    constexpr int kSettleMs = 2000;
    // The deadline bounds the wait when the queue cannot empty, for instance when something holds
    // the posting back; the test then fails on its own expectations instead of hanging.
    QDeadlineTimer deadline(kSettleMs);
    // The body runs before the first check, so events already waiting are handled even when the
    // idle queue is empty.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (platform::NotificationQueue::defaultQueue().pendingCount() > 0 && !deadline.hasExpired());
    // One more pass delivers whatever the last posting put into the event loop after the pending
    // count had reached zero.
    QCoreApplication::processEvents();
}

/// A UNIX socket bound at `path` (closed when the test ends; the node stays).
class BoundSocket
{
public:
    // Every failure ends with bound still false: no descriptor, a path too long for the address,
    // or a refused bind. The test asserts on the flag, as a constructor has no result to check.
    explicit BoundSocket(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        // The comparison is strict so that at least one byte of the zeroed sun_path stays behind
        // the copied name and ends it. A name exactly as long as the array is refused.
        if (m_fd >= 0 && size_t(native.size()) < sizeof(address.sun_path)) {
            std::copy(native.cbegin(), native.cend(), address.sun_path);
            bound = ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
        }
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would hold the same descriptor, and both destructors would close it.
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;
    bool bound = false;

private:
    int m_fd;
};

class LobpressAppDelegateTest : public ::testing::Test
{
protected:
    // Wires the doubles into the services before the delegate is built from them, then wakes the
    // delegate as loading its interface would. No preferences panel is set, which the menu
    // validation test relies on. One test calls this again for each of its cases: that replaces
    // the delegate, while the doubles keep their state.
    void SetUp() override
    {
        dir = testenv::freshDirectory(QStringLiteral("docs"));
        services.optionWindow = &optionWindow;
        services.jobQueue = &jobQueue;
        services.plugInHost = &plugInHost;
        services.fileTypes = &fileTypes;
        services.preferences = &preferences;
        delegate = std::make_unique<LobpressAppDelegate>(host, services);
        delegate->awakeFromNib();
    }

    void TearDown() override
    {
        // Postings still in the queue are delivered while the delegate and the doubles are alive.
        // Destroying the delegate first would carry them over into the teardown or the next test.
        settle();
        delegate.reset();
    }

    // Writes a small regular file into the test's directory, because the delegate refuses paths
    // that are missing or not regular files. The file is closed when the QFile goes out of scope,
    // before the path is used. The check is an EXPECT, as gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    QString document(const QString &name)
    {
        const QString path = dir + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        return path;
    }

    // Keeps the order of a real start: documents arrive between the two launching events. That
    // position counts, since documents opened here make the program quit after its run and
    // documents opened later do not. No events are processed, so on return the run is still only
    // posted.
    void launch(const QStringList &documents = {})
    {
        delegate->applicationWillFinishLaunching();
        for (const QString &d : documents)
            delegate->applicationOpenFile(d);
        delegate->applicationDidFinishLaunching();
    }

    /// Loading the panes fails: the alert shows it and the rest of the start goes on.
    void expectStartSurvives(CountingPlugInHost::Failure failure, const QString &alertTitle)
    {
        plugInHost.failure = failure;
        launch();
        // A failed ASSERT leaves only this helper, not the test that called it. The callers
        // therefore have nothing after the call.
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].messageText, alertTitle);
        EXPECT_EQ(fileTypes.loads, 1) << "the file types load whatever the panes did";
        EXPECT_TRUE(delegate->isIdleTimerRunning()) << "the panes that did load are built";

        // Opening a document afterwards proves that the start went far enough for a normal run.
        const QString doc = document(QStringLiteral("x.pdf"));
        EXPECT_TRUE(delegate->applicationOpenFile(doc));
        settle();
        EXPECT_EQ(optionWindow.runs.size(), 1);
    }

    // The list is a QVariant so that a test can pass an empty one; a test that needs no list at
    // all removes the key from the result. The other two entries are there to be compared, as the
    // delegate must hand on the whole map unchanged.
    QVariantMap dropArguments(const QVariant &list)
    {
        return {{QStringLiteral("filePathList"), list},
                {QStringLiteral("toPrinter"), QStringLiteral("http\tSrv\t10.0.0.1")},
                {QStringLiteral("isPrintWithoutDlg"), true}};
    }

    QString dir;
    RecordingHost host;
    RecordingOptionWindow optionWindow;
    FakeJobQueue jobQueue;
    CountingPlugInHost plugInHost;
    CountingFileTypes fileTypes;
    FixedPreferences preferences;
    ShellServices services;
    // Declared after the doubles and the services, so even without the reset in TearDown it would
    // be destroyed before the things it points to.
    std::unique_ptr<LobpressAppDelegate> delegate;
    platform::ScriptedAlertPresenter alerts;
};

TEST_F(LobpressAppDelegateTest, LaunchWithThreeDocumentsStartsOneRunInArrivalOrderAndQuitsAfterIt)
{
    plugInHost.panes = 50; // more panes than can be built before the start
    // The names are deliberately out of alphabetical order: c, a, b must come out as c, a, b, so a
    // sorted list would fail the comparison below.
    const QStringList docs = {document(QStringLiteral("c.pdf")), document(QStringLiteral("a.pdf")),
                              document(QStringLiteral("b.pdf"))};
    launch(docs);
    EXPECT_TRUE(delegate->isAutoQuit());
    EXPECT_TRUE(delegate->isIdleTimerRunning());
    EXPECT_EQ(fileTypes.loads, 1);
    EXPECT_EQ(preferences.encodingAsked, 1);

    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), docs);
    EXPECT_FALSE(delegate->isIdleTimerRunning()) << "the first run stops pane building";
    EXPECT_TRUE(alerts.requests().empty());

    // The option window ends the run: the list empties and the program quits.
    LobpressAppDelegate::removeAllPathObjects();
    // The recording window did not take the documents, so they stay listed until they are removed
    // by hand. Quitting is held back while any wait, hence the removal comes before the quit
    // request.
    EXPECT_TRUE(delegate->filePathList().isEmpty());
    LobpressAppDelegate::quitAppIfNeed();
    EXPECT_EQ(host.terminations, 1);
}

TEST_F(LobpressAppDelegateTest, LaunchWithoutDocumentsKeepsRunningAndBuildsEveryPane)
{
    plugInHost.panes = 3;
    launch();
    EXPECT_FALSE(delegate->isAutoQuit());
    {
        // An alert or panel is open: panes wait for the idle loop. A timer of the
        // pane timer's interval, started after it, ticks after it: once it has ticked
        // a few times, so has the pane timer.
        platform::ModalSession modal;
        int ticks = 0;
        QTimer witness;
        witness.setInterval(LobpressAppDelegate::IdleTimerIntervalMs);
        QObject::connect(&witness, &QTimer::timeout, [&ticks] { ++ticks; });
        witness.start();
        QDeadlineTimer deadline(2000);
        // Counting witness ticks rather than sleeping makes the check independent of machine
        // speed: ten ticks show that the pane timer had its chances and passed them up. The
        // deadline keeps a stuck timer from hanging the test, and the expectation after the loop
        // reports it.
        while (ticks < kTicksWhileModal && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_GE(ticks, kTicksWhileModal);
    }
    QDeadlineTimer deadline(2000);
    while (delegate->isIdleTimerRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(delegate->isIdleTimerRunning());
    EXPECT_EQ(plugInHost.built, 3) << "one pane per tick, then the timer stops";
    EXPECT_EQ(plugInHost.builtWhileModal, 0) << "no pane is built while a modal loop runs";
    EXPECT_TRUE(optionWindow.runs.isEmpty());
    // Started without documents, the program is not in auto-quit, so the same request that ends
    // the previous test's program does nothing here.
    LobpressAppDelegate::quitAppIfNeed();
    EXPECT_EQ(host.terminations, 0);
}

TEST_F(LobpressAppDelegateTest, PlugInFailureIsShownAndTheProgramRunsOn)
{
    expectStartSurvives(CountingPlugInHost::Failure::PlatformException, QStringLiteral("Plug-in error"));
}

TEST_F(LobpressAppDelegateTest, PlugInsThrowingSomethingElseAreShownAndTheProgramRunsOn)
{
    // A thrown value without a name of its own is shown under the generic exception name.
    expectStartSurvives(CountingPlugInHost::Failure::NotAnException, QStringLiteral("NSGenericException"));
}

TEST_F(LobpressAppDelegateTest, RejectedDocumentsAlertAndAreSkipped)
{
    launch();
    QDir(dir).mkdir(QStringLiteral("folder"));
    // Not regular files: opening a FIFO for reading would block this test for good.
    const QString fifo = dir + QStringLiteral("/queue.pdf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir + QStringLiteral("/socket.pdf");
    const BoundSocket socket(socketPath);
    ASSERT_TRUE(socket.bound);
    // The link's name and the link itself look harmless; the refusal has to come from what it
    // points to.
    const QString linkToFifo = dir + QStringLiteral("/link.pdf");
    ASSERT_TRUE(QFile::link(fifo, linkToFifo));
    struct Case
    {
        QString path;
        QString title;
        QString message;
    };
    const auto notFound = [](const QString &path) {
        return QStringLiteral("The file \"%1\" was not found.").arg(path);
    };
    // The name holds format directives on purpose. They must appear in the alert as typed, not be
    // expanded as placeholders.
    const QString missing = dir + QStringLiteral("/gone %@ %d.pdf");
    const QString file = QStringLiteral("File not found");
    const Case cases[] = {
        {missing, file, notFound(missing)},
        {dir + QStringLiteral("/folder"), QStringLiteral("Error"),
         QStringLiteral("A folder cannot be printed. Drop the documents inside it instead.")},
        {QString(), file, notFound(QString())},
        {fifo, file, notFound(fifo)},
        {linkToFifo, file, notFound(linkToFifo)},
        {socketPath, file, notFound(socketPath)},
        {QStringLiteral("/dev/null"), file, notFound(QStringLiteral("/dev/null"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        alerts.clear();
        // Activations add up over the cases, so each case compares with its own starting count: a
        // refusal brings the program to the front exactly once.
        const int activations = host.activations;
        EXPECT_FALSE(delegate->applicationOpenFile(c.path));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests()[0].messageText, c.title);
        EXPECT_EQ(alerts.requests()[0].informativeText, c.message);
        EXPECT_EQ(host.activations, activations + 1);
    }
    // Refused paths must not leave a start behind either, which shows only after the idle queue
    // has had time to post.
    settle();
    EXPECT_TRUE(delegate->filePathList().isEmpty());
    EXPECT_TRUE(optionWindow.runs.isEmpty());
}

TEST_F(LobpressAppDelegateTest, DocumentsThatCameTogetherAreRefusedInOneAlert)
{
    launch();
    QDir(dir).mkdir(QStringLiteral("f1"));
    QDir(dir).mkdir(QStringLiteral("f2"));
    const QString good = document(QStringLiteral("good.pdf"));
    QStringList missing;
    for (int i = 0; i < 25; ++i)
        missing.append(dir + QStringLiteral("/gone-%1.pdf").arg(i));
    QStringList batch = missing;
    // Mixes the kinds so that sorting them out is really tested. The batch ends up with 25 missing
    // files, one good one at index 3, a folder at index 5, then a device and a second folder: 29
    // paths, of which 26 belong in the first alert and 2 in the second.
    batch.insert(3, good);
    batch.insert(5, dir + QStringLiteral("/f1"));
    batch.append(QStringLiteral("/dev/zero"));
    batch.append(dir + QStringLiteral("/f2"));

    delegate->applicationOpenFiles(batch);
    ASSERT_EQ(alerts.requests().size(), 2u) << "one alert for what is missing, one for the folders";
    EXPECT_EQ(alerts.requests()[0].messageText, QStringLiteral("File not found"));
    const QStringList lines = alerts.requests()[0].informativeText.split(QLatin1Char('\n'));
    const int listed = LobpressAppDelegate::MaxListedDocuments;
    // One heading, the listed paths, and one closing line with the number left out. That number is
    // 26 minus the listed ones, because the device is counted with the missing files.
    ASSERT_EQ(lines.size(), 1 + listed + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("These files were not found or are not regular files:"));
    EXPECT_EQ(lines.mid(1, listed), missing.mid(0, listed)) << "the first ones, in arrival order";
    EXPECT_EQ(lines.last(), QStringLiteral("... and %1 more.").arg(25 + 1 - listed)) << "/dev/zero counts too";
    EXPECT_EQ(alerts.requests()[1].messageText, QStringLiteral("Error"));
    // Two alerts, but one activation: the program comes forward once per batch.
    EXPECT_EQ(host.activations, 1);
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), QStringList{good});

    // One missing document among good ones is told as a single open-document event tells it.
    alerts.clear();
    const QString lone = dir + QStringLiteral("/lone.pdf");
    delegate->applicationOpenFiles({good, lone});
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests()[0].informativeText, QStringLiteral("The file \"%1\" was not found.").arg(lone));
}

// A document opened under a modal panel is kept but its run is held back. The second one joins the
// same waiting start, so closing the panel yields one run with both documents, not two runs.
TEST_F(LobpressAppDelegateTest, StartWaitsWhileAModalPanelRuns)
{
    launch();
    {
        platform::ModalSession modal;
        delegate->applicationOpenFile(document(QStringLiteral("1.pdf")));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The ten passes above give a wrongly early start the chance to happen; without them this
        // would hold trivially.
        EXPECT_TRUE(optionWindow.runs.isEmpty());
        delegate->applicationOpenFile(document(QStringLiteral("2.pdf")));
    }
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first().size(), 2);
}

// An empty list differs from a missing one. Here the run starts with no documents and the
// arguments reach the window; a command without the key is ignored, as the table in a later test
// shows.
TEST_F(LobpressAppDelegateTest, DropCommandWithAnEmptyListKeepsItsArgumentsAndStartsARun)
{
    launch();
    const QVariantMap arguments = dropArguments(QStringList());
    delegate->doScriptCommand(arguments);
    settle();
    ASSERT_EQ(optionWindow.scriptArguments.size(), 1);
    EXPECT_EQ(optionWindow.scriptArguments.first(), arguments);
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_TRUE(optionWindow.runs.first().isEmpty());
    EXPECT_TRUE(delegate->isAutoQuit()) << "a droplet that launched the program";
}

// The documents are taken in order up to the folder: the first stays and gets its run, the third
// is never reached. The arguments are dropped, so that run starts as it would for an ordinary
// opened document.
TEST_F(LobpressAppDelegateTest, DropCommandStopsAtAFolderWithoutItsArguments)
{
    launch();
    QDir(dir).mkdir(QStringLiteral("folder"));
    const QString first = document(QStringLiteral("first.pdf"));
    const QString third = document(QStringLiteral("third.pdf"));
    delegate->doScriptCommand(dropArguments(QStringList{first, dir + QStringLiteral("/folder"), third}));
    settle();
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests()[0].messageText, QStringLiteral("Error"));
    EXPECT_TRUE(optionWindow.scriptArguments.isEmpty());
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), QStringList{first});
}

TEST_F(LobpressAppDelegateTest, DropCommandThatIsIgnoredOnlySetsAutoQuit)
{
    const QString doc = document(QStringLiteral("doc.pdf"));
    struct Case
    {
        const char *name;
        bool windowShown;
        bool runActive; ///< e.g. the print order of a droplet's run is up
        bool sending;
        bool hasList;
        bool resignedActive;
        int beeps;
        bool autoQuit;
        bool waiting = false; ///< an opened document waits for its run to start
    };
    // Two kinds of ignored command are listed: refusals, which beep and are logged, and commands
    // without a list, which stay silent. Auto-quit is set in both kinds unless the program had
    // resigned active before the command came.
    const Case cases[] = {
        {"option window shown", true, false, false, true, false, 1, true},
        {"run in progress without its window", false, true, false, true, false, 1, true},
        {"job being sent", false, false, true, true, false, 1, true},
        {"no filePathList", false, false, false, false, false, 0, true},
        {"no filePathList after resigning active", false, false, false, false, true, 0, false},
        {"a document waiting for its run", false, false, false, true, true, 1, false, true},
    };
    const QString waiting = document(QStringLiteral("waiting.pdf"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh delegate per case
        alerts.clear();
        // Assigning a new value resets the double in place, so the pointer held in the services
        // stays valid.
        optionWindow = RecordingOptionWindow();
        launch();
        if (c.resignedActive)
            delegate->applicationWillResignActive();
        optionWindow.shown = c.windowShown;
        optionWindow.running = c.runActive;
        jobQueue.sending = c.sending;
        QVariantMap arguments = dropArguments(QStringList{doc});
        if (!c.hasList)
            arguments.remove(QStringLiteral("filePathList"));
        // Opened without processing events afterwards, so the document is still waiting when the
        // drop command arrives.
        if (c.waiting)
            delegate->applicationOpenFile(waiting);
        const int activations = host.activations;
        // Capturing starts only now, so lines written during the launch or the opening cannot
        // satisfy the check. Each case gets a capture of its own.
        platform::log::Capture log;

        delegate->doScriptCommand(arguments);
        // Checked before the event loop runs: the refused command's document must not enter the
        // list even for a moment, while a document that already waited stays.
        EXPECT_EQ(delegate->filePathList(), c.waiting ? QStringList{waiting} : QStringList());
        settle();
        EXPECT_EQ(alerts.beeps(), c.beeps);
        // Checks both directions: a beep without a log line fails, and so does a log line for a
        // command that was silently ignored.
        EXPECT_EQ(log.containsPart(QStringLiteral("### ## drop command refused: ")), c.beeps > 0)
            << "every refusal is logged";
        EXPECT_EQ(delegate->isAutoQuit(), c.autoQuit);
        EXPECT_EQ(optionWindow.runs, c.waiting ? QList<QStringList>{{waiting}} : QList<QStringList>());
        EXPECT_TRUE(optionWindow.scriptArguments.isEmpty());
        EXPECT_EQ(host.activations, activations);
        jobQueue.sending = false;
    }
}

// The window leaves the list alone here, so the first document is still in it when the second
// arrives. The new run therefore gets both, a before b, although a run is already showing.
TEST_F(LobpressAppDelegateTest, DocumentArrivingDuringARunStartsItOverFromTheFirst)
{
    launch();
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    delegate->applicationOpenFile(a);
    settle();
    optionWindow.shown = true;
    delegate->applicationOpenFile(b);
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 2);
    EXPECT_EQ(optionWindow.runs.last(), (QStringList{a, b}));
    EXPECT_FALSE(delegate->isAutoQuit()) << "documents after launching do not make the program quit";
}

TEST_F(LobpressAppDelegateTest, ASecondDropBeforeTheFirstRunStartsBeepsAndKeepsTheFirstsArguments)
{
    launch();
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    delegate->doScriptCommand(dropArguments(QStringList{a}));
    // No events are processed between the two commands, so the first drop is accepted but not yet
    // started. The second is refused whole: neither its document nor its arguments may mix with
    // the first's.
    delegate->doScriptCommand(dropArguments(QStringList{b}));
    EXPECT_EQ(alerts.beeps(), 1);
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), QStringList{a});
    EXPECT_EQ(optionWindow.scriptArguments.size(), 1);
}

TEST_F(LobpressAppDelegateTest, AdmittingADropAnswersTheReasonOfARefusal)
{
    launch();
    // An empty answer means the drop is admitted. Any other answer is the text to show the user,
    // and it comes with one beep and a log line.
    EXPECT_TRUE(delegate->admitDropCommand().isEmpty());
    EXPECT_EQ(alerts.beeps(), 0);
    platform::log::Capture log;
    // The argument tells the method that other documents are waiting, so the refusal can be tested
    // without opening one. The user's text is localized while the log names the reason in fixed
    // words.
    const QString reason = delegate->admitDropCommand(true);
    EXPECT_EQ(reason, platform::Bundle::main().localizedString(QStringLiteral("msgDropRefusedBusy")));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("### ## drop command refused: other documents are waiting for their run")));
    EXPECT_EQ(alerts.beeps(), 1);
}

TEST_F(LobpressAppDelegateTest, ADropsRunHoldsOnlyItsOwnDocuments)
{
    launch();
    // With this set the window empties the list as it starts, so whatever the list holds
    // afterwards was kept back from the drop's run.
    optionWindow.takes = true;
    const QString dropped = document(QStringLiteral("dropped.pdf"));
    const QString opened = document(QStringLiteral("opened.pdf"));
    delegate->doScriptCommand(dropArguments(QStringList{dropped}));
    delegate->applicationOpenFile(opened); // before the drop's run has started
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), QStringList{dropped});
    EXPECT_EQ(delegate->filePathList(), QStringList{opened}) << "the opened document waits for its own run";

    // The end of a run is what starts the next one. Without this call the opened document would go
    // on waiting.
    LobpressAppDelegate::runEnded();
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 2);
    EXPECT_EQ(optionWindow.runs.last(), QStringList{opened});
    EXPECT_TRUE(delegate->filePathList().isEmpty());
}

TEST_F(LobpressAppDelegateTest, DocumentsThatWaitedStartTheNextRunAndHoldTheQuit)
{
    const QString a = document(QStringLiteral("a.pdf"));
    launch({a});
    settle();
    ASSERT_EQ(optionWindow.runs.size(), 1);
    ASSERT_TRUE(delegate->isAutoQuit());

    // The recording window leaves the document in the list, as a run that cannot
    // take it does: the run's end starts the next one, and quitting waits for it.
    LobpressAppDelegate::runEnded();
    // Auto-quit is on, yet nothing terminates, because the run's end has just posted a start for
    // the document still listed.
    LobpressAppDelegate::quitAppIfNeed();
    EXPECT_EQ(host.terminations, 0);
    settle();
    EXPECT_EQ(optionWindow.runs.size(), 2);

    LobpressAppDelegate::removeAllPathObjects();
    LobpressAppDelegate::runEnded();
    settle();
    EXPECT_EQ(optionWindow.runs.size(), 2) << "nothing waited";
    // The two obstacles are set one after the other, each alone, so either must be enough to hold
    // the quit. Only with both gone and no document waiting does the last request go through.
    optionWindow.running = true;
    LobpressAppDelegate::quitAppIfNeed();
    optionWindow.running = false;
    jobQueue.sending = true;
    LobpressAppDelegate::quitAppIfNeed();
    EXPECT_EQ(host.terminations, 0) << "not while a run is in progress or jobs are sent";
    jobQueue.sending = false;
    LobpressAppDelegate::quitAppIfNeed();
    EXPECT_EQ(host.terminations, 1);
}

TEST_F(LobpressAppDelegateTest, ChooseFilesTakesThePanelsPathsUnchecked)
{
    launch();
    // The second path does not exist. Through an open-document event it would raise an alert; from
    // the panel it goes into the run as it is.
    const QStringList chosen = {document(QStringLiteral("p.pdf")), dir + QStringLiteral("/not-there.pdf")};
    host.panelAnswer = chosen;
    ASSERT_TRUE(delegate->performAction(QStringLiteral("chooseFiles:")));
    settle();
    EXPECT_EQ(host.panelProposedName, QStringLiteral("Pictures"));
    ASSERT_EQ(optionWindow.runs.size(), 1);
    EXPECT_EQ(optionWindow.runs.first(), chosen);
    EXPECT_TRUE(alerts.requests().empty());

    LobpressAppDelegate::removeAllPathObjects();
    host.panelAnswer.reset(); // cancelled
    delegate->chooseFiles();
    settle();
    EXPECT_EQ(optionWindow.runs.size(), 1);
}

TEST_F(LobpressAppDelegateTest, MenuTitlesAreLocalizedWithTheApplicationName)
{
    launch();
    Menu menu = delegate->mainMenu();
    ASSERT_EQ(menu.items.size(), 5u);
    const QStringList expectedTop = {QStringLiteral("Lobpress"), QStringLiteral("File"), QStringLiteral("Edit"),
                                     QStringLiteral("Window"), QStringLiteral("Help")};
    // The index serves both lists, so the order of the top menus is checked along with their
    // titles.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(menu.items[size_t(i)].title, expectedTop[i]);
        EXPECT_EQ(menu.items[size_t(i)].submenuTitle, expectedTop[i]) << "the submenu takes the title too";
    }
    const struct
    {
        const char *action;
        const char *title;
    } items[] = {
        {"about:", "About Lobpress"},
        {"terminate:", "Quit Lobpress"},
        {"hide:", "Hide Lobpress"},
        {"showHelp:", "Lobpress Help"},
        {"_showPreferencePanel:", "Preferences..."},
        {"chooseFiles:", "Choose Files..."},
        {"_showPrintServerSettingFolder:", "Open Profile Setting Folder"},
    };
    // The items sit inside the submenus, so the search has to descend from the top level to find
    // them.
    for (const auto &i : items) {
        const MenuItem *found = MenuUtil::findMenuItem_withAction(menu.items, QString::fromLatin1(i.action));
        ASSERT_NE(found, nullptr) << i.action;
        EXPECT_EQ(found->title, QString::fromLatin1(i.title)) << i.action;
    }
    // The title in parentheses is a placeholder. Finding the new title is not enough; the old one
    // must be gone as well.
    EXPECT_NE(MenuUtil::findMenuItem_withTitle(menu.items, QStringLiteral("Services")), nullptr);
    EXPECT_EQ(MenuUtil::findMenuItem_withTitle(menu.items, QStringLiteral("(services)")), nullptr);
    EXPECT_EQ(menu.items[WindowMenuIndex].submenu.back().action, QStringLiteral("_showPrintServerSettingFolder:"));
    EXPECT_EQ(host.menuUpdates, 1);
}

TEST_F(LobpressAppDelegateTest, MenuValidation)
{
    launch();
    EXPECT_TRUE(delegate->validateMenuItem(QStringLiteral("about:")));
    EXPECT_TRUE(delegate->validateMenuItem(QStringLiteral("_showPrintServerSettingFolder:")));
    EXPECT_FALSE(delegate->validateMenuItem(QStringLiteral("_showPreferencePanel:")))
        << "no preferences window yet: disabled rather than doing nothing";
    EXPECT_FALSE(delegate->validateMenuItem(QStringLiteral("somethingElse:")));

    // Choosing files needs both a hidden option window and an idle queue. Each condition is broken
    // alone, with the window flag put back before sending is set.
    EXPECT_TRUE(delegate->validateMenuItem(QStringLiteral("chooseFiles:")));
    optionWindow.shown = true;
    EXPECT_FALSE(delegate->validateMenuItem(QStringLiteral("chooseFiles:")));
    optionWindow.shown = false;
    jobQueue.sending = true;
    EXPECT_FALSE(delegate->validateMenuItem(QStringLiteral("chooseFiles:")));

    Panel panel;
    services.preferencesPanel = &panel;
    // A second delegate over the same services, now with a panel: the item that was disabled above
    // becomes enabled, and performing it reaches the panel once.
    LobpressAppDelegate withPanel(host, services);
    EXPECT_TRUE(withPanel.validateMenuItem(QStringLiteral("_showPreferencePanel:")));
    withPanel.performAction(QStringLiteral("_showPreferencePanel:"));
    EXPECT_EQ(panel.shows, 1);
    delegate->awakeFromNib();
}

TEST_F(LobpressAppDelegateTest, ProfileFolderItemOpensEveryFolderInOrder)
{
    launch();
    preferences.folders = {dir + QStringLiteral("/one"), dir + QStringLiteral("/two")};
    delegate->performAction(QStringLiteral("_showPrintServerSettingFolder:"));
    EXPECT_EQ(host.openedFolders, preferences.folders);
    // The folders are requested with creation allowed, so that the menu item has something to open
    // even before a profile folder exists.
    EXPECT_TRUE(preferences.lastCreateIfNeed);
}

TEST_F(LobpressAppDelegateTest, QuittingWhileSendingAsksAbortOrContinue)
{
    launch();
    using Reply = LobpressAppDelegate::TerminateReply;
    // Only an explicit choice to continue cancels the quit. A panel that could not be shown counts
    // as leave to quit, so a broken alert cannot keep the program from ending.
    const struct
    {
        bool sending;
        int answer;
        Reply reply;
    } cases[] = {
        {false, JobQueueState::ContinueAnswer, Reply::TerminateNow},
        {true, JobQueueState::ContinueAnswer, Reply::TerminateCancel},
        {true, JobQueueState::AbortAnswer, Reply::TerminateNow},
        {true, JobQueueState::PanelFailed, Reply::TerminateNow},
    };
    for (const auto &c : cases) {
        jobQueue.sending = c.sending;
        jobQueue.answer = c.answer;
        jobQueue.askedKeys.clear();
        EXPECT_EQ(delegate->applicationShouldTerminate(), c.reply) << c.sending << " " << c.answer;
        // With nothing being sent the question must not be asked at all; the answer in that row is
        // set to continue, so heeding it would wrongly cancel the quit.
        EXPECT_EQ(jobQueue.askedKeys, c.sending ? QStringList{QStringLiteral("msgAbortJobAndQuit")} : QStringList());
    }
}

} // namespace
