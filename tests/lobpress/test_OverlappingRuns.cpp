// Documents that arrive while a run is in progress: the real application delegate
// hands them to the real option window, whose jobs go through the real job queue to
// the local print server. One table: the moment of the arrival by its kind; each
// case says which documents reach the server, at which printer, and how often.
// Then the runs that must each keep their own documents, settings and printer: a
// droplet's run before a window run, Cancel of a newcomer after Print of earlier
// documents, an Open and a drop on one bus connection, a drop as a job ends.

#include "lobpress/JobTestSupport.h"
#include "lobpress/PrintServerFixture.h"

#include "Common/TextUtilities.h"
#include "Lobpress/jobs/ProgressWinController.h"
#include "Lobpress/plugins/PanePlugInMgr.h"
#include "Lobpress/plugins/ui/PanePlugInControls.h"
#include "Lobpress/shell/LobpressAppDelegate.h"
#include "Lobpress/shell/ShellServiceAdapters.h"
#include "ShellStandIns.h"
#include "Lobpress/ui/OptionWindowSeam.h"
#include "Lobpress/window/JobNameWinController.h"
#include "Lobpress/window/OptionWinController.h"
#include "Lobpress/printorder/PrintOrderWinController.h"
#include "Lobpress/window/ui/OptionWindow.h"
#include "Lobpress/window/ui/SmallWindows.h"
#include "platform/Alert.h"
#include "platform/NotificationQueue.h"
#include "platform/SettingsFolders.h"
#include "platform/SystemLog.h"
#include "platform/sessionbus/DropCommand.h"
#include "platform/sessionbus/SingleInstance.h"
#include "support/SpinUntil.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QUrl>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using lobpress::LobpressAppDelegate;
using lobpress::window::OptionWinController;

/// Long enough for the server to take every job of a case.
constexpr int kJobTimeoutMs = 60000;
/// Long enough for a window to show or the idle start to be posted.
constexpr int kStepTimeoutMs = 10000;
/// The printer of the runs the user starts, and the one the droplets name.
const QString kRunPrinter = QStringLiteral("RunPrinter");
const QString kDropPrinter = QStringLiteral("DropPrinter");
/// The reply the queue waits on while it is "sending".
const QString kHoldName = QStringLiteral("hold-end");

enum class Moment { PrintOrderUp, JobNameSheetUp, OptionWindowShown, QueueSending, QueueIdle };
enum class Arrival { DropDirect, DropWithWindow, OpenEvent };
/// What the user does when the window shows the newcomer.
enum class Answer { Print, Cancel };

struct OverlapCase
{
    const char *name;
    Moment moment;
    Arrival arrival;
    Answer answer;
    /// The printer the newcomer reaches (empty: it is not printed).
    QString newcomerPrinter;
    int beeps;
};

