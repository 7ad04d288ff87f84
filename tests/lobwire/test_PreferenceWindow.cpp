// The preferences window through its real widgets: the toolbar switches the pages,
// the destination table shows the stored destinations and what the add-destination
// window hands over, Add opens that window, the unit popup stores the unit. The
// window leaves its pictures in the build folder.

#include "support/KeyboardTesting.h"
#include "support/LayoutChecks.h"
#include "support/ScreenTesting.h"
#include "Common/AppPreference.h"
#include "Common/BundleSupport.h"
#include "Common/DestinationInfo.h"
#include "Common/MeasurementUnitConverter.h"
#include "Lobwire/PreferenceWinController.h"
#include "Lobwire/ui/PreferenceWindow.h"
#include "platform/UserDefaults.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Drives the preferences window with real mouse and key events, then checks what the widgets show
// against the controller's state and the stored user defaults. The fixture stores one destination,
// clears the unit key and gives the controller a factory; showWindow then builds and shows the
// window from what is stored, so the storing has to come first. The user defaults, the shared
// converter and the default locale belong to the whole process, which is why they are set up
// before and put back after the fixture's tests. The screen-size test stands apart with
// controllers of its own.
const QString kUnitKey = QStringLiteral("MeasurementUnit");

// A picture that can't be written fails the test but doesn't stop it. mkpath also succeeds when
// the folder is already there.
void render(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(LOBPRESS_BINARY_DIR "/tests/lobwire/renders");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

DestinationInfoPtr httpDestination(const QString &name, const QString &server)
{
    DestinationInfoPtr info = DestinationInfo::create();
    info->setNbpType(DestinationInfo::kHttpType);
    info->setHttpDestinationName(name);
    info->setNbpZone(server);
    info->setNbpObject(QStringLiteral("00001PrinterA"));
    return info;
}

class PreferenceWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no unit stored, the choice falls back to the locale. Fixing a US one makes that
        // inches, whatever the machine is set to.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.removeObject(QStringLiteral("destinations_pap"));
        defaults.removeObject(kUnitKey);
        // Must be stored before showWindow below, because the window reads the list once, when it
        // loads.
        defaults.setObject(
            QStringLiteral("destinations_http"),
            QVariantList{httpDestination(QStringLiteral("Office"), QStringLiteral("10.0.0.5"))->toDictionary()});
        // Drops a converter that an earlier test may have left behind with another unit.
        MeasurementUnitConverter::resetSharedConverter();
        // The factory has to be in place before showWindow asks for a window. It hands over a
        // unique_ptr, so the fixture's own pointer is only borrowed.
        controller.setWindowFactory([this] { return std::make_unique<PreferenceWindow>(controller); });
        controller.setAddDestinationOpener([this] { ++addWindowsOpened; });
        controller.showWindow();
        window = qobject_cast<PreferenceWindow *>(controller.window());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer without checking it.
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.removeObject(QStringLiteral("destinations_http"));
        defaults.removeObject(kUnitKey);
        MeasurementUnitConverter::resetSharedConverter();
        QLocale::setDefault(QLocale::system());
    }

    // Clicks the button the toolbar made for the action instead of triggering the action, so the
    // button's own wiring is tested too. A failed ASSERT leaves this helper only; the calling test
    // goes on.
    void clickToolbarItem(const QString &identifier)
    {
        QAction *item = window->toolbarItem(identifier);
        ASSERT_TRUE(item);
        QWidget *button = window->toolbar()->widgetForAction(item);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    PreferenceWinController controller;
    PreferenceWindow *window = nullptr;
    int addWindowsOpened = 0;
};

} // namespace

TEST_F(PreferenceWindowTest, DestinationPageShowsTheListAndAddOpensTheAddDestinationWindow)
{
    EXPECT_EQ(window->windowTitle(), BSLocalizedString(QStringLiteral("Preferences")));
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->tabView()->currentWidget()->objectName(), QStringLiteral("PreferencesDistination"));
    EXPECT_TRUE(window->toolbarItem(QStringLiteral("PreferencesDistination"))->isChecked());

    QTableWidget *table = window->destinationTable();
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), BSLocalizedString(QStringLiteral("Printer Name")));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), BSLocalizedString(QStringLiteral("Protocol")));
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Office (10.0.0.5)"));
    // The icon sits in the name column, while the protocol column has an item with empty text.
    EXPECT_FALSE(table->item(0, 0)->icon().isNull());
    EXPECT_TRUE(table->item(0, 1)->text().isEmpty());
    EXPECT_EQ(window->editButton()->text(), BSLocalizedString(QStringLiteral("Edit")));
    // A row in the table is not enough to enable these two buttons.
    EXPECT_FALSE(window->deleteButton()->isEnabled());
    EXPECT_FALSE(window->editButton()->isEnabled());

    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_EQ(addWindowsOpened, 1);
    // What the add-destination window finds joins the table.
    controller.addDestinationInfo(httpDestination(QStringLiteral("Basement press"), QStringLiteral("192.168.20.31")));
    // The table pointer was taken before the add, so the second row shows that the open table
    // itself is updated.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Basement press (192.168.20.31)"));
    render(window, QStringLiteral("Preference-destinations"));

    // Closing and showing again keeps the same window and list.
    window->close();
    // Nothing told the controller directly: closing the widget has to clear its visible flag.
    EXPECT_FALSE(controller.windowState().visible);
    controller.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // One stored row plus the added one. The added row was never written to the defaults, so a
    // list read again from there would have one row.
    EXPECT_EQ(window->destinationTable()->rowCount(), 2);
}

