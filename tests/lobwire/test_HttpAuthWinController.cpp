// The HTTP destination dialog's logic without widgets: the printer-list text, the
// server address a printer record keeps, the enabling rules, the checks before a
// request, and whole runs against the local print server (lighttpd and its CGI),
// directly and through tinyproxy.

#include "HttpAuthTestSupport.h"

#include "Common/cgi/LobpressHttpCmd.h"
#include "Lobwire/HttpAuthPrinterList.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace httpauthtest;
using Field = HttpAuthWinController::Field;
using Cmd = LobpressHttpCmdExtensionMethods;

// --- the printer list and the stored address --------------------------------------

TEST(HttpAuthPrinterListText, EntriesAreCutAndKeptInOrderAndOnlyOwnPrintersSuit)
{
    // A carriage return ends an entry and the first slash cuts it. In the second row "00001A/x/y"
    // gives "00001A", and the run of returns, blanks and line feeds after it adds no empty
    // entries. A leading slash is different: it makes an entry whose text is empty, which is kept
    // in its place and left for checkName to judge.
    struct Case
    {
        const char *name;
        QString list;
        QStringList entries;
    };
    const Case cases[] = {
        {"entries separated by CR, text up to the first slash",
         "00001PrinterA/info\r99999Other\r00001PrinterB",
         {"00001PrinterA", "99999Other", "00001PrinterB"}},
        {"white space and line ends before an entry are skipped",
         " \n\t00001A/x/y\r\r  \r\n00001B",
         {"00001A", "00001B"}},
        {"an entry that is only a slash has an empty text", "/info\r00001C", {"", "00001C"}},
        {"nothing at all", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(httpauth::parsePrinters(c.list), c.entries);
    }

    const QStringList own{kOwnCode};
    struct Suit
    {
        QString entry;
        QStringList prefixes;
        bool suitable;
    };
    // An entry suits when it begins with one of the prefixes and has usable text after it. A match
    // on the second prefix is enough, while an empty prefix list accepts nothing instead of
    // everything.
    const Suit suits[] = {
        {"00001PrinterA", own, true},
        {"99999Other", own, false},
        {"00001PrinterA", {"77777", kOwnCode}, true},
        // A bare product code names no printer that could be printed to.
        {"00001", own, false},
        {"0000", own, false},
        {"00001PrinterA", {}, false},
        // A name that would show as another one (a right-to-left override shows
        // "Goodfdp.exe" as "Goodexe.pdf") or carry a field of its own is left out.
        {QStringLiteral("00001Good\u202Efdp.exe"), own, false},
        {QStringLiteral("00001Tab\tName"), own, false},
    };
    for (const Suit &s : suits) {
        SCOPED_TRACE(s.entry.toStdString() + " / " + s.prefixes.join(',').toStdString());
        EXPECT_EQ(httpauth::checkName(s.entry, s.prefixes), s.suitable);
    }
}

TEST(HttpAuthPrinterListText, EveryAddressFormIsKeptSoThatItReachesTheSameServer)
{
    struct Case
    {
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {"printserver.example.com", "printserver.example.com"},
        {"10.0.0.5", "10.0.0.5"},
        {"10.0.0.5:8080", "10.0.0.5:8080"},
        {"print-server_1:631", "print-server_1:631"},
        // An IPv6 address is kept without brackets, unless a port needs them.
        {"::1", "::1"},
        {"2001:db8::8:800:200c:417a", "2001:db8::8:800:200c:417a"},
        {"[::1]:8080", "[::1]:8080"},
        {"fe80::1%en0", "fe80::1%en0"},
        {"[fe80::1%en0]:631", "[fe80::1%en0]:631"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The typed text goes through the same URL builder that a request uses, so the kept form
        // is derived from the parsed URL and not from the typed string. The null second argument
        // means the caller asks for no error detail here, only the URL, which is empty on failure.
        const QUrl url = Cmd::lobpressCgiUrl(c.typed, nullptr);
        ASSERT_FALSE(url.isEmpty());
        const QString kept = httpauth::serverAddressOfUrl(url);
        EXPECT_EQ(kept, c.kept);
        // The string comparison alone would pass a form that looks right but parses differently,
        // so the kept text is fed back and must give the identical URL. Brackets show why:
        // "[::1]:8080" without them would be "::1:8080", which reads as a longer IPv6 address with
        // no port.
        EXPECT_EQ(Cmd::lobpressCgiUrl(kept, nullptr), url);
    }
}

// --- the dialog without a server ----------------------------------------------------

TEST(HttpAuthEnabling, TheBoxesAndTheModeDriveTheFields)
{
    // One controller serves all eight combinations, two modes times four rows, so a control left
    // enabled or disabled by an earlier run would show up as a failure in a later one.
    HttpAuthWinController controller;
    struct Case
    {
        bool useProxy;
        bool useAuthentication;
        bool proxyFields;
        bool loginFields;
    };
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, false}, // the login goes with the proxy
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const bool forAdd : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "add " << forAdd << " proxy " << c.useProxy << " auth " << c.useAuthentication);
            DestinationInfoPtr record = destinationOn(QStringLiteral("Office"), QStringLiteral("10.0.0.5"));
            record->setIsUseProxy(c.useProxy);
            record->setIsUseAuthentication(c.useAuthentication);
            open(controller, record, {}, forAdd);
            // This is a reference to the controller's live state, not a snapshot. The checks after
            // the click and after the cancel read new values through it without fetching it again.
            const auto &state = controller.windowState();
            EXPECT_TRUE(state.visible);
            EXPECT_EQ(state.title, localized(forAdd ? "strAddHttpSetting" : "strEditHttpSetting"));
            EXPECT_EQ(state.nameEnabled, forAdd);
            EXPECT_TRUE(state.serverEnabled);
            EXPECT_EQ(state.proxyEnabled, c.proxyFields);
            EXPECT_EQ(state.useAuthenticationEnabled, c.proxyFields);
            EXPECT_EQ(state.loginEnabled, c.loginFields);
            // The boxes switched by hand follow the same rules.
            controller.form().clickedUseProxy(!c.useProxy);
            // The click flips only the proxy box; the authentication box keeps its value even
            // while disabled. With proxy off and authentication on, the login fields go from
            // disabled to enabled, and with both on they become disabled although the
            // authentication box is still ticked.
            EXPECT_EQ(state.proxyEnabled, !c.useProxy);
            EXPECT_EQ(state.loginEnabled, !c.useProxy && c.useAuthentication);
            controller.cancelButton();
            EXPECT_FALSE(state.visible);
        }
    }
    // A run opened over one still open ends that one as cancelled.
    const auto first = open(controller, DestinationInfo::create(), {}, true);
    // Each open hands back its own run object, so the outcome of the replaced run can still be
    // read after the second has taken over the controller. The name field being disabled
    // afterwards shows that the edit mode of the second run is in force, not the add mode of the
    // first.
    const auto second = open(controller, DestinationInfo::create(), {}, false);
    EXPECT_TRUE(first->ended);
    EXPECT_FALSE(first->filled);
    EXPECT_FALSE(second->ended);
    EXPECT_FALSE(controller.windowState().nameEnabled);
    controller.cancelButton();
    EXPECT_TRUE(second->ended);
}