void PrintTo(const OverlapCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordingHost : public lobpress::ApplicationHost
{
public:
    void activateIgnoringOtherApps() override {}
    void terminate() override { ++terminations; }
    std::optional<QStringList> runOpenPanel(const QString &, const QString &) override { return std::nullopt; }
    void menuNeedsUpdate() override {}
    bool openFolder(const QString &) override { return true; }
    int terminations = 0;
};

class RunTableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
        server.setPrinters({kRunPrinter, kDropPrinter});
        installSmallWindows();
        controller = &lobpress::window::installOptionWindow();
        seam.emplace(*controller);
        services.optionWindow = &*seam;
        services.jobQueue = &jobQueue;
        services.plugInHost = &plugInHost;
        services.fileTypes = &fileTypes;
        services.preferences = &preferences;
        delegate.emplace(host, services);
        delegate->awakeFromNib();
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();

        // The user's runs print to the printer of the launcher's hand-off file.
        QStringList handOffOnly{handOff()};
        controller->startToShowWindow(handOffOnly);
        controller->cancelButton();
        ASSERT_FALSE(controller->isRunActive());
    }

    void TearDown() override
    {
        server.release(kHoldName);
        if (controller && controller->isShown())
            controller->cancelButton();
        (void)testenv::spinUntil([] { return !ProgressWinController::sharedInstance().isSending(); }, kJobTimeoutMs);
        delegate.reset();
        seam.reset();
    }

    QString handOff() const
    {
        static int serial = 0;
        QDir().mkpath(platform::folders::varTmp());
        const QString path = platform::folders::varTmp()
                             + QStringLiteral("/__VKTL_PRINTER_LIST__overlap%1").arg(++serial);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(destinationLine(kRunPrinter).toUtf8());
        return path;
    }

    QString destinationLine(const QString &printer) const
    {
        return QStringLiteral("%1\thttp\t%2\t0\t0\t%2 server").arg(server.address(), printer);
    }

    /// A document of its own bytes, known by its name.
    QString document(const QString &name)
    {
        static int seed = 0;
        const QString path = testenv::freshDirectory(QStringLiteral("overlap")) + u'/' + name;
        QByteArray bytes("%PDF-1.4\n");
        ++seed;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char((i * 13 + seed) % 256));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        names.insert(bytes, name);
        return path;
    }

    QVariantMap dropCommand(const QString &path, bool direct) const
    {
        QVariantMap arguments{{QStringLiteral("filePathList"), QStringList{path}},
                              {OptionWinController::kToPrinterKey, destinationLine(kDropPrinter)}};
        if (direct)
            arguments.insert(OptionWinController::kPrintWithoutDlgKey, true);
        return arguments;
    }

    /// Lets the idle start be posted (it waits while a modal window is up).
    static void settle()
    {
        (void)testenv::spinUntil(
            [] {
                return platform::NotificationQueue::defaultQueue().pendingCount() == 0
                       || platform::ModalSession::isActive();
            },
            kStepTimeoutMs);
        QCoreApplication::processEvents();
    }

    static bool queueIdle()
    {
        const ProgressWinController &queue = ProgressWinController::sharedInstance();
        return !queue.isSending() && queue.jobList().empty();
    }

    /// Presses Print (with the same settings for the rest) whenever the window shows
    /// a document, or `answer` for the newcomer, until nothing is left to do.
    void serveWindows(const QString &newcomer, Answer answer)
    {
        for (;;) {
            const bool done = testenv::spinUntil(
                [&] {
                    return controller->isShown()
                           || (queueIdle() && !controller->isRunActive()
                               && platform::NotificationQueue::defaultQueue().pendingCount() == 0);
                },
                kJobTimeoutMs);
            ASSERT_TRUE(done) << "the road came to rest";
            if (!controller->isShown())
                return;
            answerWindow(newcomer, answer);
        }
    }

    void answerWindow(const QString &newcomer, Answer answer)
    {
        if (answer == Answer::Cancel && controller->filePathArray().contains(newcomer)) {
            controller->cancelButton();
        } else {
            controller->clickedIsSameSettingForNext(true);
            controller->printButton();
        }
        settle();
    }

    /// The printers each document reached, by document name.
    QMap<QString, QStringList> received() const
    {
        QMap<QString, QStringList> result;
        for (int session : server.sessions())
            result[names.value(server.document(session), QStringLiteral("?"))].append(server.printer(session));
        return result;
    }

    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    RecordingHost host;
    OptionWinController *controller = nullptr;
    std::optional<lobpress::ui::OptionWindowSeam> seam;
    lobpress::ProgressWinSeam jobQueue;
    lobpress::EmptyPlugInHost plugInHost;
    lobpress::AppFileTypeSeam fileTypes;
    lobpress::AppPreferenceSeam preferences;
    lobpress::ShellServices services;
    std::optional<LobpressAppDelegate> delegate;
    QMap<QByteArray, QString> names;
};

class OverlappingRunsTest : public RunTableFixture, public ::testing::WithParamInterface<OverlapCase>
{};

