// Single instance and hand-over on the D-Bus session bus: the freedesktop Open and
// the "drop files" command reach the running instance in order and with their
// argument types checked, and a second launch of the real Lobpress program hands
// its documents over and exits. Run under scripts/with-session-bus.sh; without a
// session bus the bus tests skip.

#include "platform/sessionbus/DocumentSender.h"
#include "Lobpress/shell/LobpressAppDelegate.h"
#include "platform/sessionbus/DropCommand.h"
#include "ShellStandIns.h"
#include "platform/sessionbus/SingleInstance.h"

#include "SpinUntil.h"
#include "TestEnvironment.h"
#include "platform/Alert.h"
#include "platform/NotificationQueue.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <csignal>
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lobpress;

namespace {

// Puts both ends of the bus in one process: a SingleInstance receives while a DocumentSender or a
// hand-built call sends. A request is answered first and its handler runs later from the event
// loop, so tests spin until a Received record fills, and after a refusal they process events to
// show that nothing was handed on. An instance must hold the Primary role before handlers are set
// and messages sent. Later tests pass arriving paths to a real delegate, or start gdbus and
// Lobpress as child processes that this process serves while they run.
constexpr int kWaitMs = 20000;

// QDBusConnection::sessionBus() returns an unconnected object when no bus can be reached, so this
// answers false rather than failing, and the caller can skip.
bool haveSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

// The 20000 ms default is a ceiling and not a delay. The result says whether the condition came
// true, so callers either assert on it or check the state themselves afterwards.
template <typename Predicate> bool spinUntil(Predicate done, int timeoutMs = kWaitMs)
{
    return testenv::spinUntil(done, timeoutMs);
}

/// Records what reaches the instance.
struct Received
{
    // Paths of successive Open requests are joined into one list; opens tells whether they came in
    // one request or several.
    QStringList opened;
    int opens = 0; ///< Open requests handed on
    QList<QVariantMap> drops;
    int activations = 0;
    int quits = 0;

    // The lambdas capture this, so the record must stay at its address for as long as an instance
    // may call them. admitDrop is left unset; a test that needs it adds it to the returned struct.
    InstanceHandlers handlers()
    {
        InstanceHandlers h;
        h.openFiles = [this](const QStringList &paths) {
            opened.append(paths);
            ++opens;
        };
        h.dropFiles = [this](const QVariantMap &arguments) { drops.append(arguments); };
        h.activate = [this] { ++activations; };
        h.quit = [this] { ++quits; };
        return h;
    }
};

// The content is the same short PostScript header whatever the extension, since the tests compare
// paths. QFile closes on return, so the bytes are written before anyone uses the path.
QString makeDocument(const QString &dir, const QString &name)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("%!PS\n");
    return path;
}

/// A bundle identifier of this test alone, so tests running side by side on one bus
/// never meet.
QString privateIdentifier(const char *test)
{
    // The name "open" in process 4242 gives an identifier ending in ".open.p4242". The letter
    // before the number is needed because an element of a well-known bus name may not begin with a
    // digit.
    return QStringLiteral("com.orvanel.LobpressTest.%1.p%2").arg(QLatin1String(test)).arg(::getpid());
}

TEST(SingleInstanceTest, WithoutABusItRunsAloneAndSendersSayWhy)
{
    // No connection was ever made under this name, so the object is unconnected even when a
    // session bus is running.
    const QDBusConnection none = QDBusConnection(QStringLiteral("lobpress-no-bus"));
    ASSERT_FALSE(none.isConnected());
    SingleInstance instance(privateIdentifier("nobus"), none);
    EXPECT_EQ(instance.registerInstance(), SingleInstance::Role::NoBus);

    SendOptions options;
    options.bundleIdentifier = privateIdentifier("nobus");
    // A drop with an empty list is acceptable in itself, as the argument test below shows, so the
    // failure here comes from the missing bus.
    const SendResult sent = DocumentSender(options, none).sendDrop({{QStringLiteral("filePathList"), QStringList()}});
    EXPECT_FALSE(sent.delivered);
    EXPECT_FALSE(sent.error.isEmpty());
}