TEST(HttpAuthChecks, AnEmptyFieldOrAUsedNameStopsOKBeforeAnyRequest)
{
    // Declared ahead of the server and the controllers, so it is in place before any request goes
    // out and is destroyed after them.
    NoSystemProxy noProxy;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({kOwnCode + "PrinterA"});
    const QList<DestinationInfoPtr> list{destinationOn(QStringLiteral("Office"), QStringLiteral("10.0.0.5"))};

    // Each row is typed into a fresh dialog. A null messageKey selects the branch that expects a
    // request, and there the focus value is a placeholder that is not checked. The empty server
    // address and the empty proxy host expect the same message, so the focused field is what tells
    // those two rows apart.
    struct Case
    {
        const char *name;
        bool forAdd;
        QString settingName;
        QString server;
        bool useProxy;
        QString proxyHost;
        const char *messageKey; // nullptr: the request goes out
        Field focus;
    };
    const QString address = server.address();
    const Case cases[] = {
        {"empty name", true, "", address, false, "", "msgHttpEmptyHttpSettingName", Field::DestinationName},
        {"empty server address", true, "Lab", "", false, "", "msgHttpEmptyProxyAddress", Field::ServerAddress},
        {"empty proxy host with Use proxy", true, "Lab", address, true, "", "msgHttpEmptyProxyAddress",
         Field::ProxyHost},
        {"a name the list holds", true, "Office", address, false, "", "msgSameHttpSettingExists",
         Field::DestinationName},
        {"the name in other letter case is another name", true, "OFFICE", address, false, "", nullptr, Field::None},
        {"an empty proxy host without Use proxy", true, "Lab", address, false, "", nullptr, Field::None},
        // Editing: the name is disabled, so neither empty nor in the list counts.
        {"editing, empty name", false, "", address, false, "", nullptr, Field::None},
        {"editing the listed destination", false, "Office", address, false, "", nullptr, Field::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAlertPresenter alerts;
        HttpAuthWinController controller;
        std::vector<Field> focused;
        // Connected before the dialog opens, so the list also records any focus change that
        // opening causes. The later comparison with a one-element vector therefore demands exactly
        // one focus move over the whole run.
        QObject::connect(&controller.form(), &HttpDestinationForm::makeFirstResponder,
                         [&focused](Field field) { focused.push_back(field); });
        DestinationInfoPtr record = destinationOn(c.settingName, c.server);
        record->setIsUseProxy(c.useProxy);
        record->setProxyHost(c.proxyHost);
        const auto run = open(controller, record, list, c.forAdd);
        // The server is shared by all rows and its command list keeps growing, so each row looks
        // only at what came after this mark. The first four rows send nothing; the "OFFICE" row
        // starts at 0, the next at 1, and mid(1) then holds just that row's request.
        const int before = int(server.commands().size());
        controller.okButton();
        if (c.messageKey) {
            // There is no wait between the click and these checks: the field checks must run and
            // report inside okButton itself. The count is asserted because front() on an empty
            // list would be undefined.
            ASSERT_EQ(alerts.requests().size(), 1u);
            EXPECT_EQ(alerts.requests().front().informativeText, localized(c.messageKey));
            EXPECT_EQ(alerts.beeps(), 1);
            EXPECT_EQ(focused, std::vector<Field>{c.focus});
            EXPECT_FALSE(controller.windowState().requestRunning);
            EXPECT_TRUE(controller.windowState().okEnabled);
            EXPECT_EQ(server.commands().size(), before);
            controller.cancelButton();
        } else {
            EXPECT_TRUE(alerts.requests().empty());
            ASSERT_TRUE(waitFor([&] { return run->ended; }));
            EXPECT_TRUE(run->filled);
            EXPECT_EQ(server.commandNames().mid(before), QStringList{"LP_GETPRINTERLIST"});
        }
    }
}

// --- runs against the local print server ----------------------------------------------

class HttpAuthRun : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no run waits on a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(server.isRunning()) << server.startError().toStdString(); }
    // Runs before the fixture's members are destroyed, so a reply still held under "go", as after
    // the cancel test, is let go while the server object exists. Tests that hold nothing pass
    // through here too.
    void TearDown() override { server.release(QStringLiteral("go")); }

    /// A new destination typed in: name, this server, proxy fields that stay unused.
    std::shared_ptr<DialogRun> add(const DestinationInfoPtr &record)
    {
        // The existing list holds "Office" while typed() uses "Lab", so the duplicate-name check
        // passes and okButton gets as far as the request.
        return open(controller, record, {destinationOn(QStringLiteral("Office"), QStringLiteral("10.0.0.5"))}, true);
    }
    // Builds a new record on each call, so writes from one run cannot leak into the next. The
    // proxy and login values are filled in although the proxy is not switched on: they must be
    // stored in the record, yet must not appear in the request.
    DestinationInfoPtr typed() const
    {
        DestinationInfoPtr record = destinationOn(QStringLiteral("Lab"), server.address());
        record->setProxyHost(QStringLiteral("proxy.example.com"));
        record->setProxyPort(3128);
        record->setUserName(QStringLiteral("alice"));
        record->setPassword(QStringLiteral("pw-typed"));
        return record;
    }
    /// Holds the printer-list reply until the test lets it go.
    void holdReplies() { server.setRule(QStringLiteral("LP_GETPRINTERLIST"), {{"action", "ok"}, {"hold", "go"}}); }
    // True once the server has recorded the command. Waiting for this before a cancel or a second
    // OK makes sure that the request is really under way, and not merely started on the client
    // side.
    bool requestArrived() const { return server.commandNames().contains(QStringLiteral("LP_GETPRINTERLIST")); }

    // Members are destroyed in reverse order, so the controller goes first, while the server, the
    // alert presenter and the log capture it may still use exist. Keep the controller last when
    // adding members.
    NoSystemProxy noProxy;
    PrintServer server;
    platform::ScriptedAlertPresenter alerts;
    platform::log::Capture log;
    HttpAuthWinController controller;
};

