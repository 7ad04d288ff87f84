// The launcher's build of the preferences window: the selected product's HTTP list
// only, each row's name on two lines, the second the product's name; Edit, Delete
// and closing only log; the launcher's Preferences item shows it and its Add reaches
// the add-destination window (real windows, local print server), whose finds are
// not stored. Rendered to tests/lobgate/renders/.

#include "Common/MenuActions.h"
#include "Common/ui/MenuBarView.h"
#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/IotTypes.h"
#include "Lobgate/core/LobgateController.h"
#include "Lobgate/ui/LobgateWindow.h"
#include "Lobgate/ui/LobgateWiring.h"
#include "Common/cgi/OVHTTPRequest.h"
#include "Lobwire/AddDestinationController.h"
#include "Lobwire/PreferenceWinController.h"
#include "Lobwire/ui/AddDestinationWindow.h"
#include "Lobwire/ui/PreferenceWindow.h"
#include "LobgateRenders.h"
#include "LobgateTestSupport.h"
#include "lobpress/PrintServerFixture.h"
#include "platform/Alert.h"
#include "platform/SystemLog.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace lobgatetest;

// Three lists are stored under three keys, each holding one destination, so the row count and the
// name together show which list the window read. A window that merged them would show three rows.
TEST(LauncherPreferenceWinTest, TheSelectedProductsListWithTwoLineNames)
{
    LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
    const auto destination = [](const QString &name, const QString &object) {
        DestinationInfoPtr info = DestinationInfo::create();
        info->setNbpType(DestinationInfo::kHttpType);
        info->setHttpDestinationName(name);
        info->setNbpZone(QStringLiteral("127.0.0.1:8631"));
        info->setNbpObject(object);
        info->setNbpProduct(QStringLiteral("00001"));
        return info;
    };
    // Kept in a variable because the expected second line of the row is worked out from this same
    // record further down.
    const DestinationInfoPtr own = destination(QStringLiteral("Press room"), QStringLiteral("LobpressPrinter"));
    // The key is destinations_http followed by the product code; the bare key, without a code,
    // holds the third list.
    AppPreference::sharedInstance().saveDestinationInfoList({own}, QStringLiteral("destinations_http00001"));
    AppPreference::sharedInstance().saveDestinationInfoList({destination(QStringLiteral("Other"), QStringLiteral("X"))},
                                                            QStringLiteral("destinations_http00002"));
    AppPreference::sharedInstance().saveDestinationInfoList({destination(QStringLiteral("Main"), QStringLiteral("Y"))},
                                                            QStringLiteral("destinations_http"));

    PreferenceWinController controller;
    controller.showWindow();
    const auto &rows = controller.windowState().destinations;
    // Fatal, since front() on an empty list is undefined.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().name, QStringLiteral("Press room (127.0.0.1:8631)\n") + lobsuite::iotName(*own));
}

// Edit, Delete and closing the window only say so in the log (the main application
// says nothing); the list and what is stored stay as they were.
TEST(LauncherPreferenceWinTest, EditDeleteAndCloseOnlyLog)
{
    struct Case
    {
        bool launcher;
        QStringList lines;
    };
    // The lines stand in the order of the three calls made below, and the comparison is exact, so
    // an extra line fails as well as a missing one.
    const Case cases[] = {
        {true,
         {QStringLiteral("editDestination"), QStringLiteral("deleteDestination"),
          QStringLiteral("close preference window")}},
        {false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.launcher ? "launcher" : "main application");
        LauncherScope scope(QStringLiteral(LOBGATE_BUNDLE_DIR), [] { return QStringLiteral("00001"); });
        // Filled only for the main application's case. Being declared after the scope, it is
        // destroyed before it at the end of each turn of the loop, so the variant is undone while
        // the launcher scope still stands.
        std::optional<ScopedBuildVariant> main;
        if (!c.launcher)
            main.emplace(BuildVariant{});
        // Asked for once the variant is in place, then used both to save and to read back, so
        // neither build's key is spelled out here.
        const QString key = httpDestinationListKey();
        AppPreference::sharedInstance().saveDestinationInfoList(
            {httpDestination(QStringLiteral("Press room"), QStringLiteral("127.0.0.1:8631"), QStringLiteral("00001"),
                             QStringLiteral("00001LobpressPrinter"))},
            key);
        PreferenceWinController controller;
        controller.showWindow();
        // Starts after the window is shown, so that lines logged while opening it do not enter the
        // exact comparison.
        platform::log::Capture log;
        controller.editDestination();
        controller.deleteDestination();
        controller.windowWillClose();
        EXPECT_EQ(log.lines(), c.lines);
        EXPECT_FALSE(controller.windowState().visible);
        EXPECT_EQ(controller.destinations().size(), 1);
        // A missing key counts as an empty list, so a lost list fails as 0 against 1.
        EXPECT_EQ(
            AppPreference::sharedInstance().destinationInfoListForKey(key).value_or(QList<DestinationInfoPtr>{}).size(),
            1);
    }
}

