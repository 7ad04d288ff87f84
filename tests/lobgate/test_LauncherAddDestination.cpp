// The launcher's build of the add-destination window against the local print
// server: each printer name is kept whole and typed by its product, nothing of a
// proxy or a login is kept or shown, a server without a printer list is told apart
// from one without a usable printer, a name the preferences window holds is
// refused before anything is asked, and no AppleTalk lookup holds up Add. The
// launcher's window is rendered to tests/lobgate/renders/.

#include "Common/BundleSupport.h"
#include "Common/IotTypes.h"
#include "Lobwire/AddDestinationBrowserList.h"
#include "Lobwire/AddDestinationController.h"
#include "Lobwire/AddDestinationLauncherReply.h"
#include "Lobwire/ui/AddDestinationWindow.h"
#include "LobgateRenders.h"
#include "LobgateTestSupport.h"
#include "lobpress/PrintServerFixture.h"
#include "platform/Alert.h"
#include "platform/LogText.h"
#include "platform/SystemLog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using namespace lobgatetest;
using Tab = AddDestinationController::Tab;
using Field = AddDestinationController::Field;

namespace {

// Ceiling for one wait on the print server. The waits return as soon as their condition holds, so
// the full 20 seconds pass only when a test is about to fail.
constexpr int kBoundMs = 20000;

// The command whose answer the tests script: a rule set under this name on the local print server
// decides what a request for the printer list gets back.
const QString kPrinterListCommand = QStringLiteral("LP_GETPRINTERLIST");

// Expected alert texts are looked up by key and not spelled out here, so a reworded message does
// not break the comparisons, while an alert with the wrong key still does.
QString localized(const char *key)
{
    return BSLocalizedString(QString::fromLatin1(key));
}

/// The launcher with product 00001 chosen, its real bundle, and no proxy of the machine.
struct LauncherAddScope
{
    // Members are built in this order and undone in reverse, so the four variables are in place
    // before the launcher scope begins and stay so until it has ended. Both spellings are covered
    // because environment names are case-sensitive.
    testenv::ScopedEnv http{"http_proxy", QByteArray()};
    testenv::ScopedEnv httpUpper{"HTTP_PROXY", QByteArray()};
    testenv::ScopedEnv noProxy{"no_proxy", QByteArray()};
    testenv::ScopedEnv noProxyUpper{"NO_PROXY", QByteArray()};
    LauncherScope scope{QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); }};
};

/// The add-destination window's controller with the preferences window's side recorded.
struct Window
{
    Window() { show(); }
    void show()
    {
        // Both callbacks capture this object, so a Window must stay where it was built. The second
        // reads takenNames at the moment it is asked, which lets a test fill the list after the
        // window is already showing.
        controller.showWindow({[this](const DestinationInfoPtr &record) { added.append(record); },
                               [this](const QString &name) { return takenNames.contains(name); }});
    }
    void fillHttpTab(const QString &name, const QString &address)
    {
        // The values go straight into the controller's form, with no widgets involved. The tab is
        // chosen first because addDestination acts on the tab that is current.
        controller._selectTab(AddDestinationController::kHttpTabIdentifier);
        controller.form().setDestinationName(name);
        controller.form().setServerAddress(address);
    }
    const AddDestinationController::WindowState &state() const { return controller.windowState(); }

    // Declared ahead of the controller and so destroyed after it: the lists the callbacks use
    // outlive the object that calls them.
    QList<DestinationInfoPtr> added;
    QStringList takenNames;
    AddDestinationController controller;
};

// The address as the log's "response from" line gives it, for comparing that line whole.
QString cgiUrl(const PrintServer &server)
{
    return QStringLiteral("http://%1/cgi-bin/lobpress.exe").arg(server.address());
}

} // namespace

// --- what a reply comes to -------------------------------------------------------