TEST_F(HttpAuthRun, OneSuitablePrinterFillsTheRecordWithoutAPickList)
{
    server.setPrinters({kOwnCode + "PrinterA", "99999Other"});
    const DestinationInfoPtr record = typed();
    record->setIotType(7); // nothing in the dialog sets device types: the working record's 0 goes in
    const auto run = add(record);
    controller.okButton();
    // Read straight after the click, before waitFor lets events run. At this point the request
    // cannot have finished, so the running flag and the disabled OK button can be checked without
    // a race.
    EXPECT_TRUE(controller.windowState().requestRunning);
    EXPECT_FALSE(controller.windowState().okEnabled);
    ASSERT_TRUE(waitFor([&] { return run->ended; }));
    EXPECT_TRUE(run->filled);
    EXPECT_FALSE(controller.windowState().selectPrinterVisible);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_TRUE(alerts.requests().empty());

    // The server listed the entry with the product code in front; only the text after the code
    // goes into the record. "99999Other" was filtered out, which leaves one candidate and so no
    // pick list.
    EXPECT_EQ(record->nbpObject(), QStringLiteral("PrinterA"));
    EXPECT_EQ(record->nbpType(), QStringLiteral("http"));
    EXPECT_EQ(record->nbpZone(), server.address());
    EXPECT_EQ(record->hostName(), record->nbpZone());
    EXPECT_EQ(record->httpDestinationName(), QStringLiteral("Lab"));
    EXPECT_FALSE(record->isUseProxy());
    EXPECT_EQ(record->proxyHost(), QStringLiteral("proxy.example.com"));
    EXPECT_EQ(record->proxyPort(), 3128);
    EXPECT_EQ(record->userName(), QStringLiteral("alice"));
    EXPECT_EQ(record->password(), QStringLiteral("pw-typed"));
    EXPECT_EQ(record->iotType(), 0);

    // The request: X_PROTOCOL and X_COMMAND alone.
    const QList<PrintServer::Command> seen = server.commands();
    // Whole maps are compared, so an extra field, such as one carrying the typed user name, would
    // fail as surely as a missing one.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front().fields, (QMap<QString, QString>{{"X_PROTOCOL", QString::number(kLobpressHttpCmdVer)},
                                                           {"X_COMMAND", "LP_GETPRINTERLIST"}}));
    EXPECT_FALSE(log.containsPart(QStringLiteral("pw-typed"))) << log.lines().join('\n').toStdString();
}