// The launcher's Preferences item shows the preferences window; its Add opens the
// add-destination window, whose printer of the local print server joins the open
// window's list (two-line name) without being stored, and a name the list holds is
// refused there.
TEST(LauncherPreferenceWinTest, PreferencesItemAndAddThroughTheRealWindows)
{
    // Both proxy variables are overridden for the test, so that a proxy set on the machine does
    // not come between the windows and the local server.
    testenv::ScopedEnv http("http_proxy", QByteArray());
    testenv::ScopedEnv noProxy("no_proxy", QByteArray());
    const QString bundle = writeLauncherBundle(QStringLiteral("prefs"), shippedProducts());
    // The shipped strings and supported product codes, so that the windows read and
    // choose as a user meets them.
    for (const QString &folder :
         {QStringLiteral("/Contents/Resources"), QStringLiteral("/Contents/Resources/en.lproj")}) {
        QDir().mkpath(bundle + folder);
        for (const QFileInfo &file : QDir(QStringLiteral(LOBGATE_BUNDLE_DIR) + folder).entryInfoList(QDir::Files)) {
            // Files already written into the test's own bundle take precedence over the shipped
            // ones of the same name.
            if (!QFileInfo::exists(bundle + folder + u'/' + file.fileName()))
                QFile::copy(file.filePath(), bundle + folder + u'/' + file.fileName());
        }
    }
    LauncherScope scope(bundle);
    struct RestoreLimits
    {
        // The read limits are a static default shared by the whole process. The destructor puts
        // them back on every way out, including the early return of a failed ASSERT, so later
        // tests do not inherit them.
        ~RestoreLimits() { OVHTTPRequest::resetDefaultReadLimits(); }
    } restore;
    const QString key = QStringLiteral("destinations_http00001");
    AppPreference::sharedInstance().saveDestinationInfoList(
        {httpDestination(QStringLiteral("Press room"), QStringLiteral("127.0.0.1:8631"), QStringLiteral("00001"),
                         QStringLiteral("00001LobpressPrinter"))},
        key);
    PrintServer server;
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    server.setPrinters({QStringLiteral("00001LobpressPrinter")});
    platform::ScriptedAlertPresenter alerts;

    lobgate::LobgateApplication launcher = lobgate::makeLobgate();
    // The scope is given no product here, so the selection is the launcher's own. The stored key
    // and the expected names below all rest on its being 00001.
    ASSERT_EQ(launcher.controller->selectedProductCode(), QStringLiteral("00001"));
    QAction *item = menubarview::actionFor(launcher.window->menuBar(), menuaction::ShowPreferencePanel);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), BSLocalizedString(QStringLiteral("MenuItem:preferences")));
    item->trigger();
    // The menu item works on the shared controller, so the test has to look at that one and not
    // create its own as the tests above do.
    PreferenceWinController &preferences = PreferenceWinController::sharedInstance();
    auto *preferenceWindow = qobject_cast<PreferenceWindow *>(preferences.window());
    ASSERT_TRUE(preferenceWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preferenceWindow));
    ASSERT_EQ(preferenceWindow->destinationTable()->rowCount(), 1);

    QTest::mouseClick(preferenceWindow->addButton(), Qt::LeftButton);
    auto *addWindow = qobject_cast<AddDestinationWindow *>(AddDestinationController::sharedInstance().window());
    ASSERT_TRUE(addWindow);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(addWindow));
    // A toolbar action cannot take a mouse click itself; widgetForAction gives the button that
    // stands for it.
    QTest::mouseClick(
        addWindow->toolbar()->widgetForAction(addWindow->toolbarItem(AddDestinationController::kHttpTabIdentifier)),
        Qt::LeftButton);
    // Called twice on the same window, so both fields are cleared first; otherwise the second name
    // could be typed on after the first.
    const auto add = [&](const QString &name) {
        addWindow->formWidgets().destinationName->clear();
        addWindow->formWidgets().destinationName->setFocus();
        QTest::keyClicks(addWindow->formWidgets().destinationName, name);
        addWindow->formWidgets().serverAddress->clear();
        addWindow->formWidgets().serverAddress->setFocus();
        QTest::keyClicks(addWindow->formWidgets().serverAddress, server.address());
        QTest::mouseClick(addWindow->addButton(), Qt::LeftButton);
    };

    add(QStringLiteral("Press room")); // held by the list
    ASSERT_EQ(alerts.requests().size(), 1u);
    EXPECT_EQ(alerts.requests().front().informativeText, BSLocalizedString(QStringLiteral("msgSameHttpSettingExists")));
    // The name is refused before anything is sent: the server has seen no command at all.
    EXPECT_TRUE(server.commandNames().isEmpty());

    add(QStringLiteral("Second room"));
    // The lookup runs asynchronously, hence the wait. On a timeout the latest alert is printed;
    // back() is valid there because the refusal above has already left one request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preferences.destinations().size() == 2; }, 20000))
        << alerts.requests().back().informativeText.toStdString();
    // The new row comes after the stored one, at index 1. The address is filled in at run time
    // from the running server.
    EXPECT_EQ(preferences.windowState().destinations.at(1).name,
              QStringLiteral("Second room (%1)\nTessaro 1200/2200 Press").arg(server.address()));
    // The table is polled separately, as it may catch up later than the controller's list.
    QTRY_COMPARE(preferenceWindow->destinationTable()->rowCount(), 2);
    // The window now lists two destinations while the stored list still has one.
    EXPECT_EQ(
        AppPreference::sharedInstance().destinationInfoListForKey(key).value_or(QList<DestinationInfoPtr>{}).size(), 1);
    addWindow->close();
    preferenceWindow->raise();
    render(preferenceWindow, QStringLiteral("LauncherPreferenceAfterAdd"));

    // Begins just before the close, so the line looked for can only come from here on; other lines
    // are tolerated, unlike in the exact comparison of the test above.
    platform::log::Capture log;
    preferenceWindow->close();
    EXPECT_TRUE(log.contains(QStringLiteral("close preference window")));
    // Closing the real window must also reach the controller's state, which the test above checked
    // by calling windowWillClose directly.
    EXPECT_FALSE(preferences.windowState().visible);
}