TEST_P(OverlappingRunsTest, EachDocumentIsPrintedOnceAtItsOwnPrinterOrRefusedAudibly)
{
    const OverlapCase &c = GetParam();
    auto &order = PrintOrderWinController::sharedInstance();
    auto &jobName = JobNameWinController::sharedInstance();
    const QString first = document(QStringLiteral("first.pdf"));
    const QString second = document(QStringLiteral("second.pdf"));
    const QString newcomer = document(QStringLiteral("newcomer.pdf"));
    QMap<QString, QStringList> expected;
    QString firstRunPrinter = kRunPrinter;

    // The first run, brought to the moment.
    switch (c.moment) {
    case Moment::PrintOrderUp: {
        QVariantMap arguments = dropCommand(first, true);
        arguments.insert(QStringLiteral("filePathList"), QStringList{first, second});
        delegate->doScriptCommand(arguments);
        ASSERT_TRUE(testenv::spinUntil([&] { return order.windowState().visible; }, kStepTimeoutMs));
        firstRunPrinter = kDropPrinter;
        break;
    }
    case Moment::JobNameSheetUp:
    case Moment::OptionWindowShown:
    case Moment::QueueSending:
        delegate->applicationOpenFiles({first, second});
        ASSERT_TRUE(testenv::spinUntil([&] { return controller->isShown(); }, kStepTimeoutMs));
        if (c.moment == Moment::JobNameSheetUp) {
            controller->jobNameButton();
            ASSERT_TRUE(jobName.windowState().sheetVisible);
        } else if (c.moment == Moment::OptionWindowShown) {
            controller->printButton(); // the first document is queued; the window shows the second
            ASSERT_TRUE(controller->isShown());
        } else {
            server.setRule(QStringLiteral("LP_END"), {{"action", "ok"}, {"hold", kHoldName}});
            controller->clickedIsSameSettingForNext(true);
            controller->printButton();
            ASSERT_TRUE(
                testenv::spinUntil([] { return ProgressWinController::sharedInstance().isSending(); }, kStepTimeoutMs));
        }
        break;
    case Moment::QueueIdle:
        delegate->applicationOpenFiles({first, second});
        serveWindows(QString(), Answer::Print);
        break;
    }
    expected[QStringLiteral("first.pdf")] = {firstRunPrinter};
    expected[QStringLiteral("second.pdf")] = {firstRunPrinter};

    // The newcomer.
    switch (c.arrival) {
    case Arrival::DropDirect: delegate->doScriptCommand(dropCommand(newcomer, true)); break;
    case Arrival::DropWithWindow: delegate->doScriptCommand(dropCommand(newcomer, false)); break;
    case Arrival::OpenEvent: delegate->applicationOpenFile(newcomer); break;
    }
    settle();
    EXPECT_EQ(alerts.beeps(), c.beeps);

    // The first run goes on as the user leaves the moment.
    switch (c.moment) {
    case Moment::PrintOrderUp: order.clickedOK(); break;
    case Moment::JobNameSheetUp: jobName.sheetOk(); break;
    case Moment::QueueSending:
        // The newcomer's window is answered while the earlier run's jobs still wait.
        if (controller->isShown())
            answerWindow(newcomer, c.answer);
        server.release(kHoldName);
        break;
    case Moment::OptionWindowShown:
    case Moment::QueueIdle: break;
    }
    settle();
    serveWindows(newcomer, c.answer);

    if (!c.newcomerPrinter.isEmpty())
        expected[QStringLiteral("newcomer.pdf")] = {c.newcomerPrinter};
    EXPECT_EQ(received(), expected);
    for (const auto &alert : alerts.requests())
        ADD_FAILURE() << "alert: " << alert.messageText.toStdString() << " " << alert.informativeText.toStdString();
    EXPECT_FALSE(controller->isRunActive());
    EXPECT_TRUE(delegate->filePathList().isEmpty()) << "nothing is left waiting";
}

