// The add-destination window's logic without widgets: the browser tab against a
// real avahi-daemon (services come and go, no duplicates, Add hands a copy over; no
// daemon leaves an empty list with a note), the AppleTalk lookups through the
// Papwick stand-in (Add waits for the first lookup's end, which comes after a failed
// lookup too), and the HTTP tab against the local print server (lighttpd and its CGI).

#include "AvahiFixture.h"
#include "HttpAuthTestSupport.h"
#include "PapwickStandIn.h"

#include "Lobwire/AddDestinationController.h"
#include "Lobwire/AppleTalkBrowser.h"
#include "platform/Alert.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

using namespace httpauthtest;
using Tab = AddDestinationController::Tab;
using Field = AddDestinationController::Field;

namespace {

/// The preferences window's side, as the window sees it.
struct Receiver
{
    // Records are kept in the order they are handed over, so the size tells how many times Add
    // went through.
    QList<DestinationInfoPtr> added;
    // Names the second hook reports as taken. QStringList::contains compares letter case by
    // default, so "Taken" does not block "taken".
    QStringList takenNames;

    // Both hooks capture this Receiver by address, so it has to stay in place and outlive whatever
    // holds the hooks.
    AddDestinationController::DestinationReceiver hooks()
    {
        return {[this](const DestinationInfoPtr &record) { added.append(record); },
                [this](const QString &name) { return takenNames.contains(name); }};
    }
};

/// A controller that searches nothing of AppleTalk unless a test says so.
struct Window
{
    explicit Window(bool appleTalk = false)
    {
        controller.setAppleTalkEnabled(appleTalk);
        // Printers whose names start with this code count as suitable: of "00001PrinterA" and
        // "99999Other", the first one remains.
        controller.setSupportedPrefixes({kOwnCode});
    }
    // Can be called again after windowWillClose to reopen the window; the hooks then lead to the
    // same receiver, so its count goes on.
    void show() { controller.showWindow(receiver.hooks()); }
    // Finds a service's row by the type column, because that is where the list shows the service
    // name; the name column holds the address. Answers -1 when there is no such row and -2 when
    // there are two, so a wait for a row >= 0 does not pass on a duplicate.
    int rowOf(const QString &serviceName) const
    {
        const auto &rows = controller.windowState().browserRows;
        int found = -1;
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].type == serviceName) {
                if (found >= 0)
                    return -2; // twice
                found = row;
            }
        }
        return found;
    }

    // Declared before the controller, and so destroyed after it: the hooks the controller holds
    // point into this object.
    Receiver receiver;
    AddDestinationController controller;
};

/// The HTTP tab filled in for the local print server.
void fillHttpTab(AddDestinationController &controller, const QString &name, const QString &address)
{
    // Leaves the proxy and login boxes alone; a test that depends on them sets them after this
    // call.
    controller._selectTab(AddDestinationController::kHttpTabIdentifier);
    controller.form().setDestinationName(name);
    controller.form().setServerAddress(address);
}

} // namespace

// --- the browser tab --------------------------------------------------------------

