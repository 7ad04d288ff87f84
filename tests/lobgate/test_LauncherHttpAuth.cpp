// The launcher's build of the HTTP destination dialog against the local print
// server: only printers of the selected product are taken, their product code
// moves into nbpProduct, and a server that lists another product's printer is
// refused as a whole; the select-printer window chooses with its "select" button.

#include "Common/BundleSupport.h"
#include "Lobgate/core/LauncherDefaults.h"
#include "Lobgate/core/LauncherHttpLimits.h"
#include "Lobwire/ChooserSheetConroller.h"
#include "Lobwire/HttpAuthWinController.h"
#include "Lobwire/ui/HttpAuthSelectPrinterWindow.h"
#include "Lobwire/ui/HttpAuthWindow.h"
#include "LobgateRenders.h"
#include "LobgateTestSupport.h"
#include "lobpress/PrintServerFixture.h"
#include "platform/Alert.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace lobgatetest;

namespace {

constexpr int kBoundMs = 20000;

struct DialogRun
{
    bool ended = false;
    bool filled = false;
};

/// Opens the dialog to add a new HTTP destination into \a record; the run is filled in when it ends.
std::shared_ptr<DialogRun> openForAdd(HttpAuthWinController &controller, const DestinationInfoPtr &record)
{
    record->setNbpType(DestinationInfo::kHttpType);
    auto run = std::make_shared<DialogRun>();
    controller.openHttpAuthWin(record, {}, true, [run](bool filled) {
        run->ended = true;
        run->filled = filled;
    });
    return run;
}

/// The launcher with product 00001 selected, and the local print server listing
/// one printer of it, reached without any proxy of the machine's.
struct ProductServer
{
    ProductServer() { server.setPrinters({QStringLiteral("00001LobpressPrinter")}); }
    testenv::ScopedEnv http{"http_proxy", QByteArray()};
    testenv::ScopedEnv noProxy{"no_proxy", QByteArray()};
    LauncherScope scope{QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); }};
    PrintServer server;
};

} // namespace

TEST(LauncherHttpAuthTest, PrintersOfTheSelectedProductOnly)
{
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();

    const struct
    {
        QStringList printers;
        bool filled;
        QString product, object;
        bool refusedAsOtherProduct;
    } cases[] = {
        {{QStringLiteral("00001LobpressPrinter")},
         true,
         QStringLiteral("00001"),
         QStringLiteral("LobpressPrinter"),
         false},
        {{QStringLiteral("00001LobpressPrinter"), QStringLiteral("00002Other")}, false, QString(), QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printers.join(u' ').toStdString());
        server.setPrinters(c.printers);
        platform::ScriptedAlertPresenter alerts;
        HttpAuthWinController controller;
        DestinationInfoPtr record = DestinationInfo::create();
        const std::shared_ptr<DialogRun> run = openForAdd(controller, record);
        controller.form().setDestinationName(QStringLiteral("Press room"));
        controller.form().setServerAddress(server.address());
        controller.okButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.windowState().requestRunning; }, kBoundMs));
        if (c.filled) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return run->ended; }, kBoundMs));
            EXPECT_TRUE(run->filled);
            EXPECT_EQ(record->nbpProduct(), c.product);
            EXPECT_EQ(record->nbpObject(), c.object);
            EXPECT_EQ(record->httpDestinationName(), QStringLiteral("Press room"));
            EXPECT_TRUE(alerts.requests().empty());
        } else {
            EXPECT_FALSE(run->ended);
            ASSERT_EQ(alerts.requests().size(), 1u);
            EXPECT_EQ(alerts.requests().front().informativeText,
                      BSLocalizedString(QStringLiteral("msgHttpInvalidProduct")));
            EXPECT_EQ(alerts.beeps(), 1);
            controller.cancelButton();
        }
    }
}

// The launcher's dialog has no proxy rows: a record that says "use proxy" without
// a proxy host (an old or hand-written list) is not refused over a field the user
// cannot see, and the hidden rows ask nothing.
TEST(LauncherHttpAuthTest, HiddenProxyRowsAskNothing)
{
    ProductServer product;
    ASSERT_TRUE(product.server.isRunning()) << product.server.startError().toStdString();
    PrintServer &server = product.server;
    platform::ScriptedAlertPresenter alerts;
    HttpAuthWinController controller;
    DestinationInfoPtr record = DestinationInfo::create();
    record->setIsUseProxy(true);
    record->setIsUseAuthentication(true);
    const std::shared_ptr<DialogRun> run = openForAdd(controller, record);
    const HttpAuthWinController::WindowState &state = controller.windowState();
    EXPECT_FALSE(state.proxyAndLoginShown);
    EXPECT_FALSE(state.useProxy || state.proxyEnabled || state.loginEnabled);
    controller.form().clickedUseProxy(true);
    EXPECT_FALSE(state.useProxy || state.proxyEnabled);
    controller.form().setDestinationName(QStringLiteral("Press room"));
    controller.form().setServerAddress(server.address());
    controller.okButton();
    EXPECT_TRUE(alerts.requests().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->ended; }, kBoundMs));
    EXPECT_TRUE(run->filled);
    EXPECT_FALSE(record->isUseProxy());
    EXPECT_TRUE(alerts.requests().empty());
}