TEST_F(HttpAuthRun, TheServerIsReachedByTheAddressFormsItHas)
{
    server.setPrinters({kOwnCode + "PrinterA"});
    const QString port = QString::number(server.port());
    // Three spellings of one local server. URL parsing lower-cases the host, so "LOCALHOST" with
    // its port is stored as "localhost" with the same port, which is why the record is compared
    // with address.toLower() and not with the typed text.
    const QStringList addresses = {"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST:" + port};
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        const DestinationInfoPtr record = destinationOn(QStringLiteral("Lab"), address);
        const auto run = add(record);
        controller.okButton();
        ASSERT_TRUE(waitFor([&] { return run->ended; }));
        EXPECT_TRUE(run->filled);
        // Kept as the request's URL has it: the same server next time.
        EXPECT_EQ(record->nbpZone(), address.toLower());
        EXPECT_EQ(Cmd::lobpressCgiUrl(record->nbpZone(), nullptr), Cmd::lobpressCgiUrl(address, nullptr));
    }
    // Checked once after the loop: three addresses must have produced three requests in total and
    // no other command, so no spelling causes a retry or an extra lookup.
    EXPECT_EQ(server.commandNames(), QStringList(addresses.size(), QStringLiteral("LP_GETPRINTERLIST")));
}