TEST(AddDestinationControllerTest, BrowserListFollowsPublishedServicesWithoutDuplicates)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    // The two ports differ on purpose: 8080 has to appear in the row's address, while 80, the HTTP
    // default, is left out of it.
    AvahiDaemon::Publication one = daemon.publish(QStringLiteral("Press Room"), 8080);
    AvahiDaemon::Publication two = daemon.publish(QStringLiteral("印刷室"), 80);
    ASSERT_TRUE(one && two) << daemon.lastError().toStdString();

    Window window;
    window.show();
    // Held as a reference and read again after each step, so the checks further down see the state
    // as it is then, not as it was at show.
    const AddDestinationController::WindowState &state = window.controller.windowState();
    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.tab, Tab::DefaultBrowser);
    // Without AppleTalk lookups there is nothing to wait for.
    EXPECT_TRUE(state.addEnabled);

    const QString host = AvahiDaemon::kHostName + QStringLiteral(".local");
    // A service gets its row when it is found and its address later, when it is resolved. Waiting
    // for the rows alone could reach the next checks while the name column is still empty.
    ASSERT_TRUE(waitFor([&] {
        const int first = window.rowOf(QStringLiteral("Press Room"));
        const int second = window.rowOf(QStringLiteral("印刷室"));
        return first >= 0 && second >= 0 && !state.browserRows[first].name.isEmpty()
               && !state.browserRows[second].name.isEmpty();
    }));
    EXPECT_EQ(state.browserRows[window.rowOf(QStringLiteral("Press Room"))],
              (AddDestinationBrowserList::RowText{host + QStringLiteral(":8080"), QStringLiteral("Press Room"),
                                                  QStringLiteral("Bonjour")}));
    EXPECT_EQ(state.browserRows[window.rowOf(QStringLiteral("印刷室"))].name, host);
    EXPECT_TRUE(state.searchNote.isEmpty()) << state.searchNote.toStdString();

    // The user picks the second service; the first one goes away: the selection stays with its service.
    window.controller.selectBrowserRow(window.rowOf(QStringLiteral("印刷室")));
    AvahiDaemon::withdraw(one);
    // Exactly -1 is wanted here; a duplicated row would give -2 and let the wait run out.
    ASSERT_TRUE(waitFor([&] { return window.rowOf(QStringLiteral("Press Room")) == -1; }));
    // If the chosen service was row 1 behind the withdrawn one, its row is now 0 and the selection
    // has to have moved with it.
    EXPECT_EQ(state.selectedBrowserRow, window.rowOf(QStringLiteral("印刷室")));

    window.controller.addDestination();
    // Adding from the browser tab needs no request to a server, so the record is there as soon as
    // the call returns.
    ASSERT_EQ(window.receiver.added.size(), 1);
    const DestinationInfoPtr added = window.receiver.added.front();
    EXPECT_EQ(added->nbpType(), DestinationInfo::kHttpType);
    EXPECT_EQ(added->httpDestinationName(), QStringLiteral("印刷室"));
    EXPECT_EQ(added->nbpZone(), host);
    // The preferences list gets a record of its own, not the browser's row.
    EXPECT_NE(added, window.controller.browserRecords().at(state.selectedBrowserRow));

    // Nothing selected: Add does nothing.
    window.controller.selectBrowserRow(-1);
    window.controller.addDestination();
    EXPECT_EQ(window.receiver.added.size(), 1);
}

TEST(AddDestinationControllerTest, ServiceNamesWithControlCharactersAreShownWithoutThem)
{
    AvahiDaemon daemon;
    ASSERT_AVAHI_RUNNING(daemon);
    // Holds two tabs, an escape character and a newline. The \x1b escape ends at the bracket,
    // which is not a hex digit.
    const QString hostile = QStringLiteral("Evil\tInjected\t77\x1b[31m\nName");
    AvahiDaemon::Publication service = daemon.publish(hostile, 8080);
    ASSERT_TRUE(service) << daemon.lastError().toStdString();

    Window window;
    window.show();
    // Control characters are dropped without a space in their place. Of the terminal sequence just
    // the escape character goes; "[31m" is printable and stays.
    const QString shown = QStringLiteral("EvilInjected77[31mName");
    ASSERT_TRUE(waitFor([&] {
        const int row = window.rowOf(shown);
        return row >= 0 && !window.controller.windowState().browserRows[row].name.isEmpty();
    }));
    const DestinationInfoPtr record = window.controller.browserRecords().at(window.rowOf(shown));
    EXPECT_EQ(record->httpDestinationName(), shown);
    // The record's text form has exactly five tabs, so neither of the two tabs in the published
    // name got into it.
    EXPECT_EQ(record->toString().count(u'\t'), 5);
}

TEST(AddDestinationControllerTest, ANetworkOfThousandsOfServicesIsListedWholeAndResolved)
{
    // More services than avahi lets one client hold resolvers for (1024), published
    // by the daemon itself from its static service folder.
    constexpr int kServices = 2000;
    // Five minutes, in place of the 20 seconds of waitFor, since 2000 services have to be resolved
    // under the limit of 1024 resolvers.
    constexpr int kWholeListBoundMs = 300000;
    const QString folder = testenv::root() + QStringLiteral("/avahi-services");
    // Clears what an earlier run may have left, for instance one that stopped at an ASSERT before
    // the removal at the end; old service files would upset the count.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(AvahiDaemon::writeStaticServices(folder, QStringLiteral("Bulk"), kServices));
    AvahiDaemon daemon(folder);
    ASSERT_AVAHI_RUNNING(daemon);

    Window window;
    window.show();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    // Counts the rows that have an address; a row not yet resolved has an empty name column.
    const auto resolved = [&] {
        return std::count_if(state.browserRows.cbegin(), state.browserRows.cend(),
                             [](const AddDestinationBrowserList::RowText &row) { return !row.name.isEmpty(); });
    };
    // Both counts must match: the size alone would pass with services that were found but not
    // resolved.
    const bool whole = QTest::qWaitFor([&] { return state.browserRows.size() == kServices && resolved() == kServices; },
                                       kWholeListBoundMs);
    // EXPECT rather than ASSERT, so that a timeout reports how far the list got and the folder is
    // still removed below.
    EXPECT_TRUE(whole) << state.browserRows.size() << " rows, " << resolved() << " resolved";
    QSet<QString> names;
    for (const AddDestinationBrowserList::RowText &row : state.browserRows)
        names.insert(row.type);
    // The set folds equal names together: 2000 rows with one service listed twice would give 1999
    // names.
    EXPECT_EQ(names.size(), kServices);
    EXPECT_TRUE(names.contains(QStringLiteral("Bulk %1").arg(kServices)));
    QDir(folder).removeRecursively();
}