TEST(SingleInstanceTest, OpenDeliversEachPathInOrderUnchanged)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no D-Bus session bus";
    const QString id = privateIdentifier("open");
    SingleInstance first(id);
    ASSERT_EQ(first.registerInstance(), SingleInstance::Role::Primary);
    Received received;
    first.setHandlers(received.handlers());

    {
        // Bus names belong to connections, not to processes. The rival therefore needs a
        // connection of its own to stand for another program.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
        SingleInstance second(id, other);
        EXPECT_EQ(second.registerInstance(), SingleInstance::Role::Secondary);
    }
    // Done after the block, when the rival instance and its copy of the connection are gone; Qt
    // keeps a connection open while references to it remain.
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));

    const QString dir = testenv::freshDirectory(QStringLiteral("open"));
    // The names hold characters that a trip through file URIs could damage: a bare '#' would start
    // a fragment, and "%41" decoded once too often would become "A". The third file does not exist
    // and must still arrive, because delivery does not look at the disk.
    const QStringList paths = {makeDocument(dir, QStringLiteral("b #1 100%.pdf")),
                               makeDocument(dir, QStringLiteral("a\u00e9\u65e5.ps")),
                               dir + QStringLiteral("/missing %41.pdf")};
    SendOptions options;
    options.bundleIdentifier = id;
    const DocumentSender sender(options);
    ASSERT_TRUE(sender.isInstanceRunning());
    const SendResult sent = sender.sendOpen(paths);
    ASSERT_TRUE(sent.delivered) << sent.error.toStdString();
    // sendOpen returns once the request is answered, which can be before the handler has run.
    ASSERT_TRUE(spinUntil([&] { return received.opened.size() == paths.size(); }));
    EXPECT_EQ(received.opened, paths);
    EXPECT_EQ(received.opens, 1) << "one Open hands its documents on together";

    EXPECT_TRUE(sender.sendActivate().delivered);
    EXPECT_TRUE(sender.sendQuit().delivered);
    // Activation was sent before quit, so once the quit has arrived the activation count can be
    // read without a wait of its own.
    ASSERT_TRUE(spinUntil([&] { return received.quits == 1; }));
    EXPECT_EQ(received.activations, 1);

    // Only absolute local files are documents: a relative one would be looked for
    // in this program's working folder, not the caller's. One bad URI refuses the
    // whole request.
    const char *const refused[] = {"http://127.0.0.1/x.pdf", "file:rel.pdf", "file:./rel.pdf", "rel.pdf", "", "file:"};
    // Each bad URI follows a good one. If URIs were handed on as they were checked, /tmp/fine.pdf
    // would turn up in the record before the refusal.
    for (const char *uri : refused) {
        SCOPED_TRACE(uri);
        // Built by hand because sendOpen takes paths, while this check needs the raw URI text to
        // reach the instance.
        QDBusMessage call = QDBusMessage::createMethodCall(
            id, first.address().objectPath, InstanceAddress::applicationInterface, QStringLiteral("Open"));
        // Open in org.freedesktop.Application takes an array of URIs and a dictionary of platform
        // data; the dictionary is required even when empty.
        call.setArguments({QStringList{QStringLiteral("file:///tmp/fine.pdf"), QString::fromUtf8(uri)},
                           QVariant::fromValue(QVariantMap())});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    // Gives a wrongly queued hand-on its chance to run, so the unchanged count of 3 means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.opened.size(), paths.size());

    // A document that shows an alert runs a nested event loop; what arrives
    // meanwhile waits behind the documents that came before it.
    QStringList order;
    // Limits the nested send to the first call; otherwise the arrival of /late.pdf would send
    // another, and so on.
    bool alertShown = false;
    InstanceHandlers nested;
    nested.openFiles = [&](const QStringList &opened) {
        if (!alertShown) {
            alertShown = true;
            // Answered before this returns; its hand-on is queued behind us.
            EXPECT_TRUE(sender.sendOpen({QStringLiteral("/late.pdf")}).delivered);
            QCoreApplication::processEvents();
        }
        // Appending after the nested events is what exposes a wrong order: were /late.pdf handed
        // on inside processEvents, the list would read late, one, two.
        order.append(opened);
    };
    // Replaces the recording handlers, so these paths go to order and leave received as it was.
    first.setHandlers(nested);
    ASSERT_TRUE(sender.sendOpen({QStringLiteral("/one.pdf"), QStringLiteral("/two.pdf")}).delivered);
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("/one.pdf"), QStringLiteral("/two.pdf"), QStringLiteral("/late.pdf")}));
}