// A server that takes the connection and never answers: the launcher gives up on
// its own read limit (well inside the bound, far below the main application's
// 60 s) and tells the user the transfer broke off; the dialog stays open.
TEST(LauncherHttpAuthTest, SilentServerEndsTheLookupOnTheLauncherLimit)
{
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
    lobgate::useLauncherReadLimits();
    struct RestoreLimits
    {
        ~RestoreLimits() { OVHTTPRequest::resetDefaultReadLimits(); }
    } restore;
    EXPECT_EQ(OVHTTPRequest::defaultReadLimits().firstByte, lobgate::kLauncherReadLimits.firstByte);

    QTcpServer silent; // connections wait in the backlog, unanswered
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::ScriptedAlertPresenter alerts;
    HttpAuthWinController controller;
    DestinationInfoPtr record = DestinationInfo::create();
    const std::shared_ptr<DialogRun> run = openForAdd(controller, record);
    controller.form().setDestinationName(QStringLiteral("Silent"));
    controller.form().setServerAddress(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    controller.okButton();
    ASSERT_TRUE(controller.windowState().requestRunning);
    // The bound is below the main application's 60 s: only the launcher's limit ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.windowState().requestRunning; }, kBoundMs));
    EXPECT_FALSE(run->ended);
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText,
              BSLocalizedString(QStringLiteral("msgNetworkHasBeenDisconnectedDuringTransfer")));
    controller.cancelButton();
}

// The launcher's chooser adds the same printer of the same server twice as two
// rows, and saves each add at once under the selected product's key.
TEST(LauncherHttpAuthTest, ChooserAddsTheSamePrinterTwice)
{
    ProductServer product;
    ASSERT_TRUE(product.server.isRunning()) << product.server.startError().toStdString();
    PrintServer &server = product.server;
    platform::ScriptedAlertPresenter alerts;
    HttpAuthWinController dialog;
    ChooserSheetConroller chooser(&dialog);
    chooser.showSheet(nullptr, [] {});
    for (const QString &name : {QStringLiteral("Office"), QStringLiteral("Office again")}) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype before = chooser.destinationsByHttp().size();
        chooser.addHttpNode();
        dialog.form().setDestinationName(name);
        dialog.form().setServerAddress(server.address());
        dialog.okButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chooser.destinationsByHttp().size() == before + 1; }, kBoundMs));
    }
    EXPECT_EQ(alerts.beeps(), 0);
    const QList<DestinationInfoPtr> rows = chooser.destinationsByHttp();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0)->isEqualTonNbpTuple(rows.at(1)));
    EXPECT_EQ(lobgate::productDestinations(QStringLiteral("00001")).size(), 2);
    EXPECT_TRUE(lobgate::productDestinations(QStringLiteral("00002")).isEmpty());
    chooser.sheetCancel();
}

// The select-printer window's choose button reads "select" in the launcher and
// "OK" in the main application; choosing with it takes the chosen printer.
TEST(LauncherHttpAuthTest, SelectPrinterWindowChoosesWithItsSelectButton)
{
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({QStringLiteral("00001LobpressPrinter"), QStringLiteral("00001Proofs")});
    struct Case
    {
        bool launcher;
        const char *titleKey;
        QString picked;
    };
    const Case cases[] = {{true, "select", QStringLiteral("Proofs")}, {false, "OK", QStringLiteral("Proofs")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.titleKey);
        LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
        std::optional<ScopedBuildVariant> main;
        if (!c.launcher)
            main.emplace(BuildVariant{});
        platform::ScriptedAlertPresenter alerts;
        HttpAuthWinController controller;
        controller.setSupportedPrefixes({QStringLiteral("00001")});
        controller.setWindowFactory([&controller] { return std::make_unique<HttpAuthWindow>(controller); });
        DestinationInfoPtr record = DestinationInfo::create();
        const std::shared_ptr<DialogRun> run = openForAdd(controller, record);
        auto *window = qobject_cast<HttpAuthWindow *>(controller.window());
        ASSERT_TRUE(window);
        window->formWidgets().destinationName->setFocus();
        QTest::keyClicks(window->formWidgets().destinationName, QStringLiteral("Press room"));
        window->formWidgets().serverAddress->setFocus();
        QTest::keyClicks(window->formWidgets().serverAddress, server.address());
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        HttpAuthSelectPrinterWindow *picker = window->selectPrinterWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, kBoundMs));
        EXPECT_EQ(picker->okButton()->text(), BSLocalizedString(QString::fromLatin1(c.titleKey)));
        if (c.launcher)
            render(picker, QStringLiteral("LauncherHttpSelectPrinter"));
        picker->printerListView()->selectRow(1);
        QTest::mouseClick(picker->okButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->ended; }, kBoundMs));
        EXPECT_TRUE(run->filled);
        // The launcher keeps the product code apart; the main application drops it.
        EXPECT_EQ(record->nbpObject(), c.picked);
        EXPECT_TRUE(alerts.requests().empty());
    }
}