TEST(AddDestinationControllerTest, NoDaemonGivesAnEmptyListAndANoteAtOnce)
{
    const QString folder = testenv::root() + QStringLiteral("/avahi");
    QProcess::execute(AvahiDaemon::scriptPath(QStringLiteral("stop.sh")), {folder});
    // Points the system bus at a socket in the stopped daemon's folder. It is set before the
    // window is created, so the search uses it from the start, and restored after the window is
    // gone.
    const testenv::ScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/bus.sock").toUtf8());

    Window window;
    window.show();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    ASSERT_TRUE(waitFor([&] { return !state.searchNote.isEmpty(); }));
    EXPECT_TRUE(state.browserRows.isEmpty());
    // AppleTalk is off in this window, so Add has no first lookup to wait for, and the missing
    // daemon must not disable it either.
    EXPECT_TRUE(state.addEnabled);
    // The HTTP tab works as ever.
    window.controller._selectTab(AddDestinationController::kHttpTabIdentifier);
    EXPECT_EQ(state.tab, Tab::Http);
}

TEST(AddDestinationControllerTest, ReopenedWindowKeepsItsSearchesAndItsList)
{
    Window window;
    window.show();
    // Closing hides the window but does not destroy the controller, so the next show finds it
    // already loaded.
    window.controller.windowWillClose();
    EXPECT_FALSE(window.controller.windowState().visible);
    window.show();
    EXPECT_TRUE(window.controller.windowState().visible);
    EXPECT_TRUE(window.controller.isLoaded());
    // Tab identifiers the window does not know leave the tab as it is.
    window.controller._selectTab(QStringLiteral("Elsewhere"));
    EXPECT_EQ(window.controller.windowState().tab, Tab::DefaultBrowser);
}

// --- AppleTalk --------------------------------------------------------------------

namespace {

QVariantMap standInPrinter(const QString &object, const QString &type, qint64 iotType, qint64 iotSubType)
{
    return {{"nbpObject", object},
            {"nbpType", type},
            {"nbpZone", "Sales"},
            {"iotType", iotType},
            {"iotSubType", iotSubType}};
}

} // namespace

TEST(AddDestinationControllerTest, AppleTalkPrintersArriveWithTheirDeviceType)
{
    PapwickStandIn tool(QStringLiteral("papwick-found"));
    const QString suite = AppleTalkBrowser::kSuiteNbpTypes.front();
    // The tool reads the script anew at each start, so it has to be written before show begins the
    // lookups.
    tool.setScript(
        {{"myZone", "Sales"},
         {"printers", QVariantList{standInPrinter("Press A", suite, 3, 2), standInPrinter("Press B", suite, 0, 0)}}});

    Window window(true);
    window.show();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    // Add is enabled at the end of the first lookup, while others may still be running, so the row
    // count is waited for too.
    ASSERT_TRUE(waitFor([&] { return state.addEnabled && state.browserRows.size() == 2; }));
    // Each printer found has its device type asked for.
    const auto deviceTypeRuns = [&tool] {
        // Counts runs from the tool's log, which gets the argument vector at the start of a run,
        // before any answer is written.
        int runs = 0;
        for (const QStringList &argv : tool.runs())
            runs += argv.value(0) == QStringLiteral("--iottype") ? 1 : 0;
        return runs;
    };
    ASSERT_TRUE(waitFor([&] { return deviceTypeRuns() == 2; }));
    // A logged run does not mean its answer has been read, hence a second wait. For Press A the
    // tool prints 3 << 16 | 2 = 196610, which the record splits back into type 3 and subtype 2.
    ASSERT_TRUE(waitFor([&] { return window.controller.browserRecords().at(0)->iotType() == 3; }));
    const DestinationInfoPtr pressA = window.controller.browserRecords().at(0);
    EXPECT_EQ(pressA->nbpObject(), QStringLiteral("Press A"));
    EXPECT_EQ(pressA->nbpZone(), QStringLiteral("Sales"));
    EXPECT_EQ(pressA->iotSubType(), 2);

    // Every lookup asked for any object of its type in the machine's zone, a hundred at most.
    QStringList lookups;
    for (const QStringList &argv : tool.runs()) {
        if (argv.value(0) == QStringLiteral("--nbp_lookup"))
            lookups.append(argv.join(u' '));
    }
    EXPECT_TRUE(lookups.contains(QStringLiteral("--nbp_lookup -o = -t %1 -z Sales -x 100").arg(suite)))
        << lookups.join(u'\n').toStdString();
}