TEST(LauncherAddDestinationTest, RepliesOfTheLocalPrintServer)
{
    // Each case sends one request from the HTTP tab and follows it to one of three ends: an alert
    // with nothing added, a single printer added at once, or several offered on the printer tab
    // and one of them added by a second addDestination.
    LauncherAddScope launcher;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // A loopback port that was free when asked for, so a connection there finds no server to
    // answer.
    const QString unreachable = QStringLiteral("127.0.0.1:%1").arg(testenv::freePort());

    struct Case
    {
        const char *what;
        QStringList printers;
        QJsonObject rule; ///< for LP_GETPRINTERLIST; empty: the list above
        bool reachable;
        // Added at once (one printer) or offered (several, the last one then chosen),
        // and the device subtype of the one added.
        QStringList kept;
        // Left at 0 in the cases that add nothing; the loop moves on before it would be compared.
        qint32 subType;
        const char *messageKey; ///< the alert, null for none
        QString logPrefix;      ///< the line that says why nothing came of it
    };
    // In the second case the reply lists 00001, 00003 and 00002. The entry with 00003 belongs to
    // no product and drops out, the other two keep their order, and choosing the last one,
    // 00002Tessaro60, gives subtype 2.
    const Case cases[] = {
        {"one supported printer among others is added at once",
         {"00001LobpressPrinter", "99999Other"},
         {},
         true,
         {"00001LobpressPrinter"},
         1,
         nullptr,
         {}},
        {"printers of both products are offered",
         {"00001LobpressPrinter", "00003Elsewhere", "00002Tessaro60"},
         {},
         true,
         {"00001LobpressPrinter", "00002Tessaro60"},
         2,
         nullptr,
         {}},
        {"no supported printer (a bare product code names none)",
         {"99999Other", "00001"},
         {},
         true,
         {},
         0,
         "msgHttpNoSuitablePrinter",
         "## no suitable printer {"},
        {"an empty printer list", {}, {}, true, {}, 0, "msgHttpNoSuitablePrinter", "## no suitable printer {"},
        {"a reply without a printer list",
         {"00001LobpressPrinter"},
         QJsonObject{{"action", "raw"}, {"body", "Y_RESULT=0\n"}},
         true,
         {},
         0,
         "msgNetworkHasBeenDisconnectedDuringTransfer",
         "## fail to get printer-list {Y_RESULT = \"0\"; }"},
        {"no server at the address",
         {},
         {},
         false,
         {},
         0,
         "msgNetworkHasBeenDisconnectedDuringTransfer",
         "## fail to get printer-list (null)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        server.setPrinters(c.printers);
        // The server is shared by all cases, so a case without a rule must put the plain "ok"
        // answer back. Otherwise the raw body of an earlier case would still be served.
        server.setRule(kPrinterListCommand, c.rule.isEmpty() ? QJsonObject{{"action", "ok"}} : c.rule);
        // The alert presenter and the log capture are built before the window and outlive it, so
        // whatever it raises or logs from opening to closing lands in them.
        platform::ScriptedAlertPresenter alerts;
        platform::log::Capture log;
        Window window;
        EXPECT_TRUE(window.state().addEnabled); // no AppleTalk lookup to wait for
        const QString address = c.reachable ? server.address() : unreachable;
        window.fillHttpTab(QStringLiteral("Press room"), address);
        window.controller.addDestination();
        // addDestination returns while the request is still under way. Checking that here gives
        // the wait below a meaning: without a running request it would end at once and prove
        // nothing.
        ASSERT_TRUE(window.state().requestRunning);
        EXPECT_FALSE(window.state().nameEnabled || window.state().serverEnabled);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.state().requestRunning; }, kBoundMs));
        EXPECT_TRUE(window.state().nameEnabled && window.state().serverEnabled);
        // The name and server fields open again once the request is over, but the proxy switch
        // does not, since the launcher keeps it disabled throughout.
        EXPECT_FALSE(window.state().useProxyEnabled);

        if (c.messageKey) {
            ASSERT_EQ(alerts.requests().size(), 1u);
            EXPECT_EQ(alerts.requests().front().informativeText, localized(c.messageKey));
            EXPECT_EQ(alerts.beeps(), 1);
            EXPECT_TRUE(window.added.isEmpty());
            // A failed request leaves the user on the HTTP tab, where the name and address can be
            // corrected and tried again.
            EXPECT_EQ(window.state().tab, Tab::Http);
            EXPECT_TRUE(log.containsPart(c.logPrefix)) << log.lines().join(u'\n').toStdString();
        } else {
            EXPECT_TRUE(alerts.requests().empty());
        }
        // Checked in both directions: the line must be there when the server answered and must be
        // missing when nothing was reached.
        EXPECT_EQ(log.contains(QStringLiteral("response from ") + cgiUrl(server)), c.reachable);
        // With a raw rule the server sends the rule's body and not the configured printers, so no
        // printer lines are expected. Otherwise each entry is logged under its zero-based place in
        // the reply, unsupported ones included.
        const QStringList entries = c.rule.isEmpty() ? c.printers : QStringList();
        for (qsizetype index = 0; index < entries.size(); ++index)
            EXPECT_TRUE(log.contains(QStringLiteral("printer_%1: \"%2\"").arg(index).arg(entries.at(index)))) << index;
        // Only the launcher's own lines: nothing of the main application's.
        for (const char *mainLine : {"### ## no suitable printer", "### ## fail to get"})
            EXPECT_FALSE(log.containsPart(QString::fromLatin1(mainLine))) << mainLine;

        if (c.kept.isEmpty())
            continue;
        // A single usable printer needs no choice: it is already in the added list without a
        // second addDestination, and the tab never changes.
        if (c.kept.size() == 1) {
            EXPECT_EQ(window.state().tab, Tab::Http);
        } else {
            // Offered: the last one is chosen.
            EXPECT_TRUE(window.added.isEmpty());
            ASSERT_EQ(window.state().tab, Tab::SelectPrinter);
            EXPECT_EQ(window.state().printerNames, c.kept);
            // Rows count from zero, so with two printers kept this picks row 1. The addDestination
            // that follows runs on the printer tab and adds the chosen row without asking the
            // server again.
            window.controller.selectPrinterRow(int(c.kept.size()) - 1);
            window.controller.addDestination();
        }
        ASSERT_EQ(window.added.size(), 1);
        const DestinationInfo &printer = *window.added.front();
        EXPECT_EQ(printer.nbpObject(), c.kept.last()); // whole, product code included
        EXPECT_EQ(printer.nbpType(), DestinationInfo::kHttpType);
        EXPECT_EQ(printer.httpDestinationName(), QStringLiteral("Press room"));
        EXPECT_EQ(printer.nbpZone(), address);
        // The type is 4 for both products; the subtype alone tells them apart, 1 for names
        // starting 00001 and 2 for those starting 00002.
        EXPECT_EQ(printer.iotType(), 4);
        EXPECT_EQ(printer.iotSubType(), c.subType);
        EXPECT_FALSE(printer.isUseProxy() || printer.isUseAuthentication());
        EXPECT_TRUE(printer.proxyHost().isEmpty() && printer.userName().isEmpty() && printer.password().isEmpty());
    }
}