TEST_F(HttpAuthRun, HostilePrinterNamesAreNotTaken)
{
    const QString good = kOwnCode + "Good";
    const QString tab = QStringLiteral("\t");
    struct Case
    {
        const char *name;
        QString entry;
        bool raw; // sent as it stands, not percent-encoded by the server
    };
    // Each row puts one bad entry ahead of a good one. If the bad entry were accepted, there would
    // be two candidates and the pick list would open, so the run would not end and the wait below
    // would fail.
    const Case cases[] = {
        {"fields of their own (%09)", kOwnCode + "Evil" + tab + "Injected" + tab + "77" + tab + "88" + tab + "EvilName",
         false},
        {"fields of their own (a TAB as it stands)", kOwnCode + "Evil" + tab + "Injected" + tab + "77", true},
        {"an escape sequence", kOwnCode + QStringLiteral("Red\x1b[31m\x1b]0;title\x07"), false},
        {"a huge name", kOwnCode + QString(900000, u'x'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.raw) {
            // The body is written by hand to get a real TAB onto the wire: a result line, then the
            // printer line with its entries separated by a carriage return, the same form that
            // parsePrinters splits.
            server.setRule("LP_GETPRINTERLIST",
                           {{"action", "raw"}, {"body", "Y_RESULT=0\nY_PRINTER=" + c.entry + "\r" + good + "\n"}});
        } else {
            // The rule is set again because the raw row before may have left its own body in
            // force, and that body would hide the printers set on the next line.
            server.setRule("LP_GETPRINTERLIST", {{"action", "ok"}});
            server.setPrinters({c.entry, good});
        }
        const DestinationInfoPtr record = typed();
        const auto run = add(record);
        controller.okButton();
        ASSERT_TRUE(waitFor([&] { return run->ended; }));
        // The one printer that can be a name is taken without a pick list.
        EXPECT_TRUE(run->filled);
        EXPECT_EQ(record->nbpObject(), QStringLiteral("Good"));
        // Five TABs is the count for a record whose values hold none of their own. The first row's
        // name has four TABs, so storing it as it came would give nine and shift the fields for
        // whoever splits the line.
        EXPECT_EQ(record->toString().count(u'\t'), 5);
    }
}

TEST_F(HttpAuthRun, SeveralPrintersOpenThePickListWithTheFirstSelected)
{
    // The foreign printer sits in the middle on purpose. Rows count the filtered names, so row 2
    // is PrinterC although it is the fourth entry the server sent; using the row as an index into
    // the unfiltered list would pick PrinterB.
    server.setPrinters({kOwnCode + "PrinterA", "99999Other", kOwnCode + "PrinterB", kOwnCode + "PrinterC"});
    // Both constants are markers for the table, not rows. kNoRow is turned into -1, the value for
    // no selection, before it reaches the controller; it cannot itself be -1 because kCancel
    // already uses that.
    constexpr int kCancel = -1;
    constexpr int kNoRow = -2;
    struct Case
    {
        const char *name;
        int row;
        bool filled;
        QString printer;
    };
    const Case cases[] = {
        {"OK takes the first row as selected", 0, true, "PrinterA"},
        {"another row chosen", 2, true, "PrinterC"},
        // (after runs that chose other printers: nothing of theirs is kept)
        // No row (the selection clicked away): the window says so and stays; the
        // row chosen then is taken. No destination is saved without a printer.
        {"OK without a row is refused until a row is chosen", kNoRow, true, "PrinterB"},
        {"Cancel there cancels the whole dialog", kCancel, false, "Before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DestinationInfoPtr record = typed();
        // A recognisable old value, so the checks can tell an untouched record from one written
        // too early. It must survive the refused OK and the cancel, and be replaced only when a
        // row is accepted.
        record->setNbpObject(QStringLiteral("Before"));
        const auto run = add(record);
        controller.okButton();
        // The wait is for the pick list and not for the end of the run, since with several
        // printers the run stays open until the user answers.
        ASSERT_TRUE(waitFor([&] { return controller.windowState().selectPrinterVisible; }));
        const auto &state = controller.windowState();
        EXPECT_EQ(state.printerNames, (QStringList{"PrinterA", "PrinterB", "PrinterC"}));
        EXPECT_EQ(state.selectedPrinterRow, 0);
        EXPECT_TRUE(state.selectPrinterOkEnabled);
        EXPECT_TRUE(state.visible);
        EXPECT_FALSE(run->ended);
        if (c.row == kCancel) {
            controller.cancelButtonFromSub();
        } else {
            controller.selectPrinterRow(c.row == kNoRow ? -1 : c.row);
            EXPECT_TRUE(state.selectPrinterOkEnabled);
            if (c.row == kNoRow) {
                // The presenter belongs to the fixture and outlives a single row, so it is emptied
                // here to make the counts below belong to this one press. The OK button stays
                // enabled without a row, and the refusal happens on the press.
                alerts.clear();
                controller.okButtonFromSub();
                EXPECT_FALSE(run->ended);
                EXPECT_TRUE(state.selectPrinterVisible);
                ASSERT_EQ(alerts.requests().size(), 1u);
                EXPECT_EQ(alerts.requests().front().informativeText, localized("msgHttpNoPrinterSelected"));
                EXPECT_EQ(alerts.beeps(), 1);
                EXPECT_EQ(record->nbpObject(), QStringLiteral("Before"));
                controller.selectPrinterRow(1);
            }
            controller.okButtonFromSub();
        }
        // Asserted without a wait: the reply is already in, so both the accepted row and the
        // cancel must end the run inside the call.
        ASSERT_TRUE(run->ended);
        EXPECT_EQ(run->filled, c.filled);
        EXPECT_FALSE(state.selectPrinterVisible);
        EXPECT_EQ(record->nbpObject(), c.printer);
        if (c.filled) {
            // The typed settings go in with or without a chosen row.
            EXPECT_EQ(record->proxyHost(), QStringLiteral("proxy.example.com"));
            EXPECT_EQ(record->password(), QStringLiteral("pw-typed"));
        }
    }
}

TEST_F(HttpAuthRun, AFailedRequestAlertsAndKeepsTheDialogAsTyped)
{
    struct Case
    {
        const char *name;
        std::function<void(PrintServer &)> setUp;
        QString address; // empty: the server's
        const char *logLine;
        // The default covers the rows that leave this member out, which are those where no list
        // could be fetched. The first two rows name the other message, because there a list did
        // arrive but held nothing usable.
        const char *message = "msgHttpCantGetPrinterList";
    };
    const Case cases[] = {
        {"no printer of this application",
         [](PrintServer &s) {
             s.setPrinters({"99999Other", "12345X"});
         },
         "", "### ## no suitable printer", "msgHttpNoSuitablePrinter"},
        {"an empty list",
         [](PrintServer &s) {
             s.setRule("LP_GETPRINTERLIST", {{"action", "raw"}, {"body", "Y_RESULT=0\n"}});
         },
         "", "### ## no suitable printer", "msgHttpNoSuitablePrinter"},
        {"the server answers an error status",
         [](PrintServer &s) {
             s.setRule("LP_GETPRINTERLIST", {{"action", "status"}, {"status", 500}});
         },
         "", "### ## fail to get printer-list"},
        {"no server at that address", [](PrintServer &) {}, QStringLiteral("127.0.0.1:%1").arg(testenv::freePort()),
         "### ## fail to get printer-list"},
        {"an address that is no host", [](PrintServer &) {}, "server/cgi-bin", "### ## fail to get cgi-path"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: rules of the previous row are dropped, a usable printer is put back,
        // and only then does the row apply its fault. Without the reset, the status 500 rule would
        // still be set in the rows after it.
        server.clearRules();
        server.setPrinters({kOwnCode + "PrinterA"});
        c.setUp(server);
        alerts.clear();
        log.clear();
        const DestinationInfoPtr record = typed();
        if (!c.address.isEmpty())
            record->setNbpZone(c.address);
        // A copy taken after the row's address is set and before the dialog opens. Comparing the
        // two dictionaries afterwards catches a write to any stored value, not just to the fields
        // listed one by one.
        const DestinationInfo before(*record);
        const auto run = add(record);
        controller.okButton();
        // A failure leaves the run open, so waiting for its end would time out; the running flag
        // going down is the signal. For the address that is no host, the failure comes before a
        // request can be sent.
        ASSERT_TRUE(waitFor([&] { return !controller.windowState().requestRunning; }));
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().informativeText, localized(c.message));
        EXPECT_EQ(alerts.beeps(), 1);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine))) << log.lines().join('\n').toStdString();
        // Open for correction, everything as typed, the caller's record untouched.
        const auto &state = controller.windowState();
        EXPECT_FALSE(run->ended);
        EXPECT_TRUE(state.visible);
        EXPECT_TRUE(state.okEnabled && state.nameEnabled && state.serverEnabled && state.useProxyEnabled);
        EXPECT_EQ(state.destinationName, QStringLiteral("Lab"));
        EXPECT_EQ(state.serverAddress, record->nbpZone());
        EXPECT_EQ(state.password, QStringLiteral("pw-typed"));
        EXPECT_EQ(record->dictionary(), before.dictionary());
        controller.cancelButton();
        EXPECT_TRUE(run->ended);
        EXPECT_FALSE(run->filled);
    }
}