// A drop while a run is in progress or jobs are sent is refused with the beep; an
// Open joins a run of the window or gets a run of its own after a droplet's run.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, OverlappingRunsTest,
    ::testing::Values(
        OverlapCase{"PrintOrderUp_DropDirect", Moment::PrintOrderUp, Arrival::DropDirect, Answer::Print, "", 1},
        OverlapCase{"PrintOrderUp_DropWithWindow", Moment::PrintOrderUp, Arrival::DropWithWindow, Answer::Print, "", 1},
        OverlapCase{"PrintOrderUp_Open", Moment::PrintOrderUp, Arrival::OpenEvent, Answer::Print, kRunPrinter, 0},
        OverlapCase{"JobNameSheetUp_DropDirect", Moment::JobNameSheetUp, Arrival::DropDirect, Answer::Print, "", 1},
        OverlapCase{"JobNameSheetUp_DropWithWindow", Moment::JobNameSheetUp, Arrival::DropWithWindow, Answer::Print, "",
                    1},
        OverlapCase{"JobNameSheetUp_Open", Moment::JobNameSheetUp, Arrival::OpenEvent, Answer::Print, kRunPrinter, 0},
        OverlapCase{"WindowShown_DropDirect", Moment::OptionWindowShown, Arrival::DropDirect, Answer::Print, "", 1},
        OverlapCase{"WindowShown_DropWithWindow", Moment::OptionWindowShown, Arrival::DropWithWindow, Answer::Print, "",
                    1},
        OverlapCase{"WindowShown_Open", Moment::OptionWindowShown, Arrival::OpenEvent, Answer::Print, kRunPrinter, 0},
        OverlapCase{"QueueSending_DropDirect", Moment::QueueSending, Arrival::DropDirect, Answer::Print, "", 1},
        OverlapCase{"QueueSending_DropWithWindow", Moment::QueueSending, Arrival::DropWithWindow, Answer::Print, "", 1},
        OverlapCase{"QueueSending_Open", Moment::QueueSending, Arrival::OpenEvent, Answer::Print, kRunPrinter, 0},
        OverlapCase{"QueueSending_OpenCancelled", Moment::QueueSending, Arrival::OpenEvent, Answer::Cancel, "", 0},
        OverlapCase{"QueueIdle_DropDirect", Moment::QueueIdle, Arrival::DropDirect, Answer::Print, kDropPrinter, 0},
        OverlapCase{"QueueIdle_DropWithWindow", Moment::QueueIdle, Arrival::DropWithWindow, Answer::Print, kDropPrinter,
                    0},
        OverlapCase{"QueueIdle_Open", Moment::QueueIdle, Arrival::OpenEvent, Answer::Print, kRunPrinter, 0}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace

namespace {

class RunOwnershipTest : public RunTableFixture
{
protected:
    /// The documents that reached the server with the option string they carried.
    QMap<QString, QString> optionStrings() const
    {
        QMap<QString, QString> result;
        for (int session : server.sessions())
            result.insert(names.value(server.document(session), QStringLiteral("?")), server.optionString(session));
        return result;
    }

    void expectNoAlerts()
    {
        for (const auto &alert : alerts.requests())
            ADD_FAILURE() << "alert: " << alert.messageText.toStdString() << " " << alert.informativeText.toStdString();
    }
};

TEST_F(RunOwnershipTest, ADropletsOptionsAndPrinterStayWithItsRun)
{
    // The product's panes, as the program loads them.
    lobpress::plugins::PanePlugInControls::installInSharedHost();
    ASSERT_TRUE(lobpress::plugins::PanePlugInMgr::sharedInstance().loadPlugIns());
    const QString dropped = document(QStringLiteral("dropped.pdf"));
    const QString opened = document(QStringLiteral("opened.pdf"));

    // A droplet printing 7 copies to its own printer, without the window.
    QVariantMap drop = dropCommand(dropped, true);
    drop.insert(OptionWinController::kPrintOptionKey,
                xmlDescription({{QStringLiteral("PR_COPIES"), QStringLiteral("7")}}));
    delegate->doScriptCommand(drop);
    settle();
    ASSERT_TRUE(testenv::spinUntil([] { return queueIdle(); }, kJobTimeoutMs));
    ASSERT_FALSE(controller->isShown()) << "the droplet printed without the window";

    // The user's next run: no saved settings, so the defaults and the run's own printer.
    delegate->applicationOpenFiles({opened});
    serveWindows(QString(), Answer::Print);

    EXPECT_EQ(received(), (QMap<QString, QStringList>{{QStringLiteral("dropped.pdf"), {kDropPrinter}},
                                                      {QStringLiteral("opened.pdf"), {kRunPrinter}}}));
    const QMap<QString, QString> options = optionStrings();
    EXPECT_TRUE(options.value(QStringLiteral("dropped.pdf")).contains(QStringLiteral("PR_COPIES=7&")))
        << options.value(QStringLiteral("dropped.pdf")).toStdString();
    const QString own = options.value(QStringLiteral("opened.pdf"));
    EXPECT_TRUE(own.contains(QStringLiteral("PR_COPIES=1&"))) << own.toStdString();
    expectNoAlerts();
}

TEST_F(RunOwnershipTest, CancelOfANewcomerKeepsTheDocumentsPrintedBeforeItCame)
{
    const QString a = document(QStringLiteral("a.pdf"));
    const QString b = document(QStringLiteral("b.pdf"));
    const QString c = document(QStringLiteral("c.pdf"));
    delegate->applicationOpenFiles({a, b});
    ASSERT_TRUE(testenv::spinUntil([&] { return controller->isShown(); }, kStepTimeoutMs));
    controller->printButton(); // a is confirmed; the window shows b
    ASSERT_TRUE(controller->isShown());

    delegate->applicationOpenFile(c);
    settle();
    EXPECT_EQ(controller->windowState().fileName, QStringLiteral("b.pdf")) << "b stays on show";
    controller->printButton(); // b is confirmed
    settle();
    serveWindows(c, Answer::Cancel); // the window shows c: the user cancels it

    EXPECT_EQ(received(), (QMap<QString, QStringList>{{QStringLiteral("a.pdf"), {kRunPrinter}},
                                                      {QStringLiteral("b.pdf"), {kRunPrinter}}}));
    EXPECT_EQ(alerts.beeps(), 0);
    expectNoAlerts();
    EXPECT_FALSE(controller->isRunActive());
    EXPECT_TRUE(delegate->filePathList().isEmpty());
}

enum class BusOrder { OpenThenDrop, DropThenOpen };

class OpenAndDropOnOneConnection : public RunOwnershipTest, public ::testing::WithParamInterface<BusOrder>
{};

TEST_P(OpenAndDropOnOneConnection, EachGetsItsOwnRunOrTheDropIsRefusedInTheReply)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no D-Bus session bus";
    // The program's wiring: the instance on the bus hands requests to the delegate.
    lobpress::SingleInstance instance(QStringLiteral("com.orvanel.test.Runs.p%1").arg(::getpid()));
    ASSERT_EQ(instance.registerInstance(), lobpress::SingleInstance::Role::Primary);
    lobpress::InstanceHandlers handlers;
    handlers.openFiles = [this](const QStringList &paths) { delegate->applicationOpenFiles(paths); };
    handlers.dropFiles = [this](const QVariantMap &arguments) { delegate->doScriptCommand(arguments); };
    handlers.admitDrop = [this](bool pending) { return delegate->admitDropCommand(pending); };
    instance.setHandlers(std::move(handlers));

    const QString opened = document(QStringLiteral("opened.pdf"));
    const QString dropped = document(QStringLiteral("dropped.pdf"));
    const lobpress::InstanceAddress &address = instance.address();
    QDBusMessage open = QDBusMessage::createMethodCall(address.serviceName, address.objectPath,
                                                       lobpress::InstanceAddress::applicationInterface,
                                                       QStringLiteral("Open"));
    open.setArguments(
        {QStringList{QString::fromUtf8(QUrl::fromLocalFile(opened).toEncoded())}, QVariant::fromValue(QVariantMap())});
    QDBusMessage drop = QDBusMessage::createMethodCall(address.serviceName, address.objectPath,
                                                       address.scriptingInterface,
                                                       lobpress::InstanceAddress::dropFilesMethod);
    QVariantMap arguments = dropCommand(dropped, true);
    arguments.insert(lobpress::drop::FilePathListKey, QStringList{dropped});
    drop.setArguments({QVariant::fromValue(arguments)});

    // Both sent at once, in order, on one connection of their own.
    platform::log::Capture log;
    QDBusConnection sender = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("runs-sender"));
    ASSERT_TRUE(sender.isConnected());
    const bool openFirst = GetParam() == BusOrder::OpenThenDrop;
    QDBusPendingCall first = sender.asyncCall(openFirst ? open : drop);
    QDBusPendingCall second = sender.asyncCall(openFirst ? drop : open);
    ASSERT_TRUE(testenv::spinUntil([&] { return first.isFinished() && second.isFinished(); }, kStepTimeoutMs));
    const QDBusPendingCall &openReply = openFirst ? first : second;
    const QDBusPendingCall &dropReply = openFirst ? second : first;
    EXPECT_FALSE(openReply.isError()) << openReply.error().message().toStdString();

    settle();
    serveWindows(QString(), Answer::Print);

    QMap<QString, QStringList> expected{{QStringLiteral("opened.pdf"), {kRunPrinter}}};
    if (openFirst) {
        // The opened document was waiting for its run: the drop is refused, audibly,
        // in the log and in its reply, which the droplet turns into a new try.
        ASSERT_TRUE(dropReply.isError());
        EXPECT_EQ(dropReply.error().name(), lobpress::drop::RefusedErrorName);
        EXPECT_FALSE(dropReply.error().message().isEmpty());
        EXPECT_EQ(alerts.beeps(), 1);
        EXPECT_TRUE(log.containsPart(QStringLiteral("### ## drop command refused")));
    } else {
        EXPECT_FALSE(dropReply.isError()) << dropReply.error().message().toStdString();
        expected.insert(QStringLiteral("dropped.pdf"), {kDropPrinter});
        EXPECT_EQ(alerts.beeps(), 0);
    }
    EXPECT_EQ(received(), expected) << "the opened document never goes with the droplet's settings";
    expectNoAlerts();
    EXPECT_TRUE(delegate->filePathList().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("runs-sender"));
}