TEST(AddDestinationControllerTest, FailedLookupsStillLetAddBeUsed)
{
    PapwickStandIn tool(QStringLiteral("papwick-failing"));
    tool.setScript({{"myZone", "Sales"}, {"exit", QVariantMap{{"--nbp_lookup", 1}}}});

    Window window(true);
    window.show();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    // Checked straight after show, before the test waits for anything: Add starts disabled when
    // AppleTalk lookups are on.
    EXPECT_FALSE(state.addEnabled);
    ASSERT_TRUE(waitFor([&] { return state.addEnabled; }));
    EXPECT_TRUE(state.browserRows.isEmpty());
}

// --- the HTTP tab -----------------------------------------------------------------

TEST(AddDestinationControllerTest, OneSuitablePrinterIsAddedAtOnceWithItsProductCode)
{
    // Needs a name: an unnamed temporary would restore the environment at the end of this
    // statement, before any request is made.
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Just one of the two carries the supported code, so there is nothing to choose and the
    // printer list is skipped.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other"});

    Window window;
    window.show();
    fillHttpTab(window.controller, QStringLiteral("Office"), server.address());
    window.controller.form().clickedUseProxy(false);
    window.controller.addDestination();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    // The request runs in the background, so right after the call the window shows it as running,
    // with its fields locked until the outcome.
    EXPECT_TRUE(state.requestRunning);
    EXPECT_FALSE(state.nameEnabled);
    EXPECT_FALSE(state.serverEnabled);
    ASSERT_TRUE(waitFor([&] { return !window.receiver.added.isEmpty(); }));

    const DestinationInfoPtr added = window.receiver.added.front();
    // The printer's name is stored whole, with its code in front: "00001PrinterA".
    EXPECT_EQ(added->nbpObject(), kOwnCode + "PrinterA");
    EXPECT_EQ(added->nbpZone(), server.address());
    EXPECT_EQ(added->nbpType(), DestinationInfo::kHttpType);
    EXPECT_EQ(added->httpDestinationName(), QStringLiteral("Office"));
    EXPECT_FALSE(added->isUseProxy());
    EXPECT_EQ(state.tab, Tab::Http);
    // Read as soon as the record has arrived, so the window must be unlocked by the time the wait
    // sees the hand-over.
    EXPECT_FALSE(state.requestRunning);
    EXPECT_TRUE(state.nameEnabled && state.serverEnabled);
    EXPECT_EQ(server.commandNames(), QStringList{"LP_GETPRINTERLIST"});
}