TEST_F(HttpAuthRun, CancelDuringASlowRequestAbortsItAndWritesNothing)
{
    holdReplies();
    const DestinationInfoPtr record = typed();
    const DestinationInfo before(*record);
    const auto run = add(record);
    controller.okButton();
    // Without this wait the cancel could come before the request left, and the abort of a request
    // in flight would not be exercised.
    ASSERT_TRUE(waitFor([&] { return requestArrived(); }));
    controller.cancelButton();
    // Cancel ends the run at once and does not wait for the network. The abort is logged later,
    // and the record is compared after that, so a late write by the dying request would be
    // noticed.
    EXPECT_TRUE(run->ended);
    EXPECT_FALSE(run->filled);
    EXPECT_FALSE(controller.isRunning());
    // The request gives up while the server still holds its reply.
    ASSERT_TRUE(waitFor([&] { return log.contains(QStringLiteral("### ## readResponse aborted")); }));
    EXPECT_EQ(record->dictionary(), before.dictionary());
    EXPECT_TRUE(alerts.requests().empty());

    // The next run starts afresh, with every control back.
    const auto next = add(typed());
    const auto &state = controller.windowState();
    EXPECT_TRUE(state.okEnabled && state.serverEnabled && state.useProxyEnabled && !state.requestRunning);
    controller.cancelButton();
    EXPECT_TRUE(next->ended);
}