TEST(SingleInstanceTest, DropCommandArgumentsArriveWithTheirTypesChecked)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no D-Bus session bus";
    const QString id = privateIdentifier("drop");
    SingleInstance instance(id);
    ASSERT_EQ(instance.registerInstance(), SingleInstance::Role::Primary);
    Received received;
    instance.setHandlers(received.handlers());
    SendOptions options;
    options.bundleIdentifier = id;
    const DocumentSender sender(options);

    // The values carry tabs, quotes and markup on purpose, and both true and false switches, so a
    // lost or altered argument shows in the comparison.
    const QVariantMap full = {
        {QStringLiteral("filePathList"), QStringList{QStringLiteral("/tmp/a.pdf")}},
        {QStringLiteral("toPrinter"), QStringLiteral("Printer\thttp\t127.0.0.1")},
        {QStringLiteral("profileName"), QStringLiteral("Proof \"A\"")},
        {QStringLiteral("printOption"), QStringLiteral("<plist><dict/></plist>")},
        {QStringLiteral("isUseServerSetting"), false},
        {QStringLiteral("isWriteToFile"), true},
        {QStringLiteral("isSameSettingForNext"), true},
        {QStringLiteral("isPrintWithoutDlg"), true},
        {QStringLiteral("isPassPrintOrderDlg"), false},
    };
    QVariantMap withTab = full;
    // currentTab is a known key, so it causes no refusal, yet the handler gets the map without it;
    // the first case therefore expects full.
    withTab.insert(QStringLiteral("currentTab"), 0);

    const struct
    {
        const char *name;
        QVariantMap sent;
        bool accepted;
        // Compared just for accepted cases; the refused ones leave it empty.
        QVariantMap arrives;
    } cases[] = {
        {"every argument; currentTab is dropped", withTab, true, full},
        {"an empty list stays a list",
         {{QStringLiteral("filePathList"), QStringList()}},
         true,
         {{QStringLiteral("filePathList"), QStringList()}}},
        {"no list stays without one",
         {{QStringLiteral("isPrintWithoutDlg"), true}},
         true,
         {{QStringLiteral("isPrintWithoutDlg"), true}}},
        {"a path instead of a list", {{QStringLiteral("filePathList"), QStringLiteral("/tmp/a.pdf")}}, false, {}},
        {"a switch as text", {{QStringLiteral("isWriteToFile"), QStringLiteral("yes")}}, false, {}},
        {"an unknown argument", {{QStringLiteral("toPrinters"), QStringLiteral("x")}}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the drop of the previous accepted case would satisfy the size check at
        // once.
        received.drops.clear();
        const SendResult sent = sender.sendDrop(c.sent);
        EXPECT_EQ(sent.delivered, c.accepted) << sent.error.toStdString();
        EXPECT_EQ(sent.launchedPid, 0) << "an instance runs: nothing is started";
        if (c.accepted) {
            ASSERT_TRUE(spinUntil([&] { return received.drops.size() == 1; }));
            // Compares whole maps, so an absent list that arrived as an empty one, or any added
            // key, would fail.
            EXPECT_EQ(received.drops.first(), c.arrives);
        } else {
            EXPECT_FALSE(sent.error.isEmpty());
            QCoreApplication::processEvents();
            EXPECT_TRUE(received.drops.isEmpty());
        }
    }

    // Senders make paths absolute; a caller that does not is refused, not resolved
    // against this program's working folder.
    for (const QString &path : {QStringLiteral("rel.pdf"), QStringLiteral("./a.pdf"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        // Calls DropFiles directly, so the refusal must come from the receiving side and not from
        // DocumentSender.
        QDBusMessage call = QDBusMessage::createMethodCall(
            id, instance.address().objectPath, instance.address().scriptingInterface, InstanceAddress::dropFilesMethod);
        // A sound path stands first, so the second entry alone is the reason for refusing the
        // whole drop.
        const QVariantMap arguments = {
            {QStringLiteral("filePathList"), QStringList{QStringLiteral("/tmp/a.pdf"), path}}};
        call.setArguments({QVariant::fromValue(arguments)});
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.drops.isEmpty());
}

TEST(SingleInstanceTest, ADropTheApplicationWillNotTakeIsAnsweredWithItsReason)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no D-Bus session bus";
    const QString id = privateIdentifier("refused");
    SingleInstance instance(id);
    ASSERT_EQ(instance.registerInstance(), SingleInstance::Role::Primary);
    Received received;
    InstanceHandlers handlers = received.handlers();
    // Captured by reference, so assigning to it changes the next answer without setting handlers
    // again. An empty string admits the drop.
    QString refusal;
    QList<bool> asked; ///< earlierArrivalsPending of each question
    // Replaces nothing from the record: received still gets the drops, and this handler decides
    // beforehand whether they may pass.
    handlers.admitDrop = [&](bool pending) {
        asked.append(pending);
        return refusal;
    };
    instance.setHandlers(std::move(handlers));
    SendOptions options;
    options.bundleIdentifier = id;
    const DocumentSender sender(options);
    const QVariantMap drop{{QStringLiteral("filePathList"), QStringList{QStringLiteral("/tmp/a.pdf")}}};

    refusal = QStringLiteral("Busy with other documents.");
    SendResult sent = sender.sendDrop(drop);
    EXPECT_FALSE(sent.delivered);
    // The error name lets a caller tell a refusal by the application from other failures, while
    // error carries the text itself.
    EXPECT_EQ(sent.errorName, drop::RefusedErrorName);
    EXPECT_EQ(sent.error, refusal) << "the caller gets the reason";
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.drops.isEmpty()) << "a refused drop is not handed on";

    refusal.clear();
    sent = sender.sendDrop(drop);
    EXPECT_TRUE(sent.delivered) << sent.error.toStdString();
    EXPECT_TRUE(sent.errorName.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return received.drops.size() == 1; }));
    // Both drops were put to the application, the refused one included, and each time nothing
    // earlier was waiting.
    EXPECT_EQ(asked, (QList<bool>{false, false}));

    // An Open sent just before, on the same connection, is still being handed on
    // (its handler waits, as one showing an alert does) when the drop is asked about.
    asked.clear();
    InstanceHandlers slowOpen = received.handlers();
    // Keeps the Open in progress until the drop has been asked about. The 5000 ms limit lies below
    // the outer wait of 20000 ms: if the question does not come meanwhile, the Open ends, the drop
    // is asked about later with false, and the comparison below fails instead of the test hanging.
    slowOpen.openFiles = [&](const QStringList &) { (void)spinUntil([&] { return !asked.isEmpty(); }, 5000); };
    slowOpen.admitDrop = [&](bool pending) {
        asked.append(pending);
        return refusal;
    };
    instance.setHandlers(std::move(slowOpen));
    // The bus keeps the order of messages from one connection to one receiver, so sending both
    // calls over this one makes the Open arrive first.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                          QStringLiteral("refused-sender"));
    ASSERT_TRUE(other.isConnected());
    QDBusMessage open = QDBusMessage::createMethodCall(id, instance.address().objectPath,
                                                       InstanceAddress::applicationInterface, QStringLiteral("Open"));
    open.setArguments({QStringList{QStringLiteral("file:///tmp/b.pdf")}, QVariant::fromValue(QVariantMap())});
    QDBusMessage dropCall = QDBusMessage::createMethodCall(
        id, instance.address().objectPath, instance.address().scriptingInterface, InstanceAddress::dropFilesMethod);
    dropCall.setArguments({QVariant::fromValue(drop)});
    // Sent without waiting for a reply: the instance lives in this same thread, and both calls
    // must be under way before the loop starts serving them.
    QDBusPendingCall first = other.asyncCall(open);
    QDBusPendingCall second = other.asyncCall(dropCall);
    ASSERT_TRUE(spinUntil([&] { return first.isFinished() && second.isFinished(); }));
    // A single question, and this time with the earlier Open reported as pending.
    EXPECT_EQ(asked, QList<bool>{true});
    QDBusConnection::disconnectFromBus(QStringLiteral("refused-sender"));
}