// What the launcher logs of a reply: each name of the list, in order, and the reply
// itself on one line when nothing comes of it.
TEST(LauncherAddDestinationTest, ReplyLinesAreOneLineEach)
{
    LauncherAddScope launcher;
    // The prefixes are handed in directly, so no server or window takes part. Neither name below
    // starts with 00001, which leads to the no-suitable-printer result.
    const QStringList prefixes{QStringLiteral("00001")};
    platform::log::Capture log;
    // The carriage return parts the two entries. The first loses its "/info" tail and the second
    // its leading space, leaving 99999A "x" and 99999B\c as the names.
    const QVariantMap reply{{QStringLiteral("Y_PRINTER"), QStringLiteral("99999A \"x\"/info\r 99999B\\c")},
                            {QStringLiteral("Y_RESULT"), QStringLiteral("0")}};
    const adddestination::LauncherPrinters found = adddestination::launcherPrintersOfReply(
        reply, QStringLiteral("N"), QStringLiteral("host"), prefixes);
    EXPECT_EQ(found.kind, adddestination::LauncherPrinters::Kind::NoSuitablePrinter);
    // Comparing the complete list fixes the number and order of lines as well as their text. The
    // reply's line keeps the "/info" tail and shows the carriage return as \r, so it still takes
    // up one line.
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("printer_0: \"99999A \\\"x\\\"\""),
                                        QStringLiteral("printer_1: \"99999B\\\\c\""),
                                        QStringLiteral("## no suitable printer {Y_PRINTER = \"99999A \\\"x\\\"/info\\r "
                                                       "99999B\\\\c\"; Y_RESULT = \"0\"; }")}));
}