TEST_F(HttpAuthRun, OneRequestAtATimeAndAnEditedNameStaysLocked)
{
    holdReplies();
    // A list with no suitable printer makes the released reply end in an alert instead of a
    // finished run. The dialog therefore stays open, and the way its controls come back can be
    // checked.
    server.setPrinters({"99999Other"});
    const DestinationInfoPtr record = typed();
    const auto run = open(controller, record, {}, false);
    EXPECT_FALSE(controller.windowState().nameEnabled);
    controller.okButton();
    ASSERT_TRUE(waitFor([&] { return requestArrived(); }));
    const auto &state = controller.windowState();
    EXPECT_FALSE(state.okEnabled);
    EXPECT_FALSE(state.serverEnabled || state.useProxyEnabled || state.nameEnabled);
    controller.okButton(); // a second OK while the first runs starts nothing
    server.release(QStringLiteral("go"));
    ASSERT_TRUE(waitFor([&] { return !state.requestRunning; }));
    // Exactly one command shows that the second click was dropped and not queued: a queued one
    // would have been sent once the first reply was released.
    EXPECT_EQ(server.commandNames(), QStringList{"LP_GETPRINTERLIST"});
    ASSERT_EQ(alerts.requests().size(), 1u);
    // Back for correction: the destination being edited keeps its name locked.
    EXPECT_TRUE(state.okEnabled && state.serverEnabled);
    EXPECT_FALSE(state.nameEnabled);
    controller.cancelButton();
    EXPECT_FALSE(run->filled);
}