INSTANTIATE_TEST_SUITE_P(Orders, OpenAndDropOnOneConnection,
                         ::testing::Values(BusOrder::OpenThenDrop, BusOrder::DropThenOpen), [](const auto &param) {
                             return std::string(param.param == BusOrder::OpenThenDrop ? "OpenThenDrop"
                                                                                      : "DropThenOpen");
                         });

TEST_F(RunOwnershipTest, ADropAsTheLastJobEndsIsTaken)
{
    const QString first = document(QStringLiteral("first.pdf"));
    const QString newcomer = document(QStringLiteral("newcomer.pdf"));
    platform::log::Capture log;
    bool dropped = false;
    // The drop arrives the moment the job's task reports its end.
    const QMetaObject::Connection watch = QObject::connect(
        &ProgressWinController::sharedInstance(), &ProgressWinController::jobEnded, controller, [&] {
            if (!std::exchange(dropped, true))
                delegate->doScriptCommand(dropCommand(newcomer, true));
        });
    delegate->applicationOpenFiles({first});
    serveWindows(QString(), Answer::Print);
    ASSERT_TRUE(testenv::spinUntil([&] { return queueIdle() && received().size() == 2; }, kJobTimeoutMs));

    QObject::disconnect(watch);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(alerts.beeps(), 0);
    EXPECT_FALSE(log.containsPart(QStringLiteral("drop command refused")));
    EXPECT_EQ(received(), (QMap<QString, QStringList>{{QStringLiteral("first.pdf"), {kRunPrinter}},
                                                      {QStringLiteral("newcomer.pdf"), {kDropPrinter}}}));
    expectNoAlerts();
}

} // namespace