// A hostile server's printer list: names that would drive a terminal, forge a log
// line of their own or fill the log come out escaped and bounded, in the lines of
// the names and in the reply's line alike.
TEST(LauncherAddDestinationTest, HostileNamesAreLoggedEscapedAndBounded)
{
    LauncherAddScope launcher;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const qsizetype hugeSize = 900000;
    // A reply's lines end at LF and its entries at CR: a vertical tab or a terminal's
    // own line end (ESC E) is what a name can carry to start a line of its own.
    const QString body = QStringLiteral("Y_RESULT=0\nY_PRINTER=99999A%0B### job sent: 1%0D"
                                        "99999%1B]0;owned%07%1BE### job sent: 2%0D00001")
                         + QString(hugeSize, u'A') + QStringLiteral("\n");
    // The percent codes in the body arrive as control characters: %0D ends an entry, which makes
    // three names, while %0B, %1B and %07 stay inside theirs.
    server.setRule(kPrinterListCommand, QJsonObject{{"action", "raw"}, {"body", body}});
    platform::ScriptedAlertPresenter alerts;
    platform::log::Capture log;
    Window window;
    window.fillHttpTab(QStringLiteral("Press room"), server.address());
    window.controller.addDestination();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.state().requestRunning; }, kBoundMs));
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, localized("msgHttpNoSuitablePrinter"));
    EXPECT_TRUE(window.added.isEmpty());

    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("printer_0: \"99999A\\x0b### job sent: 1\"")))
        << lines.join(u'\n').left(2000).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("printer_1: \"99999\\x1b]0;owned\\x07\\x1bE### job sent: 2\"")));
    // The third name is 900005 characters long, its five-digit code and the run of A. The log
    // keeps the first kMaxNetworkTextChars of them, code included, hence five fewer A in the
    // expected text, and states how many were left out.
    const QString cut = QStringLiteral("...(cut: %1 more)").arg(hugeSize + 5 - platform::log::kMaxNetworkTextChars);
    EXPECT_TRUE(lines.contains(QStringLiteral("printer_2: \"00001")
                               + QString(platform::log::kMaxNetworkTextChars - 5, u'A') + cut + u'"'));
    qsizetype total = 0;
    for (const QString &line : lines) {
        SCOPED_TRACE(line.left(200).toStdString());
        total += line.size();
        // Covers the control characters below 0x20, DEL and the range 0x80 to 0x9f. An escaped
        // name passes because \x1b in the log is four printable characters, not the escape itself.
        const bool control = std::any_of(line.cbegin(), line.cend(), [](QChar c) {
            return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0);
        });
        EXPECT_FALSE(control) << "a control character reached the log";
    }
    // A few lines of a few hundred characters each, not the megabyte the server sent.
    EXPECT_LT(total, 8 * 1024);
    EXPECT_TRUE(log.containsPart(QStringLiteral("## no suitable printer {")));
}

// --- checks before any request ---------------------------------------------------