TEST_F(PreferenceWindowTest, UnitPageStoresTheChosenUnit)
{
    clickToolbarItem(QStringLiteral("PreferencesUnit"));
    EXPECT_EQ(window->tabView()->currentWidget()->objectName(), QStringLiteral("PreferencesUnit"));
    EXPECT_EQ(controller.windowState().selectedTab, PreferenceWinController::kUnitTab);

    QComboBox *popup = window->unitPopup();
    ASSERT_EQ(popup->count(), 5);
    EXPECT_EQ(popup->itemText(0), BSLocalizedString(QStringLiteral("System Settings")));
    // Nothing stored and a US locale: the inch item is chosen.
    EXPECT_EQ(popup->currentData().toString(), QStringLiteral("Inches"));
    render(window, QStringLiteral("Preference-units"));

    // Choose points with the keyboard, as a user would.
    popup->setFocus();
    const int points = popup->findData(QStringLiteral("Points"));
    // findData gives -1 when nothing matches. The loop below would then press no key, and the
    // failure would show up later and less clearly.
    ASSERT_GE(points, 0);
    // The units follow "system" by name, so Inches is item 2 and Points item 4: two presses of
    // Down.
    while (popup->currentIndex() < points)
        QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kUnitKey), QStringLiteral("Points"));
    // A new converter takes its unit from the stored defaults, so this shows that the popup writes
    // where the converter reads.
    auto fresh = MeasurementUnitConverter::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->defaultInputUnit(), QStringLiteral("Points"));

    QTest::keyClick(popup, Qt::Key_Home);
    EXPECT_EQ(popup->currentIndex(), 0);
    // The first item stores the word "system", not the unit it currently stands for, so the choice
    // keeps following the locale.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(kUnitKey), QStringLiteral("system"));

    clickToolbarItem(QStringLiteral("PreferencesDistination"));
    EXPECT_EQ(window->tabView()->currentWidget()->objectName(), QStringLiteral("PreferencesDistination"));
}

TEST_F(PreferenceWindowTest, EscapeAndCtrlWCloseTheWindowFromAnyControl)
{
    // The same window is closed and shown again for each key, so a pass also relies on the
    // previous close having left it reusable.
    for (const testenv::KeyPress &closing : testenv::kCloseKeys) {
        SCOPED_TRACE(closing.name);
        controller.showWindow();
        // Waits for the window to be active, not just exposed, because keyboard focus depends on
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->destinationTable()->setFocus();
        EXPECT_EQ(testenv::controlsTabMisses(window), QStringList{});
        // The key goes to the table, not the window, so it must close the window even while a
        // child control has the focus.
        QTest::keyClick(window->destinationTable(), closing.key, closing.modifiers);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(controller.windowState().visible);
    }
}

TEST(PreferenceWindowScreens, UsableOnTheSmallAndTheLargeScreen)
{
    for (const QSize size : {testenv::kSmallScreen, testenv::kLargeScreen}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        PreferenceWinController onScreen;
        // Placing the window inside the factory puts it on the wanted screen before the test looks
        // at it. The size is captured by value, the controller by reference, as it outlives the
        // call.
        onScreen.setWindowFactory([&onScreen, size] {
            auto made = std::make_unique<PreferenceWindow>(onScreen);
            testenv::openOn(made.get(), testenv::screenSized(size));
            return made;
        });
        onScreen.showWindow();
        auto *shown = qobject_cast<PreferenceWindow *>(onScreen.window());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_EQ(shown->screen(), testenv::screenSized(size));
        // The check returns a count; asking for more than 3 keeps it from passing on a window
        // where it found next to nothing.
        EXPECT_GT(layoutcheck::expectReachableOnItsScreen(shown), 3);
        render(shown, QStringLiteral("PreferenceWindow-") + name);
        shown->close();
    }
}