TEST(HttpAuthProxy, TheListComesThroughTheDestinationsProxyWithItsLogin)
{
    NoSystemProxy noProxy;
    PrintServer::Options options;
    options.withProxy = true;
    // The user name and password the proxy demands, joined by a colon. They have to agree with the
    // user name set on the record and with the password in the first row, the one row expected to
    // succeed.
    options.proxyAuth = QStringLiteral("alice:s3cret-pw");
    PrintServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({kOwnCode + "PrinterA"});
    platform::ScriptedAlertPresenter alerts;
    platform::log::Capture log;
    HttpAuthWinController controller;

    struct Case
    {
        const char *name;
        bool useAuthentication;
        QString password;
        bool filled;
    };
    // The second row holds the right password but has authentication switched off, so its refusal
    // shows that the stored login is used only when the box is ticked.
    const Case cases[] = {
        {"the proxy's challenge answered with the login", true, "s3cret-pw", true},
        {"no login: the proxy refuses", false, "s3cret-pw", false},
        {"a wrong password: the proxy refuses", true, "wrong-pw", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        DestinationInfoPtr record = destinationOn(QStringLiteral("Proxied"), server.address());
        record->setIsUseProxy(true);
        record->setProxyHost(QStringLiteral("127.0.0.1"));
        record->setProxyPort(server.proxyPort());
        record->setIsUseAuthentication(c.useAuthentication);
        record->setUserName(QStringLiteral("alice"));
        record->setPassword(c.password);
        const auto run = open(controller, record, {}, true);
        EXPECT_TRUE(controller.windowState().loginEnabled == c.useAuthentication);
        controller.okButton();
        // Two ways out are needed: a success ends the run, while a refusal leaves the dialog open
        // with no request running. Waiting for the end alone would time out on the two refused
        // rows.
        ASSERT_TRUE(waitFor([&] { return run->ended || !controller.windowState().requestRunning; }));
        EXPECT_EQ(run->filled, c.filled);
        if (c.filled) {
            // The print server can also be reached directly from here, so a filled record alone
            // would not prove the route. The Via value recorded with the command shows that the
            // request passed through tinyproxy.
            EXPECT_TRUE(server.commands().last().via.contains(QStringLiteral("tinyproxy")));
            EXPECT_TRUE(record->isUseProxy() && record->isUseAuthentication());
            EXPECT_EQ(record->proxyPort(), server.proxyPort());
            EXPECT_EQ(record->nbpZone(), server.address());
        } else {
            ASSERT_EQ(alerts.requests().size(), 1u);
            EXPECT_EQ(alerts.requests().front().informativeText, localized("msgHttpCantGetPrinterList"));
            controller.cancelButton();
        }
        // The capture is not cleared between rows, so each check covers the lines of the earlier
        // runs as well. Refused logins are checked too, since failure paths tend to log more
        // detail.
        EXPECT_FALSE(log.containsPart(c.password)) << log.lines().join('\n').toStdString();
    }
}