TEST(AddDestinationControllerTest, SeveralPrintersAreOfferedAndTheChosenOneIsAdded)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // The unsuitable printer stands between the two suitable ones, so a row of the offer differs
    // from the server's index: PrinterB is row 1 of the offer but third on the server.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other", kOwnCode + "PrinterB"});

    Window window;
    window.show();
    fillHttpTab(window.controller, QStringLiteral("Office"), server.address());
    window.controller.addDestination();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    ASSERT_TRUE(waitFor([&] { return state.tab == Tab::SelectPrinter; }));
    EXPECT_EQ(state.printerNames, (QStringList{kOwnCode + "PrinterA", kOwnCode + "PrinterB"}));
    EXPECT_EQ(state.selectedPrinterRow, 0);
    EXPECT_TRUE(window.receiver.added.isEmpty());

    window.controller.selectPrinterRow(1);
    // On this tab Add hands over the selected printer from the answer already received, so the
    // record is there without another wait.
    window.controller.addDestination();
    ASSERT_EQ(window.receiver.added.size(), 1);
    EXPECT_EQ(window.receiver.added.front()->nbpObject(), kOwnCode + "PrinterB");
    EXPECT_EQ(window.receiver.added.front()->nbpZone(), server.address());
    // The offer is used up: back on the HTTP tab with nothing left to add.
    EXPECT_EQ(state.tab, Tab::Http);
    EXPECT_TRUE(state.printerNames.isEmpty());
    // Goes back to the emptied offer by hand, to show that Add there does not hand over the
    // previous choice again.
    window.controller._selectTab(AddDestinationController::kSelectPrinterTabIdentifier);
    window.controller.addDestination();
    EXPECT_EQ(window.receiver.added.size(), 1);
}

TEST(AddDestinationControllerTest, ChecksBeforeTheRequestStopWithTheirAlert)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({kOwnCode + "PrinterA"});

    struct Case
    {
        const char *what;
        QString name;
        QString address;
        bool useProxy;
        QString proxyHost;
        // Key of the localized text expected in the alert. Two of the cases share a key, and the
        // focus field is what tells them apart.
        const char *messageKey;
        Field focus;
    };
    const Case cases[] = {
        {"no name", "", server.address(), false, "", "msgHttpEmptyHttpSettingName", Field::DestinationName},
        {"no server address", "Office", "", false, "", "msgHttpEmptyProxyAddress", Field::ServerAddress},
        {"proxy on without its host", "Office", server.address(), true, "", "msgHttpEmptyProxyAddress",
         Field::ProxyHost},
        {"a name the preferences list has", "Taken", server.address(), false, "", "msgSameHttpSettingExists",
         Field::DestinationName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new presenter for each case, so that its requests and beeps are counted from zero.
        platform::ScriptedAlertPresenter alerts;
        Window window;
        window.receiver.takenNames = {QStringLiteral("Taken")};
        window.show();
        // Attached after show and before Add, so that focus changes made while opening the window
        // are not counted.
        QSignalSpy focus(&window.controller.form(), &HttpDestinationForm::makeFirstResponder);
        fillHttpTab(window.controller, c.name, c.address);
        window.controller.form().clickedUseProxy(c.useProxy);
        window.controller.form().setProxyHost(c.proxyHost);
        window.controller.addDestination();
        // No wait is needed: these checks run inside addDestination, before any request starts.
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().informativeText, localized(c.messageKey));
        EXPECT_EQ(alerts.beeps(), 1);
        ASSERT_EQ(focus.count(), 1);
        EXPECT_EQ(focus.front().front().value<Field>(), c.focus);
        EXPECT_FALSE(window.controller.windowState().requestRunning);
    }
    // Letter case makes another name.
    platform::ScriptedAlertPresenter alerts;
    Window window;
    window.receiver.takenNames = {QStringLiteral("Taken")};
    window.show();
    fillHttpTab(window.controller, QStringLiteral("taken"), server.address());
    window.controller.addDestination();
    ASSERT_TRUE(waitFor([&] { return !window.receiver.added.isEmpty(); }));
    EXPECT_TRUE(alerts.requests().empty());
    // The server is shared with the four cases above, so a single command in its record also
    // proves that none of them sent a request.
    EXPECT_EQ(server.commandNames(), QStringList{"LP_GETPRINTERLIST"});
}

TEST(AddDestinationControllerTest, ServerWithoutASuitablePrinterOrUnreachableLeavesTheTabAsItWas)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({"99999Other"});
    // Loopback with a port reported as free, so the connection is refused rather than left to time
    // out.
    const QString unreachable = QStringLiteral("127.0.0.1:%1").arg(testenv::freePort());

    const std::pair<QString, const char *> cases[] = {{server.address(), "msgHttpNoSuitablePrinter"},
                                                      {unreachable, "msgHttpCantGetPrinterList"}};
    for (const auto &[address, message] : cases) {
        SCOPED_TRACE(address.toStdString());
        platform::ScriptedAlertPresenter alerts;
        Window window;
        window.show();
        fillHttpTab(window.controller, QStringLiteral("Office"), address);
        window.controller.addDestination();
        const AddDestinationController::WindowState &state = window.controller.windowState();
        // Both outcomes depend on the background request, so the alert comes later, unlike those
        // of the checks made before it.
        ASSERT_TRUE(waitFor([&] { return !alerts.requests().empty(); }));
        EXPECT_EQ(alerts.requests().front().informativeText, localized(message));
        EXPECT_EQ(alerts.beeps(), 1);
        EXPECT_TRUE(window.receiver.added.isEmpty());
        EXPECT_EQ(state.tab, Tab::Http);
        EXPECT_FALSE(state.requestRunning);
        // A failed request has to unlock the fields and keep what was typed, so that the user can
        // correct it and press Add again.
        EXPECT_TRUE(state.nameEnabled && state.serverEnabled && state.useProxyEnabled);
        EXPECT_EQ(state.destinationName, QStringLiteral("Office"));
    }
}