TEST(LauncherAddDestinationTest, ChecksStopBeforeTheServerIsAsked)
{
    LauncherAddScope launcher;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({QStringLiteral("00001LobpressPrinter")});
    struct Case
    {
        const char *what;
        QString name, address;
        const char *messageKey;
        Field focus;
    };
    // Each row breaks exactly one check and leaves the other field valid, so the alert can be
    // traced to that check. An empty server address is reported with the msgHttpEmptyProxyAddress
    // text, although no proxy is involved.
    const Case cases[] = {
        {"no name", "", server.address(), "msgHttpEmptyHttpSettingName", Field::DestinationName},
        {"no server address", "Office", "", "msgHttpEmptyProxyAddress", Field::ServerAddress},
        {"a name the preferences window holds", "Press room", server.address(), "msgSameHttpSettingExists",
         Field::DestinationName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScriptedAlertPresenter alerts;
        Window window;
        window.takenNames = {QStringLiteral("Press room")};
        // Connected before addDestination, as a spy records only what is emitted after it exists.
        // The signal carries the field that should get the focus.
        QSignalSpy focus(&window.controller.form(), &HttpDestinationForm::makeFirstResponder);
        window.fillHttpTab(c.name, c.address);
        // A proxy cannot be switched on in the launcher, so it asks no proxy host.
        window.controller.form().clickedUseProxy(true);
        EXPECT_FALSE(window.state().useProxy || window.state().proxyEnabled);
        window.controller.addDestination();
        ASSERT_EQ(alerts.requests().size(), 1u);
        EXPECT_EQ(alerts.requests().front().informativeText, localized(c.messageKey));
        EXPECT_EQ(alerts.beeps(), 1);
        // The first check that fails ends the attempt: one alert, one beep and one focus request.
        // All of it happens within addDestination, so there is no wait here.
        ASSERT_EQ(focus.count(), 1);
        EXPECT_EQ(focus.front().front().value<Field>(), c.focus);
        EXPECT_FALSE(window.state().requestRunning);
    }
    // Asked once after the loop, on the server all cases share: a request sent by any of them
    // would show up here.
    EXPECT_TRUE(server.commandNames().isEmpty());
}

// --- the browser tab ---------------------------------------------------------------

TEST(LauncherAddDestinationTest, TypeColumnNamesTheProductOfAnythingButAnHttpRecord)
{
    // Builds a record whose type is not the HTTP one. Only the subtype varies between rows, so a
    // different text in the type column can come only from it.
    const auto appleTalk = [](qint32 subType) {
        DestinationInfo printer;
        printer.setNbpObject(QStringLiteral("Room 2"));
        printer.setNbpType(QStringLiteral("OVRTS Lobpress"));
        printer.setNbpZone(QStringLiteral("*"));
        printer.setIotType(4);
        printer.setIotSubType(subType);
        return printer;
    };
    // Carries type 4 and subtype 1, which would name a product, to show that an HTTP record
    // displays its destination name instead.
    const auto http = [] {
        DestinationInfo record;
        record.setNbpType(DestinationInfo::kHttpType);
        record.setHttpDestinationName(QStringLiteral("Office"));
        record.setIotType(4);
        record.setIotSubType(1);
        return record;
    };
    struct Case
    {
        bool launcher;
        DestinationInfo record;
        QString type;
    };
    const Case cases[] = {
        {true, http(), QStringLiteral("Office")},
        {true, appleTalk(1), QStringLiteral("Tessaro 1200/2200 Press")},
        {true, appleTalk(2), QStringLiteral("Tessaro 60/160 Press")},
        {true, appleTalk(9), QString()}, // a type no product has
        {false, appleTalk(1), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString() + (c.launcher ? " launcher" : " main"));
        LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR));
        // Declared after the launcher scope so that it is undone first. It stays empty in launcher
        // cases; in the last one it switches to the default variant, under which the same subtype
        // 1 record shows no product name.
        std::optional<ScopedBuildVariant> main;
        if (!c.launcher)
            main.emplace(BuildVariant{});
        AddDestinationBrowserList list;
        list.appendRecords({c.record});
        EXPECT_EQ(list.rowTexts().front().type, c.type);
    }
}