// Needs no bus, as it checks the static translation from command terms to argument keys. The two
// vocabularies differ: "direct" becomes isPrintWithoutDlg and "applyToAllFiles" becomes
// isSameSettingForNext.
TEST(SingleInstanceTest, DropCommandTermsSetTheirArgumentKeys)
{
    const QStringList docs = {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf")};
    // Every parameter a droplet names, with every switch on.
    const QVariantMap everyTerm = {
        {QStringLiteral("printer"), QStringLiteral("Printer\thttp\t127.0.0.1")},
        {QStringLiteral("profile"), QStringLiteral("Proof")},
        {QStringLiteral("option"), QStringLiteral("<plist><dict/></plist>")},
        {QStringLiteral("currentTab"), 0},
        {QStringLiteral("useServerSettings"), true},
        {QStringLiteral("writeToFile"), true},
        {QStringLiteral("applyToAllFiles"), true},
        {QStringLiteral("direct"), true},
        {QStringLiteral("passPrintOrderDlg"), true},
    };
    // Has no entry for currentTab: the term is accepted but yields no key.
    const QVariantMap everyKey = {
        {QStringLiteral("filePathList"), docs},
        {QStringLiteral("toPrinter"), QStringLiteral("Printer\thttp\t127.0.0.1")},
        {QStringLiteral("profileName"), QStringLiteral("Proof")},
        {QStringLiteral("printOption"), QStringLiteral("<plist><dict/></plist>")},
        {QStringLiteral("isUseServerSetting"), true},
        {QStringLiteral("isWriteToFile"), true},
        {QStringLiteral("isSameSettingForNext"), true},
        {QStringLiteral("isPrintWithoutDlg"), true},
        {QStringLiteral("isPassPrintOrderDlg"), true},
    };
    const struct
    {
        const char *name;
        // Separates a command without a direct parameter (no value) from one with an empty list;
        // the first yields no filePathList key, the second an empty one.
        std::optional<QStringList> documents;
        QVariantMap terms;
        QVariantMap arguments; // empty: refused
    } cases[] = {
        {"every term", docs, everyTerm, everyKey},
        {"an empty direct parameter stays a list",
         QStringList(),
         {},
         {{QStringLiteral("filePathList"), QStringList()}}},
        {"no direct parameter carries no list",
         std::nullopt,
         {{QStringLiteral("direct"), false}},
         {{QStringLiteral("isPrintWithoutDlg"), false}}},
        {"a dictionary key is not a term", docs, {{QStringLiteral("toPrinter"), QStringLiteral("x")}}, {}},
        {"a switch as text", docs, {{QStringLiteral("direct"), QStringLiteral("yes")}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(DocumentSender::dropArgumentsFromTerms(c.documents, c.terms, &error), c.arguments);
        // An empty map can stand for refusal because each accepted case yields at least one key.
        // The error text must be set exactly when the map is empty.
        EXPECT_EQ(error.isEmpty(), !c.arguments.isEmpty()) << error.toStdString();
    }
}

/// A command-line tool run to its end while this process keeps serving the bus.
struct ToolRun
{
    // Stays -1 when the tool does not start, runs past the time limit or crashes, so a check for 0
    // covers those too.
    int exitCode = -1;
    QString output;
};

// Waits by spinning the event loop. A plain waitForFinished would block it, and the tool would be
// waiting for an answer that this very process has to give.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error text goes into the same output, so a failed check can print what the tool complained
    // about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted())
        return run;
    if (!spinUntil([&] { return process.state() == QProcess::NotRunning; })) {
        // After the time limit the process is killed and waited for, so it does not outlive the
        // call; output stays empty in that case.
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = QString::fromUtf8(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

TEST(SingleInstanceTest, StandardToolsReadTheDescriptionAndCallTheInterface)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no D-Bus session bus";
    const QString gdbus = testenv::findProgram(QStringLiteral("gdbus"));
    if (gdbus.isEmpty())
        GTEST_SKIP() << "gdbus is not installed";
    const QString id = privateIdentifier("tools");
    SingleInstance instance(id);
    ASSERT_EQ(instance.registerInstance(), SingleInstance::Role::Primary);
    Received received;
    instance.setHandlers(received.handlers());
    const QString path = instance.address().objectPath;
    // The arguments shared by gdbus introspect and gdbus call, placed after the subcommand in each
    // run.
    const QStringList target = {QStringLiteral("--session"), QStringLiteral("--dest"), id,
                                QStringLiteral("--object-path"), path};

    const ToolRun introspected = runTool(gdbus, QStringList{QStringLiteral("introspect")} + target);
    ASSERT_EQ(introspected.exitCode, 0) << introspected.output.toStdString();
    // Matches the text as gdbus prints it, where "in" is padded to the width of "out"; hence the
    // two spaces.
    for (const QString &part :
         {QStringLiteral("interface org.freedesktop.Application"), QStringLiteral("Open(in  as uris,"),
          QStringLiteral("ActivateAction(in  s action_name,"),
          QStringLiteral("interface ") + instance.address().scriptingInterface,
          QStringLiteral("DropFiles(in  a{sv} arguments)"),
          QStringLiteral("interface org.freedesktop.DBus.Introspectable")}) {
        EXPECT_TRUE(introspected.output.contains(part)) << part.toStdString() << "\n"
                                                        << introspected.output.toStdString();
    }

    // gdbus call reads the argument types from the description.
    const QString dir = testenv::freshDirectory(QStringLiteral("tools"));
    const QString doc = makeDocument(dir, QStringLiteral("called.pdf"));
    // Open wants a URI, so the path is percent-encoded here, while DropFiles below is given the
    // plain path.
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(doc).toEncoded());
    const ToolRun opened = runTool(gdbus, QStringList{QStringLiteral("call")} + target
                                              + QStringList{QStringLiteral("--method"),
                                                            QStringLiteral("org.freedesktop.Application.Open"),
                                                            QStringLiteral("['%1']").arg(uri), QStringLiteral("{}")});
    EXPECT_EQ(opened.exitCode, 0) << opened.output.toStdString();
    // In the GVariant text that gdbus reads, angle brackets mark a variant. The values of an a{sv}
    // dictionary need them, whereas the plain list of URIs above does not.
    const ToolRun dropped = runTool(
        gdbus, QStringList{QStringLiteral("call")} + target
                   + QStringList{QStringLiteral("--method"),
                                 instance.address().scriptingInterface + QStringLiteral(".DropFiles"),
                                 QStringLiteral("{'filePathList': <['%1']>, 'isPrintWithoutDlg': <true>}").arg(doc)});
    EXPECT_EQ(dropped.exitCode, 0) << dropped.output.toStdString();
    // Both tools may have exited before the handlers ran, so the records are awaited together.
    ASSERT_TRUE(spinUntil([&] { return received.opened.size() == 1 && received.drops.size() == 1; }));
    EXPECT_EQ(received.opened, QStringList{doc});
    EXPECT_EQ(received.drops.first().value(QStringLiteral("filePathList")).toStringList(), QStringList{doc});
    EXPECT_EQ(received.drops.first().value(QStringLiteral("isPrintWithoutDlg")), QVariant(true));
}

// Lets the delegate run without a window: terminate does nothing, so the test process survives a
// request to quit, and the open panel gives no choice.
class HeadlessHost : public ApplicationHost
{
public:
    void activateIgnoringOtherApps() override {}
    void terminate() override {}
    std::optional<QStringList> runOpenPanel(const QString &, const QString &) override { return std::nullopt; }
    void menuNeedsUpdate() override {}
    bool openFolder(const QString &) override { return false; }
};

TEST(SingleInstanceTest, ABurstOfDocumentsOverTheBusMakesOneStartInArrivalOrder)
{
    if (!haveSessionBus())
        GTEST_SKIP() << "no D-Bus session bus";
    HeadlessHost host;
    LoggingOptionWindow optionWindow;
    IdleJobQueue jobQueue;
    EmptyPlugInHost plugInHost;
    EmptyFileTypes fileTypes;
    class : public ShellPreferences
    {
        QStringList profileFolderPathArray(bool) override { return {}; }
        platform::TextEncoding stringEncodingForServer() override { return platform::TextEncoding::UTF8; }
    } preferences;
    // Filled by position, so the order must follow the members of ShellServices; the last two are
    // left null.
    ShellServices services{&optionWindow, &jobQueue, &plugInHost, &fileTypes, &preferences, nullptr, nullptr};
    LobpressAppDelegate delegate(host, services);
    delegate.awakeFromNib();
    delegate.applicationWillFinishLaunching();
    // Launching is completed before any document arrives, which is the condition behind the
    // isAutoQuit check at the end.
    delegate.applicationDidFinishLaunching();
    platform::ScriptedAlertPresenter alerts;

    const QString id = privateIdentifier("burst");
    SingleInstance instance(id);
    ASSERT_EQ(instance.registerInstance(), SingleInstance::Role::Primary);
    InstanceHandlers handlers;
    // Passes the paths of one Open to the delegate in a single call, the path under test from bus
    // to option window.
    handlers.openFiles = [&](const QStringList &paths) { delegate.applicationOpenFiles(paths); };
    instance.setHandlers(handlers);

    const QString dir = testenv::freshDirectory(QStringLiteral("burst"));
    // The names are out of alphabetical order, so a list sorted on the way would not match.
    const QStringList docs = {makeDocument(dir, QStringLiteral("3.pdf")), makeDocument(dir, QStringLiteral("1.pdf")),
                              makeDocument(dir, QStringLiteral("2.pdf"))};
    SendOptions options;
    options.bundleIdentifier = id;
    ASSERT_TRUE(DocumentSender(options).sendOpen(docs).delivered);
    ASSERT_TRUE(spinUntil([&] { return !optionWindow.runs().isEmpty(); }));
    // Drains queued notifications after the first run has appeared, so a second run started by
    // mistake would show before the count is taken. The result is not checked, as the count
    // decides.
    spinUntil([] { return platform::NotificationQueue::defaultQueue().pendingCount() == 0; });
    QCoreApplication::processEvents();
    ASSERT_EQ(optionWindow.runs().size(), 1);
    EXPECT_EQ(optionWindow.runs().first(), docs);
    EXPECT_FALSE(delegate.isAutoQuit()) << "documents after launching do not make the program quit";
}

/// The real program, as a user starts it: its bundle found from its own path.
class RealProgram : public ::testing::Test
{
protected:
    // Each skip returns from SetUp and keeps the test body from running, so the fields are filled
    // only when the program can really be started.
    void SetUp() override
    {
        if (!haveSessionBus())
            GTEST_SKIP() << "no D-Bus session bus";
        program = testenv::bundleDirectory() + QStringLiteral("/Contents/MacOS/Lobpress");
        if (!QFile::exists(program))
            GTEST_SKIP() << "Lobpress is not built";
        // The test claims the program's own bus name later on, which it could not do while another
        // Lobpress owns it.
        if (DocumentSender(SendOptions()).isInstanceRunning())
            GTEST_SKIP() << "a Lobpress already runs on this bus";
        environment = QProcessEnvironment::systemEnvironment();
        // An inherited value could point the child at another bundle, and the test is about the
        // program finding its own.
        environment.remove(QStringLiteral("LOBPRESS_MAIN_BUNDLE"));
        // Lets the child run without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        dir = testenv::freshDirectory(QStringLiteral("real"));
    }

    /// Runs the program to its end (while this process keeps serving the bus).
    int run(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Relative arguments are resolved against this folder, so it is the same one the test
        // creates its documents in.
        process.setWorkingDirectory(dir);
        process.start(program, arguments);
        if (!process.waitForStarted())
            return -1;
        // The outcome is taken from the process state below, which also covers a program that ends
        // just as the time runs out.
        spinUntil([&] { return process.state() == QProcess::NotRunning; });
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // A crash gives -1, so it cannot pass for a normal exit with code 0.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString program;
    QString dir;
    QProcessEnvironment environment;
};

TEST_F(RealProgram, SecondLaunchHandsItsDocumentsToTheRunningInstance)
{
    // Declared outside the block so that it outlives the instance whose handlers write into it.
    Received received;
    {
        // This test process plays the running Lobpress.
        SingleInstance running(QStringLiteral("com.orvanel.Lobpress"));
        // Holding the Primary role means every launch below finds a running instance and must hand
        // over instead of starting up.
        ASSERT_EQ(running.registerInstance(), SingleInstance::Role::Primary);
        running.setHandlers(received.handlers());

        const QString a = makeDocument(dir, QStringLiteral("a.pdf"));
        const QString b = makeDocument(dir, QStringLiteral("b b.pdf"));
        // One absolute path and one relative name with a space; after "--" the leading dash of
        // "-c.pdf" is part of a file name and not an option. That file is never created and is
        // handed over all the same.
        EXPECT_EQ(run({a, QStringLiteral("b b.pdf"), QStringLiteral("--"), QStringLiteral("-c.pdf")}), 0);
        EXPECT_EQ(received.opened, (QStringList{a, b, dir + QStringLiteral("/-c.pdf")}))
            << "relative names resolve in the launching folder";

        EXPECT_EQ(run({QStringLiteral("--open"), a}), 0);
        // Three paths from the first launch and one from --open.
        EXPECT_EQ(received.opened.size(), 4);
        // With no documents a second launch just asks the running instance to come forward.
        EXPECT_EQ(run({}), 0);
        EXPECT_EQ(received.activations, 1);
        EXPECT_NE(run({QStringLiteral("--bogus")}), 0);
    }

    // Nobody runs now: --open starts Lobpress with the document and returns.
    const DocumentSender sender{SendOptions()};
    // The instance above went out of scope with its block and gave up the name; if it still held
    // it, --open would hand over instead of starting the program.
    ASSERT_FALSE(sender.isInstanceRunning());
    EXPECT_EQ(run({QStringLiteral("--open"), makeDocument(dir, QStringLiteral("c.pdf"))}), 0);
    // The program started by --open is a separate process that takes the name in its own time, so
    // run() returning does not mean it is ready.
    ASSERT_TRUE(spinUntil([&] { return sender.isInstanceRunning(); })) << "the started Lobpress owns the name";
    // Asked before quitting, since a name without an owner has no process to report. The number is
    // needed if the program has to be killed.
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("com.orvanel.Lobpress"));
    const SendResult quitSent = sender.sendQuit();
    EXPECT_TRUE(quitSent.delivered) << quitSent.error.toStdString();
    const bool quit = spinUntil([&] { return !sender.isInstanceRunning(); });
    // Keeps a program that did not quit from staying on the bus and disturbing the next step or
    // later tests. The validity check matters because kill with process 0 would signal this test's
    // whole process group.
    if (!quit && pid.isValid())
        ::kill(pid.value(), SIGKILL);
    EXPECT_TRUE(quit) << "the started Lobpress quits when asked";

    // The drop command too starts Lobpress when none runs, and is delivered to it.
    SendOptions dropOptions;
    // Names the program to start, so the drop is served by the build under test.
    dropOptions.executable = program;
    const DocumentSender dropSender(dropOptions);
    // An empty list is a valid drop, so the program starts and is reached without having any
    // document to handle.
    const SendResult dropped = dropSender.sendDrop({{QStringLiteral("filePathList"), QStringList()}});
    EXPECT_TRUE(dropped.delivered) << dropped.error.toStdString();
    // Unlike the earlier drops to a running instance, which report 0, this one had to start a
    // process and gives its number.
    EXPECT_NE(dropped.launchedPid, 0);
    if (dropped.launchedPid != 0) {
        EXPECT_TRUE(dropSender.sendQuit().delivered);
        // The started program is asked to quit and killed only if its name is still owned after
        // the wait.
        if (!spinUntil([&] { return !dropSender.isInstanceRunning(); }))
            ::kill(pid_t(dropped.launchedPid), SIGKILL);
    }
}

} // namespace