TEST(AddDestinationControllerTest, AReplyAfterTheWindowClosedAddsNothing)
{
    const NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({kOwnCode + "PrinterA"});
    // The server takes the command but holds its answer until "go" is released, which lets the
    // test close the window in the middle of a request.
    server.setRule(QStringLiteral("LP_GETPRINTERLIST"), {{"action", "ok"}, {"hold", "go"}});
    platform::ScriptedAlertPresenter alerts;

    Window window;
    window.show();
    fillHttpTab(window.controller, QStringLiteral("Office"), server.address());
    window.controller.addDestination();
    // Closing before the command has reached the server would not test a late reply, so its
    // arrival is waited for first.
    ASSERT_TRUE(waitFor([&] { return server.commandNames().contains(QStringLiteral("LP_GETPRINTERLIST")); }));
    window.controller.windowWillClose();
    const AddDestinationController::WindowState &state = window.controller.windowState();
    // The window is unlocked at once on closing, although the request itself is still under way.
    EXPECT_FALSE(state.requestRunning);
    EXPECT_TRUE(state.nameEnabled && state.serverEnabled);

    // The server answers now, with a printer that would be added at once.
    server.release(QStringLiteral("go"));
    // That nothing was added means something only once the late reply has been dealt with; the
    // count of running requests falling to 0 marks that point.
    ASSERT_TRUE(waitFor([&] { return window.controller.printerListRequestsUnderWay() == 0; }));
    EXPECT_TRUE(window.receiver.added.isEmpty());
    EXPECT_TRUE(alerts.requests().empty());
    EXPECT_EQ(alerts.beeps(), 0);

    // Reopened, the window asks afresh and adds what that answer brings.
    window.show();
    // The form is not filled in again: name and address have outlasted the closing. The answer
    // comes without a further release, as "go" has already been given.
    window.controller.addDestination();
    ASSERT_TRUE(waitFor([&] { return !window.receiver.added.isEmpty(); }));
    // One record in all: the reply to the request from before the closing has not been added
    // alongside the new one.
    EXPECT_EQ(window.receiver.added.size(), 1);
    EXPECT_EQ(window.receiver.added.front()->nbpObject(), kOwnCode + "PrinterA");
}

TEST(AddDestinationControllerTest, ProxyAndLoginFieldsFollowTheirBoxes)
{
    Window window;
    window.show();
    AddDestinationController &controller = window.controller;
    const AddDestinationController::WindowState &state = controller.windowState();
    struct Case
    {
        bool useProxy;
        bool useAuthentication;
        bool proxyEnabled;
        bool loginEnabled;
    };
    // The login fields need both boxes. In the second row authentication is ticked without a
    // proxy, and they stay disabled.
    const Case cases[] = {{false, false, false, false},
                          {false, true, false, false},
                          {true, false, true, false},
                          {true, true, true, true}};
    // The cases share one window, so each starts from the boxes of the one before; going from the
    // second to the third turns the proxy on and authentication off.
    for (const Case &c : cases) {
        controller.form().clickedUseProxy(c.useProxy);
        controller.form().clickedUserAuthentication(c.useAuthentication);
        EXPECT_EQ(state.proxyEnabled, c.proxyEnabled) << c.useProxy << c.useAuthentication;
        // The authentication box can itself be used just while the proxy is on, whatever its own
        // tick says, so it is compared with the proxy's expected value.
        EXPECT_EQ(state.useAuthenticationEnabled, c.proxyEnabled) << c.useProxy << c.useAuthentication;
        EXPECT_EQ(state.loginEnabled, c.loginEnabled) << c.useProxy << c.useAuthentication;
    }
}