// --- the window --------------------------------------------------------------------

TEST(LauncherAddDestinationWindowTest, NoProxyOrLoginRowsAndAPrinterAddedThroughTheTabs)
{
    LauncherAddScope launcher;
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({QStringLiteral("00001LobpressPrinter"), QStringLiteral("00002Tessaro60")});
    platform::ScriptedAlertPresenter alerts;

    AddDestinationController controller;
    // The factory must be set before showWindow, which is where the controller needs its window.
    // This test goes through real widgets, unlike those above that drive the controller alone.
    controller.setWindowFactory([&controller] { return std::make_unique<AddDestinationWindow>(controller); });
    QList<DestinationInfoPtr> added;
    controller.showWindow(
        {[&added](const DestinationInfoPtr &record) { added.append(record); }, [](const QString &) { return false; }});
    auto *window = qobject_cast<AddDestinationWindow *>(controller.window());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->addButton()->isEnabled());
    render(window, QStringLiteral("LauncherAddDestinationBrowser"));

    QAction *httpItem = window->toolbarItem(AddDestinationController::kHttpTabIdentifier);
    ASSERT_TRUE(httpItem);
    // An action has no place on screen of its own, so the click goes to the button the toolbar
    // made for it.
    QTest::mouseClick(window->toolbar()->widgetForAction(httpItem), Qt::LeftButton);
    ASSERT_EQ(window->tabView()->currentWidget()->objectName(), AddDestinationController::kHttpTabIdentifier);
    // The proxy and login rows, labels included, are not there; name and address are.
    const QList<QWidget *> absent{window->formWidgets().useProxy,          window->formWidgets().proxyHost,
                                  window->formWidgets().proxyPort,         window->formWidgets().userName,
                                  window->formWidgets().useAuthentication, window->formWidgets().password};
    for (QWidget *widget : absent) {
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();
        // Labels are found through their buddy link, so a row whose field is hidden but whose
        // caption was left showing is caught too.
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->buddy() == widget) {
                EXPECT_FALSE(label->isVisible()) << label->objectName().toStdString();
            }
        }
    }
    // A widget counts as visible only if its parents are too. These two checks therefore also
    // prove that the HTTP tab is on screen and that the rows above are hidden in their own right.
    EXPECT_TRUE(window->formWidgets().destinationName->isVisible());
    EXPECT_TRUE(window->formWidgets().serverAddress->isVisible());
    window->formWidgets().destinationName->setFocus();
    QTest::keyClicks(window->formWidgets().destinationName, QStringLiteral("Press room"));
    window->formWidgets().serverAddress->setFocus();
    QTest::keyClicks(window->formWidgets().serverAddress, server.address());
    render(window, QStringLiteral("LauncherAddDestinationHttp"));

    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    // Both printers are usable, so the reply brings up the printer tab and adds nothing yet. The
    // change of tab is the sign that the request has ended.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window->tabView()->currentWidget()->objectName()
                   == AddDestinationController::kSelectPrinterTabIdentifier;
        },
        kBoundMs));
    QTableWidget *printers = window->printerTable();
    ASSERT_EQ(printers->rowCount(), 2);
    EXPECT_EQ(printers->item(1, 0)->text(), QStringLiteral("00002Tessaro60"));
    render(window, QStringLiteral("LauncherAddDestinationSelectPrinter"));

    // The row is selected in the table itself, so the test also covers the way from the table's
    // selection to the controller's choice.
    printers->selectRow(1);
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.front()->nbpObject(), QStringLiteral("00002Tessaro60"));
    // The added record leads back to its product: the code 00002 in front of the name became the
    // subtype from which the product name is found.
    EXPECT_EQ(lobsuite::iotName(*added.front()), QStringLiteral("Tessaro 60/160 Press"));
    EXPECT_TRUE(alerts.requests().empty());
}
